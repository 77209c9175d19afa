# The manual page is clean under mandoc's lint at every level, and names
# every option that --help lists. Skips where mandoc is not installed.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"
: "${VZ_MANUAL_PAGE:?set VZ_MANUAL_PAGE to the manual page}"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v mandoc >/dev/null; then
  echo "SKIP: mandoc is not installed, so the manual page cannot be linted (apt-get install mandoc)"
  exit 77
fi

# Whether other manuals (lp, umask) are installed, and mandoc's own index of
# them, belong to the machine, not to this page.
report=$(mandoc -Tlint -W style "$VZ_MANUAL_PAGE" 2>&1 |
  grep -v -e 'referenced manual not found' -e 'outdated mandoc.db' -e 'mandoc.db' || true)
[ -z "$report" ] || fail "mandoc -Tlint: $report"

# It renders, and every option of --help is in it.
# (The overstrikes of bold and underline are taken out.)
text=$(mandoc -Tascii "$VZ_MANUAL_PAGE" | sed -e 's/.\x08//g') || fail "mandoc cannot render the page"
for option in $("$VZ_BIN" --help | grep -oE -- '--[a-z]+(-[a-z]+)*' | sort -u); do
  printf '%s\n' "$text" | grep -qF -- "$option" || fail "the manual page does not name $option"
done
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO" SECURITY; do
  printf '%s\n' "$text" | grep -qx "$section" || fail "no section $section"
done

# The message of a standard output that cannot be written (here /dev/full)
# stands under the exit status it ends with, in the manual page; the help's
# own exit status paragraph names that case too.
if [ -w /dev/full ]; then
  said=$("$VZ_BIN" --version 2>&1 >/dev/full)
  message=${said%: *}  # without the system's reason
  [ "$message" != "$said" ] || fail "--version to /dev/full said: $said"
  # The section's text with its lines run together.
  exit_status=$(printf '%s\n' "$text" | awk '/^EXIT STATUS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' | tr -s ' \n' ' ')
  case $exit_status in
    *" 1 "*"\"$message: reason\""*" 2 "*) ;;
    *) fail "the manual page's exit status 1 does not give \"$message: reason\": $exit_status" ;;
  esac
  help_status=$("$VZ_BIN" --help | awk '/^Exit status:/ { on = 1 } /^$/ { on = 0 } on' | tr -s ' \n' ' ')
  case $help_status in
    *" 1 when "*"standard output cannot be written"*", 2 "*) ;;
    *) fail "--help's exit status does not name standard output: $help_status" ;;
  esac
else
  echo "note: there is no /dev/full to write to; the exit status of an unwritable output is not checked" >&2
fi

echo "manual_page: all passed"
