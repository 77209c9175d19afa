# make install and make uninstall honour PREFIX and DESTDIR, and the
# installed program runs. Works on a copy of the source tree as a fresh
# clone gives it.
. "$(dirname "$0")/lib.sh"
: "${VZ_VERSION:?set VZ_VERSION to the project version}"

install_copy_source
src="$INSTALL_TMP/src"
root="$INSTALL_TMP/root"
log="$INSTALL_TMP/make.log"

quiet_make() { make -C "$src" "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "make $* failed"; }; }

# Files that the install puts under a prefix, and their modes.
expect_installed() {
  local prefix=$1 path mode
  for entry in "bin/veradozi 755" "libexec/veradozi/veradozi-card 755" "share/man/man1/veradozi.1 644" \
    "share/bash-completion/completions/veradozi 644" "share/doc/veradozi/README.md 644" \
    "share/doc/veradozi/LICENSE 644"; do
    set -- $entry
    path="$root$prefix/$1"
    [ -f "$path" ] || fail "not installed: $prefix/$1"
    mode=$(stat -c %a "$path")
    [ "$mode" = "$2" ] || fail "$prefix/$1 has mode $mode, not $2"
  done
  [ "$(find "$root" -type f | wc -l)" = 6 ] || fail "installed more than expected: $(find "$root" -type f)"
}

quiet_make install DESTDIR="$root" PREFIX=/usr
expect_installed /usr
[ "$("$root/usr/bin/veradozi" --version)" = "veradozi $VZ_VERSION" ] || fail "the installed program does not answer --version"
# A build for users reads none of the tests' own settings (and the search
# does find the setting that it does read).
grep -qaF VERADOZI_LOCK_AFTER "$root/usr/bin/veradozi" || fail "the installed program's text cannot be searched"
grep -qaF VERADOZI_TEST_ "$root/usr/bin/veradozi" && fail "the installed program reads a setting of the tests"
# --pdf finds the card writer where the install put it.
mkdir "$INSTALL_TMP/card"
for line in 0 1 2 3 4 5 6 7 8 9; do printf '01234567890123456789012345line%s\r\n' "$line"; done >"$INSTALL_TMP/card/f.pin"
(cd "$INSTALL_TMP/card" && "$root/usr/bin/veradozi" --pdf f.pin f.pdf) || fail "the installed program wrote no card"
[ "$(head -c 5 "$INSTALL_TMP/card/f.pdf")" = "%PDF-" ] || fail "the installed program's card is no PDF"
# make run's build (the program preset) is hardened as the package is.
if command -v hardening-check >/dev/null; then
  for program in bin/veradozi libexec/veradozi/veradozi-card; do
    out=$(hardening-check --nocfprotection "$root/usr/$program" 2>&1) || fail "hardening-check: $out"
  done
fi
# The manual page the install put there is the one of the source.
cmp -s "$root/usr/share/man/man1/veradozi.1" "$src/doc/veradozi.1" || fail "the installed manual page differs"

quiet_make uninstall DESTDIR="$root" PREFIX=/usr
left=$(find "$root" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
[ -e "$root/usr/share/doc/veradozi" ] && fail "uninstall left the document directory"
[ -e "$root/usr/libexec/veradozi" ] && fail "uninstall left the card writer's directory"
# Shared directories stay: other programs' files live there.
[ -d "$root/usr/bin" ] || fail "uninstall removed the shared bin directory"

# Without PREFIX the install goes under /usr/local.
rm -rf "$root"
quiet_make install DESTDIR="$root"
expect_installed /usr/local
quiet_make uninstall DESTDIR="$root"
[ -z "$(find "$root" -type f)" ] || fail "uninstall from /usr/local left: $(find "$root" -type f)"

echo "install_uninstall: all passed"
