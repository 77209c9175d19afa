# Two make package runs from two fresh copies of the same tree give the same
# bytes: the copies lie at paths of different lengths and the second one's
# files are dated later, as two clones made at different times are.
. "$(dirname "$0")/lib.sh"

for tool in dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: make package needs $tool (tools/setup-machine.sh package)"; exit 77; }
done

install_copy_source
mkdir -p "$INSTALL_TMP/one" "$INSTALL_TMP/a/second/clone"
mv "$INSTALL_TMP/src" "$INSTALL_TMP/one/veradozi"
install_copy_source
find "$INSTALL_TMP/src" -exec touch -h -d '+1 day' {} +
mv "$INSTALL_TMP/src" "$INSTALL_TMP/a/second/clone/veradozi"

for tree in "$INSTALL_TMP/one/veradozi" "$INSTALL_TMP/a/second/clone/veradozi"; do
  make -C "$tree" package JOBS=4 >"$INSTALL_TMP/make.log" 2>&1 ||
    { tail -n 60 "$INSTALL_TMP/make.log" >&2; fail "make package failed in $tree"; }
done
sums() { (cd "$1/build-package" && sha256sum ./*.deb); }
sums "$INSTALL_TMP/one/veradozi"
[ "$(sums "$INSTALL_TMP/one/veradozi" | wc -l)" = 2 ] || fail "expected the package and its debug symbols"
diff <(sums "$INSTALL_TMP/one/veradozi") <(sums "$INSTALL_TMP/a/second/clone/veradozi") ||
  fail "the two builds differ (above)"
echo "reproducible: all passed"
