// The program's open and save dialog. Its file-name field follows the file type the user
// picks: choosing another type replaces the extension of the typed name with that type's
// default extension (or removes it for a type without one).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Options of a file dialog, with the values the program combines.
enum FileDialogFlags : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,
    OFN_ENABLESIZING = 0x800000,
};

class CFileDialogEx {
public:
    // The dialog's settings as the caller prepares them. The filter holds name and pattern
    // pairs, each part followed by a zero character; the filter index counts from 1.
    struct OpenFileName {
        QString strFilter;
        int nFilterIndex = 1;
        QString strFile;
        QString strTitle;
        QString strDefExt;
        // The folder the dialog shows first; empty leaves it to the toolkit.
        QString strInitialDir;
        unsigned Flags = 0;
    };

    CFileDialogEx(bool bOpenFileDialog, const QString& defExt = QString(),
                  const QString& fileName = QString(),
                  unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = QString(),
                  QWidget* parent = nullptr);

    // Runs the dialog through the file-dialog runner: IDOK with the chosen path and filter
    // in m_ofn, else IDCANCEL.
    int DoModal();
    QString GetPathName() const { return m_ofn.strFile; }

    // The filters as (name, pattern) pairs, in order.
    QList<QPair<QString, QString>> GetFilters() const;

    // The user picked filter nSelection (0-based): the new text of the file-name field, or
    // the typed text unchanged.
    QString OnTypeChange(int nSelection, const QString& strTyped) const;

    // The rule behind OnTypeChange. Only the file name is looked at, never the folders before
    // it: a folder whose name has a dot must not be cut. A name that starts with its only dot
    // (".profile") and a text that names no file at all stay as they are.
    static QString ApplyDefaultExtension(const QString& strTyped, const QString& strExt);

    // The default extension of a filter pattern: "*.rtf" gives "rtf"; a pattern that lists
    // several types or matches every file has none.
    static QString DefaultExtensionOfPattern(const QString& strPattern);

    OpenFileName m_ofn;
    // One default extension per filter, without the dot; empty for a filter without one.
    QStringList m_arrDefExt;

private:
    bool m_bOpenFileDialog;
    QWidget* m_pParent;
};
