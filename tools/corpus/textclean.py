"""Text cleaning for the default dictionary corpora.

Everything here works on Python str and returns str; the caller encodes the
final lines as code page 1252. Only the standard library is used.
"""

import re
import unicodedata

LANGUAGES = ("de", "en", "fr", "it", "es")

# Characters outside code page 1252 that have an obvious stand-in inside it.
# Anything else outside the code page makes the sentence unusable.
_CHAR_MAP = {
    "\u00a0": " ",  # no-break space: the tokenizer only knows plain spaces
    "\u00ad": "",  # soft hyphen
    "\u2000": " ", "\u2001": " ", "\u2002": " ", "\u2003": " ", "\u2004": " ",
    "\u2005": " ", "\u2006": " ", "\u2007": " ", "\u2008": " ", "\u2009": " ",
    "\u200a": " ", "\u202f": " ", "\u205f": " ", "\u3000": " ",
    "\u200b": "", "\u200c": "", "\u200d": "", "\u2060": "", "\ufeff": "",
    "\u200e": "", "\u200f": "",
    "\u2010": "-", "\u2011": "-", "\u2012": "\u2013", "\u2015": "\u2014",
    "\u2212": "-",
    "\u2032": "'", "\u2033": '"', "\u201b": "\u2018", "\u201f": "\u201c",
    "\ufb00": "ff", "\ufb01": "fi", "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl",
    "\u2024": ".", "\u2025": "..",
    "\u2044": "/",
    # Menu paths: the help texts of one suite use an arrow, the other a dash.
    "\u2192": "\u2013", "\u25b8": "\u2013", "\u25ba": "\u2013",
}
_CHAR_MAP_RE = re.compile("|".join(re.escape(k) for k in sorted(_CHAR_MAP, key=len, reverse=True)))

_C1_RE = re.compile("[\u0080-\u009f]")
_CONTROL_RE = re.compile("[\u0000-\u0008\u000b-\u001f\u007f]")
_SPACES_RE = re.compile(r"\s+")
_SPACE_BEFORE_STOP_RE = re.compile(r" ([.,])(?= |$)")
# Footnote and citation markers: "[3]", "[WKPD-CA]", "Zeichen[17]".
_CITATION_RE = re.compile(r"\s?\[(?:\d{1,3}|[A-Z][A-Z0-9-]*\d*)\]")


def _c1_to_cp1252(match):
    # Text that went through a Latin-1 decoder by mistake carries the
    # cp1252 punctuation (curly quotes, dashes, ellipsis) as C1 controls.
    try:
        return bytes([ord(match.group(0))]).decode("cp1252")
    except UnicodeDecodeError:
        return " "


def normalize(text):
    """NFC, typographic stand-ins, no controls, single spaces."""
    text = unicodedata.normalize("NFC", text)
    text = _C1_RE.sub(_c1_to_cp1252, text)
    text = _CHAR_MAP_RE.sub(lambda m: _CHAR_MAP[m.group(0)], text)
    text = _CONTROL_RE.sub(" ", text)
    text = _CITATION_RE.sub("", text)
    text = _SPACES_RE.sub(" ", text).strip()
    # Markup removal leaves "Writer ." behind a dropped link.
    return _SPACE_BEFORE_STOP_RE.sub(r"\1", text)


def fits_cp1252(text):
    try:
        text.encode("cp1252")
    except UnicodeEncodeError:
        return False
    # 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to controls; normalize() removed them.
    return True


def to_cp1252(text):
    """The cp1252 bytes of text, or None when a character has no place there."""
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError:
        return None


# ---------------------------------------------------------------------------
# Joining hard-wrapped lines

_JOIN_WORDS = {"und", "oder", "bzw", "sowie", "and", "or", "et", "ou", "e", "o", "y", "u", "ed", "od"}
_HYPHEN_END_RE = re.compile(r"([^\W\d_])-$")


def join_lines(lines):
    """Joins the lines of one paragraph into one line.

    A line that ends in a letter and a hyphen, followed by a line starting in
    lower case, is a word split at the margin, unless the next word is a
    conjunction ("Ein- und Ausgang").
    """
    out = ""
    for raw in lines:
        line = raw.strip()
        if not line:
            continue
        if not out:
            out = line
            continue
        if _HYPHEN_END_RE.search(out) and line[:1].islower():
            first = re.split(r"[\s,.;:]", line, maxsplit=1)[0]
            if first.lower() not in _JOIN_WORDS:
                out = out[:-1] + line
                continue
        out = out + " " + line
    return out


# ---------------------------------------------------------------------------
# Language check

_STOP_WORDS = {
    "de": """der die das und ist nicht ein eine einen einem einer des den dem mit
        für auf sich von zu im in sie wird werden wenn oder auch es als
        wie bei aus nach ich wir ihr sind kann können dass über durch noch nur
        dieser diese dieses zum zur man hat haben war alle mehr weitere jedes
        jede jeder seine seinen seiner andere anderen sogar einfach ihre ihren
        ihrem um nun dann hier wo was wer sehr schon vom beim ins am aber doch
        denn weil ob kein keine ganz immer wieder du dich dir mich mir er an
        ja nein wir uns euch""",
    "en": """the and is are of to in that it with for as on this be by you
        not can or from an if will which have has was were they their
        there when what your all but would should been into its these
        at do does how more other than then only also such may must each any
        some about we he she his her my me our who where why use using""",
    "fr": """le la les et est des une un du dans que qui pour pas sur au aux
        avec ce cette ces sont par plus ne se il elle vous nous être ou
        comme mais son sa ses leur été fait peut tout très je tu on lui
        donc car ni dont où quand aussi avoir deux sous sans entre votre vos
        les leurs cela ceci de en à a d l qu n c j y""",
    "it": """il lo la gli le di che è e un una della del dei delle nel nella per
        con non sono si ai al alla come anche più questo questa essere
        ha hanno può tutti quando perché degli sul sulla ma uno nei dal
        dalla dello negli sui tra fra ci ne se molto sempre suo sua loro
        stato fare quale questi quello ogni l dell all nell sull dall a""",
    "es": """el la los las de que y en un una es por con para del al se no
        como más pero sus su este esta son lo le puede también cuando
        está ser muy hay sobre entre todo todos unos unas les nos ya
        donde sin hasta desde porque fue han esto eso ese esa esas estos estas
        cada otro otra otros a si mi tu te me qué cómo uno dos debe deben""",
}
STOP_WORDS = {lang: set(words.split()) for lang, words in _STOP_WORDS.items()}
# Elided articles count as words of their own: "d'une" is "d" and "une".
_WORD_RE = re.compile(r"[^\W\d_]+")


def language_scores(text):
    words = [w.lower() for w in _WORD_RE.findall(text)]
    scores = {}
    for lang, stop in STOP_WORDS.items():
        scores[lang] = sum(1 for w in words if w in stop)
    return scores, len(words)


def is_language(text, lang):
    """True when the text reads as lang rather than another of the five.

    Texts without any telling word pass when short: a caption or a short
    sentence of nouns and verbs cannot be judged, and the later sentence
    filters drop most fragments anyway. A long text without a single
    function word of lang is something else (Latin, a list of names).
    """
    scores, count = language_scores(text)
    own = scores[lang]
    best_other = max(v for k, v in scores.items() if k != lang)
    if count >= 12 and own == 0:
        return False
    # One shared word ("in", "was", "du") must not decide a short sentence.
    return own >= best_other or best_other < 2


def is_foreign_paragraph(text, lang):
    """True when a whole paragraph clearly belongs to another language.

    Translated help keeps untranslated paragraphs in English; their short
    sentences ("Click OK.") would slip through a check of each sentence.
    """
    scores, _count = language_scores(text)
    own = scores[lang]
    best_other = max(v for k, v in scores.items() if k != lang)
    return best_other >= 2 and best_other > 2 * own


# ---------------------------------------------------------------------------
# Sentences

_ABBREVIATIONS = {
    "de": """z.b zb d.h usw bzw ca evtl ggf inkl vgl s nr dr prof etc u.a o.ä z.t
        bspw min max sog str tel abb kap jh jhd mio mrd hr fr geb u.ä i.d.r o.g""",
    "en": """e.g i.e etc vs mr mrs ms dr prof st no fig jr sr inc ltd co approx
        dept min max u.s""",
    "fr": """p.ex etc m mm mme mlle dr prof n°  fig cf ex env chap""",
    "it": """ad es ecc sig sigg dott prof ing n fig pag cap cfr ca""",
    "es": """p.ej ej etc sr sra srta sres dr dra prof núm nº pág fig cap ud uds vd vds
        art arts hh inc""",
}
ABBREVIATIONS = {lang: set(words.split()) for lang, words in _ABBREVIATIONS.items()}

# A sentence ends at . ! ? or an ellipsis, possibly followed by closing quotes
# or brackets, before white space and something that can start a sentence.
_BOUNDARY_RE = re.compile(r"([.!?…]+[\"'”’»)\]]*)\s+(?=[\"'„“«(¿¡]?[0-9A-ZÀ-ÖØ-ÞŠŽŒŸ])")


def split_sentences(paragraph, lang):
    """Splits a paragraph at sentence ends, leaving abbreviations and ordinals intact."""
    abbreviations = ABBREVIATIONS[lang]
    sentences = []
    start = 0
    for m in _BOUNDARY_RE.finditer(paragraph):
        end = m.end(1)
        if m.group(1).startswith("."):
            before = paragraph[start:m.start(1)]
            last = before.rsplit(" ", 1)[-1].lower().lstrip("(\"'„“«")
            if not last:
                continue
            # "z.B.", "Dr.", a single letter (initials), or an ordinal "3."
            if last in abbreviations or len(last) == 1 or last.isdigit():
                continue
            if re.fullmatch(r"(?:\w\.)+\w?", last):
                continue
        sentences.append(paragraph[start:end].strip())
        start = m.end()
    rest = paragraph[start:].strip()
    if rest:
        sentences.append(rest)
    return sentences


# ---------------------------------------------------------------------------
# Sentence filter

_MARKUP_CHARS_RE = re.compile(r"[<>{}\[\]\\|=_$#@~^`*]")
_PATH_RE = re.compile(r"(?:^|[\s(\"'])(?:/|~/|\./|[A-Za-z]:\\)\w|\w/\w+/\w")
_URL_RE = re.compile(r"(?:https?:|ftp:|www\.|\w\.(?:com|org|net|html?|conf|txt|xml|deb|py|sh)\b)", re.I)
# Command-line options ("--force", "-a"), not suspended compounds ("-ränder").
_OPTION_RE = re.compile(r"(?:^|\s)(?:--[a-z]|-[A-Za-z]{1,2}(?=[\s,.;:)]|$))")
# "Tipp #20", "Fehler #WERT!": numbers and spreadsheet error names.
_HASH_WORD_RE = re.compile(r"#(?:\d+|[A-ZÄÖÜ][A-ZÄÖÜ/0!?]+)")
# Emphasis in plain-text sources: "*grins*", "*Du* schreibst".
_EMPHASIS_RE = re.compile(r"(?<![\w*])\*([^\W\d_](?:[^*]{0,40}[^\W\d_])?)\*(?![\w*])")
_CODE_WORD_RE = re.compile(r"\w+\(\)|\w+\.\w+\(|\b[a-z]+[A-Z][a-z]+[A-Za-z]*\b|;\s*$")
_STARTS_RE = re.compile(r"^[\"'„“«(¿¡‚‹]*[0-9A-ZÀ-ÖØ-ÞŠŽŒŸ]")
_ENDS_RE = re.compile(r"[.!?…:][\"'”’»)]*$")

_FULL_STOP_RE = re.compile(r"[.!?…][\"'”’»)]*$")

_ORDINARY_PUNCTUATION = set(".,;:!?\"'()-–—…„“”‚‘’«»‹›/%&+°")

MIN_WORDS = 3
MAX_WORDS = 100
# A line without a final stop still counts as a sentence when it is long and
# holds a function word of its language: headings and menu paths rarely do.
MIN_WORDS_UNTERMINATED = 5
MIN_WORDS_LOWER_START = 5


def _has_shape_of_sentence(sentence, words, lang):
    if len(words) > MAX_WORDS:
        return False
    if not _STARTS_RE.match(sentence):
        # Command names start sentences in lower case ("dpkg ist das
        # Programm, ..."); short lower-case pieces are list fragments.
        if len(words) < MIN_WORDS_LOWER_START or not _FULL_STOP_RE.search(sentence):
            return False
        return any(w in STOP_WORDS[lang] for w in words[1:])
    if _ENDS_RE.search(sentence):
        if len(words) >= MIN_WORDS:
            return True
        # Two-word sentences ("Im Gegenteil.") and one-word exclamations
        # ("Übrigens!") but no captions ("Abbildung 3.5.", "September.")
        if any(c.isdigit() for c in sentence):
            return False
        if len(words) == 2:
            return _FULL_STOP_RE.search(sentence) is not None
        return sentence[-1] in "!?" and sentence[:-1].rstrip("!?").isalpha()
    if len(words) < MIN_WORDS_UNTERMINATED or ":" in sentence or sentence[-1] in ",;-–(":
        return False
    stop = STOP_WORDS[lang]
    return any(w in stop for w in words[1:])


def is_running_text(sentence, lang):
    """True for a sentence of ordinary prose; false for code, paths, fragments."""
    words = sentence.split(" ")
    if not _has_shape_of_sentence(sentence, words, lang):
        return False
    if _MARKUP_CHARS_RE.search(_HASH_WORD_RE.sub("", sentence)):
        return False
    # A file name inside a long sentence is still prose; short ones are captions.
    if len(words) < 6 and _PATH_RE.search(sentence):
        return False
    if _URL_RE.search(sentence) or _OPTION_RE.search(sentence) or _CODE_WORD_RE.search(sentence):
        return False
    chars = sentence.replace(" ", "")
    letters = sum(1 for c in chars if c.isalpha())
    ordinary = sum(1 for c in chars if c.isalnum() or c in _ORDINARY_PUNCTUATION)
    if letters < 0.6 * len(chars) or ordinary < 0.97 * len(chars):
        return False
    # Shouted headings and command names in capitals are not prose.
    upper = sum(1 for c in chars if c.isupper())
    if upper > 0.35 * letters:
        return False
    return True


# Articles glued to the next noun by a careless HTML-to-text step
# ("derPresse", "dieWebsite").
_GLUED_RE = re.compile(r"\b([^\W\d_A-ZÀ-ÞŠŽŒŸ]{2,6})([A-ZÀ-ÖØ-Þ][^\W\d_A-ZÀ-ÞŠŽŒŸ]{2,})\b")


def _unglue(paragraph, lang):
    stop = STOP_WORDS[lang]
    return _GLUED_RE.sub(
        lambda m: m.group(1) + " " + m.group(2) if m.group(1) in stop else m.group(0), paragraph)


# Bullets and list letters in front of a paragraph: "- ", "• ", "b) ".
_LIST_MARKER_RE = re.compile(r"^(?:[-–—•·]+\s+|\(?[a-z0-9]{1,2}\)\s+)+")
# Parameter lists of the help pages: "length: Die Länge der Zeichenfolge."
_PARAMETER_LABEL_RE = re.compile(r"^[a-z][A-Za-z0-9]*: (?=[A-ZÀ-ÖØ-Þ])")


def clean_paragraph(paragraph, lang):
    """The usable sentences of one paragraph, each as a cp1252-safe str."""
    paragraph = _LIST_MARKER_RE.sub("", normalize(paragraph))
    paragraph = _EMPHASIS_RE.sub(r"\1", paragraph)
    paragraph = _unglue(_PARAMETER_LABEL_RE.sub("", paragraph), lang)
    if not paragraph or is_foreign_paragraph(paragraph, lang):
        return []
    result = []
    for sentence in split_sentences(paragraph, lang):
        if not fits_cp1252(sentence) or not is_running_text(sentence, lang):
            continue
        if not is_language(sentence, lang):
            continue
        result.append(sentence)
    return result

