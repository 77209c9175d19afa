# What reaches the disk in a real terminal: the name x.txt keeps the form
# file, a pipe or a device is never loaded, accented names are UTF-8 on the
# disk and listed as they read, a form file in capitals opens by its name,
# names the listing cuts or shows with "?" (also where the locale lacks a
# character) open as shown, new files are for
# their owner alone, a copy a crash left behind goes with the next save, and
# a file size limit gives a message. The card writer never replaces its form
# file and takes no option for a file name; as root, a directory link
# another user planted in a shared directory is not followed, by root or by
# an ordinary user.
. "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8
umask 022

form_rows() { e2e_screen | sed -n "$(e2e_form_row 0),$(e2e_form_row 9)p"; }

# A form file whose every cell in line i is the letter of `$1` and whose
# labels are "label" and the digit.
form_file() {
  local i
  for i in 0 1 2 3 4 5 6 7 8 9; do
    printf '%s' "$(printf "%26s" "" | tr ' ' "$1")" "label$i" $'\r\n'
  done
}

work=$(e2e_dir)
form_file U >"$work/UP.PIN"
form_file N >"$work/"$'na\xc3\xafve.pin'
form_file L >"$work/a-very-long-form-file-name.pin"
form_file S >"$work/"$'snow\xe2\x98\x83.pin'
form_file C >"$work/"$'bell\x07.pin'
mkfifo "$work/pipe.pin"
cp "$work/UP.PIN" "$work/.veradozi-Ab12Cd"   # what a crashed save left

e2e_start 80 25
e2e_enter_code_word "jackpot"
fresh=$(form_rows)

# x.txt is the form file and would be the text copy too: the form file stays.
e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "x.txt"
e2e_wait_for "Cannot save x.txt: the text copy would replace the form file"
e2e_keys Space
e2e_wait_for "X to exit."
[ "$(wc -c <"$work/x.txt")" = 340 ] || fail "x.txt is not the 340-byte form file"
[ ! -e "$work/.veradozi-Ab12Cd" ] || fail "the save left the crashed save's copy in place"

# An accented name is saved under its UTF-8 name, for the owner alone.
e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "café"
e2e_wait_for "X to exit."
name=$'caf\xc3\xa9'
[ -f "$work/$name.pin" ] && [ -f "$work/$name.txt" ] || fail "café is not on the disk as UTF-8: $(ls -b "$work")"
[ "$(stat -c %a "$work/$name.pin")" = 600 ] || fail "café.pin has mode $(stat -c %a "$work/$name.pin")"
[ "$(stat -c %a "$work/$name.txt")" = 600 ] || fail "café.txt has mode $(stat -c %a "$work/$name.txt")"
[ -z "$(ls -A "$work" | grep '^\.veradozi-')" ] || fail "a temporary file stayed: $(ls -A "$work")"

# A pipe and a device are refused, and the form stays as it was.
for typed in pipe /dev/./zero /dev/./null; do
  shown=$typed
  [ "$typed" = pipe ] && shown=pipe.pin
  e2e_keys l
  e2e_wait_for "Load file from:"
  e2e_line "$typed"
  e2e_wait_for "Cannot load $shown: Not an ordinary file (error 5)"
  e2e_keys Space
  e2e_wait_for "X to exit."
  [ "$(form_rows)" = "$fresh" ] || fail "loading $typed changed the form"
done

# The listing shows the names as they read; typed as shown, they open.
e2e_keys l
e2e_wait_for "Load file from:"
e2e_screen | grep -qF "naïve.pin" || fail "naïve.pin is not listed as it reads"
e2e_screen | grep -qF "UP.PIN" || fail "UP.PIN is not listed"
e2e_line "UP"
e2e_wait_for "X to exit."
e2e_row "$(e2e_form_row 0)" | grep -qF "U U U U U U U U U U U U U U U U U U U U U U U U U U" || fail "UP did not open UP.PIN"

e2e_keys l
e2e_wait_for "Load file from:"
e2e_line "naïve"
e2e_wait_for "X to exit."
e2e_row "$(e2e_form_row 9)" | grep -qF "N N N N N N N N N N N N N N N N N N N N N N N N N N" || fail "naïve did not open naïve.pin"
e2e_row "$(e2e_form_row 9)" | grep -qF "label9" || fail "naïve.pin's labels did not come"

# Names the listing cuts, or shows with "?" for what the screen lacks, open
# typed as they are shown.
while IFS='|' read -r listed typed letter; do
  e2e_keys l
  e2e_wait_for "Load file from:"
  e2e_screen | grep -qF "$listed" || fail "$listed is not listed"
  e2e_line "$typed"
  e2e_wait_for "X to exit."
  e2e_row "$(e2e_form_row 0)" | grep -qF "$letter $letter $letter $letter $letter $letter" ||
    fail "$typed did not open the file listed as $listed"
done <<'NAMES'
a-very-long-f~|a-very-long-f~|L
snow?.pin|snow?|S
bell?.pin|bell?.pin|C
NAMES

e2e_exit_with_x "at the form screen"

# --- A locale without the accented letter ---------------------------------
# The C locale's terminal shows the ï of naïve as "?"; typed so, it opens.
printf '#!/bin/sh\nLC_ALL=C exec "%s" "$@"\n' "$VZ_BIN" >"$E2E_DIR/plain-locale"
chmod +x "$E2E_DIR/plain-locale"
VZ_BIN="$E2E_DIR/plain-locale" e2e_start 80 25
e2e_enter_code_word "jackpot"
e2e_keys l
e2e_wait_for "Load file from:"
e2e_screen | grep -qF "na?ve.pin" || fail "naïve.pin is not listed as na?ve.pin in the C locale"
e2e_line "na?ve"
e2e_wait_for "X to exit."
e2e_row "$(e2e_form_row 9)" | grep -qF "N N N N N N N N N N N N N N N N N N N N N N N N N N" ||
  fail "na?ve did not open naïve.pin in the C locale"
e2e_exit_with_x "in the C locale"

# --- A file size limit -----------------------------------------------------
# Past the limit the save is refused with a message; the old files stay
# whole and the program goes on.
cp "$work/UP.PIN" "$work/bank.pin"
printf '#!/bin/sh\nulimit -f 0\nexec "%s" "$@"\n' "$VZ_BIN" >"$E2E_DIR/limited"
chmod +x "$E2E_DIR/limited"
VZ_BIN="$E2E_DIR/limited" e2e_start 80 25
e2e_enter_code_word "jackpot"
e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "bank"
e2e_wait_for "Cannot save bank.pin: File too large (error 27)"
e2e_keys Space
e2e_wait_for "X to exit."
cmp -s "$work/bank.pin" "$work/UP.PIN" || fail "the save past the size limit changed bank.pin"
[ -z "$(ls -A "$work" | grep '^\.veradozi-')" ] || fail "the save past the size limit left a temporary file"
e2e_exit_with_x "after the save past the size limit"

# --- The card writer -------------------------------------------------------
pdf="$E2E_DIR/pdf"
mkdir "$pdf"
form_file P >"$pdf/bank.pin"
cp "$pdf/bank.pin" "$E2E_DIR/bank.before"
ln -s bank.pin "$pdf/link.pdf"
ln "$pdf/bank.pin" "$pdf/hard.pdf"
card() { (cd "$pdf" && "$VZ_BIN" "$@"); }
for out in bank.pin ./bank.pin link.pdf hard.pdf "$pdf/bank.pin"; do
  status=0
  said=$(card --pdf bank.pin "$out" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "--pdf bank.pin $out ended with $status"
  [ "$said" = "veradozi: cannot write $out: it is the form file being read" ] || fail "--pdf bank.pin $out said: $said"
  cmp -s "$pdf/bank.pin" "$E2E_DIR/bank.before" || fail "--pdf bank.pin $out changed the form file"
done
listing=$(ls -A "$pdf")
for arguments in "bank.pin --size" "bank.pin -x.pdf" "-x.pin card.pdf" "bank.pin --size a4"; do
  status=0
  # shellcheck disable=SC2086 # the words are the arguments
  card --pdf $arguments 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "--pdf $arguments ended with $status"
  [ "$(ls -A "$pdf")" = "$listing" ] || fail "--pdf $arguments wrote a file: $(ls -A "$pdf")"
done
cmp -s "$pdf/bank.pin" "$E2E_DIR/bank.before" || fail "a refused command line changed the form file"

if [ "$(id -u)" != 0 ]; then
  echo "SKIP (part): links planted by another user need root to plant them"
  echo "disk_guards: all passed"
  exit 0
fi
unused_id() {
  local id=$1
  while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do id=$((id + 1)); done
  echo "$id"
}
planter=$(unused_id 64150)
user=$(unused_id $((planter + 1)))
shared="$E2E_DIR/shared"
mkdir -m 1777 "$shared"
chmod 755 "$E2E_DIR"
# The program as the other user runs it: a copy beside its card writer, in
# a directory every user can reach (the build tree may sit in root's own
# home, which no other user may enter).
reachable="$E2E_DIR/bin"
mkdir -m 755 "$reachable"
cp "$VZ_BIN" "$(dirname "$VZ_BIN")/veradozi-card" "$reachable/"
# For each of root and an ordinary user: their own directory with a form
# file, and a link to it that another user planted in the shared directory.
for who in root "$user"; do
  own="$E2E_DIR/own-$who"
  mkdir "$own"
  form_file P >"$own/bank.pin"
  cp "$own/bank.pin" "$E2E_DIR/own.before"
  ln -s "$own" "$shared/forms-$who"
  chown -h "$planter:$planter" "$shared/forms-$who"
  as=()
  if [ "$who" != root ]; then
    chown -R "$user:$user" "$own"
    as=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  fi
  for case in "read:$shared/forms-$who/bank.pin:$own/card.pdf" "write:$own/bank.pin:$shared/forms-$who/card.pdf"; do
    IFS=: read -r what form out <<<"$case"
    status=0
    said=$(cd "$own" && "${as[@]}" "$reachable/veradozi" --pdf "$form" "$out" 2>&1) || status=$?
    name=$form
    [ "$what" = write ] && name=$out
    [ "$status" = 1 ] || fail "as $who, --pdf $form $out ended with $status"
    [ "$said" = "veradozi: cannot $what $name: Permission denied (error 5)" ] ||
      fail "as $who, --pdf $form $out said: $said"
    [ "$(ls -A "$own")" = bank.pin ] || fail "as $who, --pdf $form $out wrote into the linked directory"
  done
  cmp -s "$own/bank.pin" "$E2E_DIR/own.before" || fail "as $who, the linked form file changed"
done
echo "disk_guards: all passed"
