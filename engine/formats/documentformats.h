// Loading and saving a text document in the engine's three formats.
// The editor engine's document-buffer calls use these; they know nothing of windows.
#pragma once

#include "formats/textformat.h"

#include <QByteArray>

class QTextDocument;

namespace DocumentFormats {

// Format numbers as the engine's save-format call takes them.
enum Format { Native = 0, Text = 1, Rtf = 3, AsLoaded = 4 };

// Detects the format of the bytes (native header, "{\rtf", else text).
Format detect(const QByteArray& bytes);

// Replaces the document's contents with the bytes. Returns false when the bytes are refused
// (the document is then left as it was). *loadedFormat receives the detected format; *textStyle
// the style to write the document back in as text (a new file's style unless text was loaded).
// Bytes that are neither a native nor an RTF document and are no text either (NUL characters,
// or bytes no encoding the text reader knows makes sense of) are refused unless asText is set:
// the user then opened them as text on purpose, and every format is taken as text.
bool load(QTextDocument* doc, const QByteArray& bytes, Format* loadedFormat,
          TextFormat::Style* textStyle = nullptr, bool asText = false);

// True when the bytes read as text: a picture, a program or a dictionary file do not.
bool looksLikeText(const QByteArray& bytes);

// Produces the document in a format (Native, Text or Rtf). Returns false on failure; the
// caller must then treat the save as failed and write nothing. Text is written in textStyle;
// *writtenTextStyle receives the style used, which differs from textStyle only when a text needed
// UTF-8 to keep every character (for the other formats it is textStyle).
bool save(const QTextDocument* doc, Format format, QByteArray* out,
          const TextFormat::Style& textStyle = TextFormat::Style(),
          TextFormat::Style* writtenTextStyle = nullptr);

} // namespace DocumentFormats
