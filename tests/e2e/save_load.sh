# Saving and loading in a real terminal: a passcode hidden in one run is read
# back in the next, under the same code word, from the form file; a name that
# cannot be loaded or saved is reported and the form stays on the screen.
. "$(dirname "$0")/lib.sh"

code_word=JACKPOT

read_back() { e2e_read_back "$code_word" "$1" "$2"; }

form_rows() { e2e_screen | sed -n '4,13p'; }

e2e_start 80 25
e2e_enter_code_word "jackpot"
e2e_to_passcode_prompt 3 "bank" 5
e2e_line "X7+Q"
e2e_wait_for "X to exit."
[ "$(read_back 3 4)" = "X7+Q" ] || fail "the passcode was not hidden: $(read_back 3 4)"
saved=$(form_rows)

e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "bank"
e2e_wait_for "X to exit."
work=$(e2e_dir)
[ "$(wc -c <"$work/bank.pin")" = 340 ] || fail "bank.pin is not 340 bytes"
[ -s "$work/bank.txt" ] || fail "no text copy"
tail -c 2 "$work/bank.pin" | od -An -tx1 | grep -q "0d 0a" || fail "bank.pin does not end in a line end"
grep -q "bank  " "$work/bank.txt" || fail "the text copy lacks the label"

# A name in a directory that does not exist: a message, and the form stays.
e2e_keys S
e2e_wait_for "Save file to:"
e2e_line "nodir/bank"
e2e_wait_for "Cannot save nodir/bank.pin: No such file or directory (error 3)"
e2e_keys Space
e2e_wait_for "X to exit."
[ "$(form_rows)" = "$saved" ] || fail "the form changed after a failed save"
[ "$(e2e_row 18)" = "enter 0..9 to change a line" ] || fail "the message left something on row 18"

e2e_exit_with_x "at the form screen"

# The next run makes a new form; loading brings the saved one back.
e2e_start 80 25
e2e_enter_code_word "jackpot"
fresh=$(form_rows)
[ "$fresh" != "$saved" ] || fail "the new run shows the saved form before loading"

e2e_keys l
e2e_wait_for "Files:"
e2e_row 14 | cut -c 25-32 | grep -qxF "bank.pin" || fail "bank.pin is not listed at column 25 of row 14"
e2e_wait_for "Load file from:"
e2e_line "nosuch"
e2e_wait_for "Cannot load nosuch.pin: No such file or directory (error 2)"
e2e_keys Space
e2e_wait_for "X to exit."
[ "$(form_rows)" = "$fresh" ] || fail "a failed load changed the form"

e2e_keys L
e2e_wait_for "Load file from:"
e2e_line "bank"
e2e_wait_for "X to exit."
[ "$(form_rows)" = "$saved" ] || fail "the loaded form differs from the saved one"
[ "$(read_back 3 4)" = "X7+Q" ] || fail "line 3 gives back '$(read_back 3 4)', not X7+Q"
# The terminal copy drops trailing blanks, so the label's two spaces do not show.
[ "$(e2e_row 7 | cut -c 62-67)" = "bank" ] || fail "line 3 lost its label"

e2e_exit_with_x "at the form screen"
echo "save_load: all passed"
