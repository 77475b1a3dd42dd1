// The base of the dialogs that the task panel hosts in its groups: a plain child window that
// paints itself in the colour of its group and lets no key close it (Enter and Esc do nothing).
#pragma once

#include <QColor>
#include <QWidget>

class CTerView;

class CTaskPanelDlg : public QWidget {
    Q_OBJECT
public:
    explicit CTaskPanelDlg(QWidget* parent = nullptr);
    ~CTaskPanelDlg() override;

    // Keeps the background colour equal to the colour of the hosting group; changed only when
    // the group's colour changed.
    void UpdateBackgroundBrush();
    // The editor view that the dialogs act on: the main frame's; null without one.
    static CTerView* GetEditorView();

    bool m_bHasBrush = false;
    QColor m_crBackground;
    // The group body that hosts this dialog; its colour is the dialog's background.
    QWidget* m_pPanelItem = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
