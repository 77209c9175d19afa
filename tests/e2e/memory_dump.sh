# The code word and the passcodes are kept out of swap and out of dumps: at
# the form screen the program's memory is locked (VmLck above zero), every
# copy of the code word is in locked memory, also under a limit of 64 KiB
# on locked memory, and what a core dump of it would hold, by its own dump
# filter or by the usual one, has neither the code word nor a typed
# passcode, though both are in its memory. A passcode once hidden in the
# form is wiped, and so is one refused for its characters and then left
# with Escape: they are nowhere in the memory at all.
. "$(dirname "$0")/lib.sh"
: "${VZ_DUMP:?set VZ_DUMP to the memory dump tool}"

code_word="hydrocumbas"
hidden="pZ4qK9w"  # hidden in line 3
typed="Tq8mWv3"   # typed at the passcode prompt of line 5, not yet entered
refused="Rf7xQw2" # refused at line 7, whose set is the digits, then Escape
CODE_WORD="HYDROCUMBAS"

# "TEXT COUNT [LOCKED]" lines of the dump tool, for one text.
count_of() { awk -v text="$1" '$1 == text {print $2}' <<<"$2"; }
locked_count_of() { awk -v text="$1" '$1 == text {print $3}' <<<"$2"; }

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
  check_locks=yes
  if [ "$(ulimit -H -l)" = 0 ]; then
    echo "note: no memory may be locked here (hard limit 0); the lock is not checked" >&2
    check_locks=no
  elif [ "$sanitized" = yes ]; then
    echo "note: a sanitizer build makes memory locks do nothing; the lock is not checked" >&2
    check_locks=no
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
  if [ "$check_locks" = yes ]; then
    [ "$(locked_count_of "$CODE_WORD" "$everything")" = "$(count_of "$CODE_WORD" "$everything")" ] ||
      fail "the code word is in memory that is not locked, $1: $everything"
  fi


  # A passcode hidden, one refused, then another typed and not entered.
  e2e_to_passcode_prompt 3 "bank" 6
  e2e_line "$hidden"
  e2e_wait_for "X to exit."
  # A passcode refused for its characters (line 7 takes digits), left with
  # Escape at the set menu that asks again.
  e2e_to_passcode_prompt 7 "card" 1
  e2e_line "$refused"
  e2e_wait_for "Characters not in requested set"
  e2e_keys Escape
  e2e_wait_row 22 "X to exit."
  e2e_to_passcode_prompt 5 "mail" 6
  e2e_type "$typed"
  e2e_wait_for "$typed"

  everything=$("$VZ_DUMP" --all "$pid" "$CODE_WORD" "$typed" "$hidden" "$refused") ||
    fail "the memory could not be read"
  [ "$(count_of "$typed" "$everything")" -gt 0 ] || fail "the search does not see the typed passcode in the memory"
  # The passcode being typed is kept in locked memory; its echo on the
  # screen is a copy of the screen's, which is not.
  if [ "$check_locks" = yes ]; then
    [ "$(locked_count_of "$typed" "$everything")" -gt 0 ] ||
      fail "the passcode being typed is in no locked memory, $1: $everything"
  fi
  for gone in "$hidden" "$refused"; do
    [ "$(count_of "$gone" "$everything")" = 0 ] ||
      fail "the passcode $gone is still in the memory $(count_of "$gone" "$everything") times, $1"
  done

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

# Where the whole process may not be locked (a limit of 8 MiB, or of only
# 64 KiB as some containers set, and no privilege to pass it), the memory
# the data lives in still is, as far as the limit goes, and the secrets'
# own storage always.
for limit in 8388608 65536; do
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v prlimit >/dev/null; then
    printf '#!/bin/sh\nexec prlimit --memlock=%s setpriv --inh-caps=-ipc_lock --bounding-set=-ipc_lock %s\n' \
      "$limit" "$real_bin" >"$E2E_DIR/vz"
  elif command -v prlimit >/dev/null; then
    printf '#!/bin/sh\nexec prlimit --memlock=%s:%s %s\n' "$limit" "$limit" "$real_bin" >"$E2E_DIR/vz"
  else
    echo "note: no prlimit: the runs under a limit on locked memory are left out" >&2
    break
  fi
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  check_memory "under a limit of $((limit / 1024)) KiB"
done

echo "memory_dump: all passed"
