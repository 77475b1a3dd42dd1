// The program as the typing benchmarks measure it: its main frame started with only the German
// default dictionary in its "Dict" folder (so the start-up selects it) and a profile of its own.
#pragma once

#include "app/benchkeys.h"
#include "app/mainframe.h"
#include "app/tavrinapp.h"
#include "app/tavrindocument.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

struct BenchProgram {
    QTemporaryDir profileDir;
    QTemporaryDir programDir;
    std::unique_ptr<CTavrinApp> app;
    CMainFrame* frame = nullptr;
    CTavrinDocument* doc = nullptr;
    QString dictPath;

    // Starts it once the dictionary is loaded; false, after saying why, when nothing can be
    // measured. argv names the dictionary folder, if any (see FindDictFolder).
    bool start(int argc, char** argv) {
        Profile::setFileName(profileDir.filePath("profile.ini"));
        const QString dictFolder = benchkeys::FindDictFolder(argc, argv);
        dictPath = QDir(dictFolder).filePath(QStringLiteral("deutsch.dic"));
        if (dictFolder.isEmpty() || !QFileInfo(dictPath).isFile()) {
            std::printf("German default dictionary not found (build/release/app/Dict/deutsch.dic): nothing "
                        "measured\n");
            return false;
        }
        QDir(programDir.path()).mkdir("Dict");
        QFile::link(dictPath, QDir(programDir.filePath("Dict")).filePath(QStringLiteral("deutsch.dic")));
        SetProgramFolder(programDir.path());
        app = std::make_unique<CTavrinApp>();
        if (!app->InitInstance({"tavrin-desk", "-nologo"})) {
            std::printf("the main frame could not be created\n");
            return false;
        }
        frame = qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
        doc = frame->GetEditorDocument();
        if (!benchkeys::WaitFor(
                [&] { return !doc->m_strDictionaryPath.empty() && !frame->IsSelectingDictionary(); },
                120000) ||
            !doc->m_pWords) {
            std::printf("%s could not be loaded: nothing measured\n", qPrintable(dictPath));
            return false;
        }
        return true;
    }
};
