/*
 * Implements the hosted replace dialog. The find and replace texts and the options are turned into
 * engine flags and Cp1252 bytes. The editor's text is then walked occurrence by occurrence, and a
 * modal confirm box asks at each one until the user answers "Alle" or cancels. The walk has two
 * passes: from the selection or caret to the end of the text (to its start when going backward),
 * then from the other end back to where the first pass began. A closing message reports the count
 * after "Alle", or that nothing was found.
 */
#include "taskpanelreplacedlg.h"

#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "engine/terreading.h"
#include "enginehost/terview.h"
#include "platform/runners.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

namespace {

// The engine takes Cp1252 bytes; as a single-byte encoding it keeps the byte count equal to the
// character count that positions use.
std::string ToBytes(const QString& text) {
    const QByteArray b = Cp1252::encode(text);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString FromBytes(const std::string& bytes) {
    return Cp1252::decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The question at an occurrence: the text as written there and its replacement, with the
// answers "Ja", "Nein", "Alle" and cancel. Closing the box cancels.
class CReplaceConfirmBox : public QDialog {
public:
    explicit CReplaceConfirmBox(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("ReplaceConfirmBox"));
        setWindowTitle(LoadStringResource(57344));
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size));
        icon->setAlignment(Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* instruction = new QLabel(LoadStringResource(10083), this);
        instruction->setObjectName(QStringLiteral("Instruction"));
        QFont bigger = instruction->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
        instruction->setFont(bigger);
        m_pContent = new QLabel(this);
        m_pContent->setObjectName(QStringLiteral("Content"));
        m_pContent->setTextFormat(Qt::PlainText);
        texts->addWidget(instruction);
        texts->addWidget(m_pContent);
        top->addWidget(icon);
        top->addLayout(texts, 1);
        layout->addLayout(top);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // Each pair is a string resource id for the caption and the result code of the button; 0
        // gives the fixed caption.
        const std::pair<int, int> answers[] = {
            {2110, REPLACE_YES}, {2111, REPLACE_NO}, {2135, REPLACE_ALL}, {0, REPLACE_CANCEL}};
        for (const auto& [textId, answer] : answers) {
            const int code = answer;
            auto* b =
                new QPushButton(textId ? LoadStringResource(textId) : QStringLiteral("Abbrechen"), this);
            b->setObjectName(QStringLiteral("Answer%1").arg(code));
            // With autoDefault off on every button, only the default Yes button answers Enter.
            b->setAutoDefault(false);
            if (code == REPLACE_YES) b->setDefault(true);
            // done() ends the modal run with the answer code that Replace reads back.
            connect(b, &QPushButton::clicked, this, [this, code] { done(code); });
            buttons->addWidget(b);
        }
        layout->addLayout(buttons);
    }
    void SetContent(const QString& text) { m_pContent->setText(text); }

private:
    QLabel* m_pContent = nullptr;
};

} // namespace

CTaskPanelReplaceDlg::CTaskPanelReplaceDlg(QWidget* parent) : CTaskPanelDlg(parent) {
    setObjectName(QStringLiteral("TaskPanelReplaceDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* findLabel = new QLabel(QStringLiteral("Ersetze:"), this);
    m_editFind = new QLineEdit(this);
    m_editFind->setObjectName(QStringLiteral("FindEdit"));
    findLabel->setBuddy(m_editFind);
    auto* replaceLabel = new QLabel(QStringLiteral("Durch:"), this);
    m_editReplace = new QLineEdit(this);
    m_editReplace->setObjectName(QStringLiteral("ReplaceEdit"));
    replaceLabel->setBuddy(m_editReplace);
    m_btnMatchCase = new QCheckBox(QStringLiteral("Gro\u00df-/Kleinschreibung beachten"), this);
    m_btnMatchCase->setObjectName(QStringLiteral("MatchCase"));
    m_btnWholeWords = new QCheckBox(QStringLiteral("Nur ganze Worte"), this);
    m_btnWholeWords->setObjectName(QStringLiteral("WholeWords"));
    m_btnForward = new QPushButton(QStringLiteral("&Vorw\u00e4rts"), this);
    m_btnForward->setObjectName(QStringLiteral("Forward"));
    m_btnBackward = new QPushButton(QStringLiteral("&R\u00fcckw\u00e4rts"), this);
    m_btnBackward->setObjectName(QStringLiteral("Backward"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnForward);
    buttons->addWidget(m_btnBackward);
    buttons->addStretch(1);
    layout->addWidget(findLabel);
    layout->addWidget(m_editFind);
    layout->addWidget(replaceLabel);
    layout->addWidget(m_editReplace);
    layout->addWidget(m_btnMatchCase);
    layout->addWidget(m_btnWholeWords);
    layout->addLayout(buttons);
    connect(m_btnForward, &QPushButton::clicked, this, [this] { OnForward(); });
    connect(m_btnBackward, &QPushButton::clicked, this, [this] { OnBackward(); });
}

CTaskPanelReplaceDlg::~CTaskPanelReplaceDlg() = default;

void CTaskPanelReplaceDlg::OnForward() {
    Replace(false);
}

void CTaskPanelReplaceDlg::OnBackward() {
    Replace(true);
}

void CTaskPanelReplaceDlg::Replace(bool bBackward) {
    unsigned flags = bBackward ? TER_SEARCH_BACKWARD_BASE : TER_SEARCH_FORWARD_BASE;
    if (m_btnMatchCase->isChecked()) flags |= TER_SEARCH_MATCH_CASE;
    if (m_btnWholeWords->isChecked()) flags |= TER_SEARCH_WHOLE_WORDS;
    const std::string strFind = ToBytes(m_editFind->text());
    const std::string strReplace = ToBytes(m_editReplace->text());
    // Empty find text does nothing; the check runs after encoding.
    if (strFind.empty()) return;
    CTerView* pView = GetEditorView();
    TerEditor* h = pView ? pView->GetEngineWindow() : nullptr;
    if (!h) return;
    // The occurrence's length in engine positions.
    const int nFind = static_cast<int>(strFind.size());

    QWidget* owner = window();
    // The confirm box and the messages belong to the view's top-level window when it has one.
    if (QWidget* top = pView->window()) owner = top;
    // One box serves every question of this run.
    CReplaceConfirmBox box(owner);

    int nReplaced = 0;
    bool bFound = false, bAll = false, bStop = false;

    // Start at the selection (its beginning forward, its end backward) or at the caret.
    int nLine = 0, nCol = 0;
    TerStateRecord state;
    const auto& v = state.values;
    // A selection counts only when its kind is non-zero and its ends differ; an empty selection
    // falls back to the caret.
    if (TerGetState(h, state) && v[TER_STATE_SELECTION_KIND] != 0 &&
        (v[TER_STATE_SELECTION_BEGIN_LINE] != v[TER_STATE_SELECTION_END_LINE] ||
         v[TER_STATE_SELECTION_BEGIN_COLUMN] != v[TER_STATE_SELECTION_END_COLUMN])) {
        nLine = bBackward ? v[TER_STATE_SELECTION_END_LINE] : v[TER_STATE_SELECTION_BEGIN_LINE];
        nCol = bBackward ? v[TER_STATE_SELECTION_END_COLUMN] : v[TER_STATE_SELECTION_BEGIN_COLUMN];
    } else {
        TerGetCaretPos(h, &nLine, &nCol);
    }
    // A negative position from the conversion is clamped to 0.
    const int nStart = std::max(0, TerLineColToPos(h, nLine, nCol));
    // The place where the second pass stops. It moves with every replacement before it, so the
    // second pass ends where the first one began however much the text before it grew or
    // shrank: it never reaches text the first pass already inserted or the user declined.
    int nWrap = nStart;

    for (int nPass = 0; nPass < 2 && !bStop; ++nPass) {
        // Decides whether a position still belongs to the current pass. A negative value, meaning
        // no match, ends either pass. Pass 0 accepts any other position. Pass 1 stays before nWrap
        // going forward and after it going backward.
        auto counts = [&](int r) {
            if (r < 0) return false;
            if (nPass == 0) return bBackward ? true : r < 0x7FFFFFFF;
            return bBackward ? r > nWrap : r < nWrap;
        };
        // Pass 1 restarts at the far end: 0 going forward, 0x7FFFFFFF going backward.
        int p = nPass == 0 ? nStart : (bBackward ? 0x7FFFFFFF : 0);
        while (!bStop) {
            if (!counts(p)) break;
            // A fresh copy for each call, since the call takes the find text by non-const
            // reference.
            std::string what = strFind;
            // The result is the occurrence's start position, or negative when there is none.
            const int r = TerSearchReplace(h, what, std::string(), flags | TER_SEARCH_FIND, p, 0);
            if (!counts(r)) break;
            bFound = true;
            if (!bAll) {
                // The occurrence is shown, selected and in view, before the question about it.
                QTextCursor match = h->textCursor();
                match.setPosition(r);
                match.setPosition(r + nFind, QTextCursor::KeepAnchor);
                h->setTextCursor(match, true);
                h->viewport()->repaint();
                std::string written;
                written.reserve(static_cast<std::size_t>(2 * nFind + 1));
                // The end position is inclusive: r + nFind - 1 is the occurrence's last character.
                // The copy shows the text as it is written, which can differ in case from the find
                // text when case is not matched.
                TerSearchReplace(h, written, strReplace, TER_SEARCH_COPY, r, r + nFind - 1);
                box.SetContent(
                    FormatString(LoadStringResource(10084), {FromBytes(written), FromBytes(strReplace)}));
                const int answer = RunModalDialog(&box);
                if (answer == REPLACE_NO) {
                    // After "Nein" the search goes on past the occurrence: with r 40 and nFind 3
                    // it restarts at 43 going forward, or at 37 going backward.
                    p = bBackward ? r - nFind : r + nFind;
                    continue;
                }
                if (answer == REPLACE_ALL) {
                    bAll = true;
                } else if (answer != REPLACE_YES) {
                    bStop = true;
                    break;
                }
            }
            std::string unused;
            // The length is measured before and after, so the replacement's growth is known.
            const int nLengthBefore = TerGetTextLength(h);
            if (TerSearchReplace(h, unused, strReplace, TER_SEARCH_REPLACE, r, r + nFind - 1) < 0) {
                // The engine refused (protected text): the occurrence stays and is not counted.
                p = bBackward ? r - nFind : r + nFind;
                continue;
            }
            ++nReplaced;
            // What the text behind the occurrence moved by: the new text less the old one, or,
            // with tracked changes, the new text alone, since the old one stays as deleted text.
            const int nGrowth = TerGetTextLength(h) - nLengthBefore;
            // Forward, with nStart 10, "ab" replaced by "xyz" (growth 1): pass 1 replaces at 3,
            // nWrap becomes max(6, 11) = 11, and the occurrence that was at 10, now at 11, is no
            // longer counted.
            if (!bBackward && r < nWrap)
                nWrap = std::max(r + nFind + nGrowth, nWrap + nGrowth);
            else if (bBackward && r <= nWrap)
                nWrap = std::max(nWrap + nGrowth, r + nFind + nGrowth - 1);
            // Going forward the next start skips the inserted text; going backward r - nFind is
            // enough, since text before r did not move.
            p = bBackward ? r - nFind : r + nFind + nGrowth;
        }
    }

    if (bFound) {
        int nCaretLine = 0, nCaretCol = 0;
        TerGetCaretPos(h, &nCaretLine, &nCaretCol);
        const int c = TerLineColToPos(h, nCaretLine, nCaretCol);
        pView->SetSel(c, c - 1, false);
        // The count message appears only after "Alle"; answering one occurrence at a time gives no
        // summary.
        if (bAll)
            AfxMessageBox(FormatString(LoadStringResource(10086), {QString::number(nReplaced)}), MB_OK,
                          MB_ICONNONE, owner);
    } else {
        // Neither pass found an occurrence.
        AfxMessageBox(LoadStringResource(10085), MB_OK, MB_ICONNONE, owner);
    }
}
