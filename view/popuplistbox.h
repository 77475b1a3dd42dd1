// The completion list: a popup that is a plain list of candidates, opened at the caret. Rows keep
// the order in which they are added. It runs until the user chooses a row (Enter, a click) or
// cancels (Esc, Up on the first row, a click elsewhere) and answers the chosen row's index.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class CXTPControlPopupListBox;
class QEventLoop;
class QHideEvent;
class QListWidget;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// Tracking a completion list goes through this runner, so that tests can answer the list without
// a nested event loop waiting for a user. The default runner shows the popup and runs its loop.
class PopupListRunner {
public:
    virtual ~PopupListRunner() = default;
    // The chosen row (0-based), or -1 when the list closed without a choice.
    virtual int run(CXTPControlPopupListBox* list, const QPoint& screenPoint, const QRect* pExclude) = 0;
};

// The runner in effect; setting null restores the default one.
PopupListRunner& GetPopupListRunner();
void SetPopupListRunner(PopupListRunner* runner);

class CXTPControlPopupListBox : public QWidget {
    Q_OBJECT
public:
    // The owner is the window the popup belongs to (the main frame); it may be null.
    explicit CXTPControlPopupListBox(QWidget* pOwner = nullptr);
    ~CXTPControlPopupListBox() override;

    // Appends a row; answers its index.
    int AddString(const QString& strText);
    int GetCount() const;
    QString GetText(int nIndex) const;
    // The popup's minimum width in pixels.
    void SetWidth(int nMinWidth);
    int GetWidth() const { return m_nMinWidth; }

    // Shows the list at the screen point, below it (above it when the screen has no room),
    // outside the exclusion rectangle when one is given, and runs until it closes. Answers the
    // chosen row, or -1.
    int TrackPopup(const QPoint& screenPoint, const QRect* pExclude = nullptr);

    // The default runner's work: prepares, shows and runs the popup until it closes.
    int RunPopupLoop(const QPoint& screenPoint, const QRect* pExclude);
    // The steps before the popup shows: font, notification, first row, size and place.
    void PrepareDisplay(const QPoint& screenPoint, const QRect* pExclude);

    // Where a popup of the given size goes for a point and an optional exclusion rectangle on a
    // screen's available area.
    static QRect PlacePopup(const QSize& size, const QPoint& screenPoint, const QRect* pExclude,
                            const QRect& rcScreen);

    // Called before any completion list shows, with the list; the main frame installs it to put
    // the completion tip away unless the tip is waiting for this very list.
    static void SetShowNotifier(std::function<void(CXTPControlPopupListBox*)> fnNotify);

    QListWidget* GetListBox() const { return m_pList; }
    // Height of one row in the current font.
    int GetItemHeight() const;
    // The result so far: the chosen row, or -1.
    int GetResult() const { return m_nResult; }

    // Rows visible at most; more make the list scroll.
    static constexpr int kMaxRowsShown = 20;

signals:
    void aboutToShow();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Closes the popup with a result.
    void EndPopup(int nResult);
    // A key while the popup tracks: true when it closed the popup.
    bool OnTrackKey(int key);

    QListWidget* m_pList = nullptr;
    int m_nMinWidth = 0;
    int m_nResult = -1;
    QEventLoop* m_pLoop = nullptr;
};
