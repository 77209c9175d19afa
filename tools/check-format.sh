#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says, with
# clang-format 14 (other versions lay out differently). Every C++ source
# of the tree is checked, a new one as soon as it exists: there is no list
# to keep. Tables meant to be read as tables are marked off in the code with
# `// clang-format off` and `// clang-format on`.
#
#   tools/check-format.sh               check every source
#   tools/check-format.sh --fix         lay every source out in place
# Exit status: 0 all formatted, 1 not, 77 no clang-format 14 (skipped).
set -euo pipefail
cd "$(dirname "$0")/.."

tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    tool=$candidate
    break
  fi
done
if [ -z "$tool" ]; then
  echo "SKIP: clang-format 14 is not installed (apt-get install clang-format-14)"
  exit 77
fi

all_sources() {
  if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard '*.cpp' '*.h'
  else
    find src tests bench \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null
  fi | sort
}

mapfile -t files < <(all_sources)

if [ "${1:-}" = --fix ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi

bad=()
for file in "${files[@]}"; do
  # A file removed from the work tree but not yet from the index.
  [ -e "$file" ] || continue
  "$tool" --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (see: $tool --dry-run FILE; fix: tools/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
