# --lock-after in a real terminal, timed in seconds through the tests' own
# setting: the form screen left alone locks, blank but for the prompt; the
# wait takes no processor time; a wrong code word is refused after a pause
# of a second with the count of tries; the right one brings the form screen
# back as it was; nothing typed at the lock is sent to the terminal; keys
# typed during the pause are kept for the next try; and Ctrl-C still ends
# the run, at once even during the pause.
. "$(dirname "$0")/lib.sh"

lock_seconds=4
export VERADOZI_TEST_LOCK_IN_SECONDS=1
unset VERADOZI_LOCK_AFTER

# The processor time the program has used, user and system, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$(cat "$E2E_DIR/pid")/stat"; }

e2e_start 80 25 --lock-after "$lock_seconds"
e2e_enter_code_word "jackpot"
e2e_to_passcode_prompt 3 "bank" 1
e2e_line "4711"
e2e_wait_for "X to exit."
form=$(e2e_screen)
shown=$(date +%s%N)

# Idle at the form screen: blocked in the operating system, no time used.
sleep 0.3
before=$(cpu_ticks)
sleep 2
after=$(cpu_ticks)
[ "$before" = "$after" ] || fail "the idle form screen used $((after - before)) clock ticks of processor time"
echo "lock_screen: processor time over 2 s of idle form screen: $((after - before)) ticks"

e2e_wait_for "The screen is locked." 10
# Counted from when the test saw the form, after the program began to wait:
# never more than the time the program waited.
locked_after=$(( ($(date +%s%N) - shown) / 1000000 ))
[ "$locked_after" -ge $(( lock_seconds * 1000 - 1000 )) ] || fail "the screen locked after $locked_after ms"
echo "lock_screen: locked $locked_after ms after the form was seen, with a lock of $lock_seconds s"
screen=$(e2e_screen)
printf '%s\n' "$screen" | grep -qF "label" && fail "the form is still on the lock screen"
printf '%s\n' "$screen" | grep -qF "bank" && fail "a label is still on the lock screen"
[ "$(printf '%s\n' "$screen" | grep -c '[^ ]')" = 3 ] || fail "the lock screen shows more than its three lines"
e2e_row 18 | grep -qxF "                   Codeword:" || fail "no prompt on row 18"

sent="$E2E_DIR/sent"
e2e_tmux pipe-pane -O -t vz "cat >>$sent"
sleep 0.3
quiet=$(wc -c <"$sent")
e2e_type "pitchfork"
sleep 0.3
[ "$(wc -c <"$sent")" = "$quiet" ] || fail "typing at the lock screen sent something to the terminal"
start=$(date +%s%N)
e2e_keys Enter
# The next try, typed while the pause runs: kept for after it.
sleep 0.2
e2e_line "blacksmith"
e2e_wait_for "That is not the code word. Wrong tries: 1"
waited=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$waited" -ge 950 ] || fail "a wrong code word was refused after $waited ms, not after a second"
echo "lock_screen: a wrong code word refused $waited ms after Enter"
e2e_wait_for "That is not the code word. Wrong tries: 2"
e2e_screen | grep -qF "bank" && fail "the form showed after a wrong code word"

e2e_line "JackPot"
e2e_wait_screen "$form" || fail "the right code word did not bring back the form screen as it was"
sleep 0.3
e2e_tmux pipe-pane -t vz
for word in pitchfork blacksmith JackPot; do
  grep -qF "$word" "$sent" && fail "'$word' was sent to the terminal"
done
grep -qF "That is not the code word." "$sent" || fail "the refusal is not in what was sent: the check of the output is blind"

# The form screen works as before, and locks again when left alone.
e2e_keys v
e2e_wait_for "Check which line (0..9)?"
e2e_keys Escape
e2e_wait_screen "$form" || fail "the form screen does not take keys after the lock"
e2e_wait_for "The screen is locked." 10
# Ctrl-C just after a wrong code word, in the pause: the run ends at once.
e2e_line "jack"
sleep 0.05
start=$(date +%s%N)
e2e_keys C-c
status=$(e2e_wait_exit)
ended=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 255 ] || fail "Ctrl-C at the lock screen ended with $status"
[ "$ended" -lt 500 ] || fail "Ctrl-C in the pause after a wrong code word ended the run only after $ended ms"
echo "lock_screen: Ctrl-C in the pause ended the run after $ended ms"
echo "lock_screen: all passed"
