# bash completion for veradozi                               -*- shell-script -*-
#
# Completes the options and the values of --size as the program's own --help
# lists them, and the file names an option takes (its arguments in capitals
# there, such as --pdf FORM OUT): a form file (.pin) for FORM, any file for
# OUT and COPY, and nothing where a number goes. After "--" only names
# complete.

_veradozi() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local help i word option= taken=0
  # Where the program cannot be run (a name typed with "~", say), the
  # option lines of its --help stand in.
  help=$("${COMP_WORDS[0]}" --help 2>/dev/null) ||
    help='      --pdf FORM OUT [--size card|a4|letter|large] [--plain]
      --restore COPY OUT
      --codeword [N]
      --lock-after MINUTES
      --help
      --version'

  # "--size=a4" reaches here as "--size", "=" and "a4".
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == = ]]; then
    cur=
  fi
  if [[ $prev == --size ]]; then
    local sizes
    sizes=$(printf '%s\n' "$help" | grep -oE -- '--size \[?[a-z0-9|]+' | head -n 1)
    sizes=${sizes#--size }
    sizes=${sizes#[}
    COMPREPLY=($(compgen -W "${sizes//|/ }" -- "$cur"))
    return
  fi

  # The option whose names are being typed, how many it has, and whether a
  # "--" has ended the options: after it every word is a name, even one that
  # begins with "-".
  local ended=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((ended)); then
      ((taken++))
    elif [[ $word == -- ]]; then
      ended=1
    elif [[ $word == --help || $word == --version ]]; then
      return
    elif [[ $word == --* ]]; then
      option=$word
      taken=0
    elif [[ -n $option ]]; then
      ((taken++))
    fi
  done
  # The option's values as --help names them: "--pdf FORM OUT",
  # "--lock-after MINUTES", "--codeword [N]" for one that may be left out.
  local names=() name=
  if [[ -n $option ]]; then
    names=($(printf '%s\n' "$help" | grep -oE -- "^ *${option}( \[?[A-Z]+\]?)+" | head -n 1 |
      grep -oE ' \[?[A-Z]+'))
  fi
  if ((taken < ${#names[@]})); then
    name=${names[taken]}
    if [[ $name == \[* && $cur == -* ]] && ((!ended)); then
      name=  # a value left out; an option follows
    elif [[ $name != FORM && $name != OUT && $name != COPY ]]; then
      return  # a number, not a file
    fi
  fi
  if [[ -n $name ]]; then
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ $name == FORM ]]; then
      COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[pP][iI][nN]' -- "$cur"))
    else
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
    return
  fi
  # Past "--", what is not a name of the option is refused: nothing to offer.
  if ((ended)); then return; fi

  COMPREPLY=($(compgen -W "$(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)" -- "$cur"))
}
complete -F _veradozi veradozi
