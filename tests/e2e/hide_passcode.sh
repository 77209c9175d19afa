# Hiding a passcode in a real terminal: a digit opens the line editor, the
# passcode is refused until it fits the set and the code word, and the form
# then gives it back under the code word's letters, in the code word's order.
. "$(dirname "$0")/lib.sh"

code_word=JACKPOT

read_back() { e2e_read_back "$code_word" "$1" "$2"; }

e2e_start 80 25
e2e_enter_code_word "jackpot"
before=$(e2e_screen)

e2e_keys 3
e2e_wait_for "Enter Label (6 characters)"
e2e_row 7 | cut -c 73-75 | grep -qxF -- "<--" || fail "no marker on line 3"
e2e_line "bank account"
e2e_wait_for "Which set?"
[ "$(e2e_row 7 | cut -c 62-67)" = "bank a" ] || fail "the new label is not shown at once"

# A lower-case letter does not belong to set 5.
e2e_keys 5
e2e_wait_for "Enter Passcode:"
e2e_line "x7+Q"
e2e_wait_for "Characters not in requested set, reenter please."
[ "$(e2e_row 7 | cut -c 62-75)" = "bank a     <--" ] || fail "marker or label lost after a refusal"

# Eight characters cannot be placed by a seven-letter code word.
e2e_keys 5
e2e_wait_for "Enter Passcode:"
e2e_line "ABCDEFGH"
e2e_wait_for "Passcode longer than the code word, reenter please."
e2e_keys 5
e2e_wait_for "Enter Passcode:"
e2e_line "X7+Q"
e2e_wait_for "X to exit."

[ "$(read_back 3 4)" = "X7+Q" ] || fail "line 3 gives back '$(read_back 3 4)', not X7+Q"
[ "$(e2e_row 7 | cut -c 62-67)" = "bank a" ] || fail "line 3 lost its label"
e2e_row 7 | grep -qF -- "<--" && fail "the marker stayed after the change"
cells=$(e2e_row 7 | cut -c 8-59 | tr -d ' ')
[ "${#cells}" = 26 ] || fail "line 3 does not hold 26 characters"
[ -z "$(printf '%s' "$cells" | tr -d 'A-Z0-9+.:;{}()*[]-')" ] || fail "line 3 holds characters outside set 5: $cells"
# The other lines are as they were.
after=$(e2e_screen)
for row in 4 5 6 8 9 10 11 12 13; do
  [ "$(printf '%s\n' "$before" | sed -n "${row}p")" = "$(printf '%s\n' "$after" | sed -n "${row}p")" ] ||
    fail "row $row changed"
done

# A passcode as long as the code word takes every column the code word names.
e2e_to_passcode_prompt 0 "mail" 3
e2e_line "secrets"
e2e_wait_for "X to exit."
[ "$(read_back 0 7)" = "secrets" ] || fail "line 0 gives back '$(read_back 0 7)', not secrets"
[ "$(read_back 3 4)" = "X7+Q" ] || fail "line 3 changed with line 0"

e2e_exit_with_x "at the form screen"
echo "hide_passcode: all passed"
