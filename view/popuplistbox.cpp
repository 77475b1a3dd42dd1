#include "popuplistbox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

namespace {

// The frame: one pixel of border colour, one of the list's background inside it.
constexpr int kFrame = 2;

// Rows as high as a line of the list's font plus a pixel above and below for the selection, all
// alike, so that the popup's height is rows times one row.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), QFontMetrics(option.font).height() + 2};
    }
};

class DefaultPopupListRunner : public PopupListRunner {
public:
    int run(CXTPControlPopupListBox* list, const QPoint& screenPoint, const QRect* pExclude) override {
        return list->RunPopupLoop(screenPoint, pExclude);
    }
};

DefaultPopupListRunner g_defaultRunner;
PopupListRunner* g_pRunner = nullptr;
std::function<void(CXTPControlPopupListBox*)> g_fnShowNotify;

} // namespace

PopupListRunner& GetPopupListRunner() {
    return g_pRunner ? *g_pRunner : g_defaultRunner;
}

void SetPopupListRunner(PopupListRunner* runner) {
    g_pRunner = runner;
}

CXTPControlPopupListBox::CXTPControlPopupListBox(QWidget* pOwner) : QWidget(pOwner, Qt::Popup) {
    m_pList = new QListWidget(this);
    m_pList->setItemDelegate(new RowDelegate(m_pList));
    m_pList->setFrameShape(QFrame::NoFrame);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setUniformItemSizes(true);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setMouseTracking(true);
    m_pList->viewport()->setMouseTracking(true);
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);

    setFocusProxy(m_pList);
    resize(0, 0);
}

CXTPControlPopupListBox::~CXTPControlPopupListBox() {
    // A list destroyed while it tracks ends its loop; the loop's owner sees it gone.
    if (m_pLoop) m_pLoop->quit();
}

int CXTPControlPopupListBox::AddString(const QString& strText) {
    m_pList->addItem(strText);
    return m_pList->count() - 1;
}

int CXTPControlPopupListBox::GetCount() const {
    return m_pList->count();
}

QString CXTPControlPopupListBox::GetText(int nIndex) const {
    const QListWidgetItem* item = m_pList->item(nIndex);
    return item ? item->text() : QString();
}

void CXTPControlPopupListBox::SetWidth(int nMinWidth) {
    m_nMinWidth = std::max(nMinWidth, 0);
}

int CXTPControlPopupListBox::GetItemHeight() const {
    return QFontMetrics(m_pList->font()).height() + 2;
}

int CXTPControlPopupListBox::TrackPopup(const QPoint& screenPoint, const QRect* pExclude) {
    return GetPopupListRunner().run(this, screenPoint, pExclude);
}

void CXTPControlPopupListBox::SetShowNotifier(std::function<void(CXTPControlPopupListBox*)> fnNotify) {
    g_fnShowNotify = std::move(fnNotify);
}

void CXTPControlPopupListBox::PrepareDisplay(const QPoint& screenPoint, const QRect* pExclude) {
    // The list speaks in the font of the menus and bars.
    setFont(QApplication::font("QMenu"));
    m_pList->setFont(font());

    if (g_fnShowNotify) g_fnShowNotify(this);
    emit aboutToShow();

    if (m_pList->count() > 0) {
        m_pList->setCurrentRow(0);
        m_pList->scrollToTop();
    }
    m_nResult = -1;

    const int nCount = m_pList->count();
    const int nRows = nCount < 1 ? 1 : std::min(nCount, kMaxRowsShown);
    const int nHeight = GetItemHeight() * nRows + 2 * kFrame;

    // Room for the longest word with 10 pixels to spare, beside what the list itself takes: its
    // frame, the margins around an item's text and, with more rows than shown, the scroll bar.
    const QFontMetrics fm(m_pList->font());
    const int nMargins =
        2 * kFrame + 2 * (m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pList) + 1) +
        (nCount > kMaxRowsShown ? m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    int nWidth = m_nMinWidth;
    for (int i = 0; i < nCount; ++i)
        nWidth = std::max(nWidth, fm.horizontalAdvance(m_pList->item(i)->text()) + 10 + nMargins);

    const QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (!screen && parentWidget()) screen = parentWidget()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect rcScreen = screen ? screen->availableGeometry() : QRect(screenPoint, QSize(nWidth, nHeight));
    setGeometry(PlacePopup(QSize(nWidth, nHeight), screenPoint, pExclude, rcScreen));

    setEnabled(true);
    m_pList->setFocus(Qt::PopupFocusReason);
}

QRect CXTPControlPopupListBox::PlacePopup(const QSize& size, const QPoint& screenPoint, const QRect* pExclude,
                                          const QRect& rcScreen) {
    const bool bExclude = pExclude && !pExclude->isEmpty();
    QRect rc(screenPoint, size);

    // Horizontally on the screen, as far as it goes.
    if (rc.right() > rcScreen.right()) rc.moveRight(rcScreen.right());
    if (rc.left() < rcScreen.left()) rc.moveLeft(rcScreen.left());

    // Below the point, and below the excluded area when the point lies in it.
    int nTopBelow = screenPoint.y();
    if (bExclude && rc.intersects(*pExclude)) nTopBelow = pExclude->bottom() + 1;
    if (nTopBelow + size.height() - 1 <= rcScreen.bottom()) {
        rc.moveTop(nTopBelow);
        return rc;
    }
    // No room below: above the point, or above the excluded area.
    const int nBottomAbove = (bExclude ? std::min(screenPoint.y(), pExclude->top()) : screenPoint.y()) - 1;
    if (nBottomAbove - size.height() + 1 >= rcScreen.top()) {
        rc.moveBottom(nBottomAbove);
        return rc;
    }
    // Room on neither side: the larger one, kept on the screen.
    if (nBottomAbove - rcScreen.top() > rcScreen.bottom() - nTopBelow)
        rc.moveTop(rcScreen.top());
    else
        rc.moveBottom(rcScreen.bottom());
    return rc;
}

int CXTPControlPopupListBox::RunPopupLoop(const QPoint& screenPoint, const QRect* pExclude) {
    PrepareDisplay(screenPoint, pExclude);
    QPointer<CXTPControlPopupListBox> guard(this);
    QEventLoop loop;
    m_pLoop = &loop;
    show();
    if (guard && isVisible()) loop.exec();
    if (!guard) return -1;
    m_pLoop = nullptr;
    return m_nResult;
}

void CXTPControlPopupListBox::EndPopup(int nResult) {
    m_nResult = nResult;
    hide();
}

bool CXTPControlPopupListBox::OnTrackKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndPopup(m_pList->currentRow());
        return true;
    case Qt::Key_Escape:
        EndPopup(-1);
        return true;
    case Qt::Key_Up:
        // Up from the first row leaves the list, back to the text.
        if (m_pList->count() > 0 && m_pList->currentRow() == 0) {
            EndPopup(-1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CXTPControlPopupListBox::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pList) {
        if (e->type() == QEvent::ShortcutOverride) {
            // The keys that close the list are the list's, whatever shortcuts the windows have.
            auto* ke = static_cast<QKeyEvent*>(e);
            switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Up:
                ke->accept();
                return true;
            default:
                break;
            }
        } else if (e->type() == QEvent::KeyPress) {
            if (OnTrackKey(static_cast<QKeyEvent*>(e)->key())) return true;
        }
        return QWidget::eventFilter(watched, e);
    }
    if (watched == m_pList->viewport()) {
        switch (e->type()) {
        case QEvent::MouseMove: {
            // The row under the pointer becomes the selected one.
            const QModelIndex index = m_pList->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (index.isValid() && index.row() != m_pList->currentRow()) m_pList->setCurrentRow(index.row());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const QModelIndex index = m_pList->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (index.isValid() && index.row() != m_pList->currentRow()) m_pList->setCurrentRow(index.row());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Also below the last row: the row selected last is chosen.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) EndPopup(m_pList->currentRow());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CXTPControlPopupListBox::paintEvent(QPaintEvent* e) {
    (void)e;
    QPainter dc(this);
    const QRect rc = rect();
    dc.setPen(palette().color(QPalette::Dark));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(rc.adjusted(0, 0, -1, -1));
    // The list's own background colour, so that the rows do not touch the border.
    dc.setPen(palette().color(QPalette::Base));
    dc.drawRect(rc.adjusted(1, 1, -2, -2));
}

void CXTPControlPopupListBox::resizeEvent(QResizeEvent* e) {
    // The list fills the popup inside the frame; no layout, so that nothing imposes a minimum
    // height on a list of one row.
    m_pList->setGeometry(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame));
    QWidget::resizeEvent(e);
}

void CXTPControlPopupListBox::mouseReleaseEvent(QMouseEvent* e) {
    // A release on the frame chooses like one on the list; a release elsewhere (the one that
    // ends the click that opened the list) does not.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        EndPopup(m_pList->currentRow());
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void CXTPControlPopupListBox::hideEvent(QHideEvent* e) {
    if (m_pLoop) m_pLoop->quit();
    QWidget::hideEvent(e);
}
