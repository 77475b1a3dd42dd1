// The application's printer setup: the printer, paper and orientation the user chose last in the
// print, page-setup or printer-setup dialog. Every print job starts from it.
#pragma once

class QPrinter;

QPrinter& GetAppPrinter();
// Forgets the setup; the next use starts from the system's default printer.
void ResetAppPrinter();
