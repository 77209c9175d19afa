# The set-up script against stand-ins for dpkg-query, apt-get, sudo and id:
# what it installs, how (update first, no prompt, no recommends), through
# whom (root directly, others through sudo), and where it must stop and name
# the packages instead.
set -u
: "${VZ_SOURCE:?set VZ_SOURCE to the source tree}"
script="$VZ_SOURCE/tools/setup-machine.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-setup.XXXXXX")
trap 'rm -rf "$dir"' EXIT
stubs="$dir/bin"
mkdir "$stubs"

# dpkg-query: every package is installed but those named in $MISSING.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for p; do :; done
case " $MISSING " in *" $p "*) exit 1 ;; esac
printf installed
STUB
# apt-get and sudo write what they were asked into the call log.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get frontend=${DEBIAN_FRONTEND:-} $*" >>"$CALLS"
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/sh
[ "$SUDO" = works ] || exit 1
[ "$1" = -n ] && shift
[ "$1" = true ] && exit 0
echo "sudo" >>"$CALLS"
exec "$@"
STUB
cat >"$stubs/id" <<'STUB'
#!/bin/sh
echo "$UID_IS"
STUB
chmod +x "$stubs"/*

# run UID SUDO MISSING GROUP...: the script with the stand-ins; sets $code.
run() {
  : >"$dir/calls"
  UID_IS=$1 SUDO=$2 MISSING=$3 CALLS="$dir/calls" PATH="$stubs:$PATH" \
    bash "$script" "${@:4}" </dev/null >"$dir/out" 2>"$dir/err"
  code=$?
}
calls() { cat "$dir/calls"; }

# Nothing missing: nothing is run.
run 0 none "" program
[ "$code" = 0 ] || fail "nothing missing: exit $code: $(cat "$dir/err")"
[ -z "$(calls)" ] || fail "nothing missing, yet: $(calls)"

# As root: update first, then install only what is missing, never prompting
# and without recommends.
run 0 none "cmake tmux" program tests
[ "$code" = 0 ] || fail "as root: exit $code: $(cat "$dir/err")"
expected="apt-get frontend=noninteractive update -qq
apt-get frontend=noninteractive install -y -qq --no-install-recommends cmake tmux"
[ "$(calls)" = "$expected" ] || fail "as root the calls were: $(calls)"

# The program group alone does not install what only the tests need.
run 0 none "tmux" program
[ -z "$(calls)" ] || fail "make run's group installed test tools: $(calls)"
run 0 none "clang-16" program tests
[ -z "$(calls)" ] || fail "the tests' groups installed a fuzzing tool: $(calls)"
run 0 none "clang-16" program fuzz
[ "$(calls | grep -c 'install .*clang-16')" = 1 ] || fail "the fuzz group did not install clang-16: $(calls)"

# Not root, sudo usable: the same calls through sudo.
run 1000 works "pkg-config" program
[ "$code" = 0 ] || fail "through sudo: exit $code: $(cat "$dir/err")"
[ "$(calls | grep -c '^sudo$')" = 2 ] || fail "not both apt-get calls went through sudo: $(calls)"
calls | grep -q "install -y -qq --no-install-recommends pkg-config" || fail "through sudo: $(calls)"

# Not root and no usable sudo: the missing packages are named, nothing runs.
run 1000 none "cmake libncurses-dev" program
[ "$code" = 1 ] || fail "without root or sudo: exit $code"
[ -z "$(calls)" ] || fail "without root or sudo, yet: $(calls)"
grep -q "cmake libncurses-dev" "$dir/err" || fail "the packages are not named: $(cat "$dir/err")"

# Every group's list is there, and a wrong group is refused.
run 0 none "" --list program
grep -qx libncurses-dev "$dir/out" || fail "--list program: $(cat "$dir/out")"
grep -qx libgtest-dev "$dir/out" && fail "--list program names GoogleTest"
run 0 none "" wrong
[ "$code" = 2 ] || fail "a wrong group ended with $code"

echo "setup_machine: all passed"
