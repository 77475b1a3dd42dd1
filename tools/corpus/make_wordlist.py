#!/usr/bin/env python3
"""Converts a system word list (/usr/share/dict) to the builder's input.

    make_wordlist.py --input /usr/share/dict/ngerman --output words-de.txt

The input is UTF-8 (or ISO-8859-1 for old lists), one word per line. The
output is code page 1252, one display form per line, NFC, in input order
without exact duplicates. Entries that are empty, contain white space or
control characters, or have a character outside code page 1252 are left out
(counted on stderr). Case variants stay: the builder decides between them.
"""

import argparse
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import textclean  # noqa: E402


def decode_list(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


def convert(text):
    """(list of cp1252 byte strings, number of dropped entries)."""
    kept = []
    seen = set()
    dropped = 0
    for line in text.split("\n"):
        word = unicodedata.normalize("NFC", line.strip())
        if not word or word.startswith("#"):
            continue
        if any(c.isspace() or unicodedata.category(c).startswith("C") for c in word):
            dropped += 1
            continue
        encoded = textclean.to_cp1252(word)
        if encoded is None:
            dropped += 1
            continue
        if encoded in seen:
            continue
        seen.add(encoded)
        kept.append(encoded)
    return kept, dropped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    with open(args.input, "rb") as f:
        words, dropped = convert(decode_list(f.read()))
    if not words:
        print("make_wordlist: %s holds no usable words" % args.input, file=sys.stderr)
        return 1
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as out:
        for word in words:
            out.write(word + b"\n")
    os.replace(tmp, args.output)
    print("word list %s: %d words, %d dropped" % (os.path.basename(args.input), len(words), dropped),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
