/*
 * Converts between code page 1252 bytes and QString one unit at a time through the lookup table,
 * so the n-th byte always maps to the n-th UTF-16 unit.
 */
#include "codepage.h"

#include "text/cp1252table.h"

QString QStringFromCp1252(const char* data, std::size_t length) {
    QString out;
    // Sized up front and filled by index, since the output has exactly one unit per input byte.
    out.resize(static_cast<qsizetype>(length));
    for (std::size_t i = 0; i < length; ++i)
        out[static_cast<qsizetype>(i)] = QChar(Cp1252Table::ToUnicode(static_cast<unsigned char>(data[i])));
    return out;
}

QString QStringFromCp1252(const std::string& bytes) {
    return QStringFromCp1252(bytes.data(), bytes.size());
}

std::string Cp1252FromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        // Declared inside the loop, b is reset to '?' for each character, so no character can
        // carry over the previous one's byte.
        unsigned char b = '?';
        Cp1252Table::FromUnicode(c.unicode(), &b);
        out.push_back(static_cast<char>(b));
    }
    return out;
}
