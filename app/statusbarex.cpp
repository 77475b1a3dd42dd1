/*
 * Draws the status bar itself. Panes are laid out from the right edge leftward: each indicator is
 * as wide as its string, and the first pane, of width 0, takes what is left. Pane texts are stored
 * by SetPaneText and drawn in paintEvent, and UpdateIndicators, run on each idle signal of the
 * command table, pushes enable state and text into every pane after the first. Between
 * BeginProgress and EndProgress the first pane's text is saved and blanked, and a QProgressBar and
 * a caption fill that pane. Otherwise a timer brings up a memory gauge while that pane is empty or
 * shows the idle string; paintEvent, DrawMemoryGauge and timerEvent share the timer id, its phase
 * and m_bProgress.
 */
#include "statusbarex.h"

#include "codepage.h"
#include "commandtable.h"
#include "memorygauge.h"
#include "stringtable.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>
#include <algorithm>

namespace {
// Delay before the gauge first shows, then its redraw period, in milliseconds.
constexpr int kGaugeFirstInterval = 1000;
constexpr int kGaugeInterval = 5000;
constexpr int kProgressRight = 197; // the progress bar ends here in the bar's coordinates
constexpr int kCaptionOffset = 202;
constexpr int kGaugeWidth = 100;
constexpr int kGaugeLabelOffset = 105;
constexpr int kPaneGap = 2;
} // namespace

CStatusBarEx::CStatusBarEx(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
}

CStatusBarEx::~CStatusBarEx() {
    delete m_pProgressCtrl;
    m_pProgressCtrl = nullptr;
}

bool CStatusBarEx::Create(QWidget* parent) {
    if (parent) setParent(parent);
    m_bProgress = false;
    // The range in force until the first BeginProgress.
    m_nProgressLower = 1;
    m_nProgressUpper = 100;
    m_nProgressPos = 0;
    m_nGaugeTimer = 0;
    m_nGaugePhase = 0;
    m_bGaugeFirstInterval = false;
    setMouseTracking(false);
    setMinimumHeight(sizeHint().height());
    // Indicators are refreshed each time the command table reports idle; without a table they keep
    // whatever text they were given.
    if (CommandTable* t = GetCommandTable())
        connect(t, &CommandTable::idleUpdated, this, [this] { UpdateIndicators(); });
    return true;
}

bool CStatusBarEx::SetIndicators(const int* pIDs, int nCount) {
    m_panes.clear();
    const QFontMetrics fm(font());
    for (int i = 0; i < nCount; ++i) {
        Pane p;
        p.nID = pIDs[i];
        // A separator keeps width 0, which paneRect treats as stretching from x = 2.
        if (p.nID != ID_SEPARATOR) {
            // An indicator is as wide as its own string.
            const QString text = LoadStringResource(p.nID);
            // One missing string fails the whole call, and the panes pushed before it stay in
            // place.
            if (text.isEmpty()) return false;
            // Four pixels of margin on each side: a string 40 pixels wide gives a pane of 48.
            p.nWidth = fm.horizontalAdvance(text) + 8;
            p.text = text;
        }
        m_panes.push_back(p);
    }
    update();
    return true;
}

void CStatusBarEx::SetPaneCentered(int nIndex, bool bCentered) {
    if (nIndex >= 0 && nIndex < GetCount()) m_panes[static_cast<std::size_t>(nIndex)].bCentered = bCentered;
}

int CStatusBarEx::CommandToIndex(int nID) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<std::size_t>(i)].nID == nID) return i;
    return -1;
}

QString CStatusBarEx::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].text : QString();
}

void CStatusBarEx::SetPaneText(int nIndex, const QString& text, bool bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& p = m_panes[static_cast<std::size_t>(nIndex)];
    // An unchanged text costs no repaint.
    if (p.text == text) return;
    p.text = text;
    if (bUpdate) update(paneRect(nIndex));
}

bool CStatusBarEx::IsPaneEnabled(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() && m_panes[static_cast<std::size_t>(nIndex)].bEnabled;
}

void CStatusBarEx::SetPaneEnabled(int nIndex, bool bEnabled) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& p = m_panes[static_cast<std::size_t>(nIndex)];
    if (p.bEnabled == bEnabled) return;
    p.bEnabled = bEnabled;
    update(paneRect(nIndex));
}

QRect CStatusBarEx::GetItemRect(int nIndex) const {
    return paneRect(nIndex);
}

// Walks from the last pane leftward, with 2 pixels between panes. Example: a width of 400 and
// panes of widths 0, 48 and 30 start with right = 384. Pane 2 spans 354..383, pane 1 spans
// 304..351, and pane 0 spans 2..301.
QRect CStatusBarEx::paneRect(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return QRect();
    int right = width() - 16; // room for the size grip
    QRect r;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const Pane& p = m_panes[static_cast<std::size_t>(i)];
        const int left = p.nWidth == 0 ? 2 : right - p.nWidth;
        if (i == nIndex) {
            r = QRect(QPoint(left, 2), QPoint(right - 1, height() - 3));
            break;
        }
        right = left - kPaneGap;
    }
    return r;
}

void CStatusBarEx::UpdateIndicators() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    // Starts at 1: the message pane has no update handler.
    for (int i = 1; i < GetCount(); ++i) {
        const int id = m_panes[static_cast<std::size_t>(i)].nID;
        CCmdUI ui;
        ui.m_onEnable = [this, i](bool b) { SetPaneEnabled(i, b); };
        ui.m_onText = [this, i](const QString& s) { SetPaneText(i, s); };
        t->updateElement(id, ui);
    }
}

QSize CStatusBarEx::sizeHint() const {
    const QFontMetrics fm(font());
    return QSize(400, fm.height() + 10);
}

void CStatusBarEx::BeginProgress(int nLower, int nUpper) {
    m_bProgress = true;
    m_nProgressLower = nLower;
    m_nProgressUpper = nUpper;
    m_nProgressPos = nLower;
    // Degenerate ranges are widened to one step: 5..5 becomes 5..6, and 10..3 becomes 2..3, while
    // the position stays 10 until the control clamps it.
    if (m_nProgressLower == m_nProgressUpper) m_nProgressUpper = nUpper + 1;
    if (m_nProgressLower > m_nProgressUpper) m_nProgressLower = m_nProgressUpper - 1;
    if (GetCount() > 0) {
        // The message is restored by EndProgress.
        m_strSavedText = GetPaneText(0);
        SetPaneText(0, QString(), false);
    }
    QRect r = paneRect(0).adjusted(1, 1, -1, -1);
    // The bar stops at x = 197 so the caption, drawn from 202 onward, has its own room.
    if (r.right() >= kProgressRight) r.setRight(kProgressRight);
    // A control left from an earlier call keeps its geometry; only its range and value are reset
    // below.
    if (!m_pProgressCtrl) {
        m_pProgressCtrl = new QProgressBar(this);
        m_pProgressCtrl->setObjectName(QStringLiteral("Progress"));
        m_pProgressCtrl->setTextVisible(false);
        m_pProgressCtrl->setGeometry(r);
        m_pProgressCtrl->show();
    }
    // The control takes 16-bit ends, as the native one does.
    m_pProgressCtrl->setRange(static_cast<std::int16_t>(m_nProgressLower),
                              static_cast<std::int16_t>(m_nProgressUpper));
    m_pProgressCtrl->setValue(
        std::clamp(m_nProgressPos, m_pProgressCtrl->minimum(), m_pProgressCtrl->maximum()));
    repaint(paneRect(0));
    emit progressBegun(m_nProgressLower, m_nProgressUpper);
}

void CStatusBarEx::SetProgressText(const std::string& strText) {
    SetProgressText(QStringFromCp1252(strText));
}

void CStatusBarEx::SetProgressText(const QString& text) {
    m_strProgressText = text;
    const QRect r = paneRect(0).adjusted(1, 1, -1, -1);
    repaint(QRect(QPoint(r.left() + kCaptionOffset, r.top()), r.bottomRight()));
}

void CStatusBarEx::SetProgressPos(int nPos) {
    // Runs before the equality test, so repeated reports of the same position still let the window
    // paint.
    KeepPainting();
    if (nPos == m_nProgressPos) return;
    // Held within the stored range: with 1..100, a report of 150 stores 100.
    m_nProgressPos = std::clamp(nPos, m_nProgressLower, m_nProgressUpper);
    if (m_pProgressCtrl) {
        m_pProgressCtrl->setValue(m_nProgressPos);
        m_pProgressCtrl->repaint();
    }
    emit progressMoved(m_nProgressPos);
}

void CStatusBarEx::EndProgress() {
    m_nProgressPos = m_nProgressUpper;
    if (m_pProgressCtrl) {
        m_pProgressCtrl->setValue(m_nProgressPos);
        delete m_pProgressCtrl;
        m_pProgressCtrl = nullptr;
    }
    m_bProgress = false;
    m_strProgressText.clear();
    // Set without an update, because the repaint below covers the whole pane.
    if (GetCount() > 0) SetPaneText(0, m_strSavedText, false);
    repaint(paneRect(0));
    emit progressEnded();
}

void CStatusBarEx::KeepPainting() {
    if (!m_bKeepPainting) return;
    // At most one pump per 100 ms; the first call, with the clock not yet started, always pumps.
    if (m_paintClock.isValid() && m_paintClock.elapsed() < 100) return;
    // Timers stay queued: they would run the view's updates against a model in the middle of
    // its change. Exposed and resized windows repaint, and posted work is delivered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    m_paintClock.restart();
}

void CStatusBarEx::StopGaugeTimer() {
    if (m_nGaugeTimer) killTimer(m_nGaugeTimer);
    m_nGaugeTimer = 0;
    m_bGaugeFirstInterval = false;
}

void CStatusBarEx::paintEvent(QPaintEvent*) {
    // The message pane stays blank for as long as progress runs, even if someone set text on it
    // meanwhile. It is set without an update, as this is already inside a paint.
    if (m_bProgress && !GetPaneText(0).isEmpty()) SetPaneText(0, QString(), false);
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        const QRect r = paneRect(i);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A disabled indicator shows an empty pane.
        if (i > 0 && !pane.bEnabled) continue;
        p.setPen(palette().color(QPalette::WindowText));
        const int align =
            Qt::AlignVCenter | Qt::TextSingleLine | (pane.bCentered ? Qt::AlignHCenter : Qt::AlignLeft);
        // An empty message pane draws nothing, while an enabled indicator draws even when empty.
        if (i > 0 || !pane.text.isEmpty())
            p.drawText(r.adjusted(3, 0, -3, 0), align,
                       p.fontMetrics().elidedText(pane.text, Qt::ElideRight, r.width() - 6));
    }
    if (GetCount() == 0) return;
    if (m_bProgress) {
        // Progress stops the gauge and resets its phase, so after EndProgress the gauge waits its
        // full first delay again.
        StopGaugeTimer();
        m_nGaugePhase = 0;
        if (!m_strProgressText.isEmpty()) {
            QRect r = paneRect(0).adjusted(1, 1, -1, -1);
            r.setLeft(r.left() + kCaptionOffset);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(m_strProgressText, Qt::ElideRight, r.width()));
        }
    } else {
        DrawMemoryGauge(p);
    }
}

void CStatusBarEx::DrawMemoryGauge(QPainter& p) {
    const QRect r = paneRect(0).adjusted(1, 1, -1, -1);
    const QString text = GetPaneText(0);
    // The gauge belongs to an idle pane; any other message stops it.
    if (!text.isEmpty() && text != LoadStringResource(57345)) {
        StopGaugeTimer();
        m_nGaugePhase = 0;
        return;
    }
    // The first idle paint starts the one-second timer. The paint that follows its first tick,
    // with the phase then at 1, swaps it for the five-second timer.
    if (!m_nGaugeTimer) {
        m_nGaugeTimer = startTimer(kGaugeFirstInterval);
        m_bGaugeFirstInterval = true;
    } else if (m_bGaugeFirstInterval && m_nGaugePhase != 0) {
        killTimer(m_nGaugeTimer);
        m_nGaugeTimer = startTimer(kGaugeInterval);
        m_bGaugeFirstInterval = false;
    }
    // Before the first tick the idle text stays visible.
    if (m_nGaugePhase == 0) return;

    const GaugeReading g = ComputeGauge(ReadMemoryStatus());
    const QRect gauge(r.left(), r.top(), kGaugeWidth, r.height());
    // Over the idle text: the gauge replaces it while it shows.
    p.fillRect(r, palette().window());
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(gauge.adjusted(0, 0, -1, -1));
    // The filled width is proportional to the fraction: 0.42 fills 42 of the 100 pixels.
    const int filled = static_cast<int>(kGaugeWidth * g.dFraction);
    const QRect bar(gauge.left(), gauge.top(), filled, gauge.height());
    if (filled > 0) {
        p.setBrush(g.color);
        p.drawRect(bar.adjusted(0, 0, -1, -1));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    const QString percent = FormatString(QStringLiteral("%ld %%"), {QString::number(g.nPercent)});
    // Above 30 percent the number is centred on the filled part, otherwise on the whole gauge.
    p.drawText(g.nPercent > 30 ? bar : gauge, Qt::AlignCenter | Qt::TextSingleLine, percent);
    const QRect label(QPoint(gauge.left() + kGaugeLabelOffset, r.top()), r.bottomRight());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LoadStringResource(10060));
}

void CStatusBarEx::timerEvent(QTimerEvent* e) {
    // Only the gauge timer is handled here; any other timer goes to the base class.
    if (e->timerId() != m_nGaugeTimer) {
        QStatusBar::timerEvent(e);
        return;
    }
    // The phase runs 0, 1, 2, 1, 2 and so on, and returns to 0 only through a reset. The repaint
    // reaches DrawMemoryGauge through paintEvent.
    m_nGaugePhase = m_nGaugePhase >= 2 ? 1 : m_nGaugePhase + 1;
    if (GetCount() > 0) repaint(paneRect(0));
}

void CStatusBarEx::mouseDoubleClickEvent(QMouseEvent* e) {
    const int index = CommandToIndex(ID_INDICATOR_AUTO);
    // Only a double click inside the AUTO pane runs the completion command, and the event goes on
    // to the base class either way.
    if (index >= 0 && paneRect(index).contains(e->position().toPoint())) {
        if (CommandTable* t = GetCommandTable()) t->execute(ID_AUTO_COMPLETE);
    }
    QStatusBar::mouseDoubleClickEvent(e);
}

void CStatusBarEx::resizeEvent(QResizeEvent* e) {
    QStatusBar::resizeEvent(e);
    // The first pane stretches with the bar, so the progress control is refitted to it, again
    // clipped at x = 197.
    if (m_pProgressCtrl) {
        QRect r = paneRect(0).adjusted(1, 1, -1, -1);
        if (r.right() >= kProgressRight) r.setRight(kProgressRight);
        m_pProgressCtrl->setGeometry(r);
    }
}
