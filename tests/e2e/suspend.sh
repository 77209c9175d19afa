# Ctrl-Z from an interactive shell in a real terminal: the program gives the
# terminal back as it found it and stops; fg brings back the same screen,
# with what was typed before kept, at the code word prompt, in a dialogue, at
# the form screen, and for a suspend sent as a signal. Keys typed after
# Ctrl-Z, before the stop, never reach the shell. A stop from outside, which
# the program cannot catch, is followed by the same screen after fg. A
# stopped program killed from the shell (kill %1) ends.
. "$(dirname "$0")/lib.sh"

code_word=JACKPOT
read_back() { e2e_read_back "$code_word" "$1" "$2"; }
work=$(e2e_dir)
prompt='vz$'  # the screen copy drops the space behind it

e2e_tmux new-session -d -s vz -x 80 -y 25 \
  "env PS1='$prompt ' HISTFILE=/dev/null bash --norc --noprofile -i"
e2e_wait_for "$prompt"
e2e_line "cd '$work' && stty -g >'$E2E_DIR/stty.before'"
e2e_line "clear; '$VZ_BIN'"
e2e_wait_for "Codeword:"

# The program, a child of the shell in the pane.
# Read from /proc, which every Linux has, so the test needs no process tools.
program_pid() {
  local pane stat fields
  pane=$(e2e_tmux display -p -t vz '#{pane_pid}')
  for stat in /proc/[0-9]*/stat; do
    fields=$(sed 's/.*) //' "$stat" 2>/dev/null) || continue
    set -- $fields
    [ "${2:-}" = "$pane" ] && basename "$(dirname "$stat")"
  done
}
# The one-letter state of a process: T while it is stopped.
process_state() { sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1; }

# Stops the program with `how` (a key or a signal) and brings it back with
# fg; the screen must come back as it was, and the terminal must be the
# shell's own while the program is stopped.
suspend_and_resume() {
  local where=$1 how=$2 before i pid
  before=$(e2e_screen)
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program running at the $where"
  case $how in
    key) e2e_keys C-z ;;
    burst) e2e_keys C-z 'echo LEAKED' Enter ;;
    signal) kill -TSTP "$pid" ;;
    stop) kill -STOP "$pid" ;;
  esac
  for i in $(seq 200); do
    [ "$(process_state "$pid")" = T ] && break
    sleep 0.05
  done
  [ "$(process_state "$pid")" = T ] || fail "the program did not stop at the $where"
  # The shell reports the stop and prompts again.
  for i in $(seq 200); do
    [ "$(e2e_screen | grep -v '^$' | tail -1)" = "$prompt" ] && break
    sleep 0.05
  done
  [ "$(e2e_screen | grep -v '^$' | tail -1)" = "$prompt" ] || fail "the shell did not take over at the $where"
  e2e_screen | grep -q "Stopped" || fail "the shell did not report the stop at the $where"
  # A stop the program cannot catch leaves the terminal and the screen as
  # they are; the shell takes what it needs.
  if [ "$how" != stop ]; then
    e2e_screen | grep -qF "Codeword:" && fail "the code word screen stays in view at the $where"
    rm -f "$E2E_DIR/stty.stopped"
    e2e_line "stty -g >'$E2E_DIR/stty.stopped'"
    for i in $(seq 200); do
      [ -s "$E2E_DIR/stty.stopped" ] && break
      sleep 0.05
    done
    [ "$(cat "$E2E_DIR/stty.stopped")" = "$(e2e_stty_before)" ] ||
      fail "the terminal was not given back as it was at the $where"
    # Keys typed after the suspend key, before the program stopped, are not
    # run by the shell.
    e2e_tmux capture-pane -p -S - -t vz | grep -qx LEAKED && fail "keys typed after Ctrl-Z ran in the shell"
  fi
  e2e_line "fg"
  e2e_wait_screen "$before" 5 || fail "fg did not bring back the screen of the $where"
}

# Half a code word, then the suspend key; the rest after fg.
e2e_type "jack"
e2e_wait_row 18 "Codeword:  jack"
suspend_and_resume "code word prompt" key
e2e_line "pot"
e2e_wait_for 'Your code word is "JACKPOT".'
e2e_type " "
e2e_wait_for "X to exit."

# In the middle of the passcode, in the line editor.
e2e_to_passcode_prompt 3 "bank" 2
e2e_type "AB"
e2e_wait_row 20 "Enter Passcode: AB"
suspend_and_resume "passcode prompt" key
e2e_line "C"
e2e_wait_row 22 "X to exit."
[ "$(read_back 3 3)" = "ABC" ] || fail "line 3 gives back '$(read_back 3 3)', not ABC"

# At the form screen, stopped by a signal from another process.
suspend_and_resume "form screen" signal

# Ctrl-Z with a command typed on at once, in one burst.
suspend_and_resume "form screen" burst

# Stopped from outside, where the program has no say; after fg it takes the
# terminal back and shows its screen again, and a key types once.
e2e_keys 7
e2e_wait_for "Enter Label (6 characters)"
suspend_and_resume "label prompt" stop
e2e_type "qz"
e2e_wait_row 17 "Enter Label (6 characters) qz"
[ "$(e2e_screen | grep -o qz | wc -l)" = 1 ] || fail "typing after a stop from outside is echoed twice"
e2e_keys Escape
e2e_wait_row 22 "X to exit."

# After fg the keypad is the program's again: an arrow types nothing.
e2e_keys s
e2e_wait_for "Save file to:"
e2e_type "ke"
e2e_wait_row 18 "Save file to: ke"
suspend_and_resume "save prompt" key
e2e_keys Up Left
e2e_line "ep"
e2e_wait_row 22 "X to exit."
[ -s "$work/keep.pin" ] || fail "the save after fg did not write keep.pin: $(ls "$work")"

e2e_keys X
e2e_wait_for "$prompt"
e2e_line "echo \$? >'$E2E_DIR/status'; stty -g >'$E2E_DIR/stty.after'"
status=$(e2e_wait_exit)
[ "$status" = 0 ] || fail "X after the suspends ended with $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || fail "terminal settings changed by the run"

# Stopped with Ctrl-Z, then killed from the shell, which sends a terminate
# and a continue: the job ends by the terminate, and is not stopped again
# for writing to a terminal that is no longer its own.
e2e_line "clear; '$VZ_BIN'"
e2e_wait_for "Codeword:"
e2e_type "jack"
e2e_wait_row 18 "Codeword:  jack"
pid=$(program_pid)
e2e_keys C-z
for i in $(seq 200); do
  [ "$(process_state "$pid")" = T ] && break
  sleep 0.05
done
[ "$(process_state "$pid")" = T ] || fail "Ctrl-Z did not stop the program"
rm -f "$E2E_DIR/killed"
# The shell's own commands only, up to the wait: a command it starts would
# make it report the job's end at once, and the wait would find no job.
e2e_line "i=0; kill %1; while kill -0 $pid 2>/dev/null && [ \$((i += 1)) -lt 3000000 ]; do :; done; wait %1; echo \$? >'$E2E_DIR/killed'"
for i in $(seq 400); do
  [ -s "$E2E_DIR/killed" ] && break
  sleep 0.05
done
[ -s "$E2E_DIR/killed" ] || fail "kill %1 did not end the stopped program: $(process_state "$pid" 2>/dev/null)"
[ "$(cat "$E2E_DIR/killed")" = 143 ] || fail "kill %1 ended the stopped program with $(cat "$E2E_DIR/killed"), not 143"
e2e_screen | grep -q "Stopped (tty output)" && fail "the killed program was stopped again for its output"
e2e_gone "$pid" || fail "the killed program is still there"
echo "suspend: all passed"
