// Footnotes and endnotes: inserted at the caret with automatic numbers that follow the text,
// deleted with their mark and brought back by undo, shown at the foot of their page with the
// body breaking above them, and kept through RTF and the native format.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <string>
#include <vector>

#include "formats/documentparts.h"
#include "terapi.h"
#include "terdocumentlayout.h"
#include "ternotes.h"
#include "terpageparts.h"
#include "terprint.h"
#include "textproperties.h"

namespace {

// The body's marks in text order as "f1", "e1", ... (kind and the number the mark shows).
std::string shownMarks(TerEditor* e) {
    std::string out;
    const QTextDocument* doc = e->document();
    const DocumentParts* parts = DocumentParts::of(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const int id = it.fragment().charFormat().intProperty(TerProperty::NoteReference);
            if (id <= 0 || !parts || !parts->note(id)) continue;
            if (!out.empty()) out += ' ';
            out += parts->note(id)->endnote ? 'e' : 'f';
            out += it.fragment().text().toStdString();
        }
    return out;
}

int positionOf(TerEditor* e, const QString& text) {
    return int(e->document()->toPlainText().indexOf(text));
}

// Inserts a note after the given text and sets its text.
void noteAfter(TerEditor* e, const QString& anchor, bool endnote, const std::string& text) {
    const int at = positionOf(e, anchor);
    ASSERT_GE(at, 0) << anchor.toStdString();
    TerSetCaretPos(e, at + int(anchor.size()), -1, false);
    ASSERT_TRUE(TerExecuteCommand(e, endnote ? TER_CMD_INSERT_ENDNOTE : TER_CMD_INSERT_FOOTNOTE));
    ASSERT_TRUE(TerSetNoteText(e, at + int(anchor.size()), text));
}

std::string noteText(TerEditor* e, bool endnote, int index) {
    std::string text;
    EXPECT_TRUE(TerGetNoteText(e, TerGetNoteMarkPosition(e, endnote, index), &text));
    return text;
}

TEST(TerNotes, InsertedNotesAreNumberedInTextOrderFootnotesAndEndnotesApart) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Alpha Beta Gamma Delta", "", 1));
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_INSERT_FOOTNOTE), 0);
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_INSERT_ENDNOTE), 0);
    // Each step: insert after a word; the marks as they then show.
    const struct {
        const char* after;
        bool endnote;
        const char* marks;
    } steps[] = {
        {"Gamma", false, "f1"},        {"Alpha", false, "f1 f2"},          {"Delta", true, "f1 f2 e1"},
        {"Beta", true, "f1 e1 f2 e2"}, {"Alpha", false, "f1 f2 e1 f3 e2"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        TerSetCaretPos(&e, positionOf(&e, s.after) + int(strlen(s.after)), -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, s.endnote ? TER_CMD_INSERT_ENDNOTE : TER_CMD_INSERT_FOOTNOTE));
        EXPECT_EQ(shownMarks(&e), s.marks);
    }
    EXPECT_EQ(TerGetNoteCount(&e, false), 3);
    EXPECT_EQ(TerGetNoteCount(&e, true), 2);
    // The mark is raised; what is typed after it is plain text again.
    QTextCursor c(e.document());
    c.setPosition(positionOf(&e, "Gamma") + 6);
    EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(e.textCursor().charFormat().intProperty(TerProperty::NoteReference), 0);
    EXPECT_NE(e.textCursor().charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
}

TEST(TerNotes, ANewNoteStartsWithItsOwnNumberAndTakesItsTextThroughTheApi) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Eins Zwei", "", 1));
    noteAfter(&e, "Zwei", false, "Zweite Anmerkung");
    noteAfter(&e, "Eins", false, "Erste Anmerkung\rmit zwei Zeilen");
    EXPECT_EQ(noteText(&e, false, 0), "Erste Anmerkung\rmit zwei Zeilen");
    EXPECT_EQ(noteText(&e, false, 1), "Zweite Anmerkung");
    // The second note's own number followed its mark from 1 to 2.
    const int id = TerNotes::of(e.document())->noteAt(TerGetNoteMarkPosition(&e, false, 1));
    auto shown = TerPageParts::noteOfNumber(e.document(), id, 2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->toPlainText(), "2 Zweite Anmerkung");
    EXPECT_EQ(DocumentParts::of(e.document())->note(id)->text->toPlainText(), "2 Zweite Anmerkung");
    // Where no mark stands there is no note to set.
    EXPECT_FALSE(TerSetNoteText(&e, 0, "x"));
    EXPECT_EQ(TerGetNoteMarkPosition(&e, false, 2), -1);
}

TEST(TerNotes, DeletingTheMarkDeletesTheNoteAndUndoBringsBothBack) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Eins Zwei Drei", "", 1));
    noteAfter(&e, "Eins", false, "Zur Eins");
    noteAfter(&e, "Zwei", false, "Zur Zwei");
    noteAfter(&e, "Drei", true, "Am Ende");
    ASSERT_EQ(shownMarks(&e), "f1 f2 e1");
    const int mark = TerGetNoteMarkPosition(&e, false, 0);
    // Backspace over the first mark, as the writer would.
    TerSetCaretPos(&e, mark + 1, -1, false);
    ASSERT_TRUE(TerReplaceRange(&e, "", 0, mark, mark, false));
    EXPECT_EQ(shownMarks(&e), "f1 e1");
    EXPECT_EQ(TerGetNoteCount(&e, false), 1);
    EXPECT_EQ(noteText(&e, false, 0), "Zur Zwei");
    // A deleted note is not saved either.
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_RTF));
    const QByteArray rtf = TerGetDocumentBuffer(&e).value_or(QByteArray());
    EXPECT_FALSE(rtf.contains("Zur Eins"));
    EXPECT_TRUE(rtf.contains("Zur Zwei"));
    // Undo brings mark, number and text back in one step; redo takes them again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(shownMarks(&e), "f1 f2 e1");
    EXPECT_EQ(noteText(&e, false, 0), "Zur Eins");
    EXPECT_EQ(noteText(&e, false, 1), "Zur Zwei");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REDO));
    EXPECT_EQ(shownMarks(&e), "f1 e1");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(shownMarks(&e), "f1 f2 e1");
    // Undo of the insertions themselves takes the notes away, the numbers following.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(shownMarks(&e), "f1");
    EXPECT_EQ(noteText(&e, false, 0), "Zur Eins");
}

TEST(TerNotes, DisplaySwitchesAreCheckedAndHideTheNotesOnThePage) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Eins Zwei", "", 1));
    noteAfter(&e, "Eins", false, "Fussnote");
    noteAfter(&e, "Zwei", true, "Endnote");
    TerNotes::of(e.document())->settle();
    auto kinds = [&](const TerPageParts::PageOptions& o) {
        std::string out;
        for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), 0, 1, o))
            out += p.kind == TerPageParts::PartPlace::Footnote  ? 'f'
                   : p.kind == TerPageParts::PartPlace::Endnote ? 'e'
                                                                : '?';
        return out;
    };
    for (int cmd : {TER_CMD_SHOW_FOOTNOTES, TER_CMD_SHOW_ENDNOTES}) {
        EXPECT_EQ(TerGetCommandEnable(&e, cmd), 0);
        EXPECT_EQ(TerGetCommandCheck(&e, cmd), 8);
    }
    EXPECT_EQ(kinds({}), "fe");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FOOTNOTES));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_FOOTNOTES), 0);
    EXPECT_FALSE(TerNotes::of(e.document())->showFootnotes());
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_ENDNOTES));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_ENDNOTES), 0);
    EXPECT_FALSE(TerNotes::of(e.document())->showEndnotes());
    // The page view paints nothing below the body now.
    const TerEditor::PageRecord& r = e.pageRecord();
    auto ink = [&] {
        QImage img(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TerPageParts::paintPages(&p, e.document(), r, QPointF(0, 0), QRectF(img.rect()));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 200;
        return n;
    };
    EXPECT_EQ(ink(), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FOOTNOTES));
    EXPECT_GT(ink(), 0);
}

// The bottom of the body's last line on a page (layout coordinates).
double lastLineBottomOnPage(const QTextDocument* doc, int page, double pageH) {
    double bottom = -1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i) {
            const QTextLine l = b.layout()->lineAt(i);
            const double top = r.top() + l.y();
            if (int(top / pageH) == page) bottom = std::max(bottom, top + l.height());
        }
    }
    return bottom;
}

TEST(TerNotes, TheBodyEndsAboveTheFootnotesOfItsPage) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    std::string text;
    for (int i = 1; i <= 150; ++i)
        text += "Zeile " + std::to_string(i) + "\r";
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray::fromStdString(text), "", 1));
    const double pageH = e.pageRecord().heightTwips / 15.0;
    const double textBottom = pageH - e.pageRecord().bottomTwips / 15.0;
    // Without notes the first page's text runs down to its bottom margin.
    ASSERT_GT(lastLineBottomOnPage(e.document(), 0, pageH), textBottom - 40);
    noteAfter(&e, "Zeile 3", false, "");
    std::string note = "Eine lange Anmerkung";
    for (int i = 0; i < 6; ++i)
        note += "\rmit weiteren Zeilen";
    ASSERT_TRUE(TerSetNoteText(&e, TerGetNoteMarkPosition(&e, false, 0), note));
    noteAfter(&e, "Zeile 70", false, "Auf der zweiten Seite");
    TerNotes::of(e.document())->settle();
    const int count = e.document()->pageCount();
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        double noteTop = -1;
        for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), page, count))
            if (p.kind == TerPageParts::PartPlace::Footnote && noteTop < 0) noteTop = p.box.top();
        ASSERT_GT(noteTop, page * pageH);
        const double last = lastLineBottomOnPage(e.document(), page, pageH);
        EXPECT_LE(last, noteTop - TerPageParts::kNoteSeparatorGap);
        // The body uses the page down to the notes, not less.
        EXPECT_GT(last, noteTop - TerPageParts::kNoteSeparatorGap - 40);
    }
    // The room breaks are layout: saving writes none.
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_RTF));
    EXPECT_FALSE(TerGetDocumentBuffer(&e).value_or(QByteArray()).contains("\\pagebb"));
    // Deleting the first note gives its room back.
    const int mark = TerGetNoteMarkPosition(&e, false, 0);
    ASSERT_TRUE(TerReplaceRange(&e, "", 0, mark, mark, false));
    TerNotes::of(e.document())->settle();
    EXPECT_GT(lastLineBottomOnPage(e.document(), 0, pageH), textBottom - 40);
}

TEST(TerNotes, EveryPageWithFootnotesKeepsTheirRoom) {
    // A note every 20 lines over several pages: a break for one page moves the marks of the next.
    std::string rtf = "{\\rtf1\\ansi";
    for (int i = 1; i <= 400; ++i) {
        rtf += "\\pard Zeile " + std::to_string(i);
        if (i % 20 == 0)
            rtf += "{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Anmerkung zu Zeile " +
                   std::to_string(i) + "\\line mit einer zweiten\\line und dritten Zeile\\par}";
        rtf += "\\par\n";
    }
    rtf += "}";
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray::fromStdString(rtf), "", 1));
    QCoreApplication::processEvents();
    ASSERT_EQ(TerGetNoteCount(&e, false), 20);
    const double pageH = e.pageRecord().heightTwips / 15.0;
    ASSERT_GE(e.document()->pageCount(), 7);
    auto checkPages = [&] {
        const int count = e.document()->pageCount();
        int pagesWithNotes = 0;
        for (int page = 0; page < count; ++page) {
            SCOPED_TRACE(page);
            double noteTop = -1;
            for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), page, count))
                if (p.kind == TerPageParts::PartPlace::Footnote && noteTop < 0) noteTop = p.box.top();
            if (noteTop < 0) continue;
            ++pagesWithNotes;
            EXPECT_LE(lastLineBottomOnPage(e.document(), page, pageH),
                      noteTop - TerPageParts::kNoteSeparatorGap);
        }
        EXPECT_GE(pagesWithNotes, count - 1);
    };
    checkPages();
    // Loading laid the room out as part of how the text starts.
    EXPECT_FALSE(e.document()->isUndoAvailable());
    EXPECT_FALSE(e.document()->isModified());
    // Lines added and taken away at the start move every page below.
    for (int lines : {3, 11}) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Neu\r";
        ASSERT_TRUE(TerReplaceRange(&e, text, 0, 0, -1, false));
        checkPages();
        ASSERT_TRUE(TerReplaceRange(&e, "", 0, 0, int(text.size()) - 1, false));
        checkPages();
    }
}

// The footnotes' room of a whole text is made in one change that Qt lays out once, not once per
// page; the pages come out as when Qt lays the text out after every break.
TEST(TerNotes, TheRoomOfAllPagesIsMadeInOneLayout) {
    std::string rtf = "{\\rtf1\\ansi";
    for (int i = 1; i <= 1200; ++i) {
        rtf += "\\pard Zeile " + std::to_string(i) + " mit etwas mehr Text, damit sie die Seite f\\'fcllt";
        if (i % 15 == 0)
            rtf += "{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Anmerkung zu Zeile " +
                   std::to_string(i) + (i % 45 == 0 ? "\\line mit einer zweiten Zeile" : "") + "\\par}";
        rtf += "\\par\n";
    }
    rtf += "}";
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray::fromStdString(rtf), "", 1));
    auto* layout = dynamic_cast<TerDocumentLayout*>(e.document()->documentLayout());
    ASSERT_TRUE(layout);
    // Laid out whole first, then settled: the breaks of every page in one change.
    e.document()->documentLayout()->documentSize();
    const long before = layout->qtCount();
    TerNotes::of(e.document())->settle();
    EXPECT_LE(layout->qtCount() - before, 2);
    const double pageH = e.pageRecord().heightTwips / 15.0;
    const int count = e.document()->pageCount();
    ASSERT_GE(count, 20);
    int rooms = 0;
    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE(page);
        double noteTop = -1;
        for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), page, count))
            if (p.kind == TerPageParts::PartPlace::Footnote && noteTop < 0) noteTop = p.box.top();
        if (noteTop < 0) continue;
        ++rooms;
        const double last = lastLineBottomOnPage(e.document(), page, pageH);
        EXPECT_LE(last, noteTop - TerPageParts::kNoteSeparatorGap);
        // The body uses the page down to the notes (the last page ends where the text does).
        if (page < count - 1) {
            EXPECT_GT(last, noteTop - TerPageParts::kNoteSeparatorGap - 60);
        }
    }
    EXPECT_GE(rooms, count - 1);
    // What Qt's layout gives after the change is what the pages were counted to be: another pass
    // finds nothing to change.
    std::vector<int> breaks;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) breaks.push_back(b.position());
    ASSERT_GE(int(breaks.size()), count / 2);
    TerInsertTextAt(&e, "x", 0, -1, false);
    TerReplaceRange(&e, "", 0, 0, 0, false);
    TerNotes::of(e.document())->settle();
    std::vector<int> again;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) again.push_back(b.position());
    EXPECT_EQ(again, breaks);
}

// A long text that Qt lays out piece by piece gets the room of its first pages at once and the
// rest once it is laid out whole; the event loop is never held for the whole text meanwhile.
TEST(TerNotes, ALongTextGetsItsFirstPagesFirst) {
    std::string rtf = "{\\rtf1\\ansi";
    for (int i = 1; i <= 4000; ++i) {
        rtf += "\\pard Absatz " + std::to_string(i) +
               " mit einem Satz, der eine Zeile f\\'fcllt und weiter geht.";
        if (i % 10 == 0) rtf += "{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Anmerkung\\par}";
        rtf += "\\par\n";
    }
    rtf += "}";
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    e.resize(900, 700);
    e.show();
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray::fromStdString(rtf), "", 1));
    auto* layout = dynamic_cast<TerDocumentLayout*>(e.document()->documentLayout());
    ASSERT_TRUE(layout);
    QCoreApplication::processEvents();
    auto firstRoom = [&] {
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) return b.position();
        return -1;
    };
    if (!layout->complete()) {
        EXPECT_GT(firstRoom(), 0);
    }
    for (int i = 0; i < 20000 && !layout->complete(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(layout->complete());
    QCoreApplication::processEvents();
    // Every page keeps its notes' room now.
    const double pageH = e.pageRecord().heightTwips / 15.0;
    const int count = e.document()->pageCount();
    for (int page = count - 3; page < count; ++page) {
        SCOPED_TRACE(page);
        double noteTop = -1;
        for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), page, count))
            if (p.kind == TerPageParts::PartPlace::Footnote && noteTop < 0) noteTop = p.box.top();
        if (noteTop < 0) continue;
        EXPECT_LE(lastLineBottomOnPage(e.document(), page, pageH), noteTop - TerPageParts::kNoteSeparatorGap);
    }
}

TEST(TerNotes, PrintShowsTheFootnoteAtTheFootOfItsPage) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Oben\rMitte\r", "", 1));
    noteAfter(&e, "Oben", false, "Anmerkung unten auf der Seite");
    ASSERT_TRUE(TerSetPrintMode(&e, 1));
    const TerEditor::PageRecord& r = e.pageRecord();
    QImage img(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ASSERT_TRUE(TerPrintPage(&e, &p, img.rect(), 0, 1));
    p.end();
    auto inkIn = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const int textBottom = (r.heightTwips - r.bottomTwips) / 15;
    // The note's line just above the bottom margin, nothing in the middle of the page.
    EXPECT_GT(inkIn(textBottom - 30, textBottom), 0);
    EXPECT_EQ(inkIn(img.height() / 3, textBottom - 60), 0);
    TerSetPrintMode(&e, 0);
}

// Round trip through both savers: marks, numbers, kinds and texts of inserted notes.
TEST(TerNotes, InsertedNotesSurviveRtfAndNativeFiles) {
    const struct {
        const char* name;
        int format;
    } formats[] = {{"rtf", TER_FORMAT_RTF}, {"native", TER_FORMAT_NATIVE}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, "Anfang Mitte Schluss", "", 1));
        noteAfter(&e, "Schluss", false, "Fussnote zwei");
        noteAfter(&e, "Anfang", false, "Fussnote eins");
        noteAfter(&e, "Mitte", true, "Endnote eins");
        ASSERT_TRUE(TerSetSaveFormat(&e, f.format));
        const QByteArray bytes = TerGetDocumentBuffer(&e).value_or(QByteArray());
        TerEditor back;
        ASSERT_TRUE(TerSetDocumentBuffer(&back, bytes, "", 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(shownMarks(&back), "f1 e1 f2");
        EXPECT_EQ(back.document()->toPlainText(), e.document()->toPlainText());
        ASSERT_EQ(TerGetNoteCount(&back, false), 2);
        ASSERT_EQ(TerGetNoteCount(&back, true), 1);
        EXPECT_EQ(noteText(&back, false, 0), "Fussnote eins");
        EXPECT_EQ(noteText(&back, false, 1), "Fussnote zwei");
        EXPECT_EQ(noteText(&back, true, 0), "Endnote eins");
        // Loading is no edit.
        EXPECT_FALSE(back.document()->isModified());
        EXPECT_FALSE(back.document()->isUndoAvailable());
    }
}

TEST(TerNotes, RtfNotesAreWrittenWithAutomaticNumbers) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Text", "", 1));
    noteAfter(&e, "Text", false, "Fuss");
    noteAfter(&e, "Text", true, "Ende");
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_RTF));
    const QByteArray rtf = TerGetDocumentBuffer(&e).value_or(QByteArray());
    // Mark and the note's own number are automatic numbers, endnotes counted in arabic figures.
    EXPECT_EQ(rtf.count("\\chftn"), 4) << rtf.constData();
    EXPECT_EQ(rtf.count("\\footnote"), 2);
    EXPECT_EQ(rtf.count("\\ftnalt"), 1);
    EXPECT_TRUE(rtf.contains("\\aftnnar"));
}

TEST(TerNotes, NumbersOfALoadedFileFollowTheTextFootnotesAndEndnotesApart) {
    // The file numbers its notes in one count; shown apart, the endnote is the first.
    const QByteArray rtf = "{\\rtf1\\ansi\\pard A{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Fa\\par}"
                           " B{\\super\\chftn}{\\footnote\\ftnalt \\pard{\\super\\chftn} Eb\\par}"
                           " C{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Fc\\par}\\par}";
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownMarks(&e), "f1 e1 f2");
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_FALSE(e.document()->isUndoAvailable());
    EXPECT_EQ(noteText(&e, false, 1), "Fc");
}

// Every way of putting text before a mark in one edit moves the mark's position with it: the
// note is found at the mark's new place and nowhere else, and undo takes both back.
TEST(TerNotes, AnEditBeforeAMarkMovesItsPositionWithIt) {
    const struct {
        const char* name;
        bool tracked;
        std::function<bool(TerEditor*)> edit;
        int moved; // how far the mark moves
    } cases[] = {
        {"insert at a position", false, [](TerEditor* e) { return TerInsertTextAt(e, "Neu ", 0, -1, false); },
         4},
        {"insert a paragraph", false,
         [](TerEditor* e) { return TerInsertTextAt(e, "Absatz\r", 0, -1, false); }, 7},
        {"replace a shorter word", false,
         [](TerEditor* e) { return TerReplaceRange(e, "Einhundert", 0, 0, 3, false); }, 6},
        {"delete a word", false, [](TerEditor* e) { return TerReplaceRange(e, "", 0, 0, 4, false); }, -5},
        {"paste", false,
         [](TerEditor* e) {
             QApplication::clipboard()->setText(QStringLiteral("Eingef\u00fcgt\nund mehr "));
             TerSetCaretPos(e, 0, -1, false);
             return TerExecuteCommand(e, TER_CMD_PASTE);
         },
         19},
        {"tracked insertion", true, [](TerEditor* e) { return TerInsertTextAt(e, "Neu ", 0, -1, false); }, 4},
        {"tracked deletion keeps the text", true,
         [](TerEditor* e) { return TerReplaceRange(e, "", 0, 0, 4, false); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, "Eins Zwei Drei", "", 1));
        noteAfter(&e, "Zwei", false, "Zur Zwei");
        noteAfter(&e, "Drei", true, "Zur Drei");
        QCoreApplication::processEvents();
        const int foot = TerGetNoteMarkPosition(&e, false, 0);
        const int end = TerGetNoteMarkPosition(&e, true, 0);
        ASSERT_EQ(foot, positionOf(&e, "Zwei") + 4);
        if (c.tracked) {
            ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_TRACK_CHANGES));
        }
        // The edit is a step of its own.
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.edit(&e));
        EXPECT_EQ(TerGetNoteMarkPosition(&e, false, 0), foot + c.moved);
        EXPECT_EQ(TerGetNoteMarkPosition(&e, true, 0), end + c.moved);
        EXPECT_EQ(TerGetNoteMarkPosition(&e, false, 0), positionOf(&e, "Zwei") + 4);
        EXPECT_EQ(noteText(&e, false, 0), "Zur Zwei");
        EXPECT_EQ(noteText(&e, true, 0), "Zur Drei");
        std::string text;
        if (c.moved != 0) {
            EXPECT_FALSE(TerGetNoteText(&e, foot, &text) && text == "Zur Zwei");
        }
        EXPECT_TRUE(TerSetNoteText(&e, TerGetNoteMarkPosition(&e, false, 0), "Neu zur Zwei"));
        EXPECT_EQ(noteText(&e, false, 0), "Neu zur Zwei");
        if (c.tracked) {
            ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_TRACK_CHANGES));
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
        EXPECT_EQ(TerGetNoteMarkPosition(&e, false, 0), foot);
        EXPECT_EQ(TerGetNoteMarkPosition(&e, true, 0), end);
        EXPECT_TRUE(TerGetNoteText(&e, foot, &text));
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REDO));
        EXPECT_EQ(TerGetNoteMarkPosition(&e, false, 0), foot + c.moved);
    }
    QApplication::clipboard()->clear();
}

// Paragraphs pasted before a note's mark take the mark to a later page, and its note with it.
TEST(TerNotes, AFootnoteFollowsItsMarkToTheNextPage) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "Oben\rMitte\r", "", 1));
    noteAfter(&e, "Mitte", false, "Die Anmerkung");
    QCoreApplication::processEvents();
    QString many;
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("Ein eingef\u00fcgter Absatz.\n");
    QApplication::clipboard()->setText(many);
    TerSetCaretPos(&e, 0, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PASTE));
    TerNotes::of(e.document())->settle();
    const int count = e.document()->pageCount();
    ASSERT_GE(count, 2);
    const double pageH = e.pageRecord().heightTwips / 15.0;
    const int mark = TerGetNoteMarkPosition(&e, false, 0);
    ASSERT_EQ(mark, positionOf(&e, "Mitte") + 5);
    const QTextBlock b = e.document()->findBlock(mark);
    const int markPage = int(e.document()->documentLayout()->blockBoundingRect(b).top() / pageH);
    EXPECT_GE(markPage, 1);
    for (int page = 0; page < count; ++page) {
        bool foot = false;
        for (const auto& p : TerPageParts::partsOnPage(e.document(), e.pageRecord(), page, count))
            foot = foot || p.kind == TerPageParts::PartPlace::Footnote;
        EXPECT_EQ(foot, page == markPage) << page;
    }
    QApplication::clipboard()->clear();
}

} // namespace
