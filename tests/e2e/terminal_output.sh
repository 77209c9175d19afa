# What the program sends to a real terminal: the cursor stands where the
# program put it, on a 25-row terminal and on a 24-row one, which shows the
# program's screen from its second row; and a key that changes one cell sends
# that cell, not the whole screen.
. "$(dirname "$0")/lib.sh"

# Each run in a terminal of its own size from the start: a size changed
# under a program that has just started is not what these tests are about.
fresh_start() {
  e2e_tmux kill-session -t vz 2>/dev/null || true
  e2e_start "$1" "$2"
}

cursor() { e2e_tmux display-message -p -t vz '#{cursor_x},#{cursor_y}'; }

# Waits until the terminal's cursor stands at COLUMN,ROW of the program's
# screen (both from 1) on a terminal of TERMINAL_ROWS rows.
expect_cursor() {
  local column=$1 row=$2 terminal_rows=$3 where=$4 shown i
  # A 24-row terminal shows the program's rows 2 to 25.
  local expected="$((column - 1)),$((row - 1 - (terminal_rows < 25 ? 1 : 0)))"
  for i in $(seq 100); do
    shown=$(cursor)
    [ "$shown" = "$expected" ] && return 0
    sleep 0.05
  done
  fail "$where at ${terminal_rows} rows: the cursor stands at $shown (x,y from 0), not $expected"
}

# The bytes of one present: a key typed at a prompt changes one cell and
# moves the cursor by one, which takes a handful of bytes; painting every
# cell takes thousands.
present_bytes() {
  local key=$1 echoed=$2 out="$E2E_DIR/present.$RANDOM"
  : >"$out"
  e2e_tmux pipe-pane -O -t vz "cat >>$out"
  sleep 0.3
  e2e_type "$key"
  e2e_wait_for "$echoed"
  sleep 0.3
  e2e_tmux pipe-pane -t vz
  wc -c <"$out"
}

fresh_start 80 25
e2e_wait_for "Codeword:"
e2e_type "jackpo"
e2e_wait_for "Codeword:  jackpo"
sent=$(present_bytes t "Codeword:  jackpot")
[ "$sent" -le 24 ] || fail "one key at the code word prompt sent $sent bytes"
e2e_keys Enter
e2e_wait_for "press any key"
e2e_type " "
e2e_wait_for "X to exit."
e2e_keys 2
e2e_wait_for "Enter Label (6 characters)"
sent=$(present_bytes q "Enter Label (6 characters) q")
[ "$sent" -le 24 ] || fail "one key at the label prompt sent $sent bytes"
e2e_keys Enter
e2e_wait_for "Which set?"
e2e_keys 1
e2e_wait_for "Enter Passcode:"
e2e_keys Enter
e2e_wait_for "X to exit."
e2e_exit_with_x "after the label prompt"

# A burst of keys typed in one go is painted once it has all been read, and
# exactly as when the same keys come one at a time: a wrong code word with
# its message below the prompt, then a new start of the word, echoed and
# taken back.
burst=(a 1 Enter)
for i in $(seq 30); do burst+=(q r); done
for i in $(seq 60); do burst+=(BSpace); done
burst+=(x y z)
fresh_start 80 25
e2e_wait_for "Codeword:"
for key in "${burst[@]}"; do
  e2e_keys "$key"
  sleep 0.02
done
e2e_wait_for "Codeword:  xyz"
sleep 0.3
slowly=$(e2e_screen)
slow_cursor=$(cursor)
e2e_keys C-c
e2e_wait_exit >/dev/null
fresh_start 80 25
e2e_wait_for "Codeword:"
e2e_keys "${burst[@]}"
e2e_wait_for "Codeword:  xyz"
expect_cursor 34 18 25 "the code word prompt after a burst"
[ "$(cursor)" = "$slow_cursor" ] || fail "after a burst the cursor stands at $(cursor), not $slow_cursor"
[ "$(e2e_screen)" = "$slowly" ] ||
  fail "after a burst the screen differs from the same keys one at a time:$(printf '\n%s' "$(e2e_screen)")"
printf '%s\n' "$slowly" | grep -q "The Character 1 is an invalid character" || fail "no message for the wrong code word"
e2e_keys C-c
e2e_wait_exit >/dev/null

for rows in 25 24; do
  fresh_start 80 "$rows"
  e2e_wait_for "Codeword:"
  expect_cursor 31 18 "$rows" "the code word prompt"
  e2e_enter_code_word "jackpot"
  expect_cursor 7 17 "$rows" "the form screen"
  e2e_keys 4
  e2e_wait_for "Enter Label (6 characters)"
  expect_cursor 28 17 "$rows" "the label prompt"
  e2e_type "ab"
  expect_cursor 30 17 "$rows" "the label prompt after two keys"
  e2e_keys BSpace
  expect_cursor 29 17 "$rows" "the label prompt after Backspace"
  e2e_keys Enter
  e2e_wait_for "Which set?"
  expect_cursor 53 20 "$rows" "the set menu"
  e2e_keys 1
  e2e_wait_for "Enter Passcode:"
  expect_cursor 21 20 "$rows" "the passcode prompt"
  e2e_keys Enter
  e2e_wait_for "X to exit."
  e2e_exit_with_x "at ${rows} rows"
done
echo "terminal_output: all passed"
