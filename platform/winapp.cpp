/*
 * Runs the application object's part of start and end: the constructor makes itself the
 * process-wide application and fills its command table with the handlers for a new document, for
 * leaving and for the sixteen recent-file entries. The command line is first cut into parameters
 * by ParseCommandLine, then carried out by ProcessShellCommand through the document template. The
 * template must be given first with AddDocTemplate, and the recent-file list exists only after
 * LoadStdProfileSettings. ExitInstance writes the list and the preview page count back to the
 * profile.
 */
#include "winapp.h"

#include "commandtable.h"
#include "doctemplate.h"
#include "framewnd.h"
#include "profile.h"
#include "recentfilelist.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
// Set by the constructor and cleared by the destructor of the same object, so AfxGetApp and
// AfxGetMainWnd return null before an application exists and after it is gone.
CWinApp* g_pApp = nullptr;
// The recent-file entries use sixteen consecutive ids, and an entry's list index is its id less
// kFirstRecentFile: 57618 is index 2.
constexpr int kFirstRecentFile = 57616;
constexpr int kLastRecentFile = 57631;
} // namespace

CWinApp* AfxGetApp() {
    return g_pApp;
}
CFrameWnd* AfxGetMainWnd() {
    // The QPointer turns null once the main window is deleted, so no dangling frame is handed out.
    return g_pApp ? g_pApp->m_pMainWnd.data() : nullptr;
}

void CCommandLineInfo::ParseParam(const QString& param, bool bFlag, bool) {
    if (bFlag) return; // switches nobody knows are passed over
    // Only the first word that is not a flag names the document; later ones are passed over.
    if (m_strFileName.isEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

CWinApp::CWinApp(const QString& appName)
    : m_pszAppName(appName), m_pCommands(std::make_unique<CommandTable>()) {
    g_pApp = this;
    SetCommandTable(m_pCommands.get());
    CommandTable* t = m_pCommands.get();
    t->setHandler(57600, this, CommandRoute::Application, [this] { OnFileNew(); });
    t->setHandler(57665, this, CommandRoute::Application, [this] { OnAppExit(); });
    for (int id = kFirstRecentFile; id <= kLastRecentFile; ++id) {
        t->setHandler(id, this, CommandRoute::Application, [this, id] { OnOpenRecentFile(id); });
        // With n files in the list, entries 0 to n-1 show. With an empty list, entry 0 still
        // shows, disabled, as the placeholder caption. For example, n = 3 shows entries 0, 1 and
        // 2, while n = 0 shows entry 0 only.
        t->setUpdateHandler(id, this, CommandRoute::Application, [this, id](CCmdUI* ui) {
            // The first entry stands for the whole list: "Letzte Datei" while it is empty.
            const int n = m_pRecentFileList ? m_pRecentFileList->GetCount() : 0;
            const int index = id - kFirstRecentFile;
            if (ui->m_pAction) ui->m_pAction->setVisible(index < std::max(n, 1));
            if (index < n) {
                ui->SetText(m_pRecentFileList->GetMenuText(index));
                ui->Enable(true);
            } else if (index == 0) {
                ui->SetText(QStringLiteral("Letzte Datei"));
                ui->Enable(false);
            } else {
                ui->Enable(false);
            }
        });
    }
}

CWinApp::~CWinApp() {
    // Frames and documents go before the command table their windows registered with.
    m_pTemplate.reset();
    // Clears the global table only while it is still this object's, so a table set later stays in
    // place.
    if (::GetCommandTable() == m_pCommands.get()) SetCommandTable(nullptr);
    if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::ExitInstance() {
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    // A count of zero is not written, so a profile without the key stays without it.
    if (m_nNumPreviewPages != 0)
        Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), m_nNumPreviewPages);
    Profile::flush();
    return 0;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo, const QStringList& arguments) {
    // Index 0 is the program itself. For example, "--x" becomes the flag "x", "-nologo" the flag
    // "nologo", and "-" stays a plain word.
    for (int i = 1; i < arguments.size(); ++i) {
        QString param = arguments.at(i);
        bool bFlag = false;
        // A lone "-" or "--" is no switch; a leading "/" is a path on this system.
        if (param.startsWith(QLatin1String("--")) && param.size() > 2) {
            param = param.mid(2);
            bFlag = true;
        } else if (param.startsWith(QLatin1Char('-')) && param.size() > 1 &&
                   !param.startsWith(QLatin1String("--"))) {
            param = param.mid(1);
            bFlag = true;
        }
        // The third argument is true only for the last word on the line.
        rCmdInfo.ParseParam(param, bFlag, i + 1 == arguments.size());
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    if (!m_pTemplate) return false;
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // An empty path asks the template for a new, unnamed document.
        return m_pTemplate->OpenDocumentFile(QString()) != nullptr;
    case CCommandLineInfo::FileOpen:
        return m_pTemplate->OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return true;
    }
    // Reached only for a value outside the three enum cases.
    return false;
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* pTemplate) {
    // Takes ownership; a template given before is deleted.
    m_pTemplate.reset(pTemplate);
}

void CWinApp::LoadStdProfileSettings(int nMaxMRU) {
    // With zero or fewer entries no list is made, so the recent-file commands and
    // AddToRecentFileList do nothing.
    if (nMaxMRU > 0) {
        m_pRecentFileList = std::make_unique<CRecentFileList>(nMaxMRU);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = Profile::getInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0);
}

void CWinApp::AddToRecentFileList(const QString& path) {
    if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::OnFileNew() {
    if (m_pTemplate) m_pTemplate->OpenDocumentFile(QString());
}

void CWinApp::OnOpenRecentFile(int nID) {
    if (!m_pRecentFileList || !m_pTemplate) return;
    const int index = nID - kFirstRecentFile;
    const QString path = (*m_pRecentFileList)[index];
    if (path.isEmpty()) return;
    // Only a file that is gone leaves the list; a cancelled save question keeps the entry.
    if (!m_pTemplate->OpenDocumentFile(path) && !QFileInfo::exists(path)) m_pRecentFileList->Remove(index);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->close();
}

CWaitCursor::CWaitCursor() {
    // Calls are paired with the destructor's restore, so nested wait cursors unwind in order.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
CWaitCursor::~CWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}
