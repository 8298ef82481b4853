#include "platform/kernel32/names.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"

namespace win {

namespace {

char16_t FoldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

// Bytes of the text, cut to at most max bytes without splitting a double-byte character.
std::string CutBytes(const std::string& s, size_t max) {
  return s.substr(0, CharBoundaryBefore936(s, max));
}

bool IsShortChar(unsigned char c) {
  if (c >= 0x80) return true;
  if (std::isalnum(c)) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string UpperAscii(std::string s) {
  // The trail byte of a double-byte character is not a letter.
  for (size_t i = 0; i < s.size(); i = NextChar936(s, i)) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 0x20);
  }
  return s;
}

// The basis of a generated short name: the name without blanks and extra dots, upper case,
// with the characters that 8.3 names cannot hold replaced by "_".
void ShortBasis(const std::string& name, std::string& base, std::string& ext) {
  std::string s = name;
  size_t first = s.find_first_not_of('.');
  s = first == std::string::npos ? std::string() : s.substr(first);
  size_t dot = s.rfind('.');
  std::string b = dot == std::string::npos ? s : s.substr(0, dot);
  std::string e = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  auto clean = [](const std::string& in) {
    std::string out;
    for (size_t i = 0, next = 0; i < in.size(); i = next) {
      next = NextChar936(in, i);
      unsigned char c = static_cast<unsigned char>(in[i]);
      if (next - i == 2) {
        out += in.substr(i, 2);
      } else if (c == ' ' || c == '.') {
        continue;
      } else if (IsShortChar(c)) {
        out += static_cast<char>(c);
      } else {
        out += '_';
      }
    }
    return UpperAscii(out);
  };
  base = clean(b);
  ext = CutBytes(clean(e), 3);
  if (base.empty()) base = "_";
}

// Pattern characters after FindFirstFileA's rewriting (as NT's kernel32 does).
constexpr char16_t kDosStar = 0xF001;
constexpr char16_t kDosQm = 0xF002;
constexpr char16_t kDosDot = 0xF003;

struct Matcher {
  const std::u16string& p;
  const std::u16string& n;
  std::vector<signed char> memo;

  Matcher(const std::u16string& pattern, const std::u16string& name)
      : p(pattern), n(name), memo((pattern.size() + 1) * (name.size() + 1), -1) {}

  bool Match(size_t pi, size_t ni) {
    signed char& m = memo[pi * (n.size() + 1) + ni];
    if (m < 0) m = Compute(pi, ni) ? 1 : 0;
    return m == 1;
  }

  bool Compute(size_t pi, size_t ni) {
    if (pi == p.size()) return ni == n.size();
    char16_t c = p[pi];
    if (c == u'*') {
      for (size_t k = ni; k <= n.size(); ++k)
        if (Match(pi + 1, k)) return true;
      return false;
    }
    if (c == kDosStar) {
      // Any characters up to the name's last dot.
      size_t last = n.rfind(u'.');
      size_t limit = last != std::u16string::npos && last >= ni ? last : n.size();
      for (size_t k = ni; k <= limit; ++k)
        if (Match(pi + 1, k)) return true;
      return false;
    }
    if (c == kDosQm) {
      // One character, or none at a dot or at the end of the name.
      if (ni == n.size() || n[ni] == u'.') return Match(pi + 1, ni);
      return Match(pi + 1, ni + 1);
    }
    if (c == kDosDot) {
      // A dot, or nothing at the end of the name.
      if (ni == n.size()) return Match(pi + 1, ni);
      return n[ni] == u'.' && Match(pi + 1, ni + 1);
    }
    return ni < n.size() && n[ni] == c && Match(pi + 1, ni + 1);
  }
};

}  // namespace

size_t NextSeparator(const std::string& path, size_t from) {
  for (size_t i = from; i < path.size();) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '\\') return i;
    i = c < 0x80 ? i + 1 : NextChar936(path, i);  // a byte below 0x80 is a character alone
  }
  return std::string::npos;
}

size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = NextSeparator(path); i != std::string::npos; i = NextSeparator(path, i + 1))
    last = i;
  return last;
}

bool EndsWithSeparator(const std::string& path) {
  // A last byte other than a backslash ends no separator; one that is may be a trail byte.
  return !path.empty() && path.back() == '\\' && LastSeparator(path) == path.size() - 1;
}

std::u16string FoldName(const std::string& ansi) {
  std::u16string u = AnsiToUtf16(ansi);
  for (auto& c : u)
    c = FoldChar(c);
  return u;
}

bool NamesEqual(const std::string& a, const std::string& b) {
  return a == b || FoldName(a) == FoldName(b);
}

bool NameLess(const std::string& a, const std::string& b) {
  std::u16string fa = FoldName(a), fb = FoldName(b);
  if (fa != fb) return fa < fb;
  return a < b;
}

bool IsValidComponent(const std::string& ansi) {
  if (ansi.empty()) return false;
  // A trail byte may be any of the characters refused alone.
  bool ascii = true;
  for (size_t i = 0, next = 0; i < ansi.size(); i = next) {
    next = NextChar936(ansi, i);
    const auto c = static_cast<unsigned char>(ansi[i]);
    if (c >= 0x80) ascii = false;
    if (next - i == 2) continue;
    if (c < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr) return false;
  }
  // Every ASCII name comes back from the host as itself; others must survive the trip.
  return ascii || Utf8ToAnsi(AnsiToUtf8(ansi)) == ansi;
}

bool IsShortNameLegal(const std::string& ansi) {
  if (ansi.empty() || ansi == "." || ansi == "..") return false;
  size_t dot = ansi.find('.');
  if (dot != std::string::npos && ansi.find('.', dot + 1) != std::string::npos) return false;
  std::string base = dot == std::string::npos ? ansi : ansi.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : ansi.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (size_t i = 0, next = 0; i < ansi.size(); i = next) {
    next = NextChar936(ansi, i);
    if (i == dot || next - i == 2) continue;
    if (!IsShortChar(static_cast<unsigned char>(ansi[i]))) return false;
  }
  // A double-byte character may not straddle the dot or the end of a part.
  return CutBytes(base, 8) == base && CutBytes(ext, 3) == ext;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& names) {
  std::vector<std::string> result(names.size());
  std::set<std::u16string> taken;
  std::vector<size_t> order;
  for (size_t i = 0; i < names.size(); ++i) {
    if (IsShortNameLegal(names[i])) {
      result[i] = names[i];
      taken.insert(FoldName(names[i]));
    } else {
      order.push_back(i);
    }
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return NameLess(names[a], names[b]); });
  for (size_t i : order) {
    std::string base, ext;
    ShortBasis(names[i], base, ext);
    for (unsigned n = 1;; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string candidate = CutBytes(base, 8 - tail.size()) + tail;
      if (!ext.empty()) candidate += "." + ext;
      if (taken.insert(FoldName(candidate)).second) {
        result[i] = candidate;
        break;
      }
    }
  }
  return result;
}

bool MatchPattern(const std::string& pattern, const std::string& name) {
  std::u16string p = FoldName(pattern);
  if (p == u"*.*") p.resize(1);  // "*.*" is "*"
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t next = i + 1 < p.size() ? p[i + 1] : 0;
    if (p[i] == u'?') {
      p[i] = kDosQm;
    } else if (p[i] == u'.' && (next == u'?' || next == u'*' || next == 0)) {
      p[i] = kDosDot;
    } else if (p[i] == u'*' && next == u'.') {
      p[i] = kDosStar;
    }
  }
  std::u16string n = FoldName(name);
  return Matcher(p, n).Match(0, 0);
}

}  // namespace win
