# Keys typed ahead never reach the shell: from an interactive shell, the end
# of the program (the break key or X) followed at once by a command and
# Enter in one burst leaves nothing for the shell to run.
. "$(dirname "$0")/lib.sh"

# An interactive shell in the pane, as a user runs the program, with PATH
# set to $1 for it when given. The line "ended N" after each run is the
# program's exit status.
start_shell() {
  local shell="env -i PATH=/usr/bin:/bin TERM=screen HOME=$E2E_DIR HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile -i"
  if e2e_tmux has-session -t vz 2>/dev/null; then
    e2e_tmux respawn-pane -k -t vz "$shell"
    e2e_tmux clear-history -t vz
  else
    e2e_tmux new-session -d -s vz -x 80 -y 25 "$shell"
  fi
  e2e_wait_for '$'
  e2e_line "cd $E2E_WORK; clear; ${1:+PATH=$1 }$VZ_BIN; echo ended \$?"
}

# Ends with BURST (tmux keys), then lets the shell show whether it ran the
# command that came in the same burst.
end_with_burst() {
  local what=$1 expected=$2
  shift 2
  e2e_keys "$@" 'echo LEAKED' Enter
  e2e_wait_for "ended $expected"
  e2e_line "echo MARK-\$((6*7))"
  e2e_wait_for "MARK-42"
  if e2e_tmux capture-pane -p -S - -t vz | grep -qx 'LEAKED'; then
    fail "keys typed after $what ran in the shell"
  fi
}

start_shell
e2e_wait_for "Codeword:"
e2e_type "jack"
end_with_burst "Ctrl-C at the code word screen" 255 C-c

start_shell
e2e_enter_code_word "jackpot"
end_with_burst "Ctrl-C at the form screen" 255 C-c

start_shell
e2e_enter_code_word "jackpot"
end_with_burst "X at the form screen" 0 X

start_shell
e2e_enter_code_word "jackpot"
e2e_to_passcode_prompt 3 "bank" 6
e2e_type "Sec"
end_with_burst "Ctrl-C at the passcode prompt" 255 C-c

# Keys typed while a print waits on a spooler that never answers, then a
# request to end: the program ends, and the keys go with it.
e2e_hung_spooler
start_shell "$E2E_DIR/bin:/usr/bin:/bin"
e2e_enter_code_word "jackpot"
e2e_keys p
e2e_wait_file "$E2E_DIR/spool/spooler" || fail "the spooler did not start"
parent_of() { awk '{print $4}' "/proc/$1/stat"; }
program=$(parent_of "$(parent_of "$(cat "$E2E_DIR/spool/spooler")")")
e2e_keys 'echo LEAKED' Enter
sleep 0.3
kill -TERM "$program"
e2e_wait_for "ended 143"
e2e_line "echo MARK-\$((6*7))"
e2e_wait_for "MARK-42"
if e2e_tmux capture-pane -p -S - -t vz | grep -qx 'LEAKED'; then
  fail "keys typed during a print ran in the shell after SIGTERM"
fi

echo "type_ahead: all passed"
