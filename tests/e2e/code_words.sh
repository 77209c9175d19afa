#!/usr/bin/env bash
# Random code words from the command line, with no terminal: five words of
# N distinct capitals and two lines on their strength, status 0; a length
# out of 4 to 26 is one line on standard error and status 2.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"
export LC_ALL=C  # [A-Z] is the capitals alone

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-codeword.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {
  (cd "$dir" && exec "$VZ_BIN" "$@" </dev/null >"$dir/out" 2>"$dir/err")
  code=$?
}

# Whether $1 is $2 capitals, no letter twice.
distinct_capitals() {
  [ "${#1}" = "$2" ] && [[ $1 =~ ^[A-Z]+$ ]] && [ "$(fold -w1 <<<"$1" | sort -u | wc -l)" = "$2" ]
}

for length in "" 4 8 13 26; do
  run --codeword $length
  n=${length:-8}
  [ "$code" = 0 ] || fail "--codeword $length ended with $code: $(cat "$dir/err")"
  [ -s "$dir/err" ] && fail "--codeword $length wrote to standard error: $(cat "$dir/err")"
  [ "$(wc -l <"$dir/out")" = 7 ] || fail "--codeword $length printed: $(cat "$dir/out")"
  while read -r word; do
    distinct_capitals "$word" "$n" || fail "--codeword $length gave the word '$word'"
  done < <(head -n 5 "$dir/out")
  grep -qx "A code word of $n random letters has [0-9.]* bits." "$dir/out" ||
    fail "--codeword $length does not give the strength: $(sed -n 6p "$dir/out")"
  grep -q "^A word from a dictionary is far weaker: " "$dir/out" ||
    fail "--codeword $length does not compare with a dictionary: $(sed -n 7p "$dir/out")"
done
[ "$(sed -n 6p "$dir/out")" = "A code word of 26 random letters has 88.4 bits." ] ||
  fail "the strength of 26 letters: $(sed -n 6p "$dir/out")"

# Two runs do not give the same words.
run --codeword
first=$(head -n 5 "$dir/out")
run --codeword
[ "$(head -n 5 "$dir/out")" != "$first" ] || fail "two runs gave the same words"

for wrong in 3 27 0 x 8x; do
  run --codeword "$wrong"
  [ "$code" = 2 ] || fail "--codeword $wrong ended with $code"
  [ -s "$dir/out" ] && fail "--codeword $wrong wrote to standard output: $(cat "$dir/out")"
  [ "$(wc -l <"$dir/err")" = 1 ] || fail "--codeword $wrong wrote: $(cat "$dir/err")"
  grep -qF "'$wrong' (4 to 26)" "$dir/err" || fail "the refusal of $wrong does not name it: $(cat "$dir/err")"
done

echo "code_words: all passed"
