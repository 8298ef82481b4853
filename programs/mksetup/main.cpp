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

#include "programs/cli/commandline.h"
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

// The usage lines and the notes under the options in --help.
const char kUsage[] =
    "usage: mksetup [OPTIONS] DESC.json OUTDIR\n"
    "       mksetup --dump SETUP.0 [--offset N] [--data-offset N] [--windows VERSION]";
const char kNotes[] =
    "Writes SETUP.0 and the data slice files SETUP.1, ... of the package that DESC.json\n"
    "describes into OUTDIR (see docs/mksetup.md); the options override the description's\n"
    "\"output\". --dump prints the header, the texts and every entry as setup reads them for\n"
    "VERSION (win95, win98, nt351, nt4 (default), win2000) and unpacks every file to check it.";

// A misuse found after the options were read: the message and the usage, exit code 2.
class EMisuse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// main catches EMisuse and prints the usage with the message. Being noreturn, it lets WindowsNamed
// end without a return after its last test.
[[noreturn]] void Usage(const std::string& problem) {
  throw EMisuse(problem);
}

// Base 0 makes strtoll follow C notation: "0x10" is 16 and "010" is 8.
std::int64_t Number(const std::string& text, const char* option) {
  char* end = nullptr;
  // strtoll sets errno only on an error, so an old value would be taken for a failure of this
  // call.
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 0);
  // Overflow is let through here to get its own message below. A negative overflow still stops
  // here, because strtoll then returns the lowest value; the test for '-' also refuses "-0".
  if (text.empty() || *end != '\0' || (errno != 0 && errno != ERANGE) || value < 0 ||
      text[0] == '-')
    Usage(std::string(option) + " needs a whole number of 0 or more, not \"" + text + "\"");
  if (errno == ERANGE) Usage(std::string(option) + " " + text + " is too large");
  return value;
}

// More slice files than this are almost surely a slice size given in the wrong unit.
constexpr std::size_t kManySlices = 100;

// The flag is true for the NT names. The version has the major number in the high byte and the
// minor in the low one: 0x0333 is 3.51 and 0x040A is 4.10. Names must match exactly, in lower
// case.
TRunningWindows WindowsNamed(const std::string& name) {
  if (name == "win95") return {false, 0x0400};
  if (name == "win98") return {false, 0x040A};
  if (name == "nt351") return {true, 0x0333};
  if (name == "nt4") return {true, 0x0400};
  if (name == "win2000") return {true, 0x0500};
  Usage("unknown Windows version \"" + name + "\"");
}

// Exact below 10240 bytes, else rounded to the nearest KB: 10751 gives "10 KB" and 10752 gives "11
// KB".
std::string SizeText(std::uint64_t bytes) {
  if (bytes < 10240) return std::to_string(bytes) + " bytes";
  return std::to_string((bytes + 512) / 1024) + " KB";
}

// Options with a value are kept as text and converted in Dump or Build, where a bad one ends in
// Usage. An empty string means the option was not given.
struct TCommandLine {
  std::vector<std::string> paths;
  std::string dump, offset, dataOffset, windows, sliceSize;
  bool dist = false, stored = false, disks = false, single = false, noAutoDirs = false;
};

// The options are checked outside the try block: EMisuse is also a std::exception, and the handler
// would turn it into a plain runtime_error, losing the usage text. The exit code is 0 only when
// DumpPackage returns true.
int Dump(const TCommandLine& c) {
  TDumpOptions options;
  const std::string& file = c.dump;
  if (!c.paths.empty()) Usage("more than one file to dump");
  if (!c.offset.empty()) options.SetupDataOffset = Number(c.offset, "--offset");
  if (!c.dataOffset.empty()) options.FileDataOffset = Number(c.dataOffset, "--data-offset");
  if (!c.windows.empty()) options.Windows = WindowsNamed(c.windows);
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

// Reads the description, lays the command line over its output options, adds the automatic
// directory entries and only then writes the package. All the checks on the options come before
// the description is read, so a misuse is reported without any file being touched.
int Build(const TCommandLine& c) {
  if (!c.offset.empty() || !c.dataOffset.empty() || !c.windows.empty())
    Usage("--offset, --data-offset and --windows go with --dump");
  const std::vector<std::string>& paths = c.paths;
  const bool dist = c.dist, stored = c.stored, disks = c.disks, single = c.single,
             noAutoDirs = c.noAutoDirs;
  // -1 stands for "not given", since 0 is a valid size that asks for one slice.
  std::int64_t sliceSize = -1;
  if (!c.sliceSize.empty()) {
    sliceSize = Number(c.sliceSize, "--slice-size");
    // The limit also makes the later cast to 32 bits lossless.
    if (sliceSize > 0x7FFFFFFF)
      Usage("--slice-size " + std::to_string(sliceSize) + " is too large (at most 2147483647)");
    if (sliceSize != 0 && sliceSize < kMinSliceSize)
      Usage("--slice-size must be 0 or " + std::to_string(kMinSliceSize) + " to 2147483647");
  }
  if (paths.size() != 2) Usage("expected a description and an output folder");
  const std::string& outDir = paths[1];

  TDescription desc = ReadDescription(paths[0]);
  for (const std::string& note : desc.Notes)
    std::cout << "mksetup: " << ValidUtf8(note) << "\n";
  // A reference into desc, so the changes below reach the writer. The switches work in one
  // direction: giving one overrides the description, while leaving it out keeps what the
  // description says.
  TOutputOptions& o = desc.Output;
  o.Dist = o.Dist || dist;
  if (stored) o.Build.Mode = TBlockMode::Stored;
  if (disks) o.Layout = TLayout::DiskFolders;
  if (single) o.SingleFile = true;
  if (sliceSize >= 0) o.Build.SliceSize = static_cast<std::uint32_t>(sliceSize);
  if (noAutoDirs) o.AutoDirs = false;
  // Comes after --no-auto-dirs has been applied and before the writer reads the package, as it
  // adds to the package's data.
  if (o.AutoDirs) AddAutomaticDirEntries(desc.Package.Data);

  TWrittenPackage written = WriteDescribedPackage(outDir, desc.Package, o);
  // 100 slices pass silently and 101 give the warning. The files are already written by then, and
  // the exit code stays 0.
  if (written.SliceCount > kManySlices)
    std::cerr << "mksetup: warning: " << written.SliceCount << " slice files of at most "
              << o.Build.SliceSize << " bytes each; is the slice size meant in bytes? (0 "
              << "gives one slice)\n";

  std::cout << "mksetup: wrote";
  // A link is shown with its target in place of a size.
  for (const TWrittenFile& file : written.Files)
    std::cout << "\n  " << outDir << "/" << file.RelPath
              << (file.LinkTarget.empty() ? " (" + SizeText(file.Size) + ")"
                                          : " -> " + file.LinkTarget);
  std::cout << "\n";
  // A single file holds both parts, so the two offsets are needed to start setup with it, and also
  // for --offset and --data-offset when dumping it.
  if (o.SingleFile) {
    std::cout << "setup data offset " << written.SetupDataOffset << ", file data offset "
              << written.FileDataOffset << "\n"
              << "start it with: setup /SL " << o.SingleFileName << " " << written.SetupDataOffset
              << " " << written.FileDataOffset << "\n";
  }
  return 0;
}

}  // namespace

// Chooses between the two jobs: a nonempty --dump runs Dump, anything else runs Build. Without
// arguments it reports a misuse before parsing, and a code from cli::Parse ends the program before
// any work is done. Errors thrown by either job are turned into messages and exit codes here.
int main(int argc, char** argv) {
  auto app = cli::MakeApp("mksetup", kUsage);
  app->footer(kNotes);
  TCommandLine c;
  app->add_option("FILES", c.paths, "DESC.json and OUTDIR: the description, the output folder");
  app->add_flag("--dist", c.dist,
                "also put SETUP.EXE, a link to the setup program, beside SETUP.0");
  app->add_option("--slice-size", c.sliceSize, "at most N bytes per slice file (0: one slice)")
      ->type_name("N");
  app->add_flag("--disks", c.disks, "slice n in OUTDIR/DISKn, SETUP.0 in OUTDIR/DISK1");
  app->add_flag("--stored", c.stored, "store blocks unpacked and files with deflate level 0");
  app->add_flag("--single-file", c.single,
                "one file: setup data and file data at the two offsets it prints");
  app->add_flag("--no-auto-dirs", c.noAutoDirs,
                "no directory entries of its own for the folders of the files");
  app->add_option("--dump", c.dump, "print what the setup data file holds")->type_name("SETUP.0");
  app->add_option("--offset", c.offset, "a single file's setup data offset")->type_name("N");
  app->add_option("--data-offset", c.dataOffset, "a single file's file data offset")
      ->type_name("N");
  app->add_option("--windows", c.windows, "the Windows that --dump reads for")
      ->type_name("VERSION");
  if (argc < 2) return cli::ReportMisuse(*app, "nothing to do");
  if (auto code = cli::Parse(*app, argc, argv)) return *code;
  try {
    if (!c.dump.empty()) return Dump(c);
    if (c.paths.size() != 2) Usage("expected a description and an output folder");
    return Build(c);
  } catch (const EMisuse& e) {
    // This handler must stay ahead of the general one, which would also catch EMisuse but print no
    // usage and return 1.
    return cli::ReportMisuse(*app, e.what());
  } catch (const std::exception& e) {
    // Quoted names or bytes may be anything; what is printed is always UTF-8.
    std::cerr << "mksetup: " << ValidUtf8(e.what()) << "\n";
    return 1;
  }
}
