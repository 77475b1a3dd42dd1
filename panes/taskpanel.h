// The task panel of the pane "Aktionen": the recent files as links with their folder, size and
// time, the search dialog and the replace dialog, each in a group of its own.
#pragma once

#include "taskpanelreplacedlg.h"
#include "taskpanelsearchdlg.h"

#include <QScrollArea>

class QLabel;
class QToolButton;
class QVBoxLayout;

class CTaskPanel : public QScrollArea {
    Q_OBJECT
public:
    // Group ids, which are also the ids of their captions.
    enum { ID_GROUP_OPEN = 10080, ID_GROUP_SEARCH = 10081, ID_GROUP_REPLACE = 10082 };

    explicit CTaskPanel(QWidget* parent = nullptr);
    ~CTaskPanel() override;

    // Builds the groups and the hosted dialogs, then the recent-file links. The look follows
    // the main frame's theme (4: the panel's theme 4, else its theme 5).
    void Init(int nFrameTheme);
    // The frame's theme changed: the groups take the colours of the matching panel theme.
    void SetFrameTheme(int nFrameTheme);
    // The panel's own theme, 4 or 5; also set through the window property "taskPanelTheme".
    void SetPanelTheme(int nPanelTheme);
    int GetPanelTheme() const { return m_nPanelTheme; }
    // Rebuilds the links of the group "Datei öffnen" from the application's recent files.
    void RefreshRecentFiles();
    // Puts the text into the find fields of both dialogs (a field that already holds it is
    // left as it is, with its caret and selection).
    void SetSearchText(const QString& strText);

    // The group body of a group id; null when there is none.
    QWidget* GetGroup(int nGroupId) const;
    // The link of an item id in the recent-file group; null when there is none.
    QToolButton* GetLink(int nItemId) const;

    CTaskPanelSearchDlg m_dlgSearch;
    CTaskPanelReplaceDlg m_dlgReplace;

protected:
    bool event(QEvent* e) override;

signals:
    // A link was clicked (the item id).
    void itemClicked(int nItemId);

private:
    QWidget* AddGroup(int nGroupId);
    void ApplyTheme();

    QWidget* m_pContents = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    std::vector<std::pair<int, QWidget*>> m_groups; // id, body
    int m_nPanelTheme = 5;
    int m_nIconSize = 16;
};
