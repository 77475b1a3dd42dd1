// The user's profile: one INI file (organisation "Norvello", application "Tavrin Desk").
// A section of the program becomes an INI group; section and value are joined with "/".
// Every read names its default, so a missing or mistyped value never breaks a caller.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QSettings;

namespace Profile {

// The settings object every read and write goes through.
QSettings& settings();

// Points the profile at another INI file (tests use a temporary folder); an empty path
// returns to the user's own profile. Pending writes of the old file are flushed first.
void setFileName(const QString& path);
QString fileName();

bool contains(const QString& section, const QString& value);

// A 32-bit value as the program stored it. Text that is no whole number in the 32-bit
// range (signed or unsigned) reads as the default.
std::uint32_t getDword(const QString& section, const QString& value, std::uint32_t def);
int getInt(const QString& section, const QString& value, int def);
QString getString(const QString& section, const QString& value, const QString& def = QString());
QByteArray getBinary(const QString& section, const QString& value);

bool writeInt(const QString& section, const QString& value, int n);
bool writeString(const QString& section, const QString& value, const QString& text);
bool writeBinary(const QString& section, const QString& value, const QByteArray& bytes);
void remove(const QString& section, const QString& value = QString());

// Writes everything to disk now; false when the file could not be written (a full disk, say).
// The old file then stays as it was, the changes stay pending for the next flush, and the write
// functions return false until a write succeeds.
bool flush();

} // namespace Profile
