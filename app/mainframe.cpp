#include "mainframe.h"

#include "codepage.h"
#include "commandbarsstate.h"
#include "commandtable.h"
#include "correlationview.h"
#include "dictionary/dictformat.h"
#include "dictionary/dictheader.h"
#include "dictionary/regularfile.h"
#include "doctemplate.h"
#include "document.h"
#include "errorview.h"
#include "fontsetting.h"
#include "privatemessage.h"
#include "profile.h"
#include "profilesettings.h"
#include "runners.h"
#include "statusbarex.h"
#include "stringtable.h"
#include "tavrinapp.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"
#include "tipwnd.h"
#include "winapp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QPalette>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <set>
#include <vector>

namespace {

const QString kSettings = QStringLiteral("Settings");
// Titles are a line of a list; anything longer is a damaged header.
constexpr std::uint32_t kMaxTitleLength = 1024;
constexpr std::uint32_t kPaneLayoutMagic = 0x5444504Cu; // "TDPL"
constexpr int kPaneLayoutVersion = 1;
constexpr int kFirstRecentFile = 57616;
constexpr int kLastRecentFile = 57631;

QString& programFolderOverride() {
    static QString folder;
    return folder;
}

// Freedesktop icon names for the commands that have a standard picture.
QString themeIconName(int id) {
    static const std::map<int, const char*> names = {
        {57600, "document-new"},
        {57601, "document-open"},
        {57603, "document-save"},
        {57604, "document-save-as"},
        {53643, "document-print"},
        {53717, "document-print-preview"},
        {57665, "application-exit"},
        {53628, "edit-cut"},
        {53629, "edit-copy"},
        {53630, "edit-paste"},
        {53638, "edit-undo"},
        {53727, "edit-redo"},
        {53625, "edit-select-all"},
        {53633, "edit-find"},
        {53636, "edit-find-replace"},
        {32816, "zoom-in"},
        {32817, "zoom-out"},
        {53648, "format-text-bold"},
        {53650, "format-text-italic"},
        {53649, "format-text-underline"},
        {53651, "format-text-strikethrough"},
        {53760, "format-justify-left"},
        {53657, "format-justify-center"},
        {53658, "format-justify-right"},
        {53663, "format-justify-fill"},
        {53761, "format-indent-less"},
        {53659, "format-indent-more"},
        {32830, "tools-check-spelling"},
        {57664, "help-about"},
        {32799, "preferences-system"},
        {53632, "insert-image"},
        {53759, "insert-link"},
        {32833, "preferences-desktop-font"},
        {32810, "dialog-information"},
    };
    auto it = names.find(id);
    return it == names.end() ? QString() : QString::fromLatin1(it->second);
}

QAction* commandAction(int id) {
    QAction* a = GetCommandTable()->action(id);
    if (a->icon().isNull()) {
        const QString name = themeIconName(id);
        if (!name.isEmpty()) a->setIcon(QIcon::fromTheme(name));
    }
    return a;
}

// Menu entries: a command id, 0 for a separator, or a submenu.
struct MenuItem {
    int id = 0;
    const char* submenu = nullptr;
    std::vector<MenuItem> items;
};

MenuItem sub(const char* title, std::vector<MenuItem> items) {
    return MenuItem{0, title, std::move(items)};
}

std::vector<MenuItem> ids(std::initializer_list<int> list) {
    std::vector<MenuItem> out;
    for (int id : list)
        out.push_back(MenuItem{id, nullptr, {}});
    return out;
}

std::vector<MenuItem> cat(std::initializer_list<std::vector<MenuItem>> parts) {
    std::vector<MenuItem> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void buildMenu(QMenu* menu, const std::vector<MenuItem>& items) {
    GetCommandTable()->watchMenu(menu);
    for (const MenuItem& item : items) {
        if (item.submenu) {
            QMenu* m = menu->addMenu(QString::fromUtf8(item.submenu));
            buildMenu(m, item.items);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            menu->addAction(commandAction(item.id));
        }
    }
}

} // namespace

QString GetProgramFolder() {
    if (!programFolderOverride().isEmpty()) return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) {
    programFolderOverride() = folder;
}

bool ReadDictionaryTitle(const QString& path, QString* pTitle) {
    // Read without ever waiting: the folder may hold a pipe or device under a .dic name.
    std::string head;
    if (ReadRegularFile(QFile::encodeName(path).toStdString(), head, 16 + kMaxTitleLength) !=
        RegularFileResult::Ok)
        return false;
    if (head.size() < 16) return false;
    auto u32 = [&](std::size_t at) {
        auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(head[at + i])); };
        return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    };
    if (u32(0) != kDictMagic || u32(4) != kDictFormatVersion) return false;
    const std::uint32_t n = u32(12);
    // The length field is checked against what was read and a small cap before anything is
    // taken: a damaged header must not make the list read beyond the file.
    if (n > kMaxTitleLength || n > head.size() - 16) return false;
    const QByteArray title(head.data() + 16, static_cast<qsizetype>(n));
    if (pTitle) *pTitle = QStringFromCp1252(title.constData(), static_cast<std::size_t>(title.size()));
    return true;
}

CMainFrame::CMainFrame() : m_pStatusBar(new CStatusBarEx) {
    setObjectName(QStringLiteral("MainFrame"));
    m_nDictionary = 0;
    m_nTheme = Profile::getInt(kSettings, QStringLiteral("Office2003Theme"), 1) != 0 ? 2 : 4;
    m_bSkinning = Profile::getInt(kSettings, QStringLiteral("Skinning"), 1) != 0;
    LoadThemeSkin();
    SetMessageHandler(WM_DICTIONARY_SELECTED,
                      [this](std::uintptr_t, std::intptr_t) { return OnDictionarySelected(); });
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
    // The focus moves while the windows go; the zoom box must not apply anything then.
    disconnect(m_zoomFocusConnection);
    // The panes hide as the window goes: the correction pane must not reach the frame then.
    if (QDockWidget* correction = GetPane(ID_PANE_CORRECTION)) disconnect(correction, nullptr, this, nullptr);
    if (GetAssistantFrame() == this) SetAssistantFrame(nullptr);
    if (GetViewFrame() == this) SetViewFrame(nullptr);
    if (qApp) qApp->removeEventFilter(this);
    if (CommandTable* t = GetCommandTable()) t->removeHandlers(this);
    // The status bar belongs to the window once it was created.
    if (!m_pStatusBar->parent()) delete m_pStatusBar;
}

IProgressSink* CMainFrame::GetStatusBar() {
    return m_pStatusBar->parent() ? m_pStatusBar : nullptr;
}

CCorrelationList* CMainFrame::GetWordBar(WordBarId id) {
    CCorrelationView* view = id == WORDBAR_PRECEDING   ? m_pPrecedingWordsView
                             : id == WORDBAR_FOLLOWING ? m_pFollowingWordsView
                                                       : m_pSimilarWordsView;
    return view ? &view->GetList() : nullptr;
}

bool CMainFrame::IsPaneClosed(int nPaneId) const {
    QDockWidget* dock = GetPane(nPaneId);
    return !dock || dock->isHidden();
}

void CMainFrame::SetMessageText(const QString& strText) {
    if (m_pStatusBar->m_bProgress) return;
    m_pStatusBar->SetPaneText(0, strText);
    m_pStatusBar->repaint();
}

unsigned CMainFrame::GetThemeColor(int nIndex) const {
    // The ruler face and the page shadow follow the window's palette.
    const QColor c = nIndex == 30 ? palette().color(QPalette::Button) : palette().color(QPalette::Mid);
    return static_cast<unsigned>(c.red()) | static_cast<unsigned>(c.green()) << 8 |
           static_cast<unsigned>(c.blue()) << 16;
}

void CMainFrame::GetEditorFont(QString* pFace, int* pTenths, unsigned* pStyle, unsigned* pColor) const {
    CFontSetting font(0x183);
    font.LoadFromProfile(QStringLiteral("EditorFont"), QStringLiteral("Arial"), QStringLiteral("Standard"),
                         110, 400, 0, 0);
    if (pFace) *pFace = font.GetFaceName();
    if (pTenths) *pTenths = font.m_nHeight;
    if (pStyle)
        *pStyle = (font.IsStrikeOut() ? 8u : 0u) | (font.IsItalic() ? 4u : 0u) | (font.IsBold() ? 2u : 0u) |
                  (font.IsUnderline() ? 1u : 0u);
    if (pColor) *pColor = font.m_crColor;
}

CTavrinDocument* CMainFrame::GetEditorDocument() const {
    return m_pEditorView ? dynamic_cast<CTavrinDocument*>(m_pEditorView->CView::GetDocument()) : nullptr;
}

void CMainFrame::CreateErrorView(QDockWidget* dock) {
    auto* view = new CErrorView(dock);
    view->setObjectName(QStringLiteral("ErrorView"));
    if (m_pCreateDocument) m_pCreateDocument->AddView(view);
    CFontSetting font(0x183);
    font.LoadFromProfile(QStringLiteral("CorrBarFont"), QStringLiteral("MS Sans Serif"),
                         QStringLiteral("Standard"), 100, 400, 0, 0);
    font.UseInstalledFace();
    view->SetListFont(font.ToQFont());
    dock->setWidget(view);
    m_pErrorView = view;
    if (QDockWidget* chooser = GetPane(ID_PANE_COLUMN_CHOOSER)) {
        if (QWidget* placeholder = chooser->widget()) placeholder->deleteLater();
        chooser->setWidget(view->GetColumnChooser());
        connect(view, &CErrorView::columnChooserRequested, this, [this, chooser](bool bShow) {
            if (!bShow) {
                chooser->close();
                return;
            }
            chooser->setFloating(true);
            if (m_pErrorView) chooser->setGeometry(m_pErrorView->GetColumnChooserRect());
            chooser->show();
            chooser->raise();
        });
    }
}

bool CMainFrame::HasErrorList() const {
    // A closed list is not rebuilt: nobody would see the result of the scan.
    return m_pErrorView && !IsPaneClosed(ID_PANE_CORRECTION);
}

void CMainFrame::RebuildErrorList(CTavrinView* pView, bool bApplyLayout) {
    // The view's refresh after opening or editing scans in slices: a long text must not hold the
    // window while its rows come in.
    if (HasErrorList()) m_pErrorView->RebuildList(pView, bApplyLayout, true);
}

void CMainFrame::SelectErrorAtPosition(int nPos) {
    if (HasErrorList()) m_pErrorView->SelectErrorAtPosition(nPos);
}

CCorrelationView* CMainFrame::CreateWordBar(QDockWidget* dock, const char* name) {
    auto* doc = dynamic_cast<CTavrinDocument*>(m_pCreateDocument);
    auto* view = new CCorrelationView(doc, dock);
    view->setObjectName(QString::fromLatin1(name));
    CFontSetting font(0x183);
    font.LoadFromProfile(QStringLiteral("CorrBarFont"), QStringLiteral("MS Sans Serif"),
                         QStringLiteral("Standard"), 100, 400, 0, 0);
    font.UseInstalledFace();
    const std::uint32_t c = font.m_crColor;
    view->SetListFont(font.ToQFont(), QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    dock->setWidget(view);
    return view;
}

void CMainFrame::moveEvent(QMoveEvent* e) {
    CFrameWnd::moveEvent(e);
    // A shown tip stays at the caret while the window moves.
    if (m_pEditorView) m_pEditorView->MoveTip(e->pos().x() - e->oldPos().x(), e->pos().y() - e->oldPos().y());
}

IEditorHooks* CMainFrame::GetEditorView() {
    return m_pEditorView;
}

void CMainFrame::BeginWaitCursor() {
    if (m_nWaitCursor++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A dictionary load keeps the window painting through its progress reports.
        m_pStatusBar->SetKeepPainting(true);
    }
}

void CMainFrame::EndWaitCursor() {
    if (m_nWaitCursor > 0 && --m_nWaitCursor == 0) {
        m_pStatusBar->SetKeepPainting(false);
        QGuiApplication::restoreOverrideCursor();
        // A selection that arrived during a load started elsewhere runs now.
        if (m_bSelectionPending && !m_bSelecting) {
            m_bSelectionPending = false;
            PostPrivateMessage(this, WM_DICTIONARY_SELECTED);
        }
    }
}

bool CMainFrame::OnCreateClient(CCreateContext* pContext) {
    m_pCreateDocument = pContext ? pContext->m_pCurrentDoc : nullptr;
    const bool ok = CFrameWnd::OnCreateClient(pContext);
    m_pEditorView = qobject_cast<CTavrinView*>(centralWidget());
    // A frame without a working editor cannot serve the program.
    return ok && m_pEditorView && m_pEditorView->GetEngineWindow();
}

int CMainFrame::OnCreate(CCreateContext* pContext) {
    if (CFrameWnd::OnCreate(pContext) == -1) return -1;
    OnUpdateFrameTitle();
    if (!CreateStatusBar()) return -1;
    if (!GetCommandTable()) return -1;
    RegisterCommands();
    RegisterFrameControlCommands();
    m_nAvgCharWidth = GetFontCharSize(font()).width();
    if (!CreateMenuBar()) return -1;
    m_pStandardBar = CreateToolBar(IDR_MAINFRAME, LoadStringResource(2000),
                                   {57600, 57601, 57603, 0, 53643, 53717, 0, 53628, 53629, 53630, 0, 53638,
                                    53727, 0, ID_DICTIONARY_SELECT, 0, ID_VIEW_ZOOM, 32816, 32817});
    if (!m_pStandardBar) return -1;
    m_pFormatBar = CreateToolBar(IDR_FORMATBAR, LoadStringResource(10061),
                                 {ID_FORMAT_FONT_NAME,
                                  ID_FORMAT_FONT_SIZE,
                                  0,
                                  53648,
                                  53650,
                                  53649,
                                  0,
                                  53760,
                                  53657,
                                  53658,
                                  53663,
                                  0,
                                  53763,
                                  53764,
                                  53761,
                                  53659,
                                  0,
                                  2114,
                                  2118,
                                  2122,
                                  2129,
                                  0,
                                  2148,
                                  ID_INSERT_TABLE_GALLERY,
                                  ID_SECTION_COLUMNS_GALLERY});
    if (!m_pFormatBar) return -1;
    CreatePanes();
    LoadPaneLayout();
    ApplyBarLooks();
    // Every command's shortcut works anywhere in the frame.
    for (int id : {57600, 57601, 57603, 53643, 53638, 53727, 53628, 53629, 53630, 53625, 53633, 53634, 53636,
                   32805, 32806, 32808, 32809, 32841})
        addAction(commandAction(id));
    qApp->installEventFilter(this);
    SetAssistantFrame(this);
    SetViewFrame(this);
    GetCommandTable()->scheduleIdleUpdate();
    return 0;
}

bool CMainFrame::CreateStatusBar() {
    if (!m_pStatusBar->Create(this)) return false;
    setStatusBar(m_pStatusBar);
    const int indicators[] = {ID_SEPARATOR,      ID_INDICATOR_PAGE, ID_INDICATOR_LINE_COLUMN,
                              ID_INDICATOR_AUTO, ID_INDICATOR_OVR,  ID_INDICATOR_CAPS,
                              ID_INDICATOR_NUM};
    if (!m_pStatusBar->SetIndicators(indicators, 7)) return false;
    m_pStatusBar->SetPaneCentered(m_pStatusBar->CommandToIndex(ID_INDICATOR_PAGE), true);
    m_pStatusBar->SetPaneCentered(m_pStatusBar->CommandToIndex(ID_INDICATOR_LINE_COLUMN), true);
    SetIdleText();
    return true;
}

void CMainFrame::SetIdleText() {
    m_pStatusBar->SetPaneText(0, LoadStringResource(57345));
}

bool CMainFrame::CreateMenuBar() {
    QMenuBar* bar = menuBar();
    if (!bar) return false;
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->setWindowTitle(LoadStringResource(10056));
    std::vector<MenuItem> recentItems;
    for (int id = kFirstRecentFile; id <= kLastRecentFile; ++id)
        recentItems.push_back(MenuItem{id, nullptr, {}});

    const std::vector<std::pair<const char*, std::vector<MenuItem>>> menus = {
        {"&Datei",
         cat({ids({57600, 57601, 57603, 57604, 0, 32800, 53717, 53643, 0}), recentItems, ids({0, 57665})})},
        {"&Bearbeiten", ids({53638, 53727, 0, 53628, 53629, 53630, 53631, 0, 53625, 0, 53633, 53634, 53636})},
        {"&Ansicht",
         cat({ids({32821, 32822, 32820, 0, 32823, 53692, 53686, 53748, 53676, 53677, 53722, 53789,
                   0,     32816, 32817, 0, 32835, 32836, 32837, 32832, 32842, 0,     32811, 32812})})},
        {"&Einf\u00fcgen",
         ids({53670, 53672, 53675, 0,     53632, 53759, 53718, 53726, 0,     53752, 53753, 53754,
              0,     53756, 53757, 53758, 0,     53783, 53784, 0,     53785, 53786, 53787, 53788})},
        {"F&ormat", cat({ids({32833, 0, 53648, 53650, 53649, 53688, 53651, 53652, 53653, 53745, 53746, 53687,
                              53689, 53647, 0}),
                         {sub("&Absatz", ids({53760, 53657, 53658, 53663, 0,     53661, 53767, 53662,
                                              0,     53659, 53761, 53660, 53762, 0,     53770, 53666,
                                              53667, 0,     53763, 53764, 0,     53691, 53656}))},
                         ids({53673, 32840, 0, 2114, 2118, 2122, 2129, 0, 32806, 32808, 32809, 32841})})},
        {"&Tabelle",
         cat({ids({32839, 53694, 0, 53695, 53771, 0, 53774, 53775, 53776, 0, 53696, 53697, 0, 53777, 53778,
                   53702, 0}),
              {sub("&Rahmen", ids({2142, 2143, 2148, 0, 2144, 2149, 2145, 2150, 0, 2146, 2151, 2147}))},
              ids({0, 53699})})},
        {"E&xtras", ids({32830, 32831, 32805, 32838, 0, 32810, 32813, 32814, 0, 53790, 53791, 53792, 53793,
                         53794, 53795, 53796, 0, 35001, 32799})},
        {"&Hilfe", ids({32777, 0, 57664})},
    };
    for (const auto& [title, items] : menus) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        buildMenu(m, items);
        CreateColorMenus(m);
    }
    return true;
}

QToolBar* CMainFrame::CreateToolBar(int nBarID, const QString& title, const std::vector<int>& ids) {
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(QStringLiteral("Bar-%1").arg(nBarID));
    addToolBar(Qt::TopToolBarArea, bar);
    std::map<int, QAction*> controls;
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        if (QWidget* control = OnCreateControl(id, nBarID)) {
            controls[id] = bar->addWidget(control);
            GetCommandTable()->addControl(id, control);
            continue;
        }
        bar->addAction(commandAction(id));
    }
    // The customize dialog moves and removes buttons; a reset brings these back.
    CCommandBarsState::Of(this)->SetDefaultLayout(nBarID, ids, controls);
    return bar;
}

QWidget* CMainFrame::OnCreateControl(int nID, int nBarID) {
    if (QWidget* control = CreateFormatControl(nID, nBarID)) return control;
    if (nID == ID_DICTIONARY_SELECT && nBarID == IDR_MAINFRAME) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("DictionaryCombo"));
        combo->setEditable(false);
        combo->setFixedWidth(30 * m_nAvgCharWidth);
        combo->setToolTip(CommandTitle(nID));
        combo->setStatusTip(CommandPrompt(nID));
        connect(combo, &QComboBox::activated, this, [this](int index) {
            OnDictionarySelEndOk(index);
            // Typing goes on in the text, not in the box (where letters would pick another entry).
            ReturnFocusToEditor();
        });
        m_pDictionaryCombo = combo;
        return combo;
    }
    if (nID == ID_VIEW_ZOOM && nBarID == IDR_MAINFRAME) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("ZoomCombo"));
        combo->setEditable(true);
        combo->setFixedWidth(12 * m_nAvgCharWidth);
        combo->setToolTip(CommandTitle(nID));
        combo->setStatusTip(CommandPrompt(nID));
        QStringList rows;
        for (int p = 10; p <= 95; p += 5)
            rows << QStringLiteral("%1%").arg(p);
        for (int p : {100, 110, 120, 130, 140, 150, 175, 200, 225, 250, 275, 300})
            rows << QStringLiteral("%1%").arg(p);
        combo->addItems(rows);
        // A choice from the list, or Enter after typing, applies the value and goes back to the
        // text; so does leaving the box.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            // A pick from the list counts whether or not the box had the focus before: the list
            // opens on a click while the caret stays in the text. A value typed and left with
            // ESC counts not, though the box reports it as chosen when the focus goes.
            if (m_bZoomEscaped) return;
            if (m_pEditorView && index >= 0) m_pEditorView->OnZoomKillFocus(combo->itemText(index));
            ReturnFocusToEditor();
        });
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { ReturnFocusToEditor(); });
        m_zoomFocusConnection =
            connect(qApp, &QApplication::focusChanged, combo, [this, combo](QWidget* from, QWidget* to) {
                const bool wasInBox = from && (from == combo || combo->isAncestorOf(from));
                const bool stillInBox =
                    to && (to == combo || combo->isAncestorOf(to) || to->window() != this);
                if (wasInBox && !stillInBox && m_pEditorView && !m_bZoomEscaped)
                    m_pEditorView->OnZoomKillFocus(combo->currentText());
                m_bZoomEscaped = false;
            });
        m_pZoomCombo = combo;
        return combo;
    }
    return nullptr;
}

QDockWidget* CMainFrame::CreatePane(int nID) {
    auto* dock = new QDockWidget(LoadStringResource(nID), this);
    dock->setObjectName(QStringLiteral("Pane-%1").arg(nID));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    dock->setMinimumSize(120, 80);
    connect(dock, &QDockWidget::visibilityChanged, this, [this, nID](bool visible) {
        if (visible) OnPaneShowing(nID);
    });
    m_panes[nID] = dock;
    return dock;
}

QDockWidget* CMainFrame::GetPane(int nID) const {
    auto it = m_panes.find(nID);
    return it == m_panes.end() ? nullptr : it->second;
}

void CMainFrame::CreatePanes() {
    setDockNestingEnabled(true);
    QDockWidget* preceding = CreatePane(ID_PANE_PRECEDING_WORDS);
    addDockWidget(Qt::LeftDockWidgetArea, preceding);
    QDockWidget* following = CreatePane(ID_PANE_FOLLOWING_WORDS);
    addDockWidget(Qt::RightDockWidgetArea, following);
    // The following-words bar exists from the start; the other views when first shown.
    m_pFollowingWordsView = CreateWordBar(following, "FollowingWordsView");
    QDockWidget* similar = CreatePane(ID_PANE_SIMILAR_WORDS);
    splitDockWidget(preceding, similar, Qt::Vertical);
    QDockWidget* correction = CreatePane(ID_PANE_CORRECTION);
    addDockWidget(Qt::RightDockWidgetArea, correction);
    // The column chooser stands beside the correction list: closing, floating, docking or
    // moving the list leaves it behind, so it closes.
    auto closeChooser = [this] {
        if (m_pErrorView) m_pErrorView->CloseColumnChooserPane();
    };
    connect(correction, &QDockWidget::visibilityChanged, this, [closeChooser](bool visible) {
        if (!visible) closeChooser();
    });
    connect(correction, &QDockWidget::topLevelChanged, this, closeChooser);
    connect(correction, &QDockWidget::dockLocationChanged, this, closeChooser);
    splitDockWidget(correction, following, Qt::Horizontal);
    QDockWidget* actions = CreatePane(ID_PANE_ACTIONS);
    splitDockWidget(following, actions, Qt::Vertical);
    correction->close();
    QDockWidget* chooser = CreatePane(ID_PANE_COLUMN_CHOOSER);
    // The column chooser only floats.
    chooser->setAllowedAreas(Qt::NoDockWidgetArea);
    chooser->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                         QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, chooser);
    chooser->setFloating(true);
    chooser->close();
    for (int id : {ID_PANE_PRECEDING_WORDS, ID_PANE_FOLLOWING_WORDS, ID_PANE_SIMILAR_WORDS})
        GetPane(id)->resize(200, 120);
    // Wide enough that every pane's title shows whole beside its two buttons.
    int width = 200;
    const QFontMetrics fm(font());
    for (const auto& [id, dock] : m_panes)
        width = std::max(width, fm.horizontalAdvance(dock->windowTitle()) + 4 * fm.height() + 16);
    resizeDocks({preceding, following}, {width, width}, Qt::Horizontal);
}

void CMainFrame::OnPaneShowing(int nID) {
    QDockWidget* dock = GetPane(nID);
    if (!dock) return;
    if (!dock->widget()) {
        switch (nID) {
        case ID_PANE_PRECEDING_WORDS:
            if (!m_pPrecedingWordsView) m_pPrecedingWordsView = CreateWordBar(dock, "PrecedingWordsView");
            break;
        case ID_PANE_SIMILAR_WORDS:
            if (!m_pSimilarWordsView) m_pSimilarWordsView = CreateWordBar(dock, "SimilarWordsView");
            break;
        case ID_PANE_CORRECTION:
            if (!m_pErrorView) CreateErrorView(dock);
            break;
        case ID_PANE_ACTIONS:
            if (!m_pTaskPanel) CreateTaskPanel(dock);
            break;
        case ID_PANE_COLUMN_CHOOSER: {
            // The chooser lists the correction list's hidden columns; it gets them with that list.
            auto* chooser = new QWidget(dock);
            chooser->setObjectName(QStringLiteral("ColumnChooser"));
            dock->setWidget(chooser);
            break;
        }
        default:
            break;
        }
    }
    // A word bar that comes up shows the words at the caret soon, not only after the next
    // change of the text.
    if ((nID == ID_PANE_PRECEDING_WORDS || nID == ID_PANE_FOLLOWING_WORDS || nID == ID_PANE_SIMILAR_WORDS) &&
        m_pEditorView) {
        m_pEditorView->m_nLastContextCaret = -1;
        m_pEditorView->m_strLastContext.clear();
        m_pEditorView->StartBarRefreshTimer(50);
    }
    // An opened correction list shows the text's errors soon.
    if (nID == ID_PANE_CORRECTION && m_pEditorView) m_pEditorView->StartErrorListTimer(50, true);
    // A docked correction list opens wide enough for its columns, once the dock has its place;
    // at most a third of the window, so the text keeps the most room.
    if (nID == ID_PANE_CORRECTION && m_pErrorView)
        QTimer::singleShot(0, this, [this] {
            QDockWidget* pane = GetPane(ID_PANE_CORRECTION);
            if (!pane || !m_pErrorView || pane->isHidden() || pane->isFloating()) return;
            const int wanted = std::min(
                m_pErrorView->GetPreferredWidth() + pane->width() - m_pErrorView->width(), width() / 3);
            if (pane->width() >= wanted) return;
            // The room comes from the text, not from the word bar beside the list, which keeps
            // the width its title needs.
            QList<QDockWidget*> docks{pane};
            QList<int> sizes{wanted};
            QDockWidget* following = GetPane(ID_PANE_FOLLOWING_WORDS);
            if (following && following->isVisible() && !following->isFloating() &&
                dockWidgetArea(following) == dockWidgetArea(pane)) {
                const QFontMetrics fm(font());
                docks << following;
                sizes << std::max({200, following->width(),
                                   fm.horizontalAdvance(following->windowTitle()) + 4 * fm.height() + 16});
            }
            resizeDocks(docks, sizes, Qt::Horizontal);
        });
    // Any other pane coming up closes an open column chooser of the correction list.
    if (nID != ID_PANE_CORRECTION && nID != ID_PANE_COLUMN_CHOOSER && m_pErrorView)
        if (QDockWidget* chooser = GetPane(ID_PANE_COLUMN_CHOOSER)) chooser->close();
}

void CMainFrame::TogglePane(int nID) {
    QDockWidget* dock = GetPane(nID);
    if (!dock) return;
    if (dock->isHidden()) {
        dock->show();
        dock->raise();
        if (nID == ID_PANE_ACTIONS) RefreshTaskPanelRecentFiles();
    } else {
        dock->close();
    }
    // Showing or hiding a pane is no reason to stop typing: the keyboard stays with the text.
    ReturnFocusToEditor();
}

bool CMainFrame::LoadPaneLayout() {
    const QByteArray blob =
        Profile::getBinary(QStringLiteral("DockingPaneLayouts"), QStringLiteral("DockingPanes"));
    if (blob.isEmpty()) return false;
    QDataStream in(blob);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kPaneLayoutMagic || version != kPaneLayoutVersion)
        return false;
    // Only a layout of exactly the panes this frame has replaces the built-in one.
    if (count != static_cast<qint32>(m_panes.size())) return false;
    std::set<int> stored;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        in >> id;
        stored.insert(id);
    }
    QByteArray state;
    in >> state;
    if (in.status() != QDataStream::Ok) return false;
    for (const auto& [id, dock] : m_panes)
        if (!stored.count(id)) return false;
    return restoreState(state, kPaneLayoutVersion);
}

void CMainFrame::SavePaneLayout() {
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out << kPaneLayoutMagic << qint32(kPaneLayoutVersion) << qint32(m_panes.size());
    for (const auto& [id, dock] : m_panes)
        out << qint32(id);
    out << saveState(kPaneLayoutVersion);
    Profile::writeBinary(QStringLiteral("DockingPaneLayouts"), QStringLiteral("DockingPanes"), blob);
}

void CMainFrame::RestoreLayout() {
    // 1. Command bars.
    const QString bars = QStringLiteral("CommandBars");
    m_pStatusBar->setVisible(Profile::getInt(bars, QStringLiteral("StatusBar"), 1) != 0);
    int index = 0;
    for (QToolBar* bar : {m_pStandardBar, m_pFormatBar}) {
        const QString section = QStringLiteral("CommandBars-Bar%1").arg(index++);
        if (bar && Profile::contains(section, QStringLiteral("Visible")))
            bar->setVisible(Profile::getInt(section, QStringLiteral("Visible"), 1) != 0);
    }
    LoadCommandBarsState();
    // 2. Placement, shown before any dictionary is loaded.
    WINDOWPLACEMENT wp;
    CProfileSettings settings;
    const WINDOWPLACEMENT def = DefaultWindowPlacement();
    if (settings.ReadWindowPlacement(kSettings, QStringLiteral("MainWindowPlacement"), wp, def)) {
        // A damaged or hand-edited value must neither overflow nor ask for a window of
        // terabytes, and a window left on a screen that is gone must come back into sight.
        wp = CheckWindowPlacement(wp, def);
        const QRect normal(QPoint(wp.rcNormalLeft, wp.rcNormalTop),
                           QPoint(wp.rcNormalRight - 1, wp.rcNormalBottom - 1));
        if (normal.isValid()) setGeometry(normal);
        ShowWindowCommand(this, static_cast<int>(wp.showCmd));
    } else {
        ShowWindowCommand(this, SW_SHOWNORMAL);
    }
    repaint();
    // 3. Dictionary list.
    FillDictionaryList();
    // 4. The first load starts once the event loop runs, so nothing of the start-up is
    // still on the stack when it pumps messages.
    if (m_nDictionary >= 0 && m_nDictionary < m_arrDictionaryPaths.size() && m_pEditorView)
        PostPrivateMessage(this, WM_DICTIONARY_SELECTED);
}

void CMainFrame::FillDictionaryList() {
    if (m_nDictionary >= 0 && m_nDictionary < m_arrDictionaryPaths.size())
        Profile::writeString(kSettings, QStringLiteral("LastOpenedKnowledgeBase"),
                             m_arrDictionaryPaths.at(m_nDictionary));
    // The list lives in the frame; the combo box only shows it, so a hidden toolbar
    // does not leave the program without dictionaries.
    m_arrDictionaryPaths.clear();
    if (m_pDictionaryCombo) m_pDictionaryCombo->clear();
    m_nDictionary = 0;
    const QString folder = GetProgramFolder();
    if (!folder.isEmpty()) {
        ScanDictionaryFolder(folder, m_pDictionaryCombo);
        ScanDictionaryFolder(QDir(folder).filePath(QStringLiteral("Dict")), m_pDictionaryCombo);
    }
    const QString last = CProfileSettings().GetLastOpenedKnowledgeBase();
    if (last.isEmpty()) return;
    // The same file first; a path that differs only in letter case is still the choice.
    const QString canonical = QFileInfo(last).canonicalFilePath();
    for (int i = 0; i < m_arrDictionaryPaths.size(); ++i) {
        if (m_arrDictionaryPaths.at(i) == last ||
            (!canonical.isEmpty() &&
             QFileInfo(m_arrDictionaryPaths.at(i)).canonicalFilePath() == canonical)) {
            m_nDictionary = i;
            return;
        }
    }
    for (int i = 0; i < m_arrDictionaryPaths.size(); ++i) {
        if (m_arrDictionaryPaths.at(i).compare(last, Qt::CaseInsensitive) == 0) {
            m_nDictionary = i;
            return;
        }
    }
}

void CMainFrame::ScanDictionaryFolder(const QString& folder, QComboBox* pCombo) {
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries) {
        const QString path = dir.filePath(info.fileName());
        if (path.size() < 5 || !path.right(4).endsWith(QLatin1String(".dic"), Qt::CaseInsensitive)) continue;
        AddDictionaryFile(path, pCombo);
    }
}

bool CMainFrame::AddDictionaryFile(const QString& path, QComboBox* pCombo) {
    // A pipe or device named *.dic is passed over without being waited on.
    QString title;
    if (!ReadDictionaryTitle(path, &title)) return false;
    m_arrDictionaryPaths.append(path);
    if (pCombo) pCombo->addItem(title);
    return true;
}

void CMainFrame::OnUpdateSelectDictionary(CCmdUI* pCmdUI) {
    auto* combo = qobject_cast<QComboBox*>(pCmdUI->m_pControl);
    if (combo && combo == m_pDictionaryCombo && !combo->view()->isVisible() && !combo->hasFocus() &&
        m_nDictionary >= 0 && m_nDictionary < combo->count())
        combo->setCurrentIndex(m_nDictionary);
    pCmdUI->Enable(true);
}

void CMainFrame::OnDictionarySelEndOk(int nIndex) {
    m_nDictionary = nIndex;
    // Posted, so the drop-down closes and the toolbar repaints before the long load.
    PostPrivateMessage(this, WM_DICTIONARY_SELECTED);
}

std::intptr_t CMainFrame::OnDictionarySelected() {
    if (m_bSelecting || m_nWaitCursor > 0) {
        // A choice made while a load pumps messages runs after it, with the index then.
        m_bSelectionPending = true;
        return 0;
    }
    m_bSelecting = true;
    CTavrinApp::PumpWaitingMessages();
    CTavrinDocument* doc = GetEditorDocument();
    if (m_nDictionary >= 0 && m_nDictionary < m_arrDictionaryPaths.size() && m_pEditorView && doc) {
        auto pathOf = [this](int i) { return QFile::encodeName(m_arrDictionaryPaths.at(i)).toStdString(); };
        const bool bNoneLoaded = doc->m_strDictionaryPath.empty();
        const int nRefused = m_nDictionary;
        if (!doc->SelectDictionary(pathOf(nRefused), false)) {
            const QString strReason = QStringFromCp1252(doc->m_strLoadError);
            if (bNoneLoaded) {
                // At start the remembered dictionary failed: working without one while good
                // ones lie in the folder would only leave the next start in the same state.
                // German comes first, then the list order.
                std::vector<int> order;
                for (int pass = 0; pass < 2; ++pass) {
                    for (int i = 0; i < m_arrDictionaryPaths.size(); ++i) {
                        std::int32_t nLanguage = -1;
                        const bool bGerman = ReadDictionaryLanguage(pathOf(i), nLanguage) && nLanguage == 0;
                        if (i != nRefused && bGerman == (pass == 0)) order.push_back(i);
                    }
                }
                m_nDictionary = -1;
                for (int i : order) {
                    if (doc->SelectDictionary(pathOf(i), false)) {
                        m_nDictionary = i;
                        break;
                    }
                }
                QString strText = strReason;
                if (m_nDictionary >= 0)
                    strText += QStringLiteral(" Stattdessen wurde \u201E%1\u201C geladen.")
                                   .arg(QStringFromCp1252(doc->m_strDictionaryTitle));
                SetMessageText(strText);
            } else {
                AfxMessageBox(strReason, MB_OK, MB_ICONWARNING, this);
                // The box goes back to the dictionary that stays loaded, and only that one is
                // remembered.
                m_nDictionary = -1;
                for (int i = 0; i < m_arrDictionaryPaths.size(); ++i)
                    if (pathOf(i) == doc->m_strDictionaryPath) m_nDictionary = i;
                if (m_pDictionaryCombo && m_nDictionary >= 0)
                    m_pDictionaryCombo->setCurrentIndex(m_nDictionary);
            }
        }
    }
    m_bSelecting = false;
    // The load reports progress and so lets posted work through, the splash's end included.
    CTavrinApp::DictionaryLoadEnded();
    if (m_bCloseRequested) {
        m_bCloseRequested = false;
        close();
    } else if (m_bSelectionPending) {
        m_bSelectionPending = false;
        PostPrivateMessage(this, WM_DICTIONARY_SELECTED);
    }
    return 0;
}

void CMainFrame::OnUpdateFrameTitle() {
    const CDocument* doc = GetActiveDocument();
    QString title = CTavrinApp::GetAppTitle();
    if (doc && !doc->GetTitle().isEmpty()) title += QStringLiteral(" - ") + doc->GetTitle();
    setWindowTitle(title);
}

void CMainFrame::OnUpdateIndicatorPage(CCmdUI* pCmdUI) {
    int count = 1, current = 1;
    TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
    const bool ok = h && TerGetPageNumbers(h, &count, &current);
    const QString format = LoadStringResource(2020);
    if (ok)
        pCmdUI->SetText(FormatString(format, {QString::number(current + 1), QString::number(count)}));
    else
        pCmdUI->SetText(FormatString(format, {QStringLiteral("1"), QStringLiteral("1")}));
    pCmdUI->Enable(ok);
}

void CMainFrame::OnUpdateIndicatorLineColumn(CCmdUI* pCmdUI) {
    TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
    TerStateRecord state;
    const bool ok = h && TerGetState(h, state);
    const QString format = LoadStringResource(2021);
    if (ok)
        // The engine counts lines from 1 for this display; columns come 0-based.
        pCmdUI->SetText(FormatString(format, {QString::number(TerGetLineNumber(h)),
                                              QString::number(state[TER_STATE_CARET_COLUMN] + 1)}));
    else
        pCmdUI->SetText(FormatString(format, {QStringLiteral("1"), QStringLiteral("1")}));
    pCmdUI->Enable(ok);
}

void CMainFrame::OnUpdateIndicatorAuto(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pEditorView && m_pEditorView->m_bAutoComplete);
}

void CMainFrame::OnUpdateIndicatorOvr(CCmdUI* pCmdUI) {
    TerEditor* h = m_pEditorView ? m_pEditorView->GetEngineWindow() : nullptr;
    pCmdUI->Enable(h && TerGetCommandCheck(h, TER_CMD_INSERT_MODE) != 8);
}

void CMainFrame::OnUpdateIndicatorCaps(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bCapsLock);
}

void CMainFrame::OnUpdateIndicatorNum(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bNumLock);
}

void CMainFrame::TrackLockKeys(const QKeyEvent* e) {
    // The window system's modifier state of the event: the lock modifier is Caps Lock, the
    // second one Num Lock (X11 and XKB masks). A key event reports the state before the key,
    // so the lock key's own press shows the state it is about to change.
    constexpr quint32 kLockMask = 1u << 1, kNumLockMask = 1u << 4;
    const quint32 mods = e->nativeModifiers();
    if (mods == 0 && e->nativeScanCode() == 0) return; // made by the program, not by the keyboard
    const bool bPress = e->type() == QEvent::KeyPress && !e->isAutoRepeat();
    const bool bCaps = (mods & kLockMask) != 0, bNum = (mods & kNumLockMask) != 0;
    m_bCapsLock = bPress && e->key() == Qt::Key_CapsLock ? !bCaps : bCaps;
    m_bNumLock = bPress && e->key() == Qt::Key_NumLock ? !bNum : bNum;
}

void CMainFrame::RegisterCommands() {
    CommandTable* t = GetCommandTable();
    const auto route = CommandRoute::Frame;
    t->setUpdateHandler(ID_INDICATOR_PAGE, this, route, [this](CCmdUI* ui) { OnUpdateIndicatorPage(ui); });
    t->setUpdateHandler(ID_INDICATOR_LINE_COLUMN, this, route,
                        [this](CCmdUI* ui) { OnUpdateIndicatorLineColumn(ui); });
    t->setUpdateHandler(ID_INDICATOR_AUTO, this, route, [this](CCmdUI* ui) { OnUpdateIndicatorAuto(ui); });
    t->setUpdateHandler(ID_INDICATOR_OVR, this, route, [this](CCmdUI* ui) { OnUpdateIndicatorOvr(ui); });
    t->setUpdateHandler(ID_INDICATOR_CAPS, this, route, [this](CCmdUI* ui) { OnUpdateIndicatorCaps(ui); });
    t->setUpdateHandler(ID_INDICATOR_NUM, this, route, [this](CCmdUI* ui) { OnUpdateIndicatorNum(ui); });
    t->setUpdateHandler(ID_DICTIONARY_SELECT, this, route,
                        [this](CCmdUI* ui) { OnUpdateSelectDictionary(ui); });
    const std::pair<int, int> toggles[] = {{ID_VIEW_CORRECTION_BAR, ID_PANE_CORRECTION},
                                           {ID_VIEW_ACTION_BAR, ID_PANE_ACTIONS},
                                           {ID_VIEW_PRECEDING_WORDS, ID_PANE_PRECEDING_WORDS},
                                           {ID_VIEW_FOLLOWING_WORDS, ID_PANE_FOLLOWING_WORDS},
                                           {ID_VIEW_SIMILAR_WORDS, ID_PANE_SIMILAR_WORDS}};
    for (const auto& [command, pane] : toggles) {
        const int paneId = pane;
        t->setHandler(command, this, route, [this, paneId] { TogglePane(paneId); });
        t->setUpdateHandler(command, this, route, [this, paneId](CCmdUI* ui) {
            QDockWidget* dock = GetPane(paneId);
            ui->Enable(dock != nullptr);
            ui->SetCheck(dock && !dock->isHidden() ? 1 : 0);
        });
    }
}

void CMainFrame::OnClose() {
    if (m_bSelecting) {
        // Closing in the middle of a dictionary load waits for its end.
        m_bCloseRequested = true;
        return;
    }
    ClosePrintPreview();
    if (!isMinimized()) {
        const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
        WINDOWPLACEMENT wp;
        wp.flags = isMaximized() ? WPF_RESTORETOMAXIMIZED : 0;
        wp.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        wp.rcNormalLeft = normal.left();
        wp.rcNormalTop = normal.top();
        wp.rcNormalRight = normal.left() + normal.width();
        wp.rcNormalBottom = normal.top() + normal.height();
        CProfileSettings().WriteWindowPlacement(kSettings, QStringLiteral("MainWindowPlacement"), wp);
    }
    if (m_nDictionary >= 0 && m_nDictionary < m_arrDictionaryPaths.size())
        Profile::writeString(kSettings, QStringLiteral("LastOpenedKnowledgeBase"),
                             m_arrDictionaryPaths.at(m_nDictionary));
    const QString bars = QStringLiteral("CommandBars");
    Profile::writeInt(bars, QStringLiteral("StatusBar"), m_pStatusBar->isHidden() ? 0 : 1);
    Profile::writeInt(QStringLiteral("CommandBars-Summary"), QStringLiteral("Bars"), 2);
    int index = 0;
    for (QToolBar* bar : {m_pStandardBar, m_pFormatBar}) {
        const QString section = QStringLiteral("CommandBars-Bar%1").arg(index++);
        if (!bar) continue;
        Profile::writeInt(section, QStringLiteral("BarID"), index == 1 ? IDR_MAINFRAME : IDR_FORMATBAR);
        Profile::writeInt(section, QStringLiteral("Visible"), bar->isHidden() ? 0 : 1);
    }
    SaveCommandBarsState();
    SavePaneLayout();
    // Written before the save question, so a cancelled close keeps them too.
    Profile::flush();
    CFrameWnd::OnClose();
}

bool CMainFrame::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (!m_pStatusBar->m_bProgress)
            m_pStatusBar->SetPaneText(0, tip.isEmpty() ? LoadStringResource(57345) : tip);
        return true;
    }
    return CFrameWnd::event(e);
}

void CMainFrame::AfterMenuEscaped() {
    // The menu bar's own ESC lets go of the keyboard and gives it back to where it was.
    QMenuBar* bar = menuBar();
    if (!bar || QApplication::focusWidget() != bar || QApplication::activePopupWidget()) return;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &esc);
    if (QApplication::focusWidget() == bar) ReturnFocusToEditor();
}

void CMainFrame::ReturnFocusToEditor() {
    if (m_pEditorView && m_pEditorView->GetEngineWindow()) m_pEditorView->GetEngineWindow()->setFocus();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Move && m_pErrorView) {
        // A floating correction list dragged elsewhere: its column chooser stays no longer beside it.
        QDockWidget* correction = GetPane(ID_PANE_CORRECTION);
        if (watched == correction && correction->isFloating()) m_pErrorView->CloseColumnChooserPane();
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const bool bCaps = m_bCapsLock, bNum = m_bNumLock;
        TrackLockKeys(static_cast<QKeyEvent*>(e));
        if (bCaps != m_bCapsLock || bNum != m_bNumLock) GetCommandTable()->scheduleIdleUpdate();
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // ESC in a box of the command bars leaves it unchanged and goes back to the text; an
        // open list closes first, on its own.
        auto* w = qobject_cast<QWidget*>(watched);
        // A menu of the menu bar closed with ESC leaves the keyboard with the menu bar, where
        // letters open menus and a blank opens the menu again. Typing belongs to the text.
        auto* menu = w ? qobject_cast<QMenu*>(w->window()) : nullptr;
        if (menu && menuBar() && menuBar()->actions().contains(menu->menuAction()))
            QTimer::singleShot(0, this, [this] { AfterMenuEscaped(); });
        for (QComboBox* box : {m_pDictionaryCombo, m_pZoomCombo}) {
            if (!box || !w || (w != box && !box->isAncestorOf(w)) || box->view()->isVisible()) continue;
            if (box == m_pDictionaryCombo && m_nDictionary >= 0 && m_nDictionary < box->count())
                box->setCurrentIndex(m_nDictionary);
            if (box == m_pZoomCombo) m_bZoomEscaped = true;
            GetCommandTable()->scheduleIdleUpdate();
            ReturnFocusToEditor();
            return true;
        }
    }
    if (e->type() == QEvent::Hide) {
        // A box's list closed, by ESC or a click beside it, leaves the keyboard in the box, where
        // letters would pick another entry. Typing belongs to the text. A pick returns it too.
        for (QComboBox* box : {m_pDictionaryCombo, m_pZoomCombo}) {
            if (!box || watched != box->view()->window()) continue;
            QTimer::singleShot(0, this, [this, box] {
                if (QApplication::focusWidget() == box && !box->view()->isVisible()) ReturnFocusToEditor();
            });
        }
    }
    if (e->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(e);
            // The word bars come first; the editor scrolls when none of them takes it.
            for (CCorrelationView* view :
                 {m_pPrecedingWordsView, m_pFollowingWordsView, m_pSimilarWordsView}) {
                if (view && view->isVisible() &&
                    view->HandleMouseWheel(static_cast<int>(wheel->modifiers()), wheel->angleDelta().y(),
                                           wheel->globalPosition().toPoint()))
                    return true;
            }
        }
    }
    return CFrameWnd::eventFilter(watched, e);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return;
    e->acceptProposedAction();
    // The program holds one document: the first file dropped is opened as File > Open opens it
    // (a folder, a missing file or one that is no document gets its message there), the others
    // are named.
    CWinApp* app = AfxGetApp();
    CSingleDocTemplate* t = app ? app->GetDocTemplate() : nullptr;
    if (!t) return;
    t->OpenDocumentFile(files.first());
    if (files.size() > 1) {
        QStringList others;
        for (qsizetype i = 1; i < files.size(); ++i)
            others << QFileInfo(files[i]).fileName();
        AfxMessageBox(QStringLiteral("Es kann nur ein Dokument auf einmal ge\u00F6ffnet werden. Nicht "
                                     "ge\u00F6ffnet: %1")
                          .arg(others.join(QStringLiteral(", "))),
                      MB_OK, MB_ICONINFORMATION);
    }
}
