// The rows of the font-name box's list: each face drawn in itself at 10 points, except faces
// of symbol fonts, which show in the list's own font so that their names stay readable.
#pragma once

#include <QStyledItemDelegate>

class CXTPControlFontComboBoxListEx : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CXTPControlFontComboBoxListEx(QObject* parent = nullptr);

    // The font a row is drawn in.
    static QFont RowFont(const QString& face, const QFont& listFont);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
