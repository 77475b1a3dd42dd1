// Loading and saving a text document in the engine's three formats.
// The editor engine's document-buffer calls use these; they know nothing of windows.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace DocumentFormats {

// Format numbers as the engine's save-format call takes them.
enum Format { Native = 0, Text = 1, Rtf = 3, AsLoaded = 4 };

// Detects the format of the bytes (native header, "{\rtf", else text).
Format detect(const QByteArray& bytes);

// Replaces the document's contents with the bytes. Returns false when the bytes are refused
// (the document is then left as it was). *loadedFormat receives the detected format.
bool load(QTextDocument* doc, const QByteArray& bytes, Format* loadedFormat);

// Produces the document in a format (Native, Text or Rtf). Returns false on failure; the
// caller must then treat the save as failed and write nothing.
bool save(const QTextDocument* doc, Format format, QByteArray* out);

} // namespace DocumentFormats
