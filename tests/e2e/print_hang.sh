# A printer that never answers never holds off the end: a request to end, the
# program killed outright, or its terminal closed while a print waits, and
# the program is gone within a second, with no spooler process left behind.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN
e2e_hung_spooler
printf '#!/bin/sh\nPATH=%s:/usr/bin:/bin exec %s\n' "$E2E_DIR/bin" "$real_bin" >"$E2E_DIR/vz"
chmod +x "$E2E_DIR/vz"
VZ_BIN="$E2E_DIR/vz"

# Whether every process named is gone within a second; says how long it took.
all_gone_within_a_second() {
  local start deadline pid left
  start=$(date +%s%N)
  deadline=$((start + 1000000000))
  while :; do
    left=0
    for pid in "$@"; do e2e_gone "$pid" || left=1; done
    if [ "$left" = 0 ]; then
      echo "gone after $(( ($(date +%s%N) - start) / 1000000 )) ms: $*"
      return 0
    fi
    [ "$(date +%s%N)" -gt "$deadline" ] && return 1
    sleep 0.02
  done
}

# Starts a print that hangs; leaves the process numbers in $program,
# $spooler and $helper.
start_hung_print() {
  rm -f "$E2E_DIR/spool/"*
  e2e_start 80 25
  e2e_enter_code_word "jackpot"
  e2e_keys p
  e2e_wait_file "$E2E_DIR/spool/helper" || fail "the spooler did not start"
  program=$(cat "$E2E_DIR/pid")
  spooler=$(cat "$E2E_DIR/spool/spooler")
  helper=$(cat "$E2E_DIR/spool/helper")
  sleep 0.2
  e2e_gone "$program" && fail "the program ended while the print waited"
}

for sig in TERM HUP QUIT KILL; do
  start_hung_print
  kill -s "$sig" "$program"
  echo "SIG$sig during a print:"
  all_gone_within_a_second "$program" || fail "the program still ran a second after SIG$sig during a print"
  all_gone_within_a_second "$spooler" "$helper" || fail "a spooler process outlived SIG$sig to the program"
  if [ "$sig" != KILL ]; then
    status=$(e2e_wait_exit)
    [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig during a print ended with $status"
    [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by SIG$sig during a print"
  fi
done

# The terminal closed under the program.
start_hung_print
e2e_tmux kill-server
echo "terminal closed during a print:"
all_gone_within_a_second "$program" || fail "the program still ran a second after its terminal closed"
all_gone_within_a_second "$spooler" "$helper" || fail "a spooler process outlived the closed terminal"

echo "print_hang: all passed"
