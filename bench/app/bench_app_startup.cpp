// Start-up of the program: time until the main window is painted, and until the German
// default dictionary is loaded (when it was built into the "Dict" folder). Prints figures.
#include "app/mainframe.h"
#include "app/statusbarex.h"
#include "app/tavrinapp.h"
#include "app/tavrindocument.h"
#include "platform/profile.h"
#include "view/tavrinview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Run {
    double painted = 0;
    double loaded = -1;
    long words = 0;
};

Run startOnce(const QString& dictFolder) {
    Run r;
    QElapsedTimer t;
    t.start();
    CTavrinApp app;
    if (!app.InitInstance({"tavrin-desk", "-nologo"})) return r;
    auto* frame = qobject_cast<CMainFrame*>(app.m_pMainWnd.data());
    frame->repaint();
    r.painted = t.nsecsElapsed() / 1e6;
    if (!dictFolder.isEmpty() && !frame->m_arrDictionaryPaths.isEmpty()) {
        auto* doc = frame->GetEditorDocument();
        while (doc->m_strDictionaryPath.empty() && t.elapsed() < 120000)
            QCoreApplication::processEvents();
        r.loaded = t.nsecsElapsed() / 1e6;
        r.words = doc->m_pWords ? static_cast<long>(doc->m_pWords->m_words.size()) : 0;
    }
    frame->GetActiveDocument()->SetModifiedFlag(false);
    frame->close();
    QCoreApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qtApp(argc, argv);
    QTemporaryDir profileDir;
    Profile::setFileName(profileDir.filePath("profile.ini"));

    // The default dictionaries lie in "Dict" next to the program; the benchmark looks for the
    // German one there (build/<kind>/app/Dict) or in the folder given as first argument.
    QString dictFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (dictFolder.isEmpty())
        for (const char* rel : {"../app/Dict", "../../release/app/Dict", "app/Dict"}) {
            const QString f = QDir(QCoreApplication::applicationDirPath()).filePath(rel);
            if (QFileInfo(f).isDir()) {
                dictFolder = QDir(f).canonicalPath();
                break;
            }
        }
    QTemporaryDir programDir;
    if (!dictFolder.isEmpty()) {
        // Only the German dictionary, so the figure names what it measures.
        QDir(programDir.path()).mkdir("Dict");
        for (const QFileInfo& fi : QDir(dictFolder).entryInfoList({"*.dic"}, QDir::Files))
            if (fi.fileName().startsWith("de", Qt::CaseInsensitive) ||
                fi.fileName().contains("german", Qt::CaseInsensitive) ||
                fi.fileName().contains("deutsch", Qt::CaseInsensitive))
                QFile::link(fi.absoluteFilePath(), QDir(programDir.filePath("Dict")).filePath(fi.fileName()));
    }
    SetProgramFolder(programDir.path());

    const int runs = 5;
    double painted = 0, loaded = 0;
    long words = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = startOnce(dictFolder);
        painted += r.painted;
        if (r.loaded >= 0) loaded += r.loaded;
        words = r.words;
        Profile::remove("Settings");
    }
    std::printf("start-up to a painted main window: %.1f ms (mean of %d)\n", painted / runs, runs);
    if (words > 0)
        std::printf("start-up to a loaded German dictionary (%ld words): %.1f ms (mean of %d), ratio %.1f\n",
                    words, loaded / runs, runs, loaded / painted);
    else
        std::printf("no German dictionary found in %s: build the default dictionaries first\n",
                    dictFolder.isEmpty() ? "the program's Dict folder" : qPrintable(dictFolder));
    return 0;
}
