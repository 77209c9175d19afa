# What a print of the form on the screen must send, for the print tests.
# Source it after lib.sh.
export LC_ALL=C

# The printout, line ends included, that the form shown on the terminal now
# gives when printed today: every cell and label read off the screen.
expected_printout() {
  local letters="           A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  "
  local dotted date screen row line i j
  dotted=".$(printf '%80s' '')."
  date="$(date +%-m)/$(date +%-d)/$(( $(date +%Y) - 1900 ))"
  screen=$(e2e_screen)
  {
    printf '%s\n' "   " "$dotted" "   " "${letters}label" "  "
    for (( i = 0; i < 10; i++ )); do
      row=$(printf '%s\n' "$screen" | sed -n "$(e2e_form_row "$i")p")
      row=$(printf '%-80s' "$row")
      line="       $i   "
      for (( j = 0; j < 26; j++ )); do
        line+="${row:$(( $(e2e_cell_column $(( j + 1 ))) - 1 )):1} "
        if (( (j + 1) % 5 == 0 )); then line+=" "; fi
      done
      line+=" ${row:$(( E2E_LABEL_COLUMN - 1 )):6}"
      printf '%s\n' "$line"
    done
    printf '%s\n' "   " "${letters}${date}" "   " "$dotted" "   "
  } | sed 's/$/\r/'
}

# Waits until FILE holds as many bytes as EXPECTED (a file), then compares
# the two byte for byte.
expect_printout() {
  local file=$1 expected=$2 secs=${3:-30} i size want
  want=$(wc -c <"$expected")
  for (( i = 0; i < secs * 10; i++ )); do
    size=$(wc -c <"$file" 2>/dev/null || echo 0)
    [ "$size" -ge "$want" ] && break
    sleep 0.1
  done
  cmp "$expected" "$file" >&2 || fail "the printout differs from the form on the screen (expected in $expected)"
}
