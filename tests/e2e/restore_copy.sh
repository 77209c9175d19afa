#!/usr/bin/env bash
# A form saved and printed in a real terminal comes back from its text copy
# and from its printout, as the spooler got it: the restored form files are
# the saved one to the byte, for their owner alone. A restore never takes
# the place of a file or a link, the copy included, and a copy that was
# changed is refused with its line; then nothing is written.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN
mkdir -p "$E2E_DIR/bin" "$E2E_DIR/spool"
printf '#!/bin/sh\nPATH=/usr/bin:/bin\ncat >"%s/job.tmp"; mv "%s/job.tmp" "%s/job"\n' "$E2E_DIR/spool" "$E2E_DIR/spool" \
  "$E2E_DIR/spool" >"$E2E_DIR/bin/lp"
chmod +x "$E2E_DIR/bin/lp"
printf '#!/bin/sh\nPATH=%s exec %s\n' "$E2E_DIR/bin" "$real_bin" >"$E2E_DIR/vz"
chmod +x "$E2E_DIR/vz"
VZ_BIN="$E2E_DIR/vz"

e2e_start 80 25
e2e_enter_code_word "jackpot"
e2e_to_passcode_prompt 3 "ab" 6
e2e_line 'X7+Q.;'
e2e_wait_for "X to exit."
e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "bank"
e2e_wait_for "X to exit."
e2e_keys p
e2e_wait_file "$E2E_DIR/spool/job" 10 || fail "the spooler got no job"
e2e_exit_with_x "after the save and the print"

work=$(e2e_dir)
cp "$E2E_DIR/spool/job" "$work/printout.txt"
# restore ARG...: the program with no terminal in the working directory.
restore() {
  (cd "$work" && exec "$real_bin" --restore "$@" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err")
  code=$?
  err=$(cat "$E2E_DIR/err")
}

for copy in bank.txt printout.txt; do
  restore "$copy" "from-$copy.pin"
  [ "$code" = 0 ] || fail "restoring $copy ended with $code: $err"
  [ -z "$err" ] && [ ! -s "$E2E_DIR/out" ] || fail "restoring $copy said: $err $(cat "$E2E_DIR/out")"
  cmp -s "$work/bank.pin" "$work/from-$copy.pin" || fail "the form file restored from $copy differs"
  [ "$(stat -c %a "$work/from-$copy.pin")" = 600 ] || fail "the restored file is $(stat -c %a "$work/from-$copy.pin")"
done

# What is there stays: a form file, the copy itself, a planted link, the
# directory itself.
cp "$work/bank.txt" "$E2E_DIR/before.txt"
printf 'another form' >"$work/other.pin"
ln -s "$E2E_DIR/planted" "$work/planted.pin"
for taken in other.pin bank.txt planted.pin ./; do
  restore bank.txt "$taken"
  [ "$code" = 1 ] || fail "a restore over $taken ended with $code"
  [ "$err" = "veradozi: $taken exists" ] || fail "a restore over $taken said: $err"
done
[ "$(cat "$work/other.pin")" = "another form" ] || fail "other.pin was changed"
[ ! -e "$E2E_DIR/planted" ] || fail "the planted link was followed"
cmp -s "$work/bank.txt" "$E2E_DIR/before.txt" || fail "bank.txt was changed"

# A copy whose line ends an editor turned into line feeds alone, and one cut
# short, are refused with their line; nothing is written.
sed 's/\r$//' "$work/bank.txt" >"$work/edited.txt"
restore edited.txt edited.pin
[ "$code" = 1 ] || fail "the edited copy ended with $code"
[ "$err" = "veradozi: cannot read edited.txt: line 1: the line ends in a line feed alone, not carriage return and line feed" ] ||
  fail "the edited copy: $err"
head -c 300 "$work/bank.txt" >"$work/short.txt"
restore short.txt short.pin
[ "$code" = 1 ] || fail "the short copy ended with $code"
[ "$err" = "veradozi: cannot read short.txt: line 6: the copy ends at the cell of column I" ] ||
  fail "the short copy: $err"
restore missing.txt missing.pin
[ "$code" = 1 ] || fail "a missing copy ended with $code"
[ "$err" = "veradozi: cannot read missing.txt: No such file or directory (error 2)" ] || fail "a missing copy: $err"
for made in edited.pin short.pin missing.pin; do
  [ ! -e "$work/$made" ] || fail "$made was written"
done
[ -z "$(ls -A "$work" | grep '^\.veradozi-')" ] || fail "a hidden file was left: $(ls -A "$work")"

echo "restore_copy: all passed"
