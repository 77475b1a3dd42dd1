#include "linkopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

namespace {

// Whether the desktop has a program that opens documents by their type. Without one, Qt hands
// a file to whatever web browser it finds, which reports success and may show nothing at all.
bool HasDocumentLauncher() {
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return true;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains(QLatin1String("GNOME")) &&
        !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return true;
    return desktop.contains(QLatin1String("KDE")) &&
           (!QStandardPaths::findExecutable(QStringLiteral("kde-open5")).isEmpty() ||
            !QStandardPaths::findExecutable(QStringLiteral("kde-open")).isEmpty());
}

// Outside GNOME and KDE, xdg-open hands a file to the program set for its type and otherwise
// ends with an error nobody sees, after Qt has reported success. A file whose type has no
// program set is therefore not handed over at all.
bool HasProgramForFile(const QString& path) {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains(QLatin1String("GNOME")) || desktop.contains(QLatin1String("KDE"))) return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    // A query that does not answer in time says nothing against opening.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return true;
    }
    return p.exitStatus() != QProcess::NormalExit || !p.readAllStandardOutput().trimmed().isEmpty();
}

class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override {
        if (url.isLocalFile() && (!HasDocumentLauncher() || !HasProgramForFile(url.toLocalFile())))
            return false;
        return QDesktopServices::openUrl(url);
    }
};

DesktopLinkOpener g_desktopOpener;
LinkOpener* g_pOpener = nullptr;

} // namespace

LinkOpener& GetLinkOpener() {
    return g_pOpener ? *g_pOpener : g_desktopOpener;
}

void SetLinkOpener(LinkOpener* opener) {
    g_pOpener = opener;
}

namespace {

bool IsProgramFile(const QString& localPath) {
    static const QStringList programSuffixes = {
        QStringLiteral("exe"),  QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"),  QStringLiteral("msi"),     QStringLiteral("msc"),
        QStringLiteral("scr"),  QStringLiteral("pif"),     QStringLiteral("lnk"),
        QStringLiteral("cpl"),  QStringLiteral("hta"),     QStringLiteral("reg"),
        QStringLiteral("vbs"),  QStringLiteral("vbe"),     QStringLiteral("js"),
        QStringLiteral("jse"),  QStringLiteral("wsf"),     QStringLiteral("wsh"),
        QStringLiteral("ps1"),  QStringLiteral("jar"),     QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("desktop"), QStringLiteral("appimage"),
        QStringLiteral("run"),  QStringLiteral("bin"),     QStringLiteral("app"),
        QStringLiteral("py"),   QStringLiteral("pl"),      QStringLiteral("command")};
    const QFileInfo info(localPath);
    if (programSuffixes.contains(info.suffix(), Qt::CaseInsensitive)) return true;
    return info.exists() && !info.isDir() && info.isExecutable();
}

} // namespace

LinkAction ClassifyLinkTarget(const QString& target, QUrl* url) {
    const QString t = target.trimmed();
    if (t.isEmpty()) return LinkAction::None;
    // A scheme has at least two letters, so that "C:\..." stays a path.
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = schemePattern.match(t);
    QUrl u;
    QString scheme;
    if (m.hasMatch()) {
        u = QUrl(t, QUrl::TolerantMode);
        scheme = m.captured(1).toLower();
    } else {
        u = QUrl::fromLocalFile(t);
        scheme = QStringLiteral("file");
    }
    if (!u.isValid()) return LinkAction::Refuse;
    if (url) *url = u;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return LinkAction::Open;
    if (scheme == QLatin1String("file")) {
        // The host of a file link is no part of the path on this machine: "file://localhost/bin/sh"
        // names /bin/sh. A file on another machine cannot be checked, so it is not opened.
        const QString host = u.host().toLower();
        if (!host.isEmpty() && host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") &&
            host != QLatin1String("::1") && host != QLatin1String("[::1]") &&
            host != QSysInfo::machineHostName().toLower())
            return LinkAction::Refuse;
        if (IsProgramFile(u.path())) return LinkAction::Refuse;
    }
    return LinkAction::Ask;
}
