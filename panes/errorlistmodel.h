// The rows of the correction list as an item model: the records of the last scan, filtered by
// the filter text, ordered by the whole key list (group columns first, then sort columns, then
// text order) and, while a group order is set, gathered under one group row per distinct key.
// A proxy model could sort by one column only; the list needs every key at once, and the
// grouping changes the tree's shape, so the model builds its tree itself.
#pragma once

#include "errorlistlayout.h"
#include "errorscan.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class CErrorListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column {
        COLUMN_WORD = 0,
        COLUMN_LINE = 1,
        COLUMN_COLUMN = 2,
        COLUMN_POSITION = 3,
        COLUMN_CHARS = 4,
        COLUMN_COUNT = 5,
    };
    static constexpr int kColumns = CErrorListLayout::kColumns;
    // The record index of a row (data of any column), -1 for a group row.
    static constexpr int RecordRole = Qt::UserRole + 1;

    explicit CErrorListModel(QObject* parent = nullptr);

    // The columns' captions: "Wort", "Zeile", "Spalte", "Position", "Zeichen", "Anzahl".
    static QString ColumnCaption(int nColumn);
    // A cell as the list shows it and as the filter matches it (numbers as whole numbers).
    static QString CellText(const CErrorRecord& record, int nColumn);

    // The font of the group rows; until it is set they use the view's font.
    void SetGroupFont(const QFont& font);

    void SetRecords(std::vector<CErrorRecord> records);
    const std::vector<CErrorRecord>& GetRecords() const { return m_records; }
    // The record behind a row; null for a group row or an invalid index.
    const CErrorRecord* GetRecord(const QModelIndex& index) const;
    bool IsGroupRow(const QModelIndex& index) const;

    // The order and grouping; each setter rebuilds the rows at once.
    void SetOrder(std::vector<CErrorSortKey> sortOrder, std::vector<CErrorSortKey> groupOrder);
    const std::vector<CErrorSortKey>& GetSortOrder() const { return m_sortOrder; }
    const std::vector<CErrorSortKey>& GetGroupOrder() const { return m_groupOrder; }
    // Shows only rows with a cell of a visible column (bit i of the mask for item index i)
    // that contains the text, letter case ignored. Empty text shows every row.
    void SetFilter(const QString& strText, std::uint32_t nVisibleColumns);
    const QString& GetFilter() const { return m_strFilter; }

    // Whether record a comes before record b by the keys (group keys, then sort keys), with
    // text order deciding ties.
    bool RecordLess(int a, int b) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Node 0 is the invisible root; a group node has no record.
    struct Node {
        int nParent = -1;
        int nRow = 0;
        int nRecord = -1;
        QString strCaption;
        std::vector<int> children;
    };

    void Rebuild();
    bool Matches(const CErrorRecord& record) const;
    // Compares one key column of two records: below 0, 0 or above 0.
    int CompareColumn(const CErrorRecord& a, const CErrorRecord& b, int nColumn) const;
    // Adds the records [first, last) of m_order under the node, grouped from key level nLevel on.
    void AddNodes(int nParent, std::size_t first, std::size_t last, std::size_t nLevel);
    int AddNode(int nParent, int nRecord, const QString& strCaption);
    int NodeOf(const QModelIndex& index) const;

    std::vector<CErrorRecord> m_records;
    // Each record's word in lower case, for the order of the word column.
    std::vector<std::string> m_lowerWords;
    std::vector<CErrorSortKey> m_sortOrder;
    std::vector<CErrorSortKey> m_groupOrder;
    QString m_strFilter;
    std::uint32_t m_nFilterColumns = 0x3F;
    std::optional<QFont> m_groupFont;
    std::vector<int> m_order; // the shown records, in display order
    std::vector<Node> m_nodes;
};
