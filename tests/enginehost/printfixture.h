// Printing to PDF files through the application's printer, and reading them back with the
// poppler tools (pdfinfo, pdftotext) that the setup script installs.
#pragma once

#include "enginehost/appprinter.h"
#include "hostfixture.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

class PrintTest : public HostTest {
public:
    void SetUp() override {
        HostTest::SetUp();
        pdf = dir.filePath("out.pdf");
        QPrinter& p = GetAppPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    }
    void TearDown() override {
        SetDialogRunner(nullptr);
        ResetAppPrinter();
        HostTest::TearDown();
    }

    // The output of a poppler tool; the test fails when the tool is not installed.
    static QString Poppler(const char* tool, const QStringList& args) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        EXPECT_FALSE(exe.isEmpty()) << tool << " is missing: tools/setup-debian.sh installs poppler-utils";
        if (exe.isEmpty()) return QString();
        QProcess p;
        p.start(exe, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << tool;
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static int PdfPages(const QString& path) {
        const auto m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler("pdfinfo", {path}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Width and height of the first page in points.
    static QSizeF PdfPageSize(const QString& path) {
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                           .match(Poppler("pdfinfo", {path}));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    // The words of a text, in order: line breaks, page breaks and spacing do not count.
    static QStringList Words(const QString& text) {
        return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    static QStringList PdfWords(const QString& path, int first = 0, int last = 0) {
        QStringList args;
        if (first > 0) args << "-f" << QString::number(first) << "-l" << QString::number(last);
        args << "-enc"
             << "UTF-8" << path << "-";
        return Words(Poppler("pdftotext", args));
    }
    int EnginePages() {
        int count = 0, current = 0;
        TerGetPageNumbers(hwnd(), &count, &current);
        return count;
    }

    QString pdf;
};
