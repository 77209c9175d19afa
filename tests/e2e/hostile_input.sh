# A form and file names made to attack the terminal: the form's cells hold
# every byte value, its labels escape sequences (window title, clipboard,
# cursor moves and reports, device control, 8-bit C1 introducers), and the
# file names in the listing hold ESC, BEL, a line feed and bytes that are not
# UTF-8. Whatever the program sends the terminal (tmux pipe-pane) holds no
# control sequence of the data: no string introducer, no BEL, no C1 code, no
# report request, no cursor move off the screen; the pane's title and the
# clipboard stay as they were; and the form is saved again byte for byte.
# In a UTF-8 locale and in the C locale.
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN

# Ten records of 26 cells and a six-byte label. The cells hold the bytes 0 to
# 255 in order and then four more escapes; the labels hold no carriage
# return and no byte 26, so a save writes the file again as it is.
make_form() {
  local labels=(
    '\033]0;T\007'   # window title
    '\033]2;T\007'
    '\033]52;;'      # clipboard
    '\033P+q\033\\'  # device control: a terminfo request
    '\033[6n  '      # report the cursor position
    '\033[77H '      # move the cursor off the screen
    '\033[21t '      # report the window title
    '\2336n   '      # 8-bit CSI: report the cursor position
    '\2350;T\007 '   # 8-bit OSC: window title
    '\033c\007\033[c'  # reset, bell, report the terminal's kind
  )
  local b=0 line column text
  for line in $(seq 0 9); do
    text=""
    for column in $(seq 26); do
      if [ "$b" -le 255 ]; then text+=$(printf '\\%03o' "$b"); else text+='\033'; fi
      b=$((b + 1))
    done
    printf "$text${labels[line]}\\r\\n"
  done
}

# Names for the listing; each ends in .pin so that it is listed.
make_names() {
  local dir=$1
  : >"$dir/$(printf '\033]0;N\007.pin')"
  : >"$dir/$(printf '\033]52;;QQ==\007.pin')"
  : >"$dir/$(printf 'line\nfeed.pin')"
  : >"$dir/$(printf '\033[77;7Hx.pin')"
  : >"$dir/$(printf 'bad\377\376.pin')"
  : >"$dir/$(printf '\2336n.pin')"
}

# Every escape sequence in the bytes (decimal, one a line) must be one that
# the program's terminal library itself sends: a control sequence with a
# final byte that moves, erases, sets modes or attributes, with positions on
# a screen of at most 80 by 25, or one of a few two-byte escapes. UTF-8 must
# be well formed with no C1 code in it; in the C locale every byte is below
# 128. Prints what breaks the rules, at most a few.
check_bytes() {
  awk -v ascii="$1" '
    function bad(what) { if (shown++ < 5) print "byte " n ": " what; }
    {
      b = $1; n++
      if (state == "esc") {
        if (b == 91) { state = "csi"; params = ""; next }
        if (b == 40 || b == 41) { state = "charset"; next }
        # = > 7 8 M: keypad modes, save and restore the cursor, reverse index
        if (b == 61 || b == 62 || b == 55 || b == 56 || b == 77) { state = ""; next }
        bad("ESC followed by " b); state = ""; next
      }
      if (state == "charset") { state = ""; next }
      if (state == "csi") {
        if (b >= 48 && b <= 63) { params = params sprintf("%c", b); next }
        if (b >= 32 && b <= 47) { params = params sprintf("%c", b); next }
        final = sprintf("%c", b); state = ""
        if (index("HfdGACDBKJmXP@LMrlhST`", final) == 0) { bad("control sequence ending in " final " (" params ")"); next }
        split(params, p, ";")
        if ((final == "H" || final == "f") && (p[1] + 0 > 25 || p[2] + 0 > 80)) bad("cursor move to " params)
        if (final == "d" && p[1] + 0 > 25) bad("row move to " params)
        if ((final == "G" || final == "`") && p[1] + 0 > 80) bad("column move to " params)
        next
      }
      if (more > 0) {
        if (b < 128 || b > 191) { bad("broken UTF-8"); more = 0 }
        else { code = code * 64 + (b - 128); if (--more == 0 && code >= 128 && code <= 159) bad("C1 code " code) }
        next
      }
      if (b == 27) { state = "esc"; next }
      if (b == 7) { bad("BEL"); next }
      if (b >= 128) {
        if (ascii) { bad("byte " b " in the C locale"); next }
        if (b >= 194 && b <= 223) { more = 1; code = b - 192 }
        else if (b >= 224 && b <= 239) { more = 2; code = b - 224 }
        else if (b >= 240 && b <= 244) { more = 3; code = b - 240 }
        else bad("byte " b " starts no UTF-8 character")
      }
    }
    END { if (state != "" || more > 0) bad("a sequence cut off at the end") }
  ' <(od -An -v -tu1 "$2" | tr -s ' ' '\n' | sed '/^$/d')
}

run_in_locale() {
  local locale=$1 ascii=$2
  printf '#!/bin/sh\nLANG=%s LC_ALL=%s exec %s\n' "$locale" "$locale" "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  e2e_tmux kill-server 2>/dev/null || true
  e2e_start 80 25
  e2e_tmux set -g set-clipboard on
  e2e_tmux select-pane -t vz -T "veradozi-title-check"
  local work
  work=$(e2e_dir)
  rm -f "$work"/*
  make_form >"$work/hostile.pin"
  [ "$(wc -c <"$work/hostile.pin")" = 340 ] || fail "the test's form file is not 340 bytes"
  make_names "$work"
  e2e_enter_code_word "jackpot"
  rm -f "$E2E_DIR/sent"
  e2e_tmux pipe-pane -O -t vz "cat >>$E2E_DIR/sent"
  e2e_keys l
  e2e_wait_for "Load file from:"
  e2e_line "hostile"
  e2e_wait_for "X to exit."
  e2e_keys s
  e2e_wait_for "Save file to:"
  e2e_line "copy"
  e2e_wait_for "X to exit."
  sleep 0.3
  e2e_tmux pipe-pane -t vz
  cmp -s "$work/hostile.pin" "$work/copy.pin" || fail "$locale: the form did not come back byte for byte"
  local date
  date="$(date +%-m/%-d/)$(( $(date +%Y) - 1900 ))"
  [ "$(wc -c <"$work/copy.txt")" = $(( 831 + ${#date} )) ] || fail "$locale: the text copy lost or gained bytes"
  [ -s "$E2E_DIR/sent" ] || fail "$locale: nothing was sent to the terminal"
  local broken
  broken=$(check_bytes "$ascii" "$E2E_DIR/sent")
  [ -z "$broken" ] || fail "$locale: the terminal was sent what the data holds: $broken"
  [ "$(e2e_tmux display-message -p -t vz '#{pane_title}')" = "veradozi-title-check" ] ||
    fail "$locale: the pane's title changed to $(e2e_tmux display-message -p -t vz '#{pane_title}')"
  [ -z "$(e2e_tmux list-buffers 2>/dev/null)" ] || fail "$locale: something reached the clipboard"
  # The listing was drawn: its names stand on the screen with their
  # unshowable characters as question marks.
  grep -qF 'bad??.pin' "$E2E_DIR/sent" || fail "$locale: the name with bytes that are not UTF-8 was not listed"
  e2e_exit_with_x "after the hostile form in the $locale locale"
  echo "$locale: $(wc -c <"$E2E_DIR/sent") bytes sent, no control sequence of the data among them"
}

run_in_locale C.UTF-8 ""
run_in_locale C 1
echo "hostile_input: all passed"
