// The engine's commands that ask the user first or that Qt's text layout does not draw: line
// spacing, tabs, paragraph borders and shading, character spacing and scale, hyperlinks,
// pictures, tables and cells, date and time, paste in a chosen format, find and replace, and the
// switches for keeping lines together, double underline, boxed characters and table gridlines.
// The engine window asks here for the commands its own table does not know.
#pragma once

#include <QRectF>

class QPainter;
class QTextDocument;
class TerEditor;

class TerFormatCommands {
public:
    // Whether the command is one of these.
    static bool handles(int cmd);
    static bool available(TerEditor* h, int cmd);
    static bool checked(TerEditor* h, int cmd);
    // Carries the command out, with its dialog; false when nothing was done (cancelled).
    static bool run(TerEditor* h, int cmd);

    // What these formats add to the painted text: the second line of double underlines, the box
    // around boxed characters and the dotted gridlines of tables (when shown). The rectangle is in
    // document coordinates.
    static void paint(const TerEditor* h, const QTextDocument* doc, QPainter* painter, const QRectF& rect);
    static bool gridlinesShown(const TerEditor* h);
};
