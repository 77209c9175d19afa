# Bytes that are no character of the locale, and reports the terminal sends
# of its own, cost at most one key: at the code word prompt, the form screen
# and the label prompt, each of them and then 3 is answered (the code word
# screen names the character that was typed, the line dialogue opens, the
# label prompt echoes the 3), and Ctrl-C after them ends the run with 255.
# In the C locale, in UTF-8 and in Latin-1 (made for the test with
# localedef; the test skips at its end where that cannot be done).
. "$(dirname "$0")/lib.sh"

real_bin=$VZ_BIN

# What is typed, as tmux sends bytes, and then what it gives in each locale:
# the bytes the terminal is sent for the character the code word screen
# names (the 3 when nothing was typed), and, after a colon, what a label
# shows of it in plain ASCII.
#   name        bytes                      C         C.UTF-8   Latin-1
inputs=(
  "0x9B       |9b                         |3f:?     |33:      |33:"
  "0xE9       |e9                         |3f:?     |33:      |e9:"
  "0xFF       |ff                         |3f:?     |33:      |ff:"
  "lone 0xC3  |c3                         |3f:?     |33:      |33:"
  "e in UTF-8 |c3 a9                      |3f:??    |c3a9:    |33:"
  "X10 mouse  |1b 5b 4d 20 58 21          |33:      |33:      |33:"
  "OSC answer |1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 07|33: |33:  |33:"
)
label_prompt="Enter Label (6 characters) "

field() { cut -d'|' -f"$1" <<<"$2" | tr -d ' '; }

# Starts the program in LOCALE (LOCPATH for a locale made here).
start_in() {
  printf '#!/bin/sh\nLANG=%s LC_ALL=%s %s exec %s\n' "$1" "$1" "${2:+LOCPATH=$2}" "$real_bin" >"$E2E_DIR/vz"
  chmod +x "$E2E_DIR/vz"
  VZ_BIN="$E2E_DIR/vz"
  e2e_start 80 25
}

send_bytes() {
  local hex
  read -ra hex <<<"$1"
  e2e_tmux send-keys -t vz -H "${hex[@]}"
}

end_with_break() {
  local status
  e2e_keys C-c
  status=$(e2e_wait_exit)
  [ "$status" = 255 ] || fail "$1: Ctrl-C ended with $status"
}

# At the code word prompt: the report names what the bytes typed, as the
# terminal is sent it.
at_code_word() {
  local what=$1 bytes=$2 named=$3 needle
  e2e_wait_for "Codeword:"
  rm -f "$E2E_DIR/sent"
  e2e_tmux pipe-pane -O -t vz "cat >>$E2E_DIR/sent"
  send_bytes "$bytes"
  e2e_type 3
  e2e_keys Enter
  e2e_wait_for "is an invalid character" 5
  needle="The Character $(printf "$(sed 's/../\\x&/g' <<<"$named")") is an invalid character"
  sleep 0.2
  LC_ALL=C grep -qaF -- "$needle" "$E2E_DIR/sent" || fail "$what: the code word screen did not name the typed character ($named)"
  e2e_tmux pipe-pane -t vz
  end_with_break "$what at the code word prompt"
}

at_form_screen() {
  e2e_enter_code_word "jackpot"
  send_bytes "$2"
  e2e_type 3
  e2e_wait_for "${label_prompt% }" 5
  end_with_break "$1 at the form screen"
}

# At the label prompt: the echo shows what the bytes typed, then the 3.
at_label_prompt() {
  local what=$1 bytes=$2 shown=$3 row i
  e2e_enter_code_word "jackpot"
  e2e_keys 4
  e2e_wait_for "${label_prompt% }"
  send_bytes "$bytes"
  e2e_type 3
  for i in $(seq 100); do
    row=$(e2e_row 17 | LC_ALL=C tr -cd '\040-\176')
    [ "$row" = "$label_prompt$shown"3 ] && break
    sleep 0.05
  done
  [ "$row" = "$label_prompt$shown"3 ] || fail "$what: the label prompt shows '$row', not '$label_prompt${shown}3'"
  end_with_break "$what at the label prompt"
}

# Every input at every place in LOCALE; COLUMN is its column of the table.
check_locale() {
  local locale=$1 column=$2 locpath=${3:-} entry what bytes expected place
  for entry in "${inputs[@]}"; do
    what="$locale, $(cut -d'|' -f1 <<<"$entry" | sed 's/ *$//')"
    bytes=$(cut -d'|' -f2 <<<"$entry")
    expected=$(field "$column" "$entry")
    for place in at_code_word at_form_screen at_label_prompt; do
      start_in "$locale" "$locpath"
      case $place in
        at_code_word) at_code_word "$what" "$bytes" "${expected%%:*}" ;;
        at_form_screen) at_form_screen "$what" "$bytes" ;;
        at_label_prompt) at_label_prompt "$what" "$bytes" "${expected#*:}" ;;
      esac
    done
  done
  echo "$locale: every input answered at every place"
}

check_locale C 3
check_locale C.UTF-8 4
locales="$E2E_DIR/locales"
mkdir -p "$locales"
if ! command -v localedef >/dev/null || ! localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" 2>/dev/null; then
  echo "SKIP: localedef cannot make a Latin-1 locale here (the locales package, with en_US and ISO-8859-1); the C and UTF-8 locales passed"
  exit 77
fi
check_locale en_US.ISO-8859-1 5 "$locales"
echo "stray_bytes: all passed"
