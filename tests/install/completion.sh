# The bash completion, sourced in bash: the options as --help lists them,
# the sizes after --size (also as --size=), a form file and then any file
# after --pdf, only names after "--", nothing where a number goes and
# nothing after --help.
set -u
: "${VZ_BIN:?set VZ_BIN to the program under test}"
: "${VZ_COMPLETION:?set VZ_COMPLETION to the completion script}"
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C  # the order of sort

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-completion.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/work" "$dir/work/sub"
ln -s "$VZ_BIN" "$dir/bin/veradozi"
touch "$dir/work/bank.pin" "$dir/work/OLD.PIN" "$dir/work/bank.txt" "$dir/work/notes" "$dir/work/sub/-copy.txt"
cd "$dir/work" || exit 1

# complete WORD...: what completing the last word gives, sorted, one a line.
complete_words() {
  PATH="$dir/bin:$PATH" bash --norc --noprofile -c '
    . "$1" || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _veradozi veradozi "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} = 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$VZ_COMPLETION" "$@"
}

options=$("$VZ_BIN" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help lists no option"
# The sizes as --help lists them ("--size card|a4|letter"), and at least these.
sizes=$("$VZ_BIN" --help | sed -n 's/.*--size \[\{0,1\}\([a-z0-9|]*\).*/\1/p' | head -n 1 | tr '|' '\n' | sort | tr '\n' ' ')
for size in card a4 letter; do
  case " $sizes" in *" $size "*) ;; *) fail "--help lists no size $size: $sizes" ;; esac
done
# Each case: the words typed (the last one being completed) | what it gives.
while IFS='|' read -r words expected; do
  [ -n "$words" ] || continue
  read -ra typed <<<"$words"
  [ "${words: -1}" = " " ] && typed+=("")
  got=$(complete_words "${typed[@]}" | tr '\n' ' ')
  expected=${expected//@OPTIONS@/$(printf '%s ' $options)}
  expected=${expected//@SIZES@/$sizes}
  [ "$got" = "$expected" ] || fail "completing '$words': got '$got', expected '$expected'"
done <<EOF2
veradozi |@OPTIONS@
veradozi --|@OPTIONS@
veradozi --v|--version 
veradozi --s|--size 
veradozi --pdf bank.pin out.pdf --size |@SIZES@
veradozi --pdf bank.pin out.pdf --size l|large letter 
veradozi --pdf bank.pin out.pdf --size le|letter 
veradozi --pdf bank.pin out.pdf --size = |@SIZES@
veradozi --size |@SIZES@
veradozi --pdf bank.pin out.pdf --size = c|card 
veradozi --pdf |OLD.PIN bank.pin sub 
veradozi --pdf b|bank.pin 
veradozi --pdf bank.pin |OLD.PIN bank.pin bank.txt notes sub 
veradozi --pdf bank.pin bank.pdf |@OPTIONS@
veradozi --restore |OLD.PIN bank.pin bank.txt notes sub 
veradozi --pdf -- |OLD.PIN bank.pin sub 
veradozi --pdf -- bank.pin |OLD.PIN bank.pin bank.txt notes sub 
veradozi --pdf bank.pin -- |OLD.PIN bank.pin bank.txt notes sub 
veradozi --pdf -- bank.pin out.pdf |
veradozi --restore -- |OLD.PIN bank.pin bank.txt notes sub 
veradozi --restore -- sub/-|sub/-copy.txt 
veradozi --restore bank.txt -- sub/-|sub/-copy.txt 
veradozi -- |
veradozi --lock-after |
veradozi --lock-after 5 |@OPTIONS@
veradozi --pdf bank.pin out.pdf --lock-after |
veradozi --codeword |
veradozi --codeword 8 |@OPTIONS@
veradozi --codeword --l|--lock-after 
veradozi --help |
veradozi --version --|
EOF2
# Where the program cannot be run to list them (a name the shell cannot
# find, such as one typed with "~"), the script's own list is the same as
# the program's.
words_of() { tr '\n' ' ' | sed 's/ $//'; }
unrunnable() {
  bash --norc --noprofile -c '
    . "$1" || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _veradozi "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} = 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$VZ_COMPLETION" "$dir/none/veradozi" "$@"
}
got=$(unrunnable "" | words_of)
[ "$got" = "$(printf '%s\n' $options | words_of)" ] || fail "without the program the options are '$got', not '$options'"
got=$(unrunnable --pdf bank.pin out.pdf --size "" | words_of)
[ "$got" = "$(printf '%s\n' $sizes | sort | words_of)" ] || fail "without the program the sizes are '$got', not '$sizes'"
got=$(unrunnable --restore "" | words_of)
[ "$got" = "OLD.PIN bank.pin bank.txt notes sub" ] || fail "without the program --restore completes '$got', not the files"

echo "completion: all passed"
