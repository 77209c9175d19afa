# Nothing secret stays behind on a terminal without an alternate screen: after
# every end the code word and the passcode are neither on the screen nor in
# its scrollback.
. "$(dirname "$0")/lib.sh"

code_word="hydrocumbas"  # no letter twice; found nowhere else on any screen
passcode="pZ4qK9w"

# A terminal that keeps no alternate screen: what the program leaves is what
# the user sees afterwards.
e2e_tmux new-session -d -s vz -x 80 -y 25 "sleep 3600"
e2e_tmux set -g alternate-screen off
e2e_tmux set -g history-limit 5000

# Everything the pane holds: the screen and all its scrollback.
everything() { e2e_tmux capture-pane -p -S - -t vz; }

expect_gone() {
  local what=$1
  if everything | grep -qiF -- "$code_word"; then fail "the code word stays behind after $what"; fi
  if everything | grep -qF -- "$passcode"; then fail "the passcode stays behind after $what"; fi
  if everything | grep -qF -- "${passcode:0:4}"; then fail "part of the passcode stays behind after $what"; fi
}

# Up to the passcode prompt, with the passcode typed but not entered.
at_passcode_prompt() {
  e2e_start 80 25
  e2e_enter_code_word "$code_word"
  e2e_to_passcode_prompt 3 "bank" 6
  e2e_type "$passcode"
  e2e_wait_for "$passcode"
}

# The break key while the confirmation shows the code word.
e2e_start 80 25
e2e_wait_for "Codeword:"
e2e_line "$code_word"
e2e_wait_for "Your code word is"
everything | grep -qF "HYDROCUMBAS" || fail "the confirmation did not show the code word"
e2e_keys C-c
[ "$(e2e_wait_exit)" = 255 ] || fail "Ctrl-C at the confirmation did not end with 255"
e2e_screen | grep -qx '\^C' || fail "no ^C after the break key"
expect_gone "Ctrl-C at the confirmation"

# The break key, and every kind of signal that ends the program, at the
# passcode prompt: requests to end, and faults, whose handler blanks the
# screen itself. Each ends with its own status; under a sanitizer, whose
# handler a fault goes on to, a fault's status is the sanitizer's.
sanitized=no
grep -aq __asan_init "$VZ_BIN" && sanitized=yes
for end in C-c HUP TERM USR1 USR2 ALRM SEGV ABRT; do
  at_passcode_prompt
  if [ "$end" = C-c ]; then e2e_keys C-c; else e2e_signal "$end"; fi
  status=$(e2e_wait_exit)
  case $end in
    C-c) expected=255 ;;
    SEGV) [ "$sanitized" = yes ] && expected=$status || expected=$((128 + $(kill -l SEGV))) ;;
    *) expected=$((128 + $(kill -l "$end"))) ;;
  esac
  [ "$status" = "$expected" ] || fail "$end at the passcode prompt ended with $status, not $expected"
  [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "$end at the passcode prompt changed the terminal's settings"
  expect_gone "$end at the passcode prompt"
done

# A resize repaints the whole screen; what it replaces must not be kept either.
at_passcode_prompt
e2e_resize 90 28
sleep 0.3
e2e_resize 80 25
e2e_wait_row 20 "$passcode"
e2e_keys C-c
e2e_wait_exit >/dev/null
expect_gone "a resize and Ctrl-C at the passcode prompt"

# A hidden passcode on the form screen, then X.
e2e_start 80 25
e2e_enter_code_word "$code_word"
e2e_to_passcode_prompt 3 "bank" 6
e2e_line "$passcode"
e2e_wait_for "X to exit."
e2e_exit_with_x "after hiding a passcode"
expect_gone "X"

echo "blank_at_end: all passed"
