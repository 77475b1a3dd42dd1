// The text of a document with its tracked changes spelled out, for comparing in tests.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include "formats/revisionmarks.h"
#include "textproperties.h"

namespace trackmarks {

// [+author:text] inserted, [-author:text] deleted, [+a-b:text] both, [*author:text] formatted
// anew, "|" between paragraphs, a paragraph end that is a change as [+author:¶] or [-author:¶]
// before it; with times, each author is followed by "@yyyy-MM-dd hh:mm".
inline QString marks(const QTextDocument* doc, bool withTimes = false) {
    auto when = [withTimes](int packed) {
        const QDateTime d = RevisionMarks::unpackTime(packed);
        return withTimes && d.isValid() ? "@" + d.toString("yyyy-MM-dd hh:mm") : QString();
    };
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin()) out += "|";
        QString tag, run;
        auto flush = [&] {
            out += tag.isEmpty() ? run : "[" + tag + ":" + run + "]";
            run.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString t;
            if (RevisionMarks::isInserted(f))
                t += "+" + RevisionMarks::insertAuthor(f) +
                     when(f.intProperty(TerProperty::RevisionInsertTime));
            if (RevisionMarks::isDeleted(f))
                t += "-" + RevisionMarks::deleteAuthor(f) +
                     when(f.intProperty(TerProperty::RevisionDeleteTime));
            if (RevisionMarks::isFormatChanged(f))
                t += "*" + RevisionMarks::formatAuthor(f) +
                     when(f.intProperty(TerProperty::RevisionFormatTime));
            if (t != tag) flush();
            tag = t;
            run += it.fragment().text();
        }
        flush();
        const QTextBlockFormat bf = b.blockFormat();
        QString end;
        if (RevisionMarks::isEndInserted(bf))
            end += "+" + RevisionMarks::endInsertAuthor(bf) +
                   when(bf.intProperty(TerProperty::ParaEndInsertTime));
        if (RevisionMarks::isEndDeleted(bf))
            end += "-" + RevisionMarks::endDeleteAuthor(bf) +
                   when(bf.intProperty(TerProperty::ParaEndDeleteTime));
        if (!end.isEmpty()) out += "[" + end + QString::fromUtf8(":\xC2\xB6]");
    }
    return out;
}

} // namespace trackmarks
