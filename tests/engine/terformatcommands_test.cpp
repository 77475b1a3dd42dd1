// The engine's commands with dialogs and own painting, answered through the dialog host, and
// the formats they set kept through the native and RTF formats.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "terapi.h"
#include "terdialoghost.h"
#include "terformatcommands.h"
#include "termodel.h"
#include "textproperties.h"

namespace {

// Converts points to pixels at 96 pixels per inch, with 72 points per inch. For example, 18 pt
// becomes 18 × 96/72 = 24 px, which is the height the "Genau" case expects.
constexpr double kPxPerPt = 96.0 / 72.0;
// Converts centimetres to pixels at 96 pixels per inch, with 2.54 cm per inch. So 1.5 cm is about
// 56.69 px and 3 cm about 113.39 px, the tab positions checked below.
constexpr double kPxPerCm = 96.0 / 2.54;

// Puts a fresh editor behind hooks of the dialog host, so no dialog ever runs modally. Each dialog
// goes to the answer the test sets, each file choice returns the file field, and each message is
// recorded with its kind.
class FormatCommandTest : public ::testing::Test {
protected:
    // Installs the three hooks before any command runs. Each hook captures this, so it reads the
    // fixture's fields at call time, and a test may change answer or file between commands.
    void SetUp() override {
        // Counts every dialog and keeps the last title. Without an answer the dialog counts as
        // rejected, which is how tests that never call accept cancel their commands.
        TerDialogHost::setRunDialog([this](QDialog* d) {
            ++dialogs;
            title = d->windowTitle();
            return answer ? answer(d) : int(QDialog::Rejected);
        });
        // Ignores parent, caption and filters and returns whatever path the test put in file; an
        // empty string stands for a cancelled choice.
        TerDialogHost::setChooseFile([this](QWidget*, const QString&, const QStringList&) { return file; });
        // Records text and kind side by side, so messages[i] and kinds[i] always belong to the
        // same call.
        TerDialogHost::setShowMessage([this](QWidget*, const QString& text, TerDialogHost::MessageKind kind) {
            messages << text;
            kinds << kind;
        });
        // Gives the editor a fixed size before anything is loaded, so the layout and the pixel
        // checks below have room for the first line.
        e.resize(800, 400);
    }
    // Clears every hook, so nothing later calls lambdas that captured this fixture after it is
    // gone.
    void TearDown() override {
        TerDialogHost::setRunDialog(nullptr);
        TerDialogHost::setChooseFile(nullptr);
        TerDialogHost::setShowMessage(nullptr);
    }
    void load(const char* text) { ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray(text), "", 1)); }
    // Selects by absolute character positions; -1 is passed for the second coordinate of both
    // ends, as in every caret call here.
    void select(int from, int to) { TerSelectRange(&e, from, -1, to, -1, false); }
    void caret(int pos) { TerSetCaretPos(&e, pos, -1, false); }
    // Reads a paragraph's block format by its line index through the model rather than through a
    // cursor.
    QTextBlockFormat block(int line) { return e.model()->blockOfLine(line).blockFormat(); }
    // Goes through the model's font table: it takes the font id at the position and fills a char
    // format from that id.
    QTextCharFormat charAt(int pos) {
        QTextCharFormat f;
        e.model()->charFormatOf(e.model()->fontIdAt(pos), &f);
        return f;
    }
    // Treats a return of 0 from the enable query as enabled, and any other value as disabled.
    bool enabled(int cmd) { return TerGetCommandEnable(&e, cmd) == 0; }
    // Treats a check state of exactly 8 as checked; any other value counts as unchecked.
    bool checked(int cmd) { return TerGetCommandCheck(&e, cmd) == 8; }
    // Fills the dialog's fields by name, then accepts it.
    template <typename F> void accept(F fill) {
        // Copies the filler into the answer, so a later accept replaces it. A filler whose ASSERT
        // fails still returns Accepted, because the failure only leaves the filler.
        answer = [fill](QDialog* d) {
            fill(d);
            return int(QDialog::Accepted);
        };
    }
    // Picks a combo entry by its visible text. A missing box or entry fails the helper and leaves
    // the box as it was.
    static void setChoice(QDialog* d, const char* name, const QString& text) {
        auto* box = d->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // Sets a spin box found by object name. QDoubleSpinBox clamps values outside its range, so an
    // out-of-range value shows up as a wrong result, not as a helper failure.
    static void setNumber(QDialog* d, const char* name, double v) {
        auto* box = d->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setValue(v);
    }
    static void setInteger(QDialog* d, const char* name, int v) {
        auto* box = d->findChild<QSpinBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setValue(v);
    }
    // Check boxes are set directly; no toggled signal handling is needed, since the command reads
    // the state after the answer returns.
    static void setCheck(QDialog* d, const char* name, bool on) {
        auto* box = d->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setChecked(on);
    }
    static void setText(QDialog* d, const char* name, const QString& t) {
        auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(t);
    }

    // A member, so every test starts with a new editor that SetUp has already sized.
    TerEditor e;
    // Stays empty until accept or a direct assignment; while it is empty, every dialog is
    // rejected.
    std::function<int(QDialog*)> answer;
    // Counts dialogs over the whole test, so a test can prove a command showed exactly one dialog,
    // or none.
    int dialogs = 0;
    QString title;
    QString file;
    QStringList messages;
    QList<TerDialogHost::MessageKind> kinds;
};

TEST_F(FormatCommandTest, LineSpacingDialogSetsTheSelectedParagraphs) {
    load("one\rtwo\rthree");
    select(0, 6);
    // The point kinds turn the value into pixels. The proportional kinds give a percentage: "1,5
    // Zeilen" ignores the value 1 and yields 150, and "Mehrfach" with 3 yields 300.
    const struct {
        const char* kind;
        double value;
        QTextBlockFormat::LineHeightTypes type;
        double height;
    } cases[] = {
        {"Genau", 18, QTextBlockFormat::FixedHeight, 18 * kPxPerPt},
        {"Mindestens", 12, QTextBlockFormat::MinimumHeight, 12 * kPxPerPt},
        {"1,5 Zeilen", 1, QTextBlockFormat::ProportionalHeight, 150},
        {"Mehrfach", 3, QTextBlockFormat::ProportionalHeight, 300},
        {"Einfach", 1, QTextBlockFormat::ProportionalHeight, 100},
    };
    // The selection stays across cases, so each case overwrites the previous case's format on the
    // same two paragraphs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Captures c by reference. The lambda runs during this iteration's command, while c still
        // refers to the current case.
        accept([&](QDialog* d) {
            setChoice(d, "kind", QString::fromUtf8(c.kind));
            setNumber(d, "value", c.value);
            // Before and after are in points as well: 6 pt and 3 pt become margins of 8 px and 4
            // px.
            setNumber(d, "before", 6);
            setNumber(d, "after", 3);
        });
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_LINE_SPACING));
        for (int line : {0, 1}) {
            EXPECT_EQ(block(line).lineHeightType(), c.type);
            EXPECT_NEAR(block(line).lineHeight(), c.height, 0.01);
            EXPECT_NEAR(block(line).topMargin(), 6 * kPxPerPt, 0.01);
            EXPECT_NEAR(block(line).bottomMargin(), 3 * kPxPerPt, 0.01);
        }
        EXPECT_EQ(block(2).lineHeightType(), QTextBlockFormat::SingleHeight);
    }
    // The title belongs to the last dialog, and the same dialog served every case.
    EXPECT_EQ(title, QStringLiteral("Zeilenabstand"));
    // The dialog opens on what the paragraph has; Cancel changes nothing.
    answer = [](QDialog* d) {
        auto* box = d->findChild<QComboBox*>(QStringLiteral("kind"));
        EXPECT_EQ(box->currentText(), QStringLiteral("Einfach"));
        box->setCurrentIndex(box->findText(QStringLiteral("Doppelt")));
        return int(QDialog::Rejected);
    };
    // A rejected dialog makes the command return false, and the height stays at the 100 that the
    // last case set.
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_LINE_SPACING));
    EXPECT_NEAR(block(0).lineHeight(), 100, 0.01);
}

TEST_F(FormatCommandTest, TabsAreSetReplacedAndDeleted) {
    load("a\tb\tc");
    // A freshly loaded paragraph has no tab stops, so the delete command starts disabled.
    EXPECT_FALSE(enabled(TER_CMD_DELETE_TAB));
    // The third tab has the same 3.0 cm position as the first, so it replaces that stop and
    // changes its type. Two stops remain.
    for (auto [pos, type] :
         {std::pair{3.0, "Rechts"}, std::pair{1.5, "Links"}, std::pair{3.0, "Zentriert"}}) {
        // Structured bindings are copied into init-captures, because C++17 lambdas cannot capture
        // the bindings themselves.
        accept([pos = pos, type = type](QDialog* d) {
            setNumber(d, "position", pos);
            setChoice(d, "type", QString::fromLatin1(type));
        });
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SET_TABS));
    }
    // The caret still stands at the start after load, so every tab went to paragraph 0.
    QList<QTextOption::Tab> tabs = block(0).tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // The stops come back sorted by position: the 1.5 cm stop, set second, is first (1.5 × 96/2.54
    // ≈ 56.69 px).
    EXPECT_NEAR(tabs[0].position, 1.5 * kPxPerCm, 0.01);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_NEAR(tabs[1].position, 3 * kPxPerCm, 0.01);
    EXPECT_EQ(tabs[1].type, QTextOption::CenterTab);

    // Having any stop enables the delete command.
    ASSERT_TRUE(enabled(TER_CMD_DELETE_TAB));
    accept([](QDialog* d) {
        // The delete dialog lists each stop as a line of text. The position has two decimals and a
        // comma, followed by the type in parentheses.
        auto* box = d->findChild<QComboBox*>(QStringLiteral("tab"));
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("1,50 cm (links)"));
        box->setCurrentIndex(0);
    });
    // Deleting entry 0 removes the 1.5 cm stop and leaves only the 3 cm one.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DELETE_TAB));
    tabs = block(0).tabPositions();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_NEAR(tabs[0].position, 3 * kPxPerCm, 0.01);
}

TEST_F(FormatCommandTest, ParagraphBordersAndShadingFromTheDialog) {
    load("one\rtwo\rthree");
    // Offsets 0 to 5 cover "one", its separator and "t", so paragraphs 0 and 1 get the borders and
    // paragraph 2 does not.
    select(0, 5);
    accept([](QDialog* d) {
        setCheck(d, "top", true);
        setCheck(d, "bottom", true);
        setCheck(d, "between", true);
        setChoice(d, "shading", QStringLiteral("Gelb"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PARA_BORDER_SHADING));
    for (int line : {0, 1}) {
        unsigned bits = 0;
        ASSERT_TRUE(TerGetParaProps(&e, line, &bits));
        // "between" is stored as a flag beside top and bottom, and every selected paragraph gets
        // all three.
        EXPECT_EQ(bits, unsigned(TER_BORDER_TOP | TER_BORDER_BOTTOM | TER_BORDER_BETWEEN));
        EXPECT_EQ(TerGetParaBkColor(&e, line, 0, 3), 0x99FFFFu);
    }
    // Starts from 1, so a call that returned true without writing the bits would fail the check
    // for 0.
    unsigned bits = 1;
    ASSERT_TRUE(TerGetParaProps(&e, 2, &bits));
    EXPECT_EQ(bits, 0u);
    // An unshaded paragraph reports TER_COLOR_NONE rather than a colour value.
    EXPECT_EQ(TerGetParaBkColor(&e, 2, 0, 3), TER_COLOR_NONE);
    // The dialog shows the caret paragraph's borders; clearing one and the shading takes them off.
    caret(1);
    accept([](QDialog* d) {
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("top"))->isChecked());
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("left"))->isChecked());
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("shading"))->currentText(), QStringLiteral("Gelb"));
        setCheck(d, "top", false);
        setCheck(d, "left", true);
        setChoice(d, "shading", QStringLiteral("Keine"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PARA_BORDER_SHADING));
    ASSERT_TRUE(TerGetParaProps(&e, 0, &bits));
    EXPECT_EQ(bits, unsigned(TER_BORDER_LEFT | TER_BORDER_BOTTOM | TER_BORDER_BETWEEN));
    EXPECT_EQ(TerGetParaBkColor(&e, 0, 0, 3), TER_COLOR_NONE);
    ASSERT_TRUE(TerGetParaProps(&e, 1, &bits));
    EXPECT_EQ(bits, unsigned(TER_BORDER_TOP | TER_BORDER_BOTTOM | TER_BORDER_BETWEEN));
}

TEST_F(FormatCommandTest, CharacterSpacingAndScaleApplyToTheSelection) {
    load("spaced text");
    // Offsets 0 to 5 are "spaced". Position 2 lies inside it, and position 8 inside "text" after
    // the space.
    select(0, 6);
    accept([](QDialog* d) { setNumber(d, "spacing", 2.5); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CHAR_SPACING));
    accept([](QDialog* d) { setInteger(d, "scale", 150); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_HORIZONTAL_SCALE));
    // Spacing is stored as an absolute value in pixels: 2.5 pt × 96/72 ≈ 3.33 px.
    EXPECT_EQ(charAt(2).fontLetterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(charAt(2).fontLetterSpacing(), 2.5 * kPxPerPt, 0.01);
    // The scale percentage is stored unchanged as the font stretch.
    EXPECT_EQ(charAt(2).fontStretch(), 150);
    // Text outside the selection carries no such property at all, rather than a zero value.
    EXPECT_FALSE(charAt(8).hasProperty(QTextFormat::FontLetterSpacing));
    EXPECT_FALSE(charAt(8).hasProperty(QTextFormat::FontStretch));
    // The dialogs open on the values at the caret.
    accept([](QDialog* d) { EXPECT_DOUBLE_EQ(d->findChild<QDoubleSpinBox*>("spacing")->value(), 2.5); });
    // The dialog converts the stored pixels back to points and must show the 2.5 that was entered.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CHAR_SPACING));
}

TEST_F(FormatCommandTest, SwitchesToggleAndTheirChecksFollowTheCaret) {
    load("one\rtwo");
    // Pairs each switch command with a reader of the block property it is expected to flip.
    const struct {
        int cmd;
        std::function<bool(const QTextBlockFormat&)> on;
    } cases[] = {
        {TER_CMD_KEEP_LINES_TOGETHER, [](const QTextBlockFormat& b) { return b.nonBreakableLines(); }},
        {TER_CMD_KEEP_WITH_NEXT,
         [](const QTextBlockFormat& b) { return b.boolProperty(TerProperty::KeepWithNext); }},
        {TER_CMD_WIDOW_CONTROL,
         [](const QTextBlockFormat& b) { return b.boolProperty(TerProperty::WidowControl); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        caret(1);
        ASSERT_TRUE(enabled(c.cmd));
        EXPECT_FALSE(checked(c.cmd));
        ASSERT_TRUE(TerExecuteCommand(&e, c.cmd));
        EXPECT_TRUE(checked(c.cmd));
        EXPECT_TRUE(c.on(block(0)));
        EXPECT_FALSE(c.on(block(1)));
        caret(5);
        EXPECT_FALSE(checked(c.cmd));
        caret(1);
        ASSERT_TRUE(TerExecuteCommand(&e, c.cmd));
        EXPECT_FALSE(checked(c.cmd));
    }
    // None of the switches may open a dialog.
    EXPECT_EQ(dialogs, 0);
}

TEST_F(FormatCommandTest, DoubleUnderlineIsAnUnderlineWithASecondLine) {
    load("under lined");
    select(0, 5);
    // One command sets both the plain underline and the second-line property, as the checks after
    // it require.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DOUBLE_UNDERLINE));
    caret(2);
    EXPECT_TRUE(checked(TER_CMD_DOUBLE_UNDERLINE));
    EXPECT_TRUE(charAt(2).fontUnderline());
    EXPECT_TRUE(charAt(2).boolProperty(TerProperty::DoubleUnderline));
    // Offset 8 lies in "lined", outside the underlined word.
    caret(8);
    EXPECT_FALSE(checked(TER_CMD_DOUBLE_UNDERLINE));
    // Painted: below the baseline of the word there are two lines, under the rest none.
    const QRectF br = e.document()->documentLayout()->blockBoundingRect(e.document()->begin());
    // Sizes the image from the first block's rectangle with a 20 px margin, so every pixel the
    // scan reads exists.
    QImage img(int(br.right()) + 20, int(br.bottom()) + 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // Draws the text first, then lets paint() add the engine's own decorations on the same
        // painter.
        e.document()->drawContents(&p);
        TerFormatCommands::paint(&e, e.document(), &p, QRectF(img.rect()));
    }
    const QTextLine line = e.document()->begin().layout()->lineAt(0);
    // The scan starts one pixel below the baseline. Neither word has a descender, so dark pixels
    // there can only come from drawn lines.
    const int baseline = int(br.top() + line.y() + line.ascent()) + 1;
    auto linesBelow = [&](int pos) {
        // Goes one pixel right of the character's left edge, so the column stays inside that
        // character's cell.
        const int x = int(br.left() + line.cursorToX(pos)) + 1;
        int n = 0;
        bool inLine = false;
        for (int y = baseline; y < int(br.bottom()) + 4; ++y) {
            // A gray level below 160 counts as dark, which tolerates antialiased edges of thin
            // lines.
            const bool dark = qGray(img.pixel(x, y)) < 160;
            if (dark && !inLine) ++n;
            inLine = dark;
        }
        return n;
    };
    const int below = linesBelow(2);
    EXPECT_EQ(linesBelow(8), 0);
    // Keeps the rendered image on disk when the count is wrong, so it can be looked at.
    if (below != 2) img.save(QStringLiteral("/tmp/h21a_double.png"));
    EXPECT_EQ(below, 2);
    // Switching it off takes both lines.
    select(0, 5);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DOUBLE_UNDERLINE));
    EXPECT_FALSE(charAt(2).fontUnderline());
    EXPECT_FALSE(charAt(2).boolProperty(TerProperty::DoubleUnderline));
}

TEST_F(FormatCommandTest, BoxedCharactersAreASwitchWithAPaintedBox) {
    load("in a box here");
    // "in a box here": "box" is offsets 5 to 7, so the range 5 to 8 boxes exactly that word.
    select(5, 8);
    ASSERT_FALSE(checked(TER_CMD_BOXED));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOXED));
    caret(6);
    EXPECT_TRUE(checked(TER_CMD_BOXED));
    caret(11);
    EXPECT_FALSE(checked(TER_CMD_BOXED));
    // The box's left and right edges stand beside the word, none beside the rest.
    const QRectF br = e.document()->documentLayout()->blockBoundingRect(e.document()->begin());
    // Only paint() draws here, not the text, so every dark pixel belongs to the box.
    QImage img(int(br.right()) + 20, int(br.bottom()) + 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TerFormatCommands::paint(&e, e.document(), &p, QRectF(img.rect()));
    }
    const QTextLine line = e.document()->begin().layout()->lineAt(0);
    // The middle of the line's height meets the box's vertical edges but none of its horizontal
    // ones.
    const int y = int(br.top() + line.y() + line.height() / 2);
    auto darkAt = [&](int pos, int dx) {
        return qGray(img.pixel(int(br.left() + line.cursorToX(pos)) + dx, y)) < 128;
    };
    // One pixel left of "b" and one pixel right of the end of "x" find the edges. Offsets 2 and 10
    // lie outside the box and stay light.
    EXPECT_TRUE(darkAt(5, -1));
    EXPECT_TRUE(darkAt(8, 1));
    EXPECT_FALSE(darkAt(2, 0));
    EXPECT_FALSE(darkAt(10, 0));
    select(5, 8);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOXED));
    // Toggling off clears the property, not just its painting.
    EXPECT_FALSE(charAt(6).boolProperty(TerProperty::Boxed));
}

TEST_F(FormatCommandTest, HyperlinkInsertionAtTheCaretAndOverTheSelection) {
    load("see here");
    // Offset 4 is just before "here", after "see ".
    caret(4);
    accept([](QDialog* d) {
        setText(d, "text", QStringLiteral("the site"));
        setText(d, "target", QStringLiteral("https://example.org/"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_HYPERLINK));
    // The link text goes in at the caret as typed, with no space added, so it runs straight into
    // "here".
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("see the sitehere"));
    // The inserted text spans offsets 4 to 11, and position 5 lies inside it.
    EXPECT_EQ(charAt(5).stringProperty(TerProperty::LinkTarget), QStringLiteral("https://example.org/"));
    EXPECT_TRUE(charAt(5).isAnchor());
    // Typing on after the link is plain text.
    TerInsertTextAt(&e, " ", -1, -1, false);
    EXPECT_FALSE(charAt(12).hasProperty(TerProperty::LinkTarget));
    EXPECT_FALSE(charAt(12).isAnchor());
    // A selection whose text is kept becomes the link.
    select(0, 3);
    accept([](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("text"))->text(), QStringLiteral("see"));
        setText(d, "target", QStringLiteral("mailto:a@b.example"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_HYPERLINK));
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("see the site here"));
    EXPECT_EQ(charAt(1).stringProperty(TerProperty::LinkTarget), QStringLiteral("mailto:a@b.example"));
    // Without an address nothing happens.
    caret(0);
    // A target made only of spaces counts as no address. The command returns false and inserts
    // nothing, not even the text "x".
    accept([](QDialog* d) {
        setText(d, "text", QStringLiteral("x"));
        setText(d, "target", QStringLiteral("  "));
    });
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_INSERT_HYPERLINK));
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("see the site here"));
}

// Watches a named pipe while it lives: a reader that opened the pipe and waits for a writer is
// let go at once (a writer opens and closes), and counted. A program that never opens the pipe
// leaves the count at nought; one that blocks on it fails the test instead of hanging it.
class PipeWatch {
public:
    // Encodes the path once into local file-name bytes for open(), then starts polling at once, so
    // the watch covers everything after construction.
    explicit PipeWatch(const QString& path) : m_path(QFile::encodeName(path)) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                // POSIX fails a non-blocking write-only open of a FIFO while no reader has it
                // open. Success therefore proves a reader is waiting, and opening then closing
                // releases that reader with end of file.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    // Atomic, because the test thread reads it while this thread writes it.
                    ++m_readers;
                    ::close(fd);
                }
                // Polls every 5 ms until the destructor sets the stop flag.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // Stops the loop and joins, so the thread has ended before the members it reads are destroyed.
    ~PipeWatch() {
        m_stop = true;
        m_thread.join();
    }
    int readers() const { return m_readers; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_readers{0};
    std::thread m_thread;
};

TEST_F(FormatCommandTest, PicturesAreNeverReadFromPipesOrDevices) {
    QTemporaryDir dir;
    // A FIFO whose name looks like a picture file.
    const QString fifo = dir.filePath("rohr.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // On this platform QFile::link makes a symbolic link, here one to a character device.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("null.png")));
    // A link to the FIFO, so looking at the link itself does not reveal the pipe.
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("verweis.png")));
    // A directory named like a picture.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.png"));
    const QString specials[] = {fifo, dir.filePath("null.png"), dir.filePath("verweis.png"),
                                dir.filePath("ordner.png")};
    // Starts watching before any command runs, so any open of the FIFO for reading is counted.
    PipeWatch watch(fifo);
    load("ab");
    // Insert > Picture with each chosen: a message, nothing inserted.
    for (const QString& path : specials) {
        SCOPED_TRACE(path.toStdString());
        // For each special path the command must show exactly one message, return false and leave
        // "ab" as it was.
        caret(1);
        messages.clear();
        file = path;
        EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_INSERT_PICTURE));
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("ab"));
    }
    // Pasted or dropped HTML that names them: a small placeholder, and nothing read.
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    // A real picture in the same directory, used below to show that regular files still load.
    ASSERT_TRUE(img.save(dir.filePath("rot.png")));
    // Relative names are taken from the current folder, as Qt does.
    const QString before = QDir::currentPath();
    // Makes bare file names resolve inside the temporary directory; the old folder is restored
    // after painting.
    QDir::setCurrent(dir.path());
    for (const QString& path : specials) {
        SCOPED_TRACE(path.toStdString());
        // Names each special file twice: once as a file URL and once as a bare relative name.
        for (const QUrl& url : {QUrl::fromLocalFile(path), QUrl(QFileInfo(path).fileName())}) {
            QTextCursor c(e.document());
            c.insertHtml(QStringLiteral("<img src=\"%1\">").arg(url.toString()));
            // Asking for the document size forces layout, which is when the document looks up the
            // image resources.
            e.document()->documentLayout()->documentSize();
            const QVariant v = e.document()->resource(QTextDocument::ImageResource, url);
            // Each refused file must come back as a 16×16 image instead of being read.
            EXPECT_EQ(v.value<QImage>().size(), QSize(16, 16));
        }
    }
    // Painting the widget also runs any image loading done at paint time while the current folder
    // still points into the temporary directory.
    e.grab();
    QDir::setCurrent(before);
    // A regular picture file named by HTML is still shown.
    const QVariant red =
        e.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(dir.filePath("rot.png")));
    // The regular file loads at its true 12×8 size, so the refusal applies only to the special
    // files.
    EXPECT_EQ(red.value<QImage>().size(), QSize(12, 8));
    // Zero readers means neither the command nor the HTML resources ever opened the FIFO for
    // reading.
    EXPECT_EQ(watch.readers(), 0);
}

TEST_F(FormatCommandTest, PictureInsertionReadsTheChosenFileAndRefusesOthers) {
    QTemporaryDir dir;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("red.png")));
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    load("ab");
    caret(1);
    // An empty path is a cancelled choice: the command returns false and shows no message.
    file.clear(); // cancelled
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_INSERT_PICTURE));
    file = dir.filePath("junk.png");
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_INSERT_PICTURE));
    // Only the junk file produced a message, and it names that file.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("junk.png")));
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("ab"));
    file = dir.filePath("red.png");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_PICTURE));
    // The picture sits at offset 1, between "a" and "b".
    ASSERT_TRUE(charAt(1).isImageFormat());
    EXPECT_DOUBLE_EQ(charAt(1).toImageFormat().width(), 40);
    std::string line;
    // The line text shows the picture as a single \x01 character between the letters.
    TerGetLineText(&e, 0, &line);
    EXPECT_EQ(line, std::string("a\x01"
                                "b"));
    // Its size is changed through the picture dialog while it stands before the caret.
    ASSERT_TRUE(enabled(TER_CMD_PICTURE_PROPERTIES));
    accept([](QDialog* d) {
        setNumber(d, "width", 2);
        setNumber(d, "height", 1);
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PICTURE_PROPERTIES));
    // Width 2 cm becomes 2 × 96/2.54 ≈ 75.59 px; the height is set too but not checked here.
    EXPECT_NEAR(charAt(1).toImageFormat().width(), 2 * kPxPerCm, 0.01);
    // Offset 3 is past "b", with no picture before the caret, so the command is disabled.
    caret(3);
    EXPECT_FALSE(enabled(TER_CMD_PICTURE_PROPERTIES));
}

TEST_F(FormatCommandTest, TableAndCellCommands) {
    load("x");
    // Every cell and row command is disabled while the caret is outside a table.
    for (int cmd :
         {TER_CMD_CELL_WIDTH, TER_CMD_CELL_VERTICAL_ALIGN, TER_CMD_CELL_BACKGROUND_COLOR,
          TER_CMD_CELL_SHADING, TER_CMD_CELL_BORDER_COLOR, TER_CMD_ROW_POSITION, TER_CMD_DELETE_CELLS})
        EXPECT_FALSE(enabled(cmd)) << cmd;
    caret(1);
    accept([](QDialog* d) {
        setInteger(d, "rows", 3);
        setInteger(d, "columns", 4);
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_TABLE));
    // After insertion the caret stands inside the new table, which the cell commands below rely
    // on.
    QTextTable* t = e.textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 4);
    EXPECT_TRUE(enabled(TER_CMD_CELL_WIDTH));

    // The cast assumes the cell background command runs a QColorDialog.
    accept([](QDialog* d) { static_cast<QColorDialog*>(d)->setCurrentColor(QColor(255, 0, 0)); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CELL_BACKGROUND_COLOR));
    // Only the caret's cell (0,0) gets the colour; its neighbour has no brush at all.
    EXPECT_EQ(t->cellAt(0, 0).format().background().color(), QColor(255, 0, 0));
    EXPECT_EQ(t->cellAt(0, 1).format().background().style(), Qt::NoBrush);

    accept([](QDialog* d) { setChoice(d, "align", QStringLiteral("Unten")); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CELL_VERTICAL_ALIGN));
    EXPECT_EQ(t->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignBottom);

    accept([](QDialog* d) { setNumber(d, "width", 3); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CELL_WIDTH));
    // Setting one column makes a constraint list covering all four columns, with column 0 fixed at
    // 3 × 96/2.54 ≈ 113.39 px.
    ASSERT_EQ(t->format().columnWidthConstraints().size(), 4);
    EXPECT_EQ(t->format().columnWidthConstraints()[0].type(), QTextLength::FixedLength);
    EXPECT_NEAR(t->format().columnWidthConstraints()[0].rawValue(), 3 * kPxPerCm, 0.01);

    accept([](QDialog* d) { setChoice(d, "align", QStringLiteral("Zentriert")); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_ROW_POSITION));
    // Masks out vertical bits, so only the horizontal alignment is compared.
    EXPECT_EQ(t->format().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    accept([](QDialog* d) { setChoice(d, "what", QStringLiteral("Ganze Zeilen")); });
    // "Ganze Zeilen" removes the caret's whole row: 3 rows become 2.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DELETE_CELLS));
    EXPECT_EQ(t->rows(), 2);

    // Gridlines are a switch of the window.
    EXPECT_FALSE(checked(TER_CMD_SHOW_GRIDLINES));
    // A window switch that runs without a dialog; its check state flips at once.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_GRIDLINES));
    EXPECT_TRUE(checked(TER_CMD_SHOW_GRIDLINES));
}

TEST_F(FormatCommandTest, CellWidthSetsItsColumnAndKeepsTheOthers) {
    // Includes 12 cm across two columns, a width well past an even share.
    struct Case {
        int columns;
        int column; // the caret's column
        double cm;
    } cases[] = {{2, 0, 4}, {2, 1, 3}, {3, 1, 6}, {2, 0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, column " << c.column << ", " << c.cm);
        // Every case starts with an empty document and a new 2-row table.
        load("");
        ASSERT_TRUE(TerInsertTable(&e, 2, c.columns, false));
        QTextTable* t = e.textCursor().currentTable();
        ASSERT_NE(t, nullptr);
        const QAbstractTextDocumentLayout* layout = e.document()->documentLayout();
        // Where each column's text starts, and where the table ends.
        auto edges = [&] {
            QList<double> x;
            for (int j = 0; j < c.columns; ++j)
                x << layout->blockBoundingRect(t->cellAt(0, j).firstCursorPosition().block()).left();
            x << layout->frameBoundingRect(t).right();
            return x;
        };
        const QList<double> before = edges();
        // The caret goes into row 1 of the chosen column, while widths are measured on row 0, so
        // the setting must apply to the whole column.
        TerSetCaretPos(&e, t->cellAt(1, c.column).firstPosition(), -1, false);
        accept([&](QDialog* d) { setNumber(d, "width", c.cm); });
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CELL_WIDTH));
        const QList<double> after = edges();
        for (int j = 0; j < c.columns; ++j) {
            SCOPED_TRACE(j);
            const double wasWide = before[j + 1] - before[j], isWide = after[j + 1] - after[j];
            // The 5 px tolerance covers padding and borders in the measured width; 4 cm gives
            // about 151.18 px.
            if (j == c.column) {
                // Its borders come on top of the width.
                EXPECT_NEAR(isWide, c.cm * kPxPerCm, 5);
            } else if (j + 1 < c.columns) {
                // The last column is left out here because its width ends at the frame edge and is
                // checked on its own below.
                EXPECT_NEAR(isWide, wasWide, 5);
            }
        }
        // The last column keeps its width unless it was the one set.
        if (c.column != c.columns - 1) {
            // The last column's width must not change when an earlier column is set.
            EXPECT_NEAR(after.last() - after[c.columns - 1], before.last() - before[c.columns - 1], 5);
        }
    }
}

TEST_F(FormatCommandTest, DialogsAreWideEnoughForTheirTitles) {
    load("one\ttwo\rthree");
    select(0, 5);
    for (int cmd : {TER_CMD_LINE_SPACING, TER_CMD_SET_TABS, TER_CMD_PARA_BORDER_SHADING, TER_CMD_INSERT_TABLE,
                    TER_CMD_INSERT_HYPERLINK}) {
        SCOPED_TRACE(cmd);
        int wide = 0, needed = 0;
        // Measures without showing the dialog: the bold title's advance plus four line heights of
        // room, compared with the larger of minimum width and size hint.
        answer = [&](QDialog* d) {
            QFont bold = d->font();
            bold.setBold(true);
            const QFontMetrics fm(bold);
            // The title and room for the icon and three buttons of the title bar.
            needed = fm.horizontalAdvance(d->windowTitle()) + 4 * fm.height();
            wide = std::max(d->minimumWidth(), d->sizeHint().width());
            return int(QDialog::Rejected);
        };
        // The result is ignored, because the answer always rejects.
        TerExecuteCommand(&e, cmd);
        // A positive needed width proves the answer ran for this command.
        EXPECT_GT(needed, 0);
        EXPECT_GE(wide, needed) << title.toStdString();
    }
}

TEST_F(FormatCommandTest, CancelledDialogsChangeNothing) {
    load("one\ttwo\rthree");
    select(0, 5);
    // Snapshot of the saved bytes, compared after every cancelled dialog.
    const QByteArray before = *TerGetDocumentBuffer(&e);
    // Clears the modified flag, so any change made by a cancelled command shows up.
    TerSetModified(&e, false);
    for (int cmd : {TER_CMD_LINE_SPACING, TER_CMD_SET_TABS, TER_CMD_PARA_BORDER_SHADING, TER_CMD_CHAR_SPACING,
                    TER_CMD_HORIZONTAL_SCALE, TER_CMD_INSERT_HYPERLINK, TER_CMD_INSERT_TABLE,
                    TER_CMD_INSERT_DATE_TIME}) {
        SCOPED_TRACE(cmd);
        const int shown = dialogs;
        // No answer is set in this test, so each dialog is rejected. Every command must show
        // exactly one dialog and return false.
        EXPECT_FALSE(TerExecuteCommand(&e, cmd));
        EXPECT_EQ(dialogs, shown + 1);
    }
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_EQ(*TerGetDocumentBuffer(&e), before);
}

TEST_F(FormatCommandTest, DateAndTimeAreInsertedInTheChosenForm) {
    load("");
    accept([](QDialog* d) {
        auto* box = d->findChild<QComboBox*>(QStringLiteral("format"));
        ASSERT_GE(box->count(), 5);
        box->setCurrentIndex(4); // ISO date
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_DATE_TIME));
    // The document was empty, so its whole text is the inserted date and must parse as an ISO
    // date.
    EXPECT_TRUE(QDate::fromString(e.document()->toPlainText(), Qt::ISODate).isValid())
        << e.document()->toPlainText().toStdString();
}

TEST_F(FormatCommandTest, FontWeightsFromSemiBoldUpAreBold) {
    load("abcdef");
    // Medium must not read as bold, while DemiBold and heavier must; the boundary lies between the
    // first two pairs.
    for (auto [weight, bold] : {std::pair{QFont::Medium, false}, std::pair{QFont::DemiBold, true},
                                std::pair{QFont::Bold, true}, std::pair{QFont::Black, true}}) {
        SCOPED_TRACE(int(weight));
        select(0, 3);
        QTextCharFormat f;
        f.setFontWeight(weight);
        QTextCursor c = e.textCursor();
        // Sets the weight straight through a cursor, bypassing the commands, so the check covers
        // how the model reports weights set from outside.
        c.mergeCharFormat(f);
        unsigned style = 0;
        // Reads the style bits of the font at offset 1, inside the three selected characters.
        ASSERT_TRUE(TerGetFontProps(&e, e.model()->fontIdAt(1), nullptr, nullptr, &style));
        EXPECT_EQ((style & TER_STYLE_BOLD) != 0, bold);
        // The bold check state at offset 2 must follow the same rule as the style bits.
        caret(2);
        EXPECT_EQ(checked(TER_CMD_BOLD), bold);
    }
}

// A document with every paragraph and character format these commands set, saved and loaded in
// each format, keeps them.
TEST_F(FormatCommandTest, FormattedDocumentSurvivesNativeAndRtf) {
    // Offsets: "bordered" 0 to 7, "spaced\ttabbed" 9 to 21, "kept" 23 to 26, "chars here" 28 to 37
    // and "link" 39 to 42, with one separator between each.
    load("bordered\rspaced\ttabbed\rkept\rchars here\rlink");
    // Borders and shading on line 0.
    caret(1);
    accept([](QDialog* d) {
        for (const char* side : {"top", "bottom", "left", "right"})
            setCheck(d, side, true);
        setChoice(d, "shading", QStringLiteral("Hellgrau"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PARA_BORDER_SHADING));
    // Spacing and a tab on line 1.
    caret(10);
    accept([](QDialog* d) {
        setChoice(d, "kind", QStringLiteral("Genau"));
        setNumber(d, "value", 15);
        setNumber(d, "before", 6);
        setNumber(d, "after", 12);
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_LINE_SPACING));
    accept([](QDialog* d) {
        setNumber(d, "position", 4);
        setChoice(d, "type", QStringLiteral("Rechts"));
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SET_TABS));
    // Keep flags on line 2.
    caret(24);
    for (int cmd : {TER_CMD_KEEP_LINES_TOGETHER, TER_CMD_KEEP_WITH_NEXT, TER_CMD_WIDOW_CONTROL})
        ASSERT_TRUE(TerExecuteCommand(&e, cmd));
    // Boxes all of "kept", offsets 23 to 26.
    select(23, 27);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOXED));
    // Character formats on line 3: "chars" spaced, scaled and double underlined, "here" hidden
    // and protected.
    const int chars = 28;
    select(chars, chars + 5);
    accept([](QDialog* d) { setNumber(d, "spacing", 3); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CHAR_SPACING));
    accept([](QDialog* d) { setInteger(d, "scale", 80); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_HORIZONTAL_SCALE));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DOUBLE_UNDERLINE));
    select(chars + 6, chars + 10);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_HIDDEN));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PROTECTED));
    // A link on line 4.
    select(chars + 11, chars + 15);
    // Only the target is set; the text field keeps the selected "link", so the plain text does not
    // change.
    accept([](QDialog* d) { setText(d, "target", QStringLiteral("https://example.org/a")); });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_HYPERLINK));

    // Each format is saved, then loaded into a new editor, and the same checks run on that copy.
    for (auto [format, name] : {std::pair{TER_FORMAT_NATIVE, "native"}, std::pair{TER_FORMAT_RTF, "RTF"}}) {
        SCOPED_TRACE(name);
        // Chooses the format before taking the buffer, because the buffer is written in the
        // current save format.
        ASSERT_TRUE(TerSetSaveFormat(&e, format));
        const auto bytes = TerGetDocumentBuffer(&e);
        ASSERT_TRUE(bytes.has_value());
        TerEditor back;
        // A separate editor, so every format checked below comes from the saved bytes alone.
        ASSERT_TRUE(TerSetDocumentBuffer(&back, *bytes, "", 1));
        EXPECT_EQ(back.document()->toPlainText(), e.document()->toPlainText());
        auto blk = [&](int line) { return back.model()->blockOfLine(line).blockFormat(); };
        auto chr = [&](int pos) {
            QTextCharFormat f;
            back.model()->charFormatOf(back.model()->fontIdAt(pos), &f);
            return f;
        };
        unsigned bits = 0;
        ASSERT_TRUE(TerGetParaProps(&back, 0, &bits));
        EXPECT_EQ(bits, unsigned(TER_BORDER_TOP | TER_BORDER_BOTTOM | TER_BORDER_LEFT | TER_BORDER_RIGHT));
        EXPECT_EQ(TerGetParaBkColor(&back, 0, 0, 3), 0xE0E0E0u);
        EXPECT_EQ(TerGetParaBkColor(&back, 1, 0, 3), TER_COLOR_NONE);
        EXPECT_EQ(blk(1).lineHeightType(), QTextBlockFormat::FixedHeight);
        // A looser 0.1 tolerance than in the direct tests, since the values pass through a saved
        // file.
        EXPECT_NEAR(blk(1).lineHeight(), 15 * kPxPerPt, 0.1);
        EXPECT_NEAR(blk(1).topMargin(), 6 * kPxPerPt, 0.1);
        EXPECT_NEAR(blk(1).bottomMargin(), 12 * kPxPerPt, 0.1);
        ASSERT_EQ(blk(1).tabPositions().size(), 1);
        EXPECT_NEAR(blk(1).tabPositions()[0].position, 4 * kPxPerCm, 0.1);
        EXPECT_EQ(blk(1).tabPositions()[0].type, QTextOption::RightTab);
        EXPECT_TRUE(blk(2).nonBreakableLines());
        EXPECT_TRUE(blk(2).boolProperty(TerProperty::KeepWithNext));
        EXPECT_TRUE(blk(2).boolProperty(TerProperty::WidowControl));
        EXPECT_FALSE(blk(1).nonBreakableLines());
        EXPECT_TRUE(chr(24).boolProperty(TerProperty::Boxed));
        EXPECT_FALSE(chr(28).boolProperty(TerProperty::Boxed));
        EXPECT_NEAR(chr(chars + 1).fontLetterSpacing(), 3 * kPxPerPt, 0.1);
        EXPECT_EQ(chr(chars + 1).fontStretch(), 80);
        EXPECT_TRUE(chr(chars + 1).boolProperty(TerProperty::DoubleUnderline));
        EXPECT_TRUE(chr(chars + 7).boolProperty(TerProperty::Hidden));
        EXPECT_TRUE(chr(chars + 7).boolProperty(TerProperty::Protected));
        // "chars" must not be hidden, so the hidden flag stayed on "here".
        EXPECT_FALSE(chr(chars + 1).boolProperty(TerProperty::Hidden));
        // Offset chars + 12 = 40 lies inside "link".
        EXPECT_EQ(chr(chars + 12).stringProperty(TerProperty::LinkTarget),
                  QStringLiteral("https://example.org/a"));
    }
}

} // namespace

namespace {

TEST_F(FormatCommandTest, FindSelectsTheNextMatchAndRemembersTheText) {
    // Matches: "Hund" at 0, "hund" at 9, "HUND" at 18; "und" at 5 and 14 does not contain "hund".
    load("Hund und hund und HUND");
    caret(0);
    accept([](QDialog* d) { setText(d, "text", QStringLiteral("hund")); });
    // Without the case check, "hund" matches "Hund" at offset 0.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_FIND));
    EXPECT_EQ(e.textCursor().selectionStart(), 0);
    EXPECT_EQ(e.textCursor().selectionEnd(), 4);
    // Find next goes on with the text of the dialog.
    ASSERT_TRUE(enabled(TER_CMD_FIND_NEXT));
    // Find next starts from the end of the selection and uses the remembered text, so it lands on
    // "hund" at 9.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_FIND_NEXT));
    EXPECT_EQ(e.textCursor().selectionStart(), 9);
    // With the case rule only the exact spelling matches.
    caret(0);
    accept([](QDialog* d) {
        setText(d, "text", QStringLiteral("HUND"));
        setCheck(d, "matchCase", true);
    });
    // With matchCase only "HUND" at 18 matches, although the search again starts at offset 0.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_FIND));
    EXPECT_EQ(e.textCursor().selectionStart(), 18);
}

TEST_F(FormatCommandTest, ReplaceOneAtATimeOrAll) {
    load("Hund und Hund und Katze");
    caret(0);
    // The dialog stays: its first answer selects the first match, the second replaces it and
    // selects the next, each time with the fields as they were; closing it ends the run.
    struct Step {
        const char* text; // what the dialog shows when it comes
        const char* replacement;
        int selectionStart; // the match selected behind it
        const char* document;
    };
    // First call: empty fields and no selection. Second: the match at 0 is selected and nothing is
    // replaced yet. Third: the first match is now "Dackel", and the next "Hund" starts at 11 (6
    // letters, a space, "und", a space).
    const std::vector<Step> steps = {{"", "", -1, "Hund und Hund und Katze"},
                                     {"Hund", "Dackel", 0, "Hund und Hund und Katze"},
                                     {"Hund", "Dackel", 11, "Dackel und Hund und Katze"}};
    size_t step = 0;
    answer = [&](QDialog* d) {
        // Calls past the last step reject, which ends the run.
        if (step >= steps.size()) return int(QDialog::Rejected);
        const Step& st = steps[step++];
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("text"))->text(), QString::fromLatin1(st.text));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("replacement"))->text(),
                  QString::fromLatin1(st.replacement));
        const QTextCursor c = e.textCursor();
        EXPECT_EQ(c.hasSelection() ? c.selectionStart() : -1, st.selectionStart);
        EXPECT_EQ(e.document()->toPlainText(), QString::fromLatin1(st.document));
        setText(d, "text", QStringLiteral("Hund"));
        // The fields are refilled on each call, although the steps show the dialog keeps them
        // between calls.
        setText(d, "replacement", QStringLiteral("Dackel"));
        // Closed at the last step.
        return int(step < steps.size() ? QDialog::Accepted : QDialog::Rejected);
    };
    // Returns true although the run ended with a rejection, because one replacement was made.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REPLACE));
    EXPECT_EQ(step, steps.size());
    // The dialog comes back after each answer, so there is one dialog per step.
    EXPECT_EQ(dialogs, int(steps.size()));
    // Replacing one match at a time shows no message.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("Dackel und Hund und Katze"));
    // After closing, the next match found stays selected.
    EXPECT_EQ(e.textCursor().selectionStart(), 11);
    // The next time the dialog offers the replacement again.
    answer = [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("replacement"))->text(), QStringLiteral("Dackel"));
        return int(QDialog::Rejected);
    };
    // Closing without any replacement makes the command return false.
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_REPLACE));

    // Replace all changes every "und" at once, including the one inside "Hund": three in all.
    accept([](QDialog* d) {
        setText(d, "text", QStringLiteral("und"));
        setText(d, "replacement", QStringLiteral("&"));
        setCheck(d, "all", true);
    });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REPLACE));
    // "Hund" holds "und" as well: the search is for text, not words.
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("Dackel & H& & Katze"));
    ASSERT_EQ(messages.size(), 1);
    // The message reports the number of replacements.
    EXPECT_EQ(messages[0], QStringLiteral("3 Stelle(n) ersetzt."));
    // What was done is told as information, not as a warning.
    EXPECT_EQ(kinds[0], TerDialogHost::Information);
    accept([](QDialog* d) {
        setText(d, "text", QStringLiteral("Maus"));
        setCheck(d, "all", true);
    });
    // A term that is not found returns false and shows a warning naming that outcome.
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_REPLACE));
    EXPECT_EQ(messages.last(), QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
    EXPECT_EQ(kinds.last(), TerDialogHost::Warning);
}

TEST_F(FormatCommandTest, DialogsOpenWithTheFocusInTheFirstFieldAndTabGoesToTheButtonsLast) {
    const struct {
        TerCommand command;
        bool inTable;
        const char* first;               // the field that has the focus
        std::vector<const char*> fields; // the order Tab goes through them, buttons after
    } cases[] = {
        {TER_CMD_FIND, false, "text", {"text", "matchCase", "backward"}},
        {TER_CMD_REPLACE, false, "text", {"text", "replacement", "matchCase", "all"}},
        {TER_CMD_INSERT_TABLE, false, "rows", {"rows", "columns"}},
        {TER_CMD_INSERT_HYPERLINK, false, "text", {"text", "target"}},
        {TER_CMD_SET_TABS, false, "position", {"position", "type"}},
        {TER_CMD_CELL_WIDTH, true, "width", {"width"}},
        {TER_CMD_CELL_SHADING, true, "percent", {"percent"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        load("Hund und Katze");
        // Cell commands need the caret in a table, and TerInsertTable leaves it inside the new
        // one.
        if (c.inTable) {
            ASSERT_TRUE(TerInsertTable(&e, 2, 2, false));
        }
        int seen = 0;
        answer = [&](QDialog* d) {
            ++seen;
            // The dialog must be shown, made active and given its events before focusWidget
            // reports the initial focus.
            d->show();
            QApplication::setActiveWindow(d);
            QApplication::processEvents();
            QWidget* focus = d->focusWidget();
            EXPECT_NE(focus, nullptr);
            EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.first));
            // Tab from the first field: the fields in order, then only buttons.
            QWidget* w = d->findChild<QWidget*>(QString::fromLatin1(c.fields.front()));
            EXPECT_NE(w, nullptr);
            std::vector<QString> expected;
            for (const char* f : c.fields)
                expected.push_back(QString::fromLatin1(f));
            std::vector<QString> order;
            int buttons = 0;
            // At most 40 steps, ending early on returning to the dialog, so a looping chain cannot
            // hang the test.
            for (int i = 0; w && i < 40; ++i) {
                // Counts buttons. A listed field met after any button fails, and a field met again
                // is not added twice.
                if (qobject_cast<QPushButton*>(w)) {
                    ++buttons;
                } else if (std::find(expected.begin(), expected.end(), w->objectName()) != expected.end()) {
                    if (buttons > 0)
                        ADD_FAILURE() << "field after a button: " << w->objectName().toStdString();
                    if (std::find(order.begin(), order.end(), w->objectName()) == order.end())
                        order.push_back(w->objectName());
                }
                w = w->nextInFocusChain();
                if (w == d) break;
            }
            EXPECT_EQ(order, expected);
            QString chain;
            // Builds the whole chain as class:name pairs, used only in the failure message below.
            for (QWidget* x = d->nextInFocusChain(); x && x != d; x = x->nextInFocusChain())
                chain += QString::fromLatin1(x->metaObject()->className()) + QLatin1Char(':') +
                         x->objectName() + QLatin1Char(' ');
            // At least two buttons must follow the fields in the chain.
            EXPECT_GE(buttons, 2) << chain.toStdString();
            // Hides the dialog before returning, so the next case starts without it active.
            d->hide();
            return int(QDialog::Rejected);
        };
        // The return value is ignored, because the answer always rejects.
        TerExecuteCommand(&e, c.command);
        // Each command must show its dialog exactly once.
        EXPECT_EQ(seen, 1);
    }
}

TEST_F(FormatCommandTest, ReplaceDialogSkipsAMatchWithWeitersuchen) {
    load("Hund und Hund und Hund");
    caret(0);
    // Replace the first match, pass over the second with "Weitersuchen", replace the third.
    const QList<int> buttons = {QDialog::Accepted, QDialog::Accepted, -1, QDialog::Accepted};
    int step = 0;
    answer = [&](QDialog* d) {
        if (step >= buttons.size()) return int(QDialog::Rejected);
        setText(d, "text", QStringLiteral("Hund"));
        setText(d, "replacement", QStringLiteral("Dackel"));
        const int b = buttons[step++];
        // Non-negative entries are returned directly as the dialog result.
        if (b >= 0) return b;
        QPushButton* skip = nullptr;
        // Compares the visible text including its mnemonic ampersand.
        for (QPushButton* p : d->findChildren<QPushButton*>())
            if (p->text() == QStringLiteral("&Weitersuchen")) skip = p;
        EXPECT_NE(skip, nullptr);
        if (!skip) return int(QDialog::Rejected);
        // The button closes the dialog with its own answer, as a click does.
        int result = int(QDialog::Rejected);
        // Takes the code from finished, which the check below expects to have been emitted by the
        // time click() returns.
        QObject::connect(d, &QDialog::finished, [&result](int r) { result = r; });
        skip->click();
        // The skip code lies above Accepted, so the engine can tell skipping from replacing.
        EXPECT_GT(result, int(QDialog::Accepted));
        return result;
    };
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REPLACE));
    // All four planned answers were used; the fifth call rejected and ended the run.
    EXPECT_EQ(step, buttons.size());
    // The first and third "Hund" were replaced, and the skipped second one stays.
    EXPECT_EQ(e.document()->toPlainText(), QStringLiteral("Dackel und Hund und Dackel"));
}

} // namespace
