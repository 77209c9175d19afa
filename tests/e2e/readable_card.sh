#!/usr/bin/env bash
# The card for everyone, read back with poppler's tools: every page is a
# tagged PDF whose structure is a table, the column letters heading the
# columns and each line digit its line, so that a reader of the screen
# names the line, the column and the cell; the text in reading order gives
# the same. The large print fills an A4 page across with letters of 14
# points or more; the plain card has no grey. No terminal.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"

for tool in pdfinfo pdftotext pdftoppm; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (package poppler-utils); the readable card is not checked" >&2
    exit 77
  fi
done
export LC_ALL=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vz-readable.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

# Line 3 holds the letters with a 7 in column J; the others digits.
for i in 0 1 2 3 4 5 6 7 8 9; do
  if [ "$i" = 3 ]; then cells=abcdefghi7klmnopqrstuvwxyz; else cells=0123456789012345678901234$i; fi
  printf '%slabel%s\r\n' "$cells" "$i"
done >form.pin

# The structure tree as one line per table row: KIND:TEXT for each cell.
table_rows() {
  pdfinfo -struct-text "$1" | awk '
    /^ *TR$/ { if (row != "") print row; row = ""; next }
    /^ *(TH|TD)$/ { kind = $1; next }
    /^ *"/ { text = $0; sub(/^ *"/, "", text); sub(/"$/, "", text); row = row kind ":" text " "; next }
    END { if (row != "") print row }'
}

for case in "card" "a4" "letter" "large" "card --plain" "large --plain"; do
  set -- $case
  size=$1
  shift
  "$VZ_BIN" --pdf form.pin card.pdf --size "$size" "$@" </dev/null 2>err || fail "$case: $(cat err)"
  pdfinfo card.pdf >info 2>err || fail "$case: pdfinfo: $(cat err)"
  [ -s err ] && fail "$case: pdfinfo warns: $(cat err)"
  grep -qx "Tagged: *yes" info || fail "$case is not tagged: $(grep Tagged info)"
  pdfinfo -struct-text card.pdf 2>err | head -n 2 | tr -d ' ' | paste -sd/ | grep -qx "Document/Table(block)" ||
    fail "$case: the structure does not begin with the table: $(pdfinfo -struct-text card.pdf | head -n 2)"
  [ -s err ] && fail "$case: the structure: $(cat err)"

  # The first table (the a4 and letter pages hold two copies of the form).
  table_rows card.pdf | head -n 12 >rows
  header=$(sed -n 1p rows)
  [ "$header" = "TH: $(printf 'TH:%s ' {A..Z})TH:label " ] || fail "$case: the header row is: $header"
  line3=$(sed -n 5p rows)
  read -r -a heads <<<"$header"
  read -r -a cells <<<"$line3"
  [ "${#cells[@]}" = "${#heads[@]}" ] || fail "$case: line 3 has ${#cells[@]} cells, the header ${#heads[@]}"
  # Line 3, column J, 7: its row's head, the column's head, the cell.
  [ "${cells[0]}" = "TH:3" ] && [ "${heads[10]}" = "TH:J" ] && [ "${cells[10]}" = "TD:7" ] ||
    fail "$case: column J of line 3 is ${heads[10]} ${cells[0]} ${cells[10]}"
  [ "${cells[27]}" = "TD:label3" ] || fail "$case: the label of line 3 is ${cells[27]}"
  for i in 0 1 2 4 5 6 7 8 9; do
    sed -n "$((i + 2))p" rows | grep -q "^TH:$i TD:" || fail "$case: row $((i + 2)) is not line $i: $(sed -n "$((i + 2))p" rows)"
  done

  # The digit and the letter say what they head, for a reader of the screen.
  for description in "line 3" "column J"; do
    grep -aq "/Alt ($description)" card.pdf || fail "$case: no header cell says $description"
  done

  pdftotext card.pdf text || fail "$case: pdftotext"
  grep -qx "3 a b c d e f g h i 7 k l m n o p q r s t u v w x y z label3" text ||
    fail "$case: line 3 in reading order: $(grep '^3 ' text)"
  grep -qx "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z label" text || fail "$case: the header row"
done

# Large print: an A4 page across; every word's glyphs at 14 points or more.
# DejaVu Sans Mono's characters are 1233/2048 of the font size wide.
"$VZ_BIN" --pdf form.pin large.pdf --size large </dev/null || fail "--size large"
pdfinfo large.pdf | grep -qx "Page size: *841.89 x 595.276 pts (A4)" || fail "large: $(pdfinfo large.pdf | grep 'Page size')"
pdftotext -bbox large.pdf - | awk -F'"' '
  /<word / { n = length($9); sub(/^>/, "", $9); sub(/<.*/, "", $9); n = length($9)
             size = ($6 - $2) / n / (1233 / 2048); words++
             if (size < 14) { print "word " $9 " at " size " pt"; bad = 1 } }
  END { if (words < 300) { print "only " words " words"; bad = 1 } exit bad }' || fail "large print is too small"

# The plain card has no grey: the shaded one shows its grey on many pixels
# (some 19,000 at this resolution), the plain one only where the edges of
# letters and rules are smoothed (some 50).
grey_pixels() {
  pdftoppm -gray -r 100 "$1" page || fail "pdftoppm $1"
  tail -c +16 page-1.pgm | tr -cd '\333' | wc -c
}
"$VZ_BIN" --pdf form.pin shaded.pdf </dev/null || fail "the shaded card"
"$VZ_BIN" --pdf form.pin plain.pdf --plain </dev/null || fail "the plain card"
shaded=$(grey_pixels shaded.pdf)
plain=$(grey_pixels plain.pdf)
[ "$shaded" -gt 5000 ] || fail "the shaded card shows only $shaded grey pixels"
[ $((plain * 20)) -lt "$shaded" ] || fail "the plain card shows $plain grey pixels, the shaded one $shaded"

echo "readable_card: all passed"
