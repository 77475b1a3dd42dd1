// Tracked changes as the formats keep them: marks on character formats (see textproperties.h)
// and the packed date and time that RTF and the native format store with each mark.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTextCharFormat>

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
inline bool isMarked(const QTextCharFormat& f) {
    return isInserted(f) || isDeleted(f);
}
QString insertAuthor(const QTextCharFormat& f);
QString deleteAuthor(const QTextCharFormat& f);

void setInserted(QTextCharFormat* f, const QString& author, int time);
void setDeleted(QTextCharFormat* f, const QString& author, int time);
void clearInserted(QTextCharFormat* f);
void clearDeleted(QTextCharFormat* f);
inline void clearAll(QTextCharFormat* f) {
    clearInserted(f);
    clearDeleted(f);
}

// The name shown for a change whose file names no author.
QString unknownAuthor();

} // namespace RevisionMarks
