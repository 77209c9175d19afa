# bash completion for veradozi                               -*- shell-script -*-
#
# Completes the options (as the program's own --help lists them), the sizes
# after --size, a form file (.pin) and then any file after --pdf.

_veradozi() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i word pdf_at=0

  # "--size=a4" reaches here as "--size", "=" and "a4".
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == = ]]; then
    cur=
  fi
  if [[ $prev == --size ]]; then
    COMPREPLY=($(compgen -W 'card a4 letter' -- "$cur"))
    return
  fi

  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == --help || $word == --version ]] && return
    [[ $word == --pdf ]] && pdf_at=$i
  done
  # The two file names of --pdf: a form file, then the card to write.
  if ((pdf_at > 0 && COMP_CWORD - pdf_at <= 2)); then
    compopt -o filenames 2>/dev/null
    if ((COMP_CWORD - pdf_at == 1)); then
      local IFS=$'\n'
      COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[pP][iI][nN]' -- "$cur"))
    else
      local IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
    return
  fi

  local options
  options=$("${COMP_WORDS[0]}" --help 2>/dev/null | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  [[ -n $options ]] || options='--pdf --size --help --version'
  COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _veradozi veradozi
