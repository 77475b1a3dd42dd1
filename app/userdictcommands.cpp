// The document's user-dictionary commands: add the open document to the user dictionary of
// the loaded dictionary's language, and open that file for editing.
#include "commandtable.h"
#include "dictionary/userdictappend.h"
#include "filedialogex.h"
#include "framewnd.h"
#include "linkopener.h"
#include "profilesettings.h"
#include "runners.h"
#include "stringtable.h"
#include "tavrinapp.h"
#include "tavrinappstate.h"
#include "tavrindocument.h"
#include "terapi.h"
#include "terview.h"
#include "winapp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int IDS_USER_DICTIONARY_FILTER = 10067;
constexpr int IDS_USER_DICTIONARY_SAVE_AS = 10068;
constexpr int IDS_USER_DICTIONARY_NOT_CREATED = 10069;

// The name offered when a language has no user dictionary yet; none for other languages.
QString DefaultUserDictionaryName(int nLanguage) {
    switch (nLanguage) {
    case 0:
        return QStringLiteral("UserDictGer.txt");
    case 1:
        return QStringLiteral("UserDictEng.txt");
    case 2:
        return QStringLiteral("UserDictFrench.txt");
    case 3:
        return QStringLiteral("UserDictItal.txt");
    case 4:
        return QStringLiteral("UserDictSpan.txt");
    default:
        return QString();
    }
}

QString UserDictionaryPath(int nLanguage) {
    return QString::fromStdString(GetTavrinApp().UserWordsFileName(nLanguage));
}

// Remembers the path for the language in the profile, for later runs, and in the
// application object, where the next dictionary load finds it.
void StoreUserDictionaryPath(int nLanguage, const QString& path) {
    CProfileSettings settings;
    CTavrinAppState& app = GetTavrinApp();
    switch (nLanguage) {
    case 0:
        settings.WriteUserWordsFileNameGer(path);
        app.m_strUserWordsFileNameGer = path.toStdString();
        break;
    case 1:
        settings.WriteUserWordsFileNameEng(path);
        app.m_strUserWordsFileNameEng = path.toStdString();
        break;
    case 2:
        settings.WriteUserWordsFileNameFren(path);
        app.m_strUserWordsFileNameFren = path.toStdString();
        break;
    case 3:
        settings.WriteUserWordsFileNameItal(path);
        app.m_strUserWordsFileNameItal = path.toStdString();
        break;
    case 4:
        settings.WriteUserWordsFileNameSpan(path);
        app.m_strUserWordsFileNameSpan = path.toStdString();
        break;
    default:
        break;
    }
}

// Whether the file can be written, creating it empty when it is missing. An existing file
// keeps its bytes.
bool OpenOrCreate(const QString& path) {
    // Opened without waiting and checked after the open: a named pipe under the chosen name
    // would take the appended text and then block the program.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st;
    const bool bRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return bRegular;
}

// Asks where the user dictionary goes; empty when the user cancels.
QString AskUserDictionaryPath(int nLanguage) {
    // The user's own data folder, not whatever folder the program was started from.
    QString name = DefaultUserDictionaryName(nLanguage);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.isEmpty() && QDir().mkpath(folder)) name = QDir(folder).filePath(name);
    CFileDialogEx dlg(false, QStringLiteral("txt"), name,
                      OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING, QString(),
                      AfxGetMainWnd());
    QString filter = LoadStringResource(IDS_USER_DICTIONARY_FILTER);
    filter.replace(QLatin1Char('|'), QChar(0));
    dlg.m_ofn.strFilter = filter;
    for (const auto& f : dlg.GetFilters())
        dlg.m_arrDefExt << CFileDialogEx::DefaultExtensionOfPattern(f.second);
    dlg.m_ofn.strTitle = LoadStringResource(IDS_USER_DICTIONARY_SAVE_AS);
    if (dlg.DoModal() != IDOK) return QString();
    // The window behind the dialog repaints before the long work starts.
    CTavrinApp::PumpWaitingMessages();
    return dlg.GetPathName();
}

// The editor's lines with the hidden text of each, as the engine holds them.
class EngineTextSource : public IUserDictTextSource {
public:
    explicit EngineTextSource(TerEditor* h) : m_h(h) {}

    int GetLineCount() override {
        TerStateRecord state;
        if (!m_h || !TerGetState(m_h, state)) return -1;
        return state[TER_STATE_LINE_COUNT];
    }

    bool GetLine(int nLine, std::string& strText, std::vector<bool>& hidden) override {
        std::vector<int> fontIds;
        const int nLength = TerGetLineTextAndFonts(m_h, nLine, &strText, &fontIds);
        if (nLength < 1) {
            strText.clear();
            return true;
        }
        hidden.assign(strText.size(), false);
        for (std::size_t i = 0; i < strText.size() && i < fontIds.size(); ++i)
            hidden[i] = IsHiddenFont(fontIds[i]);
        return true;
    }

private:
    bool IsHiddenFont(int nFontId) {
        auto it = m_hiddenFonts.find(nFontId);
        if (it != m_hiddenFonts.end()) return it->second;
        unsigned style = 0;
        const bool bHidden = TerGetFontStyle(m_h, nFontId, 0, 0, &style) && (style & TER_STYLE_HIDDEN) != 0;
        m_hiddenFonts.emplace(nFontId, bHidden);
        return bHidden;
    }

    TerEditor* m_h;
    std::map<int, bool> m_hiddenFonts; // font id -> hidden
};

} // namespace

void CTavrinDocument::OnAddDocumentToUserDictionary() {
    const int nLanguage = m_nLanguage;
    QString path = UserDictionaryPath(nLanguage);
    // A path that can no longer be written (a removed folder, a read-only file) is asked anew.
    if (!path.isEmpty() && !OpenOrCreate(path)) path.clear();
    if (path.isEmpty()) {
        path = AskUserDictionaryPath(nLanguage);
        if (path.isEmpty()) return;
        if (!OpenOrCreate(path)) {
            AfxMessageBox(LoadStringResource(IDS_USER_DICTIONARY_NOT_CREATED), MB_OK);
            return;
        }
        StoreUserDictionaryPath(nLanguage, QFileInfo(path).absoluteFilePath());
    }

    CTerView* view = GetTerView();
    EngineTextSource source(view ? view->GetEngineWindow() : nullptr);
    UserDictAppendResult result;
    {
        CWaitCursor wait;
        result = AppendDocumentToUserDictionary(path.toStdString(), source, m_pAbbreviations.get());
    }
    switch (result.status) {
    case UserDictAppendStatus::NoText:
        return;
    case UserDictAppendStatus::Failed:
        AfxMessageBox(QStringLiteral("Das Benutzerw\u00f6rterbuch konnte nicht gespeichert werden."), MB_OK,
                      MB_ICONERROR);
        return;
    case UserDictAppendStatus::Appended:
        break;
    }
    // The forced reload merges the grown file into the word model. Without a loaded
    // dictionary there is nothing to reload; the file joins the next one of its language.
    if (!m_strDictionaryPath.empty()) {
        const std::string strDictionary = m_strDictionaryPath;
        SelectDictionary(strDictionary, true);
    }
}

void CTavrinDocument::OnEditUserDictionary() {
    const QString path = UserDictionaryPath(m_nLanguage);
    if (path.isEmpty()) return;
    // The editor must find a file to open; a missing one starts empty.
    if (!QFileInfo::exists(path)) OpenOrCreate(path);
    // Without a program for text files the command would do nothing at all; the user learns
    // why and where the file is.
    if (!GetLinkOpener().open(QUrl::fromLocalFile(path)))
        AfxMessageBox(
            QStringLiteral("Das Benutzerw\u00f6rterbuch konnte nicht ge\u00f6ffnet werden: Auf diesem "
                           "System ist kein Programm zum Bearbeiten von Textdateien eingerichtet.\n\n%1")
                .arg(QDir::toNativeSeparators(path)),
            MB_OK, MB_ICONWARNING);
}

void CTavrinDocument::OnUpdateEditUserDictionary(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!UserDictionaryPath(m_nLanguage).isEmpty());
}
