# Shared by the install tests: a copy of the source tree as a fresh clone
# would give it (the files git knows, none of the build directories), in a
# scratch directory that is removed on exit.
#
#   install_copy_source    copy the tree to $INSTALL_TMP/src
#   fail MESSAGE           report and end the test with status 1
set -u
: "${VZ_SOURCE:?set VZ_SOURCE to the source tree}"

INSTALL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vz-install.XXXXXX")
install_cleanup() { rm -rf "$INSTALL_TMP"; }
trap install_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

install_copy_source() {
  mkdir "$INSTALL_TMP/src"
  if git -C "$VZ_SOURCE" rev-parse --git-dir >/dev/null 2>&1; then
    # Tracked and new files as they are now, so the test sees uncommitted work.
    (cd "$VZ_SOURCE" && git ls-files -z --cached --others --exclude-standard |
      xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
      tar --null -T - -cf -) | tar -C "$INSTALL_TMP/src" -xf -
  else
    (cd "$VZ_SOURCE" && tar --exclude='./build*' -cf - .) | tar -C "$INSTALL_TMP/src" -xf -
  fi
  [ -f "$INSTALL_TMP/src/CMakeLists.txt" ] || fail "the source copy has no CMakeLists.txt"
  ls -d "$INSTALL_TMP"/src/build* >/dev/null 2>&1 && fail "the source copy holds a build directory"
  return 0
}
