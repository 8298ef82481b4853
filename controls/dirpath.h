// Path and text helpers of the directory list and drive box: drive parts, file-name case
// rules and the paths of the list's items. Texts are code page 936 bytes; a double-byte
// character is never split and its second byte never taken for a backslash or a letter.
#pragma once

#include <string>
#include <vector>

#include "common/ansichars.h"

// The drive part of a path: "C:" of 'C:\A', "\\server\share" of '\\server\share\dir';
// empty when there is none.
std::string ExtractFileDrive(const std::string& path);

// The last component of a path: what follows the last backslash or colon.
std::string ExtractFileName(const std::string& path);

// File-name case rules: ASCII letters change, double-byte characters stay as they are.
std::string LowerCaseFileName(const std::string& text);
std::string UpperCaseFileName(const std::string& text);
bool HasLowerCaseLetter(const std::string& text);

// The parts of a path between backslashes, left to right (an empty part stays).
std::vector<std::string> SplitAtBackslashes(const std::string& text);

// The number of backslashes in the text.
int CountBackslashes(const std::string& text);

// The drive part of directory followed by the rest of directory up to, not including, its
// (n + 1)-th backslash (the whole rest when it has fewer).
std::string PathUpToBackslash(const std::string& directory, int n);

// How the directory list shows a folder name: unchanged when it ends with a backslash or
// has lower-case letters on a case-preserving volume, or on a case-sensitive volume;
// otherwise in lower case.
std::string DirItemDisplayText(const std::string& text, bool preservesCase, bool caseSensitive);
