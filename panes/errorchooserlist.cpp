/*
 * Keeps the hidden columns of the correction list as entries whose Qt::UserRole data holds the
 * column's item index. A double click reports that index through columnChosen. A drag carries it
 * as decimal text in kMimeType, which ColumnFromMime reads back where the drag lands. Showing,
 * hiding or reparenting the list emits stateChanged.
 */
#include "errorchooserlist.h"

#include <QEvent>
#include <QMimeData>

const char* const CErrorChooserList::kMimeType = "application/x-tavrin-error-column";

CErrorChooserList::CErrorChooserList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("ErrorColumnChooser"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // The list is refilled from the header once the column is shown; a move would make the
    // view remove the entry a second time.
    setDefaultDropAction(Qt::CopyAction);
    // An entry without a readable index gives -1 and emits nothing.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int col = ColumnOf(item);
        if (col >= 0) emit columnChosen(col);
    });
}

void CErrorChooserList::SetColumns(const QList<QPair<int, QString>>& columns) {
    clear();
    for (const auto& [col, caption] : columns) {
        auto* item = new QListWidgetItem(caption, this);
        item->setData(Qt::UserRole, col);
    }
    // Sorting goes by the item text, that is by caption; the index stays in the user data, so the
    // order does not matter to ColumnOf.
    sortItems(Qt::AscendingOrder);
}

int CErrorChooserList::ColumnOf(const QListWidgetItem* item) {
    if (!item) return -1;
    bool ok = false;
    const int col = item->data(Qt::UserRole).toInt(&ok);
    return ok ? col : -1;
}

int CErrorChooserList::ColumnFromMime(const QMimeData* data) {
    if (!data || !data->hasFormat(QLatin1String(kMimeType))) return -1;
    bool ok = false;
    const int col = QString::fromLatin1(data->data(QLatin1String(kMimeType))).toInt(&ok);
    return ok ? col : -1;
}

QStringList CErrorChooserList::mimeTypes() const {
    return {QLatin1String(kMimeType)};
}

// Only the first item is encoded, and with single selection a drag carries one entry.
QMimeData* CErrorChooserList::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.isEmpty()) return nullptr;
    const int col = ColumnOf(items.first());
    if (col < 0) return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kMimeType), QByteArray::number(col));
    return data;
}

void CErrorChooserList::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    emit stateChanged();
}

void CErrorChooserList::hideEvent(QHideEvent* event) {
    QListWidget::hideEvent(event);
    emit stateChanged();
}

void CErrorChooserList::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) emit stateChanged();
}
