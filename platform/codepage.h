// Code page 1252 <-> QString: one byte per UTF-16 unit, so positions stay aligned. A
// character that has no byte in code page 1252 becomes '?'.
#pragma once

#include <QString>
#include <string>

QString QStringFromCp1252(const std::string& bytes);
QString QStringFromCp1252(const char* data, std::size_t length);
std::string Cp1252FromQString(const QString& text);
