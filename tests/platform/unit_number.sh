#!/usr/bin/env bash
# The file part of a failure report names the source file, not the build
# tree: the same file compiled in two trees (one by its full path, one by a
# relative path with the tree's prefix mapped away, as a package build does)
# reports the same number, and a file of another name another one.
#
# Environment: VZ_CXX (the compiler), VZ_PLATFORM_INCLUDE (the platform
# library's include folder), VZ_PLATFORM_LIB (the library).
set -eu
shopt -s inherit_errexit
: "${VZ_CXX:?}" "${VZ_PLATFORM_INCLUDE:?}" "${VZ_PLATFORM_LIB:?}"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vz-unit.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

probe='#include <cstdio>
#include "platform/failure.h"
int main() {
  std::printf("%04X\n", static_cast<unsigned>(veradozi::Location::of(std::source_location::current()).unit));
}'

# Compiles the probe as FILE, from directory DIR, with any further flags,
# and prints the unit number it reports.
unit_of() {
  local dir=$1 file=$2
  shift 2
  local path=$file
  [ "${file#/}" != "$file" ] || path=$dir/$file
  mkdir -p "$dir" "$(dirname "$path")"
  printf '%s\n' "$probe" >"$path"
  (cd "$dir" && "$VZ_CXX" -std=c++20 -I"$VZ_PLATFORM_INCLUDE" "$@" "$file" "$VZ_PLATFORM_LIB" -o "$tmp/probe")
  "$tmp/probe"
}

one=$(unit_of "$tmp/one" "$tmp/one/src/report_probe.cpp")
two=$(unit_of "$tmp/two/build/tree" "../../src/shell/report_probe.cpp" -ffile-prefix-map="$tmp/two=/build")
other=$(unit_of "$tmp/one" "$tmp/one/src/another_probe.cpp")

[ "$one" = "$two" ] || { echo "FAIL: report_probe.cpp is unit $one in one tree and $two in the other"; exit 1; }
[ "$one" != "$other" ] || { echo "FAIL: report_probe.cpp and another_probe.cpp are both unit $one"; exit 1; }
echo "unit_number: report_probe.cpp is unit $one in both trees, another_probe.cpp unit $other"
