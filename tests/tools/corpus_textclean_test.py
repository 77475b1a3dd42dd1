#!/usr/bin/env python3
"""Checks of the corpus and word-list cleaning for the default dictionaries."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "corpus"))

import hunspell_forms  # noqa: E402
import make_corpus  # noqa: E402
import make_wordlist  # noqa: E402
import sources  # noqa: E402
import textclean  # noqa: E402


class NormalizeTest(unittest.TestCase):
    def test_table(self):
        cases = [
            ("Mu\u0308ller", "Müller"),  # decomposed umlaut
            ("\u0093Zitat\u0094", "\u201cZitat\u201d"),  # cp1252 quotes read as Latin-1
            ("a\u00a0b\u202fc", "a b c"),
            ("Silben\u00adtrennung", "Silbentrennung"),
            ("Datei \u2192 Öffnen", "Datei \u2013 Öffnen"),
            ("Imagen \u25b8 Modo", "Imagen \u2013 Modo"),
            ("Wie im Buch[12] steht [WKPD-CA].", "Wie im Buch steht."),
            ("in der Hilfe zu Writer .", "in der Hilfe zu Writer."),
            ("  viel \t\n Platz  ", "viel Platz"),
            ("\ufb01nden", "finden"),
        ]
        for raw, expected in cases:
            self.assertEqual(textclean.normalize(raw), expected, raw)


class JoinLinesTest(unittest.TestCase):
    def test_table(self):
        cases = [
            (["Die Silben-", "trennung klappt."], "Die Silbentrennung klappt."),
            (["Ein-", "und Ausgang"], "Ein- und Ausgang"),
            (["Erste Zeile", "  zweite Zeile  "], "Erste Zeile zweite Zeile"),
            (["Wort-", "Anfang"], "Wort- Anfang"),
            (["", "allein", ""], "allein"),
        ]
        for lines, expected in cases:
            self.assertEqual(textclean.join_lines(lines), expected, lines)


class SentenceTest(unittest.TestCase):
    def test_split(self):
        cases = [
            ("de", "Das ist z.B. gut. Am 3. Oktober kommt er. Ende!",
             ["Das ist z.B. gut.", "Am 3. Oktober kommt er.", "Ende!"]),
            ("en", "Ask Dr. Smith. He knows. (Really.) Yes?",
             ["Ask Dr. Smith.", "He knows.", "(Really.)", "Yes?"]),
            ("es", "¿Qué pasa? ¡Nada! Bien.", ["¿Qué pasa?", "¡Nada!", "Bien."]),
            ("de", "Kein Ende in Sicht", ["Kein Ende in Sicht"]),
        ]
        for lang, paragraph, expected in cases:
            self.assertEqual(textclean.split_sentences(paragraph, lang), expected, paragraph)

    def test_clean_paragraph(self):
        cases = [
            ("de", "Klicken Sie auf die Schaltfläche, um den Text zu speichern.",
             ["Klicken Sie auf die Schaltfläche, um den Text zu speichern."]),
            # an untranslated English paragraph in a German source, down to its
            # short sentences that tell nothing by themselves
            ("de", "Press Enter. The text is then written to the disk and closed.", []),
            # the sentence with a character outside the code page goes, its neighbour stays
            ("de", "Das Zeichen 中 fehlt hier. Der Rest ist gut.", ["Der Rest ist gut."]),
            ("de", "x = foo(bar);", []),
            ("de", "Die Datei /etc/fstab.", []),
            ("de", "Siehe https://www.debian.org/ für mehr.", []),
            ("de", "Starten Sie dpkg mit der Option --force-all neu.", []),
            ("de", "- Ein Punkt in einer Liste ist auch ein Satz.",
             ["Ein Punkt in einer Liste ist auch ein Satz."]),
            ("de", "In derPresse stand es anders.", ["In der Presse stand es anders."]),
            ("de", "Oh Gott, *Du* schreibst es wirklich.", ["Oh Gott, Du schreibst es wirklich."]),
            ("de", "length: Die Länge der Zeichenfolge.", ["Die Länge der Zeichenfolge."]),
            ("de", "Abbildung 16.11.", []),
            ("de", "WEITERE SCHRITTE UND MEHR ZUM THEMA.", []),
            ("de", "Übrigens!", ["Übrigens!"]),
            ("de", "Eigenschaften für den Befehl Zusammensetzen",
             ["Eigenschaften für den Befehl Zusammensetzen"]),
            ("de", "Zusammensetzen", []),
            # elided articles and words the Romance languages share
            ("fr", "Il a présenté son modèle en 1968, lors d'une foire à Orange, en Californie.",
             ["Il a présenté son modèle en 1968, lors d'une foire à Orange, en Californie."]),
            ("es", "Si pulsa sobre uno blanco, lo añade al punteado.",
             ["Si pulsa sobre uno blanco, lo añade al punteado."]),
            ("en", "What's the matter? It's John's car.", ["What's the matter?", "It's John's car."]),
        ]
        for lang, paragraph, expected in cases:
            self.assertEqual(textclean.clean_paragraph(paragraph, lang), expected, paragraph)


class HtmlTest(unittest.TestCase):
    def test_table(self):
        cases = [
            ("<p>Erste <b>fette</b>Zeile</p><p>Zweite</p>", ["Erste fetteZeile", "Zweite"]),
            ("<table><tr><td>Eins</td><td>Zwei</td></tr></table>", ["Eins", "Zwei"]),
            ("<p>Ende<br/>Anfang</p>", ["Ende", "Anfang"]),
            ("<p>Symbol<img src='a.png'/>klicken</p>", ["Symbol klicken"]),
            ("<head><title>T</title></head><p>Text</p><script>var x;</script>", ["Text"]),
            ("<p>Vor</p><pre>code here</pre><p>Nach</p>", ["Vor", "Nach"]),
            ('<div class="navheader"><p>Weiter</p><div><p>x</p></div></div><p>Inhalt</p>',
             ["Inhalt"]),
            ('<p>Wählen Sie <span class="switchinline"><span hidden="true" class="MAC">Mac</span>'
             '<span hidden="true" id="defaultx">Extras</span></span> aus.</p>',
             ["Wählen Sie Extras aus."]),
            ("<p>A &amp; B &lt;C&gt;</p>", ["A & B <C>"]),
        ]
        for page, expected in cases:
            got = [textclean.normalize(p) for p in sources.html_paragraphs(page)]
            self.assertEqual([p for p in got if p], expected, page)


class FileReaderTest(unittest.TestCase):
    def _write(self, data):
        handle, path = tempfile.mkstemp()
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        self.addCleanup(os.remove, path)
        return path

    def test_fortunes(self):
        path = self._write(
            "Ein langer Satz, der am Rand\numbrochen wurde.\n\t-- Jemand\n%\n"
            "<nick> Hallo Welt.\n<other> Tschüss.\n%\n".encode("utf-8"))
        self.assertEqual(list(sources.paragraphs_from_fortune_file(path)),
                         ["Ein langer Satz, der am Rand umbrochen wurde.", "Hallo Welt.",
                          "Tschüss."])

    def test_latin1_file(self):
        path = self._write("Grüße aus Köln.\n".encode("latin-1"))
        self.assertEqual(list(sources.paragraphs_from_plain_file(path)), ["Grüße aus Köln."])

    def test_plain_wrapped_and_long_lines(self):
        wrapped = self._write(b"Erste Zeile\nzweite Zeile.\n\nNeuer Absatz.\n")
        self.assertEqual(list(sources.paragraphs_from_plain_file(wrapped)),
                         ["Erste Zeile zweite Zeile.", "Neuer Absatz."])
        long_line = "Wort " * 40
        lines = self._write((long_line + "\n" + long_line + "\n").encode("ascii"))
        self.assertEqual(len(list(sources.paragraphs_from_plain_file(lines))), 2)


class ManPageTest(unittest.TestCase):
    def test_running_text_only(self):
        import gzip
        page = (
            '.\\" Kommentar\n'
            ".TH LS 1\n"
            ".SH BESCHREIBUNG\n"
            "Listet \\fBDateien\\fP auf, die \\(Bqsichtbar\\(rq sind.\n"
            ".BR ls (1)\n"
            "zeigt mehr\\-oder weniger.\n"
            ".TP\n"
            ".B \\-a\n"
            "Auch versteckte Dateien zeigen.\n"
            ".nf\n"
            "ls \\-la /tmp\n"
            ".fi\n"
            ".PP\n"
            "Ende.\n"
        )
        handle, path = tempfile.mkstemp(suffix=".1.gz")
        with os.fdopen(handle, "wb") as f:
            f.write(gzip.compress(page.encode("utf-8")))
        self.addCleanup(os.remove, path)
        self.assertEqual(list(sources.paragraphs_from_man_file(path)), [
            "Listet Dateien auf, die \u201esichtbar\u201d sind. ls(1) zeigt mehr-oder weniger.",
            "Auch versteckte Dateien zeigen.",
            "Ende.",
        ])


def _write_mo(path, pairs):
    """A compiled gettext catalogue (little-endian) of (message id, message) pairs."""
    ids = [original.encode("utf-8") for original, _translation in pairs]
    strs = [translation.encode("utf-8") for _original, translation in pairs]
    count = len(pairs)
    table = 28
    data_start = table + 16 * count
    blob = b""
    id_entries, str_entries = [], []
    for text in ids:
        id_entries.append((len(text), data_start + len(blob)))
        blob += text + b"\0"
    for text in strs:
        str_entries.append((len(text), data_start + len(blob)))
        blob += text + b"\0"
    header = struct.pack("<7I", 0x950412de, 0, count, table, table + 8 * count, 0, 0)
    entries = b"".join(struct.pack("<2I", *e) for e in id_entries + str_entries)
    with open(path, "wb") as f:
        f.write(header + entries + blob)


class EverydaySourcesTest(unittest.TestCase):
    def test_phrase_dictionary_sides(self):
        text = ("# Version 1.9\n"
                "Anfrage {f} | telefonische Anfrage | Vielen Dank f\u00fcr Ihre Anfrage [adm.]. :: "
                "enquiry | telephone enquiry | Thank you for your enquiry.\n"
                "jdm. etw. schicken | Er schickt uns etw. | Wir senden (Ihnen) das Angebot. "
                ":: to send sb. sth. | He sends us sth. | We send (you) the offer.\n")
        handle, path = tempfile.mkstemp(suffix=".txt")
        with os.fdopen(handle, "wb") as f:
            f.write(text.encode("utf-8"))
        self.addCleanup(os.remove, path)
        # Only the example sentences, their grammar notes removed; none with placeholders.
        self.assertEqual(list(sources.paragraphs_from_trans_file(path, "de")),
                         ["Vielen Dank f\u00fcr Ihre Anfrage.", "Wir senden das Angebot."])
        self.assertEqual(list(sources.paragraphs_from_trans_file(path, "en")),
                         ["Thank you for your enquiry.", "We send the offer."])

    def test_autotext_letters(self):
        handle, path = tempfile.mkstemp(suffix=".bau")
        os.close(handle)
        self.addCleanup(os.remove, path)
        import zipfile
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("BlockList.xml",
                       '<block-list:block-list><block-list:block block-list:abbreviated-name="AF" '
                       'block-list:package-name="AF" block-list:name="Anfrage"/>'
                       '<block-list:block block-list:abbreviated-name="LO" block-list:package-name="LO" '
                       'block-list:name="Lorem Ipsum"/>'
                       '<block-list:block block-list:abbreviated-name="AG" block-list:package-name="AG" '
                       'block-list:name="Angebot"/></block-list:block-list>')
            # A plain entry is one XML file named like its folder, a formatted one content.xml.
            z.writestr("AF/AF.xml", '<office:body><text:p>Vielen Dank für Ihre Anfrage vom '
                                    '&lt;placeholder:"21. November":"Platzhalter"&gt;.</text:p>'
                                    '<text:p/></office:body>')
            z.writestr("LO/LO.xml", "<text:p>Lorem ipsum dolor sit amet.</text:p>")
            z.writestr("AG/content.xml", '<text:p text:style-name="P1">Wir danken <text:span>'
                                         'Ihnen</text:span><text:s/>für &lt;field:company&gt;'
                                         ' Ihr Interesse.</text:p>')
        # The sample text of a placeholder stays, a field goes; filler text is left out.
        self.assertEqual(list(sources.paragraphs_from_autotext_file(path)),
                         ["Vielen Dank für Ihre Anfrage vom 21. November.",
                          "Wir danken Ihnen für  Ihr Interesse."])
        # A damaged archive gives nothing.
        with open(path, "wb") as f:
            f.write(b"PK no zip")
        self.assertEqual(list(sources.paragraphs_from_autotext_file(path)), [])

    def test_letter_formulas(self):
        # Salutations and closings stay as lines of their own, ended as sentences; captions
        # and numbers do not.
        cases = [
            ("Sehr geehrte Damen und Herren,", "Sehr geehrte Damen und Herren."),
            ("Mit  freundlichen Gr\u00fc\u00dfen", "Mit freundlichen Gr\u00fc\u00dfen."),
            ("Yours faithfully", "Yours faithfully."),
            ("CONFIDENTIAL", None),
            ("Tel.: (098) 123 45 67", None),
            ("mit freundlichen Gr\u00fc\u00dfen", None),
            ("Subject:", None),
        ]
        for text, expected in cases:
            self.assertEqual(sources.letter_formula(text), expected, text)

    def test_game_catalogue(self):
        handle, path = tempfile.mkstemp(suffix=".mo")
        os.close(handle)
        self.addCleanup(os.remove, path)
        _write_mo(path, [
            ("", "Project-Id-Version: x\n"),
            ("Go <b>now</b>!\n\nWe wait.", "Geh <b>jetzt</b>!\n\nWir warten."),
            ("menu\x04Close", "Schließen"),
            ("One orc\x00Many orcs", "Ein Ork\x00Viele Orks"),
        ])
        self.assertEqual(list(sources.paragraphs_from_mo_file(path)),
                         ["Geh jetzt!", "Wir warten.", "Schließen", "Ein Ork"])
        self.assertEqual(list(sources.paragraphs_from_mo_file(path, original=True)),
                         ["Go now!", "We wait.", "Close", "One orc"])
        # A file that is no catalogue gives nothing.
        with open(path, "wb") as f:
            f.write(b"not a catalogue at all, but long enough")
        self.assertEqual(list(sources.paragraphs_from_mo_file(path)), [])

    def test_held_out_sentences_never_train(self):
        sentences = ["Satz Nummer %d ist hier." % i for i in range(400)]
        chosen = [s for s in sentences if make_corpus.held_out(s, make_corpus.EVERYDAY_HOLD_OUT)]
        # About one in 25, and the same ones every time.
        self.assertTrue(5 <= len(chosen) <= 40, len(chosen))
        self.assertEqual(chosen, [s for s in sentences if make_corpus.held_out(s, make_corpus.EVERYDAY_HOLD_OUT)])


class WordListTest(unittest.TestCase):
    def test_convert(self):
        text = "Apfel\nÄpfel\nA\u0308pfel\napfel\n中文\nzwei Wörter\n\n# Kommentar\nœuvre\n"
        words, dropped = make_wordlist.convert(text)
        self.assertEqual(words, ["Apfel".encode("cp1252"), "Äpfel".encode("cp1252"),
                                 b"apfel", "œuvre".encode("cp1252")])
        self.assertEqual(dropped, 2)

    def test_decode_falls_back_to_latin1(self):
        self.assertEqual(make_wordlist.decode_list("Straße".encode("latin-1")), "Straße")



class HunspellFormsTest(unittest.TestCase):
    AFF = "\n".join([
        "SET UTF-8",
        "FLAG long",
        "SFX Aa Y 2",
        "SFX Aa ar amos/Bb ar",
        "SFX Aa ar é [^c]ar",
        "SFX Bb Y 1",
        "SFX Bb 0 lo .",
        "PFX Cc Y 1",
        "PFX Cc 0 re .",
        "PFX Dd Y 1",
        "PFX Dd 0 l' .",
        "",
    ])
    DIC = "3\ncantar/AaCcDd\nsacar/Aa\nDuero\n"

    def forms(self, words, corpus=None):
        with tempfile.TemporaryDirectory() as folder:
            prefix = os.path.join(folder, "xx")
            with open(prefix + ".aff", "w", encoding="utf-8") as f:
                f.write(self.AFF)
            with open(prefix + ".dic", "w", encoding="utf-8") as f:
                f.write(self.DIC)
            with open(os.path.join(folder, "words.txt"), "wb") as f:
                f.write("\n".join(words).encode("cp1252"))
            corpus_dir = os.path.join(folder, "corpus")
            os.makedirs(corpus_dir)
            with open(os.path.join(corpus_dir, "01-x.txt"), "wb") as f:
                f.write((corpus or "").encode("cp1252"))
            out = os.path.join(folder, "forms.txt")
            argv = sys.argv
            sys.argv = ["hunspell_forms.py", "--hunspell", prefix, "--words",
                        os.path.join(folder, "words.txt"), "--corpus-dir", corpus_dir, "--output", out]
            try:
                self.assertEqual(hunspell_forms.main(), 0)
            finally:
                sys.argv = argv
            with open(out, "rb") as f:
                return set(f.read().decode("cp1252").split())

    def test_known_stems_are_expanded_by_their_rules(self):
        forms = self.forms(["cantar"])
        # Suffixes, a suffix's continuation class, a prefix across the suffixes; no elided
        # article before the forms; the stems themselves, and no form the word list has.
        for form in ("cantamos", "cantamoslo", "canté", "recantar", "recantamos", "Duero", "sacar"):
            self.assertIn(form, forms)
        for form in ("cantar", "l'cantar", "l'cantamos"):
            self.assertNotIn(form, forms)

    def test_conditions_and_unknown_stems(self):
        # "sacar" is known only to the corpus here; its "é" rule needs no "c" before "ar".
        forms = self.forms(["cantar"], corpus="Vamos a sacar fotos.")
        self.assertIn("sacamos", forms)
        self.assertNotIn("sacé", forms)
        # A stem neither list knows gives itself but no forms.
        self.assertNotIn("sacamos", self.forms(["cantar"]))

if __name__ == "__main__":
    unittest.main()
