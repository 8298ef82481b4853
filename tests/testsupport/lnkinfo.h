// lnkinfo (liblnk-utils), the independent reader of the .lnk files the tests make.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// Whether lnkinfo is installed (tests that need it skip otherwise).
bool HaveLnkinfo();

// The "Key : value" lines of lnkinfo's report on a host file (the first of each key, texts
// UTF-8, code page 936 for the link's ANSI strings).
std::map<std::string, std::string> Lnkinfo(const std::string& hostPath);

// Checks lnkinfo's report on the link against the expected fields (an empty value: the field
// must be absent); failures name the label and the field.
void ExpectLnkinfoFields(const std::string& hostPath,
                         const std::map<std::string, std::string>& expected,
                         const std::string& label);

}  // namespace testsupport
