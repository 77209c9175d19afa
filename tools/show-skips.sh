#!/bin/sh
# Prints why each test of the last ctest run in BUILD_DIR was skipped: ctest
# shows a skip only as "Skipped", and keeps the test's own words in its log.
# A script test says "SKIP: reason" or "NAME: skipped: reason"; a unit test
# gives its reason on the line before "[  SKIPPED ]".
set -eu
log=${1:?usage: $0 BUILD_DIR}/Testing/Temporary/LastTest.log
[ -r "$log" ] || exit 0
awk '
  / Test: / { name = $NF; next }
  /^SKIP:|: skipped: / { print "skipped: " name ": " $0; next }
  /^\[  SKIPPED \]/ && previous != "" && !seen[name]++ { print "skipped: " name ": " previous }
  { previous = $0 }
' "$log"
