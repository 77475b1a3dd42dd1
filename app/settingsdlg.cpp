/*
 * Builds the settings dialog by hand, in dialog units scaled from the font, then moves values
 * between the members and the controls. The constructor lays out two font rows, the word-count
 * edit with its arrow box, and five dictionary rows from a table; AddControl tags each control it
 * places with an id, which GetDlgItem searches for. OnInitDialog runs once, from exec or from the
 * first show, filling the edits from the members and loading both fonts from the profile. accept
 * copies the edits back through DoDataExchange and keeps the dialog open when the count does not
 * parse. All five browse buttons go through BrowseUserDictionary.
 */
#include "settingsdlg.h"

#include "fontsetting.h"
#include "runners.h"
#include "stringtable.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace {
constexpr int kMinWords = 3;
constexpr int kMaxWords = 250;
} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent)
    : QDialog(parent), m_pCorrBarFont(new CFontSetting(0x183)), m_pEditorFont(new CFontSetting(0x183)) {
    setWindowTitle(QStringLiteral("Einstellungen"));
    setObjectName(QStringLiteral("SettingsDlg"));
    const QFontMetrics fm(font());
    // Dialog units: a quarter of the average character width across, an eighth of the height down.
    // The units are a little wider than the template's font needs: these fonts run wider.
    auto dx = [&](int v) { return v * fm.averageCharWidth() * 5 / 16; };
    auto dy = [&](int v) { return v * fm.height() / 8; };
    // With an average character width of 7 and a line height of 16, the dialog is 325 * 7 * 5 / 16
    // = 710 by 203 * 16 / 8 = 406 pixels, with integer division truncating.
    setFixedSize(dx(325), dy(203));
    // Used for controls that need no id. AddControl repeats the same scaling, so the two must be
    // changed together.
    auto place = [&](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(dx(x), dy(y), dx(cx), dy(cy));
        // A label is never cut: it takes the width its text needs.
        if (qobject_cast<QLabel*>(w) && w->sizeHint().width() > w->width())
            w->resize(w->sizeHint().width(), w->height());
    };

    place(new QGroupBox(QStringLiteral("Schriftart Wortlisten / Rechtschreibkorrektur"), this), 7, 4, 311,
          30);
    auto* corrButton = new QPushButton(QStringLiteral("&Schriftart..."), this);
    // AddControl does not widen labels the way place does, so the font description labels keep the
    // width they are given.
    AddControl(corrButton, 1095, 13, 14, 48, 15);
    m_staticCorrBarFont = new QLabel(QStringLiteral("Fontinfo"), this);
    AddControl(m_staticCorrBarFont, 1096, 66, 17, 250, 8);
    place(new QGroupBox(QStringLiteral("Schriftart Textverarbeitung"), this), 7, 37, 311, 30);
    auto* editorButton = new QPushButton(QStringLiteral("S&chriftart..."), this);
    AddControl(editorButton, 1097, 13, 48, 48, 15);
    m_staticEditorFont = new QLabel(QStringLiteral("Fontinfo"), this);
    AddControl(m_staticEditorFont, 1098, 66, 51, 250, 8);

    auto* die = new QLabel(QStringLiteral("&Die"), this);
    place(die, 13, 74, 11, 8);
    m_editTopLevelItems = new QLineEdit(this);
    m_editTopLevelItems->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_editTopLevelItems));
    AddControl(m_editTopLevelItems, 1001, 27, 72, 29, 12);
    die->setBuddy(m_editTopLevelItems);
    // The arrows alone: the number lives in the edit, where a typed value is not bounded.
    m_spinTopLevelItems = new QSpinBox(this);
    m_spinTopLevelItems->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_spinTopLevelItems->setRange(0, 0x7FFFFFFF);
    AddControl(m_spinTopLevelItems, 1002, 55, 71, 10, 14);
    connect(m_spinTopLevelItems, &QSpinBox::valueChanged, this, [this](int v) {
        // Writes only when the text differs, so a value already typed is not replaced and the
        // cursor stays where it is.
        if (m_editTopLevelItems->text() != QString::number(v))
            m_editTopLevelItems->setText(QString::number(v));
    });
    // textEdited fires only on typing, not on setText, so the two handlers do not trigger each
    // other in a loop.
    connect(m_editTopLevelItems, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok) return;
        // Blocked so that clamping the arrows' value does not rewrite the edit: typing 500 leaves
        // 500 in the edit while the arrows sit at 250.
        const QSignalBlocker block(m_spinTopLevelItems);
        m_spinTopLevelItems->setValue(
            std::clamp(v, m_spinTopLevelItems->minimum(), m_spinTopLevelItems->maximum()));
    });
    place(
        new QLabel(QStringLiteral("wahrscheinlichsten W\u00f6rter am Anfang der Wortlisten anzeigen"), this),
        66, 74, 204, 8);

    place(new QGroupBox(QStringLiteral("Benutzerw\u00f6rterb\u00fccher"), this), 7, 88, 311, 89);
    // Each row gives its label, the ids for its edit and button, the member that receives the
    // edit, and its browse handler.
    const struct {
        const char16_t* label;
        int edit;
        int button;
        QLineEdit** member;
        void (CSettingsDlg::*browse)();
    } rows[] = {
        {u"&Deutsch", 1011, 1013, &m_editGer, &CSettingsDlg::OnBrowseGerman},
        {u"&Englisch", 1012, 1014, &m_editEng, &CSettingsDlg::OnBrowseEnglish},
        {u"&Franz\u00f6sisch", 1019, 1020, &m_editFren, &CSettingsDlg::OnBrowseFrench},
        {u"&Italienisch", 1017, 1018, &m_editItal, &CSettingsDlg::OnBrowseItalian},
        {u"&Spanisch", 1015, 1016, &m_editSpan, &CSettingsDlg::OnBrowseSpanish},
    };
    // Rows start at 99 and step by 15, so the five sit at 99, 114, 129, 144 and 159, inside the
    // group box spanning 88 to 177.
    int y = 99;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromUtf16(row.label), this);
        place(label, 13, y + 2, 40, 8);
        auto* edit = new QLineEdit(this);
        AddControl(edit, row.edit, 55, y, 240, 13);
        label->setBuddy(edit);
        *row.member = edit;
        auto* button = new QPushButton(QStringLiteral("..."), this);
        AddControl(button, row.button, 298, y, 13, 13);
        const auto browse = row.browse;
        connect(button, &QPushButton::clicked, this, [this, browse] { (this->*browse)(); });
        y += 15;
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    AddControl(ok, 1, 104, 182, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    AddControl(cancel, 2, 170, 182, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);
    connect(corrButton, &QPushButton::clicked, this, &CSettingsDlg::OnCorrBarFont);
    connect(editorButton, &QPushButton::clicked, this, &CSettingsDlg::OnEditorFont);
}

CSettingsDlg::~CSettingsDlg() {
    delete m_pCorrBarFont;
    delete m_pEditorFont;
}

QWidget* CSettingsDlg::AddControl(QWidget* w, int nID, int x, int y, int cx, int cy) {
    const QFontMetrics fm(font());
    w->setGeometry(x * fm.averageCharWidth() * 5 / 16, y * fm.height() / 8,
                   cx * fm.averageCharWidth() * 5 / 16, cy * fm.height() / 8);
    w->setProperty("dlgId", nID);
    return w;
}

QWidget* CSettingsDlg::GetDlgItem(int nID) const {
    // Searches all descendants and returns the first match in findChildren order, or null when
    // none carries the id.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("dlgId").toInt() == nID) return w;
    return nullptr;
}

bool CSettingsDlg::DoDataExchange(bool bSaveAndValidate) {
    const std::pair<QLineEdit*, QString*> paths[] = {{m_editGer, &m_strUserWordsFileNameGer},
                                                     {m_editEng, &m_strUserWordsFileNameEng},
                                                     {m_editFren, &m_strUserWordsFileNameFren},
                                                     {m_editItal, &m_strUserWordsFileNameItal},
                                                     {m_editSpan, &m_strUserWordsFileNameSpan}};
    if (!bSaveAndValidate) {
        m_editTopLevelItems->setText(QString::number(m_nTopLevelItems));
        for (const auto& [edit, text] : paths)
            edit->setText(*text);
        return true;
    }
    bool ok = false;
    // Surrounding spaces are ignored. No range check happens here, so 500 is stored as typed.
    const int n = m_editTopLevelItems->text().trimmed().toInt(&ok);
    // An empty or unconvertible count, such as 99999999999, which overflows int, shows the
    // warning, selects the text and returns before any path member changes.
    if (!ok) {
        AfxMessageBox(LoadStringResource(61712), MB_OK, MB_ICONWARNING, this);
        m_editTopLevelItems->setFocus();
        m_editTopLevelItems->selectAll();
        return false;
    }
    m_nTopLevelItems = n;
    for (const auto& [edit, text] : paths)
        *text = edit->text();
    return true;
}

bool CSettingsDlg::OnInitDialog() {
    // The count edit gets the member as stored. The arrows below get the clamped value with
    // signals blocked, so valueChanged does not overwrite the edit.
    DoDataExchange(false);
    m_pEditorFont->LoadFromProfile(QStringLiteral("EditorFont"), QStringLiteral("Arial"),
                                   QStringLiteral("Standard"), 110, 400, 0, 0);
    ShowEditorFontInfo();
    m_pCorrBarFont->LoadFromProfile(QStringLiteral("CorrBarFont"), QStringLiteral("MS Sans Serif"),
                                    QStringLiteral("Standard"), 100, 400, 0, 0);
    // The word lists' default face is a Windows one; the lists show what they are drawn in.
    m_pCorrBarFont->UseInstalledFace();
    ShowCorrBarFontInfo();
    const QSignalBlocker block(m_spinTopLevelItems);
    m_spinTopLevelItems->setRange(kMinWords, kMaxWords);
    m_spinTopLevelItems->setValue(std::clamp(m_nTopLevelItems, kMinWords, kMaxWords));
    // exec runs this before showing the dialog, so the show event that follows finds the flag set
    // and does not run it again.
    m_bInitialized = true;
    return true;
}

int CSettingsDlg::exec() {
    if (!m_bInitialized) OnInitDialog();
    return QDialog::exec();
}

void CSettingsDlg::showEvent(QShowEvent* e) {
    if (!m_bInitialized) OnInitDialog();
    QDialog::showEvent(e);
}

void CSettingsDlg::accept() {
    // A failed exchange keeps the dialog open with the focus on the count edit.
    if (!DoDataExchange(true)) return;
    QDialog::accept();
}

void CSettingsDlg::ShowCorrBarFontInfo() {
    m_staticCorrBarFont->setText(m_pCorrBarFont->GetDescription());
}

void CSettingsDlg::ShowEditorFontInfo() {
    m_staticEditorFont->setText(m_pEditorFont->GetDescription());
}

void CSettingsDlg::OnCorrBarFont() {
    if (m_pCorrBarFont->ChooseFont(this) == IDOK) ShowCorrBarFontInfo();
}

void CSettingsDlg::OnEditorFont() {
    if (m_pEditorFont->ChooseFont(this) == IDOK) ShowEditorFontInfo();
}

void CSettingsDlg::OnBrowseGerman() {
    BrowseUserDictionary(m_editGer);
}
void CSettingsDlg::OnBrowseEnglish() {
    BrowseUserDictionary(m_editEng);
}
void CSettingsDlg::OnBrowseFrench() {
    BrowseUserDictionary(m_editFren);
}
void CSettingsDlg::OnBrowseItalian() {
    BrowseUserDictionary(m_editItal);
}
void CSettingsDlg::OnBrowseSpanish() {
    BrowseUserDictionary(m_editSpan);
}

void CSettingsDlg::BrowseUserDictionary(QLineEdit* pEdit) {
    const QString typed = pEdit->text().trimmed();
    FileDialogRequest request;
    request.save = false;
    request.title = LoadStringResource(10076);
    request.defaultSuffix = QStringLiteral("txt");
    // A user dictionary that does not exist yet may be named: the first added document makes it.
    request.mustExist = false;
    // A relative name is taken from the current folder; an empty edit starts without a name.
    if (!typed.isEmpty()) {
        const QString full = QDir::current().absoluteFilePath(typed);
        // A path of 260 characters or more is not preset, and the file dialog opens without a
        // name.
        if (full.size() < 260) request.fileName = QDir::cleanPath(full);
    }
    // "Name|pattern|Name|pattern||" into the runner's "Name (pattern)" entries.
    const QStringList parts = LoadStringResource(10067).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Only the even-indexed parts are taken: a text such as "Text|*.txt|All|*.*||" splits into
    // four parts and adds Text and All. An unpaired last part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        request.filters << parts.at(i);
    const FileDialogResult result = GetFileDialogRunner().run(this, request);
    if (result.accepted) {
        pEdit->setText(result.path);
        // Moves the cursor to the end without selecting, so the file-name end of a long path is
        // visible.
        pEdit->end(false);
    }
    // Focus returns to the edit whether the file dialog was accepted or cancelled.
    pEdit->setFocus();
}
