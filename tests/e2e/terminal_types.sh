# Terminals the program cannot drive are refused before anything of the
# terminal is changed: TERM unset, a type the terminal database does not
# know, and a type without cursor addressing. Each ends with exit status 1
# and one line that says why; the terminal's settings and the working
# directory stay as they were.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN
wrapper="$E2E_DIR/with-term.sh"

# case NAME TERM-SETTING EXPECTED-LINE
check() {
  local name=$1 setting=$2 expected=$3 status
  if [ "$setting" = unset ]; then
    printf '#!/bin/sh\nexec env -u TERM "%s"\n' "$real_bin" >"$wrapper"
  else
    printf '#!/bin/sh\nexec env TERM="%s" "%s"\n' "$setting" "$real_bin" >"$wrapper"
  fi
  chmod +x "$wrapper"
  VZ_BIN=$wrapper
  e2e_start 80 25
  status=$(e2e_wait_exit)
  [ "$status" = 1 ] || fail "$name: exit status $status, not 1"
  e2e_wait_for "$expected" 2
  # The line is all the program wrote: no other row holds text.
  local rows
  rows=$(e2e_screen | grep -c .)
  [ "$rows" = 1 ] || fail "$name: $rows rows of text, not the one line"
  [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "$name: terminal settings changed"
  [ -z "$(ls -A "$(e2e_dir)")" ] || fail "$name: files appeared: $(ls -A "$(e2e_dir)")"
}

check "TERM unset" unset "veradozi: TERM is not set"
check "TERM empty" "" "veradozi: TERM is not set"
check "unknown type" "no-such-terminal" "veradozi: unknown terminal type 'no-such-terminal'"
check "dumb" dumb "veradozi: terminal type 'dumb' cannot move the cursor (no cursor addressing)"

# A type named with control bytes is shown with "?" for them: the window's
# title stays as it was.
check "a type with control bytes" $'\033]2;T\007' "veradozi: unknown terminal type '?]2;T?'"
[ "$(e2e_tmux display-message -p -t vz '#{pane_title}')" != T ] || fail "the type's control bytes set the title"

# A type that can be driven still starts (the check refuses no more).
check_runs() {
  printf '#!/bin/sh\nexec env TERM="%s" "%s"\n' "$1" "$real_bin" >"$wrapper"
  VZ_BIN=$wrapper
  e2e_start 80 25
  e2e_wait_for "Codeword:"
  e2e_keys C-c
  [ "$(e2e_wait_exit)" = 255 ] || fail "TERM=$1 did not run"
}
check_runs vt100
check_runs xterm

echo "terminal_types: all passed"
