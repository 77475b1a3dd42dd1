"""Readers that turn the unpacked Debian data packages into paragraphs of text.

Each reader yields paragraphs (str, one paragraph of running text, not yet
cleaned). Help pages lose their markup here, manual pages their troff requests
and escapes; fortunes and training texts get their hard-wrapped lines joined.
"""

import gzip
import html
import html.parser
import os
import re
import zipfile

from textclean import join_lines

# Elements whose content is never running text.
_SKIP_TAGS = {
    "head", "script", "style", "noscript", "pre", "nav", "header", "footer", "aside",
    "svg", "math", "select", "button", "textarea", "template", "object", "iframe",
    "kbd", "samp",
}
# Page furniture of the DocBook and help generators.
_SKIP_CLASSES = {
    "navheader", "navfooter", "toc", "breadcrumbs", "docnav", "index", "programlisting",
    "screen", "synopsis", "cmdsynopsis", "funcsynopsis", "literallayout", "address",
    "legalnotice", "revhistory", "author", "authorgroup", "othercredit", "copyright",
    "bookmark_search", "lo-logo", "relatedtopics", "mediaobject", "indexterm",
}
# Elements that end one piece of text and start the next. Removing their tags
# must not glue the last word of one block to the first of the next.
_BLOCK_TAGS = {
    "p", "div", "li", "ul", "ol", "dl", "dt", "dd", "h1", "h2", "h3", "h4", "h5", "h6",
    "table", "thead", "tbody", "tfoot", "tr", "td", "th", "caption", "blockquote",
    "section", "article", "main", "figure", "figcaption", "br", "hr", "title", "body",
    "html", "form", "fieldset", "legend", "details", "summary", "center",
    "option",
}
_VOID_TAGS = {"br", "hr", "img", "input", "meta", "link", "area", "base", "col", "embed",
              "source", "track", "wbr", "param"}


class _TextExtractor(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self._buffer = []
        self._skip_tag = None
        self._skip_depth = 0

    def _flush(self):
        if self._buffer:
            text = "".join(self._buffer)
            self._buffer = []
            if text.strip():
                self.paragraphs.append(text)

    @staticmethod
    def _should_skip(tag, attrs):
        if tag in _SKIP_TAGS:
            return True
        attributes = dict(attrs)
        if "hidden" in attributes:
            # The office suite's help hides every variant of a passage that
            # differs per platform or module and lets a script show one; the
            # variant whose id starts with "default" is the one for us.
            return not (attributes.get("id") or "").startswith("default")
        for name, value in attrs:
            if name == "class" and value and _SKIP_CLASSES.intersection(value.split()):
                return True
            if name == "style" and value and "display:none" in value.replace(" ", ""):
                return True
        return False

    def handle_starttag(self, tag, attrs):
        if self._skip_tag is not None:
            if tag == self._skip_tag:
                self._skip_depth += 1
            return
        if tag in _BLOCK_TAGS:
            self._flush()
        elif tag == "img":
            # An inline icon stands for a word; keep its neighbours apart.
            self._buffer.append(" ")
        if tag not in _VOID_TAGS and self._should_skip(tag, attrs):
            self._skip_tag = tag
            self._skip_depth = 1

    def handle_startendtag(self, tag, attrs):
        if self._skip_tag is None:
            if tag in _BLOCK_TAGS:
                self._flush()
            elif tag == "img":
                self._buffer.append(" ")

    def handle_endtag(self, tag):
        if self._skip_tag is not None:
            if tag == self._skip_tag:
                self._skip_depth -= 1
                if self._skip_depth == 0:
                    self._skip_tag = None
            return
        if tag in _BLOCK_TAGS:
            self._flush()

    def handle_data(self, data):
        if self._skip_tag is None:
            self._buffer.append(data)

    def close(self):
        super().close()
        self._flush()


def html_paragraphs(data):
    """The text blocks of one HTML or XHTML page, markup removed."""
    parser = _TextExtractor()
    parser.feed(data)
    parser.close()
    return parser.paragraphs


def read_text(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def paragraphs_from_html_file(path):
    return html_paragraphs(read_text(path))


_ATTRIBUTION_RE = re.compile(r"^\s*(?:--|―|—|-\s|~)")
# Chat logs quote each speaker as "<nick> text": every line a paragraph.
_CHAT_NICK_RE = re.compile(r"^\s*<[^<>\s]{1,24}>\s*")


def paragraphs_from_fortune_file(path):
    """Fortune cookies: entries separated by "%" lines, hard-wrapped.

    Attribution lines ("-- Author") are dropped; blank lines separate
    paragraphs inside an entry.
    """
    text = read_text(path).replace("\r\n", "\n")
    for entry in re.split(r"^%\s*$", text, flags=re.M):
        block = []
        for line in entry.split("\n"):
            if not line.strip():
                if block:
                    yield join_lines(block)
                    block = []
                continue
            if _ATTRIBUTION_RE.match(line):
                if block:
                    yield join_lines(block)
                    block = []
                continue
            chat = _CHAT_NICK_RE.match(line)
            if chat:
                if block:
                    yield join_lines(block)
                    block = []
                line = line[chat.end():]
            block.append(line)
        if block:
            yield join_lines(block)


def paragraphs_from_plain_file(path):
    """Training texts: either one paragraph per line or hard-wrapped paragraphs
    separated by blank lines; the average line length tells which."""
    text = read_text(path).replace("\r\n", "\n")
    lines = text.split("\n")
    filled = [line for line in lines if line.strip()]
    if not filled:
        return
    if sum(len(line) for line in filled) / len(filled) > 150:
        for line in filled:
            yield line
        return
    block = []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            yield join_lines(block)
            block = []
    if block:
        yield join_lines(block)


# Manual pages: troff source, gzip-compressed.
_MAN_NAMED = {
    "em": "\u2014", "en": "\u2013", "aq": "'", "dq": '"', "lq": "\u201c", "rq": "\u201d",
    "Fo": "\u00ab", "Fc": "\u00bb", "Bq": "\u201e", "bq": "\u201a", "oq": "\u2018",
    "cq": "\u2019", "hy": "-", "ti": "~", "ha": "^", "bu": "\u2022", "co": "\u00a9",
    "rg": "\u00ae", "dg": "\u2020", "mu": "\u00d7", "ss": "\u00df", "a:": "\u00e4",
    "o:": "\u00f6", "u:": "\u00fc", "A:": "\u00c4", "O:": "\u00d6", "U:": "\u00dc",
}
_MAN_ESCAPE_RE = re.compile(
    r"\\(?:f(?:\[[^\]]*\]|\(..|.)|\((..)|\[([^\]]*)\]|\*(?:\(..|\[[^\]]*\]|.)"
    r"|[sS][-+]?\d+|[nN](?:\(..|\[[^\]]*\]|.)|(.))")
# Requests that end a paragraph; the text of a heading or of a list tag is no running text.
_MAN_BREAKS = {"SH", "SS", "PP", "P", "LP", "TP", "IP", "HP", "sp", "br", "RS", "RE", "TH",
               "TQ", "bp", "in", "ti", "SY", "YS", "OP", "UR", "UE", "MT", "ME"}
_MAN_FONT_MACROS = {"B", "I", "SM", "SB", "BR", "RB", "IR", "RI", "BI", "IB"}
_MAN_SKIP_BLOCKS = {"nf": "fi", "EX": "EE", "TS": "TE", "EQ": "EN", "de": ".", "ig": "."}


def _man_unescape(text):
    def replace(m):
        if m.group(0).startswith("\\f") or m.group(0)[1] in "*sSnN":
            return ""
        name = m.group(1) or m.group(2)
        if name is not None:
            return _MAN_NAMED.get(name, "")
        ch = m.group(3)
        return {"-": "-", "e": "\\", "&": "", " ": " ", "~": " ", "0": " ", "|": "", "^": "",
                "%": "", "c": "", "'": "'", "`": "`", ".": "."}.get(ch, "")
    return _MAN_ESCAPE_RE.sub(replace, text)


def _man_arguments(text):
    args = []
    for quoted, plain in re.findall(r'"((?:[^"]|"")*)"?|(\S+)', text):
        args.append(quoted.replace('""', '"') if quoted or not plain else plain)
    return args


def paragraphs_from_man_file(path):
    """The running text of a manual page: paragraphs without headings, list tags, examples
    and tables, the font changes and escapes of troff removed."""
    with open(path, "rb") as f:
        raw = f.read()
    if path.endswith(".gz"):
        raw = gzip.decompress(raw)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")
    block = []
    skip_until = None
    skip_next = False
    for line in text.split("\n"):
        if skip_until is not None:
            if line.startswith("." + skip_until) or (skip_until == "." and line.startswith("..")):
                skip_until = None
            continue
        if line.startswith((".\\\"", "'\\\"", '.\\"', "\\\"")):
            continue
        if line.startswith((".", "'")):
            parts = line[1:].strip().split(None, 1)
            name = parts[0] if parts else ""
            rest = parts[1] if len(parts) > 1 else ""
            if name in _MAN_SKIP_BLOCKS:
                if block:
                    yield join_lines(block)
                    block = []
                skip_until = _MAN_SKIP_BLOCKS[name]
                continue
            if name in _MAN_BREAKS:
                if block:
                    yield join_lines(block)
                    block = []
                skip_next = name in ("TP", "TQ")
                continue
            if name in _MAN_FONT_MACROS and rest:
                args = _man_arguments(rest)
                joiner = " " if name in ("B", "I", "SM", "SB") else ""
                line = joiner.join(args)
            else:
                continue
        if skip_next:
            skip_next = False
            continue
        line = _man_unescape(line)
        if not line.strip():
            if block:
                yield join_lines(block)
                block = []
            continue
        block.append(line)
    if block:
        yield join_lines(block)


# ---------------------------------------------------------------------------
# Where each language's texts are in the unpacked packages

_HELP_DIRS = {
    "de": ("de", "de", "de-DE", "german_DE"),
    "en": ("en-US", "en", "en-US", "english_GB"),
    "fr": ("fr", "fr", "fr-FR", "french_FR"),
    "it": ("it", "it", "it-IT", "italian_IT"),
    "es": ("es", "es", "es-ES", "spanish_ES"),
}
_LIBREOFFICE_PACKAGE = {"de": "de", "en": "en-us", "fr": "fr", "it": "it", "es": "es"}
_GIMP_PACKAGE = {"de": "de", "en": "en", "fr": "fr", "it": "it", "es": "es"}

FORTUNE_ROOT = "/usr/share/games/fortunes"
_FORTUNE_SKIP = {"art", "ascii-art", "asciiart", "banner"}


# Further manuals of one language, where the sources above leave too few sentences whose
# every word is known: package -> folder of its pages and the ending of the page names.
_EXTRA_SOURCES = {
    "de": [
        ("debian-faq-de", "usr/share/doc/debian/FAQ/de", ".html"),
        ("developers-reference-de", "usr/share/developers-reference/de", ".html"),
        ("maint-guide-de", "usr/share/doc/maint-guide-de/html", ".html"),
        ("debian-edu-doc-de", "usr/share/doc/debian-edu-doc-de", "-manual.html"),
        # The manual comes as one big page per book and split into pages; the big pages hold it all.
        ("lilypond-doc-html-de", "usr/share/doc/lilypond/html/Documentation", "big-page.de.html"),
        ("installation-guide-amd64", "usr/share/doc/installation-guide-amd64/de", ".html"),
        ("gnome-user-docs", "usr/share/help/de", ".page"),
        ("manpages-de", "usr/share/man/de", ".gz"),
        ("manpages-de-dev", "usr/share/man/de", ".gz"),
        ("udo-doc-de", "usr/share/doc/udo-doc-de/html", ".html"),
        ("gnucash-docs", "usr/share/doc/gnucash-docs/gnucash-guide-de", ".html"),
        ("gnucash-docs", "usr/share/doc/gnucash-docs/gnucash-help-de", ".html"),
        ("gnome-devel-docs", "usr/share/help/de", ".page"),
        ("evolution-common", "usr/share/help/de", ".page"),
    ],
}


# Everyday text beside the manuals: a writer's letters, mail and stories are not help pages.
# The German-English phrase dictionary of the "ding" program (GPL) holds example sentences of
# business letters and conversation in both languages; the story
# campaigns and unit descriptions of the game Wesnoth (GPL) hold fiction and dialogue, written
# in English and translated into the other four languages.
TRANS_PACKAGE = "trans-de-en"
_TRANS_LANGUAGES = ("de", "en")
WESNOTH_PACKAGES = ["wesnoth-1.16-data"] + ["wesnoth-1.16-" + campaign for campaign in (
    "did", "dm", "dw", "ei", "httt", "l", "low", "nr", "sof", "sota", "sotbe", "thot", "trow", "tsg",
    "ttb", "utbs")]
_WESNOTH_LOCALE = "usr/share/games/wesnoth/1.16/locale"
# Text domains of the game that are interface strings or its own manual, not prose (the
# main domain "wesnoth" is mostly interface).
_WESNOTH_SKIP_DOMAINS = {"wesnoth", "wesnoth-lib", "wesnoth-editor", "wesnoth-help", "wesnoth-tutorial"}
# English is the language the game is written in: its text is the original of the translations
# (the message ids of the German catalogues, which leave out few).
_WESNOTH_LOCALE_OF = {"de": "de", "en": "de", "fr": "fr", "it": "it", "es": "es"}

# Letters: the office suite's AutoText in each language (MPL) holds whole business letters and
# their set phrases, written for the language rather than translated word for word: an inquiry,
# an offer, an order, reminders, job applications, a cancellation, greetings and closings.
# English comes from the British language pack; the American one sits in the suite's 24 MB
# common package.
_AUTOTEXT_PACKAGE = {"de": "de", "en": "en-gb", "fr": "fr", "it": "it", "es": "es"}
_AUTOTEXT_FOLDER = {"de": "de", "en": "en-GB", "fr": "fr", "it": "it", "es": "es"}
LETTER_SOURCES = {"libreoffice-l10n-" + p for p in _AUTOTEXT_PACKAGE.values()}

# Source labels (see source_label) whose text is everyday language rather than a manual.
EVERYDAY_SOURCES = {"fortunes", "dasher-data", TRANS_PACKAGE, "wesnoth"} | LETTER_SOURCES


def packages_for(lang):
    """The Debian data packages fetched and unpacked for lang."""
    everyday = WESNOTH_PACKAGES + ([TRANS_PACKAGE] if lang in _TRANS_LANGUAGES else [])
    return [
        "libreoffice-help-" + _LIBREOFFICE_PACKAGE[lang],
        "gimp-help-" + _GIMP_PACKAGE[lang],
        "debian-handbook",
        "debian-reference-" + lang,
        "dasher-data",
        "libreoffice-l10n-" + _AUTOTEXT_PACKAGE[lang],
    ] + sorted({package for package, _folder, _ending in _EXTRA_SOURCES.get(lang, [])}) + everyday


def source_label(path, unpacked_root, fortune_root=FORTUNE_ROOT):
    """The name a file's source goes by: its package, "fortunes", or "wesnoth" for all of the
    game's packages (one story told in several packages is one source)."""
    if path.startswith(fortune_root):
        return "fortunes"
    package = os.path.relpath(path, unpacked_root).split(os.sep, 1)[0]
    return "wesnoth" if package in WESNOTH_PACKAGES else package


# Grammar notes of the phrase dictionary: "{m}", "[adm.]", "(von Daten)", "<Abk.>".
_TRANS_NOTE_RE = re.compile(r"\{[^{}]*\}|\[[^\[\]]*\]|\([^()]*\)|<[^<>]*>")
# Placeholders for somebody and something: no text anybody writes.
_TRANS_PLACEHOLDER_RE = re.compile(r"\b(?:jd[mnrs]?|etw|sb|sth|so|sw)\b\.?|…|\.\.\.|/|~|\+")


def paragraphs_from_trans_file(path, lang):
    """The example sentences of the German-English phrase dictionary, one side of it: each line
    holds "German :: English", each side entries parted by " | " and variants by "; ". Only
    entries that end as sentences do are taken: its set phrases ("telefonische Anfrage"), each
    a corpus line of its own, made the bar worse on held-out everyday text in both languages
    (they teach sentence starts that no sentence has)."""
    side = _TRANS_LANGUAGES.index(lang)
    for line in read_text(path).split("\n"):
        if line.startswith("#") or " :: " not in line:
            continue
        for entry in line.split(" :: ", 1)[side].split(" | "):
            for variant in entry.split("; "):
                if _TRANS_PLACEHOLDER_RE.search(variant):
                    continue
                text = re.sub(r" (?=[.,;:!?])", "", " ".join(_TRANS_NOTE_RE.sub(" ", variant).split()))
                if not text:
                    continue
                if text[-1] in ".!?":
                    yield text


# AutoText entries that are no letter text: filler text, Latin and the formula numbering.
_AUTOTEXT_SKIP_RE = re.compile(r"lorem|blindtext|dummy|exemple|esempio|ejemplo|formel|formul|f\u00f3rmula",
                               re.I)
# A placeholder gives its sample text ("21. November 2004"); a field (the company's name) none.
_AUTOTEXT_PLACEHOLDER_RE = re.compile(r'<placeholder:"([^"]*)"(?::"[^"]*")?>')
_AUTOTEXT_FIELD_RE = re.compile(r"<field:[^<>]*>")


def paragraphs_from_autotext_file(path):
    """The paragraphs of an AutoText collection (.bau, a zip file): each entry is a small
    document of its own, named in BlockList.xml."""
    try:
        archive = zipfile.ZipFile(path)
        blocks = archive.read("BlockList.xml").decode("utf-8")
    except (OSError, KeyError, zipfile.BadZipFile, UnicodeDecodeError):
        return
    for package, name in re.findall(r'block-list:package-name="([^"]*)" block-list:name="([^"]*)"', blocks):
        if _AUTOTEXT_SKIP_RE.search(html.unescape(name)):
            continue
        package = html.unescape(package)
        for member in (package + "/content.xml", package + "/" + package + ".xml"):
            try:
                data = archive.read(member).decode("utf-8")
            except (KeyError, UnicodeDecodeError):
                continue
            for paragraph in re.findall(r"<text:p[^>]*>(.*?)</text:p>", data, flags=re.S):
                text = re.sub(r"<text:s[^>]*/>", " ", paragraph)
                text = re.sub(r"<text:(?:tab|line-break)[^>]*/>", " ", text)
                text = html.unescape(re.sub(r"<[^<>]*>", "", text))
                text = _AUTOTEXT_FIELD_RE.sub("", _AUTOTEXT_PLACEHOLDER_RE.sub(r"\1", text))
                if text.strip():
                    yield text
            break


# A letter's salutation or closing ("Sehr geehrte Damen und Herren,", "Mit freundlichen
# Grüßen"): a few words of letters, no sentence, so the sentence checks would drop it.
_LETTER_FORMULA_RE = re.compile(r"^[^\W\d_][^\W\d_ ]*(?: [^\W\d_]+){1,7},?$")


def letter_formula(paragraph):
    """The paragraph as a line of its own when it is a salutation or closing, else None. It
    stands apart like a sentence, and the dictionary builder takes only lines that end as
    sentences do: it ends with a full stop instead of its comma."""
    text = " ".join(paragraph.split())
    if not (_LETTER_FORMULA_RE.match(text) and text[0].isupper()):
        return None
    return text.rstrip(",") + "."


paragraphs_from_autotext_file.keeps_letter_formulas = True


_MO_MARKUP_RE = re.compile(r"<[^<>]*>")


def _mo_catalog(path):
    """(message id, message) pairs of a compiled gettext catalogue; plural forms give their
    first form, the header is left out."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return
    magic = int.from_bytes(data[0:4], "little")
    order = "little" if magic == 0x950412de else "big"
    if int.from_bytes(data[0:4], order) != 0x950412de:
        return
    count = int.from_bytes(data[8:12], order)
    originals = int.from_bytes(data[12:16], order)
    translations = int.from_bytes(data[16:20], order)

    def string_at(table, i):
        entry = table + 8 * i
        if entry + 8 > len(data):
            return None
        length = int.from_bytes(data[entry:entry + 4], order)
        offset = int.from_bytes(data[entry + 4:entry + 8], order)
        if offset + length > len(data):
            return None
        return data[offset:offset + length].decode("utf-8", errors="replace")

    for i in range(count):
        original, translation = string_at(originals, i), string_at(translations, i)
        if not original or translation is None:
            continue
        # Context before EOT, plural forms after NUL.
        original = original.split("\x04", 1)[-1].split("\x00", 1)[0]
        translation = translation.split("\x00", 1)[0]
        if original and translation:
            yield original, translation


def paragraphs_from_mo_file(path, original=False):
    """The paragraphs of a game's translated texts: the translations, or with original the
    texts they were translated from. Markup is removed; blank lines part paragraphs."""
    for msgid, msgstr in _mo_catalog(path):
        text = html.unescape(_MO_MARKUP_RE.sub("", msgid if original else msgstr))
        for paragraph in re.split(r"\n\s*\n", text):
            if paragraph.strip():
                yield join_lines(paragraph.split("\n"))


def _wesnoth_files(lang, unpacked_root):
    found = []
    for package in WESNOTH_PACKAGES:
        folder = os.path.join(unpacked_root, package, _WESNOTH_LOCALE, _WESNOTH_LOCALE_OF[lang],
                              "LC_MESSAGES")
        for path in _files(folder, (".mo",)):
            if os.path.basename(path)[:-3] not in _WESNOTH_SKIP_DOMAINS:
                found.append(path)
    return found


def _files(root, suffixes):
    found = []
    for folder, _dirs, names in os.walk(root):
        for name in names:
            if name.endswith(suffixes):
                found.append(os.path.join(folder, name))
    return sorted(found)


def _fortune_files(lang, fortune_root):
    if lang == "fr":
        return []
    folder = fortune_root if lang == "en" else os.path.join(fortune_root, lang)
    if not os.path.isdir(folder):
        return []
    found = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        # The top folder links to the Italian files; links and indexes are skipped.
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        if name.endswith((".dat", ".u8")) or name.split(".")[0] in _FORTUNE_SKIP:
            continue
        found.append(path)
    return found


def source_files(lang, unpacked_root, fortune_root=FORTUNE_ROOT):
    """(reader, path) pairs for every text source of lang, in a fixed order."""
    lo_dir, gimp_dir, handbook_dir, dasher_name = _HELP_DIRS[lang]
    pairs = []
    for path in _fortune_files(lang, fortune_root):
        pairs.append((paragraphs_from_fortune_file, path))
    base = os.path.join(unpacked_root, "dasher-data", "usr/share/dasher")
    path = os.path.join(base, "training_%s.txt" % dasher_name)
    if os.path.isfile(path):
        pairs.append((paragraphs_from_plain_file, path))
    roots = [
        os.path.join(unpacked_root, "libreoffice-help-" + _LIBREOFFICE_PACKAGE[lang],
                     "usr/share/libreoffice/help", lo_dir),
        os.path.join(unpacked_root, "gimp-help-" + _GIMP_PACKAGE[lang], "usr/share/gimp/2.0/help",
                     gimp_dir),
        os.path.join(unpacked_root, "debian-handbook", "usr/share/doc/debian-handbook/html",
                     handbook_dir),
        os.path.join(unpacked_root, "debian-reference-" + lang, "usr/share/debian-reference"),
    ]
    for root in roots:
        for path in _files(root, (".html", ".xhtml", ".htm")):
            pairs.append((paragraphs_from_html_file, path))
    path = os.path.join(unpacked_root, "libreoffice-l10n-" + _AUTOTEXT_PACKAGE[lang],
                        "usr/lib/libreoffice/share/autotext", _AUTOTEXT_FOLDER[lang], "standard.bau")
    if os.path.isfile(path):
        pairs.append((paragraphs_from_autotext_file, path))
    for package, folder, ending in _EXTRA_SOURCES.get(lang, []):
        reader = paragraphs_from_man_file if ending == ".gz" else paragraphs_from_html_file
        for path in _files(os.path.join(unpacked_root, package, folder), (ending,)):
            pairs.append((reader, path))
    if lang in _TRANS_LANGUAGES:
        path = os.path.join(unpacked_root, TRANS_PACKAGE, "usr/share/trans/de-en")
        if os.path.isfile(path):
            pairs.append((lambda p: paragraphs_from_trans_file(p, lang), path))
    for path in _wesnoth_files(lang, unpacked_root):
        pairs.append((lambda p: paragraphs_from_mo_file(p, original=lang == "en"), path))
    return pairs
