// Writes a built package into an output folder: the flat or the DISKn layout, or the single
// file; all files appear together or not at all.
#pragma once

#include <string>
#include <vector>

#include "programs/mksetup/description.h"
#include "programs/mksetup/package.h"

namespace mksetup {

// One file of the output: bytes, or a symbolic link when LinkTarget is set.
struct TOutputItem {
  std::string RelPath;  // below the output folder, "/"-separated
  std::string Bytes;
  std::string LinkTarget;
};

// SETUP.0 and SETUP.1 ... in the output folder, or (DiskFolders) SETUP.0 and SETUP.1 in
// DISK1, SETUP.n in DISKn. The first folder is the one setup starts from.
std::vector<TOutputItem> PlanOutput(const TBuiltPackage& built, TLayout layout);

// The folder (relative, "" for the output folder itself) where SETUP.0 lies in a layout.
std::string StartFolder(TLayout layout);

// Writes every item: first to a temporary name beside its place, then renames them all into
// place; on a failure the temporary files are removed and nothing of the old output is
// touched. Afterwards, SETUP.n files of earlier builds that the plan does not hold are
// removed from the folders written and, in the disk layout, from DISKn folders beyond the
// last disk (which are removed when that leaves them empty). Raises Exception with the
// reason.
void WriteOutput(const std::string& outDir, const std::vector<TOutputItem>& items);

// Builds the package and writes it in the layout: the one call a test fixture needs.
TBuiltPackage WritePackage(const std::string& outDir, const TPackage& package,
                           const TBuildOptions& options, TLayout layout = TLayout::Flat);

// The setup program beside this program (build/bin/setup); raises Exception when missing.
std::string FindSetupProgram();

}  // namespace mksetup
