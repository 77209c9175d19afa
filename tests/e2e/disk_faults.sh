# A disk that refuses a save: the tracer makes write, fsync or rename fail
# with ENOSPC, EIO or EXDEV at each of those calls of a save, and (as root) a
# small file system fills up for real. Each time the failure message is
# shown, the files the save did not reach are byte for byte as before, the
# form is as it was, nothing temporary is left, and a later save works.
. "$(dirname "$0")/lib.sh"
: "${SAVE_DRIVER:?set SAVE_DRIVER to the save driver}"

skip() { echo "SKIP: $*"; exit 77; }
command -v strace >/dev/null || skip "strace is not installed, so no failure can be injected"
strace -o /dev/null true 2>/dev/null || skip "strace cannot trace here (tracing is refused to this process)"
# The leak checker of a sanitizer build cannot run under a tracer.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" strace "$@"; }

top="$E2E_DIR/faults"
mkdir "$top"
drive() { "$SAVE_DRIVER" "$1" "$2" "$3" "$top/form.out"; }
same() { cmp -s "$1" "$2"; }
temporaries() { ls -A "$1" | grep -c '^\.veradozi-'; }

reason_of() {
  case $1 in
    ENOSPC) echo "No space left on device (error 101)" ;;
    EIO) echo "Input/output error (error 5)" ;;
    EXDEV) echo "Invalid cross-device link (error 18)" ;;
  esac
}

# What the save says: the file it could not write, or, when both files are
# new and whole and only the flush of their directory failed, that it saved.
message_of() { # failed-file error form-file text-copy
  if [ "$3" = new ] && [ "$4" = new ]; then
    echo "Saved $1, but the directory could not be flushed: $(reason_of "$2")"
  else
    echo "Cannot save $1: $(reason_of "$2")"
  fi
}

# --- Every write, fsync and rename of a save, with the save driver --------
mkdir "$top/old"
drive "$top/old" old 1 >/dev/null || fail "the save of the old form failed"
cp -a "$top/old" "$top/new"
traced -o "$top/trace" "$SAVE_DRIVER" "$top/new" new 1 "$top/new.form" >/dev/null || fail "the traced save failed"

# name, number among the calls of that name, which step (1 the form file,
# 2 the text copy, 3 the flush of the directory that finishes the save),
# and whether that step's rename is already done.
awk '
  /^(\+\+\+|---)/ { next }
  { name = $0; sub(/\(.*/, "", name); count[name]++ }
  /"veradozi-replace-begins"/ { inside = 1; file++; renamed = 0; next }
  /"veradozi-replace-ends"/ { inside = 0; next }
  inside && (name == "write" || name == "fsync" || name == "renameat") { print name, count[name], file, renamed }
  inside && name == "renameat" { renamed = 1 }
' "$top/trace" >"$top/points"
[ "$(wc -l <"$top/points")" -ge 6 ] || fail "the traced save made too few writes, flushes and renames"

faults=0
while read -r name number file renamed; do
  for error in ENOSPC EIO EXDEV; do
    where="$error at $name call $number"
    # A failed flush of the directory is told by the first file put there.
    names=(bank.pin bank.txt bank.pin)
    failed=${names[$((file - 1))]}
    # What the failed save leaves: the files it finished are new, the others old.
    pin=old txt=old
    { [ "$file" -ge 2 ] || [ "$renamed" = 1 ]; } && pin=new
    { [ "$file" = 3 ] || { [ "$file" = 2 ] && [ "$renamed" = 1 ]; }; } && txt=new
    for saves in 1 2; do
      run="$top/run"
      rm -rf "$run"
      cp -a "$top/old" "$run"
      messages=$(traced -o /dev/null -e inject="$name":error="$error":when="$number" \
        "$SAVE_DRIVER" "$run" new "$saves" "$top/form.out") || fail "$where: the run did not end through X"
      [ "$messages" = "$(message_of "$failed" "$error" "$pin" "$txt")" ] ||
        fail "$where: the message was '$messages', not one about $failed"
      same "$top/form.out" "$top/new.form" || fail "$where: the form changed"
      [ "$(temporaries "$run")" = 0 ] || fail "$where: a temporary file was left behind"
      if [ "$saves" = 1 ]; then
        same "$run/bank.pin" "$top/$pin/bank.pin" || fail "$where: bank.pin is not the $pin file"
        same "$run/bank.txt" "$top/$txt/bank.txt" || fail "$where: bank.txt is not the $txt file"
      else
        same "$run/bank.pin" "$top/new/bank.pin" || fail "$where: the later save did not write bank.pin"
        same "$run/bank.txt" "$top/new/bank.txt" || fail "$where: the later save did not write bank.txt"
      fi
    done
    faults=$((faults + 1))
  done
done <"$top/points"
echo "injected with the save driver: $faults faults (each write, fsync and rename of a save x ENOSPC, EIO, EXDEV), each also followed by a later save"

# --- File systems that keep no permissions --------------------------------
# FAT through FUSE refuses every change of mode (ENOSYS), others say it is
# not supported: a save, new or replacing, goes on.
for error in ENOSYS EOPNOTSUPP; do
  for start in new replacing; do
    run="$top/run"
    rm -rf "$run"
    if [ "$start" = new ]; then mkdir "$run"; else cp -a "$top/old" "$run" && chmod 640 "$run/bank.pin"; fi
    messages=$(traced -o "$top/mode.trace" -e trace=fchmod -e inject=fchmod:error="$error" \
      "$SAVE_DRIVER" "$run" new 1 "$top/form.out") || fail "$error at fchmod, $start: the run did not end through X"
    [ -z "$messages" ] || fail "$error at fchmod, $start: the save said '$messages'"
    same "$run/bank.pin" "$top/new/bank.pin" || fail "$error at fchmod, $start: bank.pin was not saved"
    same "$run/bank.txt" "$top/new/bank.txt" || fail "$error at fchmod, $start: bank.txt was not saved"
    if [ "$start" = replacing ]; then
      grep -q "^fchmod(.*= -1 $error" "$top/mode.trace" || fail "$error at fchmod: no change of mode was refused"
    fi
  done
done
echo "mode changes refused with ENOSYS and EOPNOTSUPP: the saves went on"

# --- Kernels and containers without the open that refuses links ----------
for error in ENOSYS EPERM; do
  run="$top/run"
  rm -rf "$run"
  cp -a "$top/old" "$run"
  messages=$(traced -o /dev/null -e inject=openat2:error="$error" "$SAVE_DRIVER" "$run" new 1 "$top/form.out") ||
    fail "$error at openat2: the run did not end through X"
  [ -z "$messages" ] || fail "$error at openat2: the save said '$messages'"
  same "$run/bank.pin" "$top/new/bank.pin" || fail "$error at openat2: bank.pin was not saved"
done
echo "openat2 refused with ENOSYS and EPERM: the saves went on"

# --- The sweep reads a directory once a run -------------------------------
run="$top/run"
rm -rf "$run"
cp -a "$top/old" "$run"
for saves in 1 3; do
  traced -o "$top/listing.$saves" -e trace=getdents64 "$SAVE_DRIVER" "$run" new "$saves" "$top/form.out" >/dev/null ||
    fail "the run of $saves saves did not end through X"
done
reads_one=$(grep -c '^getdents64(' "$top/listing.1")
reads_three=$(grep -c '^getdents64(' "$top/listing.3")
[ "$reads_one" -gt 0 ] || fail "the save did not look for leftovers"
[ "$reads_three" = "$reads_one" ] || fail "three saves read the directory $reads_three times, one save $reads_one"
echo "the directory read for leftovers: $reads_one reads for one save, $reads_three for three in one run"

# --- The program itself, in a terminal -----------------------------------
form_rows() { e2e_screen | sed -n "$(e2e_form_row 0),$(e2e_form_row 9)p"; }

# Hides a passcode under LABEL and saves as bank; leaves the screen at the
# failure message, or at the form when the save works.
change_and_save() {
  e2e_to_passcode_prompt 3 "$1" 5
  e2e_line "X7+Q"
  e2e_wait_for "X to exit."
  saved_rows=$(form_rows)
  e2e_keys s
  e2e_wait_for "Save file to:"
  e2e_line "bank"
}

# The form file of what the screen shows holds its label in line 3.
holds_label() { sed -n 4p "$1" | cut -c 27-32 | grep -qxF "$2"; }

old_files() {
  printf '%s\r\n' $(for i in 0 1 2 3 4 5 6 7 8 9; do printf '11111111111111111111111111old%03d ' "$i"; done) \
    >"$1/bank.pin"
  printf 'an older text copy\r\n' >"$1/bank.txt"
  cp "$1/bank.pin" "$1/bank.txt" "$top/"
}

# Fault, its call number, the file the message names, and what the form file
# and the text copy then are. The calls of a save: fsync 1 the form file, 2
# the text copy, 3 the directory; rename 1 the form file, 2 the text copy.
program_faults=0
while read -r name error number failed pin txt; do
  where="the program with $error at $name call $number"
  old_files "$(e2e_dir)"
  printf '#!/bin/sh\nASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" exec strace -o /dev/null -e inject=%s:error=%s:when=%s "%s" "$@"\n' \
    "$name" "$error" "$number" "$VZ_BIN" >"$E2E_DIR/traced"
  chmod +x "$E2E_DIR/traced"
  VZ_BIN="$E2E_DIR/traced" e2e_start 80 25
  e2e_enter_code_word "jackpot"
  change_and_save fault
  # A message from column 4 runs on to the next row after 77 characters.
  message=$(message_of "$failed" "$error" "$pin" "$txt")
  e2e_wait_for "${message:0:77}"
  e2e_keys Space
  e2e_wait_for "X to exit."
  [ "$(form_rows)" = "$saved_rows" ] || fail "$where: the form on the screen changed"
  if [ "$pin" = old ]; then
    same "$(e2e_dir)/bank.pin" "$top/bank.pin" || fail "$where: bank.pin changed"
  else
    holds_label "$(e2e_dir)/bank.pin" "fault " || fail "$where: bank.pin was not saved"
  fi
  if [ "$txt" = old ]; then
    same "$(e2e_dir)/bank.txt" "$top/bank.txt" || fail "$where: bank.txt changed"
  else
    grep -qF "fault " "$(e2e_dir)/bank.txt" || fail "$where: bank.txt was not saved"
  fi
  [ "$(temporaries "$(e2e_dir)")" = 0 ] || fail "$where: a temporary file was left behind"
  # The next save is past the injected call.
  e2e_keys s
  e2e_wait_for "Save file to:"
  e2e_line "bank"
  e2e_wait_for "X to exit."
  holds_label "$(e2e_dir)/bank.pin" "fault " || fail "$where: the later save did not write bank.pin"
  grep -qF "fault " "$(e2e_dir)/bank.txt" || fail "$where: the later save did not write bank.txt"
  e2e_exit_with_x "after $where"
  program_faults=$((program_faults + 1))
done <<'CASES'
fsync EIO 1 bank.pin old old
renameat EXDEV 1 bank.pin old old
fsync ENOSPC 2 bank.txt new old
renameat EIO 2 bank.txt new old
fsync EIO 3 bank.pin new new
CASES
echo "injected into the program: $program_faults faults"

# --- A file system that is full --------------------------------------------
if [ "$(id -u)" != 0 ]; then
  echo "SKIP (part): the full file system needs root to mount a small tmpfs"
  echo "disk_faults: all passed"
  exit 0
fi
work=$(e2e_dir)
rm -rf "$work"/* "$work"/.[!.]* 2>/dev/null
mount -t tmpfs -o size=64k,mode=0700 veradozi-full "$work" || fail "cannot mount a tmpfs"
# The pane's processes stand in the tmpfs until the server has gone.
unmount_work() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
  for _ in $(seq 50); do umount "$work" 2>/dev/null && break; sleep 0.1; done
  mountpoint -q "$work" && umount -l "$work"
  e2e_cleanup
}
trap unmount_work EXIT
old_files "$work"
dd if=/dev/zero of="$work/filler" bs=1k count=1000 2>/dev/null
[ "$(df --output=avail "$work" | tail -1 | tr -d " ")" = 0 ] || fail "the tmpfs did not fill up"
e2e_start 80 25
e2e_enter_code_word "jackpot"
change_and_save full
e2e_wait_for "Cannot save bank.pin: No space left on device (error 101)"
e2e_keys Space
e2e_wait_for "X to exit."
[ "$(form_rows)" = "$saved_rows" ] || fail "full disk: the form on the screen changed"
same "$work/bank.pin" "$top/bank.pin" || fail "full disk: bank.pin changed"
same "$work/bank.txt" "$top/bank.txt" || fail "full disk: bank.txt changed"
[ "$(temporaries "$work")" = 0 ] || fail "full disk: a temporary file was left behind"
rm "$work/filler"
e2e_keys S
e2e_wait_for "Save file to:"
e2e_line "bank"
e2e_wait_for "X to exit."
holds_label "$work/bank.pin" "full  " || fail "full disk: the save after freeing space did not write bank.pin"
grep -qF "full  " "$work/bank.txt" || fail "full disk: the save after freeing space did not write bank.txt"
e2e_exit_with_x "after the full disk"
echo "full file system: message shown, old files kept, a later save works"
echo "disk_faults: all passed"
