#!/usr/bin/env python3
"""Writes the sentence corpus of one language for the dictionary builder.

    make_corpus.py --language de --unpacked DIR --output corpus-de.txt
    make_corpus.py --language de --unpacked DIR --output-dir corpus-de

DIR holds the unpacked Debian data packages, one folder per package (see
fetch_sources.sh). The output is code page 1252 text, one sentence per line,
without duplicates. With --output-dir each source gets a file of its own,
numbered in source order (01-fortunes.txt, ...), so that the dictionary
builder can tell how many sentences each source loses to its word check.
Everyday sources (conversation, stories) are written EVERYDAY_WEIGHT times,
the few business letters LETTER_WEIGHT times, so that the manuals' many
sentences do not drown them. A few sentences
of every source are held out of the corpus (chosen by a hash of the sentence,
so a sentence that occurs twice is held out both times) and written to the
folder "heldout" beside the source files: everyday.txt and manuals.txt, the
texts the benchmarks type and check, never trained on.
A summary goes to stderr.
"""

import argparse
import collections
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sources  # noqa: E402
import textclean  # noqa: E402


# Everyday text is the smaller part of the sources; each of its sentences counts this many
# times, which gives it about half of the words of each language's corpus (45 % in French to
# 64 % in English). Three times gave the bar hardly more on held-out everyday text (under one
# point of saved letters) but made the German dictionary slower to load and worse on the
# manuals.
EVERYDAY_WEIGHT = 2
# The letters of the office suite's AutoText are a few hundred words per language against a
# million of other everyday text, and the only business letters of the sources: each of their
# sentences counts this many times, so that "Ihre Anfrage", "unser Angebot" or "Ihre Bestellung"
# are proposed in a letter.
LETTER_WEIGHT = 20
# One sentence in this many is held out of an everyday source, one in MANUAL_HOLD_OUT of a manual.
EVERYDAY_HOLD_OUT = 25
MANUAL_HOLD_OUT = 100


def held_out(sentence, every):
    return zlib.crc32(sentence.encode("utf-8")) % every == 0


def build_corpus(lang, unpacked_root, fortune_root, heldout=None):
    """(sentences, per_source): the sentences in source order and, per source label, how
    many of them it gave. With heldout (a dict) the held-out sentences are left out and
    collected there under "everyday" and "manuals"."""
    seen = set()
    sentences = []
    per_source = collections.OrderedDict()
    for reader, path in sources.source_files(lang, unpacked_root, fortune_root):
        label = sources.source_label(path, unpacked_root, fortune_root)
        everyday = label in sources.EVERYDAY_SOURCES
        kept = per_source.setdefault(label, 0)
        formulas = getattr(reader, "keeps_letter_formulas", False)
        for paragraph in reader(path):
            cleaned = textclean.clean_paragraph(paragraph, lang)
            if not cleaned and formulas:
                formula = sources.letter_formula(textclean.normalize(paragraph))
                cleaned = [formula] if formula and textclean.fits_cp1252(formula) else []
            for sentence in cleaned:
                if sentence in seen:
                    continue
                seen.add(sentence)
                if heldout is not None and held_out(sentence, EVERYDAY_HOLD_OUT if everyday else MANUAL_HOLD_OUT):
                    heldout.setdefault("everyday" if everyday else "manuals", []).append(sentence)
                    continue
                sentences.append(sentence)
                kept += 1
        per_source[label] = kept
    return sentences, per_source


def _write_lines(path, sentences):
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        for sentence in sentences:
            out.write(sentence.encode("cp1252") + b"\n")
    os.replace(tmp, path)


def write_per_source(folder, sentences, per_source):
    """One file per source that gave sentences, numbered in source order; files of an
    earlier run are replaced."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(".txt"):
            os.remove(os.path.join(folder, name))
    start = 0
    number = 0
    for label, count in per_source.items():
        if count == 0:
            continue
        number += 1
        lines = sentences[start:start + count]
        if label in sources.EVERYDAY_SOURCES:
            weight = LETTER_WEIGHT if label in sources.LETTER_SOURCES else EVERYDAY_WEIGHT
            lines = [line for line in lines for _ in range(weight)]
        _write_lines(os.path.join(folder, "%02d-%s.txt" % (number, label)), lines)
        start += count


def write_held_out(folder, heldout):
    os.makedirs(folder, exist_ok=True)
    for kind in ("everyday", "manuals"):
        _write_lines(os.path.join(folder, kind + ".txt"), heldout.get(kind, []))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--language", required=True, choices=textclean.LANGUAGES)
    parser.add_argument("--unpacked", required=True, help="folder of unpacked data packages")
    parser.add_argument("--fortunes", default=sources.FORTUNE_ROOT, help="fortune folder")
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--output", help="one file for all sources")
    target.add_argument("--output-dir", help="a folder with one file per source")
    args = parser.parse_args()

    heldout = {} if args.output_dir else None
    sentences, per_source = build_corpus(args.language, args.unpacked, args.fortunes, heldout)
    if not sentences:
        print("make_corpus: no sentences for %s (are the sources unpacked in %s?)"
              % (args.language, args.unpacked), file=sys.stderr)
        return 1

    if args.output_dir:
        write_per_source(args.output_dir, sentences, per_source)
        write_held_out(os.path.join(args.output_dir, "heldout"), heldout)
    else:
        _write_lines(args.output, sentences)
    words = sum(sentence.count(" ") + 1 for sentence in sentences)

    detail = ", ".join("%s %d" % item for item in per_source.items())
    print("corpus %s: %d sentences, %d words (%s)" % (args.language, len(sentences), words, detail),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
