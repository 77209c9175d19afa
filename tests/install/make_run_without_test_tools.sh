# make run needs only what the program needs: in a private mount namespace
# where GoogleTest and tmux are hidden, make run in a fresh copy of the
# source builds the program and shows the code word screen. The terminal is
# a tmux pane started outside the namespace; the program inside cannot see
# tmux. Needs root for the namespace; skips elsewhere.
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
  echo "SKIP: hiding packages needs root and a private mount namespace (unshare --mount)"
  exit 77
fi

install_copy_source
src="$INSTALL_TMP/src"

# What is hidden: the directories of GoogleTest's own and every other file
# of the packages that make test needs and make run must not.
packages="libgtest-dev libgmock-dev googletest tmux"
dpkg -L $packages 2>/dev/null | sort -u >"$INSTALL_TMP/owned"
grep -E '/(gtest|gmock|googletest|GTest)$' "$INSTALL_TMP/owned" |
  while read -r d; do [ -d "$d" ] && [ ! -L "$d" ] && echo "$d"; done |
  sort | awk 'NR == 1 || index($0, last "/") != 1 {print; last = $0}' >"$INSTALL_TMP/hide-dirs"
while read -r f; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  under=no
  while read -r d; do case $f in "$d"/*) under=yes; break ;; esac; done <"$INSTALL_TMP/hide-dirs"
  [ $under = no ] && echo "$f"
done <"$INSTALL_TMP/owned" >"$INSTALL_TMP/hide-files"
[ -s "$INSTALL_TMP/hide-dirs" ] || fail "found no GoogleTest directories to hide"

cat >"$INSTALL_TMP/hidden.sh" <<SCRIPT
set -e
while read -r d; do mount -t tmpfs -o ro,size=1k none "\$d"; done <"$INSTALL_TMP/hide-dirs"
while read -r f; do mount --bind /dev/null "\$f"; done <"$INSTALL_TMP/hide-files"
if command -v tmux >/dev/null || [ -e /usr/include/gtest/gtest.h ]; then
  echo "HIDING FAILED"; exec sleep 3600
fi
exec make -C "$src" run
SCRIPT
cat >"$INSTALL_TMP/run-hidden" <<SCRIPT
#!/bin/sh
exec unshare --mount --propagation private sh "$INSTALL_TMP/hidden.sh"
SCRIPT
chmod +x "$INSTALL_TMP/run-hidden"

VZ_BIN="$INSTALL_TMP/run-hidden"
. "$(dirname "$0")/../e2e/lib.sh"
trap 'e2e_cleanup; install_cleanup' EXIT
e2e_start 80 25
# The build comes first: wait for the code word screen or the end of make.
for _ in $(seq 2400); do
  e2e_screen | grep -q "Codeword:" && break
  e2e_screen | grep -q "HIDING FAILED" && fail "GoogleTest or tmux were still visible in the namespace"
  [ -s "$E2E_DIR/status" ] && fail "make run ended before the code word screen"
  sleep 0.1
done
e2e_screen | grep -q "Codeword:" || fail "no code word screen"
e2e_keys C-c
status=$(e2e_wait_exit 20)
# make reports the program's status 255 as its own failure (2).
[ "$status" = 2 ] || fail "make run ended with $status"
e2e_wait_for "Error 255" 5
[ -x "$src/build-program/veradozi" ] || fail "no program in build-program"
[ -e "$src/build" ] && fail "make run built the tests' build directory"

echo "make_run_without_test_tools: all passed"
