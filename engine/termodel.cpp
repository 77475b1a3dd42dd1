#include "termodel.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <algorithm>

#include "formats/formatmodel.h"
#include "formats/picturedata.h"
#include "tercodec.h"
#include "terdocumentlayout.h"
#include "tertrack.h"
#include "textproperties.h"

TerModel::TerModel(QObject* parent) : TerModel(nullptr, parent) {}

TerModel::TerModel(QTextDocument* doc, QObject* parent)
    : QObject(parent), m_doc(doc ? doc : new QTextDocument(this)) {
    // Qt reports content changes only once a layout exists; the model needs them from the start.
    // A text of the model's own is laid out by the engine's layout, which keeps long texts quick.
    if (!doc)
        m_doc->setDocumentLayout(new TerDocumentLayout(m_doc));
    else
        m_doc->documentLayout();
    // Paragraphs run left to right. Left to Qt, the direction of every paragraph would be found
    // from its text, and Qt asks for it of every paragraph below an edit whenever it moves them.
    QTextOption option = m_doc->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    m_doc->setDefaultTextOption(option);
    connect(m_doc, &QTextDocument::contentsChange, this, &TerModel::onContentsChange);
    connect(m_doc, &QTextDocument::undoCommandAdded, this, [this] { ++m_undoAdds; });
    m_apiStepEnd = new QTimer(this);
    m_apiStepEnd->setSingleShot(true);
    m_apiStepEnd->setInterval(0);
    connect(m_apiStepEnd, &QTimer::timeout, this, &TerModel::closeApiStep);
}

TerModel::~TerModel() = default;

QVariant TerModel::loadResource(int, const QUrl& name) {
    return PictureData::loadResource(name);
}

void TerModel::onContentsChange(int, int removed, int added) {
    ++m_revision;
    if (m_silent > 0 || (removed == 0 && added == 0)) return;
    if (m_batch > 0) {
        m_pending = true;
        return;
    }
    emit changed();
}

void TerModel::beginBatch() {
    ++m_batch;
}

void TerModel::endBatch() {
    if (--m_batch > 0) return;
    m_batch = 0;
    if (m_pending) {
        emit aboutToNotify();
        m_pending = false;
        emit changed();
    }
}

int TerModel::lineCount() const {
    return m_doc->blockCount();
}

int TerModel::endPosition() const {
    return m_doc->characterCount() - 1;
}

QTextBlock TerModel::blockOfLine(int line) const {
    if (line < 0) return QTextBlock();
    return m_doc->findBlockByNumber(line);
}

int TerModel::lineLength(int line) const {
    const QTextBlock b = blockOfLine(line);
    if (!b.isValid()) return -1;
    return b.next().isValid() ? b.length() : b.length() - 1;
}

bool TerModel::posToLineCol(int pos, int* line, int* col) const {
    if (pos < 0 || pos > endPosition()) return false;
    const QTextBlock b = m_doc->findBlock(pos);
    if (!b.isValid()) return false;
    if (line) *line = b.blockNumber();
    if (col) *col = pos - b.position();
    return true;
}

int TerModel::lineColToPos(int line, int col) const {
    const QTextBlock b = blockOfLine(line);
    if (!b.isValid() || col < 0) return -1;
    const int len = b.next().isValid() ? b.length() : b.length() - 1;
    if (col > len) return -1;
    return b.position() + col;
}

unsigned char TerModel::terminatorCode(const QTextBlock& block) const {
    if (!block.isValid() || !block.next().isValid()) return 0;
    const int sep = block.position() + block.length() - 1;
    if (auto* table = qobject_cast<QTextTable*>(m_doc->frameAt(block.position()))) {
        const QTextTableCell cell = table->cellAt(block.position());
        if (cell.isValid() && sep == cell.lastPosition())
            return cell.column() + cell.columnSpan() >= table->columns() ? TerCodec::kRowEnd
                                                                         : TerCodec::kCellEnd;
    }
    const QTextBlockFormat bf = block.blockFormat();
    if (bf.boolProperty(TerProperty::PageBreakParagraph) ||
        (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
        return TerCodec::kPageBreak;
    return TerCodec::kParagraphEnd;
}

int TerModel::terminatorFontId(const QTextBlock& block) const {
    // The separator's own format, when it is a character format (a table's frame marker is not);
    // otherwise the format of the paragraph's last character.
    const QTextBlock next = block.next();
    if (next.isValid()) {
        const int id = next.charFormatIndex();
        QTextCharFormat f;
        if (charFormatOf(id, &f)) return id;
    }
    int last = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        last = it.fragment().charFormatIndex();
    return last >= 0 ? last : block.charFormatIndex();
}

std::string TerModel::blockBytes(const QTextBlock& block) const {
    const QString s = block.text();
    std::string out;
    out.reserve(static_cast<size_t>(s.size()) + 1);
    for (QChar c : s)
        out.push_back(static_cast<char>(TerCodec::toByte(c)));
    if (const unsigned char term = terminatorCode(block)) out.push_back(static_cast<char>(term));
    return out;
}

int TerModel::lineText(int line, std::string* text, std::vector<int>* fontIds) const {
    const QTextBlock b = blockOfLine(line);
    if (!b.isValid()) return -1;
    std::string bytes = blockBytes(b);
    const int len = static_cast<int>(bytes.size());
    if (text) *text = std::move(bytes);
    if (fontIds) *fontIds = lineFontIds(line);
    return len;
}

const std::vector<int>& TerModel::lineFontIds(int line) const {
    if (line == m_fontLine && m_fontRevision == m_revision) return m_fontIds;
    m_fontIds.clear();
    const QTextBlock b = blockOfLine(line);
    if (b.isValid()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            m_fontIds.insert(m_fontIds.end(), static_cast<size_t>(f.length()), f.charFormatIndex());
        }
        // Fragments cover the paragraph's text exactly; guard against a layout that says otherwise.
        m_fontIds.resize(static_cast<size_t>(b.length() - 1), b.charFormatIndex());
        if (terminatorCode(b)) m_fontIds.push_back(terminatorFontId(b));
    }
    m_fontLine = line;
    m_fontRevision = m_revision;
    return m_fontIds;
}

int TerModel::fontIdAt(int line, int col) const {
    if (line < 0 || col < 0 || line >= lineCount()) return -1;
    const std::vector<int>& ids = lineFontIds(line);
    if (static_cast<size_t>(col) >= ids.size()) return -1;
    return ids[static_cast<size_t>(col)];
}

int TerModel::fontIdAt(int pos) const {
    int line = 0, col = 0;
    if (!posToLineCol(pos, &line, &col)) return -1;
    return fontIdAt(line, col);
}

bool TerModel::charFormatOf(int id, QTextCharFormat* format) const {
    if (id < 0) return false;
    if (m_formatsRevision != m_revision || id >= m_formats.size()) {
        m_formats = m_doc->allFormats();
        m_formatsRevision = m_revision;
    }
    if (id >= m_formats.size() || !m_formats[id].isCharFormat()) return false;
    if (format) *format = m_formats[id].toCharFormat();
    return true;
}

std::string TerModel::bytesOfRange(int from, int to) const {
    std::string out;
    from = std::max(from, 0);
    to = std::min(to, endPosition());
    if (from >= to) return out;
    out.reserve(static_cast<size_t>(to - from));
    QTextBlock b = m_doc->findBlock(from);
    while (b.isValid() && b.position() < to) {
        const std::string line = blockBytes(b);
        const int begin = std::max(from - b.position(), 0);
        const int end = std::min(to - b.position(), static_cast<int>(line.size()));
        if (end > begin) out.append(line, static_cast<size_t>(begin), static_cast<size_t>(end - begin));
        b = b.next();
    }
    return out;
}

bool TerModel::isProtectedAt(int pos) const {
    if (pos < 0 || pos >= endPosition()) return false;
    const QTextBlock b = m_doc->findBlock(pos);
    if (!b.isValid()) return false;
    const int rel = pos - b.position();
    if (rel >= b.length() - 1) {
        // A paragraph end is protected only between protected characters: removing it then
        // would join protected text with its neighbour.
        const QTextBlock next = b.next();
        return rel > 0 && next.isValid() && next.length() > 1 && isProtectedAt(pos - 1) &&
               isProtectedAt(next.position());
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (pos >= f.position() && pos < f.position() + f.length())
            return f.charFormat().boolProperty(TerProperty::Protected);
    }
    return false;
}

bool TerModel::touchesProtected(int from, int to) const {
    if (to <= from) return isProtectedAt(from - 1) && isProtectedAt(from);
    from = std::max(from, 0);
    to = std::min(to, endPosition());
    for (QTextBlock b = m_doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= from || f.position() >= to) continue;
            if (f.charFormat().boolProperty(TerProperty::Protected)) return true;
        }
        const int sep = b.position() + b.length() - 1;
        if (sep >= from && sep < to && isProtectedAt(sep)) return true;
    }
    return false;
}

void TerModel::insertBytes(QTextCursor& cursor, const std::string& bytes) {
    QTextCharFormat fmt = FormatModel::textFormat(cursor.charFormat());
    fmt.clearProperty(TerProperty::Protected);
    // New text is no part of a note's reference mark or of a field's result next to it either.
    fmt.clearProperty(TerProperty::NoteReference);
    fmt.clearProperty(TerProperty::FieldInstruction);
    TerTrack::adjustNewText(this, &fmt);
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) cursor.insertText(run, fmt);
        run.clear();
    };
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == TerCodec::kParagraphEnd || b == TerCodec::kPageBreak) {
            flush();
            QTextBlockFormat next = cursor.blockFormat();
            if (b == TerCodec::kPageBreak) {
                QTextBlockFormat ending = cursor.blockFormat();
                ending.setProperty(TerProperty::PageBreakParagraph, true);
                ending.setPageBreakPolicy(ending.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysAfter);
                cursor.setBlockFormat(ending);
            }
            next.clearProperty(TerProperty::PageBreakParagraph);
            next.setPageBreakPolicy(next.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
            cursor.insertBlock(next, fmt);
            continue;
        }
        // A cell or a row is the table's, never a character of the text.
        if (b == TerCodec::kCellEnd || b == TerCodec::kRowEnd) continue;
        run.append(TerCodec::fromByte(b));
    }
    flush();
}

void TerModel::beginApiStep(QTextCursor& cursor) {
    // Only a step that is still the last one on the undo stack is continued: anything undone,
    // typed or formatted since has a step of its own.
    const bool join = m_apiStep.open && m_apiStep.adds == m_undoAdds &&
                      m_apiStep.steps == m_doc->availableUndoSteps() && !m_doc->isRedoAvailable();
    if (join)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    m_apiStep.open = join;
}

void TerModel::endApiStep(QTextCursor& cursor) {
    const quint64 before = m_undoAdds;
    cursor.endEditBlock();
    // An edit that changed nothing leaves the last step to whoever made it.
    if (!m_apiStep.open && m_undoAdds == before) return;
    m_apiStep.open = true;
    m_apiStep.adds = m_undoAdds;
    m_apiStep.steps = m_doc->availableUndoSteps();
    m_apiStepEnd->start();
}

bool TerModel::changedRuns(int start, const std::string& bytes, std::vector<ChangedRun>* runs) const {
    const int end = start + static_cast<int>(bytes.size());
    const std::string old = bytesOfRange(start, end);
    if (old.size() != bytes.size()) return false;
    auto differs = [&](int pos) {
        const auto i = static_cast<size_t>(pos - start);
        return old[i] != bytes[i];
    };
    for (QTextBlock b = m_doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        const int sep = b.position() + b.length() - 1;
        if (sep >= start && sep < end && differs(sep)) return false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(f.position(), start), to = std::min(f.position() + f.length(), end);
            int first = -1, last = -1;
            for (int p = from; p < to; ++p) {
                if (!differs(p)) continue;
                if (first < 0) first = p;
                last = p;
            }
            if (first < 0) continue;
            ChangedRun run{first, QString(), f.charFormat()};
            for (int p = first; p <= last; ++p) {
                const auto nb = static_cast<unsigned char>(bytes[static_cast<size_t>(p - start)]);
                const auto ob = static_cast<unsigned char>(old[static_cast<size_t>(p - start)]);
                // A new paragraph, cell or row, or a picture replaced: the text's shape changes.
                if (nb == TerCodec::kParagraphEnd || nb == TerCodec::kPageBreak || nb == TerCodec::kCellEnd ||
                    nb == TerCodec::kRowEnd || (ob == TerCodec::kObject && nb != ob))
                    return false;
                // An unchanged character inside the run keeps its own character (one that has
                // no byte of its own stays what it is).
                run.text.append(nb == ob ? m_doc->characterAt(p) : TerCodec::fromByte(nb));
            }
            runs->push_back(std::move(run));
        }
    }
    return true;
}

bool TerModel::replaceRange(int start, int endInclusive, const std::string& bytes) {
    const int end = endInclusive + 1;
    if (start < 0 || end < start || end > endPosition()) return false;
    if (touchesProtected(start, end)) return false;
    if (TerTrack::isActive(this)) return TerTrack::find(this)->replaceRange(start, end, bytes);
    Batch batch(this);
    QTextCursor c(m_doc);
    // Positioned before the step begins: undo puts the caret where the change was.
    c.setPosition(start);
    std::vector<ChangedRun> runs;
    if (end > start && static_cast<int>(bytes.size()) == end - start && changedRuns(start, bytes, &runs)) {
        // Only the characters that change are written, each run in its own fragment's format;
        // the positions stay, and so do the paragraphs, their formats and the tables.
        beginApiStep(c);
        for (const ChangedRun& run : runs) {
            c.setPosition(run.position);
            c.setPosition(run.position + static_cast<int>(run.text.size()), QTextCursor::KeepAnchor);
            c.insertText(run.text, run.format);
        }
        endApiStep(c);
        return true;
    }
    beginApiStep(c);
    QTextCharFormat fmt;
    const bool haveFormat = end > start && charFormatOf(fontIdAt(start), &fmt);
    c.setPosition(end, QTextCursor::KeepAnchor);
    if (c.hasSelection()) c.removeSelectedText();
    if (haveFormat) c.setCharFormat(fmt);
    insertBytes(c, bytes);
    endApiStep(c);
    return true;
}

bool TerModel::load(const QByteArray& bytes, DocumentFormats::Format* loaded, bool asText) {
    bool ok = false;
    {
        Silent silent(this);
        ok = DocumentFormats::load(m_doc, bytes, loaded, nullptr, asText);
    }
    if (!ok) return false;
    ++m_revision;
    closeApiStep();
    m_doc->clearUndoRedoStacks();
    m_doc->setModified(false);
    return true;
}
