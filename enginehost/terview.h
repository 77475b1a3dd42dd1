// The document view whose window is the editor engine's window. It creates that window,
// receives the engine's notifications, marks the document modified on every text change,
// carries out engine commands and moves document bytes between files and the engine.
// The editor view of the program derives from it.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "platform/view.h"

class CArchive;
class CCmdUI;
class CPrintInfo;
class CPrintPreviewState;
class CXTPPreviewView;
class QPainter;
class TerEditor;

class CTerView : public CView {
    Q_OBJECT
public:
    // Files move between an archive and the engine in pieces of this size.
    static constexpr qsizetype kTransferPiece = 0x4000;

    explicit CTerView(QWidget* parent = nullptr);
    ~CTerView() override;

    // Makes a view of class T and its engine window; null when the window cannot be made.
    // Document templates use this as their view factory.
    template <class T> static T* CreateView(QWidget* parent) {
        T* view = new T(parent);
        if (view->Create() != 0) {
            delete view;
            return nullptr;
        }
        return view;
    }
    // Creates the engine window (once): the window style from GetEditorStyle, then OnCreate.
    // 0 on success, -1 on failure.
    int Create();

    // The engine window, passed to every engine call; null before Create.
    TerEditor* GetEngineWindow() const { return m_hWnd; }

    // Engine window style bits for creation.
    virtual unsigned short GetEditorStyle() const { return 0x044D; }
    // Document bytes from or to an archive.
    virtual void SerializeText(CArchive& ar);
    // The engine's text becomes an empty document.
    virtual void NewDocument();
    // Hands length bytes of the archive to the engine. False when the archive is shorter
    // (the archive is marked failed) or the engine refuses the bytes; the text stays then.
    virtual bool LoadFromArchive(CArchive& ar, qsizetype length);
    // The next document loaded is taken as text whatever its bytes are: the user chose to open
    // it as text. Loading resets it.
    void SetLoadAsText(bool bAsText) { m_bLoadAsText = bAsText; }
    // Writes the held engine buffer into the archive. Without a buffer the archive is marked
    // failed: nothing would be written, and an empty file must never pass for a saved one.
    virtual void SaveToArchive(CArchive& ar);
    // Replaces the document with the embedded document of that id; false without a change
    // when there is none or the engine refuses it.
    virtual bool LoadResourceDocument(int nID);
    // Whether the engine's text is modified; false when the engine cannot tell.
    virtual bool GetModify();
    // Sets or clears the engine's modified flag. The document clears it once a save has been
    // committed to disk, so that a failed write leaves the text marked modified.
    void SetModify(bool bModified);
    // Selects by absolute positions, end inclusive. start -1 removes the selection; an end
    // before start gives an empty selection (the caret) at start. Unless bNoScroll, the view
    // scrolls to the selection.
    virtual void SetSel(int nStart, int nEnd, bool bNoScroll);
    // Selects the whole text; unless bNoScroll the caret goes to the end of the last line.
    virtual void SelectAll(bool bNoScroll);
    // Engine notifications: hyperlink clicks and double clicks on header or footer text.
    virtual int OnEngineNotify(int message, std::intptr_t wParam, std::intptr_t lParam);

    bool IsCommandEnabled(int cmd) const;
    bool IsCommandChecked(int cmd) const;
    // Carries out the engine command while it is available; nothing otherwise.
    void SendEngineCommand(int cmd);
    // Menu and toolbar ids that stand for engine commands: their state is the engine's, and a
    // chosen one is carried out while available; the four display switches remember their state.
    void OnUpdateEngineCommand(CCmdUI* pCmdUI, int nID);
    void OnEngineCommand(int nID);

    // A text change of the engine: the document is marked modified.
    virtual void OnEditChange();

    // ---- Page setup and printing ----
    // Page margins in twips (the profile's default 2 cm each), orientation (1 portrait,
    // 2 landscape) and paper code (9 = A4): read from the profile when the view is made.
    struct MarginRect {
        int left = 1134, top = 1134, right = 1134, bottom = 1134;
        bool operator==(const MarginRect&) const = default;
    };
    MarginRect m_rcMargins;
    int m_nOrientation = 1;
    int m_nPaperSize = 9;

    // number * numerator / denominator rounded to the nearest integer, halves away from zero;
    // -1 for a zero denominator or a result beyond 32 bits.
    static int MulDiv(int number, int numerator, int denominator);
    // A margin of the page-setup dialog (hundredths of a millimetre) to the nearest multiple of
    // 10, halves away from zero.
    static int RoundMargin(int value);
    static int TwipsToHundredthsMm(int twips) { return MulDiv(twips, 2540, 1440); }
    static int HundredthsMmToTwips(int value) { return MulDiv(value, 1440, 2540); }

    // The page members to the engine.
    virtual void ApplyPageSettings();
    // The page members become the page of every document loaded later without one of its own.
    void SetDefaultPage();
    // Page setup command: margins, paper and orientation through the page-setup dialog.
    void OnFilePageSetup();
    // Print commands: the print dialog unless bDirect, then every chosen page to the printer.
    void OnFilePrint(bool bDirect = false);
    // Print preview in the main window, and its end.
    void OnFilePrintPreview();
    bool DoPrintPreview(CXTPPreviewView* pView, CPrintPreviewState* pState);
    virtual void OnEndPrintPreview(QPainter* pDC, CPrintInfo* pInfo, QPoint point, CXTPPreviewView* pView);

    // The printing operations, for printing and for the preview.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(QPainter* pDC, CPrintInfo* pInfo);
    virtual void OnPrepareDC(QPainter* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(QPainter* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(QPainter* pDC, CPrintInfo* pInfo);
    // The print dialog (none in preview or direct printing); false when it was cancelled.
    bool DoPreparePrinting(CPrintInfo* pInfo);

    // The registered notification function: finds the view through the window's user data.
    static int EngineCallback(TerEditor* hWnd, int message, std::intptr_t wParam, std::intptr_t lParam);

    // The path of an embedded document: "<root>/<id>" in the resource folder in effect,
    // ":/SSE_FILE" unless another one was set (an empty root restores that one).
    static QString ResourceDocumentPath(int nID);
    static void SetResourceDocumentRoot(const QString& root);

protected:
    // Registers the engine and fixes the style the window is created with.
    virtual bool PreCreateWindow(unsigned* pStyle);
    // Creates the engine window and registers the view with it: 0, or -1 on failure.
    virtual int OnCreate(unsigned style);

private:
    void RegisterEngineCommands();
    void ReadPageSettings();
    void RegisterPrintCommands();
    int OnHyperlink(std::intptr_t lParam);
    void OnHeaderFooterClick(std::intptr_t lParam);

    TerEditor* m_hWnd = nullptr;
    // The engine's encoding of the document between taking it and writing it.
    std::optional<QByteArray> m_hSaveBuffer;
    quint32 m_nSaveBufferLength = 0;
    bool m_bLoadAsText = false;
};
