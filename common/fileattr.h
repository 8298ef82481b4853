// File system tests: a path's attributes without critical-error boxes, and whether it names
// an existing directory, an existing file, or either.
#pragma once

#include <cstdint>
#include <string>

// GetFileAttributesA of the path with one trailing "\" removed (a drive root such as C:\ is
// queried as it is), under SEM_FAILCRITICALERRORS so an empty floppy or CD drive shows no
// system box. Returns the attributes or 0xFFFFFFFF.
std::uint32_t QueryPathAttributes(const std::string& path);

bool IsExistingDir(const std::string& path);
bool IsExistingPath(const std::string& path);
// Whether path, exactly as given, names an existing file (not a directory).
bool IsExistingFile(const std::string& path);
