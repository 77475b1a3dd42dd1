// The program's document: the framework side (path, title, modified flag, views, new, open,
// save and Save As) joined with the word model of the loaded dictionary. It lives as long as
// the main window; opening or creating a document does not touch the word model. The text
// itself lives in the editor engine: its bytes move through the editor view.
#pragma once

#include "document.h"
#include "tavrindoc.h"

#include <memory>

class CCmdUI;
class CTerView;
class QObject;

class CTavrinDocument : public CDocument, public CTavrinDoc {
public:
    CTavrinDocument();
    ~CTavrinDocument() override;

    // The output formats of m_nSaveFormat (the engine's numbers).
    enum SaveFormat { SaveNative = 0, SaveText = 1, SaveRtf = 3, SaveAsLoaded = 4 };
    // The filters of the Save As dialog, counted from 1 as the dialog counts them.
    enum SaveFilter { FilterRtf = 1, FilterNative = 2, FilterText = 3 };

    // The filter preselected in Save As for a save format; for "as loaded" the engine's
    // format of the loaded text decides (native, text, anything else RTF).
    static int PreselectedSaveFilter(int nSaveFormat, int nDocumentFormat);
    // The save format a chosen filter stands for; any other index keeps nCurrent.
    static int SaveFormatOfFilter(int nFilterIndex, int nCurrent);
    // The save format a file name's extension stands for (.rtf, .td, .txt); nCurrent for any
    // other name.
    static int SaveFormatOfName(const QString& path, int nCurrent);
    // The name offered for an untitled document: the title up to the first blank, '#', '%',
    // ';' or slash, with ".rtf".
    static QString UntitledSaveName(const QString& strTitle);
    // The folder of the most recent document that still has one, else the home folder.
    static QString LastDocumentFolder();

    void Serialize(CArchive& ar) override;
    // Also shows the recent files anew in the task panel.
    void SetPathName(const QString& path, bool bAddToMRU = true) override;
    bool OnNewDocument() override;
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified() override;
    bool DoSave(const QString& path, bool bReplace = true) override;

    void OnFileSave();
    void OnFileSaveAs();
    void OnDictionaryInfo();
    // Enabled while a dictionary with words is loaded.
    bool CanShowDictionaryInfo() const;

    // The user dictionary of the loaded dictionary's language (userdictcommands.cpp): the
    // document's new sentences are appended to it and the dictionary is reloaded; or it is
    // opened in the desktop's text editor, which is offered once the language has one.
    void OnAddDocumentToUserDictionary();
    void OnEditUserDictionary();
    void OnUpdateEditUserDictionary(CCmdUI* pCmdUI);

    // The editor view that holds the document's text: the first engine view of the document.
    CTerView* GetTerView() const;

    // The format of the next save: native, text, RTF, or the format the text was loaded in.
    int m_nSaveFormat = SaveAsLoaded;

private:
    // Owns the document's command registrations; they end with the document.
    std::unique_ptr<QObject> m_pCommandOwner;
};
