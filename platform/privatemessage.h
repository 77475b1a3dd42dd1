// Private window messages (WM_USER + n) between the program's windows. Posting queues the
// message behind everything already waiting, so the sender's work (a closing drop-down,
// a repaint) finishes first; the receiver answers in its handler.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

inline constexpr int WM_USER = 0x0400;

class CPrivateMessageEvent : public QEvent {
public:
    CPrivateMessageEvent(int message, std::uintptr_t wParam, std::intptr_t lParam);
    static QEvent::Type eventType();
    int m_nMessage;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Queues the message for the receiver; it arrives through QObject::event.
void PostPrivateMessage(QObject* receiver, int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
