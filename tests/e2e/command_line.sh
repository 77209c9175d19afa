# The command line without a terminal: standard input and output are files.
# --help and --version answer on standard output with status 0; anything
# else is one line on standard error and status 2. --pdf needs no terminal.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"
: "${VZ_VERSION:?set VZ_VERSION to the project version}"

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-cmdline.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# run ARG...: the program with input from a file, output to files; sets $code.
mkdir "$dir/work"
run() {
  : >"$dir/in"
  (cd "$dir/work" && exec "$VZ_BIN" "$@" <"$dir/in" >"$dir/out" 2>"$dir/err")
  code=$?
}

run --help
[ "$code" = 0 ] || fail "--help ended with $code"
[ -s "$dir/err" ] && fail "--help wrote to standard error: $(cat "$dir/err")"
[ "$(head -n 1 "$dir/out")" = "Usage: veradozi [OPTION]..." ] || fail "--help begins: $(head -n 1 "$dir/out")"
for option in --pdf --size --lock-after --help --version; do
  grep -q -- "$option" "$dir/out" || fail "--help does not list $option"
done

run --version
[ "$code" = 0 ] || fail "--version ended with $code"
[ -s "$dir/err" ] && fail "--version wrote to standard error: $(cat "$dir/err")"
[ "$(cat "$dir/out")" = "veradozi $VZ_VERSION" ] || fail "--version printed: $(cat "$dir/out")"

# A full standard output is a failure, not a silent success.
if [ -e /dev/full ]; then
  "$VZ_BIN" --help >/dev/full 2>/dev/null
  full=$?
  [ "$full" != 0 ] || fail "--help into a full device ended with 0"
fi

for wrong in --bogus -x stray; do
  run "$wrong"
  [ "$code" = 2 ] || fail "$wrong ended with $code"
  [ -s "$dir/out" ] && fail "$wrong wrote to standard output: $(cat "$dir/out")"
  [ "$(wc -l <"$dir/err")" = 1 ] || fail "$wrong wrote more than one line: $(cat "$dir/err")"
  grep -qF -- "'$wrong'" "$dir/err" || fail "the refusal of $wrong does not name it: $(cat "$dir/err")"
  grep -qF -- "--help" "$dir/err" || fail "the refusal of $wrong does not point to --help: $(cat "$dir/err")"
done

# A lock time that is no whole number of minutes from 1 to 1440, given as
# the option or in the environment, is refused before any terminal is needed.
for wrong in "--lock-after 0" "--lock-after 1441" "--lock-after soon" "--lock-after"; do
  # shellcheck disable=SC2086
  run $wrong
  [ "$code" = 2 ] || fail "$wrong ended with $code"
  [ "$(wc -l <"$dir/err")" = 1 ] || fail "$wrong wrote: $(cat "$dir/err")"
  grep -qF -- "'--lock-after'" "$dir/err" || fail "the refusal of $wrong does not name the option: $(cat "$dir/err")"
done
VERADOZI_LOCK_AFTER=soon run
[ "$code" = 2 ] || fail "VERADOZI_LOCK_AFTER=soon ended with $code"
grep -qxF "veradozi: invalid VERADOZI_LOCK_AFTER 'soon' (minutes, 1 to 1440); try 'veradozi --help'" "$dir/err" ||
  fail "VERADOZI_LOCK_AFTER=soon gave: $(cat "$dir/err")"
# A valid one gets as far as the check for a terminal.
VERADOZI_LOCK_AFTER=5 run --lock-after 10
[ "$code" = 1 ] || fail "a valid lock time ended with $code: $(cat "$dir/err")"
grep -qF "must be a terminal" "$dir/err" || fail "a valid lock time gave: $(cat "$dir/err")"

# --pdf reaches the card writer: a form file becomes a PDF; a missing one is
# one line on standard error and status 1, and no PDF.
for i in 0 1 2 3 4 5 6 7 8 9; do printf '0123456789012345678901234%slabel%s\r\n' "$i" "$i"; done >"$dir/work/bank.pin"
run --pdf bank.pin bank.pdf --size a4
[ "$code" = 0 ] || fail "--pdf ended with $code: $(cat "$dir/err")"
[ "$(head -c 5 "$dir/work/bank.pdf")" = "%PDF-" ] || fail "--pdf wrote no PDF"
rm "$dir/work/bank.pin" "$dir/work/bank.pdf"
run --pdf missing.pin missing.pdf
[ "$code" = 1 ] || fail "--pdf of a missing form ended with $code"
[ "$(wc -l <"$dir/err")" = 1 ] || fail "--pdf of a missing form wrote: $(cat "$dir/err")"
grep -qF "missing.pin" "$dir/err" || fail "the refusal does not name the form file: $(cat "$dir/err")"

# Control bytes of an argument or a file name show as "?" in the refusal,
# which holds none of them.
hostile=$'\033]0;T\007'
# refused_safely STATUS SHOWN ARG...: the run ends with STATUS, and its
# refusal holds SHOWN and no control byte.
refused_safely() {
  local status=$1 shown=$2
  shift 2
  run "$@"
  [ "$code" = "$status" ] || fail "$(printf '%q ' "$@")ended with $code"
  grep -qF -- "$shown" "$dir/err" || fail "the refusal does not show control bytes as ?: $(cat -v "$dir/err")"
  ! tr -d '\n' <"$dir/err" | LC_ALL=C grep -q '[[:cntrl:]]' || fail "the refusal holds control bytes: $(cat -v "$dir/err")"
}
refused_safely 2 "'?]0;T?'" "$hostile"
refused_safely 1 "cannot read ?]0;T?.pin" --pdf "$hostile.pin" "$hostile.pdf"
refused_safely 1 "cannot read ?]0;T?.txt" --restore "$hostile.txt" "$hostile.pin"

# Nothing else was written into the working directory.
[ -z "$(ls -A "$dir/work")" ] || fail "files appeared: $(ls -A "$dir/work")"

echo "command_line: all passed"
