#include "tavrinapp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvello"));
    QApplication::setApplicationName(QStringLiteral("Tavrin Desk"));
    CTavrinApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int rc = QApplication::exec();
    app.ExitInstance();
    return rc;
}
