# The output of --help, --version and --codeword when standard output
# cannot take it: a full device or a closed descriptor gives one line on
# standard error, in the system's words, and exit status 1; an output that
# takes it gives 0 and nothing on standard error.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -w /dev/full ] || { echo "SKIP: there is no /dev/full to write to"; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-stdout.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# run LOCALE ARGUMENTS TO: the program with standard output at TO (a file,
# /dev/full, or "closed"); its status, then its standard error in $dir/err.
run() {
  local locale=$1 arguments=$2 to=$3
  (
    unset LANG LANGUAGE LC_ALL LC_MESSAGES
    [ -n "$locale" ] && export LC_ALL=$locale
    if [ "$to" = closed ]; then
      # shellcheck disable=SC2086
      exec "$VZ_BIN" $arguments 2>"$dir/err" >&-
    else
      # shellcheck disable=SC2086
      exec "$VZ_BIN" $arguments 2>"$dir/err" >"$to"
    fi
  )
  echo $?
}

for locale in "" C C.UTF-8; do
  for arguments in --help --version --codeword "--codeword 12"; do
    what="'$arguments' (locale '${locale:-none}')"
    for to in /dev/full closed; do
      case $to in
        /dev/full) expected="veradozi: cannot write standard output: No space left on device" ;;
        closed) expected="veradozi: cannot write standard output: Bad file descriptor" ;;
      esac
      status=$(run "$locale" "$arguments" "$to")
      [ "$status" = 1 ] || fail "$what to $to ended with $status"
      [ "$(cat "$dir/err")" = "$expected" ] || fail "$what to $to said on standard error: $(cat "$dir/err")"
    done
    status=$(run "$locale" "$arguments" "$dir/out")
    [ "$status" = 0 ] || fail "$what to a file ended with $status"
    [ -s "$dir/out" ] || fail "$what wrote nothing to a file"
    [ -s "$dir/err" ] && fail "$what to a file said on standard error: $(cat "$dir/err")"
  done
done
echo "standard_output: all passed"
