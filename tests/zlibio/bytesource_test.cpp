// Tests of the byte sources: exact reads, reads past the end and files that cannot be
// opened.
#include "zlibio/bytesource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/exception.h"
#include "zlibio/hostfile.h"

namespace {

// A temporary host file with the given bytes, removed at the end of the test.
class TTempFile {
 public:
  explicit TTempFile(const std::string& bytes) {
    // mkstemp overwrites the X characters in place, so the name must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/bytesource_testXXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TTempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Expects a source over the ten bytes "0123456789", positioned at 0.
void ExpectSourceBehaviour(TByteSource& source) {
  char buffer[8] = {};
  EXPECT_EQ(source.Size(), 10);
  source.Read(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(source.Position(), 4);
  EXPECT_EQ(source.Remaining(), 6);
  source.Seek(8);
  try {
    // Only two bytes remain at 8, so asking for three must fail as a whole.
    source.Read(buffer, 3);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ioErrorHandleEOF);
  }
  // Seeking past the end is allowed, and Remaining then gives 0, not -10.
  source.Seek(20);
  EXPECT_EQ(source.Remaining(), 0);
  EXPECT_THROW(source.Read(buffer, 1), EInOutError);
  // Seeks again because the failed read may have moved the position. Reading zero bytes succeeds
  // even beyond the end.
  source.Seek(20);
  source.Read(buffer, 0);
  EXPECT_THROW(source.Seek(-1), EInOutError);
}

TEST(ByteSource, MemoryAndHostFileBehaveAlike) {
  const std::string bytes = "0123456789";
  TMemorySource memory(bytes);
  ExpectSourceBehaviour(memory);
  TTempFile file(bytes);
  THostFileSource host(file.Path());
  ExpectSourceBehaviour(host);
}

TEST(ByteSource, MissingHostFileRaisesFileNotFound) {
  try {
    THostFileSource source("/tmp/no such setup folder/SETUP.0");
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    // A missing folder gives the same code as a missing file, and the message must contain the
    // file name.
    EXPECT_EQ(e.ErrorCode, 2u);
    EXPECT_NE(std::string(e.what()).find("SETUP.0"), std::string::npos);
  }
  try {
    // A directory exists but cannot serve as a source, so it gets a code of its own.
    THostFileSource source("/tmp");
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 5u);
  }
}

}  // namespace
