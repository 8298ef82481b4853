#include "platform/machine/filedb.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "testsupport/machine_fixture.h"

namespace {

// A small tmpfs of its own, for a disk that can be filled (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    host::MakeFolder(path_);
    mounted_ = ::getuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool Mounted() const { return mounted_; }
  // Takes every free byte.
  void Fill() const {
    std::string block(64 * 1024, 'x');
    for (int i = 0; host::WriteFile(path_ + "/fill" + std::to_string(i), block) == 0; ++i) {
    }
    for (int i = 0; host::WriteFile(path_ + "/byte" + std::to_string(i), "x") == 0; ++i) {
    }
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// On a disk full to the last byte, forgetting rows of the database (a delete's part) still
// works: the ballast gives its space back to the log, and the change is made.
TEST(FileDatabase, ForgettingWorksOnAFullDisk) {
  testsupport::TempFolder temp;
  SmallDisk disk(temp.Path() + "/disk");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string state = temp.Path() + "/disk/state";
  {
    win::FileDatabase db(state + "/files.db", state, false);
    for (int i = 0; i < 200; ++i)
      db.SetAttributes("drives/c/f" + std::to_string(i), win::FILE_ATTRIBUTE_HIDDEN);
  }  // closed: the next program must make the log and lock files again
  ASSERT_TRUE(host::Exists(state + "/ballast"));
  disk.Fill();
  win::FileDatabase db(state + "/files.db", state, false);
  db.Gather();
  for (int i = 0; i < 200; ++i)
    db.Forget("drives/c/f" + std::to_string(i));
  EXPECT_NO_THROW(db.Commit());
  EXPECT_FALSE(db.Find("drives/c/f7"));
  EXPECT_FALSE(host::Exists(state + "/ballast"));  // given back for the change
}

}  // namespace
