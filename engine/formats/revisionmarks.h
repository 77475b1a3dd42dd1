// Tracked changes as the formats keep them: marks on character formats (see textproperties.h)
// and the packed date and time that RTF and the native format store with each mark.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTextCharFormat>
#include <QVariantList>

#include "textproperties.h"

namespace RevisionMarks {

// RTF's packed date and time: bits 0-5 minute, 6-10 hour, 11-15 day, 16-19 month,
// 20-28 year - 1900, 29-31 weekday (0 Sunday). 0 stands for no time.
int packTime(const QDateTime& t);
// The local time of a packed value; invalid for 0 or a value that names no real date.
QDateTime unpackTime(int packed);

inline bool isInserted(const QTextCharFormat& f) {
    return f.boolProperty(TerProperty::RevisionInserted);
}
inline bool isDeleted(const QTextCharFormat& f) {
    return f.boolProperty(TerProperty::RevisionDeleted);
}
inline bool isFormatChanged(const QTextCharFormat& f) {
    return f.boolProperty(TerProperty::RevisionFormatChanged);
}
inline bool isMarked(const QTextCharFormat& f) {
    return isInserted(f) || isDeleted(f) || isFormatChanged(f);
}
QString insertAuthor(const QTextCharFormat& f);
QString deleteAuthor(const QTextCharFormat& f);

void setInserted(QTextCharFormat* f, const QString& author, int time);
void setDeleted(QTextCharFormat* f, const QString& author, int time);
void clearInserted(QTextCharFormat* f);
void clearDeleted(QTextCharFormat* f);
void clearFormatChange(QTextCharFormat* f);
inline void clearAll(QTextCharFormat* f) {
    clearInserted(f);
    clearDeleted(f);
    clearFormatChange(f);
}

// Format changes. Only the properties that make up how text looks take part (font, size, weight,
// slant, lines, colours, position, caps, spacing, scaling, hidden, boxed, protected); the
// engine's other character properties (links, fields, notes, comments, the marks themselves)
// never count as a format change and are never restored.
bool isFormatProperty(int id);
// The formatting properties of a format, as id and value pairs.
QVariantList formatOf(const QTextCharFormat& f);
// The formatting before the change (empty: the default formatting).
QVariantList oldFormat(const QTextCharFormat& f);
QString formatAuthor(const QTextCharFormat& f);
// Marks a format change made by author at time; old is the formatting it replaced.
void setFormatChanged(QTextCharFormat* f, const QString& author, int time, const QVariantList& old);
// Replaces f's formatting by the given one, keeping its other properties.
void applyFormat(QTextCharFormat* f, const QVariantList& formatting);

// Paragraph ends, whose marks are in the block format of the paragraph they end.
inline bool isEndInserted(const QTextBlockFormat& f) {
    return f.boolProperty(TerProperty::ParaEndInserted);
}
inline bool isEndDeleted(const QTextBlockFormat& f) {
    return f.boolProperty(TerProperty::ParaEndDeleted);
}
inline bool isEndMarked(const QTextBlockFormat& f) {
    return isEndInserted(f) || isEndDeleted(f);
}
QString endInsertAuthor(const QTextBlockFormat& f);
QString endDeleteAuthor(const QTextBlockFormat& f);
void setEndInserted(QTextBlockFormat* f, const QString& author, int time);
void setEndDeleted(QTextBlockFormat* f, const QString& author, int time);
void clearEnd(QTextBlockFormat* f);
// Gives f the paragraph-end marks of from (none when from has none).
void copyEnd(const QTextBlockFormat& from, QTextBlockFormat* f);

// The name shown for a change whose file names no author.
QString unknownAuthor();

} // namespace RevisionMarks
