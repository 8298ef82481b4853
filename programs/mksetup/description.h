// Reads a JSON package description (the format of docs/mksetup.md) into a package to build
// and the options for writing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "programs/mksetup/entries.h"
#include "programs/mksetup/package.h"

namespace mksetup {

// Where the slice files go: beside SETUP.0, or slice n into a sibling folder DISKn (SETUP.0
// in DISK1).
enum class TLayout { Flat, DiskFolders };

struct TOutputOptions {
  TBuildOptions Build;
  TLayout Layout = TLayout::Flat;
  bool SingleFile = false;
  std::string SingleFileName = "SETUP.BIN";
  std::string Prefix;    // bytes before the setup data in single-file mode
  bool Dist = false;     // also put SETUP.EXE, a link to the setup program, into the output
  bool AutoDirs = true;  // a directory entry for each file folder that has none (autodirs.h)
};

struct TDescription {
  TPackage Package;
  TOutputOptions Output;
  // What the reader assumed, for the user to check: "/LicenseText/file: "lic.txt" was read
  // as GBK (code page 936): 0xD0 0xED at byte 0 (line 1) is not UTF-8". ReadDescription puts
  // the description's path in front.
  std::vector<std::string> Notes;
};

// Parses the description text. Relative paths are taken from baseDir; entries made from
// inline text get defaultTime as their time stamp. Raises EDescriptionError naming the place.
TDescription ParseDescription(const std::string& jsonText, const std::string& baseDir,
                              win::FILETIME defaultTime);

// Reads and parses a description file; the error messages begin with the file's path.
TDescription ReadDescription(const std::string& path);

}  // namespace mksetup
