# Printing from a real terminal through stand-in spoolers: the form arrives
# whole, nothing the spooler says reaches the screen, and a spooler that is
# missing or refuses the job gives a message and leaves the form as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/print_check.sh"

real_bin=$VZ_BIN

# Runs the program from now on with a PATH that holds only an lp made of
# BODY, or no spooler at all when BODY is empty. $D in BODY names a
# directory for what the spooler keeps.
use_spooler() {
  rm -rf "$E2E_DIR/bin" "$E2E_DIR/spool"
  mkdir -p "$E2E_DIR/bin" "$E2E_DIR/spool"
  if [ -n "$1" ]; then
    printf '#!/bin/sh\nPATH=/usr/bin:/bin\nD=%s\n%s\n' "$E2E_DIR/spool" "$1" >"$E2E_DIR/bin/lp"
    chmod +x "$E2E_DIR/bin/lp"
  fi
  printf '#!/bin/sh\nPATH=%s exec %s\n' "$E2E_DIR/bin" "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
}

# A spooler that takes the job and talks on both of its outputs.
use_spooler 'cat >"$D/job.tmp"; mv "$D/job.tmp" "$D/job"
echo "request id is fake-1 (1 file(s))"; echo "lp: warning: fake spooler" >&2'
e2e_start 80 25
e2e_enter_code_word "jackpot"
before=$(e2e_screen)
expected_printout >"$E2E_DIR/expected"
e2e_keys p
for _ in $(seq 100); do
  [ -s "$E2E_DIR/spool/job" ] && break
  sleep 0.1
done
[ -s "$E2E_DIR/spool/job" ] || fail "the spooler got no job"
expect_printout "$E2E_DIR/spool/job" "$E2E_DIR/expected"
sleep 0.3
[ "$(e2e_screen)" = "$before" ] || fail "the screen changed while printing"
e2e_exit_with_x "after a print"

# No spooler, and one that refuses: the message, a key, and the same form.
failures=(
  ''
  'cat >/dev/null; echo "lp: Error - no default destination available." >&2; exit 1'
)
messages=(
  'Cannot print: lp: No such file or directory (error 2)'
  'Cannot print: lp: Error - no default destination available. (error 152)'
)
for k in 0 1; do
  use_spooler "${failures[$k]}"
  e2e_start 80 25
  e2e_enter_code_word "jackpot"
  before=$(e2e_screen)
  e2e_keys P
  e2e_wait_for "${messages[$k]}"
  [ "$(e2e_screen | sed -n 4,13p)" = "$(printf '%s\n' "$before" | sed -n 4,13p)" ] ||
    fail "the form changed with the message: ${messages[$k]}"
  e2e_type " "
  for _ in $(seq 100); do
    [ "$(e2e_screen)" = "$before" ] && break
    sleep 0.05
  done
  [ "$(e2e_screen)" = "$before" ] || fail "the form screen did not come back after: ${messages[$k]}"
  e2e_exit_with_x "after a failed print"
done

echo "print_form: all passed"
