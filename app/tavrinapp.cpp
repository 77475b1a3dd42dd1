#include "tavrinapp.h"

#include "commandtable.h"
#include "dialogs.h"
#include "doctemplate.h"
#include "filedialogex.h"
#include "filetyperegistration.h"
#include "hunspellchecker.h"
#include "hyphenation/hyphenexports.h"
#include "mainframe.h"
#include "profile.h"
#include "profilesettings.h"
#include "runners.h"
#include "spelling/spellcallbacks.h"
#include "stringtable.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace {
const QString kSettings = QStringLiteral("Settings");
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_FILE_OPEN = 57601;
// The Open dialog's types, 1-based as the dialog counts them: the fourth is "Textdatei".
constexpr int kOpenFilterText = 4;
constexpr int ID_LICENCE_DOCUMENT = 135;
constexpr int ID_HELP_LICENCE_TERMS = 32777;
constexpr int ID_USE_OFFICE_DICTIONARY = 32838;

// Shown, not minimised, and not yet on screen.
bool IsAwaitingExpose(const QWidget* w) {
    const QWindow* window = w ? w->windowHandle() : nullptr;
    return w && window && w->isVisible() && !w->isMinimized() && !window->isExposed();
}

} // namespace

CTavrinApp* GetTavrinQtApp() {
    return dynamic_cast<CTavrinApp*>(AfxGetApp());
}

void CTavrinCommandLineInfo::ParseParam(const QString& param, bool bFlag, bool bLast) {
    if (bFlag && param.compare(QLatin1String("nologo"), Qt::CaseInsensitive) == 0) {
        m_bShowLogo = false;
        return;
    }
    CCommandLineInfo::ParseParam(param, bFlag, bLast);
}

CTavrinApp::CTavrinApp() : CWinApp(LoadStringResource(57344)) {
    // The engine keeps these routines for the whole process and calls them on this thread;
    // they are in place before any editor window exists.
    TerSetSpellCallbacks(StParseLine, StResetUserDict, StClearHist, SpellWord, StSetDictName, ToSpellHist,
                         ToUserDict);
    TerSetHyphenationCallbacks(DashesSetLanguage, HyphenateUnicode, HyphenateNative);
    SetTavrinApp(this);
    // Words the dictionary does not know go to Hunspell when the user switches the second
    // checker on; it is started on first use only.
    m_fnCreateWordApplication = [] { return std::make_unique<HunspellChecker>(); };
    CommandTable* t = GetCommandTable();
    t->setHandler(ID_FILE_OPEN, this, CommandRoute::Application, [this] { OnFileOpen(); });
    t->setHandler(ID_APP_ABOUT, this, CommandRoute::Application, [this] { OnAppAbout(); });
    t->setHandler(ID_HELP_LICENCE_TERMS, this, CommandRoute::Application, [this] { OnHelpLicenceTerms(); });
    t->setHandler(ID_USE_OFFICE_DICTIONARY, this, CommandRoute::Application,
                  [this] { OnUseOfficeDictionary(); });
    t->setUpdateHandler(ID_USE_OFFICE_DICTIONARY, this, CommandRoute::Application, [this](CCmdUI* ui) {
        ui->SetCheck(m_bUseWinWordSpellChecker ? 1 : 0);
        ui->Enable(m_bWordUsable);
    });
}

CTavrinApp::~CTavrinApp() {
    delete m_pSplash;
    m_pSplash = nullptr;
}

QString CTavrinApp::GetAppTitle() {
    return LoadStringResource(10026) + QStringLiteral(" 1.0");
}

bool CTavrinApp::InitInstance() {
    return InitInstance(QCoreApplication::arguments());
}

bool CTavrinApp::InitInstance(const QStringList& arguments) {
    // Before any window: Qt's dialogs and questions are built with the texts and number
    // formats in effect.
    UseGermanFormats();
    if (!m_pQtTranslator) {
        m_pQtTranslator = new QTranslator(this);
        if (LoadQtTranslations(*m_pQtTranslator)) QCoreApplication::installTranslator(m_pQtTranslator);
    }

    CTavrinCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, arguments);

    m_pSplash = new CSplashDlg(IDD_SPLASH);
    m_pSplash->m_strVersionText = GetAppTitle();
    if (cmdInfo.m_bShowLogo && m_nCmdShow != SW_SHOWMINIMIZED && m_nCmdShow != SW_SHOWMINNOACTIVE &&
        m_pSplash->CreateModeless(nullptr)) {
        m_pSplash->show();
        m_pSplash->raise();
        // The rest of the start-up runs without an event loop: the splash must be on screen
        // and painted now, or it never shows.
        PaintShownWindows();
        qApp->installEventFilter(this);
    }

    // The profile is the INI file of organisation "Norvello", application "Tavrin Desk".
    m_bUseWinWordSpellChecker = Profile::getInt(kSettings, QStringLiteral("UseWinWordSpellChecker"), 0) != 0;
    CProfileSettings settings;
    m_nTopLevelItems = settings.GetTopLevelItems();
    m_strUserWordsFileNameGer = settings.GetUserWordsFileNameGer().toStdString();
    m_strUserWordsFileNameEng = settings.GetUserWordsFileNameEng().toStdString();
    m_strUserWordsFileNameFren = settings.GetUserWordsFileNameFren().toStdString();
    m_strUserWordsFileNameItal = settings.GetUserWordsFileNameItal().toStdString();
    m_strUserWordsFileNameSpan = settings.GetUserWordsFileNameSpan().toStdString();

    LoadStdProfileSettings(16);

    m_pDocTemplate = new CSingleDocTemplate(
        IDR_MAINFRAME, [] { return new CTavrinDocument; }, [] { return new CMainFrame; },
        [](QWidget* parent) { return CTerView::CreateView<CTavrinView>(parent); });
    AddDocTemplate(m_pDocTemplate);
    const QString strTypeRefused = RegisterFileTypes();

    // The first frame is created hidden; the layout restore shows it.
    m_nCmdShow = SW_HIDE;
    if (!ProcessShellCommand(cmdInfo)) {
        DestroySplash();
        return false;
    }
    auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd.data());
    if (!frame) {
        DestroySplash();
        return false;
    }
    frame->RestoreLayout();
    frame->setAcceptDrops(true);
    if (!strTypeRefused.isEmpty()) frame->SetMessageText(strTypeRefused);
    // The layout restore posted the first dictionary load; the splash covers it too.
    if (m_pSplash && m_pSplash->isVisible())
        QMetaObject::invokeMethod(this, &CTavrinApp::DestroySplashAfterFirstLoad, Qt::QueuedConnection);
    else
        DestroySplash();
    return true;
}

void CTavrinApp::DestroySplashAfterFirstLoad() {
    // Queued behind the load, but reached early when the load pumps messages before its
    // work: then it is queued again once that pump is over, behind the work.
    auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd.data());
    if (frame && frame->IsSelectingDictionary()) {
        m_bSplashWaitsForLoad = true;
        return;
    }
    DestroySplash();
}

bool CTavrinApp::LoadQtTranslations(QTranslator& translator) {
    // The program speaks German whatever the user's locale, and so do Qt's own texts.
    return translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void CTavrinApp::UseGermanFormats() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

bool CTavrinApp::DestroySplash() {
    qApp->removeEventFilter(this);
    if (!m_pSplash || !m_pSplash->isVisible()) return false;
    m_pSplash->hide();
    return true;
}

void CTavrinApp::PumpWaitingMessages() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A window shown just before is not on screen yet; it must be painted before the work.
    PaintShownWindows();
    DictionaryLoadEnded();
}

void CTavrinApp::DictionaryLoadEnded() {
    CTavrinApp* app = GetTavrinQtApp();
    if (app && app->m_bSplashWaitsForLoad) {
        app->m_bSplashWaitsForLoad = false;
        QMetaObject::invokeMethod(app, &CTavrinApp::DestroySplashAfterFirstLoad, Qt::QueuedConnection);
    }
}

void CTavrinApp::PaintShownWindows() {
    QList<QPointer<QWidget>> waiting;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsAwaitingExpose(w)) waiting.append(w);
    if (waiting.isEmpty()) return;
    const auto anyWaiting = [&waiting] {
        return std::any_of(waiting.cbegin(), waiting.cend(),
                           [](const QPointer<QWidget>& w) { return IsAwaitingExpose(w); });
    };
    // The tick wakes the wait below when the window system stays silent.
    QTimer tick;
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    // Each expose on the way paints its window at once.
    while (anyWaiting() && clock.elapsed() < kShowWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // The window manager's resize to the final size leaves an update queued; the new
    // windows are painted whole now, before the caller blocks.
    for (const QPointer<QWidget>& w : waiting)
        if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) w->repaint();
}

void CTavrinApp::SetTopLevelItems(int n) {
    m_nTopLevelItems = std::clamp(n, 3, 250);
}

bool CTavrinApp::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (m_pSplash && m_pSplash->isVisible()) {
            // A key or click ends the splash; one aimed at the splash itself goes no further.
            const bool atSplash =
                watched == m_pSplash ||
                (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_pSplash);
            DestroySplash();
            if (atSplash) return true;
        }
        break;
    case QEvent::Show:
        // A question or dialog during start-up (a damaged dictionary, say) would open under
        // the splash, which stays on top; the splash makes way for it.
        if (m_pSplash && m_pSplash->isVisible() && watched != m_pSplash && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && static_cast<QWidget*>(watched)->isModal())
            DestroySplash();
        break;
    default:
        break;
    }
    return CWinApp::eventFilter(watched, e);
}

QString CTavrinApp::RegisterFileTypes() {
    CFileTypeRegistration registration(QCoreApplication::applicationFilePath(),
                                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return registration.RefusalText(registration.Register());
}

void CTavrinApp::OnAppAbout() {
    QPointer<QWidget> focus = QApplication::focusWidget();
    CAboutDlg dlg(IDD_ABOUTBOX, m_pMainWnd);
    dlg.m_strVersionText = GetAppTitle();
    RunModalDialog(&dlg);
    if (focus) focus->setFocus();
}

void CTavrinApp::OnHelpLicenceTerms() {
    // A new untitled document first; a cancelled save question leaves everything as it is.
    if (!m_pDocTemplate || !m_pDocTemplate->OpenDocumentFile(QString())) return;
    auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd.data());
    CTavrinView* view = frame ? frame->m_pEditorView : nullptr;
    if (!view) return;
    view->LoadResourceDocument(ID_LICENCE_DOCUMENT);
    // Links in the text can be followed.
    if (!view->IsCommandChecked(TER_CMD_HYPERLINK_CURSOR)) view->SendEngineCommand(TER_CMD_HYPERLINK_CURSOR);
}

void CTavrinApp::OnFileOpen() {
    CFileDialogEx dlg(true, QString(), QString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, QString(),
                      m_pMainWnd);
    QString filter;
    for (const auto& [nameId, patternId] :
         {std::pair{2010, 2011}, {2002, 2003}, {2008, 2009}, {2004, 2005}, {2006, 2007}}) {
        const QString pattern = LoadStringResource(patternId);
        filter += LoadStringResource(nameId) + QChar(0) + pattern + QChar(0);
        dlg.m_arrDefExt << CFileDialogEx::DefaultExtensionOfPattern(pattern);
    }
    dlg.m_ofn.strFilter = filter;
    dlg.m_ofn.Flags |= OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
    dlg.m_ofn.strTitle = LoadStringResource(61440);
    dlg.m_ofn.nFilterIndex = 1;
    if (dlg.DoModal() != IDOK || !m_pDocTemplate) return;
    // With the text type chosen the user opens the file as text, whatever it holds.
    auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd.data());
    CTavrinView* view = frame ? frame->m_pEditorView : nullptr;
    if (view) view->SetLoadAsText(dlg.m_ofn.nFilterIndex == kOpenFilterText);
    m_pDocTemplate->OpenDocumentFile(dlg.GetPathName());
    if (view) view->SetLoadAsText(false);
}

void CTavrinApp::OnUseOfficeDictionary() {
    m_bUseWinWordSpellChecker = !m_bUseWinWordSpellChecker;
    Profile::writeInt(kSettings, QStringLiteral("UseWinWordSpellChecker"), m_bUseWinWordSpellChecker ? 1 : 0);
    auto* frame = qobject_cast<CMainFrame*>(m_pMainWnd.data());
    if (!frame || !frame->m_pEditorView) return;
    frame->m_pEditorView->RecheckSpelling();
    // The second checker changes which words are wrong: the correction list follows at once,
    // not only after the next edit.
    frame->m_pEditorView->StartErrorListTimer(50, true);
}
