# make package gives the Debian package as Debian would take it: built by
# dpkg-buildpackage into build-package/, nothing left beside the tree or in
# it, lintian clean (no error, no warning), the fields and files it must
# have, and both programs hardened. Works on a copy of the source tree as a
# fresh clone gives it. The hardening of the tests' own build (the presets)
# is checked on VZ_BIN and the card writer beside it.
. "$(dirname "$0")/lib.sh"
: "${VZ_VERSION:?set VZ_VERSION to the project version}"
: "${VZ_BIN:?set VZ_BIN to the program of the tests build}"

for tool in dpkg-buildpackage dh dpkg-deb; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: make package needs $tool (tools/setup-machine.sh package)"; exit 77; }
done

# The copy sits one level down, so what dpkg-buildpackage writes beside it
# is seen.
mkdir "$INSTALL_TMP/parent"
install_copy_source
mv "$INSTALL_TMP/src" "$INSTALL_TMP/parent/src"
src="$INSTALL_TMP/parent/src"
log="$INSTALL_TMP/make.log"
(cd "$src" && find . | sort) >"$INSTALL_TMP/tree-before"

make -C "$src" package JOBS=4 >"$log" 2>&1 || { tail -n 80 "$log" >&2; fail "make package failed"; }

version=$VZ_VERSION
arch=$(dpkg --print-architecture)
deb="$src/build-package/veradozi_${version}_$arch.deb"
changes="$src/build-package/veradozi_${version}_$arch.changes"
[ -f "$deb" ] && [ -f "$changes" ] || fail "make package gave: $(ls "$src/build-package" 2>&1)"
[ -z "$(ls "$INSTALL_TMP/parent" | grep -vx src)" ] || fail "make package left beside the tree: $(ls "$INSTALL_TMP/parent")"
(cd "$src" && find . -path ./build-package -prune -o -print | sort) >"$INSTALL_TMP/tree-after"
diff <(grep -v '^\./build-package$' "$INSTALL_TMP/tree-before") <(grep -v '^\./build-package$' "$INSTALL_TMP/tree-after") ||
  fail "make package left the tree changed (above)"

# The fields.
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package veradozi" "Version $version" "Architecture $arch" "Section utils" "Priority optional"; do
  set -- $expected
  [ "$(field "$1")" = "$2" ] || fail "$1: $(field "$1"), not $2"
done
# Dependencies come from the programs' shared libraries, so the C++ run-time
# library is the system's and its fixes reach the program.
for library in libc6 libncursesw6 libstdc++6 libcairo2 libfontconfig1; do
  field Depends | tr ',' '\n' | grep -q "^ *$library\b" || fail "Depends lacks $library: $(field Depends)"
done
[ "$(field Recommends)" = "cups-client, fonts-dejavu-core" ] || fail "Recommends: $(field Recommends)"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -gt 3 ] || fail "no extended description: $description"

# The files: exactly these, owned by root, the manual page compressed, the
# copyright file machine-readable and naming the licence.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$INSTALL_TMP/files"
cat >"$INSTALL_TMP/files-expected" <<EOF
./usr/bin/veradozi
./usr/libexec/veradozi/veradozi-card
./usr/share/bash-completion/completions/veradozi
./usr/share/doc/veradozi/README.md.gz
./usr/share/doc/veradozi/changelog.gz
./usr/share/doc/veradozi/copyright
./usr/share/man/man1/veradozi.1.gz
EOF
diff "$INSTALL_TMP/files-expected" "$INSTALL_TMP/files" || fail "the package's files differ (above: < expected, > found)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' || fail "package files not owned by root"
unpacked="$INSTALL_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
gzip -t "$unpacked/usr/share/man/man1/veradozi.1.gz" || fail "the manual page is not gzip"
head -n 1 "$unpacked/usr/share/doc/veradozi/copyright" | grep -q '^Format: .*copyright-format/1.0' ||
  fail "the copyright file is not machine-readable"
grep -q '^License: Expat' "$unpacked/usr/share/doc/veradozi/copyright" || fail "the copyright file names no licence"
zcat "$unpacked/usr/share/doc/veradozi/changelog.gz" | head -n 1 | grep -q "^veradozi ($version)" ||
  fail "the changelog is not of version $version"
[ "$("$unpacked/usr/bin/veradozi" --version)" = "veradozi $version" ] || fail "the packaged program does not answer --version"
cmp -s "$unpacked/usr/share/bash-completion/completions/veradozi" "$src/completion/veradozi.bash" ||
  fail "the packaged completion is not the source's"
# Nothing in it names the directory it was built in.
built_in=$(grep -rlF -- "$src" "$unpacked") && fail "the build's directory is named in: $built_in"

# lintian, on the package and on the .changes: no error and no warning.
if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error,warning "$deb" "$changes" 2>&1) || fail "lintian: $report"
  printf '%s\n' "$report" | grep -E '^[EW]: ' && fail "lintian reports errors or warnings"
else
  lintian_skipped="lintian is not installed"
fi

# Hardening: every object of the package is compiled with the flags (the
# build's own compile lines), and hardening-check passes on both programs.
# Debian 12's start-up files carry no control-flow marking, so that one
# check is left out (--nocfprotection).
grep -E '^cd .* && /usr/bin/c\+\+ .* -c ' "$log" >"$INSTALL_TMP/compiles"
[ -s "$INSTALL_TMP/compiles" ] || fail "no compile lines in the build log"
for flag in -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
  grep -v -e " $flag " "$INSTALL_TMP/compiles" | grep . && fail "compiled without $flag (above)"
done
grep -q 'card_main.cpp$' "$INSTALL_TMP/compiles" || fail "no compile line for the card writer"

hardening_check() {
  local out
  out=$(hardening-check --nocfprotection "$1" 2>&1) || fail "hardening-check: $out"
}
if command -v hardening-check >/dev/null; then
  hardening_check "$unpacked/usr/bin/veradozi"
  hardening_check "$unpacked/usr/libexec/veradozi/veradozi-card"
  # The tests' build, made with the presets' flags.
  hardening_check "$VZ_BIN"
  hardening_check "$(dirname "$VZ_BIN")/veradozi-card"
else
  hardening_skipped="hardening-check is not installed (devscripts)"
fi

if [ -n "${lintian_skipped:-}${hardening_skipped:-}" ]; then
  echo "SKIP: the package is built and its fields and files are right; not checked: ${lintian_skipped:-} ${hardening_skipped:-}"
  exit 77
fi
echo "package: all passed"
