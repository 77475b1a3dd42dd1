// The program's string table: German texts by resource id, as the menus, prompts, dialogs
// and messages show them. A command's entry holds its status-bar prompt and, after a line
// break, its tooltip title.
#pragma once

#include <QString>

// The text of a string resource; empty when the id has none.
QString LoadStringResource(int nID);

// The status-bar prompt of a command (the part before the line break).
QString CommandPrompt(int nID);
// The tooltip title of a command (the part after the line break); empty when there is none.
QString CommandTitle(int nID);

// The menu caption of a command, with its mnemonic ("&") and after a tab its shortcut.
QString CommandMenuText(int nID);

// The German key names of a menu caption's shortcut turned into a key sequence text
// ("Strg+Umschalt+S" -> "Ctrl+Shift+S"); empty when the caption has none.
QString ShortcutFromMenuText(const QString& menuText);

// Fills "%s", "%ld", "%d", "%u" and "%%" of a string-table format in order.
QString FormatString(const QString& format, std::initializer_list<QString> args);
