#!/usr/bin/env bash
# Opt-in check (not part of make test): does a fresh clone set itself up on a
# bare Debian 12? Makes a minimal root with mmdebstrap (variant minbase, plus
# make and git, from this machine's own apt sources), clones the committed
# tree into it, and inside it, entered with unshare and chroot with /proc,
# /dev and /sys mounted:
#   1. make run on a terminal (a tmux pane of this machine) must show the
#      code word screen; Ctrl-C then ends it;
#   2. make test must pass.
# Needs root, mmdebstrap, tmux and network access to the apt sources. Takes
# several minutes; the root is removed at the end unless KEEP=1.
#
#   tools/check-bare-root.sh [SOURCE-TREE]     default: this tree
set -euo pipefail

source_tree=$(cd "${1:-$(dirname "$0")/..}" && pwd)
say() { echo "bare-root: $*" >&2; }

[ "$(id -u)" = 0 ] || { say "needs root (mmdebstrap, unshare, chroot)"; exit 1; }
for tool in mmdebstrap unshare chroot tmux git; do
  command -v "$tool" >/dev/null || { say "needs $tool"; exit 1; }
done

sources=""
for candidate in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  [ -s "$candidate" ] && { sources=$candidate; break; }
done
[ -n "$sources" ] || { say "found no apt sources on this machine"; exit 1; }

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
mmdebstrap --quiet --variant=minbase --include=make,git \
  --setup-hook='sync-in /etc/apt/apt.conf.d /etc/apt/apt.conf.d' \
  bookworm "$root" "$sources"
git clone --quiet --no-hardlinks "$source_tree" "$root/root/veradozi"
git -C "$root/root/veradozi" checkout --quiet "$(git -C "$source_tree" rev-parse HEAD)"

# enter COMMAND: runs COMMAND (sh) in the root, in a mount namespace of its
# own, with a clean environment as a login would give: the terminal type and
# the locale (this machine's, or C.UTF-8) and nothing else.
cat >"$work/enter.sh" <<SCRIPT
#!/bin/sh
exec unshare --mount --propagation private --fork sh -c '
  mount --rbind /dev "$root/dev" &&
  mount -t proc proc "$root/proc" &&
  mount --rbind /sys "$root/sys" &&
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="\$TERM" LANG="\${LANG:-C.UTF-8}" \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "\$0"' "\$1"
SCRIPT
chmod +x "$work/enter.sh"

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
if [ $shown = yes ]; then
  tmux -L "$socket" send-keys -t bare C-c
  say "make run showed the code word screen"
else
  cat "$work/run-screen.txt" >&2
  say "FAILED: make run did not show the code word screen"
  exit 1
fi
tmux -L "$socket" kill-server 2>/dev/null || true

say "2. make test"
if "$work/enter.sh" 'cd /root/veradozi && make test' >"$work/test.log" 2>&1; then
  grep -E 'tests passed|tests failed' "$work/test.log" >&2 || true
  say "make test passed"
else
  tail -n 60 "$work/test.log" >&2
  say "FAILED: make test (log above)"
  exit 1
fi
say "all passed"
