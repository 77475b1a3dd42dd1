/*
 * Stores the correction list's layout as a QDataStream record. The record holds magic, version and
 * column count, then each item index's index, internal name, visibility and width. Then come the
 * six places of the order, the sort keys, the group keys and the two header flags. Deserialize
 * reads into a fresh layout and assigns it only after the stream status, the names, the end of
 * data and IsValid all agree, so a refused record leaves the current layout as it was.
 */
#include "errorlistlayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QString>

namespace {

// "TELS": a record of the correction list's layout, so that a value written by anything else
// is never mistaken for one.
constexpr quint32 kMagic = 0x54454C53;
constexpr qint32 kVersion = 1;
// The columns' internal names, stored with each column so that a record of another column set
// is recognised as foreign.
const char* const kColumnNames[CErrorListLayout::kColumns] = {"Word",     "Line",  "Column",
                                                              "Position", "Chars", "Count"};
constexpr int kDefaultWidths[CErrorListLayout::kColumns] = {300, 100, 100, 100, 100, 100};
// Wider than any screen: a width beyond it is a damaged record, not a user's choice.
constexpr int kMaxWidth = 100000;

// Refuses more keys than columns, any column out of range and any column named twice: {0
// ascending, 0 descending} fails on the second key.
bool KeysValid(const std::vector<CErrorSortKey>& keys) {
    if (keys.size() > static_cast<std::size_t>(CErrorListLayout::kColumns)) return false;
    bool seen[CErrorListLayout::kColumns] = {};
    for (const CErrorSortKey& k : keys) {
        if (k.nColumn < 0 || k.nColumn >= CErrorListLayout::kColumns || seen[k.nColumn]) return false;
        seen[k.nColumn] = true;
    }
    return true;
}

void WriteKeys(QDataStream& out, const std::vector<CErrorSortKey>& keys) {
    out << qint32(keys.size());
    for (const CErrorSortKey& k : keys)
        out << qint32(k.nColumn) << k.bAscending;
}

bool ReadKeys(QDataStream& in, std::vector<CErrorSortKey>& keys) {
    qint32 n = 0;
    in >> n;
    // The count is checked before the loop so that a damaged count cannot drive a long read; the
    // key columns themselves are checked later by IsValid through KeysValid.
    if (in.status() != QDataStream::Ok || n < 0 || n > CErrorListLayout::kColumns) return false;
    keys.clear();
    for (qint32 i = 0; i < n; ++i) {
        qint32 col = 0;
        bool asc = true;
        in >> col >> asc;
        keys.push_back({col, asc});
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

CErrorListLayout CErrorListLayout::Default() {
    CErrorListLayout l;
    for (int i = 0; i < kColumns; ++i) {
        l.m_nWidths[i] = kDefaultWidths[i];
        // Only item indexes 0 and 1 start visible, each at its own place in the order.
        l.m_bVisible[i] = i <= 1;
        l.m_nOrder[i] = i;
    }
    l.m_groupOrder = {{5, true}};
    l.m_sortOrder = {{0, true}};
    return l;
}

bool CErrorListLayout::IsValid() const {
    // placed marks each item index met in the order; a repeat or an index outside 0..5 means the
    // order is no permutation, and with six places and no repeat every column is placed.
    bool placed[kColumns] = {};
    bool anyVisible = false;
    for (int i = 0; i < kColumns; ++i) {
        const int col = m_nOrder[i];
        if (col < 0 || col >= kColumns || placed[col]) return false;
        placed[col] = true;
        if (m_nWidths[i] < 0 || m_nWidths[i] > kMaxWidth) return false;
        anyVisible = anyVisible || m_bVisible[i];
    }
    return anyVisible && KeysValid(m_sortOrder) && KeysValid(m_groupOrder);
}

QByteArray CErrorListLayout::Serialize() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout of bools, ints and strings the same for writing
    // and for reading.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << qint32(kColumns);
    for (int i = 0; i < kColumns; ++i)
        out << qint32(i) << QString::fromLatin1(kColumnNames[i]) << m_bVisible[i] << qint32(m_nWidths[i]);
    for (int i = 0; i < kColumns; ++i)
        out << qint32(m_nOrder[i]);
    WriteKeys(out, m_sortOrder);
    WriteKeys(out, m_groupOrder);
    out << m_bShowGroupBox << m_bAutoSize;
    return bytes;
}

bool CErrorListLayout::Deserialize(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count != kColumns)
        return false;
    CErrorListLayout l;
    for (int i = 0; i < kColumns; ++i) {
        qint32 index = -1, width = 0;
        QString name;
        bool visible = false;
        in >> index >> name >> visible >> width;
        if (in.status() != QDataStream::Ok || index != i || name != QLatin1String(kColumnNames[i]))
            return false;
        l.m_bVisible[i] = visible;
        l.m_nWidths[i] = width;
    }
    for (int i = 0; i < kColumns; ++i) {
        qint32 col = -1;
        in >> col;
        l.m_nOrder[i] = col;
    }
    if (!ReadKeys(in, l.m_sortOrder) || !ReadKeys(in, l.m_groupOrder)) return false;
    in >> l.m_bShowGroupBox >> l.m_bAutoSize;
    // Trailing bytes mean the record is not one this code wrote.
    if (in.status() != QDataStream::Ok || !in.atEnd() || !l.IsValid()) return false;
    *this = l;
    return true;
}
