// mksetup: writes setup data and data slice files from a JSON package description, and
// prints what a package holds.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "programs/mksetup/autodirs.h"
#include "programs/mksetup/description.h"
#include "programs/mksetup/dump.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/output.h"
#include "programs/mksetup/packagewriter.h"
#include "programs/mksetup/slices.h"
#include "programs/mksetup/textfile.h"

using namespace mksetup;

namespace {

const char kUsage[] =
    "usage: mksetup [OPTIONS] DESC.json OUTDIR\n"
    "       mksetup --dump SETUP.0 [--offset N] [--data-offset N] [--windows VERSION]\n"
    "\n"
    "Writes SETUP.0 and the data slice files SETUP.1, ... of the package that DESC.json\n"
    "describes into OUTDIR (see docs/mksetup.md). Options override the description's \"output\":\n"
    "  --dist            also put SETUP.EXE, a link to the setup program, beside SETUP.0\n"
    "  --slice-size N    at most N bytes per slice file (0: one slice)\n"
    "  --disks           slice n in OUTDIR/DISKn, SETUP.0 in OUTDIR/DISK1\n"
    "  --stored          store blocks unpacked and files with deflate level 0\n"
    "  --single-file     one file: setup data and file data at the two offsets it prints\n"
    "  --no-auto-dirs    no directory entries of its own for the folders of the files\n"
    "\n"
    "--dump prints the header, the texts and every entry as setup reads them for VERSION\n"
    "(win95, win98, nt351, nt4 (default), win2000) and unpacks every file to check it.\n"
    "--offset and --data-offset are the two offsets of a single file.\n";

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "mksetup: " << problem << "\n\n" << kUsage;
  std::exit(2);
}

std::int64_t Number(const std::string& text, const char* option) {
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || (errno != 0 && errno != ERANGE) || value < 0 ||
      text[0] == '-')
    Usage(std::string(option) + " needs a whole number of 0 or more, not \"" + text + "\"");
  if (errno == ERANGE) Usage(std::string(option) + " " + text + " is too large");
  return value;
}

// More slice files than this are almost surely a slice size given in the wrong unit.
constexpr std::size_t kManySlices = 100;

TRunningWindows WindowsNamed(const std::string& name) {
  if (name == "win95") return {false, 0x0400};
  if (name == "win98") return {false, 0x040A};
  if (name == "nt351") return {true, 0x0333};
  if (name == "nt4") return {true, 0x0400};
  if (name == "win2000") return {true, 0x0500};
  Usage("unknown Windows version \"" + name + "\"");
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 10240) return std::to_string(bytes) + " bytes";
  return std::to_string((bytes + 512) / 1024) + " KB";
}

int Dump(const std::vector<std::string>& args) {
  TDumpOptions options;
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) Usage(args[i] + " needs a value");
      return args[++i];
    };
    if (args[i] == "--offset")
      options.SetupDataOffset = Number(value(), "--offset");
    else if (args[i] == "--data-offset")
      options.FileDataOffset = Number(value(), "--data-offset");
    else if (args[i] == "--windows")
      options.Windows = WindowsNamed(value());
    else if (args[i].rfind("--", 0) == 0)
      Usage("unknown option " + args[i]);
    else if (file.empty())
      file = args[i];
    else
      Usage("more than one file to dump");
  }
  if (file.empty()) Usage("--dump needs a setup data file");
  try {
    return DumpPackage(file, options, std::cout) ? 0 : 1;
  } catch (const std::exception& e) {
    // The reader's errors ("Read beyond end of file") do not say which file they mean.
    throw std::runtime_error(file + ": " + e.what() +
                             " (not a complete setup data file: cut short, empty or another "
                             "kind of file?)");
  }
}

int Build(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  bool dist = false, stored = false, disks = false, single = false, noAutoDirs = false;
  std::int64_t sliceSize = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dist")
      dist = true;
    else if (args[i] == "--stored")
      stored = true;
    else if (args[i] == "--disks")
      disks = true;
    else if (args[i] == "--single-file")
      single = true;
    else if (args[i] == "--no-auto-dirs")
      noAutoDirs = true;
    else if (args[i] == "--slice-size") {
      if (i + 1 >= args.size()) Usage("--slice-size needs a value");
      sliceSize = Number(args[++i], "--slice-size");
      if (sliceSize > 0x7FFFFFFF)
        Usage("--slice-size " + std::to_string(sliceSize) + " is too large (at most 2147483647)");
      if (sliceSize != 0 && sliceSize < kMinSliceSize)
        Usage("--slice-size must be 0 or " + std::to_string(kMinSliceSize) + " to 2147483647");
    } else if (args[i].rfind("--", 0) == 0)
      Usage("unknown option " + args[i]);
    else
      paths.push_back(args[i]);
  }
  if (paths.size() != 2) Usage("expected a description and an output folder");
  const std::string& outDir = paths[1];

  TDescription desc = ReadDescription(paths[0]);
  for (const std::string& note : desc.Notes)
    std::cout << "mksetup: " << ValidUtf8(note) << "\n";
  TOutputOptions& o = desc.Output;
  o.Dist = o.Dist || dist;
  if (stored) o.Build.Mode = TBlockMode::Stored;
  if (disks) o.Layout = TLayout::DiskFolders;
  if (single) o.SingleFile = true;
  if (sliceSize >= 0) o.Build.SliceSize = static_cast<std::uint32_t>(sliceSize);
  if (noAutoDirs) o.AutoDirs = false;
  if (o.AutoDirs) AddAutomaticDirEntries(desc.Package.Data);

  TWrittenPackage written = WriteDescribedPackage(outDir, desc.Package, o);
  if (written.SliceCount > kManySlices)
    std::cerr << "mksetup: warning: " << written.SliceCount << " slice files of at most "
              << o.Build.SliceSize << " bytes each; is the slice size meant in bytes? (0 "
              << "gives one slice)\n";

  std::cout << "mksetup: wrote";
  for (const TWrittenFile& file : written.Files)
    std::cout << "\n  " << outDir << "/" << file.RelPath
              << (file.LinkTarget.empty() ? " (" + SizeText(file.Size) + ")"
                                          : " -> " + file.LinkTarget);
  std::cout << "\n";
  if (o.SingleFile) {
    std::cout << "setup data offset " << written.SetupDataOffset << ", file data offset "
              << written.FileDataOffset << "\n"
              << "start it with: setup /SL " << o.SingleFileName << " " << written.SetupDataOffset
              << " " << written.FileDataOffset << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage("nothing to do");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return 0;
  }
  try {
    if (args[0] == "--dump") return Dump({args.begin() + 1, args.end()});
    return Build(args);
  } catch (const std::exception& e) {
    // Quoted names or bytes may be anything; what is printed is always UTF-8.
    std::cerr << "mksetup: " << ValidUtf8(e.what()) << "\n";
    return 1;
  }
}
