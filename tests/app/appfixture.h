// The program's own folder and profile for every test, with message boxes answered by the test.
#pragma once

#include "assistant/dictfixture.h"
#include "mainframe.h"
#include "profile.h"
#include "runners.h"
#include "tavrinapp.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("Dict");
        Profile::setFileName(dir.filePath("profile.ini"));
        SetProgramFolder(dir.path());
        SetMessageBoxRunner(&boxes);
    }
    void TearDown() override {
        app.reset();
        SetMessageBoxRunner(nullptr);
        SetProgramFolder(QString());
        Profile::setFileName(QString());
    }

    // Writes the dictionary into the program folder and starts the program with it; the main
    // window, or null when the start failed. The first load waits for the event loop.
    CMainFrame* startWith(const TestDict& dict) {
        const CDictWriter w = MakeTestWriter(dict);
        std::string err;
        EXPECT_TRUE(w.WriteFile(dir.filePath("test.dic").toStdString(), err)) << err;
        app = std::make_unique<CTavrinApp>();
        if (!app->InitInstance({"tavrin-desk", "-nologo"})) return nullptr;
        return qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
    }

    QTemporaryDir dir;
    ScriptedMessageBoxRunner boxes;
    std::unique_ptr<CTavrinApp> app;
};
