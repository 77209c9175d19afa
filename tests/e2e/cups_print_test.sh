# Printing through a real print scheduler (CUPS) whose default queue writes
# to a file: the 20 lines of the form on the screen arrive there unchanged.
# Without such a scheduler the test is skipped, or fails when
# VZ_REQUIRE_CUPS=1 says that one must be there (as in CI, after
# .ci/start-cups.sh). A default queue that prints on paper is never used.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/print_check.sh"

skip() {
  [ "${VZ_REQUIRE_CUPS:-0}" = 1 ] && fail "$*"
  echo "cups_print_test: skipped: $*"
  exit 77
}

command -v lpstat >/dev/null || skip "no print scheduler installed"
lpstat -r 2>/dev/null | grep -q 'is running' || skip "no print scheduler running"
dest=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
[ -n "$dest" ] || skip "no default print queue"
uri=$(lpstat -v "$dest" 2>/dev/null | sed -n 's/^device for [^:]*: //p')
case "$uri" in
  file:* | /*) ;;
  *) skip "the default queue $dest prints on a device ($uri), not into a file" ;;
esac
output=$(printf '%s' "$uri" | sed -e 's|^file:||' -e 's|^/*|/|')
[ -w "$output" ] || skip "cannot empty the queue's file $output"
# The queue is the machine's: two test runs at once would read each other's
# jobs, so one run at a time holds it.
exec 9>"${TMPDIR:-/tmp}/veradozi-print-queue.lock"
flock 9
: >"$output"

e2e_start 80 25
e2e_enter_code_word "jackpot"
before=$(e2e_screen)
expected_printout >"$E2E_DIR/expected"
e2e_keys p
expect_printout "$output" "$E2E_DIR/expected" 60
[ "$(e2e_screen)" = "$before" ] || fail "the screen changed while printing"
e2e_exit_with_x "after a print"

echo "cups_print_test: the form arrived through queue $dest"
