// Data slice files: finding slice n (in the source folders, their DISKn siblings, or on a disk
// the user inserts), checking its header, and the read and write callbacks through which a
// file's compressed stream is decompressed into the temporary file.
#pragma once

#include <cstdint>
#include <string>

#include "install/winfile.h"

// The four bytes before each file's compressed stream in a slice.
constexpr char kStreamId[4] = {'z', 'l', 'b', 0x1A};

// The state of one file's decompression, passed to both callbacks.
struct TFileCopyState {
  std::int32_t CurrentSlice = 0;  // the slice open in SourceFile
  std::int32_t LastSlice = 0;     // the stream never runs past this slice
  std::int32_t BytesLeft = 0;     // compressed bytes still to deliver
  std::int32_t ExpectedSize = 0;  // the file's UncompressedSize
  std::int32_t BytesWritten = 0;  // decompressed bytes written so far
};

// The program-wide state of the data files. SourceFileOpen is SourceFile.IsOpen().
struct TDataFiles {
  // Where slice files are looked for first: SourceDir at the start of the file step, then
  // the folder the user chose in the disk dialog.
  std::string CurrentSourceDir;
  TWinFile SourceFile;  // the slice file (or the single setup file) being read
  TWinFile DestFile;    // the temporary file being written
};
TDataFiles& DataFiles();

// The name of data slice file n as it lies on its disk: "SETUP.n".
std::string SliceFileName(std::int32_t n);

// The path of data slice file n: CurrentSourceDir\SETUP.n, SourceDir\SETUP.n, then the
// sibling ..\DISKn\SETUP.n of both (".." resolved); otherwise the disk dialog, whose folder
// becomes CurrentSourceDir. Raises EAbort when the user leaves the dialog.
std::string FindSliceFile(std::int32_t n);

// Opens the file as SourceFile for reading, others may only read it.
void OpenSourceFile(const std::string& path);

// Reads and tests the 12-byte header of the slice file just opened (position 0): the ID
// "qdska32" 0x1A and the file's own size. Raises "源文件已破损" when they do not match,
// EInOutError when the file is shorter than the header.
void CheckSliceHeader();

// The read callback of InflateStream (context: TFileCopyState). Delivers up to count bytes of
// the stream, read straight into the buffer, moving on to the next slice at byte 12 when
// one ends (never past LastSlice: "源文件已破损"); 0 at the end of the stream. Advances the
// progress window's gauge by the bytes delivered and then checks for cancel.
std::int32_t ReadSliceData(void* buffer, std::int32_t count, void* context);

// The write callback: stores count decompressed bytes in DestFile and returns count; more
// bytes in total than ExpectedSize raise "源文件已破损".
std::int32_t WriteDestData(const void* buffer, std::int32_t count, void* context);

// Raises the error of damaged source data, "源文件已破损".
[[noreturn]] void FailCorruptData();
