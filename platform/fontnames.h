// Font names as the user meets them: plain family names without the foundry that fontconfig
// tells apart, German style names, and a face that exists on this system.
#pragma once

#include <QString>
#include <QStringList>

// "Nimbus Sans [urw]" -> "Nimbus Sans": the foundry only tells two installed copies apart.
QString PlainFontFamily(const QString& family);
// The installed families by their plain names, sorted, each once.
QStringList PlainFontFamilies();
// The installed family of that name (spelt as installed); a face that is missing gives the
// system's sans-serif family, so the name shown is the font the text is drawn in.
QString InstalledFontFamily(const QString& face);
// The German name of a style from its weight (100..900), slant and width: "Standard",
// "Fett", "Kursiv", "Fett Kursiv", "Schmal Halbfett"...
QString GermanFontStyleName(int weight, bool italic, bool condensed);
