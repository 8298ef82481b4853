// Reads a JSON package description (the format of docs/mksetup.md) into a package to build
// and the options for writing it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"
#include "tools/mksetup/package.h"

namespace mksetup {

// Where the slice files go: beside SETUP.0, or slice n into a sibling folder DISKn (SETUP.0
// in DISK1).
enum class TLayout { Flat, DiskFolders };

struct TOutputOptions {
  TBuildOptions Build;
  TLayout Layout = TLayout::Flat;
  bool SingleFile = false;
  std::string SingleFileName = "SETUP.BIN";
  std::string Prefix;  // bytes before the setup data in single-file mode
  bool Dist = false;   // also put SETUP.EXE, a link to the setup program, into the output
};

struct TDescription {
  TPackage Package;
  TOutputOptions Output;
};

// Parses the description text. Relative paths are taken from baseDir; entries made from
// inline text get defaultTime as their time stamp. Raises EDescriptionError naming the place.
TDescription ParseDescription(const std::string& jsonText, const std::string& baseDir,
                              win::FILETIME defaultTime);

// Reads and parses a description file; the error messages begin with the file's path.
TDescription ReadDescription(const std::string& path);

// A text: inline UTF-8, or {"file": PATH, "encoding": "utf-8" | "cp936"} (a UTF-8 file gets
// CR LF line ends). Converted to code page 936.
class TNode;
std::string ReadTextSource(const TNode& node, const std::string& baseDir);

// The host file's bytes; raises Exception naming the file when it cannot be read.
std::string ReadHostFile(const std::string& path);
// The host file's modification time as a local-time FILETIME.
win::FILETIME HostFileTime(const std::string& path);

}  // namespace mksetup
