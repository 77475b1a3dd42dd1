#include "tavrindocument.h"

#include "codepage.h"
#include "commandtable.h"
#include "dialogs.h"
#include "filedialogex.h"
#include "framewnd.h"
#include "recentfilelist.h"
#include "runners.h"
#include "stringtable.h"
#include "tavrinappstate.h"
#include "terapi.h"
#include "terview.h"
#include "text/utilities.h"
#include "viewframe.h"
#include "winapp.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_DICTIONARY_INFO = 32810;
constexpr int ID_ADD_DOCUMENT_TO_USER_DICTIONARY = 32813;
constexpr int ID_EDIT_USER_DICTIONARY = 32814;
} // namespace

CTavrinDocument::CTavrinDocument() : m_pCommandOwner(std::make_unique<QObject>()) {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    QObject* owner = m_pCommandOwner.get();
    const auto route = CommandRoute::Document;
    t->setHandler(ID_FILE_SAVE, owner, route, [this] { OnFileSave(); });
    t->setHandler(ID_FILE_SAVE_AS, owner, route, [this] { OnFileSaveAs(); });
    t->setHandler(ID_DICTIONARY_INFO, owner, route, [this] { OnDictionaryInfo(); });
    t->setUpdateHandler(ID_DICTIONARY_INFO, owner, route,
                        [this](CCmdUI* ui) { ui->Enable(CanShowDictionaryInfo()); });
    t->setHandler(ID_ADD_DOCUMENT_TO_USER_DICTIONARY, owner, route,
                  [this] { OnAddDocumentToUserDictionary(); });
    t->setUpdateHandler(ID_ADD_DOCUMENT_TO_USER_DICTIONARY, owner, route, [](CCmdUI* ui) { ui->Enable(); });
    t->setHandler(ID_EDIT_USER_DICTIONARY, owner, route, [this] { OnEditUserDictionary(); });
    t->setUpdateHandler(ID_EDIT_USER_DICTIONARY, owner, route,
                        [this](CCmdUI* ui) { OnUpdateEditUserDictionary(ui); });
}

CTavrinDocument::~CTavrinDocument() = default;

CTerView* CTavrinDocument::GetTerView() const {
    for (CView* v : GetViews())
        if (auto* t = qobject_cast<CTerView*>(v)) return t;
    return nullptr;
}

int CTavrinDocument::PreselectedSaveFilter(int nSaveFormat, int nDocumentFormat) {
    switch (nSaveFormat) {
    case SaveNative:
        return FilterNative;
    case SaveText:
        return FilterText;
    case SaveAsLoaded:
        if (nDocumentFormat == TER_FORMAT_NATIVE) return FilterNative;
        if (nDocumentFormat == TER_FORMAT_TEXT) return FilterText;
        return FilterRtf;
    default:
        return FilterRtf;
    }
}

int CTavrinDocument::SaveFormatOfName(const QString& path, int nCurrent) {
    // A name typed with a known extension says what the file is; writing another format under
    // it would leave a file that no program reads as what its name claims.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("rtf")) return SaveRtf;
    if (suffix == QLatin1String("td")) return SaveNative;
    if (suffix == QLatin1String("txt")) return SaveText;
    return nCurrent;
}

int CTavrinDocument::SaveFormatOfFilter(int nFilterIndex, int nCurrent) {
    switch (nFilterIndex) {
    case FilterRtf:
        return SaveRtf;
    case FilterNative:
        return SaveNative;
    case FilterText:
        return SaveText;
    default:
        return nCurrent;
    }
}

QString CTavrinDocument::UntitledSaveName(const QString& strTitle) {
    QString name = strTitle;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('#') || c == QLatin1Char('%') ||
            c == QLatin1Char(';') || c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            name.truncate(i);
            break;
        }
    }
    return name + QStringLiteral(".rtf");
}

void CTavrinDocument::Serialize(CArchive& ar) {
    CTerView* view = GetTerView();
    if (!view) {
        // Without the engine's text there is nothing to store, and an empty file must never
        // pass for a saved document.
        ar.SetFailed();
        return;
    }
    view->SerializeText(ar);
    if (ar.IsLoading() && !ar.IsFailed()) {
        m_nSaveFormat = SaveAsLoaded;
        GetTavrinApp().ClearIgnoreList();
        // The engine shows text boxes as paragraphs: the writer should know the page looks
        // simpler than the file describes, though none of its text is missing.
        // Comments are neither shown nor saved: saving over the file would lose them.
        QStringList notices;
        if (TerLayoutSimplified(view->GetEngineWindow()))
            notices << QStringLiteral("Das Layout wurde vereinfacht: Textfelder stehen als Abs\u00E4tze an "
                                      "ihrer Stelle.");
        if (TerCommentsDropped(view->GetEngineWindow()))
            notices << QStringLiteral(
                "Die Kommentare der Datei werden nicht angezeigt und nicht mitgespeichert.");
        // Pictures too large for the memory or damaged show as grey boxes of their size.
        if (const int n = TerPicturesReplaced(view->GetEngineWindow()); n > 0)
            notices << (n == 1
                            ? QStringLiteral(
                                  "Ein Bild ist zu gro\u00DF oder besch\u00E4digt und wird als Platzhalter "
                                  "angezeigt.")
                            : QStringLiteral(
                                  "%1 Bilder sind zu gro\u00DF oder besch\u00E4digt und werden als "
                                  "Platzhalter angezeigt.")
                                  .arg(n));
        if (!notices.isEmpty())
            if (IViewFrame* frame = GetViewFrame()) frame->SetMessageText(notices.join(u' '));
    }
}

void CTavrinDocument::SetPathName(const QString& path, bool bAddToMRU) {
    CDocument::SetPathName(path, bAddToMRU);
    if (IViewFrame* pFrame = GetViewFrame()) pFrame->RefreshTaskPanelRecentFiles();
}

bool CTavrinDocument::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    if (CTerView* view = GetTerView()) view->NewDocument();
    m_nSaveFormat = SaveAsLoaded;
    return true;
}

bool CTavrinDocument::OnSaveDocument(const QString& path) {
    if (!CDocument::OnSaveDocument(path)) return false;
    // Only a file that is safely on disk clears the engine's flag; a failed write keeps the
    // text marked modified.
    if (CTerView* view = GetTerView()) {
        view->SetModify(false);
        // The text now holds characters its Windows-1252 file could not: it went to disk as
        // UTF-8 rather than losing them, and the writer should know.
        if (TerTextSavedAsUtf8(view->GetEngineWindow()))
            if (IViewFrame* frame = GetViewFrame())
                frame->SetMessageText(
                    QStringLiteral("Die Datei enth\u00E4lt Zeichen, die es in Windows-1252 nicht "
                                   "gibt, und wurde deshalb als UTF-8 gespeichert."));
    }
    return true;
}

bool CTavrinDocument::SaveModified() {
    CTerView* view = GetTerView();
    TerEditor* h = view ? view->GetEngineWindow() : nullptr;
    TerStateRecord state;
    // When the engine cannot tell, the document's own flag stands.
    if (h && TerGetState(h, state)) SetModifiedFlag(state[TER_STATE_MODIFIED] > 0);
    const bool bMayClose = CDocument::SaveModified();
    if (bMayClose && view) view->SetModify(false);
    return bMayClose;
}

QString CTavrinDocument::LastDocumentFolder() {
    if (CWinApp* app = AfxGetApp())
        if (const CRecentFileList* list = app->GetRecentFileList())
            for (int i = 0; i < list->GetSize(); ++i) {
                const QString path = (*list)[i];
                if (path.isEmpty() || !QDir::isAbsolutePath(path)) continue;
                const QString folder = QFileInfo(path).absolutePath();
                if (QFileInfo(folder).isDir()) return folder;
            }
    return QDir::homePath();
}

bool CTavrinDocument::DoSave(const QString& path, bool bReplace) {
    // A failed write must not leave a format behind that the next plain save would use for
    // the old file.
    const int nFormatBefore = m_nSaveFormat;
    QString newName = path;
    if (newName.isEmpty()) {
        newName = GetPathName();
        if (bReplace && newName.isEmpty()) {
            newName = UntitledSaveName(GetTitle());
            m_nSaveFormat = SaveRtf;
        }
        QString filter;
        CFileDialogEx dlg(false, QString(), newName,
                          OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING |
                              OFN_PATHMUSTEXIST,
                          QString(), AfxGetMainWnd());
        for (const auto& [nameId, patternId] : {std::pair{2002, 2003}, {2008, 2009}, {2004, 2005}}) {
            const QString pattern = LoadStringResource(patternId);
            filter += LoadStringResource(nameId) + QChar(0) + pattern + QChar(0);
            dlg.m_arrDefExt << CFileDialogEx::DefaultExtensionOfPattern(pattern);
        }
        dlg.m_ofn.strFilter = filter;
        dlg.m_ofn.strTitle = LoadStringResource(61441);
        // A document that has no file yet goes where the writer's last document is, else home;
        // never wherever the toolkit's dialog was last (the user dictionary's folder, say).
        if (GetPathName().isEmpty()) dlg.m_ofn.strInitialDir = LastDocumentFolder();
        CTerView* view = GetTerView();
        const int nDocumentFormat =
            m_nSaveFormat == SaveAsLoaded && view ? TerGetDocumentFormat(view->GetEngineWindow()) : -1;
        dlg.m_ofn.nFilterIndex = PreselectedSaveFilter(m_nSaveFormat, nDocumentFormat);
        if (dlg.DoModal() != IDOK) return false;
        newName = dlg.GetPathName();
        m_nSaveFormat = SaveFormatOfName(newName, SaveFormatOfFilter(dlg.m_ofn.nFilterIndex, m_nSaveFormat));
    }
    CWaitCursor wait;
    CTerView* view = GetTerView();
    if (view) TerSetSaveFormat(view->GetEngineWindow(), m_nSaveFormat);
    if (!OnSaveDocument(newName)) {
        m_nSaveFormat = nFormatBefore;
        return false;
    }
    if (bReplace) SetPathName(newName, true);
    return true;
}

void CTavrinDocument::OnFileSave() {
    DoFileSave();
}

void CTavrinDocument::OnFileSaveAs() {
    DoSave(QString());
}

bool CTavrinDocument::CanShowDictionaryInfo() const {
    return m_pWords && m_pWords->size() > 0;
}

void CTavrinDocument::OnDictionaryInfo() {
    if (!CanShowDictionaryInfo()) return;
    CDictionaryInfoDlg dlg(AfxGetMainWnd());
    dlg.m_strInfoTitle = QStringFromCp1252(m_strDictionaryTitle);
    dlg.m_strInfoVersion = QStringFromCp1252(m_strVersion);
    dlg.m_strInfoDate =
        QStringLiteral("%1.%2.%3").arg(m_timeCreated.wDay).arg(m_timeCreated.wMonth).arg(m_timeCreated.wYear);
    dlg.m_strInfoWords = QString::fromStdString(FormatThousands(static_cast<long>(m_pWords->size())));
    dlg.m_strInfoLinks = QString::fromStdString(FormatThousands(m_pCorpus ? m_pCorpus->size() : 0));
    dlg.m_strInfoFile = QString::fromStdString(m_strDictionaryPath);
    dlg.UpdateData();
    RunModalDialog(&dlg);
}
