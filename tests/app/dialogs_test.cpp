/*
 * Tests the about box in two ways: through the application's about command, with a scripted dialog
 * runner answering in place of the modal loop, and directly, by showing one CAboutDlg twice. The
 * fixture installs the runner in SetUp and removes it in TearDown before the base fixture tears
 * down, so no later test inherits it. The first test's answer callback shows the dialog, checks
 * each label's place against the logo and the dialog's bounds, clicks OK and returns the dialog's
 * result.
 */
#include "appfixture.h"
#include "dialogs.h"
#include "logobutton.h"
#include "runners.h"
#include "tavrinapp.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The about box as the command shows it: the dialog is shown for real (the way exec shows it)
// and answered with a click on its OK button.
class AboutBoxTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetDialogRunner(&dialogs);
    }
    void TearDown() override {
        SetDialogRunner(nullptr);
        ProgramFolderTest::TearDown();
    }
    // The visible label whose text is text, or null.
    static QLabel* visibleLabel(QDialog* dlg, const QString& text) {
        // Matches on exact text, so rich-text labels must be given with their full markup, as the
        // link entries below are. Hidden labels are skipped so that a hidden duplicate cannot
        // satisfy a check.
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) return l;
        return nullptr;
    }
    ScriptedDialogRunner dialogs;
};

TEST_F(AboutBoxTest, ShowsTitleVersionContactTextsAndOk) {
    app = std::make_unique<CTavrinApp>();
    bool inspected = false;
    // The callback receives the dialog the command would run and returns an int dialog code, as
    // exec would.
    dialogs.answer = [&](QDialog* dlg) {
        // Showing the dialog for real lays out its widgets, so the geometry checks below see final
        // positions. The wait makes sure the window system has mapped it first.
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        inspected = true;
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("\u00dcber Norvello Tavrin Desk"));
        const auto* logo = dlg->findChild<CLogoButton*>(QStringLiteral("1001"));
        EXPECT_NE(logo, nullptr);
        // Falls back to 0 when the logo is missing, so the loop below still runs. A 260-pixel
        // bitmap starting at x 0 has right() 259, hence the lower bound.
        const int logoRight = logo ? logo->geometry().right() : 0;
        EXPECT_GE(logoRight, 259) << "the logo bitmap is 260 pixels wide";

        const QString mail = QString::fromUtf16(MakerContact::kMail);
        const QString web = QString::fromUtf16(MakerContact::kWeb);
        // Each entry must match a visible label exactly. The mail and web entries are links built
        // from the contact constants, each using the address both as target and as shown text.
        const QString texts[] = {CTavrinApp::GetAppTitle(),
                                 QStringLiteral("Post:"),
                                 QString::fromUtf16(MakerContact::kCompany),
                                 QString::fromUtf16(MakerContact::kStreet),
                                 QString::fromUtf16(MakerContact::kCity),
                                 QStringLiteral("Tel.:"),
                                 QString::fromUtf16(MakerContact::kPhone),
                                 QStringLiteral("Fax:"),
                                 QString::fromUtf16(MakerContact::kFax),
                                 QStringLiteral("E-Mail:"),
                                 QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail),
                                 QStringLiteral("Internet:"),
                                 QStringLiteral("<a href=\"%1\">%1</a>").arg(web)};
        for (const QString& text : texts) {
            QLabel* l = visibleLabel(dlg, text);
            EXPECT_NE(l, nullptr) << text.toStdString();
            if (!l) continue;
            // Every text stands right of the logo and inside the dialog, uncut.
            EXPECT_GT(l->x(), logoRight) << text.toStdString();
            EXPECT_TRUE(dlg->rect().contains(l->geometry())) << text.toStdString();
            // A label narrower than its size hint would clip its text.
            EXPECT_GE(l->width(), l->sizeHint().width()) << text.toStdString();
        }
        EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("1093"))->text(), "Norvello Tavrin Desk 1.0");

        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
        EXPECT_NE(ok, nullptr);
        // Without an OK button the callback cannot close the dialog, so it reports a rejection
        // instead.
        if (!ok) return int(QDialog::Rejected);
        EXPECT_TRUE(ok->isVisible());
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_TRUE(dlg->rect().contains(ok->geometry()));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(dlg->isVisible());
        // After the click the dialog has hidden itself, and its stored result is handed back.
        return dlg->result();
    };
    app->OnAppAbout();
    EXPECT_TRUE(inspected);
    // Exactly one dialog went through the runner, so the command showed the about box once.
    ASSERT_EQ(dialogs.shown.size(), 1);
}

TEST_F(AboutBoxTest, ContentsAreBuiltOnceAcrossShows) {
    CAboutDlg dlg(IDD_ABOUTBOX);
    dlg.m_strVersionText = QStringLiteral("Version X");
    QSize first;
    // Two rounds: the first records the size after the layout has grown the dialog. The second
    // must find the same size and still one OK button and one version label, so showing again does
    // not add contents twice.
    for (int round = 0; round < 2; ++round) {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // The logo layout grows the dialog on the first show only.
        if (round == 0) first = dlg.size();
        EXPECT_EQ(dlg.size(), first) << round;
        EXPECT_EQ(dlg.findChildren<QPushButton*>().size(), 1) << round;
        EXPECT_EQ(dlg.findChildren<QLabel*>(QStringLiteral("1093")).size(), 1) << round;
        EXPECT_NE(visibleLabel(&dlg, QStringLiteral("Version X")), nullptr) << round;
        dlg.hide();
    }
}

} // namespace
