#include "profile.h"

#include "safefile.h"

#include <QAtomicInt>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using KeyMap = QMap<QString, QVariant>;

// A name beside the file that no other call of this process uses.
QString sideName(const QString& path, const char* purpose) {
    static QAtomicInt counter;
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::fromLatin1(purpose) + QLatin1Char('.') + QString::number(::getpid()) + QLatin1Char('-') +
           QString::number(counter.fetchAndAddRelaxed(1));
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool linkFile(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What the INI file under the path holds, parsed as Qt parses it. The settings object of the
// path itself cannot tell: Qt keeps one parsed copy per file name and believes its own write,
// so the file is read under a second name, a link where the file system has them.
bool readBack(const QString& path, KeyMap* pKeys) {
    pKeys->clear();
    if (!QFileInfo::exists(path)) return true;
    QTemporaryDir scratch;
    QString other = sideName(path, "check");
    if (!linkFile(path, other)) {
        QByteArray bytes;
        if (!scratch.isValid() || readFileSafely(path, &bytes, kMaxDocumentBytes) != SafeReadResult::Ok)
            return false;
        other = scratch.filePath(QStringLiteral("check.ini"));
        if (!writeFileSafely(other, bytes)) return false;
    }
    bool ok = false;
    {
        const QSettings file(other, QSettings::IniFormat);
        ok = file.status() == QSettings::NoError;
        for (const QString& k : file.allKeys())
            pKeys->insert(k, file.value(k));
    }
    QFile::remove(other);
    return ok;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a == b) return true;
    if (a.userType() == QMetaType::QString && !a.toString().isValidUtf16())
        // Broken surrogate pairs have no UTF-8: Qt writes a replacement in their place, or
        // nothing, and the text that comes back cannot be foretold.
        return b.userType() == QMetaType::QString;
    // A number or flag set by a caller comes back from the file as its text.
    return a.userType() != b.userType() && a.toString() == b.toString();
}

// Qt's own sync writes the INI file through QSaveFile, whose commit on Qt 6.4 reports success
// when the write held back in its buffer failed: on a full disk the old file would be replaced
// by a short or empty one. So every sync keeps the old file under a second name, reads back
// what Qt wrote, and puts the old file back unless the new one holds every value. The text of
// the file stays Qt's own.
class SafeSettings : public QSettings {
public:
    using QSettings::QSettings;
    ~SafeSettings() override {
        // Nothing is pending after this, so QSettings writes nothing more on its own.
        syncSafely(false);
    }
    SafeSettings(const SafeSettings&) = delete;
    SafeSettings& operator=(const SafeSettings&) = delete;

    // False when the file could not be written; the old file is then as it was. With
    // bKeepChanges the values not written stay pending for the next try.
    bool syncSafely(bool bKeepChanges);

    // Qt's own status keeps its first error for good, so the program goes by the last write.
    bool failed() const { return m_bFailed; }

protected:
    bool event(QEvent* e) override {
        // The write QSettings defers to the event loop goes the same safe way.
        if (e->type() != QEvent::UpdateRequest) return QSettings::event(e);
        if (m_bSkipUpdate) {
            // Posted by putting back the values a failed write lost: trying again at once
            // would fail again at once. The next flush or the end of the program tries again.
            m_bSkipUpdate = false;
            return true;
        }
        syncSafely(true);
        return true;
    }

private:
    bool m_bFailed = false;
    bool m_bSkipUpdate = false;
};

bool SafeSettings::syncSafely(bool bKeepChanges) {
    const QString path = fileName();
    KeyMap wanted;
    for (const QString& k : allKeys())
        wanted.insert(k, value(k));

    // The old file under a second name: a link needs no room on a full disk; without links,
    // its bytes are kept in memory.
    const bool existed = QFileInfo(path).isFile();
    QString kept;
    QByteArray oldBytes;
    if (existed) {
        kept = sideName(path, "keep");
        if (!linkFile(path, kept)) {
            kept.clear();
            if (readFileSafely(path, &oldBytes, kMaxDocumentBytes) != SafeReadResult::Ok) {
                m_bFailed = true;
                return false;
            }
        }
    }

    sync();
    KeyMap written;
    bool ok = readBack(path, &written);
    if (ok) {
        wanted.clear();
        for (const QString& k : allKeys())
            wanted.insert(k, value(k));
        ok = written.size() == wanted.size();
        for (auto it = wanted.cbegin(); ok && it != wanted.cend(); ++it)
            ok = written.contains(it.key()) && sameValue(it.value(), written.value(it.key()));
    }
    // Where Qt saw its failure, it left the old file in place and keeps the changes itself.
    bool replaced = QFileInfo::exists(path);
    if (existed && !kept.isEmpty())
        replaced = !sameFile(path, kept);
    else if (existed) {
        QByteArray now;
        replaced = readFileSafely(path, &now, kMaxDocumentBytes) != SafeReadResult::Ok || now != oldBytes;
    }

    if (!ok && replaced) {
        // Qt believes its write: the old file goes back in place.
        if (!kept.isEmpty())
            ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData());
        else if (existed)
            writeFileSafely(path, oldBytes);
        else
            QFile::remove(path);
        if (bKeepChanges) {
            // Qt counts the values as written. Read again, the old file is what Qt holds; the
            // values set again and removed again are written at the next try.
            sync();
            for (const QString& k : allKeys())
                if (!wanted.contains(k)) remove(k);
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
                setValue(it.key(), it.value());
            m_bSkipUpdate = true;
        }
    }
    if (!kept.isEmpty()) QFile::remove(kept);
    m_bFailed = !ok;
    return ok;
}

std::unique_ptr<SafeSettings>& instance() {
    // The last write, as the program ends, reads the file back through Qt's cache of settings
    // files, which Qt makes with its first settings object. Made first, the cache is destroyed
    // after this pointer.
    static std::unique_ptr<SafeSettings> s = [] {
        const QSettings first(QStringLiteral("/dev/null"), QSettings::IniFormat);
        return std::unique_ptr<SafeSettings>();
    }();
    return s;
}

QString& overridePath() {
    static QString path;
    return path;
}

QString key(const QString& section, const QString& value) {
    return value.isEmpty() ? section : section + QLatin1Char('/') + value;
}

SafeSettings& safeSettings() {
    auto& s = instance();
    if (!s) {
        if (overridePath().isEmpty())
            s = std::make_unique<SafeSettings>(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("Norvello"), QStringLiteral("Tavrin Desk"));
        else
            s = std::make_unique<SafeSettings>(overridePath(), QSettings::IniFormat);
    }
    return *s;
}

bool written() {
    return !safeSettings().failed();
}

} // namespace

namespace Profile {

QSettings& settings() {
    return safeSettings();
}

void setFileName(const QString& path) {
    // The settings object writes what is pending as it goes.
    instance().reset();
    overridePath() = path;
}
QString fileName() {
    return settings().fileName();
}

bool contains(const QString& section, const QString& value) {
    return settings().contains(key(section, value));
}

std::uint32_t getDword(const QString& section, const QString& value, std::uint32_t def) {
    const QVariant v = settings().value(key(section, value));
    if (!v.isValid()) return def;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < -2147483648LL || n > 4294967295LL) return def;
    return static_cast<std::uint32_t>(n);
}

int getInt(const QString& section, const QString& value, int def) {
    return static_cast<int>(getDword(section, value, static_cast<std::uint32_t>(def)));
}

QString getString(const QString& section, const QString& value, const QString& def) {
    const QVariant v = settings().value(key(section, value));
    if (!v.isValid() || v.userType() == QMetaType::QStringList) return def;
    return v.toString();
}

QByteArray getBinary(const QString& section, const QString& value) {
    const QVariant v = settings().value(key(section, value));
    if (v.userType() == QMetaType::QByteArray) return v.toByteArray();
    return QByteArray();
}

bool writeInt(const QString& section, const QString& value, int n) {
    settings().setValue(key(section, value), QString::number(n));
    return written();
}

bool writeString(const QString& section, const QString& value, const QString& text) {
    settings().setValue(key(section, value), text);
    return written();
}

bool writeBinary(const QString& section, const QString& value, const QByteArray& bytes) {
    settings().setValue(key(section, value), bytes);
    return written();
}

void remove(const QString& section, const QString& value) {
    settings().remove(key(section, value));
}

bool flush() {
    return safeSettings().syncSafely(true);
}

} // namespace Profile
