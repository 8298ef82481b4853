#include "platform/kernel32/inifile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/advapi32/registry_names.h"

namespace win {

namespace {

// The blanks around names and values: white space and the Ctrl-Z end-of-file mark.
bool IsBlank(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\v':
    case '\f':
    case '\x1a':
      return true;
  }
  return false;
}

// The part [begin, end) of text without the blanks around it, as positions.
void TrimPart(const std::string& text, size_t& begin, size_t& end) {
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
}

std::string TrimmedPart(const std::string& text, size_t begin, size_t end) {
  TrimPart(text, begin, end);
  return text.substr(begin, end - begin);
}

bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Names compared as Windows compares them; plain ASCII names take the quick path.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  if (IsAscii(a) && IsAscii(b)) {
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 0x20);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 0x20);
      if (x != y) return false;
    }
    return true;
  }
  return regdb::FoldedKey(a) == regdb::FoldedKey(b);
}

const char kCrLf[] = "\r\n";

// What must come before a new line that follows the line ending at lineEnd: nothing after a
// line break (CR LF, LF or a CR alone, which ends a line too), else CR LF.
std::string BreakBefore(const std::string& text, size_t lineEnd) {
  if (lineEnd > 0 && (text[lineEnd - 1] == '\n' || text[lineEnd - 1] == '\r')) return "";
  return kCrLf;
}

}  // namespace

std::string TrimIniBlanks(const std::string& text) {
  return TrimmedPart(text, 0, text.size());
}

IniText::IniText(std::string bytes) : text_(std::move(bytes)) {
  Parse();
}

void IniText::Parse() {
  lines_.clear();
  sections_.clear();
  sectionsByName_.clear();
  sections_.push_back(Section{});  // the lines before the first header
  // Every line is looked at as positions in the text; only names and values are copied.
  lines_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
  const size_t size = text_.size();
  size_t pos = 0;
  while (pos < size) {
    Line line;
    line.start = pos;
    // A line ends with CR LF, LF or a CR alone (files written on old Macintosh systems).
    size_t lineBreak = pos;
    while (lineBreak < size && text_[lineBreak] != '\r' && text_[lineBreak] != '\n')
      ++lineBreak;
    if (lineBreak == size) {
      line.contentEnd = line.end = size;
    } else {
      line.contentEnd = lineBreak;
      line.end = lineBreak + 1;
      if (text_[lineBreak] == '\r' && line.end < size && text_[line.end] == '\n') ++line.end;
    }
    pos = line.end;

    size_t begin = line.start, end = line.contentEnd;
    TrimPart(text_, begin, end);
    size_t close = end;  // one past the line's last "]", begin when it has none
    if (begin < end && text_[begin] == '[')
      while (close > begin && text_[close - 1] != ']')
        --close;
    if (begin == end) {
      line.kind = Kind::kBlank;
    } else if (text_[begin] == '[' && close > begin) {
      // The name is what stands between "[" and the last "]", without the blanks around it:
      // "[ spaced ]" is the section "spaced".
      line.kind = Kind::kHeader;
      line.name = TrimmedPart(text_, begin + 1, close - 1);
    } else if (const void* equals = std::memchr(text_.data() + begin, '=', end - begin)) {
      const size_t at = static_cast<const char*>(equals) - text_.data();
      line.kind = Kind::kEntry;
      line.name = TrimmedPart(text_, begin, at);
      line.value = TrimmedPart(text_, at + 1, end);
    } else {
      line.kind = Kind::kBare;
      line.name = text_.substr(begin, end - begin);
    }
    if (line.kind == Kind::kHeader) {
      sections_.back().last = lines_.size();
      Section section;
      section.name = line.name;
      section.header = lines_.size();
      section.hasHeader = true;
      section.first = lines_.size() + 1;
      sections_.push_back(section);
    }
    lines_.push_back(std::move(line));
  }
  sections_.back().last = lines_.size();
  for (size_t i = 0; i < sections_.size(); ++i)
    sectionsByName_[regdb::FoldedKey(sections_[i].name)].push_back(i);
}

const IniText::Section* IniText::FindSection(const std::string& name) const {
  // Folded names are equal exactly when SameName says so.
  auto found = sectionsByName_.find(regdb::FoldedKey(TrimIniBlanks(name)));
  if (found == sectionsByName_.end()) return nullptr;
  for (size_t i : found->second) {
    const Section& section = sections_[i];
    // The nameless part before the first header exists only when it has lines.
    if (!section.hasHeader && section.first == section.last) continue;
    return &section;
  }
  return nullptr;
}

const IniText::Line* IniText::FindKey(const Section& section, const std::string& key,
                                      bool bareToo) const {
  std::string wanted = TrimIniBlanks(key);
  for (size_t i = section.first; i < section.last; ++i) {
    const Line& line = lines_[i];
    if ((line.kind == Kind::kEntry || (bareToo && line.kind == Kind::kBare)) &&
        SameName(line.name, wanted))
      return &line;
  }
  return nullptr;
}

std::optional<std::string> IniText::Value(const std::string& section,
                                          const std::string& key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const Line* line = FindKey(*s, key, false);
  if (!line) return std::nullopt;
  return line->value;
}

std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_)
    if (section.hasHeader && !section.name.empty()) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniText::KeyNames(const std::string& section) const {
  std::vector<std::string> names;
  if (const Section* s = FindSection(section))
    for (size_t i = s->first; i < s->last; ++i)
      if (lines_[i].kind == Kind::kEntry && !lines_[i].name.empty())
        names.push_back(lines_[i].name);
  return names;
}

std::vector<std::string> IniText::SectionLines(const std::string& section) const {
  std::vector<std::string> result;
  if (const Section* s = FindSection(section))
    for (size_t i = s->first; i < s->last; ++i) {
      const Line& line = lines_[i];
      if (line.kind == Kind::kEntry) result.push_back(line.name + "=" + line.value);
      if (line.kind == Kind::kBare) result.push_back(line.name);
    }
  return result;
}

size_t IniText::InsertionPoint(const Section& section, std::string* prefix) const {
  prefix->clear();
  size_t after = section.hasHeader ? section.header : lines_.size();
  bool found = section.hasHeader;
  for (size_t i = section.first; i < section.last; ++i)
    if (lines_[i].kind != Kind::kBlank) {
      after = i;
      found = true;
    }
  if (!found) return 0;  // an empty nameless part: the start of the text
  const Line& line = lines_[after];
  // A last line without its line break gets one before the new line.
  *prefix = BreakBefore(text_, line.end);
  return line.end;
}

std::string IniText::AppendPrefix() const {
  return text_.empty() ? "" : BreakBefore(text_, text_.size());
}

void IniText::Splice(size_t from, size_t to, const std::string& bytes) {
  text_.replace(from, to - from, bytes);
  Parse();
}

bool IniText::SetValue(const std::string& section, const std::string& key,
                       const std::string& value) {
  std::string sectionName = TrimIniBlanks(section);
  std::string keyName = TrimIniBlanks(key);
  const Section* s = FindSection(sectionName);
  if (!s) {
    // A new section goes at the end of the file.
    Splice(text_.size(), text_.size(),
           AppendPrefix() + "[" + sectionName + "]" + kCrLf + keyName + "=" + value + kCrLf);
    return true;
  }
  if (const Line* line = FindKey(*s, keyName, true)) {
    if (line->kind == Kind::kEntry && line->value == value) return false;
    // The key keeps its spelling in the file; the line keeps its line break.
    Splice(line->start, line->contentEnd, line->name + "=" + value);
    return true;
  }
  std::string prefix;
  size_t at = InsertionPoint(*s, &prefix);
  Splice(at, at, prefix + keyName + "=" + value + kCrLf);
  return true;
}

bool IniText::DeleteKey(const std::string& section, const std::string& key) {
  const Section* s = FindSection(section);
  if (!s) return false;
  const Line* line = FindKey(*s, key, true);
  if (!line) return false;
  Splice(line->start, line->end, "");
  return true;
}

bool IniText::DeleteSection(const std::string& section) {
  const Section* s = FindSection(section);
  if (!s) return false;
  size_t from = s->hasHeader ? lines_[s->header].start : 0;
  size_t to = s->last < lines_.size() ? lines_[s->last].start : text_.size();
  Splice(from, to, "");
  return true;
}

bool IniText::ReplaceSection(const std::string& section, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines)
    body += line + kCrLf;
  std::string sectionName = TrimIniBlanks(section);
  const Section* s = FindSection(sectionName);
  if (!s) {
    Splice(text_.size(), text_.size(), AppendPrefix() + "[" + sectionName + "]" + kCrLf + body);
    return true;
  }
  // The old lines run from after the header to the last non-blank line of the section.
  size_t from = s->hasHeader ? lines_[s->header].end : 0;
  std::string prefix;
  if (s->hasHeader) prefix = BreakBefore(text_, lines_[s->header].end);
  size_t to = from;
  for (size_t i = s->first; i < s->last; ++i)
    if (lines_[i].kind != Kind::kBlank) to = lines_[i].end;
  std::string replacement = prefix + body;
  if (text_.compare(from, to - from, replacement) == 0) return false;
  Splice(from, to, replacement);
  return true;
}

}  // namespace win
