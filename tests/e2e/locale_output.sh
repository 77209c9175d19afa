# Output in the user's own character set: in the C locale a form whose cells
# and labels hold control bytes and bytes above 127 reaches the terminal as
# plain ASCII, every byte below 128; in a UTF-8 locale its glyphs go out as
# before.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN

# A form file of ten records: 26 cells and a six-byte label each, cycling
# through the bytes 1 to 31 (but the line-end bytes 10 and 13 and the
# end-of-data byte 26) and 128 to 255.
make_form() {
  local bytes=() b i line text
  for b in $(seq 1 31) $(seq 128 255); do
    case $b in 10 | 13 | 26) continue ;; esac
    bytes+=("$b")
  done
  i=0
  for line in $(seq 0 9); do
    text=""
    for _ in $(seq 32); do
      text+=$(printf '\\%03o' "${bytes[i % ${#bytes[@]}]}")
      i=$((i + 1))
    done
    printf "$text\\r\\n"
  done
}

# Loads the form under LOCALE and leaves what the terminal was sent in
# $E2E_DIR/sent.
load_in_locale() {
  printf '#!/bin/sh\nLANG=%s LC_ALL=%s exec %s\n' "$1" "$1" "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  e2e_start 80 25
  make_form >"$(e2e_dir)/odd.pin"
  [ "$(wc -c <"$(e2e_dir)/odd.pin")" = 340 ] || fail "the test's form file is not 340 bytes"
  e2e_enter_code_word "jackpot"
  rm -f "$E2E_DIR/sent"
  e2e_tmux pipe-pane -O -t vz "cat >>$E2E_DIR/sent"
  e2e_keys l
  e2e_wait_for "Load file from:"
  e2e_line "odd"
  e2e_wait_for "X to exit."
  sleep 0.3
  e2e_tmux pipe-pane -t vz
  e2e_exit_with_x "after loading the form in the $1 locale"
}

load_in_locale C
[ -s "$E2E_DIR/sent" ] || fail "nothing was sent for the loaded form"
high=$(od -An -v -tu1 "$E2E_DIR/sent" | tr -s ' ' '\n' | awk '$1 >= 128' | wc -l)
[ "$high" = 0 ] || fail "in the C locale $high bytes above 127 reached the terminal"
# The form was drawn: its unshowable cells stand as question marks.
grep -qF '?' "$E2E_DIR/sent" || fail "the loaded form was not drawn"

load_in_locale C.UTF-8
high=$(od -An -v -tu1 "$E2E_DIR/sent" | tr -s ' ' '\n' | awk '$1 >= 128' | wc -l)
[ "$high" -gt 0 ] || fail "in a UTF-8 locale the form's glyphs did not go out as UTF-8"

echo "locale_output: all passed"
