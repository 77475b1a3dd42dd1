/*
 * Maps numeric resource ids to German interface text held in two static tables: plain strings such
 * as dialog titles, file filters, messages, color names and status-bar texts, and commands that
 * carry a menu caption and a prompt. Each table is turned into a hash on its first lookup and only
 * read after that, so the functions share no changing state and need no order of calls.
 * LoadStringResource looks in the string table first and then falls back to a command's prompt.
 * The command functions split that prompt or read the caption, and ShortcutFromMenuText turns a
 * caption's key part into English key names. FormatString fills printf-style placeholders with
 * strings the caller has already formatted.
 */
#include "stringtable.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// One plain string; the id is the key that LoadStringResource looks up. An id that also appears in
// kCommands is always answered from this table, because strings() is searched first.
struct StringEntry {
    int id;
    // A null-terminated UTF-16 literal, read up to its terminator by QString::fromUtf16. It lives
    // in static storage, so it stays valid for the whole run.
    const char16_t* text;
};

// Strings of the program and of the framework, by resource id.
const StringEntry kStrings[] = {
    {128, u"Norvello Tavrin Desk\n\nTavrin\nNorvello Tavrin Desk Dokument (*.td)\n.td\nNorvello.TDDokument\n"
          u"Norvello Tavrin Desk Dokument"},
    {192, u"Spalten ausw\u00e4hlen"},
    {2000, u"Werkzeugleiste"},
    {2001, u"\u00d6ffne Datenbank \"%s\"."},
    {2002, u"Rich Text Format (*.rtf)"},
    {2003, u"*.rtf"},
    {2004, u"Textdatei (*.txt)"},
    {2005, u"*.txt"},
    {2006, u"Alle Dateien (*.*)"},
    {2007, u"*.*"},
    {2008, u"Tavrin Desk Datei (*.td)"},
    {2009, u"*.td"},
    {2010, u"Alle Tavrin-Desk-Dokumente (*.td; *.rtf; *.txt)"},
    {2011, u"*.td;*.rtf;*.txt"},
    {2020, u"Seite %ld von %ld"},
    {2021, u"Ze %ld, Sp %ld"},
    {2110, u"Ja"},
    {2111, u"Nein"},
    {2117, u"Textfarbe"},
    {2121, u"Hintergrundfarbe Text"},
    {2125, u"Farbe Unterstrich"},
    {2132, u"Hintergrundfarbe Absatz"},
    {2135, u"Alle"},
    {2138, u"Abbrechen"},
    {2141, u"Abbrechen"},
    {9162, u"Neues Men\u00fc"},
    {9169, u"Alle Befehle"},
    {9174, u"Integrierte Men\u00fcs"},
    {10026, u"Norvello Tavrin Desk"},
    {10033, u"%s, %ld Punkt, %s"},
    {10034, u"Unterstrichen"},
    {10035, u"Durchgestrichen"},
    {10054, u"Lade Norvello"},
    {10056, u"Men\u00fcleiste"},
    {10057, u"Vorangehende Worte"},
    {10058, u"Nachfolgende Worte"},
    {10059, u"\u00c4hnliche Worte"},
    {10060, u"Speicher belegt"},
    {10061, u"Formatierungsleiste"},
    {10062, u"Rechtschreibkorrektur"},
    {10063, u"Wort"},
    {10064, u"Position"},
    {10065, u"Anzahl"},
    {10066, u"Filter"},
    {10067, u"Benutzerw\u00f6rterbuch (*.txt)|*.txt|Alle Dateien (*.*)|*.*||"},
    {10068, u"Benutzerw\u00f6rterbuch speichern unter"},
    {10069, u"Das Benutzerw\u00f6rterbuch konnte nicht erstellt werden."},
    {10070, u"Zeile"},
    {10071, u"Spalte"},
    {10072, u"Rahmen"},
    {10073,
     u"Dr\u00fccken Sie die ESC-Taste (eventuell auch mehrmals), um die automatische Worterg\u00e4nzung "
     u"wieder r\u00fcckg\u00e4ngig zu machen."},
    {10076, u"Benutzerw\u00f6rterbuch ausw\u00e4hlen"},
    {10077, u"&Ignorieren  (Entf)"},
    {10078, u"Zeichen"},
    {10079, u"Aktionen"},
    {10080, u"Datei \u00f6ffnen"},
    {10081, u"Suchen"},
    {10082, u"Ersetzen"},
    {10083, u"M\u00f6chten Sie folgenden Text ersetzen?"},
    {10084, u"Alt:   %s\nNeu: %s"},
    {10085, u"Der Suchbegriff wurde nicht gefunden."},
    {10086, u"Es wurden %ld Textstellen ersetzt."},
    {32782, u"Schwarz"},
    {32783, u"Hellbraun"},
    {32784, u"Gr\u00fcn"},
    {32785, u"Olivgr\u00fcn"},
    {32786, u"Marineblau"},
    {32787, u"Purpurrot"},
    {32788, u"Blaugr\u00fcn"},
    {32789, u"Grau"},
    {32790, u"Silber"},
    {32791, u"Rot"},
    {32792, u"Hellgr\u00fcn"},
    {32793, u"Gelb"},
    {32794, u"Blau"},
    {32795, u"Fuchsie"},
    {32796, u"Aquamarin"},
    {32797, u"Wei\u00df"},
    {57344, u"Norvello Tavrin Desk"},
    {57345, u"Bereit"},
    {59137, u"UF"},
    {59138, u"NUM"},
    {59140, u"\u00dcB"},
    {59142, u"Seite 00000 von 00000"},
    {59143, u"Ze 00000, Sp 000"},
    {59144, u"AUTO"},
    {61440, u"\u00d6ffnen"},
    {61441, u"Speichern unter"},
    // Framework messages.
    {61700, u"\u00c4nderungen in %s speichern?"},
    {61701, u"Unbenannt"},
    {61702, u"Die Datei %s konnte nicht ge\u00f6ffnet werden."},
    {61703, u"Die Datei %s konnte nicht gespeichert werden."},
    {61712, u"Geben Sie eine ganze Zahl ein."},
};

// One command: a caption for menus and a prompt for the status bar and tooltips. CommandPrompt,
// CommandTitle and CommandMenuText read these fields, and LoadStringResource falls back to them.
struct CommandEntry {
    int id;
    const char16_t* menu;   // menu caption; empty when the command has none
    // Only the first newline counts. CommandPrompt returns the text before it and CommandTitle the
    // text after it. A prompt with no newline is all status text and has an empty title.
    const char16_t* prompt; // status prompt, "\n", tooltip title
};

// The order of entries follows the menus and does not affect lookup, which goes by id through
// commands(). A caption's text after a tab names the shortcut that ShortcutFromMenuText extracts.
const CommandEntry kCommands[] = {
    // File
    {57600, u"&Neu\tStrg+N", u"Erstellt ein neues Dokument.\nNeu"},
    {57601, u"\u00d6&ffnen...\tStrg+O", u"\u00d6ffnet ein vorhandenes Dokument.\n\u00d6ffnen"},
    {57603, u"S&peichern\tStrg+S", u"Speichert das aktive Dokument.\nSpeichern"},
    {57604, u"Speichern &unter...",
     u"Speichert das aktive Dokument unter einem neuen Namen.\nSpeichern unter"},
    {32800, u"Seite ein&richten...",
     u"\u00c4ndert die Seitenr\u00e4nder, das Papierformat und die Ausrichtung.\n"
     u"Seite einrichten"},
    {53717, u"Druck&vorschau", u"Zeigt das Dokument so an, wie es gedruckt wird.\nDruckvorschau"},
    {53643, u"&Drucken...\tStrg+P", u"Druckt das aktive Dokument.\nDrucken"},
    {57665, u"&Beenden",
     u"Beendet die Anwendung und fragt, ob ge\u00e4nderte Dokumente gespeichert werden sollen.\n"
     u"Beenden"},
    {57616, u"Letzte Datei", u"\u00d6ffnet dieses Dokument."},
    // Edit
    {53638, u"&R\u00fcckg\u00e4ngig\tStrg+Z",
     u"Macht die letzte Aktion r\u00fcckg\u00e4ngig.\nR\u00fcckg\u00e4ngig"},
    {53727, u"&Wiederherstellen\tStrg+Y",
     u"Stellt die zuletzt r\u00fcckg\u00e4ngig gemachte Aktion wieder her.\n"
     u"Wiederherstellen"},
    {53628, u"&Ausschneiden\tStrg+X",
     u"Schneidet die Markierung aus und legt sie in die Zwischenablage.\n"
     u"Ausschneiden"},
    {53629, u"K&opieren\tStrg+C", u"Kopiert die Markierung in die Zwischenablage.\nKopieren"},
    {53630, u"E&inf\u00fcgen\tStrg+V", u"F\u00fcgt den Inhalt der Zwischenablage ein.\nEinf\u00fcgen"},
    {53631, u"In&halte einf\u00fcgen...",
     u"F\u00fcgt den Inhalt der Zwischenablage in einem w\u00e4hlbaren Format "
     u"ein.\nInhalte einf\u00fcgen"},
    {53625, u"Alles &markieren\tStrg+A", u"Markiert den ganzen Text.\nAlles markieren"},
    {53633, u"&Suchen...\tStrg+F", u"Sucht nach Text.\nSuchen"},
    {53634, u"&Weitersuchen\tF3", u"Sucht die n\u00e4chste Fundstelle.\nWeitersuchen"},
    {53636, u"&Ersetzen...\tStrg+H", u"Ersetzt Text durch anderen Text.\nErsetzen"},
    // View
    {32820, u"Seiten&layout", u"Zeigt das Dokument in Seiten.\nSeitenlayout"},
    {32821, u"&Entwurf", u"Zeigt das Dokument als Entwurf.\nEntwurf"},
    {32822, u"&Passend", u"Bricht den Text am Fensterrand um.\nPassend"},
    {32823, u"&Lineal", u"Blendet das Lineal ein oder aus.\nLineal"},
    {53692, u"&Absatzmarken", u"Zeigt die Absatzmarken an.\nAbsatzmarken"},
    {53686, u"&Verborgenen Text anzeigen", u"Zeigt verborgenen Text an.\nVerborgener Text"},
    {53748, u"&Feldnamen anzeigen", u"Zeigt die Namen der Felder an.\nFeldnamen"},
    {53676, u"&Kopf- und Fu\u00dfzeile anzeigen",
     u"Zeigt Kopf- und Fu\u00dfzeilen an.\nKopf- und Fu\u00dfzeile"},
    {53677, u"Kopf- und Fu\u00dfzeile &bearbeiten",
     u"Bearbeitet die Kopf- und Fu\u00dfzeile der Seite mit der Einf\u00fcgemarke.\n"
     u"Kopf- und Fu\u00dfzeile bearbeiten"},
    {53722, u"F&u\u00dfnoten anzeigen", u"Zeigt die Fu\u00dfnoten unten auf den Seiten an.\nFu\u00dfnoten"},
    {53789, u"Endno&ten anzeigen", u"Zeigt die Endnoten nach dem Text an.\nEndnoten"},
    {32815, u"&Zoom", u"Vergr\u00f6\u00dfert oder verkleinert die Darstellung.\nZoomfaktor"},
    {32816, u"&Gr\u00f6\u00dfer zoomen", u"Vergr\u00f6\u00dfert die Darstellung.\nGr\u00f6\u00dfer zoomen"},
    {32817, u"&Kleiner zoomen", u"Verkleinert die Darstellung.\nKleiner zoomen"},
    {32835, u"&Vorangehende Worte", u"Blendet die vorangehenden Worte ein oder aus.\nVorangehende Worte"},
    {32836, u"&Nachfolgende Worte", u"Blendet die nachfolgenden Worte ein oder aus.\nNachfolgende Worte"},
    {32837, u"&\u00c4hnliche Worte", u"Blendet die \u00e4hnlichen Worte ein oder aus.\n\u00c4hnliche Worte"},
    {32832, u"&Rechtschreibkorrektur",
     u"Blendet die Rechtschreibkorrektur ein oder aus.\nRechtschreibkorrektur"},
    {32842, u"&Aktionsleiste", u"Blendet die Aktionsleiste ein oder aus.\nAktionsleiste"},
    {32811, u"&Office-Look", u"Wechselt zwischen den zwei Darstellungen der Oberfl\u00e4che.\nOffice-Look"},
    {32812, u"S&kinning", u"Schaltet die Skins ein oder aus.\nSkinning"},
    // Insert
    {53670, u"&Seitenumbruch", u"F\u00fcgt einen Seitenumbruch ein.\nSeitenumbruch"},
    {53672, u"Abschnitts&wechsel", u"F\u00fcgt einen Abschnittswechsel ein.\nAbschnittswechsel"},
    {53675, u"S&paltenumbruch", u"F\u00fcgt einen Spaltenumbruch ein.\nSpaltenumbruch"},
    {53632, u"&Bild...", u"F\u00fcgt ein Bild aus einer Datei ein.\nBild"},
    {53759, u"&Hyperlink...", u"F\u00fcgt einen Hyperlink ein.\nHyperlink"},
    {53752, u"Seiten&zahl", u"F\u00fcgt die Seitenzahl ein.\nSeitenzahl"},
    {53753, u"Seiten&anzahl", u"F\u00fcgt die Anzahl der Seiten ein.\nSeitenanzahl"},
    {53754, u"&Datum und Uhrzeit", u"F\u00fcgt Datum und Uhrzeit ein.\nDatum und Uhrzeit"},
    {53756, u"Gesch\u00fctztes &Leerzeichen",
     u"F\u00fcgt ein gesch\u00fctztes Leerzeichen ein.\n"
     u"Gesch\u00fctztes Leerzeichen"},
    {53757, u"Gesch\u00fctzter Binde&strich",
     u"F\u00fcgt einen gesch\u00fctzten Bindestrich ein.\n"
     u"Gesch\u00fctzter Bindestrich"},
    {53758, u"Bedingter &Trennstrich", u"F\u00fcgt einen bedingten Trennstrich ein.\nBedingter Trennstrich"},
    {53783, u"&Fu\u00dfnote", u"F\u00fcgt eine Fu\u00dfnote ein.\nFu\u00dfnote"},
    {53784, u"&Endnote", u"F\u00fcgt eine Endnote ein.\nEndnote"},
    {53785, u"&Kopfzeile der ersten Seite",
     u"Gibt der ersten Seite eine eigene Kopfzeile.\nKopfzeile erste Seite"},
    {53786, u"Kopfzeile der ersten Seite l\u00f6s&chen",
     u"Entfernt die eigene Kopfzeile der ersten Seite.\nKopfzeile erste Seite l\u00f6schen"},
    {53787, u"F&u\u00dfzeile der ersten Seite",
     u"Gibt der ersten Seite eine eigene Fu\u00dfzeile.\nFu\u00dfzeile erste Seite"},
    {53788, u"Fu\u00dfzeile der ersten Seite l&\u00f6schen",
     u"Entfernt die eigene Fu\u00dfzeile der ersten Seite.\nFu\u00dfzeile erste Seite l\u00f6schen"},
    {53718, u"Te&xtrahmen", u"F\u00fcgt einen Textrahmen ein.\nTextrahmen"},
    {53726, u"&Zeichnung", u"F\u00fcgt eine Zeichnung ein.\nZeichnung"},
    // Format
    {32833, u"&Schriftart...", u"\u00c4ndert die Schriftart der Markierung.\nSchriftart"},
    {32818, u"Schriftart", u"\u00c4ndert die Schriftart.\nSchriftart"},
    {32819, u"Schriftgr\u00f6\u00dfe", u"\u00c4ndert die Schriftgr\u00f6\u00dfe.\nSchriftgr\u00f6\u00dfe"},
    {53648, u"&Fett", u"Formatiert die Markierung fett.\nFett"},
    {53650, u"&Kursiv", u"Formatiert die Markierung kursiv.\nKursiv"},
    {53649, u"&Unterstrichen", u"Unterstreicht die Markierung.\nUnterstrichen"},
    {53688, u"&Doppelt unterstrichen", u"Unterstreicht die Markierung doppelt.\nDoppelt unterstrichen"},
    {53651, u"Durch&gestrichen", u"Streicht die Markierung durch.\nDurchgestrichen"},
    {53652, u"&Hochgestellt", u"Stellt die Markierung hoch.\nHochgestellt"},
    {53653, u"&Tiefgestellt", u"Stellt die Markierung tief.\nTiefgestellt"},
    {53745, u"&Gro\u00dfbuchstaben", u"Zeigt die Markierung in Gro\u00dfbuchstaben.\nGro\u00dfbuchstaben"},
    {53746, u"Kapit\u00e4&lchen", u"Zeigt die Markierung in Kapit\u00e4lchen.\nKapit\u00e4lchen"},
    {53687, u"&Verborgen", u"Verbirgt die Markierung.\nVerborgen"},
    {53689, u"Gesch\u00fct&zt", u"Sch\u00fctzt die Markierung vor \u00c4nderungen.\nGesch\u00fctzt"},
    {53647, u"Zeichenformat &zur\u00fccksetzen",
     u"Setzt das Zeichenformat zur\u00fcck.\nZeichenformat "
     u"zur\u00fccksetzen"},
    {53760, u"&Linksb\u00fcndig", u"Richtet den Absatz links aus.\nLinksb\u00fcndig"},
    {53657, u"&Zentriert", u"Zentriert den Absatz.\nZentriert"},
    {53658, u"&Rechtsb\u00fcndig", u"Richtet den Absatz rechts aus.\nRechtsb\u00fcndig"},
    {53663, u"&Blocksatz", u"Richtet den Absatz im Blocksatz aus.\nBlocksatz"},
    {53661, u"&Doppelter Zeilenabstand", u"Setzt doppelten Zeilenabstand.\nDoppelter Zeilenabstand"},
    {53767, u"Zeilen&abstand...", u"\u00c4ndert den Zeilenabstand.\nZeilenabstand"},
    {53662, u"&H\u00e4ngender Einzug", u"Setzt einen h\u00e4ngenden Einzug.\nH\u00e4ngender Einzug"},
    {53659, u"Einzug &links vergr\u00f6\u00dfern",
     u"Vergr\u00f6\u00dfert den linken Einzug.\nEinzug links "
     u"vergr\u00f6\u00dfern"},
    {53761, u"Einzug links &verkleinern", u"Verkleinert den linken Einzug.\nEinzug links verkleinern"},
    {53660, u"Einzug &rechts vergr\u00f6\u00dfern",
     u"Vergr\u00f6\u00dfert den rechten Einzug.\nEinzug rechts "
     u"vergr\u00f6\u00dfern"},
    {53762, u"Einzug rechts ver&kleinern", u"Verkleinert den rechten Einzug.\nEinzug rechts verkleinern"},
    {53770, u"Tabulator &setzen...", u"Setzt einen Tabulator.\nTabulator setzen"},
    {53666, u"Tabulator &l\u00f6schen...", u"L\u00f6scht einen Tabulator.\nTabulator l\u00f6schen"},
    {53667, u"&Alle Tabulatoren l\u00f6schen",
     u"L\u00f6scht alle Tabulatoren.\nAlle Tabulatoren l\u00f6schen"},
    {53763, u"&Aufz\u00e4hlungszeichen", u"Setzt Aufz\u00e4hlungszeichen.\nAufz\u00e4hlungszeichen"},
    {53764, u"&Nummerierung", u"Nummeriert die Abs\u00e4tze.\nNummerierung"},
    {53691, u"Rahmen und &Schattierung...",
     u"\u00c4ndert Rahmen und Schattierung des Absatzes.\n"
     u"Rahmen und Schattierung"},
    {53656, u"Absatzformat zur\u00fccksetzen",
     u"Setzt das Absatzformat zur\u00fcck.\nAbsatzformat "
     u"zur\u00fccksetzen"},
    {53673, u"A&bschnitt einrichten...", u"\u00c4ndert die Einstellungen des Abschnitts.\nAbschnitt"},
    {32840, u"&Spalten", u"Legt die Anzahl der Spalten fest.\nAnzahl Spalten ausw\u00e4hlen"},
    {32806, u"&Gro\u00dfschreiben\tStrg+G", u"Schreibt das Wort gro\u00df.\nGro\u00dfschreiben"},
    {32808, u"&Kleinschreiben\tStrg+K", u"Schreibt das Wort klein.\nKleinschreiben"},
    {32809, u"&Blockschrift\tStrg+M", u"Schreibt das Wort in Blockschrift.\nBlockschrift"},
    {32841, u"A&utom. Gro\u00df-/Kleinschreibung\tF4",
     u"Passt die Gro\u00df- und Kleinschreibung an.\n"
     u"Autom. Gro\u00df-/Kleinschreibung"},
    {2114, u"&Textfarbe", u"\u00c4ndert die Textfarbe.\nTextfarbe"},
    {2118, u"&Hintergrundfarbe", u"\u00c4ndert die Hintergrundfarbe des Textes.\nHintergrundfarbe Text"},
    {2122, u"Farbe &Unterstrich", u"\u00c4ndert die Farbe der Unterstreichung.\nFarbe Unterstrich"},
    {2129, u"&Hintergrundfarbe", u"\u00c4ndert die Hintergrundfarbe des Absatzes.\nHintergrundfarbe Absatz"},
    {2126, u"Automatisch", u"Setzt die automatische Textfarbe.\nAutomatisch"},
    {2127, u"Keine", u"Entfernt die Hintergrundfarbe des Textes.\nKeine"},
    {2128, u"Automatisch", u"Setzt die automatische Farbe der Unterstreichung.\nAutomatisch"},
    {2133, u"Keine", u"Entfernt die Hintergrundfarbe des Absatzes.\nKeine"},
    {2115, u"Weitere Farben...", u"W\u00e4hlt eine weitere Textfarbe.\nWeitere Farben"},
    {2119, u"Weitere Farben...", u"W\u00e4hlt eine weitere Hintergrundfarbe des Textes.\nWeitere Farben"},
    {2123, u"Weitere Farben...", u"W\u00e4hlt eine weitere Farbe der Unterstreichung.\nWeitere Farben"},
    {2130, u"Weitere Farben...", u"W\u00e4hlt eine weitere Hintergrundfarbe des Absatzes.\nWeitere Farben"},
    {2138, u"Abbrechen", u"Schlie\u00dft die Auswahl, ohne etwas einzuf\u00fcgen.\nAbbrechen"},
    {2141, u"Abbrechen", u"Schlie\u00dft die Auswahl, ohne etwas zu \u00e4ndern.\nAbbrechen"},
    // Table
    {32839, u"Tabelle &einf\u00fcgen", u"F\u00fcgt eine Tabelle ein.\nTabelle einf\u00fcgen"},
    {53694, u"&Tabelle einf\u00fcgen...", u"F\u00fcgt eine Tabelle ein.\nTabelle einf\u00fcgen"},
    {53695, u"&Zeile einf\u00fcgen", u"F\u00fcgt eine Tabellenzeile ein.\nZeile einf\u00fcgen"},
    {53771, u"&Spalte einf\u00fcgen", u"F\u00fcgt eine Tabellenspalte ein.\nSpalte einf\u00fcgen"},
    {53774, u"&Zellen l\u00f6schen", u"L\u00f6scht die markierten Zellen.\nZellen l\u00f6schen"},
    {53775, u"Z&eilen l\u00f6schen", u"L\u00f6scht die markierten Zeilen.\nZeilen l\u00f6schen"},
    {53776, u"S&palten l\u00f6schen", u"L\u00f6scht die markierten Spalten.\nSpalten l\u00f6schen"},
    {53696, u"Zelle &teilen", u"Teilt die Zelle.\nZelle teilen"},
    {53697, u"Zellen &verbinden", u"Verbindet die markierten Zellen.\nZellen verbinden"},
    {53777, u"Zellen&breite...", u"\u00c4ndert die Breite der Zellen.\nZellenbreite"},
    {53778, u"Zellen&h\u00f6he...", u"\u00c4ndert die H\u00f6he der Zellen.\nZellenh\u00f6he"},
    {53702, u"Zellen&schattierung...", u"\u00c4ndert die Schattierung der Zellen.\nZellenschattierung"},
    {53699, u"&Gitternetzlinien anzeigen", u"Zeigt die Gitternetzlinien an.\nGitternetzlinien"},
    {2142, u"Rahmenlinien au\u00dfen",
     u"Setzt oder entfernt die Rahmenlinien au\u00dfen.\nRahmenlinien au\u00dfen"},
    {2143, u"Alle Rahmenlinien", u"Setzt oder entfernt alle Rahmenlinien.\nAlle Rahmenlinien"},
    {2144, u"Rahmenlinie oben", u"Setzt oder entfernt die Rahmenlinie oben.\nRahmenlinie oben"},
    {2149, u"Rahmenlinie unten", u"Setzt oder entfernt die Rahmenlinie unten.\nRahmenlinie unten"},
    {2145, u"Rahmenlinie links", u"Setzt oder entfernt die Rahmenlinie links.\nRahmenlinie links"},
    {2150, u"Rahmenlinie rechts", u"Setzt oder entfernt die Rahmenlinie rechts.\nRahmenlinie rechts"},
    {2146, u"Innere horizontale Rahmenlinie",
     u"Setzt oder entfernt die innere horizontale Rahmenlinie.\n"
     u"Innere horizontale Rahmenlinie"},
    {2151, u"Innere vertikale Rahmenlinie",
     u"Setzt oder entfernt die innere vertikale Rahmenlinie.\n"
     u"Innere vertikale Rahmenlinie"},
    {2147, u"Innere Rahmenlinie", u"Setzt oder entfernt die inneren Rahmenlinien.\nInnere Rahmenlinie"},
    {2148, u"Kein Rahmen", u"Entfernt alle Rahmenlinien.\nKein Rahmen"},
    // Tools
    {32830, u"&Rechtschreibpr\u00fcfung",
     u"Pr\u00fcft die Rechtschreibung w\u00e4hrend der Eingabe.\n"
     u"Rechtschreibpr\u00fcfung"},
    {32831, u"&Silbentrennung", u"Trennt die Worte am Zeilenende.\nSilbentrennung"},
    {32805, u"&Worte automatisch erg\u00e4nzen\tStrg+W",
     u"Schl\u00e4gt w\u00e4hrend der Eingabe das Ende des "
     u"Wortes vor.\nWorte automatisch erg\u00e4nzen"},
    {32838, u"&Office-W\u00f6rterbuch verwenden",
     u"Verwendet das Office-W\u00f6rterbuch zur Rechtschreibkorrektur, falls das zu \u00fcberpr\u00fcfende "
     u"Wort "
     u"im eingebauten W\u00f6rterbuch nicht gefunden wurde.\nOffice-W\u00f6rterbuch verwenden"},
    {32810, u"&Infos zum W\u00f6rterbuch...",
     u"Zeigt Infos zum gerade geladenen W\u00f6rterbuch an.\n"
     u"Infos zum W\u00f6rterbuch"},
    {32813, u"&Dokument zu Benutzerw\u00f6rterbuch hinzuf\u00fcgen",
     u"F\u00fcgt die Worte des Dokuments dem Benutzerw\u00f6rterbuch hinzu.\nDokument zu "
     u"Benutzerw\u00f6rterbuch hinzuf\u00fcgen"},
    {32814, u"&Benutzerw\u00f6rterbuch bearbeiten",
     u"\u00d6ffnet das Benutzerw\u00f6rterbuch der Sprache des "
     u"W\u00f6rterbuchs.\nBenutzerw\u00f6rterbuch bearbeiten"},
    {32773, u"W\u00f6rterbuch",
     u"Das ausgew\u00e4hlte W\u00f6rterbuch wird beim automatischen "
     u"Vervollst\u00e4ndigen von W\u00f6rtern und bei der Rechtschreibkorrektur/"
     u"Silbentrennung verwendet.\nW\u00f6rterbuch ausw\u00e4hlen"},
    {53790, u"\u00c4nderungen &verfolgen",
     u"Zeichnet \u00c4nderungen am Text auf.\n\u00c4nderungen verfolgen"},
    {53791, u"&N\u00e4chste \u00c4nderung",
     u"Markiert die n\u00e4chste \u00c4nderung im Text.\nN\u00e4chste \u00c4nderung"},
    {53792, u"Vor&herige \u00c4nderung",
     u"Markiert die vorherige \u00c4nderung im Text.\nVorherige \u00c4nderung"},
    {53793, u"\u00c4nderung anneh&men",
     u"Nimmt die markierte \u00c4nderung oder die \u00c4nderung an der Einf\u00fcgemarke an.\n"
     u"\u00c4nderung annehmen"},
    {53794, u"A&lle \u00c4nderungen annehmen",
     u"Nimmt alle \u00c4nderungen im Text an.\nAlle \u00c4nderungen annehmen"},
    {53795, u"\u00c4nder&ung ablehnen",
     u"Lehnt die markierte \u00c4nderung oder die \u00c4nderung an der Einf\u00fcgemarke ab.\n"
     u"\u00c4nderung ablehnen"},
    {53796, u"Alle \u00c4nderun&gen ablehnen",
     u"Lehnt alle \u00c4nderungen im Text ab.\nAlle \u00c4nderungen ablehnen"},
    {35001, u"&Anpassen...", u"Passt die Symbolleisten und Men\u00fcs an.\nAnpassen"},
    {32799, u"&Einstellungen...", u"\u00c4ndert die Einstellungen des Programms.\nEinstellungen"},
    // Help
    {32777, u"&Lizenzbestimmungen",
     u"Zeigt die Lizenzbestimmungen zum Norvello Tavrin Desk an.\n"
     u"Lizenzbestimmungen"},
    {57664, u"&\u00dcber Norvello Tavrin Desk...",
     u"Zeigt Programminformationen und Versionsnummer an.\n"
     u"Info"},
};

// Builds the id-to-text hash once, on the first call; C++ runs the initialiser of a function-local
// static only once, even when threads race. Later calls return the same read-only table.
const QHash<int, QString>& strings() {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        // QHash::insert replaces an earlier value of the same key. So if the table held an id
        // twice, its last entry would win.
        for (const auto& e : kStrings)
            t.insert(e.id, QString::fromUtf16(e.text));
        return t;
    }();
    return table;
}

// Indexes kCommands by id. It stores pointers rather than copies; they stay valid because
// kCommands is a static array that is never changed.
const QHash<int, const CommandEntry*>& commands() {
    static const QHash<int, const CommandEntry*> table = [] {
        QHash<int, const CommandEntry*> t;
        // The reference e names the array element itself, not a copy. This is why &e is the
        // lasting address of the entry.
        for (const auto& e : kCommands)
            t.insert(e.id, &e);
        return t;
    }();
    return table;
}

// Finds a command by id, or returns null when there is none. Every command lookup in this file
// goes through here, so the range rule below applies to the prompt, the title and the caption
// alike.
const CommandEntry* findCommand(int nID) {
    // The sixteen recent-file entries share one description.
    if (nID > 57616 && nID <= 57631) nID = 57616;
    // Example: id 57620 lies in 57617..57631 and becomes 57616, so it returns the entry whose
    // caption is "Letzte Datei". Id 57632 is left as it is and gives null.
    return commands().value(nID, nullptr);
}

} // namespace

// Returns the text for an id, or an empty QString when neither table has it. The two ids that are
// in both tables return the plain string, not the command prompt.
QString LoadStringResource(int nID) {
    const auto it = strings().constFind(nID);
    // constFind avoids a second lookup and never inserts. The result is a copy of the stored
    // QString.
    if (it != strings().constEnd()) return *it;
    // The fallback returns the whole prompt, newline and title included. For example, 57600 gives
    // "Erstellt ein neues Dokument.\nNeu". Callers that want one part use CommandPrompt or
    // CommandTitle instead.
    if (const CommandEntry* c = findCommand(nID)) return QString::fromUtf16(c->prompt);
    return QString();
}

// Returns the status-bar text of a command, or an empty string for an unknown id.
QString CommandPrompt(int nID) {
    const CommandEntry* c = findCommand(nID);
    if (!c) return QString();
    const QString text = QString::fromUtf16(c->prompt);
    // section with field 0 gives everything before the first newline, or the whole text when there
    // is none. For example, 57616's prompt has no newline, so all of it is returned.
    return text.section(QLatin1Char('\n'), 0, 0);
}

// Returns the tooltip title of a command: the prompt after its first newline. It is empty when the
// id is unknown or the prompt has no newline.
QString CommandTitle(int nID) {
    const CommandEntry* c = findCommand(nID);
    if (!c) return QString();
    const QString text = QString::fromUtf16(c->prompt);
    const int nl = text.indexOf(QLatin1Char('\n'));
    // mid(nl + 1) keeps everything after the first newline. For 57604 that is "Speichern unter". A
    // second newline, if any, would stay inside the result.
    return nl < 0 ? QString() : text.mid(nl + 1);
}

// Returns the caption with its mnemonic ampersand and its tab-separated shortcut text as they are
// stored. An entry that has an empty caption yields an empty string.
QString CommandMenuText(int nID) {
    const CommandEntry* c = findCommand(nID);
    return c ? QString::fromUtf16(c->menu) : QString();
}

// Takes the part after the first tab and translates the German key names. For example,
// "&Neu\tStrg+N" gives "Ctrl+N", "&Weitersuchen\tF3" gives "F3", and a caption without a tab gives
// an empty string.
QString ShortcutFromMenuText(const QString& menuText) {
    const int tab = menuText.indexOf(QLatin1Char('\t'));
    if (tab < 0) return QString();
    // trimmed removes any spaces around the keys, so a caption padded after the tab still yields
    // only the key text.
    QString keys = menuText.mid(tab + 1).trimmed();
    // Plain, case-sensitive substring replacement. Each name is replaced wherever it occurs, and
    // the four names do not overlap, so the order of the four calls does not matter.
    keys.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl"));
    keys.replace(QStringLiteral("Umschalt"), QStringLiteral("Shift"));
    keys.replace(QStringLiteral("Entf"), QStringLiteral("Del"));
    keys.replace(QStringLiteral("Einfg"), QStringLiteral("Ins"));
    return keys;
}

// Fills %s, %d, %ld, %u and %lu with args in order and turns %% into %. For example, "Seite %ld
// von %ld" with {"3", "7"} gives "Seite 3 von 7". The args are inserted as they are, so numbers
// must already be text.
QString FormatString(const QString& format, std::initializer_list<QString> args) {
    // The alternatives are tried left to right: "ld" is tried before "d" and "u" fails before
    // "lu", so "%ld" and "%lu" each match as a whole. A specifier not in the list, such as "%x",
    // is not matched and is copied literally.
    static const QRegularExpression spec(QStringLiteral("%(%|s|ld|d|u|lu)"));
    QString out;
    // Advances once for each filled placeholder. Args left over after the last placeholder are
    // ignored.
    auto arg = args.begin();
    qsizetype last = 0;
    auto it = spec.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the literal text between the previous match and this one. last starts at 0, so
        // any text before the first placeholder is included too.
        out += format.mid(last, m.capturedStart() - last);
        // A doubled percent sign takes no argument. So "100%% von %s" with {"X"} gives "100% von
        // X".
        if (m.captured(1) == QLatin1String("%")) {
            out += QLatin1Char('%');
        } else if (arg != args.end()) {
            // When args run out, this branch is skipped and the placeholder is dropped without any
            // text in its place.
            out += *arg;
            ++arg;
        }
        // Moves past the matched specifier so that the next literal copy starts right after it.
        last = m.capturedEnd();
    }
    // Adds the text after the last placeholder, or the whole format when nothing matched.
    out += format.mid(last);
    return out;
}
