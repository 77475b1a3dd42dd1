/*
 * Turns a vector of error records into a tree for Qt's item views: matching records are filtered
 * and sorted, then split into nested group rows by the group keys, with the records as leaves.
 * Every setter ends in Rebuild, which resets the model and builds the node array anew. Node 0 is
 * the invisible root. Each QModelIndex stores the node of its parent as internal id and its row
 * among that parent's children, and NodeOf turns it back into a node. Group nodes have record -1
 * and a caption; leaf nodes hold the record's position in m_records.
 */
#include "errorlistmodel.h"

#include "platform/codepage.h"
#include "platform/stringtable.h"
#include "text/charclass.h"

#include <algorithm>

namespace {

// String ids of the column captions.
const int kCaptions[CErrorListModel::kColumns] = {10063, 10070, 10071, 10064, 10078, 10065};

// The numeric value of a column; the word column, and any unknown column, give 0, so callers treat
// the word column themselves.
int NumberOf(const CErrorRecord& r, int nColumn) {
    switch (nColumn) {
    case CErrorListModel::COLUMN_LINE:
        return r.nLine;
    case CErrorListModel::COLUMN_COLUMN:
        return r.nColumn;
    case CErrorListModel::COLUMN_POSITION:
        return r.nPosition;
    case CErrorListModel::COLUMN_CHARS:
        return r.nChars;
    case CErrorListModel::COLUMN_COUNT:
        return r.nCount;
    default:
        return 0;
    }
}

} // namespace

CErrorListModel::CErrorListModel(QObject* parent) : QAbstractItemModel(parent) {
    // The root node has to exist before any view asks for rows, even with no records loaded.
    m_nodes.emplace_back();
}

QString CErrorListModel::ColumnCaption(int nColumn) {
    if (nColumn < 0 || nColumn >= kColumns) return QString();
    return LoadStringResource(kCaptions[nColumn]);
}

QString CErrorListModel::CellText(const CErrorRecord& record, int nColumn) {
    if (nColumn == COLUMN_WORD) return QStringFromCp1252(record.strWord);
    return QString::number(NumberOf(record, nColumn));
}

void CErrorListModel::SetGroupFont(const QFont& font) {
    m_groupFont = font;
    // With no rows, index(0, 0) would be invalid, so nothing is announced.
    if (!m_nodes.empty() && !m_nodes[0].children.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1), {Qt::FontRole});
}

void CErrorListModel::SetRecords(std::vector<CErrorRecord> records) {
    m_records = std::move(records);
    // m_lowerWords runs parallel to m_records, one lowered word per record, so CompareColumn can
    // find a record's lowered word by its position.
    m_lowerWords.resize(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_lowerWords[i] = m_records[i].strWord;
        MakeLowerWord(m_lowerWords[i]);
    }
    Rebuild();
}

void CErrorListModel::SetOrder(std::vector<CErrorSortKey> sortOrder, std::vector<CErrorSortKey> groupOrder) {
    m_sortOrder = std::move(sortOrder);
    m_groupOrder = std::move(groupOrder);
    Rebuild();
}

void CErrorListModel::SetFilter(const QString& strText, std::uint32_t nVisibleColumns) {
    // Equal text and columns leave the tree alone and spare the views a reset.
    if (strText == m_strFilter && nVisibleColumns == m_nFilterColumns) return;
    m_strFilter = strText;
    m_nFilterColumns = nVisibleColumns;
    Rebuild();
}

bool CErrorListModel::Matches(const CErrorRecord& record) const {
    if (m_strFilter.isEmpty()) return true;
    // Bit n of the mask selects column n. With a mask of 0b11 only columns 0 and 1 are searched,
    // and a filter "12" matches any of their cell texts containing it, such as a number 120.
    for (int col = 0; col < kColumns; ++col)
        if ((m_nFilterColumns >> col & 1) && CellText(record, col).contains(m_strFilter, Qt::CaseInsensitive))
            return true;
    return false;
}

int CErrorListModel::CompareColumn(const CErrorRecord& a, const CErrorRecord& b, int nColumn) const {
    if (nColumn == COLUMN_WORD) {
        // Words in the dictionary's order, letter case aside: the same order as the word list,
        // and "Teh" beside "teh", which the count column treats as one word.
        const std::string& la = m_lowerWords[static_cast<std::size_t>(&a - m_records.data())];
        const std::string& lb = m_lowerWords[static_cast<std::size_t>(&b - m_records.data())];
        if (DictLess(la, lb)) return -1;
        if (DictLess(lb, la)) return 1;
        return 0;
    }
    const int x = NumberOf(a, nColumn), y = NumberOf(b, nColumn);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool CErrorListModel::RecordLess(int a, int b) const {
    const CErrorRecord& ra = m_records[static_cast<std::size_t>(a)];
    const CErrorRecord& rb = m_records[static_cast<std::size_t>(b)];
    // Group keys come before sort keys, so records of one group end up adjacent, which AddNodes
    // relies on.
    for (const auto* keys : {&m_groupOrder, &m_sortOrder})
        for (const CErrorSortKey& k : *keys) {
            const int d = CompareColumn(ra, rb, k.nColumn);
            if (d != 0) return k.bAscending ? d < 0 : d > 0;
        }
    // Ties fall back to the record position, so the order is total and std::sort, which is not
    // stable, gives the same result each time.
    return a < b;
}

int CErrorListModel::AddNode(int nParent, int nRecord, const QString& strCaption) {
    Node n;
    n.nParent = nParent;
    n.nRow = static_cast<int>(m_nodes[static_cast<std::size_t>(nParent)].children.size());
    n.nRecord = nRecord;
    n.strCaption = strCaption;
    m_nodes.push_back(std::move(n));
    const int id = static_cast<int>(m_nodes.size()) - 1;
    m_nodes[static_cast<std::size_t>(nParent)].children.push_back(id);
    return id;
}

void CErrorListModel::AddNodes(int nParent, std::size_t first, std::size_t last, std::size_t nLevel) {
    // Past the last group key, the remaining run becomes leaf rows under the current parent.
    if (nLevel >= m_groupOrder.size()) {
        for (std::size_t i = first; i < last; ++i)
            AddNode(nParent, m_order[i], QString());
        return;
    }
    // The records are ordered by the group keys first, so each group is one run.
    const int col = m_groupOrder[nLevel].nColumn;
    std::size_t i = first;
    while (i < last) {
        const CErrorRecord& head = m_records[static_cast<std::size_t>(m_order[i])];
        std::size_t j = i + 1;
        // A run ends at the first record that compares unequal in this column. Grouping by a
        // column whose values run 1, 1, 2 gives a group of two records and a group of one, each
        // captioned with the column caption, a colon and the head record's cell text.
        while (j < last && CompareColumn(head, m_records[static_cast<std::size_t>(m_order[j])], col) == 0)
            ++j;
        const int group =
            AddNode(nParent, -1, ColumnCaption(col) + QStringLiteral(": ") + CellText(head, col));
        AddNodes(group, i, j, nLevel + 1);
        i = j;
    }
}

void CErrorListModel::Rebuild() {
    // The reset brackets the whole rebuild so that no view keeps an index into nodes that are
    // being replaced.
    beginResetModel();
    m_order.clear();
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (Matches(m_records[i])) m_order.push_back(static_cast<int>(i));
    std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return RecordLess(a, b); });
    m_nodes.clear();
    m_nodes.emplace_back();
    m_nodes.reserve(m_order.size() + 1);
    AddNodes(0, 0, m_order.size(), 0);
    endResetModel();
}

int CErrorListModel::NodeOf(const QModelIndex& index) const {
    // An invalid index stands for the root, node 0; -1 marks an index whose parent node or row
    // does not exist.
    if (!index.isValid() || index.model() != this) return 0;
    const auto parent = static_cast<std::size_t>(index.internalId());
    if (parent >= m_nodes.size()) return -1;
    const std::vector<int>& children = m_nodes[parent].children;
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= children.size()) return -1;
    return children[static_cast<std::size_t>(index.row())];
}

const CErrorRecord* CErrorListModel::GetRecord(const QModelIndex& index) const {
    const int node = NodeOf(index);
    // Node 0, unknown indexes and group nodes have no record.
    if (node <= 0) return nullptr;
    const int rec = m_nodes[static_cast<std::size_t>(node)].nRecord;
    return rec >= 0 ? &m_records[static_cast<std::size_t>(rec)] : nullptr;
}

bool CErrorListModel::IsGroupRow(const QModelIndex& index) const {
    const int node = NodeOf(index);
    return node > 0 && m_nodes[static_cast<std::size_t>(node)].nRecord < 0;
}

QModelIndex CErrorListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= kColumns || row < 0) return QModelIndex();
    const int p = NodeOf(parent);
    if (p < 0 || static_cast<std::size_t>(row) >= m_nodes[static_cast<std::size_t>(p)].children.size())
        return QModelIndex();
    // An index carries the node of its parent; its own node is that parent's child at the row.
    return createIndex(row, column, static_cast<quintptr>(p));
}

QModelIndex CErrorListModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return QModelIndex();
    const auto p = static_cast<int>(child.internalId());
    // A parent id of 0 means the child is a top-level row, whose parent is the invalid root index.
    if (p <= 0 || static_cast<std::size_t>(p) >= m_nodes.size()) return QModelIndex();
    const Node& n = m_nodes[static_cast<std::size_t>(p)];
    return createIndex(n.nRow, 0, static_cast<quintptr>(n.nParent));
}

int CErrorListModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as usual for tree models.
    if (parent.isValid() && parent.column() != 0) return 0;
    const int p = NodeOf(parent);
    return p < 0 ? 0 : static_cast<int>(m_nodes[static_cast<std::size_t>(p)].children.size());
}

int CErrorListModel::columnCount(const QModelIndex&) const {
    return kColumns;
}

QVariant CErrorListModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (node <= 0) return QVariant();
    const Node& n = m_nodes[static_cast<std::size_t>(node)];
    // RecordRole gives -1 for group rows and the record position for leaves.
    if (role == RecordRole) return n.nRecord;
    if (n.nRecord < 0) {
        // A group row spans the whole width with the text of whichever column is shown first.
        if (role == Qt::DisplayRole) return n.strCaption;
        if (role == Qt::FontRole && m_groupFont) return *m_groupFont;
        return QVariant();
    }
    const CErrorRecord& r = m_records[static_cast<std::size_t>(n.nRecord)];
    if (role == Qt::DisplayRole) return CellText(r, index.column());
    // Numbers are right-aligned; the word column keeps the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() != COLUMN_WORD)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant CErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return ColumnCaption(section);
    return QVariant();
}

Qt::ItemFlags CErrorListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
