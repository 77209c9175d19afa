#!/usr/bin/env bash
# Builds one file of the layering cases and holds the outcome to what the
# layering says: "builds", or "fails" because the header is not found (a
# failure for any other cause is a fault of the case, not the layering).
#
#   compile_case.sh BUILD_DIR TARGET HEADER builds|fails
set -u
build_dir=$1 target=$2 header=$3 expected=$4

output=$(cmake --build "$build_dir" --target "$target" 2>&1)
status=$?
case $expected in
  builds)
    if [ $status -ne 0 ]; then
      printf '%s\n' "$output"
      echo "FAIL: $target does not build, though $header is in its reach"
      exit 1
    fi ;;
  fails)
    if [ $status -eq 0 ]; then
      echo "FAIL: $target builds, though $header lies in a layer above it"
      exit 1
    fi
    if ! printf '%s\n' "$output" | grep -qE "$header: No such file or directory|'$header' file not found"; then
      printf '%s\n' "$output"
      echo "FAIL: $target does not build, but not for want of $header"
      exit 1
    fi ;;
  *)
    echo "usage: $0 BUILD_DIR TARGET HEADER builds|fails" >&2
    exit 2 ;;
esac
echo "$target: $expected, as the layering says"
