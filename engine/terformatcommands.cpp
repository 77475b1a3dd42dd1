/*
 * Carries out the editor window's dialog-driven commands (paragraph and character formats, tab
 * stops, pictures, links, date and time, paste special, find and replace, table cells) and paints
 * the decorations Qt's text layout does not draw. The command interface is handles, available,
 * checked and run: run refuses a command that available rejects, then hands it to a file-local
 * helper. A helper reads the state at the caret, shows a TerFormDialog through TerDialogHost, and
 * writes the answer as merged paragraph, character or cell formats through a copy of the window's
 * cursor. Dialogs show points and centimetres, which are converted to the 96 dpi layout pixels the
 * document stores. paint draws double underlines, boxed text and soft hyphen marks, plus dotted
 * table gridlines when the window's gridlines property is on.
 */
#include "terformatcommands.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QColorDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "dialogs/terformdialog.h"
#include "formats/cp1252.h"
#include "formats/formatmodel.h"
#include "formats/picturedata.h"
#include "layers/tersearch.h"
#include "terapi.h"
#include "terdialoghost.h"
#include "tereditor.h"
#include "termodel.h"
#include "textproperties.h"

namespace {

// Layout units are pixels at 96 dpi: 15 twips each.
constexpr double kPxPerPt = 96.0 / 72.0;
// Pixels per centimetre, about 37.8. A dialog's cm value times this gives layout pixels, so 2.5 cm
// becomes about 94.5 px; cm() divides by it to show a length again.
constexpr double kPxPerCm = 96.0 / 2.54;
// Pictures larger than this are refused rather than decoded.

const char* const kGridlinesProperty = "terGridlines";

// The character format that character toggles and dialog presets read their current state from. It
// follows the selection's first character, or the caret.
QTextCharFormat caretCharFormat(TerEditor* h) {
    const QTextCursor c = h->textCursor();
    if (c.hasSelection()) {
        QTextCharFormat first;
        // With a selection, the format of its first character as the model records it. When the
        // model gives none, the cursor's own format is used below.
        if (h->model()->charFormatOf(h->model()->fontIdAt(c.selectionStart()), &first)) return first;
    }
    // Without a selection, this is Qt's cursor format: that of the character before the caret.
    return c.charFormat();
}

// The cell rectangle of the selection, or the caret's cell; null outside a table.
QTextTable* selectedCells(TerEditor* h, int* row, int* rows, int* col, int* cols) {
    const QTextCursor c = h->textCursor();
    QTextTable* t = c.currentTable();
    if (!t) return nullptr;
    // Qt sets the counts to -1 when the selection spans no table cells, for example a caret or a
    // selection inside one cell's text. That case falls back to the caret's own cell as a 1 by 1
    // rectangle.
    c.selectedTableCells(row, rows, col, cols);
    if (*rows <= 0 || *cols <= 0) {
        const QTextTableCell cell = t->cellAt(c);
        if (!cell.isValid()) return nullptr;
        *row = cell.row();
        *col = cell.column();
        *rows = *cols = 1;
    }
    return t;
}

// Calls fn once for each cell whose top-left corner lies in the selected rectangle. Outside a
// table it does nothing.
template <typename F> void forSelectedCells(TerEditor* h, F fn) {
    int r = 0, nr = 0, c = 0, nc = 0;
    QTextTable* t = selectedCells(h, &r, &nr, &c, &nc);
    if (!t) return;
    for (int i = r; i < r + nr; ++i)
        for (int j = c; j < c + nc; ++j) {
            QTextTableCell cell = t->cellAt(i, j);
            // A merged cell answers cellAt for every grid position it covers, so fn runs only at
            // the position equal to its own row and column. A cell spanning columns 0 and 1 is
            // visited at (r, 0) and skipped at (r, 1).
            if (cell.isValid() && cell.row() == i && cell.column() == j) fn(cell);
        }
}

// Merges f into every paragraph the selection touches. The merge changes the document itself, so
// the cursor copy need not be handed back.
void mergeBlocks(TerEditor* h, const QTextBlockFormat& f) {
    QTextCursor c = h->textCursor();
    c.mergeBlockFormat(f);
}

// Merges f into the selected characters. Without a selection, Qt changes only the copy's own
// character format, so the copy is handed back to the window for the next typed text to use it.
void mergeChars(TerEditor* h, const QTextCharFormat& f) {
    QTextCursor c = h->textCursor();
    c.mergeCharFormat(f);
    h->setTextCursor(c, false);
}

// Formats a pixel length as centimetres with the German decimal comma and two places: 94.5 px
// gives "2,50 cm".
QString cm(double px) {
    return QLocale(QLocale::German).toString(px / kPxPerCm, 'f', 2) + QStringLiteral(" cm");
}

// The label a tab stop gets in the dialogs: its position in cm and its kind. The names follow the
// order of QTextOption::TabType, and the clamp keeps any other type value inside the four names.
QString tabName(const QTextOption::Tab& t) {
    static const char* const names[] = {"links", "rechts", "zentriert", "dezimal"};
    const int type = std::clamp(static_cast<int>(t.type), 0, 3);
    return QStringLiteral("%1 (%2)").arg(cm(t.position), QString::fromLatin1(names[type]));
}

// The shading presets of the paragraph dialog, as label and colour value pairs. The first entry
// stands for no shading.
QList<QPair<QString, QVariant>> shadingColors() {
    return {{QStringLiteral("Keine"), QVariant::fromValue<uint>(TER_COLOR_NONE)},
            {QStringLiteral("Hellgrau"), QVariant::fromValue<uint>(0xE0E0E0)},
            {QStringLiteral("Grau"), QVariant::fromValue<uint>(0xC0C0C0)},
            {QStringLiteral("Gelb"), QVariant::fromValue<uint>(0x99FFFF)},
            {QStringLiteral("Hellgr\u00FCn"), QVariant::fromValue<uint>(0xCCFFCC)},
            {QStringLiteral("Hellblau"), QVariant::fromValue<uint>(0xFFE8CC)},
            {QStringLiteral("Rosa"), QVariant::fromValue<uint>(0xE0CCFF)}};
}

// A colour chosen in the colour dialog, or nothing when cancelled.
bool chooseColor(TerEditor* h, const QString& title, QColor* color) {
    // The colour passed in is the dialog's preset. Qt's own colour dialog is used rather than the
    // platform's, and it runs through TerDialogHost like the other dialogs here.
    QColorDialog dialog(*color, h);
    dialog.setWindowTitle(title);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (TerDialogHost::runDialog(&dialog) != QDialog::Accepted) return false;
    *color = dialog.currentColor();
    // Also false when the accepted colour is invalid, although *color has already been
    // overwritten.
    return color->isValid();
}

// ---- Paragraph commands ----------------------------------------------------------------------

bool paraBorderShading(TerEditor* h) {
    const QTextBlockFormat b = h->textCursor().blockFormat();
    // The border sides set on the caret's paragraph, one bit per TER_BORDER_ side. Each side's
    // checkbox starts checked when its bit is set.
    const unsigned bits = static_cast<unsigned>(b.intProperty(TerProperty::ParaBorders));
    TerFormDialog d(h, QStringLiteral("Rahmen und Schattierung"));
    const std::pair<unsigned, const char*> sides[] = {{TER_BORDER_TOP, "top"},
                                                      {TER_BORDER_BOTTOM, "bottom"},
                                                      {TER_BORDER_LEFT, "left"},
                                                      {TER_BORDER_RIGHT, "right"},
                                                      {TER_BORDER_BETWEEN, "between"}};
    const char* const labels[] = {"Linie &oben", "Linie &unten", "Linie &links", "Linie &rechts",
                                  "Linie &zwischen Abs\u00E4tzen"};
    for (size_t i = 0; i < std::size(sides); ++i)
        d.addCheck(QString::fromLatin1(sides[i].second), QString::fromUtf8(labels[i]), bits & sides[i].first);
    // The current shading: the paragraph's background colour, or TER_COLOR_NONE when it has no
    // brush.
    const TerColor back = b.hasProperty(QTextFormat::BackgroundBrush) && b.background().style() != Qt::NoBrush
                              ? TerColorFromQColor(b.background().color())
                              : TER_COLOR_NONE;
    auto colors = shadingColors();
    bool known = false;
    for (const auto& c : colors)
        known = known || c.second.toUInt() == back;
    // A background that matches none of the presets is added as an entry of its own. The choice
    // can then start on it, and leaving it selected keeps that colour.
    if (!known) colors.append({QStringLiteral("Wie bisher"), QVariant::fromValue<uint>(back)});
    d.addChoice(QStringLiteral("shading"), QStringLiteral("&Schattierung:"), colors,
                QVariant::fromValue<uint>(back));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    // Each side goes into either on or off. Checked sides are set and unchecked ones cleared, in
    // at most two calls.
    unsigned on = 0, off = 0;
    for (const auto& [bit, name] : sides)
        (d.checked(QString::fromLatin1(name)) ? on : off) |= bit;
    if (on) TerSetParaBorder(h, on, true, false);
    if (off) TerSetParaBorder(h, off, false, false);
    // The shading is written whenever the dialog is accepted, even when it is unchanged.
    TerSetParaBkColor(h, 0, d.choice(QStringLiteral("shading")).toUInt(), true);
    return true;
}

enum Spacing { Single, OneAndHalf, Double, AtLeast, Exactly, Multiple };

// The line spacing dialog. The current kind and value come from the caret's paragraph, and the
// result is merged into every selected paragraph.
bool lineSpacing(TerEditor* h) {
    const QTextBlockFormat b = h->textCursor().blockFormat();
    Spacing kind = Single;
    double value = 1;
    // Proportional heights are percentages: 150 gives 1.5 and the kind "1,5 Zeilen". A value
    // within 0.01 of 1, 1.5 or 2 picks that named kind, and any other proportion is Multiple.
    // Minimum and fixed heights are pixels shown as points, so 16 px shows as 12 pt.
    switch (b.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        value = b.lineHeight() / 100.0;
        kind = std::abs(value - 1.5) < 0.01 ? OneAndHalf
               : std::abs(value - 2) < 0.01 ? Double
               : std::abs(value - 1) < 0.01 ? Single
                                            : Multiple;
        break;
    case QTextBlockFormat::MinimumHeight:
        kind = AtLeast;
        value = b.lineHeight() / kPxPerPt;
        break;
    case QTextBlockFormat::FixedHeight:
        kind = Exactly;
        value = b.lineHeight() / kPxPerPt;
        break;
    // Every other height type is shown as Einfach with the value 1.
    default:
        break;
    }
    TerFormDialog d(h, QStringLiteral("Zeilenabstand"));
    d.addChoice(QStringLiteral("kind"), QStringLiteral("&Zeilenabstand:"),
                {{QStringLiteral("Einfach"), Single},
                 {QStringLiteral("1,5 Zeilen"), OneAndHalf},
                 {QStringLiteral("Doppelt"), Double},
                 {QStringLiteral("Mindestens"), AtLeast},
                 {QStringLiteral("Genau"), Exactly},
                 {QStringLiteral("Mehrfach"), Multiple}},
                kind);
    // This one field holds points for Mindestens and Genau, and lines for Mehrfach. The three
    // named kinds ignore it.
    d.addNumber(QStringLiteral("value"), QStringLiteral("&Ma\u00DF (pt oder Zeilen):"), 0.5, 1584, value);
    d.addNumber(QStringLiteral("before"), QStringLiteral("Abstand &vor (pt):"), 0, 1584,
                b.topMargin() / kPxPerPt);
    d.addNumber(QStringLiteral("after"), QStringLiteral("Abstand &nach (pt):"), 0, 1584,
                b.bottomMargin() / kPxPerPt);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextBlockFormat f;
    const double v = d.number(QStringLiteral("value"));
    switch (static_cast<Spacing>(d.choice(QStringLiteral("kind")).toInt())) {
    case Single:
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        break;
    case OneAndHalf:
        f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        break;
    case Double:
        f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        break;
    case AtLeast:
        f.setLineHeight(v * kPxPerPt, QTextBlockFormat::MinimumHeight);
        break;
    case Exactly:
        f.setLineHeight(v * kPxPerPt, QTextBlockFormat::FixedHeight);
        break;
    case Multiple:
        // A multiple of lines is clamped to 0.5 through 10 lines and stored as a percentage: 1.2
        // gives 120, and 12 gives 1000.
        f.setLineHeight(std::clamp(v, 0.5, 10.0) * 100, QTextBlockFormat::ProportionalHeight);
        break;
    }
    // Spacing before and after is entered in points and stored as pixels, so 6 pt becomes 8 px.
    f.setTopMargin(d.number(QStringLiteral("before")) * kPxPerPt);
    f.setBottomMargin(d.number(QStringLiteral("after")) * kPxPerPt);
    mergeBlocks(h, f);
    return true;
}

// The tab stops of the selected paragraphs become the caret paragraph's stops changed by fn.
template <typename F> void changeTabs(TerEditor* h, F fn) {
    QList<QTextOption::Tab> tabs = h->textCursor().blockFormat().tabPositions();
    fn(tabs);
    // Sorting keeps the stops in ascending position. setTabs relies on this when it takes the last
    // stop as the rightmost one.
    std::sort(tabs.begin(), tabs.end(),
              [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
    // The merge gives every selected paragraph the whole list, replacing the stops each paragraph
    // had.
    QTextBlockFormat f;
    f.setTabPositions(tabs);
    mergeBlocks(h, f);
}

bool setTabs(TerEditor* h) {
    const QList<QTextOption::Tab> tabs = h->textCursor().blockFormat().tabPositions();
    TerFormDialog d(h, QStringLiteral("Tabstopps"));
    QStringList present;
    for (const QTextOption::Tab& t : tabs)
        present << tabName(t);
    d.addNote(present.isEmpty() ? QStringLiteral("Der Absatz hat keine eigenen Tabstopps.")
                                : QStringLiteral("Tabstopps: ") + present.join(QStringLiteral(", ")));
    // The preset position is 1.25 cm past the rightmost stop, or 1.25 cm when there are no stops.
    // A last stop at 94.5 px (2.5 cm) gives 3.75.
    const double next = tabs.isEmpty() ? 1.25 : tabs.last().position / kPxPerCm + 1.25;
    d.addNumber(QStringLiteral("position"), QStringLiteral("&Position (cm):"), 0, 55, next);
    d.addChoice(QStringLiteral("type"), QStringLiteral("&Ausrichtung:"),
                {{QStringLiteral("Links"), int(QTextOption::LeftTab)},
                 {QStringLiteral("Zentriert"), int(QTextOption::CenterTab)},
                 {QStringLiteral("Rechts"), int(QTextOption::RightTab)},
                 {QStringLiteral("Dezimal"), int(QTextOption::DelimiterTab)}},
                int(QTextOption::LeftTab));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextOption::Tab tab;
    // The dialog's cm value goes back to layout pixels, the unit that tabPositions holds.
    tab.position = d.number(QStringLiteral("position")) * kPxPerCm;
    tab.type = static_cast<QTextOption::TabType>(d.choice(QStringLiteral("type")).toInt());
    // A decimal tab aligns on the German decimal separator, the comma.
    if (tab.type == QTextOption::DelimiterTab) tab.delimiter = QLocale(QLocale::German).decimalPoint().at(0);
    changeTabs(h, [&](QList<QTextOption::Tab>& list) {
        // A stop at the same place is replaced.
        list.erase(std::remove_if(
                       list.begin(), list.end(),
                       [&](const QTextOption::Tab& t) { return std::abs(t.position - tab.position) < 0.5; }),
                   list.end());
        list.append(tab);
    });
    return true;
}

bool deleteTab(TerEditor* h) {
    const QList<QTextOption::Tab> tabs = h->textCursor().blockFormat().tabPositions();
    // A paragraph without stops of its own offers nothing to delete; available() gives the same
    // answer.
    if (tabs.isEmpty()) return false;
    TerFormDialog d(h, QStringLiteral("Tabstopp l\u00F6schen"));
    QList<QPair<QString, QVariant>> items;
    for (int i = 0; i < tabs.size(); ++i)
        items.append({tabName(tabs[i]), i});
    d.addChoice(QStringLiteral("tab"), QStringLiteral("&Tabstopp:"), items, 0);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    const int chosen = d.choice(QStringLiteral("tab")).toInt();
    // Rejects a choice that is not an index of the list.
    if (chosen < 0 || chosen >= tabs.size()) return false;
    const double position = tabs[chosen].position;
    // Every stop within half a pixel of the chosen one is removed, from all selected paragraphs,
    // through changeTabs.
    changeTabs(h, [&](QList<QTextOption::Tab>& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const QTextOption::Tab& t) { return std::abs(t.position - position) < 0.5; }),
            list.end());
    });
    return true;
}

// Sets or clears one boolean paragraph property on the selected paragraphs. Non-breakable lines
// use Qt's own setter; the program's properties are set by number.
void toggleBlockBool(TerEditor* h, int property, bool on) {
    QTextBlockFormat f;
    if (property == QTextFormat::BlockNonBreakableLines)
        f.setNonBreakableLines(on);
    else
        f.setProperty(property, on);
    mergeBlocks(h, f);
}

// ---- Character commands ----------------------------------------------------------------------

bool charSpacing(TerEditor* h) {
    const QTextCharFormat cf = caretCharFormat(h);
    // Only absolute letter spacing is shown, converted to points. Percentage spacing, or none,
    // shows as 0.
    const double now =
        cf.hasProperty(QTextFormat::FontLetterSpacing) && cf.fontLetterSpacingType() == QFont::AbsoluteSpacing
            ? cf.fontLetterSpacing() / kPxPerPt
            : 0;
    TerFormDialog d(h, QStringLiteral("Zeichenabstand"));
    d.addNote(QStringLiteral("Positive Werte sperren die Zeichen, negative schm\u00E4lern sie."));
    d.addNumber(QStringLiteral("spacing"), QStringLiteral("&Abstand (pt):"), -20, 100, now, 1);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextCharFormat f;
    // The result is always absolute spacing. 2 pt is stored as about 2.67 px of extra space;
    // negative values narrow the text.
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(d.number(QStringLiteral("spacing")) * kPxPerPt);
    mergeChars(h, f);
    return true;
}

bool horizontalScale(TerEditor* h) {
    const QTextCharFormat cf = caretCharFormat(h);
    // A stretch that is unset or 0 counts as 100 percent, the normal width.
    const int now = cf.hasProperty(QTextFormat::FontStretch) && cf.fontStretch() > 0 ? cf.fontStretch() : 100;
    TerFormDialog d(h, QStringLiteral("Skalierung"));
    d.addInteger(QStringLiteral("scale"), QStringLiteral("&Breite der Zeichen (%):"), 10, 600, now);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextCharFormat f;
    // The stretch stays an integer percentage, which the dialog bounds to 10 through 600.
    f.setFontStretch(d.integer(QStringLiteral("scale")));
    mergeChars(h, f);
    return true;
}

// Switches Qt's ordinary underline together with the DoubleUnderline property.
// paintCharDecorations draws the second line under Qt's underline for text that carries that
// property.
bool doubleUnderline(TerEditor* h, bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    f.setProperty(TerProperty::DoubleUnderline, on);
    mergeChars(h, f);
    return true;
}

// ---- Insertions ------------------------------------------------------------------------------

QString linkTargetOf(const QTextCharFormat& f) {
    // The program's own LinkTarget property comes first. The anchor's href is the fallback, for
    // text that carries only Qt's anchor.
    QString t = f.stringProperty(TerProperty::LinkTarget);
    if (t.isEmpty() && f.isAnchor()) t = f.anchorHref();
    return t;
}

bool insertHyperlink(TerEditor* h) {
    QTextCursor c = h->textCursor();
    // The selected text presets the displayed text, and the link at the caret, if any, presets the
    // address.
    const QString selected = c.hasSelection() ? c.selection().toPlainText() : QString();
    TerFormDialog d(h, QStringLiteral("Hyperlink einf\u00FCgen"));
    d.addText(QStringLiteral("text"), QStringLiteral("Angezeigter &Text:"), selected);
    d.addText(QStringLiteral("target"), QStringLiteral("&Adresse:"), linkTargetOf(caretCharFormat(h)));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    const QString target = d.text(QStringLiteral("target")).trimmed();
    QString text = d.text(QStringLiteral("text"));
    // Without an address no link is made. An empty display text shows the address itself.
    if (target.isEmpty()) return false;
    if (text.isEmpty()) text = target;
    // Line and paragraph breaks have no place in a link's text.
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+")), QStringLiteral(" "));
    // A link carries both Qt's anchor and the LinkTarget property, and is drawn blue and
    // underlined.
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(target);
    link.setProperty(TerProperty::LinkTarget, target);
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    // When the display text is the selection unchanged, only the link format is merged on, so the
    // selection keeps its other formatting.
    if (c.hasSelection() && text == selected) {
        c.mergeCharFormat(link);
        h->setTextCursor(c, false);
        return true;
    }
    // Otherwise the selection is replaced by the new text in the caret's text format plus the
    // link. The edit block makes this one undo step.
    QTextCharFormat plain = FormatModel::textFormat(c.charFormat());
    QTextCharFormat linked = plain;
    linked.merge(link);
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertText(text, linked);
    c.endEditBlock();
    // What is typed after the link is no part of it.
    plain.setAnchor(false);
    plain.clearProperty(QTextFormat::AnchorHref);
    plain.clearProperty(TerProperty::LinkTarget);
    c.setCharFormat(plain);
    // The caret ends after the link, and the view scrolls it into sight.
    h->setTextCursor(c, true);
    return true;
}

bool insertPicture(TerEditor* h) {
    const QString path = TerDialogHost::chooseFile(
        h, QStringLiteral("Grafik einf\u00FCgen"),
        {QStringLiteral("Grafiken (*.png *.jpg *.jpeg *.bmp *.gif)"), QStringLiteral("Alle Dateien (*)")});
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return false;
    QTextDocument* doc = h->document();
    // The file is checked before anything reads it: a pipe chosen in the dialog must not block.
    QByteArray bytes;
    QImage image;
    // The width left free for a picture: the text width less the document margin on both sides. It
    // is 0 while the document has no fixed text width.
    const double room = doc->textWidth() > 0 ? doc->textWidth() - 2 * doc->documentMargin() : 0;
    // If readFile fails, image stays null and is reported below, like an image that cannot be
    // decoded.
    if (PictureData::readFile(path, &bytes))
        image = PictureData::decode(
            bytes, QSize(room > 16 ? int(room) : 0, room > 16 ? PictureData::kMaxSide : 0), nullptr);
    if (image.isNull()) {
        TerDialogHost::showMessage(
            h, QStringLiteral("Die Grafik %1 kann nicht gelesen werden.").arg(QFileInfo(path).fileName()));
        return false;
    }
    QString name;
    // Finds the first free resource name. With picture-1 and picture-2 taken, the picture becomes
    // picture-3.
    for (int i = 1;; ++i) {
        name = QStringLiteral("picture-%1").arg(i);
        if (!doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid()) break;
    }
    // The decoded image is registered under the name, and the file's bytes go to
    // PictureData::setSource under the same name.
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    PictureData::setSource(doc, name, bytes);
    QTextImageFormat f;
    f.setName(name);
    double w = image.width(), ht = image.height();
    // A picture wider than the text is shown at the text's width.
    if (room > 16 && w > room) {
        ht = ht * room / w;
        w = room;
    }
    f.setWidth(w);
    f.setHeight(ht);
    QTextCursor c = h->textCursor();
    // One edit block, so replacing a selection and inserting the picture are undone together.
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertImage(f);
    c.endEditBlock();
    h->setTextCursor(c, true);
    return true;
}

// The picture that is selected alone or stands before the caret.
bool pictureAtCaret(TerEditor* h, QTextCursor* at, QTextImageFormat* format) {
    QTextCursor c = h->textCursor();
    int pos = -1;
    if (c.hasSelection()) {
        // A selection counts only when it holds exactly one character.
        if (c.selectionEnd() - c.selectionStart() != 1) return false;
        pos = c.selectionStart();
    } else {
        // Without a selection, the character before the caret is examined. At the start of the
        // text pos is -1, so there is no picture.
        pos = c.position() - 1;
    }
    if (pos < 0) return false;
    QTextCharFormat f;
    // The model's format of that character decides whether it is a picture.
    if (!h->model()->charFormatOf(h->model()->fontIdAt(pos), &f) || !f.isImageFormat()) return false;
    if (at) {
        *at = QTextCursor(h->document());
        at->setPosition(pos);
        at->setPosition(pos + 1, QTextCursor::KeepAnchor);
    }
    if (format) *format = f.toImageFormat();
    return true;
}

bool pictureProperties(TerEditor* h) {
    QTextCursor at;
    QTextImageFormat f;
    if (!pictureAtCaret(h, &at, &f)) return false;
    // The image registered under the picture's name supplies the size when the format has no width
    // or height of its own.
    const QImage img = h->document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    const double w = f.hasProperty(QTextFormat::ImageWidth) ? f.width() : img.width();
    const double ht = f.hasProperty(QTextFormat::ImageHeight) ? f.height() : img.height();
    TerFormDialog d(h, QStringLiteral("Grafik"));
    // Sizes are shown in cm, so a 378 px wide picture shows as about 10 cm.
    d.addNumber(QStringLiteral("width"), QStringLiteral("&Breite (cm):"), 0.1, 100, w / kPxPerCm);
    d.addNumber(QStringLiteral("height"), QStringLiteral("&H\u00F6he (cm):"), 0.1, 100, ht / kPxPerCm);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    f.setWidth(d.number(QStringLiteral("width")) * kPxPerCm);
    f.setHeight(d.number(QStringLiteral("height")) * kPxPerCm);
    // The whole image format, name included, is set back with the new size on the one selected
    // character.
    at.setCharFormat(f);
    return true;
}

bool insertTable(TerEditor* h) {
    TerFormDialog d(h, QStringLiteral("Tabelle einf\u00FCgen"));
    d.addInteger(QStringLiteral("rows"), QStringLiteral("&Zeilen:"), 1, 1000, 2);
    d.addInteger(QStringLiteral("columns"), QStringLiteral("&Spalten:"), 1, 63, 2);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    // The dialog bounds rows to 1 through 1000 and columns to 1 through 63. TerInsertTable does
    // the insertion.
    return TerInsertTable(h, d.integer(QStringLiteral("rows")), d.integer(QStringLiteral("columns")), true);
}

bool insertDateTime(TerEditor* h) {
    // The time is read once, so every format offered shows the same moment. The text inserted is
    // that moment, not the moment the dialog is accepted.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale german(QLocale::German, QLocale::Germany);
    const char* const patterns[] = {"dd.MM.yyyy", "d. MMMM yyyy", "dddd, d. MMMM yyyy", "dd.MM.yy",
                                    "yyyy-MM-dd", "HH:mm",        "HH:mm:ss",           "dd.MM.yyyy HH:mm"};
    QList<QPair<QString, QVariant>> items;
    for (const char* p : patterns) {
        const QString text = german.toString(now, QString::fromLatin1(p));
        // The formatted text is both label and value, so the text inserted is exactly the entry
        // chosen.
        items.append({text, text});
    }
    TerFormDialog d(h, QStringLiteral("Datum und Uhrzeit"));
    d.addChoice(QStringLiteral("format"), QStringLiteral("&Format:"), items, items.first().second);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextCursor c = h->textCursor();
    // insertText replaces any selection with the chosen text.
    c.insertText(d.choice(QStringLiteral("format")).toString());
    h->setTextCursor(c, true);
    return true;
}

bool pasteSpecial(TerEditor* h) {
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    if (!md) return false;
    enum { Formatted, Plain, Picture };
    QList<QPair<QString, QVariant>> items;
    // Only the forms the clipboard holds are offered. With none the command fails, which
    // available() has already checked.
    if (md->hasHtml()) items.append({QStringLiteral("Formatierter Text"), int(Formatted)});
    if (md->hasText()) items.append({QStringLiteral("Unformatierter Text"), int(Plain)});
    if (md->hasImage()) items.append({QStringLiteral("Grafik"), int(Picture)});
    if (items.isEmpty()) return false;
    TerFormDialog d(h, QStringLiteral("Inhalte einf\u00FCgen"));
    d.addChoice(QStringLiteral("as"), QStringLiteral("&Einf\u00FCgen als:"), items, items.first().second);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    QTextCursor c = h->textCursor();
    // One edit block makes the insertion, together with the selection it replaces, one undo step.
    c.beginEditBlock();
    switch (d.choice(QStringLiteral("as")).toInt()) {
    case Formatted:
        c.insertFragment(QTextDocumentFragment::fromHtml(md->html(), h->document()));
        break;
    case Plain:
        c.insertText(md->text());
        break;
    // The Picture entry, the only other value offered.
    default:
        c.insertImage(qvariant_cast<QImage>(md->imageData()));
        break;
    }
    c.endEditBlock();
    h->setTextCursor(c, true);
    return true;
}

// ---- Find and replace -------------------------------------------------------------------------

// The search text preset in the dialogs: a selection on one line, else the last search.
QString presetSearchText(TerEditor* h) {
    const QTextCursor c = h->textCursor();
    const QString selected = c.hasSelection() ? c.selection().toPlainText() : QString();
    // A selection is used only when it is non-empty, holds no line break and has at most 255
    // characters.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && selected.size() <= 255)
        return selected;
    // Otherwise the last search text, which TerSearch keeps as Windows-1252 bytes, is decoded for
    // the dialog.
    const std::string& last = TerSearch::of(h)->searchText();
    return Cp1252::decode(QByteArrayView(last.data(), qsizetype(last.size())));
}

// TerSearch works on Windows-1252 byte strings; this encodes the dialog's text into one.
std::string bytesOf(const QString& text) {
    const QByteArray b = Cp1252::encode(text);
    return std::string(b.constData(), size_t(b.size()));
}

bool find(TerEditor* h) {
    TerSearch* search = TerSearch::of(h);
    TerFormDialog d(h, QStringLiteral("Suchen"));
    d.addText(QStringLiteral("text"), QStringLiteral("&Suchen nach:"), presetSearchText(h));
    d.addCheck(QStringLiteral("matchCase"), QStringLiteral("&Gro\u00DF-/Kleinschreibung beachten"),
               search->matchCase());
    d.addCheck(QStringLiteral("backward"), QStringLiteral("&R\u00FCckw\u00E4rts suchen"), false);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    const QString text = d.text(QStringLiteral("text"));
    // An empty search text does nothing and returns false.
    if (text.isEmpty()) return false;
    // The search text and case setting are stored before searching, so findNext uses them and they
    // preset the next dialog.
    search->setSearchText(bytesOf(text), d.checked(QStringLiteral("matchCase")));
    // The direction is not stored: its checkbox starts unchecked each time.
    return search->findNext(d.checked(QStringLiteral("backward")));
}

bool replace(TerEditor* h) {
    TerSearch* search = TerSearch::of(h);
    QString what = presetSearchText(h);
    // The replacement field is preset from the last replacement text TerSearch holds.
    QString with =
        Cp1252::decode(QByteArrayView(search->replaceText().data(), qsizetype(search->replaceText().size())));
    bool matchCase = search->matchCase();
    // done becomes true once a match has been replaced or selected. It is the result however the
    // loop ends.
    bool done = false;
    // The dialog comes back after each replacement with its fields as they were, the next match
    // selected behind it, until the writer closes it or no match is left.
    for (;;) {
        TerFormDialog d(h, QStringLiteral("Ersetzen"));
        d.addText(QStringLiteral("text"), QStringLiteral("&Suchen nach:"), what);
        d.addText(QStringLiteral("replacement"), QStringLiteral("&Ersetzen durch:"), with);
        d.addCheck(QStringLiteral("matchCase"), QStringLiteral("&Gro\u00DF-/Kleinschreibung beachten"),
                   matchCase);
        d.addCheck(QStringLiteral("all"), QStringLiteral("&Alle ersetzen"), false);
        // Passes over the selected match to the next one, replacing nothing.
        constexpr int kSkip = QDialog::Accepted + 1;
        // An extra button that answers kSkip. Accepted is the replace button, and any other answer
        // closes the dialog.
        d.addButton(QStringLiteral("&Weitersuchen"), kSkip);
        const int answer = TerDialogHost::runDialog(&d);
        // Cancelling or closing returns what was done so far.
        if (answer != QDialog::Accepted && answer != kSkip) return done;
        what = d.text(QStringLiteral("text"));
        with = d.text(QStringLiteral("replacement"));
        matchCase = d.checked(QStringLiteral("matchCase"));
        const std::string whatBytes = bytesOf(what);
        const std::string withBytes = bytesOf(with);
        // An empty search text ends the loop.
        if (whatBytes.empty()) return done;
        search->setSearchText(whatBytes, matchCase);
        search->setReplaceText(withBytes);
        // The match length in bytes gives replace an inclusive end: a 3-byte match at 10 covers 10
        // through 12.
        const int n = int(whatBytes.size());
        if (answer == kSkip) {
            if (!search->findNext(false)) return done;
            h->viewport()->update();
            continue;
        }
        if (d.checked(QStringLiteral("all"))) {
            int count = 0;
            // Replace all scans from the start of the text, whatever the caret. The search resumes
            // after the inserted replacement, so replacing "a" with "aa" never matches its own
            // result. After a refused match it moves one position on.
            for (int at = search->find(whatBytes, 0, false, matchCase, false); at >= 0;) {
                // A match in protected text is left as it is.
                const bool replaced = search->replace(at, at + n - 1, withBytes);
                count += replaced;
                at = search->find(whatBytes, at + (replaced ? int(withBytes.size()) : 1), false, matchCase,
                                  false);
            }
            if (count)
                TerDialogHost::showMessage(h, QStringLiteral("%1 Stelle(n) ersetzt.").arg(count),
                                           TerDialogHost::Information);
            else
                TerDialogHost::showMessage(h, QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
            // Replace all ends the dialog. The result is true if anything was replaced in this
            // round or an earlier one.
            return done || count > 0;
        }
        // One at a time: a selected match is replaced, then the next one is selected.
        QTextCursor c = h->textCursor();
        // The selection is replaced only when it is exactly a match: the right length, with a
        // match starting at its first position. Otherwise the press only searches on.
        if (c.hasSelection() && c.selectionEnd() - c.selectionStart() == n &&
            search->find(whatBytes, c.selectionStart(), false, matchCase, false) == c.selectionStart()) {
            const int at = c.selectionStart();
            if (search->replace(at, at + n - 1, withBytes)) {
                done = true;
                c = h->textCursor();
                // The caret goes behind the replacement, so the next search starts after it.
                c.setPosition(at + int(withBytes.size()));
                h->setTextCursor(c, true);
            }
        }
        // findNext selects the next match forward from the caret. When none is left, the dialog
        // ends with a message.
        if (!search->findNext(false)) {
            TerDialogHost::showMessage(h, QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
            return done;
        }
        done = true;
        // What the dialog hid is shown before it asks again.
        h->viewport()->update();
    }
}

// ---- Table commands --------------------------------------------------------------------------

bool setCellBackground(TerEditor* h, const QColor& color) {
    // An invalid colour removes the cells' background; any other colour sets it. The result is
    // true even outside a table, where forSelectedCells does nothing.
    forSelectedCells(h, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        if (color.isValid())
            f.setBackground(color);
        else
            f.clearBackground();
        cell.setFormat(f);
    });
    return true;
}

bool cellShading(TerEditor* h) {
    // run calls this only after available() found the caret in a table, so currentTable is not
    // null here.
    QTextTableCell cell = h->textCursor().currentTable()->cellAt(h->textCursor());
    const QTextCharFormat cf = cell.format();
    int now = 0;
    if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush) {
        const QColor c = cf.background().color();
        // Only a grey maps to a percentage: grey 191 gives (255 - 191) * 100 / 255 = 25.1, rounded
        // to 25. Any other colour, or no background, gives 0.
        if (c.red() == c.green() && c.green() == c.blue()) now = qRound((255 - c.red()) * 100 / 255.0);
    }
    TerFormDialog d(h, QStringLiteral("Zellschattierung"));
    QList<QPair<QString, QVariant>> items{{QStringLiteral("Keine"), 0}};
    for (int p : {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90})
        items.append({QStringLiteral("%1 %").arg(p), p});
    d.addChoice(QStringLiteral("percent"), QStringLiteral("&Schattierung:"), items, now);
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    const int p = d.choice(QStringLiteral("percent")).toInt();
    // Back from percent: 25 gives 255 - 63.75 = 191.25, rounded to 191. 0 means no background.
    const int grey = qRound(255 - p * 255 / 100.0);
    return setCellBackground(h, p > 0 ? QColor(grey, grey, grey) : QColor());
}

bool cellBackgroundColor(TerEditor* h) {
    QTextTableCell cell = h->textCursor().currentTable()->cellAt(h->textCursor());
    // The preset is the caret cell's background, or white when it has none.
    QColor color = cell.format().background().style() != Qt::NoBrush ? cell.format().background().color()
                                                                     : QColor(Qt::white);
    if (!chooseColor(h, QStringLiteral("Hintergrundfarbe der Zellen"), &color)) return false;
    return setCellBackground(h, color);
}

bool cellBorderColor(TerEditor* h) {
    // The preset is black. The chosen colour becomes the border brush of every selected cell.
    QColor color(Qt::black);
    if (!chooseColor(h, QStringLiteral("Rahmenfarbe der Zellen"), &color)) return false;
    forSelectedCells(h, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setBorderBrush(color);
        cell.setFormat(f);
    });
    return true;
}

// The widths of a table's columns as laid out, cell padding and borders included.
QList<double> columnWidthsOf(TerEditor* h, QTextTable* t) {
    const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
    const QRectF frame = layout->frameBoundingRect(t);
    const int cols = t->columns();
    // left[j] will hold the x where column j's text starts, with -1 for a column where no cell
    // starts alone. left[cols] is the table's right end.
    QList<double> left(cols + 1, -1);
    for (int j = 0; j < cols; ++j) {
        for (int r = 0; r < t->rows() && left[j] < 0; ++r) {
            const QTextTableCell cell = t->cellAt(r, j);
            // Only a cell that starts in column j and spans one column fixes that column's left
            // edge; the first such row wins.
            if (cell.column() == j && cell.columnSpan() == 1)
                left[j] = layout->blockBoundingRect(cell.firstCursorPosition().block()).left();
        }
    }
    // The text of the first column starts as far in from the table's edge as the last one ends.
    const double inset = left[0] >= 0 ? left[0] - frame.left() : 0;
    // The right end gets the same inset added, so the last column is measured like the others.
    left[cols] = frame.right() + inset;
    QList<double> out;
    // Example: three columns, a frame from 5 to 205, left = 10, -1, 110. The inset of 5 makes
    // left[3] = 210. Column 0 runs to the next known edge, 110, across two columns: 50. Column 1
    // has no edge of its own and gets 200 / 3. Column 2 gets 210 - 110 = 100.
    for (int j = 0; j < cols; ++j) {
        int k = j + 1;
        while (k < cols && left[k] < 0)
            ++k;
        const double span = left[j] >= 0 ? left[k] - left[j] : -1;
        // A column without an edge of its own, or a span that is not positive, falls back to an
        // equal share of the frame width.
        out.append(span > 0 ? span / (k - j) : frame.width() / cols);
    }
    return out;
}

bool cellWidth(TerEditor* h) {
    int r = 0, nr = 0, c = 0, nc = 0;
    QTextTable* t = selectedCells(h, &r, &nr, &c, &nc);
    if (!t) return false;
    QTextTableFormat tf = t->format();
    QList<QTextLength> widths = tf.columnWidthConstraints();
    // Missing constraints are padded with variable lengths, so every column index has one.
    while (widths.size() < t->columns())
        widths.append(QTextLength());
    const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
    double now = 0;
    // The preset is the stored fixed width, or else the laid-out width of the first paragraph in
    // the top-left selected cell.
    if (widths[c].type() == QTextLength::FixedLength)
        now = widths[c].rawValue();
    else
        now = layout->blockBoundingRect(t->cellAt(r, c).firstCursorPosition().block()).width();
    TerFormDialog d(h, QStringLiteral("Zellbreite"));
    d.addNumber(QStringLiteral("width"), QStringLiteral("&Breite (cm):"), 0.3, 55,
                std::max(0.3, now / kPxPerCm));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    // The other columns keep the width they have on the screen now; left to share what the
    // changed ones leave over, they would collapse or spread.
    const QList<double> shown = columnWidthsOf(h, t);
    double total = 0;
    // Every selected column gets the new width. Other variable columns are frozen at their shown
    // width, at least 1 px, and fixed ones keep theirs. With a selected column and a variable one
    // shown at 200 px, setting 3 cm (about 113 px) gives 113 and 200, a total of 313.
    for (int j = 0; j < widths.size(); ++j) {
        if (j >= c && j < c + nc)
            widths[j] = QTextLength(QTextLength::FixedLength, d.number(QStringLiteral("width")) * kPxPerCm);
        else if (widths[j].type() != QTextLength::FixedLength)
            widths[j] = QTextLength(QTextLength::FixedLength, std::max(1.0, shown.value(j)));
        total += widths[j].rawValue();
    }
    // The table is as wide as its columns: a table left to its own width shares out what the
    // fixed columns leave over, and one of the full page width spreads them again.
    tf.setWidth(QTextLength(QTextLength::FixedLength, total));
    tf.setColumnWidthConstraints(widths);
    // The new format applies to the whole table in one step.
    t->setFormat(tf);
    return true;
}

bool cellVerticalAlign(TerEditor* h) {
    const QTextCursor cur = h->textCursor();
    // Read from the caret's cell. AlignNormal, Qt's default, is offered as top.
    const QTextCharFormat::VerticalAlignment now =
        cur.currentTable()->cellAt(cur).format().verticalAlignment();
    TerFormDialog d(h, QStringLiteral("Vertikale Ausrichtung"));
    d.addChoice(QStringLiteral("align"), QStringLiteral("&Ausrichtung:"),
                {{QStringLiteral("Oben"), int(QTextCharFormat::AlignTop)},
                 {QStringLiteral("Mitte"), int(QTextCharFormat::AlignMiddle)},
                 {QStringLiteral("Unten"), int(QTextCharFormat::AlignBottom)}},
                int(now == QTextCharFormat::AlignNormal ? QTextCharFormat::AlignTop : now));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    const auto align =
        static_cast<QTextCharFormat::VerticalAlignment>(d.choice(QStringLiteral("align")).toInt());
    // The chosen alignment goes to every selected cell.
    forSelectedCells(h, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setVerticalAlignment(align);
        cell.setFormat(f);
    });
    return true;
}

bool rowPosition(TerEditor* h) {
    QTextTable* t = h->textCursor().currentTable();
    QTextTableFormat tf = t->format();
    // Only the horizontal part of the table's alignment is read. Anything other than centred or
    // right shows as left.
    const Qt::Alignment now = tf.alignment() & Qt::AlignHorizontal_Mask;
    TerFormDialog d(h, QStringLiteral("Tabellenposition"));
    d.addChoice(QStringLiteral("align"), QStringLiteral("&Ausrichtung:"),
                {{QStringLiteral("Links"), int(Qt::AlignLeft)},
                 {QStringLiteral("Zentriert"), int(Qt::AlignHCenter)},
                 {QStringLiteral("Rechts"), int(Qt::AlignRight)}},
                int(now == Qt::AlignHCenter || now == Qt::AlignRight ? now : Qt::AlignLeft));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    // Setting replaces the whole alignment with the horizontal choice.
    tf.setAlignment(static_cast<Qt::Alignment>(d.choice(QStringLiteral("align")).toInt()));
    t->setFormat(tf);
    return true;
}

bool deleteCells(TerEditor* h) {
    TerFormDialog d(h, QStringLiteral("Zellen l\u00F6schen"));
    d.addChoice(QStringLiteral("what"), QStringLiteral("&L\u00F6schen:"),
                {{QStringLiteral("Ganze Zeilen"), int(TER_CMD_DELETE_ROWS)},
                 {QStringLiteral("Ganze Spalten"), int(TER_CMD_DELETE_COLUMNS)}},
                int(TER_CMD_DELETE_ROWS));
    if (TerDialogHost::runDialog(&d) != QDialog::Accepted) return false;
    // The choice's value is a command id, which is passed on to the window's executeCommand.
    return h->executeCommand(d.choice(QStringLiteral("what")).toInt());
}

// ---- Painting --------------------------------------------------------------------------------

// Double underlines and boxed characters of the blocks in rect.
void paintCharDecorations(const QTextDocument* doc, QPainter* p, const QRectF& rect, bool marks) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Painting starts at the first paragraph that reaches the rectangle's top, found by binary
    // search, and stops at the first one that starts below it.
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, rect.top()); b.isValid(); b = b.next()) {
        // A paragraph Qt has not laid out shows nothing, and its place is only where Qt's layout
        // stopped: asking for it would cost as much as a painted paragraph, for all of them.
        if (!b.layout() || b.layout()->lineCount() == 0) continue;
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() > rect.bottom()) break;
        if (br.bottom() < rect.top()) continue;
        const QTextLayout* tl = b.layout();
        // The parts of [from, to) on each line of the block.
        auto onLines = [&](int from, int to, auto draw) {
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const int a = std::max(from, line.textStart());
                const int e = std::min(to, line.textStart() + line.textLength());
                // Positions are relative to the block. cursorToX plus the block's left edge gives
                // document x, so a run that wraps is drawn as one piece per line.
                if (a < e) draw(line, br.left() + line.cursorToX(a), br.left() + line.cursorToX(e));
            }
        };
        // boxFrom and boxTo collect one run of consecutive boxed fragments; -1 means no run is
        // open.
        int boxFrom = -1, boxTo = -1;
        auto flushBox = [&] {
            if (boxFrom < 0) return;
            p->setPen(QPen(QColor(Qt::black), 0));
            onLines(boxFrom, boxTo, [&](const QTextLine& line, double x0, double x1) {
                const double y = br.top() + line.y();
                // Each line's piece of the run is boxed one pixel wider on both sides, from the
                // line's top, and one pixel less than the line's height.
                p->drawRect(QRectF(x0 - 1, y, x1 - x0 + 2, line.height() - 1));
            });
            boxFrom = boxTo = -1;
        };
        // Each fragment is a run of text in one character format.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            const int from = frag.position() - b.position(), to = from + frag.length();
            // Neighbouring boxed runs share one box.
            if (f.boolProperty(TerProperty::Boxed)) {
                if (boxFrom < 0) boxFrom = from;
                boxTo = to;
            } else {
                flushBox();
            }
            if (marks) {
                // An optional hyphen takes no room unless a line breaks there; with the marks
                // shown it gets a small hooked dash where it stands.
                const QString text = frag.text();
                // With marks on, every soft hyphen (U+00AD) gets a dash at its place, in the
                // fragment's text colour. The dash sits half an x-height above the baseline, is at
                // least 3 px wide, and has a short downward hook at its right end.
                for (int k = text.indexOf(QChar(0x00AD)); k >= 0; k = text.indexOf(QChar(0x00AD), k + 1)) {
                    const QFontMetricsF fm(f.font().resolve(doc->defaultFont()));
                    p->setPen(QPen(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                               : QColor(Qt::black),
                                   0));
                    onLines(from + k, from + k + 1, [&](const QTextLine& line, double x0, double) {
                        const double w = std::max(3.0, fm.averageCharWidth() * 0.6);
                        const double y = br.top() + line.y() + line.ascent() - fm.xHeight() / 2;
                        p->drawLine(QPointF(x0 - w / 2, y), QPointF(x0 + w / 2, y));
                        p->drawLine(QPointF(x0 + w / 2, y), QPointF(x0 + w / 2, y + w / 2));
                    });
                }
            }
            // Fragments without the double underline property are finished here.
            if (!f.boolProperty(TerProperty::DoubleUnderline)) continue;
            const QFontMetricsF fm(f.font().resolve(doc->defaultFont()));
            // The second line lies a gap below Qt's underline position, at least 3 px. It uses the
            // underline colour, else the text colour, else black, at the font's line width, at
            // least 1 px.
            const double gap = std::max(3.0, fm.lineWidth() * 3);
            QPen pen(f.hasProperty(QTextFormat::TextUnderlineColor) ? f.underlineColor()
                     : f.hasProperty(QTextFormat::ForegroundBrush)  ? f.foreground().color()
                                                                    : QColor(Qt::black));
            pen.setWidthF(std::max(1.0, fm.lineWidth()));
            p->setPen(pen);
            onLines(from, to, [&](const QTextLine& line, double x0, double x1) {
                const double y = br.top() + line.y() + line.ascent() + fm.underlinePos() + gap;
                p->drawLine(QPointF(x0, y), QPointF(x1, y));
            });
        }
        // A boxed run that reaches the end of the block is closed here, so boxes never span
        // paragraphs.
        flushBox();
    }
}

// Draws dotted gridlines for every table under frame that meets rect, tables nested in cells
// included.
void paintGridlines(const QTextFrame* frame, const QTextDocument* doc, QPainter* p, const QRectF& rect) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(child)) {
            const QAbstractTextDocumentLayout* layout = doc->documentLayout();
            // A table outside rect, or one without rows or columns, draws nothing itself; only the
            // tables inside it are visited.
            if (!layout->frameBoundingRect(t).intersects(rect) || t->rows() == 0 || t->columns() == 0) {
                paintGridlines(child, doc, p, rect);
                continue;
            }
            // Cell edges are estimated from the cells' text blocks, widened by the table's cell
            // padding.
            const double pad = t->format().cellPadding();
            // Each row's top and bottom and each column's left and right start at sentinels far
            // outside, so min and max can collect them.
            std::vector<double> top(size_t(t->rows()), 1e9), bottom(size_t(t->rows()), -1e9);
            std::vector<double> left(size_t(t->columns()), 1e9), right(size_t(t->columns()), -1e9);
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
                    const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
                    const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
                    top[size_t(r)] = std::min(top[size_t(r)], first.top() - pad);
                    // A spanning cell gives its top to its first row and its left to its first
                    // column, but its bottom to its last row and its right to its last column.
                    const int lastRow = r + cell.rowSpan() - 1, lastCol = c + cell.columnSpan() - 1;
                    bottom[size_t(lastRow)] = std::max(bottom[size_t(lastRow)], last.bottom() + pad);
                    left[size_t(c)] = std::min(left[size_t(c)], first.left() - pad);
                    // The right edge comes from the first block's right edge plus the padding.
                    right[size_t(lastCol)] = std::max(right[size_t(lastCol)], first.right() + pad);
                }
            QPen pen(QColor(160, 160, 200), 0, Qt::DotLine);
            p->setPen(pen);
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    // A row or column whose edges stayed at a sentinel never had a cell starting
                    // in it, and is skipped.
                    if (top[size_t(r)] > 1e8 || bottom[size_t(r)] < -1e8 || left[size_t(c)] > 1e8 ||
                        right[size_t(c)] < -1e8)
                        continue;
                    // One rectangle per grid position, so a merged cell also shows the lines
                    // between the positions it covers.
                    p->drawRect(QRectF(QPointF(left[size_t(c)], top[size_t(r)]),
                                       QPointF(right[size_t(c)], bottom[size_t(r)])));
                }
        }
        // Tables inside cells, and frames inside frames, are searched the same way.
        paintGridlines(child, doc, p, rect);
    }
}

} // namespace

// True for each command this file carries out. available() falls back to it, so such a command
// with no condition of its own is always available.
bool TerFormatCommands::handles(int cmd) {
    switch (cmd) {
    case TER_CMD_PASTE_SPECIAL:
    case TER_CMD_INSERT_PICTURE:
    case TER_CMD_PICTURE_PROPERTIES:
    case TER_CMD_DELETE_TAB:
    case TER_CMD_SET_TABS:
    case TER_CMD_DOUBLE_UNDERLINE:
    case TER_CMD_PARA_BORDER_SHADING:
    case TER_CMD_INSERT_TABLE:
    case TER_CMD_SHOW_GRIDLINES:
    case TER_CMD_ROW_POSITION:
    case TER_CMD_CELL_SHADING:
    case TER_CMD_CELL_BACKGROUND_COLOR:
    case TER_CMD_CELL_BORDER_COLOR:
    case TER_CMD_CELL_WIDTH:
    case TER_CMD_CELL_VERTICAL_ALIGN:
    case TER_CMD_DELETE_CELLS:
    case TER_CMD_LINE_SPACING:
    case TER_CMD_KEEP_LINES_TOGETHER:
    case TER_CMD_KEEP_WITH_NEXT:
    case TER_CMD_WIDOW_CONTROL:
    case TER_CMD_CHAR_SPACING:
    case TER_CMD_HORIZONTAL_SCALE:
    case TER_CMD_INSERT_HYPERLINK:
    case TER_CMD_INSERT_DATE_TIME:
    case TER_CMD_FIND:
    case TER_CMD_REPLACE:
    case TER_CMD_BOXED:
        return true;
    default:
        return false;
    }
}

bool TerFormatCommands::available(TerEditor* h, int cmd) {
    const QTextCursor c = h->textCursor();
    // Whether the selection, or the caret when there is none, lies in text that refuses edits.
    // Only the commands that insert content depend on this.
    const bool writeBlocked = h->editRefused(c.selectionStart(), c.selectionEnd());
    switch (cmd) {
    case TER_CMD_PASTE_SPECIAL: {
        const QMimeData* md = QGuiApplication::clipboard()->mimeData();
        // Paste special also needs clipboard data in at least one of the three forms it offers.
        return !writeBlocked && md && (md->hasHtml() || md->hasText() || md->hasImage());
    }
    case TER_CMD_INSERT_PICTURE:
    case TER_CMD_INSERT_HYPERLINK:
    case TER_CMD_INSERT_DATE_TIME:
    case TER_CMD_INSERT_TABLE:
        return !writeBlocked;
    case TER_CMD_PICTURE_PROPERTIES:
        // Needs a picture that is selected alone or stands before the caret.
        return pictureAtCaret(h, nullptr, nullptr);
    case TER_CMD_DELETE_TAB:
        return !c.blockFormat().tabPositions().isEmpty();
    case TER_CMD_ROW_POSITION:
    case TER_CMD_CELL_SHADING:
    case TER_CMD_CELL_BACKGROUND_COLOR:
    case TER_CMD_CELL_BORDER_COLOR:
    case TER_CMD_CELL_WIDTH:
    case TER_CMD_CELL_VERTICAL_ALIGN:
    case TER_CMD_DELETE_CELLS:
        // Table commands need the caret in a table; their helpers rely on this.
        return c.currentTable() != nullptr;
    default:
        // Every other command handled here is available in any state.
        return handles(cmd);
    }
}

bool TerFormatCommands::checked(TerEditor* h, int cmd) {
    const QTextBlockFormat b = h->textCursor().blockFormat();
    switch (cmd) {
    case TER_CMD_DOUBLE_UNDERLINE:
        // Double underline and boxed read caretCharFormat, so the first selected character decides
        // for a selection. The paragraph options read the caret's paragraph.
        return caretCharFormat(h).boolProperty(TerProperty::DoubleUnderline);
    case TER_CMD_BOXED:
        return caretCharFormat(h).boolProperty(TerProperty::Boxed);
    case TER_CMD_KEEP_LINES_TOGETHER:
        return b.nonBreakableLines();
    case TER_CMD_KEEP_WITH_NEXT:
        return b.boolProperty(TerProperty::KeepWithNext);
    case TER_CMD_WIDOW_CONTROL:
        return b.boolProperty(TerProperty::WidowControl);
    case TER_CMD_SHOW_GRIDLINES:
        return gridlinesShown(h);
    default:
        return false;
    }
}

bool TerFormatCommands::gridlinesShown(const TerEditor* h) {
    // Gridlines are a dynamic Qt property on the window rather than a member. An unset property
    // reads as false.
    return h->property(kGridlinesProperty).toBool();
}

bool TerFormatCommands::run(TerEditor* h, int cmd) {
    // Refuses any command that available() rejects; the table helpers depend on this for a
    // non-null current table. Each dialog helper returns false when its dialog is cancelled.
    if (!available(h, cmd)) return false;
    switch (cmd) {
    case TER_CMD_PASTE_SPECIAL:
        return pasteSpecial(h);
    case TER_CMD_INSERT_PICTURE:
        return insertPicture(h);
    case TER_CMD_PICTURE_PROPERTIES:
        return pictureProperties(h);
    case TER_CMD_DELETE_TAB:
        return deleteTab(h);
    case TER_CMD_SET_TABS:
        return setTabs(h);
    case TER_CMD_DOUBLE_UNDERLINE:
        // Toggles read the current state, so one command both sets and clears. If the first
        // selected character is double underlined, the whole selection loses it.
        return doubleUnderline(h, !checked(h, cmd));
    case TER_CMD_BOXED: {
        QTextCharFormat f;
        f.setProperty(TerProperty::Boxed, !checked(h, cmd));
        mergeChars(h, f);
        return true;
    }
    case TER_CMD_PARA_BORDER_SHADING:
        return paraBorderShading(h);
    case TER_CMD_INSERT_TABLE:
        return insertTable(h);
    case TER_CMD_SHOW_GRIDLINES:
        // Flips the property and repaints. Gridlines are drawn only by paint and change nothing in
        // the document.
        h->setProperty(kGridlinesProperty, !gridlinesShown(h));
        h->viewport()->update();
        return true;
    case TER_CMD_ROW_POSITION:
        return rowPosition(h);
    case TER_CMD_CELL_SHADING:
        return cellShading(h);
    case TER_CMD_CELL_BACKGROUND_COLOR:
        return cellBackgroundColor(h);
    case TER_CMD_CELL_BORDER_COLOR:
        return cellBorderColor(h);
    case TER_CMD_CELL_WIDTH:
        return cellWidth(h);
    case TER_CMD_CELL_VERTICAL_ALIGN:
        return cellVerticalAlign(h);
    case TER_CMD_DELETE_CELLS:
        return deleteCells(h);
    case TER_CMD_LINE_SPACING:
        return lineSpacing(h);
    case TER_CMD_KEEP_LINES_TOGETHER:
        // Keep lines together uses Qt's non-breakable lines; the other two paragraph toggles are
        // the program's own properties.
        toggleBlockBool(h, QTextFormat::BlockNonBreakableLines, !checked(h, cmd));
        return true;
    case TER_CMD_KEEP_WITH_NEXT:
        toggleBlockBool(h, TerProperty::KeepWithNext, !checked(h, cmd));
        return true;
    case TER_CMD_WIDOW_CONTROL:
        toggleBlockBool(h, TerProperty::WidowControl, !checked(h, cmd));
        return true;
    case TER_CMD_CHAR_SPACING:
        return charSpacing(h);
    case TER_CMD_HORIZONTAL_SCALE:
        return horizontalScale(h);
    case TER_CMD_INSERT_HYPERLINK:
        return insertHyperlink(h);
    case TER_CMD_INSERT_DATE_TIME:
        return insertDateTime(h);
    case TER_CMD_FIND:
        return find(h);
    case TER_CMD_REPLACE:
        return replace(h);
    default:
        return false;
    }
}

// Draws this file's decorations of doc inside rect. h may be null, and then neither soft hyphen
// marks nor gridlines are drawn.
void TerFormatCommands::paint(const TerEditor* h, const QTextDocument* doc, QPainter* painter,
                              const QRectF& rect) {
    // The painter state is saved and restored, so the pens set here do not carry into the caller's
    // painting.
    painter->save();
    // Soft hyphen marks follow the window's paragraph marks setting.
    paintCharDecorations(doc, painter, rect, h && h->showParaMarks());
    if (h && gridlinesShown(h)) paintGridlines(doc->rootFrame(), doc, painter, rect);
    painter->restore();
}
