// The main frame's own command-bar controls, the border commands, the two looks with their
// skins, and the settings command.
#include "bordercommands.h"
#include "commandbarsstate.h"
#include "commandtable.h"
#include "controlcolorselector.h"
#include "controlcolumns.h"
#include "controlpopupcolor.h"
#include "controlsizecombobox.h"
#include "controltable.h"
#include "correlationview.h"
#include "customizedlg.h"
#include "errorview.h"
#include "fontcomboboxex.h"
#include "fontsetting.h"
#include "mainframe.h"
#include "profile.h"
#include "profilesettings.h"
#include "runners.h"
#include "safefile.h"
#include "settingsdlg.h"
#include "stringtable.h"
#include "tavrinapp.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"
#include "text/utilities.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <sys/stat.h>

namespace {

// Section of the profile under which the look and the skinning switch are written.
const QString kSettings = QStringLiteral("Settings");

// The skin in effect for the whole process, as the skin manager holds it: its file, or empty.
QString& loadedSkin() {
    // A function-local static, made on first use; every frame of the process reads and writes this
    // one string, and LoadSkin sets it only after a sheet was applied.
    static QString path;
    return path;
}

// The two looks' colours: the face of bars and panels (30) and the shadow (39).
struct ThemeColors {
    QColor face, shadow, window, base;
};
// Theme 2 gets its own set of colours; every other theme number falls through to the second set.
ThemeColors themeColors(int nTheme) {
    if (nTheme == 2)
        return {QColor(0xC4, 0xDA, 0xFA), QColor(0x7F, 0x9D, 0xB9), QColor(0xD6, 0xE5, 0xF5), Qt::white};
    return {QColor(0xE3, 0xE3, 0xE3), QColor(0xA0, 0xA0, 0xA0), QColor(0xF0, 0xF0, 0xF0), Qt::white};
}

// A picture for a colour button whose command has none: its letter above the colour bar.
QIcon colorGlyph(int nID, const QFont& base) {
    // The glyph is drawn in the top 15 of the 20 rows, leaving the lowest five rows free for the
    // colour bar; 2114 gives "A", 2118 "ab", 2122 an underlined "U" and any other id the pilcrow.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = base;
    f.setPixelSize(13);
    f.setBold(true);
    f.setUnderline(nID == 2122);
    p.setFont(f);
    p.setPen(Qt::black);
    const QString glyph = nID == 2114   ? QStringLiteral("A")
                          : nID == 2118 ? QStringLiteral("ab")
                          : nID == 2122 ? QStringLiteral("U")
                                        : QStringLiteral("\u00b6");
    p.drawText(QRect(0, 0, 20, 15), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Adds the command table's own action, so the item's text, icon, enabled and checked state follow
// the command wherever else that action shows.
QAction* popupItem(QMenu* menu, int nID) {
    QAction* a = GetCommandTable()->action(nID);
    menu->addAction(a);
    return a;
}

// The colour pickers: command, the first item, the grid, "Weitere Farben...", tear-off caption.
struct ColorPicker {
    int id, first, grid, more, tearOff;
};
// Looked up by the command id in the first column; CreateColorPopup answers null for an id not
// listed, which CreateColorMenus uses to tell colour commands from others.
const ColorPicker kColorPickers[] = {
    {2114, 2126, 2116, 2115, 2117},
    {2118, 2127, 2120, 2119, 2121},
    {2122, 2128, 2124, 2123, 2125},
    {2129, 2133, 2131, 2130, 2132},
};

} // namespace

namespace {

// Upper bound for the size of a skin file, 1 << 20 = 1,048,576 bytes; a larger file is not read by
// readFileSafely and so leaves no skin.
constexpr qint64 kMaxSkinBytes = 1 << 20;

// Qt reads the pictures a skin names with url() as files, so a name of a pipe or a device would
// block the start or fill the memory: such names give way to none. Missing files and the
// program's built-in pictures (":/...") stay as they are.
QString WithoutSpecialFileUrls(const QString& sheet) {
    // Group 1 is an optional opening quote that the name in group 2 may not contain, and \1
    // demands the same quote at the end; for url( "pic.png" ) the name is pic.png, and for
    // url(pic.png) it is the same without quotes.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(['\"]?)([^'\")]*)\\1\\s*\\)"));
    QString out;
    qsizetype last = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).trimmed();
        // A file: URL is turned into a local path before it is checked; other names are checked as
        // written, relative to the working folder.
        const QString file = name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name;
        bool keep = name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1String("qrc:"));
        if (!keep) {
            struct stat st;
            // stat follows links, so a link to a pipe is judged as the pipe; a name stat cannot
            // find is kept, while one that exists is kept only as a regular file of at most 16 *
            // 1024 * 1024 = 16,777,216 bytes.
            keep = ::stat(QFile::encodeName(file).constData(), &st) != 0 ||
                   (S_ISREG(st.st_mode) && st.st_size <= 16 * 1024 * 1024);
        }
        // Copies the text between the previous match and this one, then the match itself or "none"
        // in its place; e.g. "a{b:url(/dev/zero)}" becomes "a{b:none}", since /dev/zero is a
        // character device.
        out += sheet.mid(last, m.capturedStart() - last);
        out += keep ? m.captured(0) : QStringLiteral("none");
        last = m.capturedEnd();
    }
    // Appends the tail after the last match; with no match at all the sheet comes back unchanged.
    return out + sheet.mid(last);
}

} // namespace

QString CMainFrame::GetLoadedSkinPath() {
    return loadedSkin();
}

void CMainFrame::LoadSkin(const QString& strFile, const QString& strSection) {
    (void)strSection; // a skin file here holds one look; there is no section to choose
    // An empty name clears the application's style sheet only when a skin was loaded, so a frame
    // that never loaded one does not reset a sheet set elsewhere.
    if (strFile.isEmpty()) {
        if (!loadedSkin().isEmpty() && qApp) qApp->setStyleSheet(QString());
        loadedSkin().clear();
        return;
    }
    // Names are taken relative to the "Styles" folder under GetProgramFolder, e.g. "Vista.qss"
    // becomes <program folder>/Styles/Vista.qss.
    const QString path = QDir(GetProgramFolder()).filePath(QStringLiteral("Styles/") + strFile);
    // A missing skin leaves the program without one, silently; so does a pipe or device in its place.
    QByteArray sheet;
    // On any read failure both the application's sheet and loadedSkin() stay as they were;
    // LoadThemeSkin unloads first, so there the result is no skin at all.
    if (readFileSafely(path, &sheet, kMaxSkinBytes) != SafeReadResult::Ok) return;
    if (qApp) qApp->setStyleSheet(WithoutSpecialFileUrls(QString::fromUtf8(sheet)));
    // Recorded only after the sheet is applied, so GetLoadedSkinPath and ApplyBarLooks see the
    // file that is really in effect.
    loadedSkin() = path;
}

void CMainFrame::LoadThemeSkin() {
    // Unloading first means that switching skinning off leaves no sheet, and a skin file that
    // cannot be read does not leave the previous look's sheet behind.
    LoadSkin(QString(), QString());
    if (m_bSkinning)
        LoadSkin(m_nTheme == 2 ? QStringLiteral("Office2007.qss") : QStringLiteral("Vista.qss"), QString());
}

// Reads loadedSkin(), so it must run after LoadThemeSkin, as ApplyTheme does. Panes get 9 for
// theme 4 and 2 otherwise; under theme 2 the bars get 5 only when the skin path holds "Office2007"
// after its first character (the search starts at index 1), e.g. ".../Styles/Office2007.qss" gives
// 5 while an empty path gives -1 and so 2; other themes give the bars 4.
void CMainFrame::ApplyBarLooks() {
    // Docking panes.
    m_nPaneTheme = m_nTheme == 4 ? 9 : 2;
    // Command bars: the Office-2007 paint only over its own skin.
    if (m_nTheme == 2)
        m_nCommandBarTheme = loadedSkin().indexOf(QLatin1String("Office2007"), 1) > 0 ? 5 : 2;
    else
        m_nCommandBarTheme = 4;
    // The palette starts from the application's, so only the window, button, mid and dark roles
    // change; the other roles keep their values.
    const ThemeColors c = themeColors(m_nTheme);
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, c.window);
    pal.setColor(QPalette::Button, c.face);
    pal.setColor(QPalette::Mid, c.shadow);
    pal.setColor(QPalette::Dark, c.shadow.darker(120));
    setPalette(pal);
    // The themes reach the bars and panes only as dynamic properties for style or painting code to
    // read; a dock created after this call carries no paneTheme until the next call.
    setProperty("commandBarTheme", m_nCommandBarTheme);
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        dock->setProperty("paneTheme", m_nPaneTheme);
}

// Called by OnViewOfficeLook and OnViewSkinning after they changed m_nTheme or m_bSkinning; the
// skin must be in place before ApplyBarLooks reads it.
void CMainFrame::ApplyTheme(int nTheme) {
    m_nTheme = nTheme;
    LoadThemeSkin();
    ApplyBarLooks();
    // Header style: theme 2 with skinning gives 4, theme 2 without skinning gives 3, any other
    // theme gives 2.
    m_nReportHeaderStyle = m_nTheme == 2 ? (m_bSkinning ? 4 : 3) : 2;
    if (m_pErrorView) {
        m_pErrorView->setProperty("headerStyle", m_nReportHeaderStyle);
        m_pErrorView->update();
    }
    // Task panel look is 5 for theme 2 and 4 otherwise; only the left and right margins change (to
    // 4 and 0), while top and bottom are kept.
    m_nTaskPanelTheme = m_nTheme == 2 ? 5 : 4;
    if (m_pTaskPanel) {
        m_pTaskPanel->setProperty("taskPanelTheme", m_nTaskPanelTheme);
        m_pTaskPanel->setContentsMargins(4, m_pTaskPanel->contentsMargins().top(), 0,
                                         m_pTaskPanel->contentsMargins().bottom());
    }
    // Without an engine window the editor's colours are skipped.
    if (m_pEditorView && m_pEditorView->GetEngineWindow()) {
        TerEditor* h = m_pEditorView->GetEngineWindow();
        const TerColor face = GetThemeColor(30), shadow = GetThemeColor(39);
        TerSetViewColors(h, face, shadow);
        // View mode 2 gets a workspace colour derived from the shadow through AdjustColor; every
        // other mode gets a white workspace (0xFFFFFF).
        TerSetWorkspaceColor(h, m_pEditorView->m_nViewMode == 2 ? AdjustColor(shadow, 0.9, 0.8) : 0xFFFFFF);
    }
    // update() only schedules a paint and repaint() paints at once, so the new look shows before
    // the call returns.
    update();
    repaint();
}

void CMainFrame::OnViewOfficeLook() {
    // Toggles between 2 and 4, and any theme other than 2 goes to 2; the profile value is 1
    // exactly when the new theme is 2.
    ApplyTheme(m_nTheme == 2 ? 4 : 2);
    Profile::writeInt(kSettings, QStringLiteral("Office2003Theme"), m_nTheme == 2 ? 1 : 0);
}

void CMainFrame::OnUpdateViewOfficeLook(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_nTheme == 2 ? 1 : 0);
}

void CMainFrame::OnViewSkinning() {
    // The flag flips before ApplyTheme, so LoadThemeSkin and the header style see the new value;
    // the theme number itself stays.
    m_bSkinning = !m_bSkinning;
    ApplyTheme(m_nTheme);
    Profile::writeInt(kSettings, QStringLiteral("Skinning"), m_bSkinning ? 1 : 0);
}

void CMainFrame::OnUpdateViewSkinning(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_bSkinning ? 1 : 0);
}

// ---- Border commands ---------------------------------------------------------------------------

void CMainFrame::OnBorder(int nID) {
    // Table cells come first: while the engine reports the cell-border command enabled and returns
    // all six cell borders, CellBorderArguments turns this command and the present borders into
    // the six new values; otherwise the paragraph's borders are changed.
    TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
    if (!h) return;
    TerStateRecord state;
    if (!TerGetState(h, state)) return;
    CellBorders present{};
    if (m_pEditorView->IsCommandEnabled(TER_CMD_CELL_BORDER) &&
        TerGetCellBorders(h, &present[0], &present[1], &present[2], &present[3], &present[4], &present[5])) {
        const CellBorders a = CellBorderArguments(nID, present);
        TerSetCellBorders(h, 1, a[0], a[1], a[2], a[3], a[4], a[5], true);
        return;
    }
    // A failing table query falls back to the paragraph's borders.
    const int line = state[TER_STATE_SELECTION_KIND] != 0 ? std::max(state[TER_STATE_SELECTION_BEGIN_LINE],
                                                                     state[TER_STATE_SELECTION_END_LINE])
                                                          : state[TER_STATE_CARET_LINE];
    unsigned bits = 0;
    if (!TerGetParaProps(h, line, &bits)) return;
    const ParaBorderCall call = ParaBorderArguments(nID, bits);
    // A mask of zero means the command changes nothing on this paragraph, and then no call is
    // made.
    if (call.mask) TerSetParaBorder(h, call.mask, call.on, true);
}

void CMainFrame::OnUpdateBorder(CCmdUI* pCmdUI) {
    // Enabled before any query, so the button stays usable even without an engine or state; in
    // those cases the check mark is left as it was.
    pCmdUI->Enable(true);
    TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
    if (!h) return;
    TerStateRecord state;
    if (!TerGetState(h, state)) return;
    CellBorders present{};
    if (m_pEditorView->IsCommandEnabled(TER_CMD_CELL_BORDER) &&
        TerGetCellBorders(h, &present[0], &present[1], &present[2], &present[3], &present[4], &present[5])) {
        // Makes the same choice between cells and paragraph as OnBorder, so the check mark matches
        // what a click would change.
        pCmdUI->SetCheck(CellBorderChecked(pCmdUI->m_nID, present) ? 1 : 0);
        return;
    }
    const int line = state[TER_STATE_SELECTION_KIND] != 0 ? std::max(state[TER_STATE_SELECTION_BEGIN_LINE],
                                                                     state[TER_STATE_SELECTION_END_LINE])
                                                          : state[TER_STATE_CARET_LINE];
    unsigned bits = 0;
    if (TerGetParaProps(h, line, &bits)) pCmdUI->SetCheck(ParaBorderChecked(pCmdUI->m_nID, bits) ? 1 : 0);
}

// ---- Controls made on request ------------------------------------------------------------------

QMenu* CMainFrame::CreateColorPopup(int nID, QWidget* parent) {
    // Only ids listed in kColorPickers get a popup; the menu returned is owned by parent.
    const auto it = std::find_if(std::begin(kColorPickers), std::end(kColorPickers),
                                 [nID](const ColorPicker& p) { return p.id == nID; });
    if (it == std::end(kColorPickers)) return nullptr;
    const ColorPicker& p = *it;
    CommandTable* t = GetCommandTable();
    auto* menu = new QMenu(parent);
    // The popup can be torn off as a small window of its own.
    menu->setTearOffEnabled(true);
    // The title shows as the caption of the window the popup becomes when torn off.
    menu->setTitle(LoadStringResource(p.tearOff));
    popupItem(menu, p.first);
    auto* grid = new CXTPControlColorSelector(p.grid, menu);
    grid->setObjectName(QStringLiteral("ColorGrid-%1").arg(p.grid));
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    // Registered under the grid's id so that the command table can update the grid like a command,
    // as the aboutToShow handler below does.
    t->addControl(p.grid, grid);
    const int gridId = p.grid;
    // On a pick, the menus close first, walking up the parent widgets while they are menus and
    // stopping at the first one that is not, such as the colour button; then the editor gets this
    // grid's colour kind and the grid.
    connect(grid, &CXTPControlColorSelector::selected, this, [this, grid, menu, gridId] {
        // A popup inside a menu closes with the menus it opened from.
        for (QWidget* w = menu; auto* m = qobject_cast<QMenu*>(w); w = w->parentWidget())
            m->close();
        if (m_pEditorView) m_pEditorView->OnColorSelected(CTavrinView::ColorKindOf(gridId), grid);
    });
    popupItem(menu, p.more);
    const std::vector<int> updated = {p.first, p.grid, p.more};
    // Before each showing the first item, the grid and the "more" command are updated, so their
    // enabled and checked states are current.
    connect(menu, &QMenu::aboutToShow, this, [updated] {
        for (int id : updated)
            GetCommandTable()->updateCommand(id);
    });
    return menu;
}

// Iterates over a copy of the menu's action list, so inserting and removing inside the loop does
// not disturb it; each colour command is replaced in place by its popup, which keeps the old icon.
void CMainFrame::CreateColorMenus(QMenu* pMenu) {
    // In a menu a colour command opens its chooser, named for what it colours: the button's face
    // that applies the last colour again has no place there, and two entries "Hintergrundfarbe"
    // would not say which is the characters' and which the paragraph's.
    for (QAction* a : pMenu->actions()) {
        // Only actions whose data holds an integer id are candidates; actions that already open a
        // submenu are left alone.
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (!ok || a->menu()) continue;
        QMenu* popup = CreateColorPopup(id, pMenu);
        if (!popup) continue;
        popup->setObjectName(QStringLiteral("ColorMenu-%1").arg(id));
        popup->menuAction()->setIcon(a->icon());
        // Inserted before the old action and the old one removed, so the popup takes the command's
        // place in the menu.
        pMenu->insertMenu(a, popup);
        pMenu->removeAction(a);
    }
}

// Builds the widget for a command on a bar, or returns null for any other id; the font name and
// size boxes are made only for the format bar and the border button for any bar id but 0.
QWidget* CMainFrame::CreateFormatControl(int nID, int nBarID) {
    CommandTable* t = GetCommandTable();
    if (nID == ID_FORMAT_FONT_NAME && nBarID == IDR_FORMATBAR) {
        auto* box = new CXTPControlFontComboBoxEx(nID, this);
        // Widths scale with m_nAvgCharWidth: at 7 pixels the font box is 224 and the size box 70
        // pixels wide.
        box->setFixedWidth(32 * m_nAvgCharWidth);
        box->setToolTip(CommandTitle(nID));
        box->setStatusTip(CommandPrompt(nID));
        connect(box, &CXTPControlFontComboBox::setFormatRequested, this, [this](CHARFORMAT& cf) {
            if (m_pEditorView) m_pEditorView->OnFontNameSetFormat(cf);
            ReturnFocusToEditor();
        });
        return box;
    }
    if (nID == ID_FORMAT_FONT_SIZE && nBarID == IDR_FORMATBAR) {
        auto* box = new CXTPControlSizeComboBox(nID, this);
        box->setObjectName(QStringLiteral("FontSizeCombo"));
        box->setFixedWidth(10 * m_nAvgCharWidth);
        box->setToolTip(CommandTitle(nID));
        box->setStatusTip(CommandPrompt(nID));
        // The size box asks the editor for the current format through this callback; with no
        // editor view the answer is false.
        box->m_getFormat = [this](CHARFORMAT& cf) {
            return m_pEditorView && m_pEditorView->OnFontSizeGetFormat(cf);
        };
        connect(box, &CXTPControlSizeComboBox::setFormatRequested, this, [this](CHARFORMAT& cf) {
            if (m_pEditorView) m_pEditorView->OnFontSizeSetFormat(cf);
            ReturnFocusToEditor();
        });
        return box;
    }
    for (const ColorPicker& p : kColorPickers) {
        if (nID != p.id) continue;
        auto* button = new CXTPControlPopupColor(nID, this);
        button->setObjectName(QStringLiteral("ColorButton-%1").arg(nID));
        const QIcon icon = t->action(nID)->icon();
        // The command's own icon when it has one, else a glyph drawn in the frame's font.
        button->setIcon(icon.isNull() ? colorGlyph(nID, font()) : icon);
        button->setToolTip(CommandTitle(nID));
        button->setStatusTip(CommandPrompt(nID));
        // The face of the button runs the command itself; its menu opens the popup with the grid.
        connect(button, &QToolButton::clicked, this, [nID] { GetCommandTable()->execute(nID); });
        // Never null here, because nID was just found in kColorPickers.
        QMenu* menu = CreateColorPopup(nID, button);
        menu->setObjectName(QStringLiteral("ColorPopup-%1").arg(nID));
        button->setMenu(menu);
        return button;
    }
    // Zeros in the list below become separators; ID_BORDER_NONE is both the button's default
    // action and an item of its menu.
    if (nID == ID_BORDER_NONE && nBarID != 0) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("BorderButton"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setDefaultAction(t->action(nID));
        auto* menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("BorderPopup"));
        menu->setTearOffEnabled(true);
        menu->setTitle(LoadStringResource(10072));
        menu->setMinimumWidth(121);
        for (int id :
             std::initializer_list<int>{ID_BORDER_OUTSIDE, ID_BORDER_ALL, ID_BORDER_NONE, 0, ID_BORDER_TOP,
                                        ID_BORDER_BOTTOM, ID_BORDER_LEFT, ID_BORDER_RIGHT, 0,
                                        ID_BORDER_INSIDE_HORZ, ID_BORDER_INSIDE_VERT, ID_BORDER_INSIDE}) {
            if (id == 0)
                menu->addSeparator();
            else
                popupItem(menu, id);
        }
        t->watchMenu(menu);
        button->setMenu(menu);
        return button;
    }
    if (nID == ID_INSERT_TABLE_GALLERY || nID == ID_SECTION_COLUMNS_GALLERY) {
        const bool bTable = nID == ID_INSERT_TABLE_GALLERY;
        auto* button = new QToolButton(this);
        button->setObjectName(bTable ? QStringLiteral("TableGalleryButton")
                                     : QStringLiteral("ColumnsGalleryButton"));
        QAction* command = t->action(nID);
        // Ampersands, which mark the mnemonic in a menu text, are stripped for the button:
        // "&Tabelle" shows as "Tabelle".
        button->setText(command->text().remove(QLatin1Char('&')));
        button->setIcon(command->icon());
        button->setToolTip(CommandTitle(nID));
        button->setStatusTip(CommandPrompt(nID));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // The gallery is a popup window of its own, so that it can grow while the pointer
        // reaches its edge; borders of 2 pixels on every side.
        auto* bar = new QFrame(button, Qt::Popup);
        bar->setObjectName(bTable ? QStringLiteral("TableGalleryBar") : QStringLiteral("ColumnsGalleryBar"));
        bar->setFrameShape(QFrame::Box);
        bar->setLineWidth(1);
        auto* layout = new QVBoxLayout(bar);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        CXTPControlSelector* gallery =
            bTable ? static_cast<CXTPControlSelector*>(new CControlTable(bar)) : new CControlColumns(bar);
        layout->addWidget(gallery);
        // Each gallery has its own cancel text id, kept in a property and read again at every
        // showing.
        const int cancelId = bTable ? 2138 : 2141;
        auto* cancel = new QToolButton(bar);
        cancel->setObjectName(QStringLiteral("GalleryCancel"));
        cancel->setProperty("commandId", cancelId);
        cancel->setText(LoadStringResource(cancelId));
        cancel->setAutoRaise(true);
        cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(cancel);
        auto popUp = [bar, cancel, gallery](const QPoint& at) {
            cancel->setText(LoadStringResource(cancel->property("commandId").toInt()));
            // The cancel button spans the gallery: the item count across times one item's width,
            // e.g. 10 items of 18 pixels give 180.
            cancel->setFixedWidth(gallery->GetItemsCount().width() * gallery->GetItemSize().width());
            bar->move(at);
            bar->show();
        };
        // The frame is the receiver, so the connection ends with it; the gallery opens at the
        // lower left corner of the button.
        connect(button, &QToolButton::clicked, bar,
                [button, popUp] { popUp(button->mapToGlobal(QPoint(0, button->height()))); });
        // The menu item of the command opens the same gallery: under the button when it shows,
        // else at the pointer.
        t->setHandler(nID, this, CommandRoute::Frame, [button, popUp] {
            popUp(button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        });
        // Cancel closes the frame first and then runs the cancel command.
        connect(cancel, &QToolButton::clicked, this, [bar, cancelId] {
            bar->close();
            GetCommandTable()->execute(cancelId);
        });
        // Hovering only hands the gallery to the editor view; without a view nothing happens.
        connect(gallery, &CXTPControlSelector::hovered, this, [this, gallery, bTable] {
            if (!m_pEditorView) return;
            if (bTable)
                m_pEditorView->OnTableGalleryHover(gallery);
            else
                m_pEditorView->OnColumnsGalleryHover(gallery);
        });
        // The frame closes before the view is checked, so it closes even when there is no editor
        // view.
        connect(gallery, &CXTPControlSelector::executed, this, [this, gallery, bar, bTable] {
            bar->close();
            if (!m_pEditorView) return;
            if (bTable)
                m_pEditorView->OnTableGallery(gallery);
            else
                m_pEditorView->OnColumnsGallery(gallery);
        });
        return button;
    }
    return nullptr;
}

// ---- Settings ----------------------------------------------------------------------------------

void CMainFrame::OnSettings() {
    // Needs the editor's engine window, its document and the application object; without any of
    // them the command does nothing.
    if (!m_pEditorView || !m_pEditorView->GetEngineWindow()) return;
    CTavrinDocument* doc = GetEditorDocument();
    CTavrinApp* app = GetTavrinQtApp();
    if (!doc || !app) return;
    CSettingsDlg dlg(this);
    dlg.m_nTopLevelItems = app->m_nTopLevelItems;
    std::string* const appPaths[] = {&app->m_strUserWordsFileNameGer, &app->m_strUserWordsFileNameEng,
                                     &app->m_strUserWordsFileNameFren, &app->m_strUserWordsFileNameItal,
                                     &app->m_strUserWordsFileNameSpan};
    QString* const dlgPaths[] = {&dlg.m_strUserWordsFileNameGer, &dlg.m_strUserWordsFileNameEng,
                                 &dlg.m_strUserWordsFileNameFren, &dlg.m_strUserWordsFileNameItal,
                                 &dlg.m_strUserWordsFileNameSpan};
    // The two arrays line up by index 0 to 4, so one loop copies the application's paths into the
    // dialog; the same index serves as the language number below.
    for (int i = 0; i < 5; ++i)
        *dlgPaths[i] = QString::fromStdString(*appPaths[i]);
    // Cancelling leaves the fonts, the profile and the paths untouched.
    if (RunModalDialog(&dlg) != QDialog::Accepted) return;

    // Decided before the application's paths are overwritten below, after which both sides would
    // compare equal. Only a change to the path of the document's language counts, and case is
    // ignored, so "Words.txt" to "words.txt" does not reload; a language outside 0 to 4 never
    // reloads.
    const int nLanguage = doc->m_nLanguage;
    const bool bReload =
        nLanguage >= 0 && nLanguage < 5 &&
        dlgPaths[nLanguage]->compare(QString::fromStdString(*appPaths[nLanguage]), Qt::CaseInsensitive) != 0;

    dlg.m_pCorrBarFont->SaveToProfile(QStringLiteral("CorrBarFont"));
    dlg.m_pEditorFont->SaveToProfile(QStringLiteral("EditorFont"));

    const CFontSetting& bar = *dlg.m_pCorrBarFont;
    // The stored colour keeps red in the low byte, then green, then blue: 0x0000FF is pure red and
    // 0xFF0000 pure blue.
    const std::uint32_t c = bar.m_crColor;
    for (CCorrelationView* view : {m_pPrecedingWordsView, m_pFollowingWordsView, m_pSimilarWordsView})
        if (view)
            view->SetListFont(bar.ToQFont(),
                              QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    if (m_pErrorView) m_pErrorView->SetListFont(bar.ToQFont());

    const CFontSetting& editor = *dlg.m_pEditorFont;
    // Style bits are strike-out 8, italic 4, bold 2 and underline 1; bold italic gives 6.
    const unsigned style = (editor.IsStrikeOut() ? 8u : 0u) | (editor.IsItalic() ? 4u : 0u) |
                           (editor.IsBold() ? 2u : 0u) | (editor.IsUnderline() ? 1u : 0u);
    // The height is divided by ten with integer division, so 115 becomes 11; the colour is cut to
    // its lower 24 bits.
    TerSetDefaultFont(m_pEditorView->GetEngineWindow(), editor.GetFaceName(), editor.m_nHeight / 10, style,
                      editor.m_crColor & 0xFFFFFF, true);

    // The number the user typed is kept within the range the word lists are built for, in the
    // profile and in the running program alike.
    CProfileSettings settings;
    settings.WriteTopLevelItems(dlg.m_nTopLevelItems);
    app->SetTopLevelItems(dlg.m_nTopLevelItems);

    settings.WriteUserWordsFileNameGer(dlg.m_strUserWordsFileNameGer);
    settings.WriteUserWordsFileNameEng(dlg.m_strUserWordsFileNameEng);
    settings.WriteUserWordsFileNameFren(dlg.m_strUserWordsFileNameFren);
    settings.WriteUserWordsFileNameItal(dlg.m_strUserWordsFileNameItal);
    settings.WriteUserWordsFileNameSpan(dlg.m_strUserWordsFileNameSpan);
    for (int i = 0; i < 5; ++i)
        *appPaths[i] = dlgPaths[i]->toStdString();

    // No reload while a dictionary selection already runs, or when the document has no dictionary
    // path.
    if (bReload && !m_bSelecting && !doc->m_strDictionaryPath.empty()) {
        // Set around the call so IsSelectingDictionary reports true while SelectDictionary runs,
        // and the check above refuses a second reload meanwhile.
        m_bSelecting = true;
        // A copy is passed, so the argument stays fixed even if the document's own path changes
        // during the call.
        const std::string path = doc->m_strDictionaryPath;
        doc->SelectDictionary(path, true);
        m_bSelecting = false;
    }
}

// ---- Customizing the command bars ---------------------------------------------------------------

void CMainFrame::OnCustomize() {
    // Without a command table there are no bars to customize.
    if (!GetCommandTable()) return;
    CCustomizeDlg dlg(this, CCommandBarsState::Of(this));
    RunModalDialog(&dlg);
}

// Saving and loading both go through the state object that CCommandBarsState::Of finds for this
// frame.
void CMainFrame::SaveCommandBarsState() {
    CCommandBarsState::Of(this)->Save();
}

void CMainFrame::LoadCommandBarsState() {
    CCommandBarsState::Of(this)->Load();
}

// ---- Registration ------------------------------------------------------------------------------

void CMainFrame::RegisterFrameControlCommands() {
    CommandTable* t = GetCommandTable();
    const auto route = CommandRoute::Frame;
    // Every id in the range from ID_BORDER_OUTSIDE to ID_BORDER_INSIDE_VERT gets a handler that
    // captures its own id, while all share one update handler that takes the id from the CCmdUI.
    for (int id = ID_BORDER_OUTSIDE; id <= ID_BORDER_INSIDE_VERT; ++id) {
        t->setHandler(id, this, route, [this, id] { OnBorder(id); });
        t->setUpdateHandler(id, this, route, [this](CCmdUI* ui) { OnUpdateBorder(ui); });
    }
    t->setHandler(ID_VIEW_OFFICE_LOOK, this, route, [this] { OnViewOfficeLook(); });
    t->setUpdateHandler(ID_VIEW_OFFICE_LOOK, this, route, [this](CCmdUI* ui) { OnUpdateViewOfficeLook(ui); });
    t->setHandler(ID_VIEW_SKINNING, this, route, [this] { OnViewSkinning(); });
    t->setUpdateHandler(ID_VIEW_SKINNING, this, route, [this](CCmdUI* ui) { OnUpdateViewSkinning(ui); });
    t->setHandler(ID_SETTINGS, this, route, [this] { OnSettings(); });
    t->setHandler(ID_CUSTOMIZE, this, route, [this] { OnCustomize(); });
    // The gallery buttons only open their popups; the columns gallery needs an engine that
    // keeps text columns.
    t->setUpdateHandler(ID_INSERT_TABLE_GALLERY, this, route, [](CCmdUI* ui) { ui->Enable(true); });
    // Enabled only with an engine window and a successful TerGetSectionColumns call; the values it
    // returns are not used, only the success.
    t->setUpdateHandler(ID_SECTION_COLUMNS_GALLERY, this, route, [this](CCmdUI* ui) {
        TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
        int columns = 0, v2 = 0, v3 = 0, v4 = 0;
        ui->Enable(h && TerGetSectionColumns(h, &columns, &v2, &v3, &v4));
    });
}
