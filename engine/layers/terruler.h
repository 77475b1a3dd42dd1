// The ruler above the text: centimetre ticks from the left edge of the text body, the body's
// width marked, following zoom and horizontal scrolling.
#pragma once

#include <QWidget>

class TerEditor;

class TerRuler : public QWidget {
    Q_OBJECT
public:
    explicit TerRuler(TerEditor* editor);
    static constexpr int kHeight = 22;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TerEditor* m_editor;
};
