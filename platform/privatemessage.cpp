/*
 * Carries a private message number and its two parameters as a Qt event of one registered type,
 * posted to a receiver's queue.
 */
#include "privatemessage.h"

#include <QCoreApplication>

CPrivateMessageEvent::CPrivateMessageEvent(int message, std::uintptr_t wParam, std::intptr_t lParam)
    : QEvent(eventType()), m_nMessage(message), m_wParam(wParam), m_lParam(lParam) {}

QEvent::Type CPrivateMessageEvent::eventType() {
    // The type is registered once, on the first call, and every private message then shares it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostPrivateMessage(QObject* receiver, int message, std::uintptr_t wParam, std::intptr_t lParam) {
    QCoreApplication::postEvent(receiver, new CPrivateMessageEvent(message, wParam, lParam));
}
