// How the registry and the INI files compare names: code page 936 names without regard to
// case, as Windows compares them.
#pragma once

#include <string>

namespace win::regdb {

// The name folded to upper case: ASCII letters and the GB2312 letters that have a case
// (full-width Latin, Greek, Cyrillic); the trail byte of a double-byte character is never
// taken for an ASCII letter. Equal folded forms are equal names; the byte order of the folded
// forms is the order in which subkeys enumerate.
std::string FoldedKey(const std::string& name);

}  // namespace win::regdb
