// INI file entries: whether a key is present, and writing a value. The file name "" means
// the Windows profile (WIN.INI).
#pragma once

#include <string>

// Reads the key with two different defaults; absent only when both reads return their own
// default (so a value equal to the first default still counts as present).
bool IniEntryPresent(const std::string& section, const std::string& key,
                     const std::string& fileName);

// Writes the value; returns whether the write succeeded.
bool PutIniValue(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& fileName);
