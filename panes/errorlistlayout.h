// The column layout of the correction list: order, widths and visibility of the six columns,
// the sort order, the group order and the header options. The list keeps it in the profile
// (value "State" of section "ErrorView") as a versioned binary record; a record that is
// damaged, of another version or of another column set is refused whole, so that the caller
// falls back to the default layout instead of showing half of a stored one.
#pragma once

#include <QByteArray>
#include <array>
#include <vector>

// One key of the sort or group order.
struct CErrorSortKey {
    int nColumn = 0;
    bool bAscending = true;
    bool operator==(const CErrorSortKey&) const = default;
};

class CErrorListLayout {
public:
    static constexpr int kColumns = 6;

    // Widths by item index.
    std::array<int, kColumns> m_nWidths{};
    std::array<bool, kColumns> m_bVisible{};
    // The item index shown at each place from the left.
    std::array<int, kColumns> m_nOrder{};
    std::vector<CErrorSortKey> m_sortOrder;
    std::vector<CErrorSortKey> m_groupOrder;
    bool m_bShowGroupBox = true;
    bool m_bAutoSize = true;

    bool operator==(const CErrorListLayout&) const = default;

    // "Wort" and "Zeile" shown, grouped by "Anzahl" and sorted by "Wort", both ascending.
    static CErrorListLayout Default();

    QByteArray Serialize() const;
    // False, with the layout untouched, unless the bytes are a whole record of this version
    // whose columns, order and keys all make sense.
    bool Deserialize(const QByteArray& bytes);

    // Whether the values could have been stored by the list: a permutation for the order,
    // sane widths, at least one column shown, and keys naming distinct columns.
    bool IsValid() const;
};
