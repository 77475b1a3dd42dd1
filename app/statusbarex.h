// The main window's status bar: a message pane and indicator panes. While long work runs,
// the message pane shows a progress bar with a caption; whenever it is idle it shows a
// small gauge of the memory in use. A double click on "AUTO" switches word completion.
#pragma once

#include "assistanthooks.h"

#include <QElapsedTimer>
#include <QStatusBar>
#include <QString>
#include <vector>

class QProgressBar;

inline constexpr int ID_SEPARATOR = 0;
inline constexpr int IDC_PROGRESS = 101;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_OVR = 59140;
inline constexpr int ID_INDICATOR_PAGE = 59142;
inline constexpr int ID_INDICATOR_LINE_COLUMN = 59143;
inline constexpr int ID_INDICATOR_AUTO = 59144;
inline constexpr int ID_AUTO_COMPLETE = 32805;

class CStatusBarEx : public QStatusBar, public IProgressSink {
    Q_OBJECT
public:
    explicit CStatusBarEx(QWidget* parent = nullptr);
    ~CStatusBarEx() override;

    // Window creation: progress off, range 1..100, no gauge timer.
    bool Create(QWidget* parent);
    bool SetIndicators(const int* pIDs, int nCount);
    void SetPaneCentered(int nIndex, bool bCentered);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(int nID) const;
    QString GetPaneText(int nIndex) const;
    void SetPaneText(int nIndex, const QString& text, bool bUpdate = true);
    bool IsPaneEnabled(int nIndex) const;
    void SetPaneEnabled(int nIndex, bool bEnabled);
    QRect GetItemRect(int nIndex) const;
    // Runs the update handlers of the indicator panes.
    void UpdateIndicators();

    // Progress.
    void BeginProgress(int nLower, int nUpper) override;
    void SetProgressText(const std::string& strText) override; // code page 1252
    void SetProgressText(const QString& text);
    void SetProgressPos(int nPos) override;
    void EndProgress() override;
    // While on, progress reports let the window paint (no input, no timers) at most every
    // tenth of a second, so long work that reports progress never leaves it blank.
    void SetKeepPainting(bool bOn) { m_bKeepPainting = bOn; }

    int m_nProgressLower = 0;
    int m_nProgressUpper = 0;
    int m_nProgressPos = 0;
    bool m_bProgress = false;
    QString m_strProgressText;
    QString m_strSavedText;
    QProgressBar* m_pProgressCtrl = nullptr;
    int m_nGaugeTimer = 0;
    int m_nGaugePhase = 0;
    bool m_bGaugeFirstInterval = false;

    QSize sizeHint() const override;

signals:
    // For whoever watches long work: the range as begun, each stored position, the end.
    void progressBegun(int nLower, int nUpper);
    void progressMoved(int nPos);
    void progressEnded();

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Pane {
        int nID = 0;
        QString text;
        int nWidth = 0; // 0: stretches (the message pane)
        bool bEnabled = true;
        bool bCentered = false;
    };
    QRect paneRect(int nIndex) const;
    void StopGaugeTimer();
    void DrawMemoryGauge(class QPainter& p);
    void KeepPainting();
    std::vector<Pane> m_panes;
    bool m_bKeepPainting = false;
    QElapsedTimer m_paintClock;
};
