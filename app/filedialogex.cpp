#include "filedialogex.h"

#include "runners.h"

#include <algorithm>

namespace {

// The filter as the dialog of this toolkit matches it: patterns separated by blanks, and "*"
// for every file (its "*.*" would only match names with a dot).
QString ToolkitFilter(const QString& name, const QString& pattern) {
    QStringList patterns;
    for (QString p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        if (!p.isEmpty()) patterns << p;
    }
    QString label = name;
    const qsizetype open = label.lastIndexOf(QLatin1Char('('));
    if (label.endsWith(QLatin1Char(')')) && open > 0) label = label.left(open).trimmed();
    const QString wanted = QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
    // A name that already shows its patterns in the toolkit's form stays exactly as it is.
    return wanted == name ? name : wanted;
}

} // namespace

CFileDialogEx::CFileDialogEx(bool bOpenFileDialog, const QString& defExt, const QString& fileName,
                             unsigned flags, const QString& filter, QWidget* parent)
    : m_bOpenFileDialog(bOpenFileDialog), m_pParent(parent) {
    m_ofn.strDefExt = defExt;
    m_ofn.strFile = fileName;
    m_ofn.Flags = flags;
    m_ofn.strFilter = filter;
}

QList<QPair<QString, QString>> CFileDialogEx::GetFilters() const {
    QList<QPair<QString, QString>> out;
    const QStringList parts = m_ofn.strFilter.split(QChar(0));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty()) break;
        out.append({parts.at(i), parts.at(i + 1)});
    }
    return out;
}

int CFileDialogEx::DoModal() {
    FileDialogRequest r;
    r.save = !m_bOpenFileDialog;
    r.title = m_ofn.strTitle;
    r.fileName = m_ofn.strFile;
    r.directory = m_ofn.strInitialDir;
    r.defaultSuffix = m_ofn.strDefExt;
    const auto filters = GetFilters();
    for (const auto& f : filters)
        r.filters << ToolkitFilter(f.first, f.second);
    r.selectedFilter = std::clamp(m_ofn.nFilterIndex - 1, 0, std::max<int>(0, int(filters.size()) - 1));
    r.onTypeChange = [this](int filter, const QString& typed) { return OnTypeChange(filter, typed); };
    const FileDialogResult res = GetFileDialogRunner().run(m_pParent, r);
    if (!res.accepted || res.path.isEmpty()) return IDCANCEL;
    m_ofn.strFile = res.path;
    m_ofn.nFilterIndex = res.selectedFilter + 1;
    return IDOK;
}

QString CFileDialogEx::OnTypeChange(int nSelection, const QString& strTyped) const {
    if (nSelection < 0 || nSelection >= m_arrDefExt.size()) return strTyped;
    return ApplyDefaultExtension(strTyped, m_arrDefExt.at(nSelection));
}

QString CFileDialogEx::ApplyDefaultExtension(const QString& strTyped, const QString& strExt) {
    const qsizetype nameStart =
        std::max(strTyped.lastIndexOf(QLatin1Char('/')), strTyped.lastIndexOf(QLatin1Char('\\'))) + 1;
    if (nameStart >= strTyped.size()) return strTyped; // no file name typed yet
    const qsizetype dot = strTyped.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) {
        if (strExt.isEmpty()) return strTyped;
        return strTyped + QLatin1Char('.') + strExt;
    }
    if (dot == nameStart) return strTyped; // ".profile": the dot starts the name
    if (strExt.isEmpty()) return strTyped.left(dot);
    return strTyped.left(dot + 1) + strExt;
}

QString CFileDialogEx::DefaultExtensionOfPattern(const QString& strPattern) {
    if (strPattern.contains(QLatin1Char(';')) || !strPattern.startsWith(QLatin1String("*.")))
        return QString();
    const QString ext = strPattern.mid(2, 3);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ? QString() : ext;
}
