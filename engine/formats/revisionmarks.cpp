/*
 * Reads and writes tracked-change marks as properties on Qt character and block formats, and packs
 * times into the 32-bit layout that RTF uses. Character marks come in three independent sets:
 * inserted, deleted and format change. Each set is a flag, an author and an optional packed time,
 * and paragraph-end marks do the same on block formats. A format change keeps the look it replaced
 * as an id/value list, which formatOf builds and applyFormat puts back; both touch only the
 * properties isFormatProperty accepts, so links, fields, comments and the marks themselves stay as
 * they are. A time of 0 means no time and removes the time property rather than storing 0.
 */
#include "formats/revisionmarks.h"

#include <QFont>

namespace RevisionMarks {

int packTime(const QDateTime& t) {
    // An invalid date or time, and any year that does not fit the 9-bit year field, gives 0, which
    // means no time.
    if (!t.isValid()) return 0;
    const QDate d = t.date();
    const QTime h = t.time();
    if (d.year() < 1900 || d.year() > 1900 + 511) return 0;
    // Example: 14:30 packs as 30 | 14 << 6 = 926 in the low bits. A valid date always adds a month
    // of at least 1 at bit 16, so a packed value is never 0. dayOfWeek() % 7 turns Qt's 7 for
    // Sunday into 0.
    const unsigned v = unsigned(h.minute()) | unsigned(h.hour()) << 6 | unsigned(d.day()) << 11 |
                       unsigned(d.month()) << 16 | unsigned(d.year() - 1900) << 20 |
                       unsigned(d.dayOfWeek() % 7) << 29;
    // A weekday of 4 or more sets bit 31, so the int can be negative; unpackTime reads it back as
    // unsigned.
    return int(v);
}

QDateTime unpackTime(int packed) {
    // The value is read unsigned so that bit 31 does not sign-extend into the year. The weekday
    // bits are read by no one.
    if (packed == 0) return {};
    const auto v = unsigned(packed);
    const QDate d(int((v >> 20) & 511) + 1900, int((v >> 16) & 15), int((v >> 11) & 31));
    const QTime h(int((v >> 6) & 31), int(v & 63));
    // Fields that name no real date, such as day 31 in month 2 or month 0, give an invalid result
    // instead of a shifted date.
    if (!d.isValid() || !h.isValid()) return {};
    return QDateTime(d, h);
}

QString insertAuthor(const QTextCharFormat& f) {
    return f.stringProperty(TerProperty::RevisionInsertAuthor);
}

QString deleteAuthor(const QTextCharFormat& f) {
    return f.stringProperty(TerProperty::RevisionDeleteAuthor);
}

// Setting a mark overwrites an earlier mark of the same kind. A time of 0 removes a time left from
// that earlier mark.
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

// Flag, author and time go together, so no half mark remains.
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

void clearFormatChange(QTextCharFormat* f) {
    f->clearProperty(TerProperty::RevisionFormatChanged);
    f->clearProperty(TerProperty::RevisionFormatAuthor);
    f->clearProperty(TerProperty::RevisionFormatTime);
    f->clearProperty(TerProperty::RevisionFormatOld);
}

// Qt's font, colour and position ids plus five engine properties. Every other id is never stored
// into old formatting and never restored from it.
bool isFormatProperty(int id) {
    switch (id) {
    case QTextFormat::FontFamily:
    case QTextFormat::FontFamilies:
    case QTextFormat::FontStyleName:
    case QTextFormat::FontPointSize:
    case QTextFormat::FontPixelSize:
    case QTextFormat::FontSizeAdjustment:
    case QTextFormat::FontWeight:
    case QTextFormat::FontItalic:
    case QTextFormat::FontUnderline:
    case QTextFormat::FontOverline:
    case QTextFormat::FontStrikeOut:
    case QTextFormat::FontCapitalization:
    case QTextFormat::FontLetterSpacingType:
    case QTextFormat::FontLetterSpacing:
    case QTextFormat::FontWordSpacing:
    case QTextFormat::FontStretch:
    case QTextFormat::FontFixedPitch:
    case QTextFormat::TextUnderlineColor:
    case QTextFormat::TextUnderlineStyle:
    case QTextFormat::TextVerticalAlignment:
    case QTextFormat::ForegroundBrush:
    case QTextFormat::BackgroundBrush:
    case TerProperty::Hidden:
    case TerProperty::Protected:
    case TerProperty::DoubleUnderline:
    case TerProperty::FontCharset:
    case TerProperty::Boxed:
        return true;
    default:
        return false;
    }
}

QVariantList formatOf(const QTextCharFormat& f) {
    QVariantList out;
    // properties() is a map ordered by id, so pairs come out in ascending id order and equal
    // formats give equal lists.
    const QMap<int, QVariant> props = f.properties();
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (!isFormatProperty(it.key())) continue;
        // A property set to what its absence means makes no difference: bold switched off
        // again is the text as it was.
        const QVariant& v = it.value();
        // Example: italic set to false and weight Normal are left out, while bold gives the pair
        // [FontWeight, Bold].
        if (v.userType() == QMetaType::Bool && !v.toBool()) continue;
        if (it.key() == QTextFormat::FontWeight && v.toInt() == QFont::Normal) continue;
        if ((it.key() == QTextFormat::TextUnderlineStyle || it.key() == QTextFormat::TextVerticalAlignment ||
             it.key() == QTextFormat::FontCapitalization) &&
            v.toInt() == 0)
            continue;
        out.append(it.key());
        out.append(it.value());
    }
    return out;
}

QVariantList oldFormat(const QTextCharFormat& f) {
    return f.property(TerProperty::RevisionFormatOld).toList();
}

QString formatAuthor(const QTextCharFormat& f) {
    return f.stringProperty(TerProperty::RevisionFormatAuthor);
}

void setFormatChanged(QTextCharFormat* f, const QString& author, int time, const QVariantList& old) {
    f->setProperty(TerProperty::RevisionFormatChanged, true);
    f->setProperty(TerProperty::RevisionFormatAuthor, author);
    if (time != 0)
        f->setProperty(TerProperty::RevisionFormatTime, time);
    else
        f->clearProperty(TerProperty::RevisionFormatTime);
    f->setProperty(TerProperty::RevisionFormatOld, old);
}

void applyFormat(QTextCharFormat* f, const QVariantList& formatting) {
    // Iterates a copy of the properties, so clearing properties on f does not disturb the loop.
    const QMap<int, QVariant> props = f->properties();
    for (auto it = props.begin(); it != props.end(); ++it)
        if (isFormatProperty(it.key())) f->clearProperty(it.key());
    // Elements are read two at a time as id and value; an odd last element is ignored.
    for (qsizetype i = 0; i + 1 < formatting.size(); i += 2) {
        bool ok = false;
        const int id = formatting[i].toInt(&ok);
        // What a damaged file names beyond the formatting properties is left alone.
        if (ok && isFormatProperty(id)) f->setProperty(id, formatting[i + 1]);
    }
}

QString endInsertAuthor(const QTextBlockFormat& f) {
    return f.stringProperty(TerProperty::ParaEndInsertAuthor);
}

QString endDeleteAuthor(const QTextBlockFormat& f) {
    return f.stringProperty(TerProperty::ParaEndDeleteAuthor);
}

void setEndInserted(QTextBlockFormat* f, const QString& author, int time) {
    f->setProperty(TerProperty::ParaEndInserted, true);
    f->setProperty(TerProperty::ParaEndInsertAuthor, author);
    if (time != 0)
        f->setProperty(TerProperty::ParaEndInsertTime, time);
    else
        f->clearProperty(TerProperty::ParaEndInsertTime);
}

void setEndDeleted(QTextBlockFormat* f, const QString& author, int time) {
    f->setProperty(TerProperty::ParaEndDeleted, true);
    f->setProperty(TerProperty::ParaEndDeleteAuthor, author);
    if (time != 0)
        f->setProperty(TerProperty::ParaEndDeleteTime, time);
    else
        f->clearProperty(TerProperty::ParaEndDeleteTime);
}

void clearEnd(QTextBlockFormat* f) {
    for (int id :
         {TerProperty::ParaEndInserted, TerProperty::ParaEndInsertAuthor, TerProperty::ParaEndInsertTime,
          TerProperty::ParaEndDeleted, TerProperty::ParaEndDeleteAuthor, TerProperty::ParaEndDeleteTime})
        f->clearProperty(id);
}

void copyEnd(const QTextBlockFormat& from, QTextBlockFormat* f) {
    // f's marks are cleared first, so marks that from lacks do not survive.
    clearEnd(f);
    for (int id :
         {TerProperty::ParaEndInserted, TerProperty::ParaEndInsertAuthor, TerProperty::ParaEndInsertTime,
          TerProperty::ParaEndDeleted, TerProperty::ParaEndDeleteAuthor, TerProperty::ParaEndDeleteTime})
        if (from.hasProperty(id)) f->setProperty(id, from.property(id));
}

// The RTF reader's revAuthor gives this name when the author table has no name at the index.
QString unknownAuthor() {
    return QStringLiteral("Unbekannt");
}

} // namespace RevisionMarks
