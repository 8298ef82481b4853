// Code page 936 texts walked by character: a lead byte and the byte after it form one
// character, whose second byte may have the code of "\", "{", "|" or a letter and is still
// none of them. A lead byte at the very end of a text stands alone. Every walk of the program
// over such texts steps with these.
#pragma once

#include <cstddef>
#include <string_view>

namespace win {

// True for the first byte of a double-byte character.
bool IsLeadByte936(unsigned char c);

// The position of the character after the one that starts at pos (pos < text.size()).
std::size_t NextChar936(std::string_view text, std::size_t pos);

// Where the last character of the text starts; 0 for an empty text.
std::size_t LastCharStart936(std::string_view text);

// The longest length of at most max bytes that does not end inside a character.
std::size_t CharBoundaryBefore936(std::string_view text, std::size_t max);

// Whether the last character of the text is the single byte c (an ASCII character).
bool EndsWithChar936(std::string_view text, char c);

// Where the first character at or after from (a character's start) that is the single byte c
// stands; npos when there is none.
std::size_t FindChar936(std::string_view text, char c, std::size_t from = 0);

// Where the last character that is one of the single bytes of chars stands; npos when none.
std::size_t FindLastCharOf936(std::string_view text, std::string_view chars);

}  // namespace win
