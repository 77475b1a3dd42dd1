/*
 * Builds the search panel's widgets and, on each button click, hands the typed text and the case
 * setting to the engine of the current editor view, then runs the engine's find-next or
 * find-previous command. The dialog keeps no search state of its own: every click reads and
 * encodes the text again, so a changed text or case box takes effect on the next click.
 */
#include "taskpanelsearchdlg.h"

#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/tercommands.h"
#include "enginehost/terview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTaskPanelSearchDlg::CTaskPanelSearchDlg(QWidget* parent) : CTaskPanelDlg(parent) {
    setObjectName(QStringLiteral("TaskPanelSearchDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* label = new QLabel(QStringLiteral("Suche nach:"), this);
    m_editFind = new QLineEdit(this);
    m_editFind->setObjectName(QStringLiteral("FindEdit"));
    label->setBuddy(m_editFind);
    m_btnMatchCase = new QCheckBox(QStringLiteral("Gro\u00df-/Kleinschreibung beachten"), this);
    m_btnMatchCase->setObjectName(QStringLiteral("MatchCase"));
    m_btnForward = new QPushButton(QStringLiteral("&Vorw\u00e4rts"), this);
    m_btnForward->setObjectName(QStringLiteral("Forward"));
    m_btnBackward = new QPushButton(QStringLiteral("&R\u00fcckw\u00e4rts"), this);
    m_btnBackward->setObjectName(QStringLiteral("Backward"));
    // The edit field stretches with the panel; the buttons keep their place and size.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnForward);
    buttons->addWidget(m_btnBackward);
    buttons->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(m_editFind);
    layout->addWidget(m_btnMatchCase);
    layout->addLayout(buttons);
    // Both buttons go through OnForward and OnBackward, which only choose the direction for
    // Search.
    connect(m_btnForward, &QPushButton::clicked, this, [this] { OnForward(); });
    connect(m_btnBackward, &QPushButton::clicked, this, [this] { OnBackward(); });
}

CTaskPanelSearchDlg::~CTaskPanelSearchDlg() = default;

void CTaskPanelSearchDlg::OnForward() {
    Search(false);
}

void CTaskPanelSearchDlg::OnBackward() {
    Search(true);
}

// An empty text, a missing view or a view without an engine window ends the call before any engine
// call, so the engine keeps whatever search text it had.
void CTaskPanelSearchDlg::Search(bool bBackward) {
    const int nMatchCase = m_btnMatchCase->isChecked() ? 1 : 0;
    const QString text = m_editFind->text();
    if (text.isEmpty()) return;
    CTerView* pView = GetEditorView();
    TerEditor* h = pView ? pView->GetEngineWindow() : nullptr;
    if (!h) return;
    // The std::string is built from pointer and size, so its length matches the encoded bytes
    // exactly, embedded zero bytes included.
    const QByteArray bytes = Cp1252::encode(text);
    TerSetSearchText(h, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), nMatchCase);
    // The engine's own command searches, selects and reports a text it cannot find.
    TerExecuteCommand(h, bBackward ? TER_CMD_FIND_PREVIOUS : TER_CMD_FIND_NEXT);
}
