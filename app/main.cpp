#include "tavrinapp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvello"));
    QApplication::setApplicationName(QStringLiteral("Tavrin Desk"));
    // Outside a desktop session no icon theme is named; the freedesktop icons then come
    // from Adwaita.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    CTavrinApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int rc = QApplication::exec();
    app.ExitInstance();
    return rc;
}
