// Text layout as Windows' DrawText does it: hard line breaks, word breaks between words and
// around CJK characters, "&" prefixes, alignment and the DT_CALCRECT measurement.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <vector>

namespace forms {

constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// One laid-out line: its text without prefix characters, its width, and the index of the
// character to underline for an "&" prefix (-1 when none).
struct TTextLine {
  QString Text;
  int Width = 0;
  int Underline = -1;
};

// Lays out the text for a rectangle of the given width with the DT_ flags.
std::vector<TTextLine> LayoutText(const QString& text, const QFontMetrics& metrics, int width,
                                  unsigned flags);

// Removes "&" prefixes ("&&" stands for one "&"); returns the index of the character that
// the last single "&" marked, or -1.
int StripPrefix(QString& text);

}  // namespace forms
