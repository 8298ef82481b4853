#include "common/shellfolder.h"

#include "common/platformfunc.h"
#include "platform/shell32/shellfolders.h"

using namespace win;

namespace {

// An item-id list freed through the shell allocator when one was obtained.
class TItemIdList {
 public:
  explicit TItemIdList(IMalloc* allocator) : allocator_(allocator) {}
  TItemIdList(const TItemIdList&) = delete;
  TItemIdList& operator=(const TItemIdList&) = delete;
  ~TItemIdList() {
    if (allocator_ && list_) allocator_->Free(list_);
  }
  LPITEMIDLIST* Put() { return &list_; }
  LPCITEMIDLIST Get() const { return list_; }

 private:
  IMalloc* allocator_;
  LPITEMIDLIST list_ = nullptr;
};

}  // namespace

std::string ShellFolderPath(int csidl) {
  if (!HasNewShell()) return "";
  ComPtr<IMalloc> allocator;
  // Without an allocator (it stays null on failure) the path is still looked up; the list
  // then cannot be freed.
  SHGetMalloc(reinterpret_cast<IMalloc**>(allocator.PutVoid()));
  std::string path;
  TItemIdList list(allocator.Get());  // freed before the allocator is released
  if (SUCCEEDED(SHGetSpecialFolderLocation(0, csidl, list.Put()))) {
    char buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListA(list.Get(), buffer)) path = buffer;
  }
  return path;
}
