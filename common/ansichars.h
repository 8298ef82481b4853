// Code page 936 texts taken character by character: a lead byte and the byte after it form
// one character, so a second byte that happens to be "\", "|", "[" or "]" is never taken for
// that character. And the system locale's comparison of texts without regard to case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The characters of the text in order, each one or two bytes (a lead byte at the very end
// stands alone).
std::vector<std::string> SplitChars936(const std::string& text);

// Whether the character (one element of SplitChars936) is the single byte c.
inline bool IsChar(const std::string& character, char c) {
  return character.size() == 1 && character[0] == c;
}

// The characters joined into one text again.
std::string JoinChars936(const std::vector<std::string>& chars);

// Equal by the system locale's comparison without regard to case (ASCII, Latin, Greek,
// Cyrillic and full-width letters; Chinese characters have no case), as the ANSI comparison
// of the list controls' callers works.
bool AnsiSameText(const std::string& a, const std::string& b);
