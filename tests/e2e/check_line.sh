# V checks a line in a real terminal: the answer for the right passcode and
# for a wrong one, Escape at both prompts, and nothing of the passcode ever
# sent to the terminal: neither shown on the screen nor in what the program
# writes (tmux pipe-pane).
. "$(dirname "$0")/lib.sh"

code_word=JACKPOT
passcode="wizard7"

# A form file whose line 3 holds the passcode under J, A, C, K, P, O, T, with
# dots everywhere else, so the passcode is never typed where it would echo.
make_form() {
  local line cells j letter column
  for line in 0 1 2 3 4 5 6 7 8 9; do
    cells=..........................
    if [ "$line" = 3 ]; then
      for (( j = 0; j < ${#code_word}; j++ )); do
        letter=${code_word:j:1}
        column=$(( $(printf '%d' "'$letter") - 65 ))
        cells="${cells:0:column}${passcode:j:1}${cells:column+1}"
      done
    fi
    printf '%slabel%d\r\n' "$cells" "$line"
  done
}

e2e_start 80 25
make_form >"$(e2e_dir)/check.pin"
e2e_enter_code_word "jackpot"
e2e_keys L
e2e_wait_for "Load file from:"
e2e_line "check"
e2e_wait_for "X to exit."
[ "$(e2e_read_back "$code_word" 3 7)" = "$passcode" ] || fail "the form file did not put the passcode in line 3"
form=$(e2e_screen)

sent="$E2E_DIR/sent"
e2e_tmux pipe-pane -O -t vz "cat >>$sent"

# Bytes the program has sent so far, once tmux has written them out.
sent_size() { sleep 0.3; wc -c <"$sent"; }

# Checks line 3 with TEXT and expects ANSWER; while TEXT is typed, nothing
# at all is sent to the terminal.
check() {
  local text=$1 answer=$2 before
  e2e_keys v
  e2e_wait_for "Check which line (0..9)?"
  e2e_keys 3
  e2e_wait_for "Passcode (not shown):"
  before=$(sent_size)
  e2e_type "$text"
  [ "$(sent_size)" = "$before" ] || fail "typing '$text' at the passcode prompt sent something to the terminal"
  e2e_keys Enter
  e2e_wait_row 22 "$answer"
  e2e_screen | grep -qF -- "$text" && fail "'$text' is on the screen"
  e2e_keys Space
  e2e_wait_for "X to exit."
  e2e_wait_screen "$form" || fail "the form screen is not as it was after checking '$text'"
}

check "$passcode" "   Line 3 holds this passcode."
check "wizard8" "   Line 3 does not hold this passcode."
check "wiz" "   Line 3 holds this passcode."
check "${passcode}x" "   Line 3 does not hold this passcode."

# Escape at the line prompt, and at the passcode prompt with some typed.
e2e_keys V
e2e_wait_for "Check which line (0..9)?"
e2e_keys Escape
e2e_wait_screen "$form" || fail "Escape at the line prompt did not put the form screen back"
e2e_keys V
e2e_wait_for "Check which line (0..9)?"
e2e_keys 3
e2e_wait_for "Passcode (not shown):"
e2e_type "wiza"
e2e_keys Escape
e2e_wait_screen "$form" || fail "Escape at the passcode prompt did not put the form screen back"

sleep 0.3
e2e_tmux pipe-pane -t vz
[ -s "$sent" ] || fail "nothing was sent to the terminal"
for text in "$passcode" "wizard8" "wiza"; do
  grep -qF -- "$text" "$sent" && fail "'$text' was sent to the terminal"
done
grep -qF "Line 3 holds this passcode." "$sent" || fail "the answer is not in what was sent: the check of the output is blind"

e2e_exit_with_x "after the checks"
echo "check_line: all passed"
