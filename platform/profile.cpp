#include "profile.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> s;
    return s;
}

QString& overridePath() {
    static QString path;
    return path;
}

QString key(const QString& section, const QString& value) {
    return value.isEmpty() ? section : section + QLatin1Char('/') + value;
}

} // namespace

namespace Profile {

QSettings& settings() {
    auto& s = instance();
    if (!s) {
        if (overridePath().isEmpty())
            s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Norvello"), QStringLiteral("Tavrin Desk"));
        else
            s = std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    }
    return *s;
}

void setFileName(const QString& path) {
    auto& s = instance();
    if (s) s->sync();
    s.reset();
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
    return settings().status() == QSettings::NoError;
}

bool writeString(const QString& section, const QString& value, const QString& text) {
    settings().setValue(key(section, value), text);
    return settings().status() == QSettings::NoError;
}

bool writeBinary(const QString& section, const QString& value, const QByteArray& bytes) {
    settings().setValue(key(section, value), bytes);
    return settings().status() == QSettings::NoError;
}

void remove(const QString& section, const QString& value) {
    settings().remove(key(section, value));
}

bool flush() {
    settings().sync();
    return settings().status() == QSettings::NoError;
}

} // namespace Profile
