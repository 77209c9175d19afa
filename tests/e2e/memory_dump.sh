# The code word and the passcodes are kept out of swap and out of dumps: at
# the form screen the program's memory is locked (VmLck above zero), and
# what a core dump of it would hold, by its own dump filter or by the usual
# one, has neither the code word nor a typed passcode, though both are in
# its memory. A passcode once hidden in the form
# is wiped: it is nowhere in the memory at all.
. "$(dirname "$0")/lib.sh"
: "${VZ_DUMP:?set VZ_DUMP to the memory dump tool}"

code_word="hydrocumbas"
hidden="pZ4qK9w"  # hidden in line 3
typed="Tq8mWv3"   # typed at the passcode prompt of line 5, not yet entered
CODE_WORD="HYDROCUMBAS"

# "TEXT COUNT" lines of the dump tool, for one text.
count_of() { awk -v text="$1" '$1 == text {print $2}' <<<"$2"; }

locked_kb() { awk '/^VmLck:/ {print $2}' "/proc/$1/status"; }

sanitized=no
grep -aq __asan_init "$VZ_BIN" && sanitized=yes

# The checks, for a program started as VZ_BIN says; $1 tells how.
check_memory() {
  e2e_start 80 25
  e2e_enter_code_word "$code_word"
  pid=$(cat "$E2E_DIR/pid")
  locked=$(locked_kb "$pid")
  echo "locked at the form screen, $1: ${locked} kB (VmLck)"
  if [ "$(ulimit -H -l)" = 0 ]; then
    echo "note: no memory may be locked here (hard limit 0); the lock is not checked" >&2
  elif [ "$sanitized" = yes ]; then
    echo "note: a sanitizer build makes memory locks do nothing; the lock is not checked" >&2
  else
    [ "$locked" -gt 0 ] || fail "nothing is locked at the form screen, $1"
  fi

  everything=$("$VZ_DUMP" --all "$pid" "$CODE_WORD" 2>&1)
  case $? in
    0) ;;
    77) echo "SKIP: $everything" >&2; exit 77 ;;
    *) fail "the memory could not be read: $everything" ;;
  esac
  [ "$(count_of "$CODE_WORD" "$everything")" -gt 0 ] || fail "the search does not see the code word in the memory"

  # A passcode hidden, then another typed and not entered.
  e2e_to_passcode_prompt 3 "bank" 6
  e2e_line "$hidden"
  e2e_wait_for "X to exit."
  e2e_to_passcode_prompt 5 "mail" 6
  e2e_type "$typed"
  e2e_wait_for "$typed"

  everything=$("$VZ_DUMP" --all "$pid" "$CODE_WORD" "$typed" "$hidden") || fail "the memory could not be read"
  [ "$(count_of "$typed" "$everything")" -gt 0 ] || fail "the search does not see the typed passcode in the memory"
  [ "$(count_of "$hidden" "$everything")" = 0 ] ||
    fail "the hidden passcode is still in the memory $(count_of "$hidden" "$everything") times"

  # A dump as the program's own filter has it, and as the system's usual
  # filter would have it: the memory is marked to be left out either way.
  filters="own 33"
  if [ "$sanitized" = yes ]; then
    # Its allocator keeps the heap in memory of its own, which only the
    # program's own filter leaves out.
    echo "note: a sanitizer build is dumped by the program's own filter only" >&2
    filters=own
  fi
  for filter in $filters; do
    if [ "$filter" = own ]; then
      dumped=$("$VZ_DUMP" "$pid" "$CODE_WORD" "$code_word" "$typed" "$hidden") || fail "the dump could not be read"
    else
      dumped=$("$VZ_DUMP" --filter "$filter" "$pid" "$CODE_WORD" "$code_word" "$typed" "$hidden") ||
        fail "the dump could not be read"
    fi
    for text in "$CODE_WORD" "$code_word" "$typed" "$hidden"; do
      [ "$(count_of "$text" "$dumped")" = 0 ] ||
        fail "a dump (filter $filter) holds $text $(count_of "$text" "$dumped") times, $1"
    done
  done

  e2e_keys C-c
  [ "$(e2e_wait_exit)" = 255 ] || fail "Ctrl-C did not end the program"
}

real_bin=$VZ_BIN
check_memory "with no limit on locked memory"

# Where the whole process may not be locked (a limit of 8 MiB, and no
# privilege to pass it), the memory the data lives in still is.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v prlimit >/dev/null; then
  printf '#!/bin/sh\nexec prlimit --memlock=8388608 setpriv --inh-caps=-ipc_lock --bounding-set=-ipc_lock %s\n' \
    "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  check_memory "under a limit of 8 MiB"
else
  echo "note: not root, or no setpriv and prlimit: the run under a limit on locked memory is left out" >&2
fi

echo "memory_dump: all passed"
