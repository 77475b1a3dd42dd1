#!/usr/bin/env bash
# Builds the default dictionaries into the "Dict" folder next to the program:
#   bash tools/build-default-dicts.sh [BUILD-DIR]
# One dictionary per language from the system word lists (wngerman, wamerican,
# wfrench, witalian, wspanish) and a sentence corpus cleaned out of Debian's
# fortunes, the text of help and documentation packages and everyday text: the
# German-English phrase dictionary (trans-de-en), the stories of the game
# Wesnoth and the business letters of LibreOffice's AutoText (libreoffice-l10n-*)
# in all five languages (tools/corpus/sources.py lists them). The data
# packages are fetched once into a cache folder (TAVRIN_SOURCES, default
# ~/.cache/tavrin-desk/sources) and unpacked there, never installed.
# A corpus word that neither the word list nor the language's Hunspell
# dictionary knows enters only when it is frequent across the sources and no
# typing slip of a common word, so no typo of the sources becomes a dictionary
# word; a sentence is cut at the other such words and the rest of it after them
# enters. Only sentences that end with ".", "!" or "?" enter: a sentence
# boundary follows each, and the word bar proposes sentence starts after every
# word a boundary follows. The builder prints how many sentences of each source
# entered, were cut or were left out, and where each dictionary's boundaries
# stand (after a word, after other punctuation, sentences that start with
# punctuation: all of them should be 0).
# The word lists of Spanish, English and French hold few inflected forms; the
# forms that Hunspell's affix rules make of the stems the word list or the corpus
# knows, and Hunspell's stems themselves, join them where Hunspell accepts them
# (tools/corpus/hunspell_forms.py). German's list holds its forms already (the
# 58,000 forms added flagged not one word fewer in held-out text). Italian flags
# fewer correct words than Hunspell without them, and its 660,000 forms would make
# its first load three times slower.
# A dictionary is only rebuilt when one of its inputs is newer than it.
# At the end every dictionary's title, language, word count and corpus length
# are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# No bytecode caches in the source tree: they would count as newer inputs.
export PYTHONDONTWRITEBYTECODE=1

build=${1:-build/release}
build=$(cd "$build" && pwd)
dict_dir="$build/app/Dict"
work="$build/dict-data"
sources=${TAVRIN_SOURCES:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-desk/sources}
scripts="$root/tools/corpus"
version="1.0"

builder="$build/tools/tavrin-dictbuild"
if [ ! -x "$builder" ]; then
  builder=$(find "$build" -name tavrin-dictbuild -type f -perm -u+x -print -quit 2>/dev/null || true)
fi
if [ -z "$builder" ] || [ ! -x "$builder" ]; then
  echo "default dictionaries: the builder tavrin-dictbuild is missing in $build" >&2
  exit 1
fi

langs=(de en fr it es)
declare -A number=([de]=0 [en]=1 [fr]=2 [it]=3 [es]=4)
declare -A file_name=([de]=deutsch [en]=english [fr]=francais [it]=italiano [es]=espanol)
declare -A title=([de]="Deutsch (Standard)" [en]="English (Standard)" [fr]="Français (Standard)"
  [it]="Italiano (Standard)" [es]="Español (Standard)")
declare -A word_list=([de]=/usr/share/dict/ngerman [en]=/usr/share/dict/american-english
  [fr]=/usr/share/dict/french [it]=/usr/share/dict/italian [es]=/usr/share/dict/spanish)
declare -A hunspell_dict=([de]=/usr/share/hunspell/de_DE [en]=/usr/share/hunspell/en_US
  [fr]=/usr/share/hunspell/fr_FR [it]=/usr/share/hunspell/it_IT [es]=/usr/share/hunspell/es_ES)

# Hyphenation patterns per language (a file the builder reads with --patterns).
# English, French, Italian and Spanish use the libhyphen files of the hyphen-*
# packages: single-level, small, installed by the setup script, and for English,
# French and Spanish the breaks agree exactly with libhyphen's own. German's
# libhyphen file is two-level and does not fit one level, so German uses the
# single-level hyph-utf8 list de-1996 (new orthography) out of TeX's German
# language package, fetched and unpacked like the corpus sources, not installed.
pattern_package=texlive-lang-german
patterns_for() {
  case $1 in
    de) echo "$sources/unpacked/$pattern_package/usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/txt/hyph-de-1996.pat.txt" ;;
    en) echo /usr/share/hyphen/hyph_en_US.dic ;;
    fr) echo /usr/share/hyphen/hyph_fr.dic ;;
    it) echo /usr/share/hyphen/hyph_it_IT.dic ;;
    es) echo /usr/share/hyphen/hyph_es_ES.dic ;;
  esac
}

# The corpus scripts know which packages each language's texts come from.
packages_for() {
  (cd "$scripts" && python3 -c 'import sys, sources; print(" ".join(sources.packages_for(sys.argv[1])))' "$1")
}

# True when $1 exists and no later argument (file or folder tree) is newer.
up_to_date() {
  local out=$1
  shift
  [ -e "$out" ] || return 1
  local input
  for input in "$@"; do
    [ -e "$input" ] || continue
    if [ -d "$input" ]; then
      [ -z "$(find -L "$input" -newer "$out" -print -quit 2>/dev/null)" ] || return 1
    elif [ "$input" -nt "$out" ]; then
      return 1
    fi
  done
  return 0
}

for l in "${langs[@]}"; do
  if [ ! -f "${word_list[$l]}" ]; then
    echo "default dictionaries: word list ${word_list[$l]} is missing (run tools/setup-debian.sh)" >&2
    exit 1
  fi
  if [ ! -f "${hunspell_dict[$l]}.dic" ] || [ ! -f "${hunspell_dict[$l]}.aff" ]; then
    echo "default dictionaries: Hunspell dictionary ${hunspell_dict[$l]} is missing (run tools/setup-debian.sh)" >&2
    exit 1
  fi
done

mkdir -p "$dict_dir" "$work"
rm -f "$work"/rebuilt-*

all_packages=()
for l in "${langs[@]}"; do
  # shellcheck disable=SC2207
  all_packages+=($(packages_for "$l"))
done
# shellcheck disable=SC2207
all_packages=($(printf '%s\n' "${all_packages[@]}" | sort -u))
bash "$scripts/fetch_sources.sh" "$sources" "${all_packages[@]}" "$pattern_package"
for l in "${langs[@]}"; do
  if [ ! -f "$(patterns_for "$l")" ]; then
    echo "default dictionaries: hyphenation patterns $(patterns_for "$l") are missing (run tools/setup-debian.sh)" >&2
    exit 1
  fi
done

start=$SECONDS
build_language() {
  local l=$1
  local words="$work/words-$l.txt" corpus="$work/corpus-$l" corpus_stamp="$work/corpus-$l.stamp"
  local forms="$work/forms-$l.txt" forms_args=()
  local out="$dict_dir/${file_name[$l]}.dic"
  local stamps=() p
  for p in $(packages_for "$l"); do stamps+=("$sources/unpacked/$p.stamp"); done
  local fortunes=()
  case $l in
    en) fortunes=(/usr/share/games/fortunes) ;;
    de | it | es) fortunes=("/usr/share/games/fortunes/$l") ;;
  esac

  if ! up_to_date "$words" "${word_list[$l]}" "$scripts/make_wordlist.py" "$scripts/textclean.py"; then
    python3 "$scripts/make_wordlist.py" --input "${word_list[$l]}" --output "$words"
  fi
  # One file per source, so that the builder can tell what each source loses.
  if ! up_to_date "$corpus_stamp" "${stamps[@]}" "${fortunes[@]}" "$scripts"; then
    rm -f "$corpus_stamp"
    python3 "$scripts/make_corpus.py" --language "$l" --unpacked "$sources/unpacked" --output-dir "$corpus"
    touch "$corpus_stamp"
  fi
  if [ "$l" != de ] && [ "$l" != it ]; then
    if ! up_to_date "$forms" "$words" "$corpus_stamp" "${hunspell_dict[$l]}.dic" "${hunspell_dict[$l]}.aff" \
      "$scripts/hunspell_forms.py"; then
      python3 "$scripts/hunspell_forms.py" --hunspell "${hunspell_dict[$l]}" --words "$words" \
        --corpus-dir "$corpus" --output "$forms"
    fi
    forms_args=(--forms "$forms")
  fi
  local corpus_args=() f
  for f in "$corpus"/*.txt; do corpus_args+=(--corpus "$f"); done

  local patterns
  patterns=$(patterns_for "$l")
  local extra=()
  [ -n "$patterns" ] && extra+=(--patterns "$patterns")
  if up_to_date "$out" "$words" ${forms_args[@]:+"$forms"} "$corpus_stamp" "$builder" "${hunspell_dict[$l]}.dic" \
    "${hunspell_dict[$l]}.aff" ${patterns:+"$patterns"}; then
    return 0
  fi
  # The builder verifies the written file by loading it again; a failure
  # leaves no half-written dictionary behind.
  if ! "$builder" --title "${title[$l]}" --version "$version" --language "${number[$l]}" \
    --date "$(date -u +%F)" --words "$words" "${corpus_args[@]}" --hunspell "${hunspell_dict[$l]}" \
    "${forms_args[@]}" "${extra[@]}" --output "$out.tmp"; then
    rm -f "$out.tmp"
    echo "default dictionaries: building ${file_name[$l]}.dic failed" >&2
    return 1
  fi
  mv -f "$out.tmp" "$out"
  touch "$work/rebuilt-$l"
}

# The languages share nothing but the sources fetched and unpacked above, so all of them are
# built at once: each one's corpus extraction is single-threaded Python.
jobs=${TAVRIN_DICT_JOBS:-${#langs[@]}}
pids=()
failed=0
for l in "${langs[@]}"; do
  build_language "$l" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
[ "$failed" -eq 0 ] || exit 1
if compgen -G "$work/rebuilt-*" >/dev/null; then
  rm -f "$work"/rebuilt-*
  echo "default dictionaries built in $((SECONDS - start)) s"
else
  echo "default dictionaries are up to date"
fi

for l in "${langs[@]}"; do
  "$builder" --info "$dict_dir/${file_name[$l]}.dic"
done
