// The crossing between the program's texts (code page 936 bytes in std::string) and Qt's
// QString. GB2312 texts cross both ways unchanged.
#pragma once

#include <QString>
#include <string>

namespace forms {

QString ToQString(const std::string& ansi);
std::string FromQString(const QString& text);
// Byte length the text has in code page 936.
int AnsiLength(const QString& text);

}  // namespace forms
