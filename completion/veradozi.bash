# bash completion for veradozi                               -*- shell-script -*-
#
# Completes the options and the values of --size as the program's own --help
# lists them, and the file names an option takes (its arguments in capitals
# there, such as --pdf FORM OUT): a form file (.pin) for FORM, any file
# otherwise.

_veradozi() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local help i word option= taken=0
  help=$("${COMP_WORDS[0]}" --help 2>/dev/null) ||
    help='      --pdf FORM OUT [--size card|a4|letter]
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

  # The option whose file names are being typed, and how many it has.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == --help || $word == --version ]] && return
    if [[ $word == --* ]]; then
      option=$word
      taken=0
    elif [[ -n $option ]]; then
      ((taken++))
    fi
  done
  local names=()
  if [[ -n $option ]]; then
    names=($(printf '%s\n' "$help" | grep -oE -- "^ *${option}( [A-Z]+)+" | head -n 1 | grep -oE ' [A-Z]+'))
  fi
  if ((taken < ${#names[@]})); then
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ ${names[taken]} == FORM ]]; then
      COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[pP][iI][nN]' -- "$cur"))
    else
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
    return
  fi

  COMPREPLY=($(compgen -W "$(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)" -- "$cur"))
}
complete -F _veradozi veradozi
