// The column chooser of the correction list: the captions of the hidden columns, sorted. A
// double click brings a column back; an entry can also be dragged onto the list's header,
// where it is shown at the place of the drop. The frame shows the chooser in a floating
// pane of its own.
#pragma once

#include <QListWidget>

class QMimeData;
class QHideEvent;
class QShowEvent;

class CErrorChooserList : public QListWidget {
    Q_OBJECT

public:
    // The drag format: the column's item index as decimal text.
    static const char* const kMimeType;

    explicit CErrorChooserList(QWidget* parent = nullptr);

    // Lists the columns (item index, caption) in ascending order of their captions.
    void SetColumns(const QList<QPair<int, QString>>& columns);
    // The item index of an entry; -1 for none.
    static int ColumnOf(const QListWidgetItem* item);
    // The item index a drag carries; -1 when it carries none.
    static int ColumnFromMime(const QMimeData* data);

signals:
    // The user asked for the column to be shown again.
    void columnChosen(int nColumn);
    // The chooser was shown, hidden or moved to another parent (the frame's pane).
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};
