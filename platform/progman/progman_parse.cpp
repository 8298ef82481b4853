/*
 * Reads a command text in one pass from left to right, with a Parser that holds the text and its
 * position. Commands calls Command for each bracketed command, which calls Arguments for a
 * parenthesised list; the first error ends the whole parse.
 */
#include "platform/progman/progman_parse.h"

#include <cctype>

namespace win {

namespace {

bool IsBlank(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and Chinese text
  // would count as blank.
  return static_cast<unsigned char>(c) <= ' ';
}

std::string Trim(const std::string& s) {
  std::size_t first = 0, last = s.size();
  while (first < last && IsBlank(s[first]))
    ++first;
  while (last > first && IsBlank(s[last - 1]))
    --last;
  return s.substr(first, last - first);
}

// An argument that is exactly one quoted text stands for what is inside the quotes.
std::string ArgumentValue(const std::string& raw) {
  const std::string s = Trim(raw);
  // The quote found from position 1 must be the last character: "a" "b" also begins and ends with
  // quotes but is kept whole.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"' && s.find('"', 1) == s.size() - 1)
    return s.substr(1, s.size() - 2);
  return s;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  bool Commands(std::vector<ProgmanCommand>& out) {
    SkipBlanks();
    if (AtEnd()) return false;  // an empty text is no command
    while (!AtEnd()) {
      ProgmanCommand command;
      if (!Command(command)) return false;
      out.push_back(std::move(command));
      SkipBlanks();
    }
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_]))
      ++pos_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool Command(ProgmanCommand& command) {
    if (!Take('[')) return false;
    SkipBlanks();
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text_[pos_])))
      command.name += text_[pos_++];
    if (command.name.empty()) return false;
    if (Take('(') && !Arguments(command.args)) return false;
    return Take(']');
  }

  // The arguments up to and including the closing parenthesis.
  bool Arguments(std::vector<std::string>& args) {
    std::string raw;
    bool any = false;  // "()" has no argument, "(,)" two empty ones
    for (;;) {
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '"') {
        const std::size_t close = text_.find('"', pos_);
        if (close == std::string::npos) return false;
        // Copies the quoted part with both quotes, so commas and parentheses inside do not split
        // it and ArgumentValue can still see the quotes. For "a,b" at position 0, pos_ is 1 and
        // close 4, giving length 5.
        raw += text_.substr(pos_ - 1, close - pos_ + 2);
        pos_ = close + 1;
        any = true;
      } else if (c == ',') {
        args.push_back(ArgumentValue(raw));
        raw.clear();
        any = true;
      } else if (c == ')') {
        if (any || !Trim(raw).empty()) args.push_back(ArgumentValue(raw));
        return true;
      } else {
        raw += c;
      }
    }
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool ParseProgmanCommands(const std::string& text, std::vector<ProgmanCommand>& commands) {
  commands.clear();
  if (Parser(text).Commands(commands)) return true;
  // Drops the commands read before the error.
  commands.clear();
  return false;
}

}  // namespace win
