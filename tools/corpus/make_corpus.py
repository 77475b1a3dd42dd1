#!/usr/bin/env python3
"""Writes the sentence corpus of one language for the dictionary builder.

    make_corpus.py --language de --unpacked DIR --output corpus-de.txt
    make_corpus.py --language de --unpacked DIR --output-dir corpus-de

DIR holds the unpacked Debian data packages, one folder per package (see
fetch_sources.sh). The output is code page 1252 text, one sentence per line,
without duplicates. With --output-dir each source gets a file of its own,
numbered in source order (01-fortunes.txt, ...), so that the dictionary
builder can tell how many sentences each source loses to its word check.
A summary goes to stderr.
"""

import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sources  # noqa: E402
import textclean  # noqa: E402


def build_corpus(lang, unpacked_root, fortune_root):
    """(sentences, per_source): the sentences in source order and, per source label, how
    many of them it gave."""
    seen = set()
    sentences = []
    per_source = collections.OrderedDict()
    for reader, path in sources.source_files(lang, unpacked_root, fortune_root):
        label = _source_label(path, unpacked_root, fortune_root)
        kept = per_source.setdefault(label, 0)
        for paragraph in reader(path):
            for sentence in textclean.clean_paragraph(paragraph, lang):
                if sentence in seen:
                    continue
                seen.add(sentence)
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
        _write_lines(os.path.join(folder, "%02d-%s.txt" % (number, label)), sentences[start:start + count])
        start += count


def _source_label(path, unpacked_root, fortune_root):
    if path.startswith(fortune_root):
        return "fortunes"
    rel = os.path.relpath(path, unpacked_root)
    return rel.split(os.sep, 1)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--language", required=True, choices=textclean.LANGUAGES)
    parser.add_argument("--unpacked", required=True, help="folder of unpacked data packages")
    parser.add_argument("--fortunes", default=sources.FORTUNE_ROOT, help="fortune folder")
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--output", help="one file for all sources")
    target.add_argument("--output-dir", help="a folder with one file per source")
    args = parser.parse_args()

    sentences, per_source = build_corpus(args.language, args.unpacked, args.fortunes)
    if not sentences:
        print("make_corpus: no sentences for %s (are the sources unpacked in %s?)"
              % (args.language, args.unpacked), file=sys.stderr)
        return 1

    if args.output_dir:
        write_per_source(args.output_dir, sentences, per_source)
    else:
        _write_lines(args.output, sentences)
    words = sum(sentence.count(" ") + 1 for sentence in sentences)

    detail = ", ".join("%s %d" % item for item in per_source.items())
    print("corpus %s: %d sentences, %d words (%s)" % (args.language, len(sentences), words, detail),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
