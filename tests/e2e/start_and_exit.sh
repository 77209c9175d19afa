# The program in a real terminal: the code word screen, the form screen, and
# every way out leaves the terminal as it was.
. "$(dirname "$0")/lib.sh"

for size in "80 25" "80 24"; do
  set -- $size
  e2e_start "$1" "$2"
  e2e_wait_for "Codeword:"
  e2e_line "ab1"
  e2e_wait_for "The Character 1 is an invalid character"
  e2e_enter_code_word "jackpot"
  # Row 2 of the program is the header; at 24 rows the terminal shows from row 2.
  top=$(( $2 == 25 ? 2 : 1 ))
  e2e_row "$top" | grep -qF "  A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label" ||
    fail "header not on terminal row $top at $1x$2"
  e2e_keys x
  e2e_exit_with_x "at $1x$2"
  [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by X at $1x$2"
done

# Ctrl-C at the code word screen and at the form screen: exit code 255.
e2e_start 80 25
e2e_wait_for "Codeword:"
e2e_keys C-c
status=$(e2e_wait_exit)
[ "$status" = 255 ] || fail "Ctrl-C ended with $status"
[ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by Ctrl-C"

e2e_start 80 25
e2e_enter_code_word "pitchfork"
# Waiting at the form screen costs no processor time: the wait blocks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$(cat "$E2E_DIR/pid")/stat"; }
before=$(cpu_ticks)
sleep 2
after=$(cpu_ticks)
[ $((after - before)) -le 5 ] || fail "the form screen used $((after - before)) ticks of processor time in 2 s"
# Redrawing an unchanged form sends next to nothing to the terminal.
e2e_tmux pipe-pane -t vz -o "cat >>$E2E_DIR/output"
sleep 0.2
e2e_keys x x x
sleep 0.5
e2e_tmux pipe-pane -t vz
sent=$(wc -c <"$E2E_DIR/output" 2>/dev/null || echo 0)
[ "$sent" -le 30 ] || fail "three redraws of an unchanged form sent $sent bytes"
e2e_keys C-c
status=$(e2e_wait_exit)
[ "$status" = 255 ] || fail "Ctrl-C at the form ended with $status"

# An interrupt from another process acts as the break key.
e2e_start 80 25
e2e_wait_for "Codeword:"
e2e_signal INT
status=$(e2e_wait_exit)
[ "$status" = 255 ] || fail "SIGINT ended with $status"

# Terminate, hang-up and quit: the terminal is given back, the process ends by the signal.
for sig in TERM HUP QUIT; do
  e2e_start 80 25
  e2e_enter_code_word "blacksmith"
  e2e_signal "$sig"
  status=$(e2e_wait_exit)
  expected=$((128 + $(kill -l "$sig")))
  [ "$status" = "$expected" ] || fail "SIG$sig ended with $status, not $expected"
  [ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed by SIG$sig"
done

# Too small a terminal: a notice, and the program carries on when it grows.
e2e_start 70 20
e2e_wait_for "Please make the terminal at least 80 columns by 24 rows."
e2e_resize 80 25
e2e_wait_for "Codeword:"
e2e_enter_code_word "jackpot"
e2e_exit_with_x "after a resize"

# Every resize repaints: larger, 24 rows, too small, and back.
e2e_start 80 25
e2e_enter_code_word "jackpot"
header="A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label"
e2e_resize 100 30
e2e_wait_row 22 "X to exit."
e2e_wait_row 2 "$header"
e2e_resize 80 24
e2e_wait_row 21 "X to exit."
e2e_wait_row 1 "$header"
e2e_resize 60 20
e2e_wait_for "Please make the terminal at least 80 columns by 24 rows."
e2e_keys 3  # nothing can be seen, so nothing is typed
e2e_resize 80 25
e2e_wait_row 22 "X to exit."
e2e_wait_row 2 "$header"
e2e_screen | grep -qF "<--" && fail "a key typed while the terminal was too small was taken"
e2e_exit_with_x "after resizes"

# Not a terminal: one line on standard error and exit code 1.
out=$("$VZ_BIN" </dev/null 2>&1 >/dev/null)
code=$?
[ "$code" = 1 ] || fail "without a terminal the exit code was $code"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "without a terminal it wrote: $out"

echo "start_and_exit: all passed"
