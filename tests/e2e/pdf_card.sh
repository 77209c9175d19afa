#!/usr/bin/env bash
# The wallet card from the command line, read back with poppler's tools: the
# page sizes, the text a reader copies out of it (every cell in order, as
# its code page 437 glyph), forms of any bytes, the fonts embedded, no file
# name anywhere, and the failures that leave no file behind. No terminal.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"

for tool in pdfinfo pdftotext pdffonts; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (package poppler-utils); the PDF card is not checked" >&2
    exit 77
  fi
done
export LC_ALL=C.UTF-8

# The directory's name is one that must never show in a card.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vz-pdf-secretplace.XXXXXX")
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/vz-pdf-logs.XXXXXX")
trap 'rm -rf "$WORK" "$LOGS"' EXIT
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the program with no terminal: input from /dev/null, output to files.
# Sets $status, $out and $err.
run() {
  "$VZ_BIN" "$@" </dev/null >"$LOGS/stdout" 2>"$LOGS/stderr"
  status=$?
  out=$(cat "$LOGS/stdout")
  err=$(cat "$LOGS/stderr")
}

today() { echo "$(date +%-m)/$(date +%-d)/$(( $(date +%Y) - 1900 ))"; }

# The known form: each line's 26 cells, then its label, as bytes.
cells=(
  '01234567890123456789012345'
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ'
  'abcdefghijklmnopqrstuvwxyz'
  '0O1lI|0O1lI|0O1lI|0O1lI|0O'
  '!#$%&()*+-/:;<=>?@[]^_{|}~'
  "$(printf '\\%o' {128..153})"
  "$(printf '\\%o' {1..26})"
  "$(printf '\\%o' {176..201})"
  "$(printf '\\%o' {224..249})"
  "$(printf '\\%o' {27..31} {250..254} 127 {154..168})"
)
labels=('bank  ' 'mail12' 'ab' '' 'wifi  ' 'car   ' 'safe  ' 'lock  ' 'phone ' 'door  ')
# What a reader copies out of each line, spaces left out: the digit, the
# cells as they look on the screen, the label.
glyphs=(
  '01234567890123456789012345'
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ'
  'abcdefghijklmnopqrstuvwxyz'
  '0O1lI|0O1lI|0O1lI|0O1lI|0O'
  '!#$%&()*+-/:;<=>?@[]^_{|}~'
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖ'
  '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→'
  '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔'
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙'
  '←∟↔▲▼·√ⁿ²■⌂Ü¢£¥₧ƒáíóúñÑªº¿'
)
for i in {0..9}; do printf '%b%s\r\n' "${cells[$i]}" "${labels[$i]}"; done >known.pin
[ "$(wc -c <known.pin)" -eq 330 ] || fail "the known form file is $(wc -c <known.pin) bytes, not 330"

expected_lines() {
  local i label
  echo "ABCDEFGHIJKLMNOPQRSTUVWXYZlabel"
  for i in {0..9}; do
    label=${labels[$i]}
    echo "$i${glyphs[$i]}${label// /}"
  done
}

# --- page sizes ------------------------------------------------------------

# pdfinfo's page size, checked within 1 point; and one page.
expect_page() {
  local file=$1 width=$2 height=$3 info
  info=$(pdfinfo "$file") || fail "pdfinfo cannot read $file"
  grep -qx 'Pages: *1' <<<"$info" || fail "$file is not one page: $(grep Pages <<<"$info")"
  awk -v w="$width" -v h="$height" '/^Page size:/ {
        found = 1
        if ($3 - w > 1 || w - $3 > 1 || $5 - h > 1 || h - $5 > 1) { print "page size " $3 " x " $5; exit 1 }
      }
      END { if (!found) { print "no page size"; exit 1 } }' <<<"$info" ||
    fail "$file should be $width x $height points"
}

date_before=$(today)
run --pdf known.pin card-out.pdf
[ "$status" -eq 0 ] || fail "--pdf ended with $status: $err"
[ -z "$out$err" ] || fail "--pdf said something: $out$err"
expect_page card-out.pdf 242.65 153.01
run --pdf known.pin a4-out.pdf --size a4
[ "$status" -eq 0 ] || fail "--size a4 ended with $status: $err"
expect_page a4-out.pdf 595.28 841.89
run --pdf known.pin letter-out.pdf --size letter
[ "$status" -eq 0 ] || fail "--size letter ended with $status: $err"
expect_page letter-out.pdf 612 792
date_after=$(today)

# --- the text of the card --------------------------------------------------

# Every line of the form once on a card, twice on a full page (the large
# form and the card to cut out); the letters below with the date.
expect_text() {
  local file=$1 copies=$2 text line count footer
  text=$(pdftotext -layout "$file" - | tr -d ' ') || fail "pdftotext cannot read $file"
  while IFS= read -r line; do
    count=$(grep -cxF -- "$line" <<<"$text")
    [ "$count" -eq "$copies" ] ||
      fail "$file: '$line' found $count times, not $copies; the text was:"$'\n'"$(pdftotext -layout "$file" -)"
  done < <(expected_lines)
  count=0
  for footer in "ABCDEFGHIJKLMNOPQRSTUVWXYZ$date_before" "ABCDEFGHIJKLMNOPQRSTUVWXYZ$date_after"; do
    count=$(grep -cxF -- "$footer" <<<"$text")
    [ "$count" -eq "$copies" ] && break
  done
  [ "$count" -eq "$copies" ] || fail "$file: the letters below with today's date ($date_after) are missing"
}
expect_text card-out.pdf 1
expect_text a4-out.pdf 2
expect_text letter-out.pdf 2

# The text comes in reading order: header, lines 0 to 9, footer.
order=$(pdftotext -layout card-out.pdf - | tr -d ' ' | grep -v '^$' | cut -c1 | tr -d '\n\f')
[ "$order" = "A0123456789A" ] || fail "the card's lines come in the order $order"

# --- fonts and what the file says of itself --------------------------------

fonts=$(pdffonts card-out.pdf | tail -n +3)
grep -q 'DejaVuSansMono' <<<"$fonts" || fail "the card is not set in DejaVu Sans Mono: $fonts"
awk '$(NF-4) != "yes" { bad = 1 } END { exit bad }' <<<"$fonts" || fail "a font is not embedded: $fonts"

for file in card-out.pdf a4-out.pdf letter-out.pdf; do
  info=$(pdfinfo "$file")
  grep -qx 'Title: *Veradozi form' <<<"$info" || fail "$file has the title: $(grep Title <<<"$info")"
  # Neither the form's name, nor the card's, nor their directory: not in the
  # metadata, not on the page, not anywhere in the file's bytes.
  for name in secretplace known -out; do
    ! grep -qiF -- "$name" <<<"$info" || fail "$file names '$name' in its metadata: $info"
    ! pdftotext "$file" - | grep -qiF -- "$name" || fail "$file shows '$name' on the page"
    ! grep -qaiF -- "$name" "$file" || fail "$file holds '$name' in its bytes"
  done
done

# --- any form renders --------------------------------------------------------

# Control bytes and every byte above 127 in the cells, one after the other
# over the lines, and bytes above 127 in the labels; and files that are no
# proper form.
values=({1..31} {128..255})
for line in {0..9}; do
  for column in {0..25}; do
    printf "\\$(printf '%o' "${values[$(( (line * 26 + column) % ${#values[@]} ))]}")"
  done
  printf '%b\r\n' "$(printf '\\%o' $(( 240 + line )) 128 200 254 1 2)"
done >bytes.pin
[ "$(wc -c <bytes.pin)" -eq 340 ] || fail "the form of every byte is $(wc -c <bytes.pin) bytes, not 340"
printf '' >empty.pin
printf 'lines that end\nin a line feed alone\n' >unix.pin
for form in bytes.pin empty.pin unix.pin; do
  run --pdf "$form" "$form.pdf"
  [ "$status" -eq 0 ] || fail "$form: --pdf ended with $status: $err"
  expect_page "$form.pdf" 242.65 153.01
done
bytes_text=$(pdftotext -layout bytes.pin.pdf - | tr -d ' ')
for line in '0☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→≡Ç╚■☺☻' '3»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚≤Ç╚■☺☻' \
    '4╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓ⌠Ç╚■☺☻' '5πΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ⌡Ç╚■☺☻'; do
  grep -qxF -- "$line" <<<"$bytes_text" || fail "the form of every byte lacks the line $line:"$'\n'"$bytes_text"
done

# --- the card's file ---------------------------------------------------------

# A new card is for its owner alone, as a new form file is; an old one is
# replaced whole, and no temporary file is left.
rm -f card-out.pdf
(umask 022 && "$VZ_BIN" --pdf known.pin card-out.pdf) || fail "--pdf under umask 022 failed"
[ "$(stat -c %a card-out.pdf)" = 600 ] || fail "a new card has the mode $(stat -c %a card-out.pdf), not 600"
printf 'old' >old.pdf
run --pdf known.pin old.pdf
[ "$status" -eq 0 ] || fail "replacing a card ended with $status: $err"
[ "$(head -c 5 old.pdf)" = "%PDF-" ] || fail "the old card was not replaced"
# Names on the command line are the disk's own: a UTF-8 name is read and
# written as it stands.
cp known.pin café.pin
run --pdf café.pin naïve.pdf
[ "$status" -eq 0 ] || fail "--pdf café.pin naïve.pdf ended with $status: $err"
[ -f naïve.pdf ] || fail "the card of café.pin is not in naïve.pdf: $(ls)"
rm café.pin naïve.pdf
leftovers=$(find "$WORK" -name '.veradozi-*')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"

# --- failures ----------------------------------------------------------------

# Each gives one line on standard error and exit status 1, and writes no file.
expect_refusal() {
  local message=$1 target=$2
  shift 2
  local before after
  before=$(cd "$WORK" && find . | sort)
  run "$@"
  after=$(cd "$WORK" && find . | sort)
  [ "$status" -eq 1 ] || fail "$* ended with $status, not 1"
  [ -z "$out" ] || fail "$* wrote on standard output: $out"
  case $err in
    "$message"*) ;;
    *) fail "$* said '$err', not '$message...'" ;;
  esac
  [ "$(wc -l <"$LOGS/stderr")" -eq 1 ] || fail "$* said more than one line: $err"
  [ ! -e "$target" ] || [ -d "$target" ] || fail "$* left $target behind"
  [ "$before" = "$after" ] || fail "$* changed the files:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
}

expect_refusal "veradozi: cannot read $WORK/none.pin: No such file or directory (error 2)" out.pdf \
  --pdf "$WORK/none.pin" out.pdf
[ "$err" = "veradozi: cannot read $WORK/none.pin: No such file or directory (error 2)" ] ||
  fail "a missing form said: $err"
mkdir adir
expect_refusal "veradozi: cannot read adir: " out.pdf --pdf adir out.pdf
expect_refusal "veradozi: cannot write nodir/out.pdf: " nodir/out.pdf --pdf known.pin nodir/out.pdf
# A directory, by any name or link, is an OUT that exists, as for a restore.
ln -s adir alink
for name in adir adir/ adir/. ./ .. alink alink/; do
  expect_refusal "veradozi: $name exists" "$name" --pdf known.pin "$name"
  [ "$err" = "veradozi: $name exists" ] || fail "--pdf known.pin $name said: $err"
done
rm alink
[ -z "$(ls -A adir)" ] || fail "a refused card left files in adir: $(ls -A adir)"
# After a file, a '/' names a directory that is not there: the file stays.
old_card=$(cksum <old.pdf)
expect_refusal "veradozi: cannot write old.pdf/: Not a directory (error 3)" old.pdf/ --pdf known.pin old.pdf/
[ "$(cksum <old.pdf)" = "$old_card" ] || fail "--pdf known.pin old.pdf/ replaced old.pdf"

# A machine without DejaVu Sans Mono: fontconfig offers another font, and
# that is refused rather than used.
other=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null)
case $other in
  *Mono*|'') echo "note: no DejaVu Sans besides the mono font; the missing font is not checked" >&2 ;;
  *)
    mkdir -p "$LOGS/fonts/dir" "$LOGS/fonts/cache"
    cp "$other" "$LOGS/fonts/dir/"
    cat >"$LOGS/fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$LOGS/fonts/dir</dir><cachedir>$LOGS/fonts/cache</cachedir></fontconfig>
CONF
    FONTCONFIG_FILE=$LOGS/fonts/fonts.conf expect_refusal \
      "veradozi: the font DejaVu Sans Mono is not installed (fonts-dejavu-core)" nofont.pdf \
      --pdf known.pin nofont.pdf
    ;;
esac

echo "PASS: the PDF card"
