# Every way a run can be ended from outside, at every place the program
# waits: SIGTERM, SIGHUP, SIGQUIT, SIGINT (the break, 255) and a closed
# terminal, at the code word, its confirmation, the form screen, the label,
# the set menu, the passcode, the save and the load prompts, a failure
# message and a print that hangs; and the other signals that end it (USR1,
# USR2, ALRM, VTALRM, PROF, XCPU) at the passcode and the print. Each ends
# the program at once with its own exit status, leaves the terminal's
# settings as they were and the alternate screen, and leaves no process
# behind. A terminal that takes no output holds no end off either.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN
e2e_hung_spooler
# The program runs as a child of this wrapper, which outlives a closed
# terminal to write down how the program ended. The hang-up is ignored, not
# caught: a caught one is not passed on to the commands the wrapper runs, so
# the hang-up of a closing terminal could still end the mv that writes the
# result. The program sets up its own handling of it.
#
# When its terminal closes, the program's process group is sent a hang-up and
# a continue as the terminal's shell ends. A build with the leak checker runs
# the check at the exit, and the check stops the program's threads with
# ptrace: a continue that arrives between the attach and the stop discards
# the stop, and the check then waits for it for ever (seen under load: the
# program traced, spinning in sched_yield, its tracer in wait4, fifteen
# seconds on). So the leak check is left out of the runs whose terminal is
# closed; it has nothing to do with how the program ends, and the runs ended
# by a signal never reach it either.
cat >"$E2E_DIR/vz" <<WRAPPER
#!/bin/sh
trap '' HUP
if [ -e "$E2E_DIR/closing" ]; then
  ASAN_OPTIONS="\${ASAN_OPTIONS:-}\${ASAN_OPTIONS:+:}detect_leaks=0"
  export ASAN_OPTIONS
fi
exec 3<&0
PATH=$E2E_DIR/bin:/usr/bin:/bin "$real_bin" <&3 3<&- &
pid=\$!
echo \$pid >"$E2E_DIR/program.tmp"; mv "$E2E_DIR/program.tmp" "$E2E_DIR/program"
while :; do
  wait \$pid
  status=\$?
  kill -0 \$pid 2>/dev/null || break
done
# Only the shell's own commands from here: a command it started would be
# ended by the hang-up of the closed terminal.
echo \$status >"$E2E_DIR/ended"
exit \$status
WRAPPER
chmod +x "$E2E_DIR/vz"
VZ_BIN="$E2E_DIR/vz"

# COMMAND...: true as soon as it holds, false when it still fails after five
# seconds (an end waits for nothing; the margin is for a loaded machine).
soon() {
  local deadline=$(( $(date +%s%N) + 5000000000 ))
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -gt "$deadline" ] && return 1
    sleep 0.02
  done
}
ended() { [ -s "$E2E_DIR/ended" ]; }

# What a process is doing, for a failure report: its state, where it waits
# in the kernel, its signals pending, blocked, ignored and caught.
process_report() {
  local pid=$1 name=$2
  if [ ! -e "/proc/$pid" ]; then
    echo "$name ($pid): gone"
    return
  fi
  echo "$name ($pid): $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  echo "  stat: $(cat "/proc/$pid/stat" 2>/dev/null)"
  echo "  wchan: $(cat "/proc/$pid/wchan" 2>/dev/null)"
  grep -E 'State|TracerPid|SigPnd|ShdPnd|SigBlk|SigIgn|SigCgt' "/proc/$pid/status" 2>/dev/null | sed 's/^/  /'
  [ -r "/proc/$pid/stack" ] && sed 's/^/  stack: /' "/proc/$pid/stack" 2>/dev/null
  local fd
  for fd in 0 1 2; do echo "  fd $fd: $(readlink "/proc/$pid/fd/$fd" 2>/dev/null)"; done
  local child
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do process_report "$child" "  child of $pid"; done
}

# Fails for the end WHERE that did not come, saying what the program and
# its wrapper were doing, and the program again ten seconds later: a late
# end from one that never comes.
no_end() {
  {
    echo "--- after $(( ($(date +%s%N) - end_sent) / 1000000 )) ms ---"
    process_report "$program" "program"
    process_report "$wrapper" "wrapper"
    echo "ended record: $(cat "$E2E_DIR/ended" 2>/dev/null || echo none)"
    uptime
    sleep 10
    echo "--- ten seconds later ---"
    process_report "$program" "program"
  } >&2
  fail "$1: the program did not end within five seconds"
}
all_gone() { local pid; for pid in "$@"; do e2e_gone "$pid" || return 1; done; }

# The processes of a session, but PID itself.
session_others() {
  local sid=$1 pid=$2
  ps -e -o pid=,sid= | awk -v sid="$sid" -v pid="$pid" '$2 == sid && $1 != pid { print $1 }'
}

session_empty() { [ -z "$(session_others "$1" "")" ]; }

# Brings the program to the wait named.
go_to() {
  case $1 in
    code_word) e2e_wait_for "Codeword:"; e2e_type "jack"; e2e_wait_for "Codeword:  jack" ;;
    confirmation) e2e_wait_for "Codeword:"; e2e_line "jackpot"; e2e_wait_for "press any key" ;;
    form) e2e_enter_code_word "jackpot" ;;
    label) go_to form; e2e_keys 3; e2e_wait_for "Enter Label"; e2e_type "ba"; e2e_wait_for "characters) ba" ;;
    set_menu) go_to form; e2e_keys 3; e2e_wait_for "Enter Label"; e2e_line "bank"; e2e_wait_for "Which set?" ;;
    passcode) go_to set_menu; e2e_keys 1; e2e_wait_for "Enter Passcode:"; e2e_type "12"; e2e_wait_for "Passcode: 12" ;;
    save_prompt) go_to form; e2e_keys s; e2e_wait_for "Save file to:"; e2e_type "ba"; e2e_wait_for "to: ba" ;;
    load_prompt) go_to form; e2e_keys l; e2e_wait_for "Load file from:"; e2e_type "ba"; e2e_wait_for "from: ba" ;;
    failure) go_to form; e2e_keys s; e2e_wait_for "Save file to:"; e2e_line "nodir/x"; e2e_wait_for "Cannot save" ;;
    print)
      go_to form
      e2e_keys p
      soon test -s "$E2E_DIR/spool/helper" || fail "the spooler did not start"
      ;;
  esac
}

# Each end at every wait, and the other signals that end the program at a
# key wait and at the print's wait.
ends_table() {
  local wait_at end
  for wait_at in code_word confirmation form label set_menu passcode save_prompt load_prompt failure print; do
    for end in TERM HUP QUIT INT closed; do echo "$wait_at $end"; done
  done
  for wait_at in passcode print; do
    for end in USR1 USR2 ALRM VTALRM PROF XCPU; do echo "$wait_at $end"; done
  done
}
mapfile -t table < <(ends_table)

cases=0
declare -A closed_by
for entry in "${table[@]}"; do
  read -r wait_at end <<<"$entry"
  where="$end at the $wait_at"
  rm -f "$E2E_DIR/ended" "$E2E_DIR/program" "$E2E_DIR/spool/"* "$E2E_DIR/closing"
  [ "$end" = closed ] && touch "$E2E_DIR/closing"
  e2e_start 80 25
  soon test -s "$E2E_DIR/program" || fail "$where: the program did not start"
  program=$(cat "$E2E_DIR/program")
  wrapper=$(cat "$E2E_DIR/pid")
  pane=$(e2e_tmux display-message -p -t vz '#{pane_pid}')
  sid=$(ps -o sid= -p "$pane" | tr -d ' ')
  go_to "$wait_at"
  [ "$(e2e_tmux display-message -p -t vz '#{alternate_on}')" = 1 ] || fail "$where: the program is not on the alternate screen"
  helpers=()
  [ "$wait_at" = print ] && helpers=("$(cat "$E2E_DIR/spool/spooler")" "$(cat "$E2E_DIR/spool/helper")")

  end_sent=$(date +%s%N)
  if [ "$end" = closed ]; then
    e2e_tmux kill-pane -t vz
  else
    kill -s "$end" "$program"
  fi
  soon ended || no_end "$where"
  status=$(cat "$E2E_DIR/ended")
  # A closed terminal is a hang-up and a terminal that fails at once; the
  # program ends by whichever it meets first: by the signal, or with the
  # report of the failed terminal (the system's code for an I/O error).
  case $end in
    INT) expected="255" ;;  # the break key
    closed) expected="129 5" ;;
    *) expected=$((128 + $(kill -l "$end"))) ;;
  esac
  case " $expected " in
    *" $status "*) ;;
    *) fail "$where: the exit status was $status, not ${expected// / or }" ;;
  esac
  [ "$end" = closed ] && closed_by["$status"]=$(( ${closed_by["$status"]:-0} + 1 ))
  soon all_gone "$program" "${helpers[@]}" || fail "$where: a process of the program is left"
  if [ "$end" != closed ]; then
    soon test -s "$E2E_DIR/stty.after" || fail "$where: the shell after the program did not go on"
    [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "$where: the terminal's settings changed"
    [ "$(e2e_tmux display-message -p -t vz '#{alternate_on}')" = 0 ] || fail "$where: the alternate screen is still on"
    others=$(session_others "$sid" "$pane")
    [ -z "$others" ] || fail "$where: processes left in the terminal's session: $others"
  else
    soon session_empty "$sid" ||
      fail "$where: processes left in the closed terminal's session: $(session_others "$sid" "")"
  fi
  cases=$((cases + 1))
done
# A terminal that takes no output (here the terminal's server is stopped, so
# nobody reads the program's pseudo-terminal): the program, stuck writing a
# repaint, still ends within a second of each request to end, by it.
for end in TERM HUP INT QUIT; do
  where="$end while the terminal takes no output"
  rm -f "$E2E_DIR/ended" "$E2E_DIR/program"
  e2e_start 80 25
  soon test -s "$E2E_DIR/program" || fail "$where: the program did not start"
  program=$(cat "$E2E_DIR/program")
  go_to passcode
  server=$(e2e_tmux display-message -p '#{pid}')
  kill -STOP "$server"
  # Repaints until one cannot be written: the program then sleeps in the
  # terminal's write.
  writing() { case $(cat "/proc/$program/wchan" 2>/dev/null) in wait_woken | n_tty_write) ;; *) return 1 ;; esac; }
  for i in $(seq 500); do
    writing && break
    kill -WINCH "$program"
    sleep 0.01
  done
  writing || {
    wchan=$(cat "/proc/$program/wchan" 2>/dev/null)
    kill -CONT "$server"
    fail "$where: the program's output never stopped (it waits in ${wchan:-nothing})"
  }
  end_sent=$(date +%s%N)
  kill -s "$end" "$program"
  while ! e2e_gone "$program" && [ $(( $(date +%s%N) - end_sent )) -lt 1000000000 ]; do sleep 0.01; done
  took=$(( ($(date +%s%N) - end_sent) / 1000000 ))
  gone=no
  e2e_gone "$program" && gone=yes
  kill -CONT "$server"
  [ "$gone" = yes ] || fail "$where: the program still ran a second after the signal"
  echo "$where: gone after $took ms"
  soon ended || no_end "$where"
  case $end in
    INT) expected=255 ;;
    *) expected=$((128 + $(kill -l "$end"))) ;;
  esac
  [ "$(cat "$E2E_DIR/ended")" = "$expected" ] || fail "$where: the exit status was $(cat "$E2E_DIR/ended"), not $expected"
  cases=$((cases + 1))
done

echo "closed terminals: ${closed_by[129]:-0} ended by the hang-up, ${closed_by[5]:-0} by the failed terminal"
echo "every_end: $cases ends, each at its wait: all passed"
