/*
 * Turns the installed font families into the names shown to the user. Bracketed foundry suffixes
 * are stripped, and the plain names are merged into one sorted list. A typed face resolves to the
 * spelling that is installed, or to the system's sans-serif family when it is missing. Weight,
 * slant and width map to a German style name.
 */
#include "fontnames.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

QString PlainFontFamily(const QString& family) {
    const QString name = family.trimmed();
    if (!name.endsWith(QLatin1Char(']'))) return name;
    const qsizetype open = name.lastIndexOf(QLatin1Char('['));
    // A name with no '[' or one that starts with '[' is kept whole, so "[x]" stays "[x]".
    if (open <= 0) return name;
    return name.left(open).trimmed();
}

QStringList PlainFontFamilies() {
    QStringList names;
    for (const QString& family : QFontDatabase::families()) {
        const QString plain = PlainFontFamily(family);
        if (!plain.isEmpty()) names << plain;
    }
    names.sort(Qt::CaseInsensitive);
    // removeDuplicates removes only exact duplicates, and sorting first puts the copies left by
    // stripping next to each other.
    names.removeDuplicates();
    return names;
}

QString InstalledFontFamily(const QString& face) {
    const QString plain = PlainFontFamily(face);
    if (!plain.isEmpty())
        for (const QString& family : PlainFontFamilies())
            if (family.compare(plain, Qt::CaseInsensitive) == 0) return family;
    // The sans-serif family is asked for through QFontInfo, which reports the family actually
    // matched, and is stripped of its foundry too.
    QFont sans(QStringLiteral("Sans Serif"));
    sans.setStyleHint(QFont::SansSerif);
    return PlainFontFamily(QFontInfo(sans).family());
}

QString GermanFontStyleName(int weight, bool italic, bool condensed) {
    struct Step {
        int upTo;
        const char* name;
    };
    static const Step kWeights[] = {{150, "D\u00fcnn"}, {250, "Extraleicht"}, {350, "Leicht"},
                                    {450, ""},          {550, "Mittel"},      {650, "Halbfett"},
                                    {750, "Fett"},      {850, "Extrafett"},   {100000, "Ultrafett"}};
    QStringList parts;
    if (condensed) parts << QStringLiteral("Schmal");
    // The first step whose bound reaches the weight gives the word: 400 adds nothing, so it ends
    // as "Standard", 600 gives "Halbfett", 700 slanted gives "Fett Kursiv", and anything above 850
    // gives "Ultrafett".
    for (const Step& s : kWeights)
        if (weight <= s.upTo) {
            if (*s.name) parts << QString::fromUtf8(s.name);
            break;
        }
    if (italic) parts << QStringLiteral("Kursiv");
    return parts.isEmpty() ? QStringLiteral("Standard") : parts.join(QLatin1Char(' '));
}
