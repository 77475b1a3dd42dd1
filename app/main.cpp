#include "tavrinapp.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The first dictionary load at start-up writes some hundred megabytes that nothing freed
// before can serve, page by page: its page faults made it twice as slow as any later load
// (German: 1.8 to 3.2 s of processor time against 1.0 to 1.3 s with large pages, on this
// machine). glibc backs its heap with large pages where the system grants them on request,
// but only when a tunable says so as the program starts. So the program starts itself once
// more with the tunable added, unless it is there already; should that start fail, it goes on
// without.
void RestartWithLargePages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    const char* current = std::getenv("GLIBC_TUNABLES");
    if (current && std::strstr(current, "glibc.malloc.hugetlb")) return;
    std::string value = current && *current ? std::string(current) + ":" : std::string();
    value += "glibc.malloc.hugetlb=1";
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
#else
    (void)argv;
#endif
}

} // namespace

int main(int argc, char** argv) {
    RestartWithLargePages(argv);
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
