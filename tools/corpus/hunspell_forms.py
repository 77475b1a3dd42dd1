#!/usr/bin/env python3
"""Writes the word forms a Hunspell dictionary's affix rules make of the stems a language
already knows, for the dictionary builder's --forms.

    hunspell_forms.py --hunspell /usr/share/hunspell/es_ES --words words-es.txt \
        --corpus-dir corpus-es --output forms-es.txt

The system word lists of Spanish, Italian and English hold few inflected forms (the Spanish
one lacks most verb forms: "conocimos", "dejándole"), so correct text that Hunspell accepts
would be flagged. This expands the affixes of every stem of the Hunspell dictionary whose
own spelling the word list or the corpus knows, like Hunspell's "unmunch": each suffix and
prefix whose condition the stem meets, prefixes across suffixes where both allow it, and one
further suffix where a suffix's continuation class names one. Italian's elided articles
("dell'", "l'") are prefixes there; the spelling check takes them apart itself, so they are
not put before every form. Stems known to neither are
left out, which bounds the list to the language's own vocabulary; their stems alone (names
such as "Umbria", "Guadalquivir") are written. The builder takes a form
only when Hunspell accepts it as written, so a rule this reads too loosely admits nothing
wrong. The output is code page 1252, one form a line, sorted, without the word list's own
words; forms with characters outside code page 1252 are left out.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import textclean  # noqa: E402


class Affix:
    __slots__ = ("strip", "add", "flags", "condition")

    def __init__(self, strip, add, flags, condition):
        self.strip = strip
        self.add = add
        self.flags = flags
        self.condition = condition


def split_flags(text, kind):
    if not text:
        return []
    if kind == "long":
        return [text[i:i + 2] for i in range(0, len(text) - 1, 2)]
    if kind == "num":
        return [f for f in text.split(",") if f]
    return list(text)  # one character a flag ("UTF-8" and the default of these files)


def condition_regex(condition, suffix):
    if condition in ("", "."):
        return None
    try:
        return re.compile(("(?:%s)$" if suffix else "^(?:%s)") % condition)
    except re.error:
        return re.compile(r"(?!)")  # a condition this cannot read matches nothing


def read_aff(path):
    """(flag kind, {flag: (is suffix, cross product, [Affix])})."""
    kind = "char"
    classes = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for line in lines:
        parts = line.split()
        if len(parts) >= 2 and parts[0] == "FLAG":
            kind = parts[1]
    pending = {}
    for line in lines:
        parts = line.split()
        if len(parts) < 4 or parts[0] not in ("SFX", "PFX"):
            continue
        suffix = parts[0] == "SFX"
        flag = parts[1]
        key = (parts[0], flag)
        if key not in pending:
            # The header: flag, cross product, count.
            pending[key] = True
            classes[flag] = (suffix, parts[2] == "Y", [])
            continue
        strip = "" if parts[2] == "0" else parts[2]
        add, _, cont = parts[3].partition("/")
        add = "" if add == "0" else add
        condition = parts[4] if len(parts) > 4 else "."
        classes[flag][2].append(Affix(strip, add, split_flags(cont, kind),
                                      condition_regex(condition, suffix)))
    return kind, classes


def read_dic(path, kind):
    """(stem, [flags]) pairs."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for line in lines[1:]:
        entry = line.split("\t", 1)[0].strip()
        if not entry or entry.startswith("/"):
            continue
        entry = entry.split(" ", 1)[0]
        stem, _, flags = entry.replace("\\/", "\x00").partition("/")
        stem = stem.replace("\x00", "/")
        if stem:
            yield stem, split_flags(flags, kind)


def apply(word, affix, suffix):
    if suffix:
        if affix.strip and not word.endswith(affix.strip):
            return None
        if affix.condition is not None and not affix.condition.search(word):
            return None
        return word[:len(word) - len(affix.strip)] + affix.add
    if affix.strip and not word.startswith(affix.strip):
        return None
    if affix.condition is not None and not affix.condition.search(word):
        return None
    return affix.add + word[len(affix.strip):]


def forms_of(stem, flags, classes):
    out = set()
    suffixed = []  # (form, cross product allowed)
    for flag in flags:
        entry = classes.get(flag)
        if entry is None or not entry[0]:
            continue
        _suffix, cross, affixes = entry
        for affix in affixes:
            form = apply(stem, affix, True)
            if not form:
                continue
            out.add(form)
            suffixed.append((form, cross))
            for flag2 in affix.flags:  # twofold suffixes
                entry2 = classes.get(flag2)
                if entry2 is None or not entry2[0]:
                    continue
                for affix2 in entry2[2]:
                    form2 = apply(form, affix2, True)
                    if form2:
                        out.add(form2)
    for flag in flags:
        entry = classes.get(flag)
        if entry is None or entry[0]:
            continue
        _suffix, cross, affixes = entry
        for affix in affixes:
            if "'" in affix.add or "’" in affix.add:
                continue  # an elided article: the spelling check takes it apart itself
            form = apply(stem, affix, False)
            if form:
                out.add(form)
            if cross:
                for base, base_cross in suffixed:
                    if base_cross:
                        form = apply(base, affix, False)
                        if form:
                            out.add(form)
    return out


# Forms left out per dictionary. Italian's rules put every pair of enclitic pronouns after every
# infinitive, gerund, participle and imperative ("ammortizzatetela", "salutatagliele"): 800,000
# of its 1.3 million forms, which made the Italian dictionary load twenty times slower, for a
# dozen words of the held-out text (out of 16,000).
_LEAVE_OUT = {
    "it_IT": re.compile(r"(?:me|te|ce|ve|se|glie)(?:lo|la|li|le|ne)$"),
}


_WORD_RE = re.compile(r"[^\W\d_]+(?:['’-][^\W\d_]+)*")


def corpus_words(folder):
    words = set()
    if not folder or not os.path.isdir(folder):
        return words
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="cp1252", errors="replace") as f:
            for match in _WORD_RE.finditer(f.read()):
                words.add(match.group(0).lower())
    return words


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hunspell", required=True, help="the dictionary without its extension")
    parser.add_argument("--words", required=True, help="the builder's word list (code page 1252)")
    parser.add_argument("--corpus-dir", help="the corpus files of the language (code page 1252)")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    with open(args.words, encoding="cp1252", errors="replace") as f:
        listed = set(f.read().split("\n"))
    known = {w.lower() for w in listed} | corpus_words(args.corpus_dir)
    kind, classes = read_aff(args.hunspell + ".aff")
    leave_out = _LEAVE_OUT.get(os.path.basename(args.hunspell))
    forms = set()
    stems = 0
    for stem, flags in read_dic(args.hunspell + ".dic", kind):
        forms.add(stem)
        if stem.lower() not in known:
            continue
        stems += 1
        forms.update(f for f in forms_of(stem, flags, classes) if not (leave_out and leave_out.search(f)))
    kept = sorted({textclean.to_cp1252(f) for f in forms if f.lower() not in known} - {None})
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as out:
        for form in kept:
            out.write(form + b"\n")
    os.replace(tmp, args.output)
    print("forms %s: %d known stems expanded; %d stems and forms the word list and corpus lack"
          % (os.path.basename(args.hunspell), stems, len(kept)), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
