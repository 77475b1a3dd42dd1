// The native document type on the user's desktop: a shared-mime-info type for "*.td" and a
// desktop entry that opens such files in the program, both in the user's own data folder. They
// are written only when their content differs from what is there; a folder that cannot be written
// leaves things as they are, silently. Nothing is written system-wide, no default the user chose
// is touched, and a program in a temporary or world-writable folder is never registered (anyone
// could put another program in its place).
#pragma once

#include <QByteArray>
#include <QString>

class CFileTypeRegistration {
public:
    static constexpr const char* kMimeType = "application/x-norvello-tddokument";
    static constexpr const char* kDesktopFile = "norvello-tavrin-desk.desktop";
    static constexpr const char* kIconName = "norvello-tavrin-desk";

    // RefusedPath: the program's path needs quotes, which not every opener of the desktop takes.
    enum Result { Written, Unchanged, Refused, RefusedPath, Failed };

    // programPath: the running program; dataHome: the user's data folder (XDG_DATA_HOME).
    CFileTypeRegistration(const QString& programPath, const QString& dataHome);

    Result Register();
    // What the status bar tells the user when the program could not be registered for a reason
    // of its own place; empty when registering went through or failed for no such reason.
    QString RefusalText(Result result) const;

    // The files as they are to be: the type, the desktop entry and the icon.
    QByteArray MimePackage() const;
    QByteArray DesktopEntry() const;
    QString MimePackagePath() const;
    QString DesktopEntryPath() const;
    QString IconPath() const;

    // The Exec value of the desktop entry: the program as one argument, bare where its path needs
    // no quotes, else quoted; then the file.
    static QString ExecValue(const QString& programPath);
    // True when the path is absolute and holds nothing the desktop entry would have to quote or
    // escape (blanks, quotes, shell characters, '%').
    static bool IsLaunchablePath(const QString& programPath);
    // One argument of an Exec value: in double quotes, with '"', '`', '$' and '\' escaped and
    // '%' doubled.
    static QString QuoteExecArgument(const QString& argument);
    // A string value of a desktop entry: backslash, line ends and tabs escaped.
    static QString EscapeDesktopString(const QString& value);
    // True when the program must not be registered: it lies in a temporary folder, or it or a
    // folder above it can be written by anyone.
    static bool IsUnsafeLocation(const QString& programPath);

private:
    QString m_strProgram;
    QString m_strDataHome;
};
