#include "forms/graphics/drawtext.h"

namespace forms {

namespace {

// Characters that may stand on a line of their own and break on either side (CJK).
bool IsWide(QChar c) {
  return c.unicode() >= 0x2E80;
}

// Closing punctuation keeps to the character before it, opening punctuation to the one after
// it (the usual line-breaking rules of Chinese text).
bool IsClosing(QChar c) {
  static const QString closing = QStringLiteral("，。、；：？！）》」』”’〕］｝…,.;:?!)]}");
  return closing.contains(c);
}
bool IsOpening(QChar c) {
  static const QString opening = QStringLiteral("（《「『“‘〔［｛([{");
  return opening.contains(c);
}

QString ExpandTabs(const QString& s, const QFontMetrics& fm, bool expand) {
  if (!s.contains(QLatin1Char('\t'))) return s;
  if (!expand) {
    QString r = s;
    r.remove(QLatin1Char('\t'));
    return r;
  }
  // Tab stops every eight average character widths.
  int stop = 8 * fm.averageCharWidth();
  QString out;
  for (QChar c : s) {
    if (c != QLatin1Char('\t')) {
      out += c;
      continue;
    }
    int w = fm.horizontalAdvance(out);
    int next = stop > 0 ? (w / stop + 1) * stop : w;
    int space = fm.horizontalAdvance(QLatin1Char(' '));
    do
      out += QLatin1Char(' ');
    while (space > 0 && fm.horizontalAdvance(out) < next);
  }
  return out;
}

// Splits a paragraph into break units: a run of spaces, a word, or one wide character with
// the punctuation that sticks to it.
std::vector<QString> Units(const QString& p) {
  std::vector<QString> units;
  int i = 0, n = p.size();
  while (i < n) {
    int start = i;
    if (p[i] == QLatin1Char(' ')) {
      while (i < n && p[i] == QLatin1Char(' '))
        ++i;
    } else {
      while (i < n && IsOpening(p[i]))
        ++i;
      if (i < n && IsWide(p[i]) && !IsClosing(p[i])) {
        ++i;
      } else {
        while (i < n && p[i] != QLatin1Char(' ') && !(IsWide(p[i]) && !IsClosing(p[i])))
          ++i;
      }
      while (i < n && IsClosing(p[i]))
        ++i;
      if (i == start) ++i;
    }
    units.push_back(p.mid(start, i - start));
  }
  return units;
}

void AddLine(std::vector<TTextLine>& lines, const QString& text, const QFontMetrics& fm) {
  TTextLine line;
  line.Text = text;
  line.Width = fm.horizontalAdvance(text);
  lines.push_back(line);
}

}  // namespace

int StripPrefix(QString& text) {
  QString out;
  int underline = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      if (text[i] != QLatin1Char('&')) underline = out.size();
    } else if (text[i] == QLatin1Char('&')) {
      continue;  // a lone "&" at the end shows nothing
    }
    out += text[i];
  }
  text = out;
  return underline;
}

std::vector<TTextLine> LayoutText(const QString& source, const QFontMetrics& fm, int width,
                                  unsigned flags) {
  QString text = source;
  int underline = -1;
  if (!(flags & DT_NOPREFIX)) underline = StripPrefix(text);

  std::vector<TTextLine> lines;
  if (flags & DT_SINGLELINE) {
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    AddLine(lines, ExpandTabs(t, fm, flags & DT_EXPANDTABS), fm);
    lines.back().Underline = underline;
    return lines;
  }

  // Hard breaks: CR LF, a lone CR or a lone LF.
  std::vector<std::pair<QString, int>> paragraphs;  // text and its offset in `text`
  int start = 0;
  for (int i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
      paragraphs.push_back({text.mid(start, i - start), start});
      if (i < text.size() && text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
          text[i + 1] == QLatin1Char('\n'))
        ++i;
      start = i + 1;
    }
  }

  for (auto& [para, offset] : paragraphs) {
    QString p = ExpandTabs(para, fm, flags & DT_EXPANDTABS);
    size_t firstLine = lines.size();
    if (!(flags & DT_WORDBREAK)) {
      AddLine(lines, p, fm);
    } else {
      QString line;
      for (const QString& unit : Units(p)) {
        bool blank = unit.startsWith(QLatin1Char(' '));
        if (!line.isEmpty() && !blank && fm.horizontalAdvance(line + unit) > width) {
          // The blanks where a line breaks are not drawn.
          while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
          AddLine(lines, line, fm);
          line.clear();
        }
        if (blank && line.isEmpty() && lines.size() > firstLine) continue;
        line += unit;
      }
      while (line.endsWith(QLatin1Char(' ')) && lines.size() > firstLine)
        line.chop(1);
      AddLine(lines, line, fm);
    }
    // Place the prefix underline on the line that holds it (tabs and breaks aside).
    if (underline >= offset && underline < offset + para.size()) {
      int pos = underline - offset;
      for (size_t k = firstLine; k < lines.size(); ++k) {
        if (pos < lines[k].Text.size()) {
          lines[k].Underline = pos;
          break;
        }
        pos -= lines[k].Text.size();
      }
    }
  }
  return lines;
}

}  // namespace forms
