# A printer that never answers never holds off the end: the break key, a
# request to end, the program killed outright, or its terminal closed while a
# print waits, and the program is gone within a second, with no spooler
# process left behind. Other keys typed while a print waits are kept for
# after it.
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

for end in C-c TERM HUP QUIT KILL; do
  start_hung_print
  if [ "$end" = C-c ]; then
    what="Ctrl-C"
    e2e_keys C-c
  else
    what="SIG$end"
    kill -s "$end" "$program"
  fi
  echo "$what during a print:"
  all_gone_within_a_second "$program" || fail "the program still ran a second after $what during a print"
  all_gone_within_a_second "$spooler" "$helper" || fail "a spooler process outlived $what to the program"
  if [ "$end" != KILL ]; then
    status=$(e2e_wait_exit)
    case $end in
      C-c) expected=255 ;;
      *) expected=$((128 + $(kill -l "$end"))) ;;
    esac
    [ "$status" = "$expected" ] || fail "$what during a print ended with $status, not $expected"
    [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by $what during a print"
  fi
done


# The terminal closed under the program.
start_hung_print
e2e_tmux kill-server
echo "terminal closed during a print:"
all_gone_within_a_second "$program" || fail "the program still ran a second after its terminal closed"
all_gone_within_a_second "$spooler" "$helper" || fail "a spooler process outlived the closed terminal"

# A key typed while the print waits is the form screen's once the print is
# done: here a spooler that answers when told to.
cat >"$E2E_DIR/bin/lp" <<SPOOLER
#!/bin/sh
PATH=/usr/bin:/bin
D=$E2E_DIR/spool
cat >/dev/null
echo waiting >"\$D/helper"
while [ ! -e "\$D/go" ]; do sleep 0.05; done
echo "request id is vz-1 (1 file(s))"
SPOOLER
rm -f "$E2E_DIR/spool/"*
e2e_start 80 25
e2e_enter_code_word "jackpot"
e2e_keys p
e2e_wait_file "$E2E_DIR/spool/helper" || fail "the answering spooler did not start"
e2e_keys 3
sleep 0.3
e2e_screen | grep -qF "Enter Label" && fail "the line's key was taken while the print waited"
touch "$E2E_DIR/spool/go"
e2e_wait_for "Enter Label (6 characters)" 5
e2e_keys Escape
e2e_wait_row 22 "X to exit."
e2e_exit_with_x "after a print with a key typed while it waited"

echo "print_hang: all passed"
