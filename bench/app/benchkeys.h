// What the typing benchmarks of the main frame share: keys sent as the window system delivers
// them with every event they caused processed after each, the figures of a series of times,
// the default dictionary, and waiting for the event loop.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace benchkeys {

// The key event of a typed character, as a German keyboard sends it.
inline QKeyEvent MakeKeyEvent(QEvent::Type type, QChar c) {
    if (c == u' ') return QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    int key = c.unicode();
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (c.isLetter()) {
        if (c.isUpper()) mods = Qt::ShiftModifier;
        // Key codes of letters are their capitals; the sharp s has none of its own.
        if (c != u'\u00df') key = c.toUpper().unicode();
    }
    return QKeyEvent(type, key, mods, QString(c));
}

inline double Milliseconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Press: shortcut override and key press, then every event they caused. Returns milliseconds.
inline double Press(QWidget* h, QChar c) {
    QKeyEvent over = MakeKeyEvent(QEvent::ShortcutOverride, c);
    over.ignore();
    QKeyEvent press = MakeKeyEvent(QEvent::KeyPress, c);
    QElapsedTimer t;
    t.start();
    QCoreApplication::sendEvent(h, &over);
    QCoreApplication::sendEvent(h, &press);
    QCoreApplication::processEvents();
    return Milliseconds(t);
}

inline double Release(QWidget* h, QChar c) {
    QKeyEvent release = MakeKeyEvent(QEvent::KeyRelease, c);
    QElapsedTimer t;
    t.start();
    QCoreApplication::sendEvent(h, &release);
    QCoreApplication::processEvents();
    return Milliseconds(t);
}

struct Figures {
    double p50 = 0, p95 = 0, max = 0;
};

inline Figures Summarize(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size())));
        return ms[std::clamp<std::size_t>(rank, 1, ms.size()) - 1];
    };
    f.p50 = at(0.5);
    f.p95 = at(0.95);
    f.max = ms.back();
    return f;
}

// The folder of the German default dictionary: the first argument, else the program's own
// Dict folder of this build or of the release build beside it.
inline QString FindDictFolder(int argc, char** argv) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    for (const char* rel : {"../app/Dict", "../../release/app/Dict", "app/Dict"}) {
        const QString f = QDir(QCoreApplication::applicationDirPath()).filePath(rel);
        if (QFileInfo(QDir(f).filePath(QStringLiteral("deutsch.dic"))).isFile())
            return QDir(f).canonicalPath();
    }
    return QString();
}

// Events until the condition holds or the time is up.
template <class F> bool WaitFor(F condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

inline void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void FocusEngine(QWidget* window, QWidget* h) {
    QApplication::setActiveWindow(window);
    h->setFocus();
    QCoreApplication::processEvents();
}

// The offscreen platform warns at every raise() of the tip; writing that out per key would be
// measured as the assistant's time.
inline QtMessageHandler& PreviousHandler() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void DropPlatformNotices() {
    PreviousHandler() =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith(QLatin1String("This plugin does not support"))) return;
            if (PreviousHandler()) PreviousHandler()(type, context, message);
        });
}

} // namespace benchkeys
