#!/usr/bin/env bash
# Does a fresh clone set itself up on a bare Debian 12, as a new user meets
# it? Makes a minimal root with mmdebstrap (variant minbase, plus make and
# git, from this machine's own apt sources), clones the committed tree into
# it, and there, entered with unshare and chroot with /proc, /dev and /sys
# mounted, with no locale set:
#   1. make run on a terminal (a tmux pane of this machine) must build the
#      program and show its code word screen; Ctrl-C then ends it;
#   2. make test must pass;
#   3. make package must give the package, which apt-get installs;
#   4. veradozi --version, run as an ordinary user, answers;
#   5. apt-get purge removes it, with what it pulled in, and leaves no file
#      behind that was not there before the install.
# Each step's time is printed. Needs root, unshare, tmux and the apt sources
# (mmdebstrap is installed by tools/setup-machine.sh bare-root). Where the
# root cannot be made or entered, it skips: exit status 77 and the reason.
# The root is removed at the end unless KEEP=1.
#
#   tools/check-bare-root.sh [SOURCE-TREE]     default: this tree
set -euo pipefail

source_tree=$(cd "${1:-$(dirname "$0")/..}" && pwd)
say() { echo "bare-root: $*" >&2; }
skip() { say "SKIP: $*"; exit 77; }
failed() { say "FAILED: $*"; exit 1; }
started=$SECONDS
step_started=$SECONDS
timed() { say "$1 ($((SECONDS - step_started)) s)"; step_started=$SECONDS; }

[ "$(id -u)" = 0 ] || skip "needs root (mmdebstrap, unshare, chroot)"
unshare --mount --propagation private true 2>/dev/null || skip "unshare cannot make a mount namespace here"
for tool in tmux git; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
if ! command -v mmdebstrap >/dev/null; then
  "$source_tree/tools/setup-machine.sh" bare-root >&2 || skip "mmdebstrap is not installed and could not be"
fi

sources=""
for candidate in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  [ -s "$candidate" ] && { sources=$candidate; break; }
done
[ -n "$sources" ] || skip "found no apt sources on this machine"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/vz-bare.XXXXXX")
root="$work/root"
socket="vz-bare-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then say "root kept in $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT

say "making a minbase root in $root from $sources"
# The machine's apt settings (a snapshot mirror may need Check-Valid-Until
# off) go into the root with its sources.
if ! mmdebstrap --quiet --variant=minbase --include=make,git \
  --setup-hook='sync-in /etc/apt/apt.conf.d /etc/apt/apt.conf.d' \
  bookworm "$root" "$sources" >"$work/mmdebstrap.log" 2>&1; then
  tail -n 20 "$work/mmdebstrap.log" >&2
  skip "mmdebstrap could not make the root (log above)"
fi
git clone --quiet --no-hardlinks "$source_tree" "$root/root/veradozi"
git -C "$root/root/veradozi" checkout --quiet "$(git -C "$source_tree" rev-parse HEAD)"
timed "root made"

# enter COMMAND: runs COMMAND (sh) in the root, in a mount namespace of its
# own, with a clean environment as a fresh root gives: the terminal type and
# nothing else, no locale.
cat >"$work/enter.sh" <<SCRIPT
#!/bin/sh
exec unshare --mount --propagation private --fork sh -c '
  mount --rbind /dev "$root/dev" &&
  mount -t proc proc "$root/proc" &&
  mount --rbind /sys "$root/sys" &&
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="\${TERM:-xterm}" \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "\$0"' "\$1"
SCRIPT
chmod +x "$work/enter.sh"
"$work/enter.sh" true 2>"$work/enter.log" || { cat "$work/enter.log" >&2; skip "cannot enter the root (above)"; }

# in_root NAME COMMAND: runs COMMAND in the root, its output in NAME.log;
# on failure shows the end of the log and fails.
in_root() {
  "$work/enter.sh" "$2" >"$work/$1.log" 2>&1 || { tail -n 60 "$work/$1.log" >&2; failed "$1 (log above)"; }
}

say "1. make run on a terminal"
tmux -L "$socket" -f /dev/null new-session -d -s bare -x 80 -y 25 \
  "$work/enter.sh 'cd /root/veradozi && make run; echo \"make run ended: \$?\"; sleep 3600'"
shown=no
for _ in $(seq 3600); do
  if tmux -L "$socket" capture-pane -p -t bare | grep -q "Codeword:"; then shown=yes; break; fi
  tmux -L "$socket" capture-pane -p -t bare | grep -q "make run ended" && break
  sleep 0.5
done
tmux -L "$socket" capture-pane -p -t bare >"$work/run-screen.txt"
[ $shown = yes ] || { cat "$work/run-screen.txt" >&2; failed "make run did not show the code word screen"; }
tmux -L "$socket" send-keys -t bare C-c
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t bare | grep -q "make run ended" && break
  sleep 0.1
done
tmux -L "$socket" capture-pane -p -t bare | grep -q "make run ended" || failed "make run did not end on Ctrl-C"
tmux -L "$socket" kill-server 2>/dev/null || true
timed "make run showed the code word screen and ended on Ctrl-C"

say "2. make test"
in_root make-test 'cd /root/veradozi && make test'
grep -E 'tests passed|tests failed' "$work/make-test.log" >&2 || true
timed "make test passed"

say "3. make package, apt-get install"
in_root make-package 'cd /root/veradozi && make package'
deb=$(cd "$root/root/veradozi" && ls build-package/veradozi_*.deb)
[ "$(ls "$root/root" | tr '\n' ' ')" = "veradozi " ] || failed "make package left files beside the tree: $(ls "$root/root")"
# What the root holds before the install; the purge must come back to it.
list_files='find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /root \
  -o -path /var/log -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune -o -print | sort'
in_root files-before "$list_files"
in_root install "cd /root/veradozi && DEBIAN_FRONTEND=noninteractive apt-get install -y ./$deb"
# The list sees what the package put there.
in_root files-installed "$list_files"
grep -qx /usr/bin/veradozi "$work/files-installed.log" && ! grep -qx /usr/bin/veradozi "$work/files-before.log" ||
  failed "the file list does not show the installed program"
timed "the package is installed"

say "4. veradozi --version as a user"
in_root version 'setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin veradozi --version'
cat "$work/version.log" >&2
grep -qx "veradozi [0-9.]*" "$work/version.log" || failed "veradozi --version answered: $(cat "$work/version.log")"
in_root where 'command -v veradozi && ls /usr/share/bash-completion/completions/veradozi /usr/share/man/man1/veradozi.1.gz'

say "5. apt-get purge"
in_root purge 'DEBIAN_FRONTEND=noninteractive apt-get purge -y --autoremove veradozi'
in_root files-after "$list_files"
if ! diff "$work/files-before.log" "$work/files-after.log" >"$work/left.txt"; then
  cat "$work/left.txt" >&2
  failed "the purge left the root changed (above: < gone, > left)"
fi
timed "the purge left nothing behind"
say "all passed in $((SECONDS - started)) s"
