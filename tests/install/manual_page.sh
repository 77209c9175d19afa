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

echo "manual_page: all passed"
