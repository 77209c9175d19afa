# What reaches the disk in a real terminal: the name x.txt keeps the form
# file, a pipe or a device is never loaded, accented names are UTF-8 on the
# disk and listed as they read, a form file in capitals opens by its name,
# new files are for their owner alone, and a copy a crash left behind goes
# with the next save.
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

e2e_exit_with_x "at the form screen"
echo "disk_guards: all passed"
