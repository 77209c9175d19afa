# End-to-end harness: runs the built program in a private tmux server, types
# into it and reads its screen. Source it from a test script; VZ_BIN names
# the program. Every server and directory it makes is removed on exit.
#
#   e2e_start COLS ROWS [ARG...]  start the program in a fresh working directory
#   e2e_dir                    that directory (files the program writes)
#   e2e_keys KEY...            tmux key names: Enter, C-c, BSpace ...
#   e2e_type TEXT              literal text, no Enter
#   e2e_line TEXT              literal text, then Enter
#   e2e_wait_for TEXT [SECS]   wait until TEXT is on the screen
#   e2e_wait_row N TEXT [SECS] wait until row N holds TEXT
#   e2e_screen                 the screen now, one line a row
#   e2e_row N                  row N (1-based) of the screen
#   e2e_wait_exit [SECS]       wait for the program to end; prints its status
#   e2e_wait_screen WANT [SECS] wait until the screen is exactly WANT
#   e2e_wait_file FILE [SECS]  wait until FILE holds something
#   e2e_to_passcode_prompt DIGIT LABEL SET   from the form to the passcode prompt
#   e2e_hung_spooler           an lp in $E2E_DIR/bin that never answers
#   e2e_exit_with_x WHEN       press X and expect exit code 0 (WHEN names the moment)
#   e2e_read_back WORD LINE N  the first N characters of form line LINE under WORD
#   e2e_form_row LINE          the screen row of form line LINE (0 to 9)
#   e2e_cell_column J          the screen column of form column J (1 to 26)
#   e2e_stty_before/after      the terminal settings around the run
#   e2e_signal SIG             send a signal to the program
#   fail MESSAGE               report and end the test with status 1

set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"

E2E_SOCKET="vz-e2e-$$-${RANDOM}"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vz-e2e.XXXXXX")
E2E_WORK="$E2E_DIR/work"
mkdir -p "$E2E_WORK"

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 2>/dev/null || true
  exit 1
}

# Where the form stands on the screen, as the tests' own golden file says.
E2E_POSITIONS="$(dirname "${BASH_SOURCE[0]}")/form_positions"
e2e_position() {
  local value
  value=$(awk -v name="$1" '$1 == name { print $2 }' "$E2E_POSITIONS")
  [ -n "$value" ] || { echo "FAIL: $1 not found in $E2E_POSITIONS" >&2; exit 1; }
  echo "$value"
}
E2E_FIRST_FORM_ROW=$(e2e_position first_form_row)
E2E_FIRST_CELL_COLUMN=$(e2e_position first_cell_column)
E2E_CELL_STEP=$(e2e_position cell_step)
E2E_LABEL_COLUMN=$(e2e_position label_column)
e2e_form_row() { echo $(( E2E_FIRST_FORM_ROW + $1 )); }
e2e_cell_column() { echo $(( E2E_FIRST_CELL_COLUMN + E2E_CELL_STEP * ($1 - 1) )); }

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_start() {
  local cols=$1 rows=$2 args=""
  shift 2
  [ $# -gt 0 ] && args=$(printf ' %q' "$@")
  rm -f "$E2E_DIR/status" "$E2E_DIR/pid"
  cat >"$E2E_DIR/run.sh" <<SCRIPT
stty -g >"$E2E_DIR/stty.before"
cd "$E2E_WORK"
exec 3<&0
"$VZ_BIN"$args <&3 3<&- &
echo \$! >"$E2E_DIR/pid"
wait \$!
echo \$? >"$E2E_DIR/status"
stty -g >"$E2E_DIR/stty.after"
exec sleep 3600
SCRIPT
  if e2e_tmux has-session -t vz 2>/dev/null; then
    e2e_tmux respawn-pane -k -t vz "sh $E2E_DIR/run.sh"
  else
    e2e_tmux new-session -d -s vz -x "$cols" -y "$rows" "sh $E2E_DIR/run.sh"
  fi
  e2e_tmux resize-window -t vz -x "$cols" -y "$rows" 2>/dev/null || true
  local i
  for i in $(seq 100); do
    [ -s "$E2E_DIR/pid" ] && return 0
    sleep 0.05
  done
  fail "the program did not start"
}

e2e_dir() { echo "$E2E_WORK"; }
e2e_keys() { e2e_tmux send-keys -t vz "$@"; }
e2e_type() { e2e_tmux send-keys -t vz -l -- "$1"; }
e2e_line() { e2e_type "$1"; e2e_keys Enter; }
e2e_screen() { e2e_tmux capture-pane -p -t vz; }
e2e_row() { e2e_screen | sed -n "${1}p"; }
e2e_resize() { e2e_tmux resize-window -t vz -x "$1" -y "$2"; }
e2e_signal() { kill -s "$1" "$(cat "$E2E_DIR/pid")"; }

e2e_wait_for() {
  local text=$1 secs=${2:-10} i
  for i in $(seq $((secs * 20))); do
    e2e_screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "did not see: $text"
}

e2e_wait_row() {
  local row=$1 text=$2 secs=${3:-10} i
  for i in $(seq $((secs * 20))); do
    e2e_row "$row" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "row $row did not show: $text"
}

e2e_wait_exit() {
  local secs=${1:-10} i
  for i in $(seq $((secs * 20))); do
    if [ -s "$E2E_DIR/status" ] && [ -s "$E2E_DIR/stty.after" ]; then
      cat "$E2E_DIR/status"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}

e2e_exit_with_x() {
  local status
  e2e_keys X
  status=$(e2e_wait_exit)
  [ "$status" = 0 ] || fail "X $1 ended with $status"
}

# A passcode read back as its owner reads it: the characters of the form
# line under the code word's letters, in the code word's order.
e2e_read_back() {
  local word=$1 line=$2 length=$3 text="" j letter column
  for (( j = 0; j < length; j++ )); do
    letter=${word:j:1}
    column=$(e2e_cell_column $(( $(printf '%d' "'$letter") - 64 )))
    text+=$(e2e_row "$(e2e_form_row "$line")" | cut -c "$column")
  done
  printf '%s' "$text"
}

e2e_stty_before() { cat "$E2E_DIR/stty.before"; }
e2e_stty_after() { cat "$E2E_DIR/stty.after"; }

# From the form screen to the passcode prompt of line DIGIT: the line's key,
# LABEL at the label prompt, then the set menu's key SET.
e2e_to_passcode_prompt() {
  e2e_keys "$1"
  e2e_wait_for "Enter Label (6 characters)"
  e2e_line "$2"
  e2e_wait_for "Which set?"
  e2e_keys "$3"
  e2e_wait_for "Enter Passcode:"
}

# Puts a spooler that takes the job and never answers in $E2E_DIR/bin/lp.
# It and a helper it starts write their process numbers to the files
# spooler and helper of $E2E_DIR/spool.
e2e_hung_spooler() {
  mkdir -p "$E2E_DIR/bin" "$E2E_DIR/spool"
  cat >"$E2E_DIR/bin/lp" <<SPOOLER
#!/bin/sh
PATH=/usr/bin:/bin
D=$E2E_DIR/spool
echo \$\$ >"\$D/s.tmp"; mv "\$D/s.tmp" "\$D/spooler"
sleep 3600 & echo \$! >"\$D/h.tmp"; mv "\$D/h.tmp" "\$D/helper"
cat >/dev/null
wait
SPOOLER
  chmod +x "$E2E_DIR/bin/lp"
}

# Whether process PID is gone, or only waiting to be reaped.
e2e_gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# Waits until FILE exists and is not empty; false after SECS (default 5).
e2e_wait_file() {
  local file=$1 secs=${2:-5} i
  for i in $(seq $((secs * 20))); do
    [ -s "$file" ] && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the screen is exactly WANT; after SECS (default 2) shows how it
# differs and gives false.
e2e_wait_screen() {
  local want=$1 secs=${2:-2} i
  for i in $(seq $((secs * 20))); do
    [ "$(e2e_screen)" = "$want" ] && return 0
    sleep 0.05
  done
  diff <(printf '%s\n' "$want") <(e2e_screen) >&2
  return 1
}

# Enters a code word and passes its confirmation; leaves the form screen up.
e2e_enter_code_word() {
  e2e_wait_for "Codeword:"
  e2e_line "$1"
  e2e_wait_for "press any key"
  e2e_type " "
  e2e_wait_for "X to exit."
}
