// Tests of the byte source over a file of the machine: positioned reads through the buffer
// after seeks both ways, and the errors with the system's texts.
#include "setup/machinefile.h"

#include <gtest/gtest.h>

#include <string>

#include "common/exception.h"
#include "platform/kernel32/errortext.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

constexpr std::int64_t kBuffer = TBufferedSource::BufferSize;

class MachineFileTest : public MachineTest {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < 3 * kBuffer; ++i)
      bytes_ += static_cast<char>((i * 7 + i / 251) & 0xFF);
    machine_.WriteHostFile("C:\\SETUP.0", bytes_);
  }
  std::string bytes_;
};

TEST_F(MachineFileTest, ReadsAtEveryPositionAfterSeeks) {
  struct TCase {
    std::int64_t Position;
    std::size_t Count;
  } steps[] = {
      {0, 10},
      {kBuffer - 4, 8},
      {5, 3},  // back into the first buffer
      {2 * kBuffer, 1},
      {100, kBuffer + 50},  // larger than the buffer
      {3 * kBuffer - 1, 1},
  };
  TMachineFileSource source("C:\\SETUP.0");
  EXPECT_EQ(source.Size(), 3 * kBuffer);
  for (const TCase& c : steps) {
    SCOPED_TRACE(testing::Message() << c.Position << " " << c.Count);
    source.Seek(c.Position);
    std::string out(c.Count, '\0');
    source.Read(out.data(), c.Count);
    EXPECT_EQ(out, bytes_.substr(c.Position, c.Count));
    EXPECT_EQ(source.Position(), c.Position + static_cast<std::int64_t>(c.Count));
  }
}

TEST_F(MachineFileTest, ErrorsCarryTheCodeAndTheSystemText) {
  TMachineFileSource source("C:\\SETUP.0");
  char some[16];
  source.Read(some, sizeof some);  // the buffer holds the start of the file
  struct TCase {
    std::int64_t Position;
    std::size_t Count;
  } pastEnd[] = {{3 * kBuffer - 4, 8}, {3 * kBuffer, 1}, {kBuffer, 3 * kBuffer}};
  for (const TCase& c : pastEnd) {
    source.Seek(c.Position);
    std::string out(c.Count, '\0');
    try {
      source.Read(out.data(), c.Count);
      ADD_FAILURE() << "no error at " << c.Position;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 38u);
      EXPECT_EQ(e.what(), win::SystemErrorText(38));
    }
  }
  try {
    source.Seek(-1);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 131u);
    EXPECT_EQ(e.what(), win::SystemErrorText(131));
  }
}

}  // namespace
