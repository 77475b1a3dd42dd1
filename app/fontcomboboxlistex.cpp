#include "fontcomboboxlistex.h"

#include <QFontDatabase>
#include <QPainter>

CXTPControlFontComboBoxListEx::CXTPControlFontComboBoxListEx(QObject* parent) : QStyledItemDelegate(parent) {}

QFont CXTPControlFontComboBoxListEx::RowFont(const QString& face, const QFont& listFont) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(face);
    if (systems.contains(QFontDatabase::Symbol) || !systems.contains(QFontDatabase::Latin)) return listFont;
    QFont f(face);
    f.setPointSize(10);
    return f;
}

void CXTPControlFontComboBoxListEx::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rc = option.rect;
    painter->save();
    const QPalette& pal = option.palette;
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(rc, pal.color(QPalette::Highlight));
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawRect(rc.adjusted(0, 0, -1, -1));
        painter->setPen(pal.color(QPalette::HighlightedText));
    } else {
        painter->fillRect(rc, pal.color(QPalette::Base));
        painter->setPen(pal.color(QPalette::Text));
    }
    painter->setFont(RowFont(text, option.font));
    painter->drawText(rc.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
