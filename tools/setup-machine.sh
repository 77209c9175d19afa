#!/usr/bin/env bash
# Checks that this machine has the packages that building, testing or fuzzing
# Veradozi needs, and installs those that are missing. This file holds the
# one list of them (Debian and Ubuntu names), in groups:
#
#   program  what building and running the program needs
#   tests    what the tests need on top (unit, end-to-end, install, printing)
#   package  what making the Debian package needs on top (make package)
#   fuzz     what the fuzzing builds need on top
#   bench    what make bench needs on top of the tests' packages
#   bare-root  what tools/check-bare-root.sh needs to make a bare root
#
#   tools/setup-machine.sh [--list] GROUP...
#
# Missing packages are installed with apt-get: directly as root, through
# sudo otherwise. Where neither can be used, the missing packages are named
# and the script stops with exit status 1. --list prints the packages of the
# groups, one a line, and changes nothing. VERADOZI_NO_SETUP=1 skips the
# check (for machines whose packages come from elsewhere).
set -euo pipefail

group_program=(build-essential cmake pkg-config libncurses-dev
               libcairo2-dev libfontconfig-dev fonts-dejavu-core)
group_package=(dpkg-dev debhelper lintian file)
# The tests make the package too.
group_tests=(libgtest-dev libgmock-dev libbenchmark-dev tmux strace git
             procps locales poppler-utils mandoc clang-format devscripts
             cups-daemon cups-client cups-bsd "${group_package[@]}")
group_fuzz=(clang-16 libclang-rt-16-dev)
# The word list: the scheme's model measures code words taken from it.
# valgrind: the typing benchmark counts instructions with callgrind.
group_bench=(wamerican valgrind)
group_bare_root=(mmdebstrap)

usage() {
  echo "usage: $0 [--list] program|tests|package|fuzz|bench|bare-root..." >&2
  exit 2
}

list=no
if [ "${1:-}" = --list ]; then
  list=yes
  shift
fi
[ $# -gt 0 ] || usage

packages=()
for group in "$@"; do
  case $group in
    program) packages+=("${group_program[@]}") ;;
    tests) packages+=("${group_tests[@]}") ;;
    package) packages+=("${group_package[@]}") ;;
    fuzz) packages+=("${group_fuzz[@]}") ;;
    bench) packages+=("${group_bench[@]}") ;;
    bare-root) packages+=("${group_bare_root[@]}") ;;
    *) usage ;;
  esac
done

if [ $list = yes ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

[ "${VERADOZI_NO_SETUP:-}" = 1 ] && exit 0

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "setup: not a Debian-like system; cannot check for packages." >&2
  echo "setup: needs the equivalents of: ${packages[*]}" >&2
  echo "setup: once they are there, run with VERADOZI_NO_SETUP=1" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
elif command -v sudo >/dev/null && [ -t 0 ]; then
  as_root=(sudo)  # sudo asks for the password on this terminal
else
  echo "setup: these packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root, for example:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
# A bare root has no package lists; nothing may prompt (make run runs on a
# terminal); recommends would pull in services that try to start.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
