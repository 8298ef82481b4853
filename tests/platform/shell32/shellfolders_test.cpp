/*
 * Checks how the shell answers for its special folders: a folder id yields an item-id list, and
 * the list yields the path. Each test first makes a machine of a named profile, because the
 * answers differ between Windows versions, and some then write User Shell Folders values into its
 * registry. The lists belong to the shell's one allocator, which has to free them, and its count
 * of blocks in use shows whether any was left behind.
 */
#include "platform/shell32/shellfolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/advapi32/registry.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;
using testsupport::TempMachine;

const char kUserFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

class ShellFolders : public ::testing::Test {
 protected:
  // A new machine of the profile, current until the test ends.
  void Make(const std::string& profile) { machine_ = std::make_unique<TempMachine>(profile); }
  // Needs a machine from Make first. The size counts the ending zero, so an empty text is stored
  // as one byte.
  void SetValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type,
                const std::string& text) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The folder's path through an item-id list, which is freed again; "" on failure.
  std::string PathOf(int csidl, HRESULT* result = nullptr) {
    IMalloc* allocator = nullptr;
    EXPECT_EQ(SHGetMalloc(&allocator), S_OK);
    LPITEMIDLIST list = nullptr;
    HRESULT hr = SHGetSpecialFolderLocation(0, csidl, &list);
    if (result) *result = hr;
    char path[MAX_PATH] = "junk";
    if (SUCCEEDED(hr))
      EXPECT_EQ(SHGetPathFromIDListA(list, path), TRUE);
    else
      EXPECT_EQ(list, nullptr);
    // After a failed lookup the list is null, which Free accepts, so both outcomes share this
    // clean-up.
    allocator->Free(list);
    allocator->Release();
    return SUCCEEDED(hr) ? path : "";
  }

  std::unique_ptr<TempMachine> machine_;
};

TEST_F(ShellFolders, UserShellFoldersAreExpandedAndComeFirst) {
  Make("nt4");
  EXPECT_EQ(PathOf(CSIDL_SENDTO), "C:\\WINNT\\Profiles\\Administrator\\SendTo");
  SetValue(HKEY_CURRENT_USER, kUserFolders, "SendTo", REG_EXPAND_SZ, "%SystemRoot%\\SendTo2");
  EXPECT_EQ(PathOf(CSIDL_SENDTO), "C:\\WINNT\\SendTo2");
  // An empty User Shell Folders value leaves the Shell Folders value in charge.
  SetValue(HKEY_CURRENT_USER, kUserFolders, "SendTo", REG_SZ, "");
  EXPECT_EQ(PathOf(CSIDL_SENDTO), "C:\\WINNT\\Profiles\\Administrator\\SendTo");
  // Three lookups have made and freed a list by now; a count above zero would mean that one was
  // kept.
  EXPECT_EQ(ShellAllocatorBlocksInUse(), 0u);
}

TEST_F(ShellFolders, Failures) {
  Make("win95");
  HRESULT hr = S_OK;
  EXPECT_EQ(PathOf(CSIDL_COMMON_PROGRAMS, &hr), "");  // Windows 95 has none
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_EQ(PathOf(3, &hr), "");  // not a folder this shell answers
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_EQ(SHGetSpecialFolderLocation(0, CSIDL_PROGRAMS, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);
  // The buffer starts with text so that the empty string seen below must have been written by the
  // failing call.
  char path[MAX_PATH] = "junk";
  EXPECT_EQ(SHGetPathFromIDListA(nullptr, path), FALSE);
  EXPECT_STREQ(path, "");
}

TEST_F(ShellFolders, NoShellFoldersBeforeWindows4) {
  Make("nt351");
  HRESULT hr = S_OK;
  EXPECT_EQ(PathOf(CSIDL_DESKTOPDIRECTORY, &hr), "");
  EXPECT_EQ(hr, E_NOTIMPL);
}

TEST_F(ShellFolders, APathTooLongForTheBufferIsRefused) {
  Make("win98");
  // This is 3 + 260 = 263 bytes. The lookup still succeeds with it; the refusal comes when the
  // list is turned into a path.
  std::string longPath = "C:\\" + std::string(MAX_PATH, 'x');
  SetValue(HKEY_CURRENT_USER, kUserFolders, "Desktop", REG_SZ, longPath);
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_DESKTOPDIRECTORY, &list), S_OK);
  char path[MAX_PATH + 1] = "junk";
  EXPECT_EQ(SHGetPathFromIDListA(list, path), FALSE);
  EXPECT_STREQ(path, "");
  IMalloc* allocator = nullptr;
  SHGetMalloc(&allocator);
  allocator->Free(list);
  allocator->Release();
  // A path of MAX_PATH - 1 bytes still fits with its NUL.
  SetValue(HKEY_CURRENT_USER, kUserFolders, "Desktop", REG_SZ, longPath.substr(0, MAX_PATH - 1));
  // The cut path is 259 bytes, which with the ending zero fills the 260 bytes of PathOf's buffer
  // exactly.
  EXPECT_EQ(PathOf(CSIDL_DESKTOPDIRECTORY), longPath.substr(0, MAX_PATH - 1));
}

TEST_F(ShellFolders, AllocatorCountsReferencesAndBlocks) {
  Make("nt4");
  IMalloc* a = nullptr;
  IMalloc* b = nullptr;
  ASSERT_EQ(SHGetMalloc(&a), S_OK);
  ASSERT_EQ(SHGetMalloc(&b), S_OK);
  EXPECT_EQ(a, b);  // one allocator for the process
  std::size_t before = ShellAllocatorBlocksInUse();
  void* block = a->Alloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ShellAllocatorBlocksInUse(), before + 1);
  b->Free(block);
  b->Free(nullptr);
  int local = 0;
  b->Free(&local);  // not one of its blocks: left alone
  EXPECT_EQ(ShellAllocatorBlocksInUse(), before);
  void* unknown = nullptr;
  EXPECT_EQ(a->QueryInterface(IID_IMalloc, &unknown), S_OK);
  EXPECT_EQ(unknown, a);
  // QueryInterface added a reference to the one from SHGetMalloc, so a is released twice and b
  // once.
  a->Release();
  a->Release();
  b->Release();
}

}  // namespace
