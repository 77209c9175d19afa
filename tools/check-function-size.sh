#!/usr/bin/env bash
# Checks that no function in src/ runs over 40 lines, with clang-tidy's
# readability-function-size (LineThreshold 40), on every source file of the
# program as the build compiles it, and the project's headers they include.
#
#   tools/check-function-size.sh BUILD_DIR
# Exit status: 0 none too long, 1 some (each is named with its length),
# 77 no clang-tidy or no compile commands in BUILD_DIR (skipped).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
# BUILD_DIR as the caller named it, before the move to the sources.
if ! build=$(cd "$build" 2>/dev/null && pwd); then
  echo "SKIP: there is no build directory $1"
  exit 77
fi
cd "$(dirname "$0")/.."

tool=""
for candidate in clang-tidy-14 clang-tidy-16 clang-tidy; do
  if command -v "$candidate" >/dev/null; then
    tool=$candidate
    break
  fi
done
if [ -z "$tool" ]; then
  echo "SKIP: clang-tidy is not installed (apt-get install clang-tidy-14)"
  exit 77
fi
if [ ! -r "$build/compile_commands.json" ]; then
  echo "SKIP: $build/compile_commands.json is missing (configure with CMAKE_EXPORT_COMPILE_COMMANDS)"
  exit 77
fi

config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 40}]}'
measure() {
  "$tool" -p "$build" --quiet -checks='-*,readability-function-size' -config="$1" -header-filter="$headers" \
    --extra-arg=-Wno-unknown-warning-option "${@:2}" 2>/dev/null || true
}
# The project's headers: in src/, or reached through a library's include folder.
headers='(/src/|/include/(platform|screen|terminal|form|files|shell)/)'
# clang-tidy 14 cannot read libstdc++'s std::source_location and says so as
# errors; it measures the functions all the same, and only its warnings of
# size are read here.
# First the tool itself: with a threshold of one line it must find the
# screen model's functions, or it measured nothing and would pass anything.
if ! measure '{CheckOptions: [{key: readability-function-size.LineThreshold, value: 1}]}' src/screen/screen.cpp |
  grep -q 'exceeds'; then
  echo "FAIL: $tool measured no function of src/screen/screen.cpp in $build"
  exit 1
fi
export -f measure
export tool build headers
report=$(git ls-files 'src/*.cpp' | xargs -P "${JOBS:-4}" -I{} bash -c 'measure "$0" "$1"' "$config" {} |
  awk -v root="$(pwd)/" '
    / warning: function .* exceeds / { split($1, at, ":"); place = at[1] ":" at[2]; name = $4; next }
    / note: [0-9]+ lines including/ && place != "" {
      for (i = 1; i <= NF; i++) if ($i == "note:") lines = $(i + 1)
      sub(root, "", place); print place " " name " " lines " lines"; place = ""
    }' | sort -u)
if [ -n "$report" ]; then
  echo "functions over 40 lines:"
  printf '%s\n' "$report" | sed 's/^/  /'
  exit 1
fi
echo "check-function-size: no function in src/ over 40 lines"
