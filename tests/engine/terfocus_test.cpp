// The engine window keeps its text focused whenever it has the keyboard: after a menu, the
// menu bar's keyboard mode or another widget, what is typed next lands in the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTextDocument>

#include "terapi.h"

namespace {

TEST(TerFocus, TypingAfterTheMenuBarGoesIntoTheText) {
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    bar->addMenu(QStringLiteral("&Ansicht"))->addAction(QStringLiteral("Eintrag"));
    auto* e = new TerEditor;
    window.setCentralWidget(e);
    window.resize(500, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("a"));

    // Alt+A opens the menu, the first ESC closes it and leaves the menu bar with the keyboard,
    // the second ESC gives the keyboard back.
    QTest::keyClick(e, Qt::Key_A, Qt::AltModifier);
    QCoreApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() == bar) QTest::keyClick(bar, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), e);
    EXPECT_EQ(e->scene()->focusItem(), e->textItem());
    QTest::keyClicks(e, QStringLiteral("b"));
    EXPECT_EQ(e->document()->toPlainText(), QStringLiteral("ab"));
}

} // namespace
