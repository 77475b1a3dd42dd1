#include "customizedlg.h"

#include "commandbarsstate.h"
#include "commandtable.h"
#include "runners.h"
#include "stringtable.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString plain(QString text) {
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) text.truncate(tab);
    return text.remove(QLatin1Char('&'));
}

// The entries of the recent-file list are one command for the keyboard and the toolbars: only
// the first one is listed.
constexpr int kFirstRecentFile = 57616;
constexpr int kLastRecentFile = 57631;

void collect(QMenu* menu, std::vector<int>& ids) {
    for (QAction* a : menu->actions()) {
        if (a->menu() && a->data().toInt() <= 0) {
            collect(a->menu(), ids);
            continue;
        }
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (id > kFirstRecentFile && id <= kLastRecentFile) continue;
        if (ok && id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
}

} // namespace

CCustomizeDlg::CCustomizeDlg(QMainWindow* frame, CCommandBarsState* state)
    : QDialog(frame), m_pFrame(frame), m_pState(state) {
    setObjectName(QStringLiteral("CustomizeDlg"));
    setWindowTitle(QStringLiteral("Anpassen"));
    if (QMenuBar* bar = frame->menuBar()) {
        for (QAction* a : bar->actions()) {
            if (!a->menu()) continue;
            std::vector<int> ids;
            collect(a->menu(), ids);
            m_menus.emplace_back(plain(a->text()), ids);
        }
    }
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    layout->addWidget(m_pTabs);

    // Toolbars.
    auto* barsPage = new QWidget;
    auto* barsLayout = new QVBoxLayout(barsPage);
    barsLayout->addWidget(new QLabel(QStringLiteral("Symbolleisten:"), barsPage));
    m_pToolbars = new QListWidget(barsPage);
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_pToolbars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        item->setData(Qt::UserRole, bar->objectName());
    }
    connect(m_pToolbars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (auto* bar = m_pFrame->findChild<QToolBar*>(item->data(Qt::UserRole).toString()))
            bar->setVisible(item->checkState() == Qt::Checked);
    });
    barsLayout->addWidget(m_pToolbars);
    m_pTabs->addTab(barsPage, QStringLiteral("&Symbolleisten"));

    // Commands by category.
    auto* cmdPage = new QWidget;
    auto* cmdLayout = new QHBoxLayout(cmdPage);
    m_pCategories = new QListWidget(cmdPage);
    m_pCategories->addItems(GetCategories());
    m_pCommands = new QListWidget(cmdPage);
    connect(m_pCategories, &QListWidget::currentRowChanged, this,
            [this](int row) { FillCommands(m_pCommands, row); });
    auto* cmdSide = new QVBoxLayout;
    cmdSide->addWidget(new QLabel(QStringLiteral("Kategorien:"), cmdPage));
    cmdSide->addWidget(m_pCategories);
    cmdLayout->addLayout(cmdSide);
    auto* cmdList = new QVBoxLayout;
    cmdList->addWidget(new QLabel(QStringLiteral("Befehle:"), cmdPage));
    cmdList->addWidget(m_pCommands);
    cmdLayout->addLayout(cmdList, 1);
    // The chosen toolbar's buttons: a command goes in after the chosen button; buttons move up
    // and down (or are dragged) and are removed here.
    auto* barSide = new QVBoxLayout;
    m_pTargetBar = new QComboBox(cmdPage);
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        m_pTargetBar->addItem(bar->windowTitle(), bar->objectName().mid(4).toInt());
    m_pBarButtons = new QListWidget(cmdPage);
    m_pBarButtons->setObjectName(QStringLiteral("BarButtons"));
    m_pBarButtons->setDragDropMode(QAbstractItemView::InternalMove);
    m_pBarButtons->setDefaultDropAction(Qt::MoveAction);
    connect(m_pTargetBar, &QComboBox::currentIndexChanged, this, [this] { FillBarButtons(); });
    // A drag within the list is done when the rows have moved; the bar follows the list.
    connect(m_pBarButtons->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (m_bFilling) return;
        std::vector<int> ids;
        for (int i = 0; i < m_pBarButtons->count(); ++i)
            ids.push_back(m_pBarButtons->item(i)->data(Qt::UserRole).toInt());
        // The list already shows the new order; it is not refilled while the drop is handled.
        m_pState->SetLayout(TargetBar(), ids);
    });
    auto* add = new QPushButton(QStringLiteral("&Hinzuf\u00fcgen"), cmdPage);
    auto* removeButton = new QPushButton(QStringLiteral("&Entfernen"), cmdPage);
    auto* up = new QPushButton(QStringLiteral("Nach &oben"), cmdPage);
    auto* down = new QPushButton(QStringLiteral("Nach &unten"), cmdPage);
    auto* separator = new QPushButton(QStringLiteral("Tre&nnlinie"), cmdPage);
    auto* reset = new QPushButton(QStringLiteral("&Zur\u00fccksetzen"), cmdPage);
    connect(add, &QPushButton::clicked, this, &CCustomizeDlg::AddSelectedCommand);
    connect(removeButton, &QPushButton::clicked, this, &CCustomizeDlg::RemoveSelectedButton);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelectedButton(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelectedButton(1); });
    connect(separator, &QPushButton::clicked, this, &CCustomizeDlg::InsertSeparator);
    connect(reset, &QPushButton::clicked, this, &CCustomizeDlg::ResetTargetBar);
    barSide->addWidget(new QLabel(QStringLiteral("Symbolleiste:"), cmdPage));
    barSide->addWidget(m_pTargetBar);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(m_pBarButtons, 1);
    auto* barButtons = new QVBoxLayout;
    for (QPushButton* b : {add, removeButton, up, down, separator, reset})
        barButtons->addWidget(b);
    barButtons->addStretch(1);
    barRow->addLayout(barButtons);
    barSide->addLayout(barRow, 1);
    cmdLayout->addLayout(barSide, 1);
    m_pTabs->addTab(cmdPage, QStringLiteral("&Befehle"));

    // Keyboard.
    auto* keyPage = new QWidget;
    auto* keyLayout = new QVBoxLayout(keyPage);
    m_pKeyCategory = new QComboBox(keyPage);
    m_pKeyCategory->addItems(GetCategories());
    m_pKeyCommands = new QListWidget(keyPage);
    auto* current = new QLabel(keyPage);
    m_pKeyEdit = new QKeySequenceEdit(keyPage);
    connect(m_pKeyCategory, &QComboBox::currentIndexChanged, this,
            [this](int row) { FillCommands(m_pKeyCommands, row); });
    connect(m_pKeyCommands, &QListWidget::currentRowChanged, this, [this, current](int) {
        const int id = SelectedCommand(m_pKeyCommands);
        const QKeySequence keys = id > 0 ? GetCommandTable()->action(id)->shortcut() : QKeySequence();
        current->setText(QStringLiteral("Aktuelle Tasten: ") + keys.toString(QKeySequence::NativeText));
    });
    auto* assign = new QPushButton(QStringLiteral("&Zuweisen"), keyPage);
    auto* remove = new QPushButton(QStringLiteral("&Entfernen"), keyPage);
    connect(assign, &QPushButton::clicked, this, &CCustomizeDlg::AssignShortcut);
    connect(remove, &QPushButton::clicked, this, &CCustomizeDlg::RemoveShortcut);
    keyLayout->addWidget(new QLabel(QStringLiteral("Kategorie:"), keyPage));
    keyLayout->addWidget(m_pKeyCategory);
    keyLayout->addWidget(new QLabel(QStringLiteral("Befehle:"), keyPage));
    keyLayout->addWidget(m_pKeyCommands, 1);
    keyLayout->addWidget(current);
    keyLayout->addWidget(new QLabel(QStringLiteral("Neue Tastenkombination:"), keyPage));
    keyLayout->addWidget(m_pKeyEdit);
    auto* keyButtons = new QHBoxLayout;
    keyButtons->addWidget(assign);
    keyButtons->addWidget(remove);
    keyButtons->addStretch(1);
    keyLayout->addLayout(keyButtons);
    m_pTabs->addTab(keyPage, QStringLiteral("&Tastatur"));

    // Options.
    auto* optPage = new QWidget;
    auto* optLayout = new QVBoxLayout(optPage);
    m_pLargeIcons = new QCheckBox(QStringLiteral("&Gro\u00dfe Symbole"), optPage);
    m_pLargeIcons->setChecked(state->m_bLargeIcons);
    m_pShortcutsInTips = new QCheckBox(QStringLiteral("&Tastenkombinationen in QuickInfo anzeigen"), optPage);
    m_pShortcutsInTips->setChecked(state->m_bShortcutsInTips);
    connect(m_pLargeIcons, &QCheckBox::toggled, this, [this](bool on) {
        m_pState->SetLargeIcons(on);
        m_pState->Apply();
    });
    connect(m_pShortcutsInTips, &QCheckBox::toggled, this, [this](bool on) {
        m_pState->SetShortcutsInTips(on);
        m_pState->Apply();
    });
    optLayout->addWidget(m_pLargeIcons);
    optLayout->addWidget(m_pShortcutsInTips);
    optLayout->addStretch(1);
    m_pTabs->addTab(optPage, QStringLiteral("Optionen"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    m_pCategories->setCurrentRow(0);
    FillCommands(m_pKeyCommands, 0);
    FillBarButtons();
}

QStringList CCustomizeDlg::GetCategories() const {
    QStringList out;
    for (const auto& [title, ids] : m_menus)
        out << title;
    out << LoadStringResource(9169) << LoadStringResource(9174) << LoadStringResource(9162);
    return out;
}

std::vector<int> CCustomizeDlg::GetCommands(int nCategory) const {
    const int menus = static_cast<int>(m_menus.size());
    if (nCategory >= 0 && nCategory < menus) return m_menus[static_cast<std::size_t>(nCategory)].second;
    std::vector<int> all;
    if (nCategory == menus) {
        for (const auto& [title, ids] : m_menus)
            for (int id : ids)
                if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
        std::sort(all.begin(), all.end(), [](int a, int b) {
            return plain(CommandMenuText(a)).localeAwareCompare(plain(CommandMenuText(b))) < 0;
        });
    }
    return all;
}

void CCustomizeDlg::FillCommands(QListWidget* list, int nCategory) const {
    list->clear();
    const int menus = static_cast<int>(m_menus.size());
    if (nCategory == menus + 1) {
        // The built-in menus themselves.
        for (const auto& [title, ids] : m_menus)
            list->addItem(title);
        return;
    }
    if (nCategory == menus + 2) {
        list->addItem(LoadStringResource(9162));
        return;
    }
    for (int id : GetCommands(nCategory)) {
        auto* item = new QListWidgetItem(plain(CommandMenuText(id)), list);
        item->setData(Qt::UserRole, id);
        item->setIcon(GetCommandTable()->action(id)->icon());
    }
}

int CCustomizeDlg::SelectedCommand(QListWidget* list) const {
    QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int CCustomizeDlg::TargetBar() const {
    return m_pTargetBar->currentData().toInt();
}

void CCustomizeDlg::FillBarButtons(int nRow) {
    m_bFilling = true;
    m_pBarButtons->clear();
    CommandTable* t = GetCommandTable();
    for (int id : m_pState->GetLayout(TargetBar())) {
        auto* item = new QListWidgetItem(m_pBarButtons);
        item->setData(Qt::UserRole, id);
        item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        if (id == 0) {
            item->setText(QStringLiteral("\u2014\u2014 Trennlinie \u2014\u2014"));
            continue;
        }
        QString text = plain(CommandMenuText(id));
        if (text.isEmpty()) text = CommandTitle(id);
        item->setText(text);
        if (t) item->setIcon(t->action(id)->icon());
    }
    if (m_pBarButtons->count() > 0)
        m_pBarButtons->setCurrentRow(std::clamp(nRow, 0, m_pBarButtons->count() - 1));
    m_bFilling = false;
}

void CCustomizeDlg::AddSelectedCommand() {
    const int id = SelectedCommand(m_pCommands);
    if (id <= 0) return;
    const int row = m_pBarButtons->currentRow();
    const int at = row < 0 ? -1 : row + 1;
    if (!m_pState->InsertCommand(TargetBar(), at, id)) return;
    FillBarButtons(at < 0 ? m_pBarButtons->count() : at);
}

void CCustomizeDlg::InsertSeparator() {
    std::vector<int> ids = m_pState->GetLayout(TargetBar());
    const int row = m_pBarButtons->currentRow();
    const int at = row < 0 ? static_cast<int>(ids.size()) : row + 1;
    ids.insert(ids.begin() + std::min<std::size_t>(static_cast<std::size_t>(at), ids.size()), 0);
    if (m_pState->SetLayout(TargetBar(), ids)) FillBarButtons(at);
}

void CCustomizeDlg::RemoveSelectedButton() {
    const int row = m_pBarButtons->currentRow();
    if (m_pState->RemoveAt(TargetBar(), row)) FillBarButtons(row);
}

void CCustomizeDlg::MoveSelectedButton(int nDelta) {
    const int row = m_pBarButtons->currentRow();
    if (m_pState->MoveAt(TargetBar(), row, nDelta)) FillBarButtons(row + nDelta);
}

void CCustomizeDlg::ResetTargetBar() {
    m_pState->ResetBar(TargetBar());
    FillBarButtons();
}

void CCustomizeDlg::AssignShortcut() {
    const int id = SelectedCommand(m_pKeyCommands);
    const QKeySequence keys = m_pKeyEdit->keySequence();
    if (id <= 0 || keys.isEmpty()) return;
    const QString text = keys.toString(QKeySequence::PortableText);
    // A key goes to one command: whoever had it loses it, once the user agreed.
    CommandTable* t = GetCommandTable();
    std::vector<int> holders;
    for (int other : GetCommands(static_cast<int>(m_menus.size())))
        if (other != id && t->action(other)->shortcut() == keys) holders.push_back(other);
    for (int other : holders) {
        const QString question =
            QStringLiteral("Die Tastenkombination %1 ist bereits dem Befehl \u201e%2\u201c zugewiesen.\n"
                           "Soll sie stattdessen diesem Befehl zugewiesen werden?")
                .arg(keys.toString(QKeySequence::NativeText), plain(CommandMenuText(other)));
        if (AfxMessageBox(question, MB_YESNO, MB_ICONQUESTION, this) != IDYES) return;
    }
    for (int other : holders)
        m_pState->SetShortcut(other, QString());
    m_pState->SetShortcut(id, text);
    m_pState->Apply();
    emit m_pKeyCommands->currentRowChanged(m_pKeyCommands->currentRow());
}

void CCustomizeDlg::RemoveShortcut() {
    const int id = SelectedCommand(m_pKeyCommands);
    if (id <= 0) return;
    m_pState->SetShortcut(id, QString());
    m_pState->Apply();
    emit m_pKeyCommands->currentRowChanged(m_pKeyCommands->currentRow());
}
