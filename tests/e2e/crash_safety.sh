# A save killed outright (SIGKILL) at each of its system calls in turn, by the
# tracer's fault injection: the form file and the text copy are each, on
# their own, either the old file or the new one, whole, and the text copy is
# never newer than the form file; the next save in that directory works and
# leaves no temporary file behind.
# The kill points come from a first traced run of the same save.
set -u
: "${SAVE_DRIVER:?set SAVE_DRIVER to the save driver}"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v strace >/dev/null || skip "strace is not installed, so no system call can be stopped"
strace -o /dev/null true 2>/dev/null || skip "strace cannot trace here (tracing is refused to this process)"
# The leak checker of a sanitizer build cannot run under a tracer.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" strace "$@"; }

top=$(mktemp -d "${TMPDIR:-/tmp}/vz-crash.XXXXXX")
trap 'rm -rf "$top"' EXIT

save() { "$SAVE_DRIVER" "$1" "$2" 1 "$top/form.out" >/dev/null; }

# The old files, and the new ones: the save of another form over them.
mkdir "$top/old"
save "$top/old" old || fail "the save of the old form failed"
cp -a "$top/old" "$top/new"
traced -o "$top/trace" "$SAVE_DRIVER" "$top/new" new 1 "$top/form.out" >/dev/null || fail "the traced save failed"
cmp -s "$top/old/bank.pin" "$top/new/bank.pin" && fail "the new form was saved as the old one"
cmp -s "$top/old/bank.txt" "$top/new/bank.txt" && fail "the new text copy is the old one"

# Every call between the marks around each replaced file, with its number
# among the calls of that name since the start: what when= counts. Random
# bytes for a temporary name are left out: the C library's own naming asks
# for them only sometimes, so their number differs between runs, and a kill
# there finds the disk as a kill at the call before it does.
awk '
  /^(\+\+\+|---)/ { next }
  { name = $0; sub(/\(.*/, "", name); count[name]++ }
  /"veradozi-replace-begins"/ { inside = 1; next }
  /"veradozi-replace-ends"/ { inside = 0; next }
  inside && name != "getrandom" { print name, count[name] }
' "$top/trace" >"$top/points"
points=$(wc -l <"$top/points")
[ "$points" -ge 10 ] || fail "the traced save made only $points system calls"

same() { cmp -s "$1" "$2"; }
which_of() {  # old or new, or fail
  if same "$1" "$top/old/$2"; then echo old
  elif same "$1" "$top/new/$2"; then echo new
  else fail "$3: $2 is neither the old nor the new file"
  fi
}

killed=0 pin_new=0 txt_new=0 left_after_kill=0
while read -r name number; do
  where="kill at $name call $number"
  run="$top/run"
  rm -rf "$run"
  cp -a "$top/old" "$run"
  traced -o /dev/null -e inject="$name":signal=KILL:when="$number" \
    "$SAVE_DRIVER" "$run" new 1 "$top/form.out" >/dev/null 2>&1
  status=$?
  [ "$status" = 137 ] || fail "$where: the save ended with status $status, not by the kill"
  killed=$((killed + 1))
  pin=$(which_of "$run/bank.pin" bank.pin "$where") || exit 1
  txt=$(which_of "$run/bank.txt" bank.txt "$where") || exit 1
  [ "$txt" = new ] && [ "$pin" = old ] && fail "$where: the text copy is new but the form file old"
  [ "$pin" = new ] && pin_new=$((pin_new + 1))
  [ "$txt" = new ] && txt_new=$((txt_new + 1))
  others=$(ls -A "$run" | grep -v -e '^bank\.pin$' -e '^bank\.txt$' -e '^\.veradozi-')
  [ -z "$others" ] && : || fail "$where: the directory holds more: $others"
  left_after_kill=$((left_after_kill + $(ls -A "$run" | grep -c '^\.veradozi-')))

  save "$run" new || fail "$where: the next save failed"
  same "$run/bank.pin" "$top/new/bank.pin" || fail "$where: the next save did not write the form file"
  same "$run/bank.txt" "$top/new/bank.txt" || fail "$where: the next save did not write the text copy"
  left=$(ls -A "$run" | grep -c '^\.veradozi-')
  [ "$left" = 0 ] || fail "$where: the next save left $left temporary files"
done <"$top/points"

echo "kill points: $killed of $points system calls of a save, each killed there"
echo "after the kill: form file new in $pin_new, old in $((killed - pin_new)); text copy new in $txt_new, old in $((killed - txt_new))"
echo "temporary files: $left_after_kill left by the kills, none after the next saves"
echo "crash_safety: all passed"
