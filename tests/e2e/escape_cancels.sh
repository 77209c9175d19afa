# Escape in a real terminal: at each of the five prompts it cancels the
# dialogue, the form screen comes back exactly as it was and no file is
# written or read; arrows, function keys, Alt with a key and sequences the
# terminal library does not know, all of which begin with the Escape byte,
# cancel nothing and type nothing.
. "$(dirname "$0")/lib.sh"

# The character outside ASCII below is typed in UTF-8, and read so.
export LC_ALL=C.UTF-8

code_word=JACKPOT
read_back() { e2e_read_back "$code_word" "$1" "$2"; }

# Every file of the working directory with its size, time and contents.
directory_state() { (cd "$(e2e_dir)" && for f in * .[!.]*; do [ -e "$f" ] && stat -c '%n %s %Y' "$f" && md5sum "$f"; done); }

# Waits for the form screen, then expects it to be exactly `want`.
expect_form_screen() {
  local want=$1 where=$2
  e2e_wait_row 22 "X to exit."
  e2e_wait_screen "$want" || fail "Escape at the $where did not bring the form screen back as it was"
}

e2e_start 80 25
e2e_enter_code_word "jackpot"

# A saved form, then a change, so that a load that was not cancelled shows.
e2e_keys s
e2e_wait_for "Save file to:"
e2e_line "keep"
e2e_wait_row 22 "X to exit."
e2e_to_passcode_prompt 3 "bank" 2
e2e_line "QZ"
e2e_wait_row 22 "X to exit."
[ "$(read_back 3 2)" = "QZ" ] || fail "the passcode was not hidden"

form=$(e2e_screen)
files=$(directory_state)
[ -n "$files" ] || fail "the saved form is not in the directory"

e2e_keys 3
e2e_wait_for "Enter Label (6 characters)"
e2e_type "car"
e2e_keys Escape
expect_form_screen "$form" "label prompt"

e2e_keys 4
e2e_wait_for "Enter Label (6 characters)"
e2e_line "car"
e2e_wait_for "Which set?"
e2e_keys 9 Escape
expect_form_screen "$form" "set menu"

e2e_to_passcode_prompt 3 "car" 1
e2e_type "12"
e2e_keys Escape
expect_form_screen "$form" "passcode prompt"

e2e_keys S
e2e_wait_for "Save file to:"
e2e_type "other"
e2e_keys Escape
expect_form_screen "$form" "save prompt"

e2e_keys l
e2e_wait_for "Load file from:"
e2e_type "keep"
e2e_keys Escape
expect_form_screen "$form" "load prompt"

# Escape pressed twice at once comes as Alt with Escape: it cancels too.
e2e_keys 6
e2e_wait_for "Enter Label (6 characters)"
e2e_tmux send-keys -t vz -H 1b 1b
expect_form_screen "$form" "label prompt, Escape twice at once"

[ "$(directory_state)" = "$files" ] || fail "the directory changed: $(directory_state)"

# A sequence the terminal library does not know is one key that types
# nothing: its digits open no line at the form screen.
# The save prompt that follows shows that no line was opened.
e2e_type $'\033[3;9~'
e2e_type $'\033[1;9A'
e2e_keys s
e2e_wait_for "Save file to:"
e2e_keys Escape
expect_form_screen "$form" "save prompt, after unknown sequences"

# Keys whose sequences begin with Escape are no Escape: the dialogue goes on.
e2e_keys 5
e2e_wait_for "Enter Label (6 characters)"
e2e_type "ab"
e2e_keys Up Left F5 M-x
e2e_type $'\033[99~'
e2e_type $'\033Oz'
e2e_type "c"
e2e_wait_row 17 "Enter Label (6 characters) abc"
[ "$(e2e_row 17)" = "Enter Label (6 characters) abc" ] || fail "a key at the label prompt typed: $(e2e_row 17)"
# Escape, [ and a character outside ASCII begin no key the terminal has:
# curses reads them all looking for one and keeps the character, which cuts
# the sequence short and is typed at once, with no further key.
e2e_tmux send-keys -t vz -H 1b 5b c3 87
e2e_wait_row 17 "Enter Label (6 characters) abcÇ" 3
e2e_keys BSpace
e2e_keys Enter
e2e_wait_for "Which set?"
e2e_keys Down F1 M-x M-X
sleep 0.3
e2e_row 20 | grep -qF "Which set?" || fail "a key at the set menu cancelled it"
e2e_keys 2
e2e_wait_for "Enter Passcode:"
e2e_keys Right M-q
e2e_line "XY"
e2e_wait_row 22 "X to exit."
[ "$(e2e_row 9 | cut -c 62-67)" = "abc" ] || fail "line 5 did not get its label"
[ "$(read_back 5 2)" = "XY" ] || fail "line 5 gives back '$(read_back 5 2)', not XY"

e2e_exit_with_x "after the cancelled dialogues"
[ "$(e2e_stty_before)" = "$(e2e_stty_after)" ] || fail "terminal settings changed"
echo "escape_cancels: all passed"
