// Writes a package straight into its output folder, streaming the files into the slices.
#include "programs/mksetup/packagewriter.h"

#include "programs/mksetup/output.h"
#include "programs/mksetup/spool.h"

namespace mksetup {

namespace {

// Slice files of the output folder, each closed when it is complete.
class TFolderSlices : public TSliceTarget {
 public:
  TFolderSlices(TOutputFolder& folder, TLayout layout) : folder_(folder), layout_(layout) {}

  // The folder object owns the file, so file_ stays valid while further slices are created. The
  // entry's size is 0 until EndSlice sets it.
  void BeginSlice(int n) override {
    file_ = &folder_.Create(SetupFilePath(layout_, n));
    Written.push_back({SetupFilePath(layout_, n), 0, ""});
  }
  void Write(const char* bytes, std::size_t count) override { file_->Write(bytes, count); }
  void EndSlice(std::uint32_t size) override {
    char field[4];
    // Stores the size at offset 8 with the lowest byte first: 0x00012345 becomes 45 23 01 00. It
    // is patched in now because it is not known while the slice is being written.
    for (int i = 0; i < 4; ++i)
      field[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    file_->WriteAt(8, field, sizeof field);
    Written.back().Size = file_->Size();
    // Closing here rather than in Commit keeps finished slices from each holding a descriptor
    // open.
    file_->Close();
  }

  std::vector<TWrittenFile> Written;

 private:
  TOutputFolder& folder_;
  TLayout layout_;
  TOutputFile* file_ = nullptr;
};

// The data area of a single file waits in an unnamed file until the setup data before it
// is known.
class TSpoolSink : public TByteSink {
 public:
  explicit TSpoolSink(const std::string& dir) : Spool(0, dir) {}
  void Write(const char* bytes, std::size_t count) override { Spool.Append(bytes, count); }
  TSpool Spool;
};

}  // namespace

TWrittenPackage WriteDescribedPackage(const std::string& outDir, const TPackage& package,
                                      const TOutputOptions& options) {
  // Looked up before the output folder is made, so a missing setup program raises without leaving
  // anything behind.
  const std::string setupProgram = options.Dist ? FindSetupProgram() : "";
  TOutputFolder folder(outDir);
  TWrittenPackage written;
  TSetupContents data = package.Data;
  if (options.SingleFile) {
    // The area is packed first because the setup data that precedes it in the file holds the
    // stream sizes and offsets. It is spooled in the output folder, then copied behind the head.
    TSpoolSink area(folder.Dir());
    PackDataArea(package, options.Build.Mode, options.Build.Threads, folder.Dir(), area, data);
    const std::string head =
        SingleFileHead(options.Prefix, EncodeSetupData(data, options.Build.Mode), area.Spool.Size(),
                       written.SetupDataOffset, written.FileDataOffset);
    TOutputFile& file = folder.Create(options.SingleFileName);
    file.Write(head.data(), head.size());
    area.Spool.ForEachPiece([&](const char* bytes, std::size_t n) { file.Write(bytes, n); });
    written.Files.push_back({options.SingleFileName, file.Size(), ""});
  } else {
    TFolderSlices slices(folder, options.Layout);
    PackSlices(package, options.Build, folder.Dir(), slices, data);
    const std::string setupData = EncodeSetupData(data, options.Build.Mode);
    const std::string path = SetupFilePath(options.Layout, 0);
    // Written after the slices, whose places it records, yet listed first in written.Files.
    folder.Create(path).Write(setupData.data(), setupData.size());
    written.Files.push_back({path, setupData.size(), ""});
    written.SliceCount = slices.Written.size();
    written.Files.insert(written.Files.end(), slices.Written.begin(), slices.Written.end());
  }
  if (options.Dist) {
    // The link goes beside the setup data: SETUP.EXE in the output folder for a single file or the
    // flat layout, DISK1/SETUP.EXE for disk folders.
    const std::string start = options.SingleFile ? "" : StartFolder(options.Layout);
    const std::string path = (start.empty() ? "" : start + "/") + "SETUP.EXE";
    folder.Link(path, setupProgram);
    written.Files.push_back({path, 0, setupProgram});
  }
  // Must come last: an exception in a step above leaves the folder uncommitted, and its destructor
  // removes the temporaries.
  folder.Commit();
  return written;
}

}  // namespace mksetup
