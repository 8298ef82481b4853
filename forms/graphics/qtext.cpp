/*
 * Converts text in both directions with a shortcut: pure ASCII is the same in code page 936,
 * Latin-1 and UTF-8, so it skips the code page conversion. One character from 0x80 up sends the
 * whole text through it.
 */
#include "forms/graphics/qtext.h"

#include "platform/base/codepage.h"

namespace forms {

QString ToQString(const std::string& ansi) {
  bool plain = true;
  for (unsigned char c : ansi)
    if (c >= 0x80) {
      plain = false;
      break;
    }
  if (plain) return QString::fromLatin1(ansi.data(), static_cast<qsizetype>(ansi.size()));
  return QString::fromStdU16String(win::AnsiToUtf16(ansi));
}

std::string FromQString(const QString& text) {
  bool plain = true;
  for (QChar c : text)
    if (c.unicode() >= 0x80) {
      plain = false;
      break;
    }
  if (plain) return text.toStdString();
  return win::Utf16ToAnsi(text.toStdU16String());
}

// Counts bytes, not characters: "宋体" gives 4, "ab" gives 2.
int AnsiLength(const QString& text) {
  return static_cast<int>(FromQString(text).size());
}

}  // namespace forms
