// What a print preview changed in its frame and gives back when it ends: the view that was
// active, and the bars and panes the frame hid for it.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <vector>

class CView;

class CPrintPreviewState {
public:
    QPointer<CView> pViewActiveOld;
    // The frame's client before the preview took its place.
    QPointer<QWidget> pCentralOld;
    // The frame's bars and panes that were shown before the preview, in the frame's order.
    std::vector<QPointer<QWidget>> hiddenBars;
    // The frame's own record of where its bars and panes were, when it keeps one.
    QByteArray frameLayout;
};
