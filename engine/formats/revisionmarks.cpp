#include "formats/revisionmarks.h"

namespace RevisionMarks {

int packTime(const QDateTime& t) {
    if (!t.isValid()) return 0;
    const QDate d = t.date();
    const QTime h = t.time();
    if (d.year() < 1900 || d.year() > 1900 + 511) return 0;
    const unsigned v = unsigned(h.minute()) | unsigned(h.hour()) << 6 | unsigned(d.day()) << 11 |
                       unsigned(d.month()) << 16 | unsigned(d.year() - 1900) << 20 |
                       unsigned(d.dayOfWeek() % 7) << 29;
    return int(v);
}

QDateTime unpackTime(int packed) {
    if (packed == 0) return {};
    const auto v = unsigned(packed);
    const QDate d(int((v >> 20) & 511) + 1900, int((v >> 16) & 15), int((v >> 11) & 31));
    const QTime h(int((v >> 6) & 31), int(v & 63));
    if (!d.isValid() || !h.isValid()) return {};
    return QDateTime(d, h);
}

QString insertAuthor(const QTextCharFormat& f) {
    return f.stringProperty(TerProperty::RevisionInsertAuthor);
}

QString deleteAuthor(const QTextCharFormat& f) {
    return f.stringProperty(TerProperty::RevisionDeleteAuthor);
}

void setInserted(QTextCharFormat* f, const QString& author, int time) {
    f->setProperty(TerProperty::RevisionInserted, true);
    f->setProperty(TerProperty::RevisionInsertAuthor, author);
    if (time != 0)
        f->setProperty(TerProperty::RevisionInsertTime, time);
    else
        f->clearProperty(TerProperty::RevisionInsertTime);
}

void setDeleted(QTextCharFormat* f, const QString& author, int time) {
    f->setProperty(TerProperty::RevisionDeleted, true);
    f->setProperty(TerProperty::RevisionDeleteAuthor, author);
    if (time != 0)
        f->setProperty(TerProperty::RevisionDeleteTime, time);
    else
        f->clearProperty(TerProperty::RevisionDeleteTime);
}

void clearInserted(QTextCharFormat* f) {
    f->clearProperty(TerProperty::RevisionInserted);
    f->clearProperty(TerProperty::RevisionInsertAuthor);
    f->clearProperty(TerProperty::RevisionInsertTime);
}

void clearDeleted(QTextCharFormat* f) {
    f->clearProperty(TerProperty::RevisionDeleted);
    f->clearProperty(TerProperty::RevisionDeleteAuthor);
    f->clearProperty(TerProperty::RevisionDeleteTime);
}

QString unknownAuthor() {
    return QStringLiteral("Unbekannt");
}

} // namespace RevisionMarks
