// The correction list on real widgets, offscreen, over a real engine window and word model:
// default and stored layouts, the order of the rows, rebuilds, the filter, the column chooser,
// and what a click, Del and a chosen suggestion do to the editor.
#include "assistant/longtokens.h"
#include "errorchooserlist.h"
#include "errorlistmodel.h"
#include "errorpanefixture.h"
#include "errorview.h"
#include "platform/runners.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers popup menus through a function of their entries and records what they offered.
class ScriptedPopup : public PopupRunner {
public:
    // The text is "-" for a separator. The id is the action's data as an int, which is what run
    // hands back as the choice.
    struct Entry {
        QString text;
        int id;
    };
    // Each menu's entries are recorded in order, even when nothing is chosen. With no choose
    // function set, 0 is returned, which SuggestionsTakeTheWordsCapital relies on to leave the
    // text unchanged.
    int run(QMenu* menu, const QPoint&) override {
        std::vector<Entry> entries;
        for (QAction* a : menu->actions())
            entries.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->data().toInt()});
        menus.push_back(entries);
        return choose ? choose(entries) : 0;
    }
    // Chooses the entry with that text.
    void Choose(const QString& text) {
        // The text is captured by value, so the function can outlive the argument. If no entry
        // matches, 0 is returned.
        choose = [text](const std::vector<Entry>& entries) {
            for (const Entry& e : entries)
                if (e.text == text) return e.id;
            return 0;
        };
    }
    std::vector<std::vector<Entry>> menus;
    std::function<int(const std::vector<Entry>&)> choose;
};

class ErrorViewTest : public ErrorPaneTest {
protected:
    // Routes the list's popup menus to m_popup so that each test can script the choice.
    void SetUp() override {
        ErrorPaneTest::SetUp();
        SetPopupRunner(&m_popup);
    }
    void TearDown() override {
        // The list is a child of m_host. Destroying it here, before the base destroys the host,
        // keeps the host from deleting a widget the unique_ptr still owns.
        m_list.reset();
        SetPopupRunner(nullptr);
        ErrorPaneTest::TearDown();
    }

    // The list sits to the right of the 500-wide editor view inside the 900-wide host. It is shown
    // and made active, and events are processed, so that focus, clicks and geometry work in the
    // tests.
    CErrorView& MakeList() {
        m_list = std::make_unique<CErrorView>(m_host.get());
        m_list->setGeometry(500, 0, 400, 500);
        m_host->show();
        QApplication::setActiveWindow(m_host.get());
        QApplication::processEvents();
        return *m_list;
    }
    // The list is created only on first use. Later calls replace the text and rebuild the existing
    // list, keeping its layout and filter.
    CErrorView& Rebuilt(const std::string& text) {
        SetText(text);
        if (!m_list) MakeList();
        m_list->RebuildList(m_view, true);
        QApplication::processEvents();
        return *m_list;
    }

    QTreeView& Report() { return *m_list->GetReport(); }
    CErrorListModel& Model() { return *m_list->GetModel(); }
    // The shown rows: a record's word, or '#' and the caption of a group row.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (const QModelIndex& i : m_list->GetDisplayRows()) {
            const CErrorRecord* r = Model().GetRecord(i);
            out.push_back(r ? r->strWord : "#" + i.data().toString().toStdString());
        }
        return out;
    }
    // nth counts matches of the word in display order from 0. Because of short-circuiting, nth is
    // only decremented on a match. If the word is missing, the test fails and an invalid index is
    // returned.
    QModelIndex RowOf(const std::string& word, int nth = 0) {
        for (const QModelIndex& i : m_list->GetDisplayRows())
            if (const CErrorRecord* r = Model().GetRecord(i); r && r->strWord == word && nth-- == 0) return i;
        ADD_FAILURE() << "no row " << word;
        return QModelIndex();
    }
    // Any earlier selection is cleared first, so exactly the given rows end up selected, each as a
    // whole row.
    void SelectRows(const std::vector<QModelIndex>& rows) {
        Report().selectionModel()->clearSelection();
        for (const QModelIndex& i : rows)
            Report().selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The captions of the shown columns, from the left.
    std::vector<QString> ShownColumns() {
        std::vector<QString> out;
        const QHeaderView* h = Report().header();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                out.push_back(CErrorListModel::ColumnCaption(h->logicalIndex(v)));
        return out;
    }
    // The event is sent directly to the viewport at the centre of the row, as a mouse-reason
    // context menu.
    void RightClick(const QModelIndex& index) {
        const QPoint at = Report().visualRect(index).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Report().viewport()->mapToGlobal(at));
        QApplication::sendEvent(Report().viewport(), &e);
    }
    // Clicks 5 pixels inside the section's left edge at mid-height, so the click lands on that
    // section and not on a neighbouring section's resize handle.
    void ClickHeader(int nColumn, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QHeaderView* h = Report().header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                          QPoint(h->sectionViewportPosition(nColumn) + 5, h->height() / 2));
    }
    // The start and end positions of the engine window's current text cursor. They are equal when
    // there is only a caret.
    std::pair<int, int> EditorSelection() const {
        const QTextCursor c = h()->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    // Order, visibility, sorting and grouping: the parts of a layout that do not depend on
    // the pane's width.
    static void ExpectSameArrangement(const CErrorListLayout& a, const CErrorListLayout& b) {
        EXPECT_EQ(a.m_bVisible, b.m_bVisible);
        EXPECT_EQ(a.m_nOrder, b.m_nOrder);
        EXPECT_EQ(a.m_sortOrder, b.m_sortOrder);
        EXPECT_EQ(a.m_groupOrder, b.m_groupOrder);
        EXPECT_EQ(a.m_bShowGroupBox, b.m_bShowGroupBox);
        EXPECT_EQ(a.m_bAutoSize, b.m_bAutoSize);
    }

    ScriptedPopup m_popup;
    std::unique_ptr<CErrorView> m_list;
};

// ---------------------------------------------------------------------------------------------
// Layout and order

TEST_F(ErrorViewTest, EmptyProfileGivesWordAndLineGroupedByCountSortedByWord) {
    // Counts in this text: Teh, teh and Teh give 3, Gartn gives 2 and Hxus gives 1. Within a
    // group, the word sort ignores letter case, so Teh, teh, Teh keep their text order.
    Rebuilt("Teh Gartn teh Hxus Gartn Teh");
    EXPECT_EQ(ShownColumns(), (std::vector<QString>{"Wort", "Zeile"}));
    for (int col : {2, 3, 4, 5})
        EXPECT_TRUE(Report().header()->isSectionHidden(col)) << col;
    EXPECT_EQ(Model().GetGroupOrder(), (std::vector<CErrorSortKey>{{5, true}}));
    EXPECT_EQ(Model().GetSortOrder(), (std::vector<CErrorSortKey>{{0, true}}));
    EXPECT_EQ(Report().header()->sortIndicatorSection(), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#Anzahl: 1", "Hxus", "#Anzahl: 2", "Gartn", "Gartn",
                                                "#Anzahl: 3", "Teh", "teh", "Teh"}));
    // Group rows span the row; record rows show their cells.
    EXPECT_TRUE(Report().isFirstColumnSpanned(0, QModelIndex()));
    const QModelIndex hxus = RowOf("Hxus");
    EXPECT_EQ(hxus.siblingAtColumn(1).data().toString(), "1");
    EXPECT_EQ(hxus.siblingAtColumn(3).data().toString(), "15");
    EXPECT_EQ(Model().headerData(4, Qt::Horizontal).toString(), "Zeichen");
    // The group box names the group column and its direction.
    const auto keys = m_list->GetGroupBox()->findChildren<QToolButton*>();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0]->text(), QString::fromUtf8("Anzahl \u25B2"));
}

struct OrderCase {
    const char* name;
    std::vector<CErrorSortKey> groups;
    std::vector<CErrorSortKey> sort;
    std::vector<std::string> rows;
};

TEST_F(ErrorViewTest, RowsFollowTheWholeKeyList) {
    // Text order: Teh 1, Gartn 1, teh 2, Hxus 2, Gartn 3, Teh 3.
    Rebuilt("Teh Gartn\rteh Hxus\rGartn Teh");
    const std::vector<OrderCase> cases = {
        {"by word, ties in text order", {}, {{0, true}}, {"Gartn", "Gartn", "Hxus", "Teh", "teh", "Teh"}},
        {"by line descending, then word",
         {},
         {{1, false}, {0, true}},
         {"Gartn", "Teh", "Hxus", "teh", "Gartn", "Teh"}},
        {"by count descending, then word descending",
         {},
         {{5, false}, {0, false}},
         {"Teh", "teh", "Teh", "Gartn", "Gartn", "Hxus"}},
        {"grouped by count descending, sorted by line",
         {{5, false}},
         {{1, true}},
         {"#Anzahl: 3", "Teh", "teh", "Teh", "#Anzahl: 2", "Gartn", "Gartn", "#Anzahl: 1", "Hxus"}},
        {"grouped by line and count, sorted by word descending",
         {{1, true}, {5, true}},
         {{0, false}},
         {"#Zeile: 1", "#Anzahl: 2", "Gartn", "#Anzahl: 3", "Teh", "#Zeile: 2", "#Anzahl: 1", "Hxus",
          "#Anzahl: 3", "teh", "#Zeile: 3", "#Anzahl: 2", "Gartn", "#Anzahl: 3", "Teh"}},
    };
    // Each case starts from the default layout with only its keys replaced. ApplyLayout reorders
    // the rows already present, and the rebuild must then give the same order.
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CErrorListLayout l = CErrorListLayout::Default();
        l.m_groupOrder = c.groups;
        l.m_sortOrder = c.sort;
        m_list->ApplyLayout(l);
        EXPECT_EQ(Rows(), c.rows);
        // A rebuild orders the new rows by the same keys.
        m_list->RebuildList(m_view, true);
        EXPECT_EQ(Rows(), c.rows);
    }
}

// A first click on a column sorts ascending, and a second click on it reverses the order. A
// shift-click appends an ascending key. The sort indicator shows the first key.
TEST_F(ErrorViewTest, HeaderClicksSortAndShiftAddsAKey) {
    Rebuilt("Teh Gartn\rteh Hxus\rGartn Teh");
    ClickHeader(1);
    EXPECT_EQ(Model().GetSortOrder(), (std::vector<CErrorSortKey>{{1, true}}));
    ClickHeader(1);
    EXPECT_EQ(Model().GetSortOrder(), (std::vector<CErrorSortKey>{{1, false}}));
    ClickHeader(0, Qt::ShiftModifier);
    EXPECT_EQ(Model().GetSortOrder(), (std::vector<CErrorSortKey>{{1, false}, {0, true}}));
    EXPECT_EQ(Report().header()->sortIndicatorSection(), 1);
    EXPECT_EQ(Report().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The header's menu groups by the column under the mouse; the group box takes the group
    // key away again.
    m_popup.Choose(QStringLiteral("Nach dieser Spalte gruppieren"));
    QHeaderView* header = Report().header();
    emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(Model().GetGroupOrder(), (std::vector<CErrorSortKey>{{5, true}, {1, true}}));
    // "Gruppierung aufheben" chosen on the first key's button removes only that key, leaving the
    // line key.
    m_popup.Choose(QStringLiteral("Gruppierung aufheben"));
    auto* first = m_list->GetGroupBox()->findChild<QToolButton*>(QStringLiteral("ErrorGroupKey0"));
    ASSERT_NE(first, nullptr);
    emit first->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(Model().GetGroupOrder(), (std::vector<CErrorSortKey>{{1, true}}));
    // Every change went to the profile at once.
    CErrorListLayout stored;
    ASSERT_TRUE(stored.Deserialize(Profile::getBinary("ErrorView", "State")));
    EXPECT_EQ(stored.m_sortOrder, Model().GetSortOrder());
    EXPECT_EQ(stored.m_groupOrder, Model().GetGroupOrder());
}

TEST_F(ErrorViewTest, UserLayoutSurvivesRebuildsAndNewViewsUntilRefresh) {
    Rebuilt("Teh Gartn\rteh Hxus");
    QHeaderView* header = Report().header();
    // ShowColumn appends the column after the shown ones. The following moveSection then brings it
    // from its visual place to the front.
    m_list->ShowColumn(3);                          // "Position", at the end
    header->moveSection(header->visualIndex(3), 0); // ... and then to the front
    header->resizeSection(0, 180);                  // "Wort" narrower
    ClickHeader(1);                                 // sort by "Zeile"
    const CErrorListLayout user = m_list->GetLayout();
    EXPECT_EQ(ShownColumns(), (std::vector<QString>{"Position", "Wort", "Zeile"}));
    EXPECT_EQ(user.m_nWidths[0], 180);

    // The next rebuild after an edit keeps it.
    m_list->RebuildList(m_view, true);
    EXPECT_EQ(m_list->GetLayout(), user);

    // So does a new view that reads the profile.
    m_list.reset();
    MakeList();
    m_list->RebuildList(m_view, true);
    ExpectSameArrangement(m_list->GetLayout(), user);
    EXPECT_EQ(m_list->GetLayout().m_nWidths[0], 180);

    // Refresh restores the default layout and stores it.
    m_list->GetFilterEdit()->setText("te");
    m_list->OnRefresh();
    EXPECT_TRUE(m_list->GetFilterEdit()->text().isEmpty());
    ExpectSameArrangement(m_list->GetLayout(), CErrorListLayout::Default());
    CErrorListLayout stored;
    ASSERT_TRUE(stored.Deserialize(Profile::getBinary("ErrorView", "State")));
    ExpectSameArrangement(stored, CErrorListLayout::Default());
    EXPECT_EQ(Rows().size(), 6u);
}

struct StoredCase {
    const char* name;
    std::function<QByteArray()> bytes;
    bool valid;
};

// The valid custom layout has no groups, so "Teh Gartn teh" shows 3 rows. The default layout
// instead shows 5: 2 group rows plus 3 records.
TEST_F(ErrorViewTest, DamagedOrForeignStoredLayoutGivesTheDefault) {
    CErrorListLayout custom = CErrorListLayout::Default();
    custom.m_groupOrder.clear();
    custom.m_sortOrder = {{1, false}};
    custom.m_bVisible = {true, true, true, false, false, false};
    custom.m_nOrder = {2, 0, 1, 3, 4, 5};
    const QByteArray good = custom.Serialize();
    // Both custom and change are copied into the returned generator. The generator is called
    // later, in the loop, after the temporary lambda passed as change is gone.
    auto with = [&](std::function<void(CErrorListLayout&)> change) {
        return [custom, change] {
            CErrorListLayout l = custom;
            change(l);
            return l.Serialize();
        };
    };
    const std::vector<StoredCase> cases = {
        {"a layout this list stored", [&] { return good; }, true},
        {"nothing stored", [] { return QByteArray(); }, false},
        {"text", [] { return QByteArray("not a layout at all"); }, false},
        {"cut short", [&] { return good.left(good.size() - 3); }, false},
        {"trailing bytes", [&] { return good + QByteArray(1, '\0'); }, false},
        {"another version",
         [&] {
             QByteArray b = good;
             b[7] = 2; // the version follows the 4-byte magic, big-endian
             return b;
         },
         false},
        {"a column placed twice", with([](CErrorListLayout& l) { l.m_nOrder = {0, 0, 1, 2, 3, 4}; }), false},
        {"a column out of range", with([](CErrorListLayout& l) { l.m_nOrder = {0, 1, 2, 3, 4, 9}; }), false},
        {"a negative width", with([](CErrorListLayout& l) { l.m_nWidths[1] = -5; }), false},
        {"no column shown", with([](CErrorListLayout& l) { l.m_bVisible.fill(false); }), false},
        {"a sort key out of range", with([](CErrorListLayout& l) {
             l.m_sortOrder = {{6, true}};
         }),
         false},
        {"a group key twice", with([](CErrorListLayout& l) {
             l.m_groupOrder = {{5, true}, {5, false}};
         }),
         false},
    };
    SetText("Teh Gartn teh");
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the group first means each case sees only its own bytes. An empty generator
        // result writes nothing, which gives the "nothing stored" case.
        Profile::remove("ErrorView");
        const QByteArray bytes = c.bytes();
        if (!bytes.isEmpty()) Profile::writeBinary("ErrorView", "State", bytes);
        m_list.reset();
        MakeList();
        m_list->RebuildList(m_view, true);
        ExpectSameArrangement(m_list->GetLayout(), c.valid ? custom : CErrorListLayout::Default());
        EXPECT_EQ(Rows().size(), c.valid ? 3u : 5u);
    }
}

// ---------------------------------------------------------------------------------------------
// Rebuild, filter, chooser

TEST_F(ErrorViewTest, RebuildKeepsScrollPositionAndFocusByIndex) {
    // 300 lines with a misspelled word each, more than the list shows at once.
    std::string text;
    // Each line holds a distinct word: i = 27 gives "Qbb", and i = 299 gives "Qln". So there are
    // 300 records, each with count 1.
    for (int i = 0; i < 300; ++i)
        text += std::string("Q") + char('a' + i / 26 % 26) + char('a' + i % 26) + "\r";
    Rebuilt(text);
    // With no groups and sorting by line, display row i is line i + 1, and there are no group rows
    // among the 300.
    CErrorListLayout l = CErrorListLayout::Default();
    l.m_groupOrder.clear();
    l.m_sortOrder = {{1, true}};
    m_list->ApplyLayout(l);
    // With no focused row before, the first row gets the focus.
    m_list->RebuildList(m_view, true);
    EXPECT_EQ(Report().currentIndex().row(), 0);

    QModelIndexList rows = m_list->GetDisplayRows();
    ASSERT_EQ(rows.size(), 300);
    Report().scrollTo(rows[100], QAbstractItemView::PositionAtTop);
    Report().setCurrentIndex(rows[120]);
    QApplication::processEvents();
    // The index at (1, 1) is the top visible row, so this checks that the scroll really put row
    // 100 at the top.
    ASSERT_EQ(Report().indexAt(QPoint(1, 1)).row(), 100);
    const auto selection = EditorSelection();
    m_list->RebuildList(m_view, true);
    QApplication::processEvents();
    rows = m_list->GetDisplayRows();
    EXPECT_EQ(Report().indexAt(QPoint(1, 1)).row(), 100);
    EXPECT_EQ(Report().currentIndex().row(), 120);
    EXPECT_TRUE(Report().selectionModel()->isRowSelected(120, QModelIndex()));
    // The rebuild moved nothing in the editor.
    EXPECT_EQ(EditorSelection(), selection);

    // A focus index past the new rows focuses nothing.
    SetText("Qaa Qab");
    m_list->RebuildList(m_view, true);
    EXPECT_FALSE(Report().currentIndex().isValid());
}

TEST_F(ErrorViewTest, FilterShowsMatchingRowsOfShownColumnsAndSurvivesRebuilds) {
    Rebuilt("Teh Gartn\rteh Hxus");
    // The filter ignores letter case: "TE" keeps Teh and teh, together with their group row.
    m_list->GetFilterEdit()->setText("TE");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#Anzahl: 2", "Teh", "teh"}));
    m_list->RebuildList(m_view, true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#Anzahl: 2", "Teh", "teh"}));
    // Only shown columns count: "Position" 11 matches once it is shown.
    m_list->GetFilterEdit()->setText("11");
    EXPECT_TRUE(Rows().empty());
    m_list->ShowColumn(3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#Anzahl: 2", "teh"}));
    // Clearing the filter brings back the 2 group rows and 4 records.
    m_list->OnClearFilter();
    EXPECT_EQ(Rows().size(), 6u);
}

TEST_F(ErrorViewTest, ColumnChooserListsHiddenColumnsAndBringsThemBack) {
    Rebuilt("Teh Gartn");
    auto* chooser = qobject_cast<CErrorChooserList*>(m_list->GetColumnChooser());
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->isVisible());
    auto captions = [&] {
        std::vector<QString> out;
        for (int i = 0; i < chooser->count(); ++i)
            out.push_back(chooser->item(i)->text());
        return out;
    };
    // Hidden columns are listed by caption in alphabetical order, not by column number.
    EXPECT_EQ(captions(), (std::vector<QString>{"Anzahl", "Position", "Spalte", "Zeichen"}));

    // A double click shows the column at the end.
    QListWidgetItem* position = chooser->findItems("Position", Qt::MatchExactly).value(0);
    ASSERT_NE(position, nullptr);
    emit chooser->itemDoubleClicked(position);
    EXPECT_EQ(ShownColumns(), (std::vector<QString>{"Wort", "Zeile", "Position"}));
    EXPECT_EQ(captions(), (std::vector<QString>{"Anzahl", "Spalte", "Zeichen"}));

    // A drop on the header shows it where it lands; the drag comes in before it drops.
    QMimeData mime;
    // The payload is the column number as text. Column 2 is "Spalte", which lands before "Zeile",
    // the section it is dropped on.
    mime.setData(CErrorChooserList::kMimeType, "2");
    QHeaderView* header = Report().header();
    const QPoint at(header->sectionViewportPosition(1) + 3, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &drop);
    EXPECT_EQ(ShownColumns(), (std::vector<QString>{"Wort", "Spalte", "Zeile", "Position"}));
    CErrorListLayout stored;
    ASSERT_TRUE(stored.Deserialize(Profile::getBinary("ErrorView", "State")));
    EXPECT_EQ(stored.m_nOrder, m_list->GetLayout().m_nOrder);

    // The last shown column stays.
    for (int col : {0, 1, 2})
        EXPECT_TRUE(m_list->HideColumn(col));
    EXPECT_FALSE(m_list->HideColumn(3));
    EXPECT_EQ(ShownColumns(), (std::vector<QString>{"Position"}));
}

TEST_F(ErrorViewTest, ChooserToggleAsksTheFrameOnceTheChooserHasItsPane) {
    MakeList();
    QSignalSpy requests(m_list.get(), &CErrorView::columnChooserRequested);
    QAction* toggle = nullptr;
    for (QAction* a : m_list->GetToolBar()->actions())
        if (a->data().toInt() == CErrorView::ID_ERRORLIST_COLUMN_CHOOSER) toggle = a;
    ASSERT_NE(toggle, nullptr);
    // Without a pane there is nothing to toggle.
    EXPECT_FALSE(toggle->isEnabled());
    // Without a pane the toggle action is disabled, and a direct call emits no request either.
    m_list->OnToggleColumnChooser();
    EXPECT_EQ(requests.count(), 0);

    // The frame's pane takes the chooser and shows or closes it on request.
    QWidget pane;
    pane.resize(150, 300);
    m_list->GetColumnChooser()->setParent(&pane);
    // This slot plays the frame's role, showing or hiding the pane and the chooser as requested.
    QObject::connect(m_list.get(), &CErrorView::columnChooserRequested, &pane, [&](bool bShow) {
        pane.setVisible(bShow);
        m_list->GetColumnChooser()->setVisible(bShow);
    });
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(requests.at(0).at(0).toBool());
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_FALSE(requests.at(1).at(0).toBool());
    EXPECT_FALSE(toggle->isChecked());
    // Closing when it is closed asks nothing.
    m_list->CloseColumnChooserPane();
    EXPECT_EQ(requests.count(), 2);
    // Detaching the chooser keeps the stack-allocated pane from deleting it along with itself at
    // the end of the test.
    m_list->GetColumnChooser()->setParent(nullptr);
}

struct ChooserRectCase {
    const char* name;
    QRect screen, list, expected;
};

TEST(ErrorViewChooserRect, FloatsBesideAboveOrBelowWhereTheRoomIs) {
    // The chooser is 150 by 300 with a 5-pixel gap. For a list docked at the left, the chooser
    // sits at 300 + 5 = 305. For a list docked at the right, it sits at 1620 - 5 - 150 = 1465. A
    // list low on the screen gives a top of 1080 - 300 = 780. A full-width list puts the chooser
    // below at 100 + 300 + 5 = 405, or above at 700 - 5 - 300 = 395.
    const QRect screen(0, 0, 1920, 1080);
    const std::vector<ChooserRectCase> cases = {
        {"docked left, room to the right", screen, QRect(0, 100, 300, 600), QRect(305, 100, 150, 300)},
        {"docked right, room to the left", screen, QRect(1620, 100, 300, 600), QRect(1465, 100, 150, 300)},
        {"low on the screen: the top moves up", screen, QRect(0, 900, 300, 180), QRect(305, 780, 150, 300)},
        {"full width at the top: below", screen, QRect(0, 100, 1920, 300), QRect(0, 405, 150, 300)},
        {"full width at the bottom: above", screen, QRect(0, 700, 1920, 380), QRect(0, 395, 150, 300)},
        {"on a second screen", QRect(1920, 0, 1920, 1080), QRect(1920, 100, 300, 600),
         QRect(2225, 100, 150, 300)},
    };
    for (const ChooserRectCase& c : cases)
        EXPECT_EQ(CErrorView::ComputeColumnChooserRect(c.screen, c.list), c.expected) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Jump, ignore, correct

TEST_F(ErrorViewTest, ClickSelectsTheWholeSpanInTheEditorAndKeepsTheFocus) {
    // "Fe" + hidden "XX" + "hlr": the row shows "Fehlr" and covers 7 positions.
    SetText("Haus FeXXhlr und");
    // The word runs from F at 5 to r at 11, so the selection covers 5..12, hidden XX included.
    Hide(7, 9);
    MakeList();
    m_list->RebuildList(m_view, true);
    Report().setFocus();
    QApplication::processEvents();
    // The hook calls are cleared so that only those caused by the click remain: the last must be a
    // bar refresh of 50.
    m_frame.editor.calls.clear();
    const QModelIndex row = RowOf("Fehlr");
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, Qt::NoModifier, Report().visualRect(row).center());
    EXPECT_EQ(EditorSelection(), std::make_pair(5, 12));
    EXPECT_TRUE(Report().hasFocus());
    ASSERT_FALSE(m_frame.editor.calls.empty());
    EXPECT_EQ(m_frame.editor.calls.back(), "bars 50");
    // A group row selects nothing.
    TerSetCaretPos(h(), 0, -1, false);
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, Qt::NoModifier,
                      Report().visualRect(RowOf("Fehlr").parent()).center());
    EXPECT_EQ(EditorSelection(), std::make_pair(0, 0));
}

TEST_F(ErrorViewTest, TypingAfterAClickInTheListGoesToTheText) {
    Rebuilt("Haus Fehlr und");
    Report().setFocus();
    QApplication::processEvents();
    // A group row: the caret stays where it was, and the typed word goes in there.
    TerSetCaretPos(h(), 0, -1, false);
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, Qt::NoModifier,
                      Report().visualRect(RowOf("Fehlr").parent()).center());
    ASSERT_TRUE(Report().hasFocus());
    // Typing in the list after a group-row click goes to the editor at its caret, and the focus
    // moves to the editor.
    QTest::keyClicks(&Report(), QStringLiteral("Vier "));
    EXPECT_EQ(Text().substr(0, 9), "Vier Haus");
    EXPECT_TRUE(h()->hasFocus());
    EXPECT_FALSE(Report().hasFocus());
    // A word's row selects it; what is typed then takes its place, as in the text.
    m_list->RebuildList(m_view, true);
    Report().setFocus();
    QApplication::processEvents();
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, Qt::NoModifier,
                      Report().visualRect(RowOf("Fehlr")).center());
    // Fehlr sits at 10..15 after "Vier Haus ". Typed text then replaces that selection.
    ASSERT_EQ(EditorSelection(), std::make_pair(10, 15));
    // Cursor keys still move through the rows.
    QTest::keyClick(&Report(), Qt::Key_Up);
    EXPECT_TRUE(Report().hasFocus());
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, Qt::NoModifier,
                      Report().visualRect(RowOf("Fehlr")).center());
    QTest::keyClicks(&Report(), QStringLiteral("Fehler"));
    EXPECT_EQ(Text().substr(0, 20), "Vier Haus Fehler und");
}

TEST_F(ErrorViewTest, PositionFocusesItsRowWithoutMovingTheEditor) {
    Rebuilt("Teh Gartn teh");
    TerSetCaretPos(h(), 2, -1, false);
    m_frame.editor.calls.clear();
    // The position is 0-based while records are 1-based: teh at byte 10 has nPosition 11. The
    // editor caret and the hooks stay untouched.
    m_list->SelectErrorAtPosition(10);
    const CErrorRecord* r = Model().GetRecord(Report().currentIndex());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nPosition, 11);
    EXPECT_EQ(EditorSelection(), std::make_pair(2, 2));
    EXPECT_TRUE(m_frame.editor.calls.empty());
    // A position where no word starts leaves the focus where it was.
    m_list->SelectErrorAtPosition(11);
    EXPECT_EQ(Model().GetRecord(Report().currentIndex()), r);
}

TEST_F(ErrorViewTest, DelIgnoresTheSelectedWordsAndTheNextRebuildDropsThem) {
    Rebuilt("Teh Gartn teh Hxus Zxy");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"#Anzahl: 1", "Gartn", "Hxus", "Zxy", "#Anzahl: 2", "Teh", "teh"}));
    SelectRows({RowOf("Gartn"), RowOf("teh")});
    m_frame.editor.calls.clear();
    Report().setFocus();
    QTest::keyClick(&Report(), Qt::Key_Delete);
    // Both words are stored lowercase, so the rebuild also drops Teh along with teh.
    EXPECT_TRUE(m_app.IsIgnoredWord("gartn"));
    EXPECT_TRUE(m_app.IsIgnoredWord("teh"));
    EXPECT_FALSE(m_app.IsIgnoredWord("hxus"));
    EXPECT_EQ(m_frame.editor.calls, (std::vector<std::string>{"errors 50 forced"}));
    m_list->RebuildList(m_view, true);
    // The first ignored row, Gartn, was at display index 1. Hxus now holds that index and gets the
    // focus.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#Anzahl: 1", "Hxus", "Zxy"}));
    // The row now at the first ignored row's place has the focus.
    EXPECT_EQ(Model().GetRecord(Report().currentIndex())->strWord, "Hxus");

    // The menu's last entry does the same.
    m_popup.Choose(QString::fromUtf16(u"&Ignorieren  (Entf)"));
    SelectRows({RowOf("Zxy")});
    RightClick(RowOf("Zxy"));
    EXPECT_TRUE(m_app.IsIgnoredWord("zxy"));
}

TEST_F(ErrorViewTest, SuggestionsTakeTheWordsCapital) {
    Rebuilt("Gehn und gehn");
    RightClick(RowOf("Gehn"));
    RightClick(RowOf("gehn"));
    ASSERT_EQ(m_popup.menus.size(), 2u);
    auto texts = [](const std::vector<ScriptedPopup::Entry>& entries) {
        std::vector<std::pair<QString, int>> out;
        for (const auto& e : entries)
            out.push_back({e.text, e.id});
        return out;
    };
    const auto upper = texts(m_popup.menus[0]);
    ASSERT_GE(upper.size(), 3u);
    // Suggestion ids start at 10000, and the capital of the clicked word is carried over. The
    // ignore entry gets the id after the last suggestion, behind a separator. With a single
    // suggestion, for example, the menu has 3 entries and ignore gets id 10001.
    EXPECT_EQ(upper[0], std::make_pair(QStringLiteral("Geh"), 10000));
    EXPECT_EQ(upper[upper.size() - 2].first, "-");
    EXPECT_EQ(upper.back(),
              std::make_pair(QString::fromUtf16(u"&Ignorieren  (Entf)"), 10000 + int(upper.size()) - 2));
    const auto lower = texts(m_popup.menus[1]);
    EXPECT_EQ(lower[0], std::make_pair(QStringLiteral("geh"), 10000));
    // A group row shows no menu.
    RightClick(RowOf("Gehn").parent());
    EXPECT_EQ(m_popup.menus.size(), 2u);
    // Choosing nothing changes nothing.
    EXPECT_EQ(Text(), "Gehn und gehn");
}

TEST_F(ErrorViewTest, SuggestionReplacesEverySelectedOccurrenceFromTheEnd) {
    Rebuilt("Teh Haus Teh und Tehx Teh.");
    std::vector<std::string> steps;
    // The text is recorded after every engine change, so the order of the replacements can be
    // checked.
    QObject::connect(h(), &TerEditor::changed, [&] { steps.push_back(Text()); });
    // The three "Teh" rows and a row of another word, which stays as it is.
    SelectRows({RowOf("Teh", 0), RowOf("Teh", 1), RowOf("Teh", 2), RowOf("Tehx")});
    m_frame.editor.calls.clear();
    m_popup.Choose("Tee");
    // Teh sits at 0, 9 and 22. The replacements run from 22 back to 0, so each earlier range is
    // still where the scan found it. Tehx is a different word, so it keeps its text.
    RightClick(RowOf("Teh", 1));
    EXPECT_EQ(steps, (std::vector<std::string>{"Teh Haus Teh und Tehx Tee.", "Teh Haus Tee und Tehx Tee.",
                                               "Tee Haus Tee und Tehx Tee."}));
    // The last replacement made, at 0..3, is left selected with the editor focused. A forced list
    // refresh and a bar refresh follow.
    EXPECT_EQ(EditorSelection(), std::make_pair(0, 3));
    EXPECT_TRUE(h()->hasFocus());
    EXPECT_EQ(m_frame.editor.calls, (std::vector<std::string>{"errors 50 forced", "bars 50"}));
}

TEST_F(ErrorViewTest, LongTokensOfferNothingButIgnoring) {
    for (const LongToken& row : LongTokens()) {
        if (row.correct) continue;
        SCOPED_TRACE(row.name);
        TestDict spec;
        spec.language = row.language;
        spec.words = LongTokenWords();
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec, "long.dic")));
        m_popup.menus.clear();
        Rebuilt(row.token);
        // One row with the whole token (compared without printing 100 KB on failure).
        std::vector<std::string> words;
        for (const std::string& r : Rows())
            if (r.empty() || r[0] != '#') words.push_back(r);
        ASSERT_EQ(words.size(), 1u);
        ASSERT_TRUE(words[0] == row.token);
        RightClick(RowOf(row.token));
        ASSERT_EQ(m_popup.menus.size(), 1u);
        // An incorrect long token gets neither suggestions nor a separator, only the ignore entry.
        ASSERT_EQ(m_popup.menus[0].size(), 1u);
        EXPECT_EQ(m_popup.menus[0][0].text, QString::fromUtf16(u"&Ignorieren  (Entf)"));
        EXPECT_TRUE(Text() == row.token);
    }
}

struct StaleCase {
    const char* name;
    std::function<void(TerEditor*)> edit;
    std::string result;
    std::pair<int, int> selection;
};

TEST_F(ErrorViewTest, CorrectionAfterAnEditLeavesChangedRangesAlone) {
    // Positions in "Teh Haus Teh und Teh.": the occurrences of Teh are at 0, 9 and 17. The first
    // case changes byte 10 to make "Tah" and inserts "r" at 20 to make "Tehr", so only 0..3 still
    // holds Teh and only that one is replaced. A hidden X at 1 leaves 0..3 reading "TXe", so no
    // range holds Teh there either.
    const std::vector<StaleCase> cases = {
        {"one occurrence changed, one lengthened",
         [](TerEditor* e) {
             TerReplaceRange(e, "a", 0, 10, 10, false); // the second "Teh" is "Tah" now
             TerInsertTextAt(e, "r", 20, -1, false);    // the third is "Tehr"
         },
         "Tee Haus Tah und Tehr.",
         {0, 3}},
        {"the text before every row grew",
         [](TerEditor* e) { TerInsertTextAt(e, "Ja ", 0, -1, false); },
         "Ja Teh Haus Teh und Teh.",
         {3, 3}},
        {"the first occurrence got a hidden letter",
         [](TerEditor* e) {
             TerInsertTextAt(e, "X", 1, -1, false);
             TerSelectRange(e, 1, -1, 2, -1, false);
             TerSetCharStyle(e, TER_STYLE_HIDDEN, true, false);
             TerSetCaretPos(e, 0, -1, false);
         },
         "TXeh Haus Teh und Teh.",
         {0, 0}},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuilt("Teh Haus Teh und Teh.");
        SelectRows({RowOf("Teh", 0), RowOf("Teh", 1), RowOf("Teh", 2)});
        // The clicked index is taken before the edit, so the correction works on the rows of the
        // earlier scan.
        const QModelIndex clicked = RowOf("Teh", 0);
        c.edit(h());
        // The caret is placed at the expected result, so a case that replaces nothing must leave
        // exactly this caret.
        TerSetCaretPos(h(), c.selection.first, -1, false);
        m_popup.Choose("Tee");
        RightClick(clicked);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(EditorSelection(), c.selection);
    }
}

} // namespace
