# bash completion for vantorell                               -*- shell-script -*-
#
# Completes the options, the values of --codepage, --answers,
# --answers-separator and --output-each (after "=" or as the next word, also
# after a prefix of the option that no other one shares), the devices and file
# names. It needs nothing from the bash-completion package.

_vantorell() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # After "--" every argument is a name.
  local i ended=
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == "--" ]] && ended=1 && break
  done

  # Bash splits "--answers=le" into "--answers", "=" and "le"; what is being
  # completed is the text after the "=". A value may also be the next word.
  local option= value=
  if [[ -n $ended ]]; then
    :
  elif [[ $cur == "=" ]]; then
    option=$prev
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
    value=$cur
  elif [[ $prev == --?* ]]; then
    option=$prev
    value=$cur
  fi
  # What is offered for a word that begins with "-"; a "=" marks an option
  # that takes a value.
  local offered="--help --version --seed= --quiet --strict --safe --brief-reports --check
                 --decimal-comma --no-warnings --codepage= --answers=
                 --answers-separator= --records= --output-each= --force -M --"
  # A long option may be shortened to a prefix that no other one shares
  # ("--cod" for "--codepage"); a whole name stands for itself.
  local names=" ${offered//=/} "
  if [[ -n $option && $names != *" $option "* ]]; then
    local candidates
    candidates=$(compgen -W "${names//' -M '/ }" -- "$option")
    [[ -n $candidates && $candidates != *$'\n'* ]] && option=$candidates
  fi
  case $option in
    --answers)
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$value")
      return
      ;;
    --output-each)
      # The folder of the pattern; the file name is the user's to write.
      compopt -o filenames -o nospace 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -d -S / -- "$value")
      return
      ;;
    --codepage)
      mapfile -t COMPREPLY < <(compgen -W "437 850 858 866 1252" -- "$value")
      return
      ;;
    --answers-separator)
      # "tab" is the one name; a separator character is typed as it is.
      mapfile -t COMPREPLY < <(compgen -W "tab" -- "$value")
      return
      ;;
    --seed | --records)
      COMPREPLY=()
      return
      ;;
  esac

  if [[ -z $ended && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$offered" -- "$cur")
    # An option that takes a value is completed without a blank after it.
    ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2> /dev/null
    return
  fi

  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  # File names are quoted as names; a device alone is left as it is written
  # (bash would quote its ":"). Bash breaks words at ":", so devices are
  # offered only while the word has none.
  if ((${#COMPREPLY[@]} > 0)); then
    compopt -o filenames 2> /dev/null
  fi
  if [[ $cur != *:* && -n $cur ]]; then
    local device
    for device in CON: PRN: LST: AUX:; do
      [[ $device == "$cur"* ]] && COMPREPLY+=("$device")
    done
  fi
}
complete -F _vantorell vantorell
