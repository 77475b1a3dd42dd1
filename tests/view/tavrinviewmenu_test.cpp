// Right clicks in the editor view: spelling suggestions on a marked word, the edit context menu
// elsewhere, on a real engine window with the program's own spelling callbacks and word model.
#include "engine/terinput.h"
#include "platform/commandtable.h"
#include "platform/runners.h"
#include "spelling/spellcallbacks.h"
#include "viewfixture.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <functional>

namespace {

// One shown menu as the user saw it: per row the command id, "-" for a separator or the title
// of a submenu, and the same for every submenu.
struct ShownMenu {
    QStringList rows;
    std::map<QString, QStringList> submenus;
    std::map<int, QString> texts;
    std::map<int, bool> enabled;
    QPoint screenPos;

    bool Has(int nID) const { return texts.count(nID) != 0; }
};

void Describe(QMenu* menu, QStringList& rows, ShownMenu& shown) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            rows << QStringLiteral("-");
        } else if (a->menu()) {
            rows << a->text();
            Describe(a->menu(), shown.submenus[a->text()], shown);
        } else {
            const int id = a->data().toInt();
            rows << QString::number(id);
            shown.texts[id] = a->text();
            shown.enabled[id] = a->isEnabled();
        }
    }
}

class ScriptedPopup : public PopupRunner {
public:
    int run(QMenu* menu, const QPoint& screenPos) override {
        ShownMenu m;
        m.screenPos = screenPos;
        Describe(menu, m.rows, m);
        shown.push_back(m);
        return answer ? answer(m) : 0;
    }
    std::vector<ShownMenu> shown;
    std::function<int(const ShownMenu&)> answer; // none: the menu is closed without a choice
};

// The view with a command table, the program's spelling callbacks and a scripted popup.
class MenuTest : public ViewTest {
protected:
    void SetUp() override {
        table = std::make_unique<CommandTable>();
        SetCommandTable(table.get());
        saved = TerGetRegisteredCallbacks();
        TerSetSpellCallbacks(StParseLine, StResetUserDict, StClearHist, SpellWord, StSetDictName, ToSpellHist,
                             ToUserDict);
        SetPopupRunner(&popup);
        ViewTest::SetUp();
    }
    void TearDown() override {
        ViewTest::TearDown();
        SetPopupRunner(nullptr);
        TerSetSpellCallbacks(saved.parseLine, saved.resetUserDict, saved.clearHist, saved.spellWord,
                             saved.setDictName, saved.toSpellHist, saved.toUserDict);
        SetCommandTable(nullptr);
        table.reset();
    }

    // A text loaded as a document (no change notification), its marks in place and the
    // view's refreshes over.
    void Load(const char* utf8) {
        ASSERT_TRUE(TerSetDocumentBuffer(h(), QByteArray(utf8), "", 1));
        ASSERT_TRUE(terinput::settleSpelling(*h()));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return view->m_nErrorListTimer == 0 && view->m_nBarTimer == 0; }));
    }
    int Pos(const char* utf8) const {
        return static_cast<int>(h()->document()->toPlainText().indexOf(QString::fromUtf8(utf8)));
    }
    // A right click in the middle of the character at a position.
    void RightClick(int pos) {
        QPoint a, b;
        int height = 0;
        ASSERT_TRUE(h()->positionToClient(pos, &a, &height, nullptr));
        ASSERT_TRUE(h()->positionToClient(pos + 1, &b, nullptr, nullptr));
        clicked = QPoint((a.x() + b.x()) / 2, a.y() + height / 2);
        QTest::mouseClick(h()->viewport(), Qt::RightButton, Qt::NoModifier, clicked);
    }
    // The interval of one of the view's running timers; -1 when it does not run.
    int Interval(int nTimerId) const {
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(view))
            if (t.timerId == nTimerId) return t.interval;
        return -1;
    }
    QStringList Suggestions(const ShownMenu& m) const {
        QStringList out;
        for (const QString& row : m.rows)
            out << m.texts.at(row.toInt());
        return out;
    }

    std::unique_ptr<CommandTable> table;
    TerRegisteredCallbacks saved;
    ScriptedPopup popup;
    QPoint clicked;
};

TEST_F(MenuTest, ASuggestionReplacesTheMarkedWordAndRefreshesListAndBars) {
    Load("Der Hnud ist sch\xC3\xB6n.");
    popup.answer = [](const ShownMenu&) { return 10000; };
    RightClick(Pos("Hnud") + 1);
    ASSERT_EQ(popup.shown.size(), 1u);
    const ShownMenu& m = popup.shown[0];
    EXPECT_EQ(m.screenPos, h()->viewport()->mapToGlobal(clicked));
    // Nothing but suggestions, numbered from 10000, the best first.
    ASSERT_FALSE(m.rows.isEmpty());
    ASSERT_LE(m.rows.size(), 10);
    for (int i = 0; i < m.rows.size(); ++i)
        EXPECT_EQ(m.rows[i], QString::number(10000 + i));
    EXPECT_EQ(Suggestions(m).first(), "Hund");

    EXPECT_EQ(Text(), "Der Hund ist sch\xF6n.");
    EXPECT_NE(view->m_nErrorListTimer, 0);
    EXPECT_TRUE(view->m_bErrorListForced);
    EXPECT_EQ(Interval(view->m_nErrorListTimer), 50);
    EXPECT_NE(view->m_nBarTimer, 0);
    EXPECT_EQ(Interval(view->m_nBarTimer), 50);
    // The word bars follow the new text once the refresh has run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->m_nBarTimer == 0; }));
    EXPECT_TRUE(terinput::settleSpelling(*h()));
    EXPECT_EQ(TerGetSpellErrorPos(h()), -1);
}

TEST_F(MenuTest, SuggestionsForACapitalisedWordAreCapitalised) {
    Load("Das ist Shc\xC3\xB6n und sch\xC3\xB6n.");
    const QString wanted = QString::fromUtf8("Sch\xC3\xB6n");
    popup.answer = [this, wanted](const ShownMenu& m) {
        const qsizetype i = Suggestions(m).indexOf(wanted);
        return i < 0 ? 0 : 10000 + static_cast<int>(i);
    };
    RightClick(Pos("Shc"));
    ASSERT_EQ(popup.shown.size(), 1u);
    const QStringList s = Suggestions(popup.shown[0]);
    EXPECT_TRUE(s.contains(wanted)) << s.join(',').toStdString();
    for (const QString& w : s)
        EXPECT_TRUE(w.at(0).isUpper()) << w.toStdString();
    EXPECT_EQ(Text(), "Das ist Sch\xF6n und sch\xF6n.");
}

TEST_F(MenuTest, ClosingTheSuggestionsWithoutAChoiceChangesNothing) {
    Load("Der Hnud ist sch\xC3\xB6n.");
    const struct {
        const char* name;
        std::function<int(const ShownMenu&)> answer;
    } cases[] = {
        {"closed", [](const ShownMenu&) { return 0; }},
        {"below the first", [](const ShownMenu&) { return 9999; }},
        {"past the last", [](const ShownMenu& m) { return 10000 + static_cast<int>(m.rows.size()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup.shown.clear();
        popup.answer = c.answer;
        RightClick(Pos("Hnud"));
        // The suggestions only: the edit menu does not follow.
        ASSERT_EQ(popup.shown.size(), 1u);
        EXPECT_TRUE(popup.shown[0].rows.contains("10000"));
        EXPECT_EQ(Text(), "Der Hnud ist sch\xF6n.");
        EXPECT_EQ(view->m_nErrorListTimer, 0);
        EXPECT_EQ(view->m_nBarTimer, 0);
    }
}

TEST_F(MenuTest, WithoutSuggestionsTheEditMenuOpens) {
    const struct {
        const char* name;
        const char* text;
        const char* word;
        bool bAutoSpell;
    } cases[] = {
        {"a correct word", "Der Hund ist sch\xC3\xB6n.", "Hund", true},
        {"no dictionary word comes close", "Der Qxyzvrwq ist da.", "Qxyzvrwq", true},
        {"automatic spelling off", "Der Hnud ist sch\xC3\xB6n.", "Hnud", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bAutoSpell != ((TerSetFlags3(h(), true, 0) & 0x100) != 0))
            TerSetFlags3(h(), c.bAutoSpell, 0x100);
        Load(c.text);
        popup.shown.clear();
        RightClick(Pos(c.word) + 1);
        ASSERT_EQ(popup.shown.size(), 1u);
        EXPECT_TRUE(popup.shown[0].Has(53694)) << "the edit menu";
        EXPECT_EQ(Text(), QString::fromUtf8(c.text).toLatin1().toStdString());
    }
}

TEST_F(MenuTest, TheEditMenuLeavesOutWhatTheEngineCannotDoNow) {
    QApplication::clipboard()->setText(QStringLiteral("Hund"));
    Load("Der Hund ist im Garten.\nDas Haus ist gro\xC3\x9F.");
    ASSERT_TRUE(TerSetCaretPos(h(), 2, -1, false));
    RightClick(Pos("Garten"));
    ASSERT_EQ(popup.shown.size(), 1u);
    const ShownMenu& m = popup.shown[0];
    // Separators stay where removed items leave them side by side.
    EXPECT_EQ(m.rows, (QStringList{"53630", "53631", "53625", "-", "&Zeichen", "&Absatz", "-", "32808",
                                   "32806", "32809", "-", "53694", "-", "-"}));
    // Nothing selected, no table, no indent, no tab stop: the rest of the list is gone.
    for (int id : {53628, 53629, 53695, 53771, 53774, 53775, 53776, 53685, 53798, 53761, 53762, 53666, 53667})
        EXPECT_FALSE(m.Has(id)) << id;
    for (int id : {53625, 53631, 53694, 32806, 32808, 32809, 53659, 53660, 53648, 53760, 53770})
        EXPECT_TRUE(m.Has(id)) << id;
    EXPECT_EQ(m.texts.at(53625), QString::fromUtf8("Alles &markieren\tStrg+A"));
    EXPECT_EQ(m.texts.at(53659), QString::fromUtf8("Einzug &links vergr\u00f6\u00dfern"));
    EXPECT_EQ(m.texts.at(53694), QString::fromUtf8("&Tabelle einf\u00fcgen..."));
    EXPECT_EQ(m.submenus.at("&Absatz").mid(9, 4), (QStringList{"53659", "53660", "-", "53770"}));
}

TEST_F(MenuTest, TheEditMenuFollowsSelectionAndTable) {
    const struct {
        const char* name;
        std::function<void(TerEditor*)> prepare;
        std::vector<int> present;
        std::vector<int> missing;
    } cases[] = {
        {"a selection",
         [](TerEditor* e) { ASSERT_TRUE(TerSelectRange(e, 0, 4, 0, 8, false)); },
         {53628, 53629},
         {53695, 53771, 53775, 53776}},
        {"the caret in a table",
         [](TerEditor* e) {
             ASSERT_TRUE(TerSetCaretPos(e, 0, -1, false));
             ASSERT_TRUE(TerInsertTable(e, 2, 2, true));
             ASSERT_TRUE(TerSetCaretPos(e, 1, -1, false));
             ASSERT_EQ(TerGetCommandEnable(e, TER_CMD_INSERT_ROW), 0);
         },
         {53695, 53771, 53774, 53775, 53776},
         {53628, 53629}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load("Der Hund ist im Garten.");
        c.prepare(h());
        popup.shown.clear();
        RightClick(Pos("Garten"));
        ASSERT_EQ(popup.shown.size(), 1u);
        const ShownMenu& m = popup.shown[0];
        for (int id : c.present)
            EXPECT_TRUE(m.Has(id)) << id;
        for (int id : c.missing)
            EXPECT_FALSE(m.Has(id)) << id;
    }
}

TEST_F(MenuTest, AChoiceFromTheEditMenuRunsTheCommand) {
    Load("Der Hund ist im Garten.");
    ASSERT_TRUE(TerSelectRange(h(), 0, 4, 0, 9, false));
    // Closed without a choice: nothing happens.
    RightClick(Pos("Garten"));
    ASSERT_EQ(popup.shown.size(), 1u);
    EXPECT_EQ(Text(), "Der Hund ist im Garten.");
    // Cut has its handler in the view, copy the engine command's: both can be chosen.
    EXPECT_TRUE(popup.shown[0].enabled.at(53628));
    EXPECT_TRUE(popup.shown[0].enabled.at(53629));
    EXPECT_EQ(popup.shown[0].texts.at(53628), QStringLiteral("&Ausschneiden\tStrg+X"));

    popup.answer = [](const ShownMenu&) { return 53628; };
    RightClick(Pos("Garten"));
    ASSERT_EQ(popup.shown.size(), 2u);
    EXPECT_EQ(Text(), "Der ist im Garten.");
    EXPECT_EQ(QApplication::clipboard()->text(), "Hund ");
}

} // namespace
