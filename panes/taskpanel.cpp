/*
 * Builds a scrolling pane of captioned groups: one with links to the application's recent files
 * and two that host the search and replace dialogs. Init deletes and rebuilds the groups, colours
 * them and then fills the link group. m_groups pairs each group id with its body widget and is
 * what GetGroup, ApplyTheme and RefreshRecentFiles walk. Theme changes arrive through
 * SetFrameTheme or the dynamic property "taskPanelTheme"; both end in SetPanelTheme, which keeps
 * the value at 4 or 5 and recolours. A click on a link emits itemClicked with its item id.
 */
#include "taskpanel.h"

#include "platform/recentfilelist.h"
#include "platform/stringtable.h"
#include "platform/winapp.h"
#include "text/utilities.h"

#include <QDateTime>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item ids of recent-file links are this value plus the entry's index in the recent list, so an id
// leads back to its list entry even when earlier entries got no link.
constexpr int kFirstRecentFile = 57616;

struct PanelColors {
    QColor panel, caption, captionText, body;
};

// The two looks of the panel: 4 goes with the frame's newer theme, 5 with the classic one.
PanelColors ColorsOfTheme(int nPanelTheme) {
    if (nPanelTheme == 4)
        return {QColor(191, 219, 255), QColor(214, 232, 255), QColor(21, 66, 139), QColor(235, 243, 254)};
    return {QColor(123, 162, 231), QColor(255, 255, 255), QColor(33, 93, 198), QColor(214, 223, 247)};
}

// Without autoFillBackground a child widget does not paint its palette's Window colour, so the
// colour would not show.
void SetWindowColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

CTaskPanel::CTaskPanel(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("TaskPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A pane narrower than the dialogs scrolls rather than cutting their controls off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pContents = new QWidget;
    m_pContents->setObjectName(QStringLiteral("TaskPanelContents"));
    m_pLayout = new QVBoxLayout(m_pContents);
    m_pLayout->setSpacing(8);
    // The stretch stays the last item: AddGroup inserts before it, so the groups stack at the top
    // and spare height collects below them.
    m_pLayout->addStretch(1);
    setWidget(m_pContents);
}

CTaskPanel::~CTaskPanel() {
    // The dialogs are members: they leave their group before the contents go.
    m_dlgSearch.setParent(nullptr);
    m_dlgReplace.setParent(nullptr);
}

void CTaskPanel::SetFrameTheme(int nFrameTheme) {
    // Every frame theme other than 4 maps to panel theme 5.
    SetPanelTheme(nFrameTheme == 4 ? 4 : 5);
}

bool CTaskPanel::event(QEvent* e) {
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "taskPanelTheme") {
        bool ok = false;
        // A value that is not an integer leaves the theme as it is; the event still goes on to the
        // base class.
        const int theme = property("taskPanelTheme").toInt(&ok);
        if (ok) SetPanelTheme(theme);
    }
    return QScrollArea::event(e);
}

void CTaskPanel::SetPanelTheme(int nPanelTheme) {
    // Any value other than 4, for example 0 or 7, becomes 5.
    m_nPanelTheme = nPanelTheme == 4 ? 4 : 5;
    // Narrow margins: the groups use the pane's width.
    m_pLayout->setContentsMargins(4, 8, 0, 8);
    ApplyTheme();
}

void CTaskPanel::ApplyTheme() {
    const PanelColors colors = ColorsOfTheme(m_nPanelTheme);
    SetWindowColor(m_pContents, colors.panel);
    for (const auto& [id, body] : m_groups) {
        SetWindowColor(body, colors.body);
        // Captions are found by the object name that AddGroup gives them, as direct children of
        // the frame that holds the body.
        if (auto* caption = body->parentWidget()->findChild<QLabel*>(QStringLiteral("Caption"),
                                                                     Qt::FindDirectChildrenOnly)) {
            SetWindowColor(caption, colors.caption);
            QPalette pal = caption->palette();
            pal.setColor(QPalette::WindowText, colors.captionText);
            caption->setPalette(pal);
        }
    }
    // The hosted dialogs take their background from their group body's palette when they paint, so
    // they are asked to repaint after the recolouring.
    m_dlgSearch.update();
    m_dlgReplace.update();
}

// Builds a frame holding a bold caption, whose text is the string resource of the group id, above
// an empty body. It returns the body, which callers fill and m_groups stores; the frame is what
// Init deletes.
QWidget* CTaskPanel::AddGroup(int nGroupId) {
    auto* frame = new QFrame(m_pContents);
    frame->setObjectName(QStringLiteral("GroupFrame-%1").arg(nGroupId));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QLabel(LoadStringResource(nGroupId), frame);
    caption->setObjectName(QStringLiteral("Caption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setContentsMargins(8, 4, 8, 4);
    auto* body = new QWidget(frame);
    body->setObjectName(QStringLiteral("Group-%1").arg(nGroupId));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 6, 8, 6);
    bodyLayout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(body);
    m_pLayout->insertWidget(m_pLayout->count() - 1, frame);
    m_groups.emplace_back(nGroupId, body);
    return body;
}

void CTaskPanel::Init(int nFrameTheme) {
    // The dialogs are members and must not be deleted: they are detached before the old frames go,
    // since deleting a frame deletes its children.
    m_dlgSearch.setParent(nullptr);
    m_dlgReplace.setParent(nullptr);
    for (const auto& [id, body] : m_groups)
        delete body->parentWidget();
    m_groups.clear();
    m_nIconSize = 16;
    SetFrameTheme(nFrameTheme);

    AddGroup(ID_GROUP_OPEN);
    const std::pair<int, CTaskPanelDlg*> hosted[] = {{ID_GROUP_SEARCH, &m_dlgSearch},
                                                     {ID_GROUP_REPLACE, &m_dlgReplace}};
    for (const auto& [id, dlg] : hosted) {
        QWidget* body = AddGroup(id);
        // Hosted groups get a bottom margin of 8 instead of 6.
        body->layout()->setContentsMargins(8, 6, 8, 8);
        dlg->setParent(body);
        body->layout()->addWidget(dlg);
        // The dialog's background colour is read from this body.
        dlg->m_pPanelItem = body;
        dlg->show();
    }
    // SetFrameTheme already ran ApplyTheme before these groups existed; this call colours the new
    // groups.
    ApplyTheme();
    RefreshRecentFiles();
}

QWidget* CTaskPanel::GetGroup(int nGroupId) const {
    for (const auto& [id, body] : m_groups)
        if (id == nGroupId) return body;
    return nullptr;
}

QToolButton* CTaskPanel::GetLink(int nItemId) const {
    QWidget* group = GetGroup(ID_GROUP_OPEN);
    return group ? group->findChild<QToolButton*>(QStringLiteral("Item-%1").arg(nItemId)) : nullptr;
}

void CTaskPanel::RefreshRecentFiles() {
    QWidget* group = GetGroup(ID_GROUP_OPEN);
    // Before Init there is no link group: only the contents' size is updated.
    if (!group) {
        m_pContents->adjustSize();
        return;
    }
    QLayout* layout = group->layout();
    // Every item is taken out of the layout. Old widgets lose their object name at once, so
    // GetLink cannot find an old link with a reused id, and are deleted later rather than now.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: a click on a link may be what rebuilds the group.
        if (QWidget* w = item->widget()) {
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    if (!list) {
        m_pContents->adjustSize();
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    // An entry that gets no link still uses up its index, so ids stay tied to list positions.
    for (int i = 0; i < list->GetSize(); ++i) {
        const QString path = (*list)[i];
        if (path.isEmpty()) continue;
        // The platform's own path rules: only its separator divides folder and name (a
        // backslash is an ordinary character of a name here).
        QString folder, name;
        const QFileInfo info(path);
        // A relative path leaves folder and name empty, so the entry is skipped further down.
        if (QDir::isAbsolutePath(path)) {
            folder = QDir::toNativeSeparators(info.path());
            name = info.fileName();
        }
        // A file that is gone gets no link; the list itself stays as it is.
        if (!info.exists()) continue;

        const QString size = QString::fromLatin1(FormatNumber(static_cast<double>(info.size()), 0, true));
        const QDateTime changed = info.lastModified();
        const QString date = changed.isValid()
                                 ? changed.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                 : QString();
        // The details join folder, size and date with line breaks and leave out empty parts; a
        // folder and a date with no size give two lines.
        QString details = folder;
        if (!size.isEmpty()) {
            if (!details.isEmpty()) details += QLatin1Char('\n');
            details += size + QStringLiteral(" Byte");
        }
        if (!date.isEmpty()) {
            if (!details.isEmpty()) details += QLatin1Char('\n');
            details += date;
        }
        if (name.isEmpty()) continue;

        const int id = kFirstRecentFile + i;
        auto* link = new QToolButton(group);
        link->setObjectName(QStringLiteral("Item-%1").arg(id));
        link->setProperty("itemId", id);
        link->setText(name);
        link->setIcon(icon);
        link->setIconSize(QSize(m_nIconSize, m_nIconSize));
        link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setToolTip(QDir::toNativeSeparators(path));
        // The id is captured by value, so each link reports its own id.
        connect(link, &QToolButton::clicked, this, [this, id] { emit itemClicked(id); });
        layout->addWidget(link);
        if (!details.isEmpty()) {
            // Indented under the link's caption and close to it.
            auto* text = new QLabel(details, group);
            text->setObjectName(QStringLiteral("Details-%1").arg(id));
            text->setTextFormat(Qt::PlainText);
            text->setContentsMargins(23, 0, 0, 3);
            layout->addWidget(text);
        }
    }
    // The contents take the size of the new links, so the scroll range follows them.
    m_pContents->adjustSize();
}

void CTaskPanel::SetSearchText(const QString& strText) {
    for (QLineEdit* edit : {m_dlgSearch.m_editFind, m_dlgReplace.m_editFind})
        if (edit->text() != strText) edit->setText(strText);
}
