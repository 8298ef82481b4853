// The text of an INI file: lookups and edits with the profile functions' rules, on the file's
// bytes. An edit changes only the lines it concerns; every other byte (comments, blank lines,
// odd lines, line ends) stays as it was. Pure text handling, no file access.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win {

class IniText {
 public:
  explicit IniText(std::string bytes = {});

  const std::string& Bytes() const { return text_; }

  // Names given to these calls are trimmed of surrounding blanks and compared with the
  // file's names (also trimmed: "[ a ]" is the section "a") without regard to case; the first
  // section of a name and the first key of that section count. The lines before the first
  // section header form a section named "". A line ends with CR LF, LF or a CR alone.

  // The value of key=value as written (trimmed, quotes kept); nothing for a missing section
  // or key, and for a line without "=".
  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  // The named sections in file order (a section "" is not listed).
  std::vector<std::string> SectionNames() const;
  // The keys of the section's key=value lines, in file order.
  std::vector<std::string> KeyNames(const std::string& section) const;
  // The section's non-blank lines as key=value (trimmed; a line without "=" as it stands).
  std::vector<std::string> SectionLines(const std::string& section) const;

  // Edits; each returns whether the text changed. New lines end with CR LF.
  // Sets the key's value: an existing key=value line (or a bare key line) is rewritten, a new
  // key goes after the section's last non-blank line, a new section at the end of the text.
  bool SetValue(const std::string& section, const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& section, const std::string& key);
  // Removes the header and every line up to the next section.
  bool DeleteSection(const std::string& section);
  // Replaces the section's lines (blank lines after them stay) or appends a new section.
  bool ReplaceSection(const std::string& section, const std::vector<std::string>& lines);

 private:
  enum class Kind { kBlank, kHeader, kEntry, kBare };
  struct Line {
    size_t start = 0, contentEnd = 0, end = 0;  // end: after the line break
    Kind kind = Kind::kBlank;
    std::string name;   // section name or key
    std::string value;  // entries only
  };
  struct Section {
    std::string name;
    size_t header = 0;  // index of the header line; the "" section before all headers has none
    size_t first = 0, last = 0;  // its lines after the header: [first, last)
    bool hasHeader = false;
  };

  void Parse();
  const Section* FindSection(const std::string& name) const;
  const Line* FindKey(const Section& section, const std::string& key, bool bareToo) const;
  // Where a new line goes in the section: after its last non-blank line.
  size_t InsertionPoint(const Section& section, std::string* prefix) const;
  void Splice(size_t from, size_t to, const std::string& bytes);
  std::string AppendPrefix() const;

  std::string text_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
  // The sections of each folded name, in file order: a lookup in a file of many sections
  // need not compare every name.
  std::unordered_map<std::string, std::vector<size_t>> sectionsByName_;
};

// Trims the blanks the profile functions ignore around names and values.
std::string TrimIniBlanks(const std::string& text);

}  // namespace win
