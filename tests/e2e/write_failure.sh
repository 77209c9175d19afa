# A terminal that refuses output is a failed console: the program stops with
# the runtime error's code instead of running on blind. The failure is made
# by the system-call tracer, which fails every write from the second on.
. "$(dirname "$0")/lib.sh"

if ! command -v strace >/dev/null; then
  echo "SKIP: strace is not installed; it injects the write errors" >&2
  exit 77
fi
if ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace may not trace processes here (ptrace not permitted)" >&2
  exit 77
fi

# A sanitizer's run-time checks its own memory with writes to pipes; the
# tracer would fail those too, since it fails every write alike.
if grep -aq __asan_init "$VZ_BIN"; then
  echo "SKIP: a sanitizer build makes writes of its own that the injected errors would break" >&2
  exit 77
fi

real_bin=$VZ_BIN
for failure in EIO:5 EPIPE:32 ENOSPC:28; do
  error=${failure%%:*}
  code=${failure##*:}
  printf '#!/bin/sh\nexec strace -qq -o /dev/null -e trace=write -e inject=write:error=%s:when=2+ %s\n' \
    "$error" "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  e2e_start 80 25
  sleep 0.5
  e2e_type "a"  # the echo is the next output, should the first screen have been written
  status=$(e2e_wait_exit 5)
  [ "$status" = "$code" ] || fail "a terminal write failing with $error ended with $status, not $code"
  [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by a failed write ($error)"
done

echo "write_failure: all passed"
