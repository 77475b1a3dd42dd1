// The right-click menus of the editor view: spelling suggestions on a word that the engine
// marked as misspelled, the edit context menu everywhere else.
#include "tavrinview.h"

#include "tavrindoc.h"

#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "platform/codepage.h"
#include "platform/commandtable.h"
#include "platform/runners.h"
#include "platform/stringtable.h"

#include <QAction>
#include <QMenu>
#include <span>
#include <string>
#include <vector>

namespace {

// Suggestion i of the spelling menu carries the command id kFirstSuggestion + i.
constexpr int kFirstSuggestion = 10000;
constexpr std::size_t kMaxSuggestions = 10;

// An item of the edit context menu: a command, a separator (id 0 without a submenu) or a
// submenu. A menu item shows its own caption where it has one, else the command's.
struct MenuItemDef {
    int nID = 0;
    const char16_t* pszText = nullptr;
    std::span<const MenuItemDef> submenu = {};
};

const MenuItemDef kCharacterMenu[] = {
    {32833}, {0},     {53648}, {53650}, {53649}, {53688}, {53651}, {53652},
    {53653}, {53745}, {53746}, {53687}, {53689}, {0},     {53647},
};

const MenuItemDef kParagraphMenu[] = {
    {53760},
    {53657},
    {53658},
    {53663},
    {0},
    {53661},
    {53767},
    {53662},
    {0},
    {53659, u"Einzug &links vergr\u00f6\u00dfern"},
    {53761, u"Einzug links &verkleinern"},
    {53660, u"Einzug &rechts vergr\u00f6\u00dfern"},
    {53762, u"Einzug rechts ver&kleinern"},
    {0},
    {53770, u"Tabulator &setzen..."},
    {53666, u"Tabulator &l\u00f6schen..."},
    {53667, u"&Alle Tabulatoren l\u00f6schen"},
    {0},
    {53763},
    {53764},
    {0},
    {53691},
    {53656},
};

// "Popup-Menü": the paragraph menu stands at position 7.
const MenuItemDef kEditMenu[] = {
    {53628, u"&Ausschneiden\tStrg+X"},
    {53629, u"K&opieren\tStrg+C"},
    {53630, u"E&inf\u00fcgen\tStrg+V"},
    {53631, u"In&halte einf\u00fcgen..."},
    {53625, u"Alles &markieren\tStrg+A"},
    {0},
    {0, u"&Zeichen", kCharacterMenu},
    {0, u"&Absatz", kParagraphMenu},
    {0},
    {32808},
    {32806},
    {32809},
    {0},
    {53694},
    {53695, u"&Zeile einf\u00fcgen"},
    {53771, u"&Spalte einf\u00fcgen"},
    {0},
    {53774, u"&Zellen l\u00f6schen"},
    {53775, u"Z&eilen l\u00f6schen"},
    {53776, u"&Spalten l\u00f6schen"},
    {0},
    {53685, u"&Bildeigenschaften..."},
    {53798, u"&Eigenschaften Zeichnung..."},
};

// The items that leave the menu while the engine cannot carry out their command.
int EngineCommandOfItem(int nID) {
    switch (nID) {
    case 53628:
        return TER_CMD_CUT;
    case 53629:
        return TER_CMD_COPY;
    case 53630:
        return TER_CMD_PASTE;
    case 53631:
        return TER_CMD_PASTE_SPECIAL;
    case 53625:
        return TER_CMD_SELECT_ALL;
    case 53695:
        return TER_CMD_INSERT_ROW;
    case 53771:
        return TER_CMD_INSERT_COLUMN;
    case 53774:
        return TER_CMD_DELETE_CELLS;
    case 53775:
        return TER_CMD_DELETE_ROWS;
    case 53776:
        return TER_CMD_DELETE_COLUMNS;
    case 53685:
        return TER_CMD_PICTURE_PROPERTIES;
    case 53798:
        return TER_CMD_DRAWING_PROPERTIES;
    case 53659:
        return TER_CMD_INDENT_LEFT_MORE;
    case 53761:
        return TER_CMD_INDENT_LEFT_LESS;
    case 53660:
        return TER_CMD_INDENT_RIGHT_MORE;
    case 53762:
        return TER_CMD_INDENT_RIGHT_LESS;
    case 53770:
        return TER_CMD_SET_TABS;
    case 53666:
        return TER_CMD_DELETE_TAB;
    case 53667:
        return TER_CMD_DELETE_ALL_TABS;
    default:
        return 0;
    }
}

// Fills a menu with the items the engine allows now. The actions are the menu's own: the
// chosen id is carried out once, through the command table, and the table's shared actions
// must not fire a second time when the menu closes. Their state is the command's.
void BuildEditMenu(QMenu* menu, std::span<const MenuItemDef> items, const CTavrinView& view) {
    CommandTable* table = GetCommandTable();
    for (const MenuItemDef& item : items) {
        if (!item.submenu.empty()) {
            BuildEditMenu(menu->addMenu(QString::fromUtf16(item.pszText)), item.submenu, view);
            continue;
        }
        if (item.nID == 0) {
            // Left as they stand, also where removed items leave two together.
            menu->addSeparator();
            continue;
        }
        if (const int cmd = EngineCommandOfItem(item.nID); cmd != 0 && !view.IsCommandEnabled(cmd)) continue;
        auto* action =
            new QAction(item.pszText ? QString::fromUtf16(item.pszText) : CommandMenuText(item.nID), menu);
        action->setData(item.nID);
        if (table) {
            const QAction* command = table->action(item.nID);
            action->setIcon(command->icon());
            action->setStatusTip(command->statusTip());
            action->setEnabled(table->updateCommand(item.nID));
        } else {
            action->setEnabled(false);
        }
        menu->addAction(action);
    }
}

} // namespace

bool CTavrinView::OnRButtonUp(const QPoint& ptClient) {
    TerEditor* h = GetEngineWindow();
    if (!h) return false;
    const QPoint ptScreen = h->viewport()->mapToGlobal(ptClient);
    HideTip();

    // Spelling suggestions for a marked word under the click.
    std::string strWord;
    CTavrinDoc* pDoc = GetTavrinDoc();
    if (pDoc && (TerSetFlags3(h, true, 0) & TerEditor::kAutoSpellBit) != 0 &&
        TerGetMisspelledWordAt(h, ptClient, &strWord)) {
        std::vector<SpellingSuggestion> suggestions = pDoc->FindSpellingSuggestions(strWord);
        if (suggestions.size() > kMaxSuggestions) suggestions.resize(kMaxSuggestions);
        if (!suggestions.empty()) {
            QMenu menu(this);
            for (std::size_t i = 0; i < suggestions.size(); ++i) {
                // Plain items: a '&' in a suggestion is text, not a mnemonic.
                QString text = QStringFromCp1252(suggestions[i].strText);
                text.replace(QLatin1Char('&'), QStringLiteral("&&"));
                menu.addAction(text)->setData(kFirstSuggestion + static_cast<int>(i));
            }
            const int nChoice = RunPopupMenu(&menu, ptScreen) - kFirstSuggestion;
            if (nChoice >= 0 && nChoice < static_cast<int>(suggestions.size()) &&
                TerReplaceMisspelledWord(h, suggestions[static_cast<std::size_t>(nChoice)].strText)) {
                StartErrorListTimer(50, true);
                StartBarRefreshTimer(50);
            }
            // The engine never sees this click.
            return true;
        }
    }

    // Everywhere else the edit context menu; the chosen command runs as if picked from the
    // main menu.
    QMenu menu(this);
    BuildEditMenu(&menu, kEditMenu, *this);
    if (const int nID = RunPopupMenu(&menu, ptScreen); nID > 0) {
        if (CommandTable* table = GetCommandTable()) table->execute(nID);
    }
    // The engine still gets the release.
    return false;
}
