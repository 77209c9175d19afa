# The number pad types its digits and signs. The program's keypad setting
# puts the terminal's pad into its application mode, where each key comes as
# Escape O and a letter; a terminal description may name those sequences as
# keys of its own (xterm's upper-left key, vt100's F0) or not at all
# (screen). In each, a PIN typed on the pad is taken as typed: a digit of
# the pad chooses the line and the set, and the passcode and the pad's Enter
# are the digits and the Enter of the main keys.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN
wrapper="$E2E_DIR/with-term.sh"
code_word=BDFHJLNPRT

for type in xterm-256color vt100 screen; do
  printf '#!/bin/sh\nexec env TERM="%s" "%s"\n' "$type" "$real_bin" >"$wrapper"
  chmod +x "$wrapper"
  VZ_BIN=$wrapper
  e2e_start 80 25

  # At the code word prompt the signs are echoed, as typed characters are.
  e2e_wait_for "Codeword:"
  e2e_keys KP* KP+ KP- KP. KP/
  e2e_wait_row 18 "Codeword:  *+-./" 2
  e2e_keys BSpace BSpace BSpace BSpace BSpace
  e2e_type "bdfhjlnprt"
  e2e_keys KPEnter
  e2e_wait_for "press any key"
  e2e_type " "
  e2e_wait_for "X to exit."

  e2e_keys KP4
  e2e_wait_for "Enter Label (6 characters)"
  e2e_line "pad"
  e2e_wait_for "Which set?"
  e2e_keys KP1
  e2e_wait_for "Enter Passcode:"
  e2e_keys KP0 KP1 KP2 KP3 KP4 KP5 KP6 KP7 KP8 KP9 KPEnter
  e2e_wait_for "X to exit."
  got=$(e2e_read_back "$code_word" 4 10)
  [ "$got" = 0123456789 ] || fail "TERM=$type: line 4 gives back '$got', not 0123456789"
  [ "$(e2e_row "$(e2e_form_row 4)" | cut -c "$E2E_LABEL_COLUMN"-$((E2E_LABEL_COLUMN + 2)))" = pad ] ||
    fail "TERM=$type: line 4 lost its label"
  e2e_exit_with_x "after the pad's keys, TERM=$type"
done
echo "ok: the number pad types its digits and signs with TERM xterm-256color, vt100 and screen"
