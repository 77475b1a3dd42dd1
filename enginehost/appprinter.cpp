#include "appprinter.h"

#include <QCoreApplication>
#include <QPrinter>
#include <memory>

namespace {
std::unique_ptr<QPrinter>& Holder() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
} // namespace

QPrinter& GetAppPrinter() {
    std::unique_ptr<QPrinter>& p = Holder();
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The pages carry their own margins: the whole sheet is drawn on.
        p->setFullPage(true);
        // The printer must go before the application object does.
        qAddPostRoutine(ResetAppPrinter);
    }
    return *p;
}

void ResetAppPrinter() {
    Holder().reset();
}
