#include "filetyperegistration.h"

#include "safefile.h"
#include "stringtable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The type's name and description.
const QString kProgId = QStringLiteral("Norvello.TDDokument.1");
const QString kDescription = QStringLiteral("Norvello Tavrin Desk Dokument");
constexpr int kIconSize = 64;

QString XmlEscaped(const QString& s) {
    return s.toHtmlEscaped();
}

// The bytes of a file, or nothing when it cannot be read. A pipe or device put in the place of
// one of the files must not hold up the start.
bool ReadAll(const QString& path, QByteArray* out, qint64 nMaxBytes) {
    return readFileSafely(path, out, nMaxBytes) == SafeReadResult::Ok;
}

enum class WriteResult { Unchanged, Written, Failed };

WriteResult WriteIfDifferent(const QString& path, const QByteArray& bytes) {
    QByteArray now;
    if (ReadAll(path, &now, bytes.size()) && now == bytes) return WriteResult::Unchanged;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return WriteResult::Failed;
    return writeFileSafely(path, bytes) ? WriteResult::Written : WriteResult::Failed;
}

QByteArray IconPng() {
    const QImage logo(QStringLiteral(":/res/logo.xpm"));
    if (logo.isNull()) return QByteArray();
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const QImage scaled = logo.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        QPainter p(&icon);
        p.drawImage((kIconSize - scaled.width()) / 2, (kIconSize - scaled.height()) / 2, scaled);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

void RunTool(const QString& name, const QString& folder) {
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty() || !QFileInfo(folder).isDir()) return;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {folder});
    if (!p.waitForFinished(10000)) p.kill();
}

} // namespace

CFileTypeRegistration::CFileTypeRegistration(const QString& programPath, const QString& dataHome)
    : m_strProgram(QFileInfo(programPath).absoluteFilePath()), m_strDataHome(dataHome) {}

QString CFileTypeRegistration::QuoteExecArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
        // A percent sign of the path is no field code.
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
    }
    return out + QLatin1Char('"');
}

QString CFileTypeRegistration::EscapeDesktopString(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool CFileTypeRegistration::IsLaunchablePath(const QString& programPath) {
    if (!programPath.startsWith(QLatin1Char('/'))) return false;
    for (const QChar c : programPath) {
        if (c.unicode() < 0x20 || c.isSpace()) return false;
        if (QStringView(u"\"'\\><~|&;$*?#()`%").contains(c)) return false;
    }
    return true;
}

QString CFileTypeRegistration::ExecValue(const QString& programPath) {
    // A path that needs no quotes goes in bare: the desktop's opener xdg-open takes the first
    // word of the line as the program, quotes and all, and fails on a quoted one.
    if (IsLaunchablePath(programPath)) return programPath + QStringLiteral(" %f");
    return EscapeDesktopString(QuoteExecArgument(programPath) + QStringLiteral(" %f"));
}

bool CFileTypeRegistration::IsUnsafeLocation(const QString& programPath) {
    const QFileInfo program(programPath);
    if (!program.exists()) return true;
    if (program.permissions() & QFileDevice::WriteOther) return true;
    const QString canonical = program.canonicalFilePath();
    for (const QString& temp :
         {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm")}) {
        const QString root = QFileInfo(temp).canonicalFilePath();
        if (!root.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/'))))
            return true;
    }
    for (QDir d = QFileInfo(canonical).dir();;) {
        if (QFileInfo(d.absolutePath()).permissions() & QFileDevice::WriteOther) return true;
        if (d.isRoot() || !d.cdUp()) break;
    }
    return false;
}

QString CFileTypeRegistration::MimePackagePath() const {
    return m_strDataHome + QStringLiteral("/mime/packages/norvello-tavrin-desk.xml");
}

QString CFileTypeRegistration::DesktopEntryPath() const {
    return m_strDataHome + QStringLiteral("/applications/") + QLatin1String(kDesktopFile);
}

QString CFileTypeRegistration::IconPath() const {
    return m_strDataHome +
           QStringLiteral("/icons/hicolor/%1x%1/apps/%2.png").arg(kIconSize).arg(QLatin1String(kIconName));
}

QByteArray CFileTypeRegistration::MimePackage() const {
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <comment xml:lang=\"de\">%2</comment>\n"
                       "    <icon name=\"%3\"/>\n"
                       "    <glob pattern=\"*.td\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(QLatin1String(kMimeType), XmlEscaped(kDescription), QLatin1String(kIconName));
    return xml.toUtf8();
}

QByteArray CFileTypeRegistration::DesktopEntry() const {
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n"
                       "Name=%1\n"
                       "Comment=%2\n"
                       "Exec=%3\n"
                       "Icon=%4\n"
                       "MimeType=%5;\n"
                       "Terminal=false\n"
                       "Categories=Office;WordProcessor;\n"
                       "X-Norvello-ProgID=%6\n")
            .arg(EscapeDesktopString(LoadStringResource(57344)), EscapeDesktopString(kDescription),
                 ExecValue(m_strProgram), QLatin1String(kIconName), QLatin1String(kMimeType),
                 EscapeDesktopString(kProgId));
    return entry.toUtf8();
}

QString CFileTypeRegistration::RefusalText(Result result) const {
    const QString start =
        QStringLiteral("Tavrin-Desk-Dokumente (.td) werden nicht mit dem Programm verkn\u00FCpft: ");
    if (result == RefusedPath)
        return start + QStringLiteral("der Pfad des Programms enth\u00E4lt Leer- oder Sonderzeichen, mit "
                                      "denen der Desktop es nicht starten kann.");
    if (result == Refused && !m_strDataHome.isEmpty() && IsUnsafeLocation(m_strProgram))
        return start + QStringLiteral("das Programm liegt in einem tempor\u00E4ren Ordner oder in einem "
                                      "Ordner, in den jeder schreiben darf.");
    return QString();
}

CFileTypeRegistration::Result CFileTypeRegistration::Register() {
    if (m_strDataHome.isEmpty() || IsUnsafeLocation(m_strProgram)) return Refused;
    // A program whose path needs quotes cannot be started by every opener of the desktop (xdg-open
    // takes no quotes, GIO finds no program behind a doubled '%'): an entry that only some
    // openers start would make opening a document fail in the others.
    if (!IsLaunchablePath(m_strProgram)) return RefusedPath;
    bool written = false;
    // Each file stands alone; one that fails does not keep the others from being brought up to date.
    bool failed = false;
    const QByteArray icon = IconPng();
    const std::pair<QString, QByteArray> files[] = {
        {MimePackagePath(), MimePackage()}, {IconPath(), icon}, {DesktopEntryPath(), DesktopEntry()}};
    bool mimeChanged = false;
    for (const auto& [path, bytes] : files) {
        if (bytes.isEmpty()) continue;
        switch (WriteIfDifferent(path, bytes)) {
        case WriteResult::Written:
            written = true;
            if (path == MimePackagePath()) mimeChanged = true;
            break;
        case WriteResult::Failed:
            failed = true;
            break;
        case WriteResult::Unchanged:
            break;
        }
    }
    // The desktop reads types and their programs from compiled databases: they are rebuilt for
    // the user's folders only, and only with tools that are there.
    if (mimeChanged) RunTool(QStringLiteral("update-mime-database"), m_strDataHome + QStringLiteral("/mime"));
    if (written)
        RunTool(QStringLiteral("update-desktop-database"), m_strDataHome + QStringLiteral("/applications"));
    if (failed) return Failed;
    return written ? Written : Unchanged;
}
