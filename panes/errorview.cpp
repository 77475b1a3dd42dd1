#include "errorview.h"

#include "assistanthooks.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "engine/termodel.h"
#include "engine/terreading.h"
#include "enginehost/appprinter.h"
#include "enginehost/terview.h"
#include "errorchooserlist.h"
#include "errorlistmodel.h"
#include "errorscan.h"
#include "platform/codepage.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "platform/runners.h"
#include "platform/stringtable.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kProfileSection = QStringLiteral("ErrorView");
const QString kProfileValue = QStringLiteral("State");

// Local ids of the header's context menu.
enum HeaderMenuId {
    HEADER_SORT_ASCENDING = 1,
    HEADER_SORT_DESCENDING,
    HEADER_GROUP,
    HEADER_UNGROUP,
    HEADER_GROUP_BOX,
    HEADER_HIDE,
    HEADER_CHOOSER,
};
constexpr int kGroupKeyRemove = 1;

QAction* AddMenuEntry(QMenu& menu, const QString& text, int nId) {
    QAction* a = menu.addAction(text);
    a->setData(nId);
    return a;
}

int FindKey(const std::vector<CErrorSortKey>& keys, int nColumn) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].nColumn == nColumn) return static_cast<int>(i);
    return -1;
}

// A range of text positions to replace.
struct TextRange {
    int nStart;
    int nEnd; // inclusive
};

} // namespace

CErrorView::CErrorView(QWidget* parent) : CView(parent) {
    m_bUpdating = true;
    setObjectName(QStringLiteral("ErrorView"));
    m_pFillTimer = new QTimer(this);
    m_pFillTimer->setObjectName(QStringLiteral("fill"));
    m_pFillTimer->setSingleShot(true);
    m_pFillTimer->setInterval(0);
    connect(m_pFillTimer, &QTimer::timeout, this, [this] { ContinueScan(kScanSliceMs); });
    m_nWidths = CErrorListLayout::Default().m_nWidths;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar: label, filter field, clear; refresh and the chooser's toggle.
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("ErrorViewToolBar"));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pFilterLabel = new QLabel(LoadStringResource(10066), m_pToolBar);
    m_pFilterLabel->setObjectName(QStringLiteral("ErrorFilterLabel"));
    m_pFilterLabel->setContentsMargins(2, 0, 4, 0);
    m_pToolBar->addWidget(m_pFilterLabel)->setData(int(ID_ERRORLIST_FILTER_LABEL));
    m_pFilterEdit = new QLineEdit(m_pToolBar);
    m_pFilterEdit->setObjectName(QStringLiteral("ErrorFilterEdit"));
    {
        // Room for about a dozen characters, never less than 75 pixels.
        const QFontMetrics fm(m_pFilterEdit->font());
        m_pFilterEdit->setMinimumWidth(std::max(75, 12 * fm.horizontalAdvance(QLatin1Char('G'))));
        m_pFilterEdit->setMinimumHeight(std::max(16, fm.height() + 3));
    }
    m_pToolBar->addWidget(m_pFilterEdit)->setData(int(ID_ERRORLIST_FILTER_EDIT));
    m_pClearAction =
        m_pToolBar->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                              QStringLiteral("Filter l\u00f6schen"), this, &CErrorView::OnClearFilter);
    m_pClearAction->setData(int(ID_ERRORLIST_FILTER_CLEAR));
    m_pToolBar->addSeparator();
    m_pRefreshAction = m_pToolBar->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                             QStringLiteral("Aktualisieren"), this, &CErrorView::OnRefresh);
    m_pRefreshAction->setData(int(ID_ERRORLIST_REFRESH));
    m_pChooserAction =
        m_pToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                              QStringLiteral("Spaltenauswahl"), this, &CErrorView::OnToggleColumnChooser);
    m_pChooserAction->setData(int(ID_ERRORLIST_COLUMN_CHOOSER));
    m_pChooserAction->setCheckable(true);
    layout->addWidget(m_pToolBar);
    connect(m_pFilterEdit, &QLineEdit::textChanged, this, &CErrorView::OnFilterChanged);
    m_pFilterEdit->installEventFilter(this);

    // The group box: one button per group column; a click turns its direction.
    m_pGroupBox = new QWidget(this);
    m_pGroupBox->setObjectName(QStringLiteral("ErrorGroupBox"));
    m_pGroupBox->setAcceptDrops(true);
    m_pGroupBox->installEventFilter(this);
    m_pGroupLayout = new QHBoxLayout(m_pGroupBox);
    m_pGroupLayout->setContentsMargins(4, 2, 4, 2);
    m_pGroupLayout->setSpacing(4);
    layout->addWidget(m_pGroupBox);

    m_pModel = new CErrorListModel(this);
    m_pReport = new QTreeView(this);
    m_pReport->setObjectName(QStringLiteral("ErrorReport"));
    m_pReport->setModel(m_pModel);
    m_pReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pReport->setUniformRowHeights(true);
    m_pReport->setAllColumnsShowFocus(true);
    m_pReport->setSortingEnabled(false);
    m_pReport->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pReport->installEventFilter(this);
    QHeaderView* header = m_pReport->header();
    // The header keeps the view's font when the rows get the list font.
    header->setFont(font());
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->viewport()->setAcceptDrops(true);
    header->viewport()->installEventFilter(this);
    layout->addWidget(m_pReport, 1);
    {
        // Group rows stand out in bold until the frame hands over the list font.
        QFont bold = m_pReport->font();
        bold.setBold(true);
        m_pModel->SetGroupFont(bold);
    }

    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CErrorView::OnModelReset);
    connect(m_pReport, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (!m_bUpdating) GoToError(index);
    });
    connect(m_pReport->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_bUpdating) GoToError(current);
            });
    connect(m_pReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        OnReportRClick(m_pReport->indexAt(pos), m_pReport->viewport()->mapToGlobal(pos));
    });
    connect(header, &QHeaderView::sectionClicked, this, &CErrorView::OnHeaderClicked);
    connect(header, &QHeaderView::sectionMoved, this, [this] { OnLayoutChanged(); });
    connect(header, &QHeaderView::sectionResized, this, [this](int nColumn, int, int nNewSize) {
        if (nNewSize > 0 && nColumn >= 0 && nColumn < CErrorListLayout::kColumns &&
            !m_pReport->header()->isSectionHidden(nColumn))
            m_nWidths[static_cast<std::size_t>(nColumn)] = nNewSize;
        OnLayoutChanged();
    });
    connect(header, &QWidget::customContextMenuRequested, this, &CErrorView::OnHeaderContextMenu);

    // The chooser starts closed, as a hidden child, until the frame gives it a pane.
    m_pColumnChooser = new CErrorChooserList(this);
    m_pColumnChooser->hide();
    connect(m_pColumnChooser, &CErrorChooserList::stateChanged, this, &CErrorView::UpdateChooserAction);
    connect(m_pColumnChooser, &CErrorChooserList::columnChosen, this,
            [this](int nColumn) { ShowColumn(nColumn); });
    UpdateChooserAction();

    m_bUpdating = false;
    // Columns and the stored layout, no rows yet.
    RebuildList(nullptr, true);
}

CErrorView::~CErrorView() {
    // The chooser may live in the frame's pane by now; it goes with the list either way.
    delete m_pColumnChooser.data();
}

// ---------------------------------------------------------------------------------------------
// Rebuild

void CErrorView::RebuildList(CTerView* pView, bool bLoad, bool bInSlices) {
    const QModelIndexList before = GetDisplayRows();
    int nTop = 0;
    const QModelIndex top = m_pReport->indexAt(QPoint(1, 1));
    if (top.isValid()) nTop = std::max(0, static_cast<int>(before.indexOf(top.siblingAtColumn(0))));
    int nFocus = 0;
    const QModelIndex focus = m_pReport->selectionModel()->currentIndex();
    if (focus.isValid()) nFocus = std::max(0, static_cast<int>(before.indexOf(focus.siblingAtColumn(0))));

    StopScan();
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pModel->SetRecords({});

    // The layout goes in before the rows, so that they are ordered once.
    if (!bLoad || !LoadListState()) ApplyLayout(CErrorListLayout::Default());

    m_pView = pView;
    if (pView) {
        if (auto* pDoc = dynamic_cast<CTavrinDoc*>(pView->GetDocument())) m_pDocument = pDoc;
        TerEditor* h = pView->GetEngineWindow();
        m_pFill = std::make_unique<CErrorListFill>(h, m_pDocument);
        m_nFillRevision = h ? h->bodyModel()->revision() : 0;
        m_nFillTop = nTop;
        m_nFillFocus = nFocus;
        m_fillShown.start();
        // A short text is scanned whole in the first slice, as part of the rebuild.
        ContinueScan(bInSlices ? kFirstScanSliceMs : -1);
    } else {
        RestoreRows(nTop, nFocus);
    }
    m_bUpdating = bWasUpdating;
}

void CErrorView::ContinueScan(long long nBudgetMs) {
    if (!m_pFill) return;
    TerEditor* h = m_pView ? m_pView->GetEngineWindow() : nullptr;
    // Rows of a text that has changed since would point beside their words; the editor's
    // refresh after the change scans it anew. The list belongs to the body: a header or note
    // edited in place meanwhile changes nothing here.
    if (!h || h->bodyModel()->revision() != m_nFillRevision) {
        StopScan();
        return;
    }
    const bool bDone = m_pFill->Step(nBudgetMs);
    if (bDone || m_fillShown.elapsed() >= kScanShowMs) {
        const bool bWasUpdating = m_bUpdating;
        m_bUpdating = true;
        m_pModel->SetRecords(m_pFill->GetRecords());
        RestoreRows(m_nFillTop, m_nFillFocus);
        m_bUpdating = bWasUpdating;
        m_fillShown.start();
    }
    if (bDone)
        m_pFill.reset();
    else
        m_pFillTimer->start();
}

void CErrorView::StopScan() {
    m_pFillTimer->stop();
    m_pFill.reset();
}

void CErrorView::RestoreRows(int nTop, int nFocus) {
    const QModelIndexList rows = GetDisplayRows();
    if (rows.isEmpty()) return;
    m_pReport->scrollTo(rows[std::min<qsizetype>(nTop, rows.size() - 1)], QAbstractItemView::PositionAtTop);
    if (nFocus < rows.size()) {
        m_pReport->selectionModel()->setCurrentIndex(rows[nFocus], QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
        m_pReport->scrollTo(rows[nFocus]);
    }
}

QModelIndexList CErrorView::GetDisplayRows() const {
    QModelIndexList rows;
    // Depth first through the expanded groups, as the tree shows them.
    std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), 0}};
    while (!stack.empty()) {
        auto& [parent, row] = stack.back();
        if (row >= m_pModel->rowCount(parent)) {
            stack.pop_back();
            continue;
        }
        const QModelIndex index = m_pModel->index(row++, 0, parent);
        rows.append(index);
        if (m_pModel->rowCount(index) > 0 && m_pReport->isExpanded(index)) stack.emplace_back(index, 0);
    }
    return rows;
}

void CErrorView::OnModelReset() {
    const bool bGrouped = !m_pModel->GetGroupOrder().empty();
    m_pReport->setRootIsDecorated(bGrouped);
    if (!bGrouped) return;
    // Groups come up open, their caption across the whole row.
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        for (int r = 0, n = m_pModel->rowCount(parent); r < n; ++r) {
            const QModelIndex index = m_pModel->index(r, 0, parent);
            if (!m_pModel->IsGroupRow(index)) break; // a group holds groups or rows, never both
            m_pReport->setFirstColumnSpanned(r, parent, true);
            m_pReport->setExpanded(index, true);
            stack.push_back(index);
        }
    }
}

void CErrorView::SelectErrorAtPosition(int nPos) {
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    for (const QModelIndex& index : GetDisplayRows()) {
        const CErrorRecord* r = m_pModel->GetRecord(index);
        if (r && r->nPosition - 1 == nPos) {
            m_pReport->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
            m_pReport->scrollTo(index);
            break;
        }
    }
    m_bUpdating = bWasUpdating;
}

void CErrorView::SetListFont(const QFont& font) {
    m_pReport->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    m_pModel->SetGroupFont(bold);
    m_pReport->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Layout

CErrorListLayout CErrorView::GetLayout() const {
    const QHeaderView* header = m_pReport->header();
    CErrorListLayout l;
    for (int i = 0; i < CErrorListLayout::kColumns; ++i) {
        const auto u = static_cast<std::size_t>(i);
        l.m_bVisible[u] = !header->isSectionHidden(i);
        l.m_nWidths[u] = l.m_bVisible[u] ? header->sectionSize(i) : m_nWidths[u];
        l.m_nOrder[u] = header->logicalIndex(i);
    }
    l.m_sortOrder = m_pModel->GetSortOrder();
    l.m_groupOrder = m_pModel->GetGroupOrder();
    l.m_bShowGroupBox = m_bShowGroupBox;
    l.m_bAutoSize = header->stretchLastSection();
    return l;
}

void CErrorView::ApplyLayout(const CErrorListLayout& layout) {
    if (!layout.IsValid()) return;
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    QHeaderView* header = m_pReport->header();
    header->setStretchLastSection(layout.m_bAutoSize);
    m_nWidths = layout.m_nWidths;
    for (int i = 0; i < CErrorListLayout::kColumns; ++i) {
        const auto u = static_cast<std::size_t>(i);
        // A hidden section keeps the size it is given for the moment it is shown again.
        header->setSectionHidden(i, false);
        header->resizeSection(i, layout.m_nWidths[u]);
        header->setSectionHidden(i, !layout.m_bVisible[u]);
    }
    for (int v = 0; v < CErrorListLayout::kColumns; ++v) {
        const int from = header->visualIndex(layout.m_nOrder[static_cast<std::size_t>(v)]);
        if (from != v) header->moveSection(from, v);
    }
    m_bShowGroupBox = layout.m_bShowGroupBox;
    SetOrder(layout.m_sortOrder, layout.m_groupOrder);
    m_pModel->SetFilter(m_pFilterEdit->text(), VisibleColumnMask());
    UpdateColumnChooser();
    m_bUpdating = bWasUpdating;
    OnLayoutChanged();
}

void CErrorView::SetOrder(std::vector<CErrorSortKey> sortOrder, std::vector<CErrorSortKey> groupOrder) {
    m_pModel->SetOrder(std::move(sortOrder), std::move(groupOrder));
    UpdateSortIndicator();
    UpdateGroupBox();
}

void CErrorView::OnLayoutChanged() {
    if (!m_bUpdating) SaveListState();
}

bool CErrorView::LoadListState() {
    if (!m_bStateRead) {
        m_stateData = Profile::getBinary(kProfileSection, kProfileValue);
        m_bStateRead = true;
    }
    if (m_stateData.isEmpty()) return false;
    CErrorListLayout layout;
    if (!layout.Deserialize(m_stateData)) return false;
    ApplyLayout(layout);
    return true;
}

bool CErrorView::SaveListState() {
    const QByteArray bytes = GetLayout().Serialize();
    // Resizing the pane resizes the stretched column too; an unchanged layout is not written.
    if (m_bStateRead && bytes == m_stateData) return true;
    if (!Profile::writeBinary(kProfileSection, kProfileValue, bytes)) return false;
    m_stateData = bytes;
    m_bStateRead = true;
    return true;
}

void CErrorView::UpdateSortIndicator() {
    const std::vector<CErrorSortKey>& keys = m_pModel->GetSortOrder();
    if (keys.empty())
        m_pReport->header()->setSortIndicator(-1, Qt::AscendingOrder);
    else
        m_pReport->header()->setSortIndicator(
            keys.front().nColumn, keys.front().bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CErrorView::UpdateGroupBox() {
    m_pGroupBox->setVisible(m_bShowGroupBox);
    while (QLayoutItem* item = m_pGroupLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<CErrorSortKey>& keys = m_pModel->GetGroupOrder();
    if (keys.empty()) {
        auto* hint = new QLabel(QStringLiteral("Keine Gruppierung"), m_pGroupBox);
        hint->setEnabled(false);
        m_pGroupLayout->addWidget(hint);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto* button = new QToolButton(m_pGroupBox);
        button->setObjectName(QStringLiteral("ErrorGroupKey%1").arg(i));
        button->setText(CErrorListModel::ColumnCaption(keys[i].nColumn) +
                        (keys[i].bAscending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC")));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        const int nLevel = static_cast<int>(i);
        connect(button, &QToolButton::clicked, this, [this, nLevel] { OnGroupKeyClicked(nLevel); });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, nLevel](const QPoint& pos) {
                    OnGroupKeyContextMenu(nLevel, button->mapToGlobal(pos));
                });
        m_pGroupLayout->addWidget(button);
    }
    m_pGroupLayout->addStretch(1);
}

void CErrorView::OnGroupKeyClicked(int nLevel) {
    std::vector<CErrorSortKey> groups = m_pModel->GetGroupOrder();
    if (nLevel < 0 || static_cast<std::size_t>(nLevel) >= groups.size()) return;
    groups[static_cast<std::size_t>(nLevel)].bAscending =
        !groups[static_cast<std::size_t>(nLevel)].bAscending;
    SetOrder(m_pModel->GetSortOrder(), std::move(groups));
    OnLayoutChanged();
}

void CErrorView::OnGroupKeyContextMenu(int nLevel, const QPoint& ptScreen) {
    QMenu menu(this);
    AddMenuEntry(menu, QStringLiteral("Gruppierung aufheben"), kGroupKeyRemove);
    if (RunPopupMenu(&menu, ptScreen) != kGroupKeyRemove) return;
    std::vector<CErrorSortKey> groups = m_pModel->GetGroupOrder();
    if (nLevel < 0 || static_cast<std::size_t>(nLevel) >= groups.size()) return;
    groups.erase(groups.begin() + nLevel);
    SetOrder(m_pModel->GetSortOrder(), std::move(groups));
    OnLayoutChanged();
}

void CErrorView::OnHeaderClicked(int nColumn) {
    if (nColumn < 0 || nColumn >= CErrorListLayout::kColumns) return;
    std::vector<CErrorSortKey> keys = m_pModel->GetSortOrder();
    const int at = FindKey(keys, nColumn);
    if ((m_headerClickModifiers | QApplication::keyboardModifiers()) & Qt::ShiftModifier) {
        // Shift adds the column as a further key, or turns the one it is already.
        if (at >= 0)
            keys[static_cast<std::size_t>(at)].bAscending = !keys[static_cast<std::size_t>(at)].bAscending;
        else
            keys.push_back({nColumn, true});
    } else if (at == 0 && keys.size() == 1) {
        keys.front().bAscending = !keys.front().bAscending;
    } else {
        keys = {{nColumn, true}};
    }
    SetOrder(std::move(keys), m_pModel->GetGroupOrder());
    OnLayoutChanged();
}

void CErrorView::OnHeaderContextMenu(const QPoint& pos) {
    QHeaderView* header = m_pReport->header();
    const int nColumn = header->logicalIndexAt(pos);
    QMenu menu(this);
    if (nColumn >= 0) {
        AddMenuEntry(menu, QStringLiteral("Aufsteigend sortieren"), HEADER_SORT_ASCENDING);
        AddMenuEntry(menu, QStringLiteral("Absteigend sortieren"), HEADER_SORT_DESCENDING);
        menu.addSeparator();
        if (FindKey(m_pModel->GetGroupOrder(), nColumn) >= 0)
            AddMenuEntry(menu, QStringLiteral("Gruppierung nach dieser Spalte aufheben"), HEADER_UNGROUP);
        else
            AddMenuEntry(menu, QStringLiteral("Nach dieser Spalte gruppieren"), HEADER_GROUP);
    }
    QAction* box = AddMenuEntry(menu, QStringLiteral("Gruppenfeld anzeigen"), HEADER_GROUP_BOX);
    box->setCheckable(true);
    box->setChecked(m_bShowGroupBox);
    menu.addSeparator();
    if (nColumn >= 0) {
        QAction* hide = AddMenuEntry(menu, QStringLiteral("Spalte entfernen"), HEADER_HIDE);
        hide->setEnabled(header->count() - header->hiddenSectionCount() > 1);
    }
    AddMenuEntry(menu, QStringLiteral("Spaltenauswahl"), HEADER_CHOOSER);

    const int nChosen = RunPopupMenu(&menu, header->viewport()->mapToGlobal(pos));
    std::vector<CErrorSortKey> groups = m_pModel->GetGroupOrder();
    switch (nChosen) {
    case HEADER_SORT_ASCENDING:
    case HEADER_SORT_DESCENDING:
        SetOrder({{nColumn, nChosen == HEADER_SORT_ASCENDING}}, std::move(groups));
        break;
    case HEADER_GROUP:
        if (FindKey(groups, nColumn) < 0) groups.push_back({nColumn, true});
        SetOrder(m_pModel->GetSortOrder(), std::move(groups));
        break;
    case HEADER_UNGROUP:
        if (const int at = FindKey(groups, nColumn); at >= 0) groups.erase(groups.begin() + at);
        SetOrder(m_pModel->GetSortOrder(), std::move(groups));
        break;
    case HEADER_GROUP_BOX:
        m_bShowGroupBox = !m_bShowGroupBox;
        UpdateGroupBox();
        break;
    case HEADER_HIDE:
        HideColumn(nColumn);
        return;
    case HEADER_CHOOSER:
        OnToggleColumnChooser();
        return;
    default:
        return;
    }
    OnLayoutChanged();
}

// ---------------------------------------------------------------------------------------------
// Columns and the chooser

std::uint32_t CErrorView::VisibleColumnMask() const {
    std::uint32_t mask = 0;
    for (int i = 0; i < CErrorListLayout::kColumns; ++i)
        if (!m_pReport->header()->isSectionHidden(i)) mask |= 1u << i;
    return mask;
}

void CErrorView::ShowColumn(int nColumn, int nVisualIndex) {
    if (nColumn < 0 || nColumn >= CErrorListLayout::kColumns) return;
    QHeaderView* header = m_pReport->header();
    header->setSectionHidden(nColumn, false);
    if (nVisualIndex >= 0 && nVisualIndex < header->count()) {
        const int from = header->visualIndex(nColumn);
        if (from != nVisualIndex) header->moveSection(from, nVisualIndex);
    }
    m_pModel->SetFilter(m_pFilterEdit->text(), VisibleColumnMask());
    UpdateColumnChooser();
    OnLayoutChanged();
}

bool CErrorView::HideColumn(int nColumn) {
    QHeaderView* header = m_pReport->header();
    if (nColumn < 0 || nColumn >= CErrorListLayout::kColumns || header->isSectionHidden(nColumn))
        return false;
    if (header->count() - header->hiddenSectionCount() <= 1) return false;
    m_nWidths[static_cast<std::size_t>(nColumn)] = header->sectionSize(nColumn);
    header->setSectionHidden(nColumn, true);
    m_pModel->SetFilter(m_pFilterEdit->text(), VisibleColumnMask());
    UpdateColumnChooser();
    OnLayoutChanged();
    return true;
}

void CErrorView::UpdateColumnChooser() {
    if (!m_pColumnChooser) return;
    QList<QPair<int, QString>> hidden;
    for (int i = 0; i < CErrorListLayout::kColumns; ++i)
        if (m_pReport->header()->isSectionHidden(i)) hidden.append({i, CErrorListModel::ColumnCaption(i)});
    m_pColumnChooser->SetColumns(hidden);
}

QWidget* CErrorView::GetColumnChooser() const {
    return m_pColumnChooser;
}

void CErrorView::UpdateChooserAction() {
    // The toggle works once the chooser has a pane of its own, and shows whether it is open.
    const bool bInPane = m_pColumnChooser && m_pColumnChooser->parentWidget() != this;
    m_pChooserAction->setEnabled(bInPane);
    m_pChooserAction->setChecked(bInPane && m_pColumnChooser->isVisible());
}

void CErrorView::OnToggleColumnChooser() {
    if (!m_pColumnChooser || m_pColumnChooser->parentWidget() == this) {
        UpdateChooserAction();
        return;
    }
    emit columnChooserRequested(!m_pColumnChooser->isVisible());
    UpdateChooserAction();
}

bool CErrorView::OnFilePrint(bool bDirect) {
    QPrinter& printer = GetAppPrinter();
    if (!bDirect) {
        QPrintDialog dlg(&printer, this);
        dlg.setWindowTitle(QStringLiteral("Drucken"));
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (RunModalDialog(&dlg) != QDialog::Accepted) return false;
    }
    printer.setFullPage(false);
    printer.setDocName(LoadStringResource(10062));
    QPainter p;
    if (!p.begin(&printer)) {
        AfxMessageBox(QStringLiteral("Der Druckauftrag konnte nicht gestartet werden."), MB_OK, MB_ICONERROR,
                      this);
        return false;
    }
    const QRect page = printer.pageLayout()
                           .paintRectPixels(printer.resolution())
                           .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());

    // The shown columns in their order; their widths scaled to the page as the list has them.
    const QHeaderView* header = m_pReport->header();
    std::vector<int> columns;
    int listWidth = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int i = header->logicalIndex(v);
        if (header->isSectionHidden(i)) continue;
        columns.push_back(i);
        listWidth += std::max(1, header->sectionSize(i));
    }
    if (columns.empty()) {
        p.end();
        return true;
    }
    std::vector<int> lefts, widths;
    for (int x = 0, k = 0; k < static_cast<int>(columns.size()); ++k) {
        const int w = static_cast<int>(static_cast<qint64>(std::max(1, header->sectionSize(columns[k]))) *
                                       page.width() / listWidth);
        lefts.push_back(x);
        widths.push_back(w);
        x += w;
    }

    QFont font = m_pReport->font();
    p.setFont(font);
    const int lineHeight = p.fontMetrics().height() * 5 / 4;
    const int pad = p.fontMetrics().averageCharWidth() / 2;
    QFont bold = font;
    bold.setBold(true);
    int y = 0;
    auto cell = [&](int k, const QString& text, const QFont& f, Qt::Alignment align = Qt::AlignLeft) {
        p.setFont(f);
        const QRect r(lefts[static_cast<std::size_t>(k)] + pad, y,
                      widths[static_cast<std::size_t>(k)] - 2 * pad, lineHeight);
        p.drawText(r, static_cast<int>(align | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, r.width())));
    };
    auto headerRow = [&] {
        for (int k = 0; k < static_cast<int>(columns.size()); ++k)
            cell(k, m_pModel->headerData(columns[static_cast<std::size_t>(k)], Qt::Horizontal).toString(),
                 bold);
        y += lineHeight;
        p.drawLine(0, y - 1, page.width(), y - 1);
    };
    headerRow();
    bool ok = true;
    for (const QModelIndex& row : GetDisplayRows()) {
        if (y + lineHeight > page.height()) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
            headerRow();
        }
        if (m_pModel->IsGroupRow(row)) {
            // A group's caption runs across the row, as the list shows it.
            p.setFont(bold);
            p.drawText(QRect(pad, y, page.width() - 2 * pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       m_pModel->data(row, Qt::DisplayRole).toString());
        } else {
            for (int k = 0; k < static_cast<int>(columns.size()); ++k) {
                // Numbers stand where the list puts them.
                const QModelIndex item = row.siblingAtColumn(columns[static_cast<std::size_t>(k)]);
                const QVariant align = m_pModel->data(item, Qt::TextAlignmentRole);
                cell(k, m_pModel->data(item, Qt::DisplayRole).toString(), font,
                     align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
                                     : Qt::AlignLeft);
            }
        }
        y += lineHeight;
    }
    if (!p.end() || !ok) {
        AfxMessageBox(
            QStringLiteral("Beim Drucken ist ein Fehler aufgetreten; der Ausdruck ist unvollst\u00e4ndig."),
            MB_OK, MB_ICONERROR, this);
        return false;
    }
    return true;
}

int CErrorView::GetPreferredWidth() const {
    // The shown columns keep their widths (the last one stretches over what is left, never
    // below its own width): whatever they reach beyond the list's window is missing.
    const int overflow = m_pReport->header()->length() - m_pReport->viewport()->width();
    return width() + std::max(0, overflow);
}

void CErrorView::CloseColumnChooserPane() {
    if (m_pColumnChooser && m_pColumnChooser->parentWidget() != this && m_pColumnChooser->isVisible())
        emit columnChooserRequested(false);
}

QRect CErrorView::ComputeColumnChooserRect(const QRect& screen, const QRect& list) {
    const int W = screen.width(), H = screen.height();
    // Screen coordinates relative to the screen's corner; right and bottom exclusive.
    const int left = list.left() - screen.left(), top = list.top() - screen.top();
    const int right = left + list.width(), bottom = top + list.height();
    const int roomRight = W - right, roomBelow = H - bottom;
    int x = 0, y = 0;
    if (2 * std::max(left, roomRight) > std::max(top, roomBelow)) {
        // Beside the list, on the side with more room.
        x = left > roomRight ? std::max(left - 5, kChooserWidth) - kChooserWidth
                             : std::min(right + 5, W - kChooserWidth);
        y = std::min(top, H - kChooserHeight);
    } else {
        y = top > roomBelow ? std::max(top - 5, kChooserHeight) - kChooserHeight
                            : std::min(bottom + 5, H - kChooserHeight);
        x = std::min(left, W - kChooserWidth);
    }
    return QRect(screen.left() + x, screen.top() + y, kChooserWidth, kChooserHeight);
}

QRect CErrorView::GetColumnChooserRect() const {
    const QScreen* s = screen();
    const QRect screenRect = s ? s->geometry() : QRect(0, 0, 1024, 768);
    return ComputeColumnChooserRect(screenRect, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

// ---------------------------------------------------------------------------------------------
// Filter and refresh

void CErrorView::OnFilterChanged(const QString& text) {
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pModel->SetFilter(text, VisibleColumnMask());
    m_bUpdating = bWasUpdating;
}

void CErrorView::OnClearFilter() {
    m_pFilterEdit->clear();
}

void CErrorView::OnRefresh() {
    m_pFilterEdit->clear();
    RebuildList(EditorView(), false);
    SaveListState();
}

// ---------------------------------------------------------------------------------------------
// Jump, ignore, correct

CTerView* CErrorView::GetScannedView() const {
    return m_pView;
}

CTerView* CErrorView::EditorView() const {
    if (m_pView) return m_pView;
    IAssistantFrame* pFrame = GetAssistantFrame();
    return pFrame ? dynamic_cast<CTerView*>(pFrame->GetEditorView()) : nullptr;
}

void CErrorView::GoToError(const QModelIndex& index) {
    const CErrorRecord* r = m_pModel->GetRecord(index);
    if (!r || !m_pView) return;
    // The row is a place in the body: a header or note edited in place is left for it.
    if (TerEditor* h = m_pView->GetEngineWindow(); TerIsEditingPart(h)) TerSetSwitch(h, 0);
    const int p = r->nPosition - 1;
    m_pView->SetSel(p, p + r->nChars - 1, false);
    if (IAssistantFrame* pFrame = GetAssistantFrame())
        if (IEditorHooks* pEditor = pFrame->GetEditorView()) pEditor->StartBarRefreshTimer(50);
}

void CErrorView::IgnoreSelectedWords() {
    const QModelIndexList selected = m_pReport->selectionModel()->selectedRows(0);
    QModelIndex first;
    for (const QModelIndex& index : selected) {
        if (!first.isValid()) first = index;
        if (const CErrorRecord* r = m_pModel->GetRecord(index)) {
            std::string lower = r->strWord;
            MakeLowerWord(lower);
            GetTavrinApp().AddToIgnoreList(lower);
        }
    }
    if (first.isValid()) {
        // The next rebuild gives the focus back by index: the row that then stands where the
        // first ignored one stood.
        const bool bWasUpdating = m_bUpdating;
        m_bUpdating = true;
        m_pReport->setUpdatesEnabled(false);
        m_pReport->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_pReport->setUpdatesEnabled(true);
        m_bUpdating = bWasUpdating;
    }
    if (IAssistantFrame* pFrame = GetAssistantFrame())
        if (IEditorHooks* pEditor = pFrame->GetEditorView()) pEditor->StartErrorListTimer(50, true);
    if (CTerView* pView = EditorView()) TerRecheckSpelling(pView->GetEngineWindow());
}

void CErrorView::OnReportRClick(const QModelIndex& index, const QPoint& ptScreen) {
    const CErrorRecord* r = m_pModel->GetRecord(index);
    CTavrinDoc* pDoc = m_pDocument;
    // Without a loaded dictionary there is nothing to suggest from, and no menu.
    if (!r || !pDoc || !pDoc->m_pDisplayWords || !pDoc->m_pPhoneticKeys || !pDoc->m_pWordCounts ||
        pDoc->m_pDisplayWords->empty())
        return;
    const std::string strWord = r->strWord;
    // Capitalised like the word when it starts upper case.
    std::vector<SpellingSuggestion> suggestions = pDoc->FindSpellingSuggestions(strWord);
    if (suggestions.size() > 10) suggestions.resize(10);
    const int n = static_cast<int>(suggestions.size());

    QMenu menu(this);
    for (int i = 0; i < n; ++i)
        AddMenuEntry(menu, QStringFromCp1252(suggestions[static_cast<std::size_t>(i)].strText),
                     ID_SUGGESTION_FIRST + i);
    if (n > 0) menu.addSeparator();
    AddMenuEntry(menu, LoadStringResource(10077), ID_SUGGESTION_FIRST + n);
    const int nChosen = RunPopupMenu(&menu, ptScreen);
    if (nChosen == ID_SUGGESTION_FIRST + n) {
        IgnoreSelectedWords();
        return;
    }
    if (nChosen < ID_SUGGESTION_FIRST || nChosen >= ID_SUGGESTION_FIRST + n) return;
    ReplaceSelectedWords(strWord,
                         suggestions[static_cast<std::size_t>(nChosen - ID_SUGGESTION_FIRST)].strText);
}

void CErrorView::ReplaceSelectedWords(const std::string& strWord, const std::string& strReplacement) {
    CTerView* pView = m_pView;
    TerEditor* h = pView ? pView->GetEngineWindow() : nullptr;
    std::vector<TextRange> ranges;
    // The rows are places in the body: a header or note edited in place is left for them.
    if (TerIsEditingPart(h)) TerSetSwitch(h, 0);
    if (h) {
        CErrorScan scan(h, m_pDocument);
        for (const QModelIndex& index : m_pReport->selectionModel()->selectedRows(0)) {
            const CErrorRecord* r = m_pModel->GetRecord(index);
            if (!r || r->strWord != strWord) continue;
            const int start = r->nPosition - 1;
            // The rows are as old as the last scan; a range whose text changed since is not
            // the word any more and stays as it is.
            if (!scan.IsWordAt(start, r->nChars, strWord)) continue;
            ranges.push_back({start, start + r->nChars - 1});
        }
    }
    // From the end of the text towards its start, so that each replacement leaves the
    // positions of the ranges still to come as they are.
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) {
        return static_cast<unsigned>(a.nStart) > static_cast<unsigned>(b.nStart);
    });
    int nReplaced = 0;
    int nFirst = -1;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (TerReplaceRange(h, strReplacement, 0, ranges[i].nStart, ranges[i].nEnd, i + 1 == ranges.size())) {
            ++nReplaced;
            nFirst = ranges[i].nStart;
        }
    if (nReplaced > 0) pView->SetSel(nFirst, nFirst + static_cast<int>(strReplacement.size()) - 1, false);
    if (pView) pView->setFocus(Qt::OtherFocusReason);
    if (IAssistantFrame* pFrame = GetAssistantFrame())
        if (IEditorHooks* pEditor = pFrame->GetEditorView()) {
            pEditor->StartErrorListTimer(50, true);
            pEditor->StartBarRefreshTimer(50);
        }
}

// ---------------------------------------------------------------------------------------------
// Keys and drops

bool CErrorView::CanDropColumn(QEvent* event) const {
    const auto* drop = static_cast<QDropEvent*>(event);
    const int col = CErrorChooserList::ColumnFromMime(drop->mimeData());
    return col >= 0 && col < CErrorListLayout::kColumns;
}

bool CErrorView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_pReport && watched == m_pReport && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // Del belongs to the list here, not to an accelerator of the frame.
            if (type == QEvent::KeyPress) IgnoreSelectedWords();
            event->accept();
            return true;
        }
        // The list has nothing to type into: a character typed after a click in it goes to the
        // text, and so does the focus, so that the keys after it follow. Cursor keys and Del
        // stay with the list.
        const QString typed = key->text();
        const bool bPlain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        CTerView* pView = EditorView();
        TerEditor* h = pView ? pView->GetEngineWindow() : nullptr;
        if (type == QEvent::KeyPress && bPlain && !typed.isEmpty() && typed.at(0).isPrint() && h) {
            h->setFocus(Qt::OtherFocusReason);
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), typed, key->isAutoRepeat(),
                           static_cast<quint16>(key->count()));
            QCoreApplication::sendEvent(h, &copy);
            return true;
        }
        return false;
    }
    if (watched == m_pFilterEdit && type == QEvent::ShortcutOverride) {
        // Keys that edit the filter text go to the field, whatever the frame's accelerators say.
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int k = key->key();
        const bool bPlain =
            mods == Qt::NoModifier && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab ||
                                       k == Qt::Key_Delete || k == Qt::Key_Escape || k == Qt::Key_Insert);
        const bool bCtrl =
            mods == Qt::ControlModifier &&
            (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V || k == Qt::Key_Z || k == Qt::Key_A);
        if (!bPlain && !bCtrl) return false;
        event->accept();
        return true;
    }
    // The toolbar and the group box see events before the list exists.
    const bool bHeader = m_pReport && watched == m_pReport->header()->viewport();
    if (bHeader && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease))
        m_headerClickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    if ((bHeader || watched == m_pGroupBox) &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        if (!CanDropColumn(event)) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            const int col = CErrorChooserList::ColumnFromMime(drop->mimeData());
            if (bHeader) {
                // Shown where it was dropped: before the column under the mouse.
                const int at = m_pReport->header()->visualIndexAt(drop->position().toPoint().x());
                ShowColumn(col, at);
            } else if (FindKey(m_pModel->GetGroupOrder(), col) < 0) {
                std::vector<CErrorSortKey> groups = m_pModel->GetGroupOrder();
                groups.push_back({col, true});
                SetOrder(m_pModel->GetSortOrder(), std::move(groups));
                OnLayoutChanged();
            }
        }
        return true;
    }
    return CView::eventFilter(watched, event);
}
