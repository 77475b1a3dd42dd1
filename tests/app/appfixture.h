// The program's own folder and profile for every test, with message boxes answered by the test.
#pragma once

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

    QTemporaryDir dir;
    ScriptedMessageBoxRunner boxes;
    std::unique_ptr<CTavrinApp> app;
};
