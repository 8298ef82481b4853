/*
 * Keeps the parts of a shell link in memory and writes them out as a .lnk file on request. Text
 * setters go through Store, which checks the length and marks the object changed; text getters go
 * through CopyOut. Save gathers the fields into a ShellLinkData, has the target's facts added,
 * encodes the result and hands the bytes over to be written. The object counts its own references:
 * CreateShellLinkObject makes it with one and gives that one up after QueryInterface has taken the
 * caller's.
 */
#include "platform/shell32/shelllink.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/shell32/shelllink_format.h"
#include "platform/shell32/shelllink_machine.h"

namespace win {

namespace {

// A shortened text still returns S_OK: "abcdef" with cch 4 gives "abc", and cch 1 gives just the
// NUL.
HRESULT CopyOut(const std::string& text, char* buffer, int cch) {
  if (!buffer || cch < 1) return E_INVALIDARG;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(cch - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return S_OK;
}

// A text fits when its UTF-16 form fits a StringData count.
HRESULT Store(const char* text, std::string& field, bool& dirty) {
  if (!text) return E_INVALIDARG;
  std::string value(text);
  if (AnsiToUtf16(value).size() > kMaxLinkStringUnits) return E_INVALIDARG;
  // Reached once the text is accepted, so a refused text leaves the old value and the dirty flag
  // as they were.
  field = std::move(value);
  dirty = true;
  return S_OK;
}

class ShellLink final : public IShellLinkA, public IPersistFile {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Both bases carry an IUnknown of their own, so IUnknown is answered with the IShellLinkA one
    // whichever interface is asked; COM callers compare that pointer to tell whether two
    // interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA) {
      *ppv = static_cast<IShellLinkA*>(this);
    } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
      *ppv = static_cast<IPersistFile*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA
  HRESULT GetPath(char* file, int cch, WIN32_FIND_DATAA* findData, DWORD flags) override {
    std::string path = path_;
    if ((flags & SLGP_SHORTPATH) && !path.empty()) {
      const std::string shortPath = ShortLinkTarget(path);
      if (!shortPath.empty()) path = shortPath;
    }
    const HRESULT hr = CopyOut(path, file, cch);
    if (FAILED(hr)) return hr;
    // Looked up by the path as stored, even when the short form was asked for.
    if (findData) FindLinkTarget(path_, *findData);
    return path_.empty() ? S_FALSE : S_OK;
  }
  HRESULT SetPath(const char* file) override {
    // As on Windows, a target must fit a MAX_PATH buffer with its ending zero.
    if (file && std::strlen(file) >= MAX_PATH) return E_INVALIDARG;
    return Store(file, path_, dirty_);
  }
  HRESULT GetDescription(char* name, int cch) override { return CopyOut(description_, name, cch); }
  HRESULT SetDescription(const char* name) override { return Store(name, description_, dirty_); }
  HRESULT GetWorkingDirectory(char* dir, int cch) override {
    return CopyOut(workingDir_, dir, cch);
  }
  HRESULT SetWorkingDirectory(const char* dir) override { return Store(dir, workingDir_, dirty_); }
  HRESULT GetArguments(char* args, int cch) override { return CopyOut(arguments_, args, cch); }
  HRESULT SetArguments(const char* args) override { return Store(args, arguments_, dirty_); }
  HRESULT GetHotkey(WORD* hotkey) override {
    if (!hotkey) return E_INVALIDARG;
    *hotkey = hotkey_;
    return S_OK;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    hotkey_ = hotkey;
    dirty_ = true;
    return S_OK;
  }
  HRESULT GetShowCmd(int* showCmd) override {
    if (!showCmd) return E_INVALIDARG;
    *showCmd = showCmd_;
    return S_OK;
  }
  HRESULT SetShowCmd(int showCmd) override {
    showCmd_ = showCmd;
    dirty_ = true;
    return S_OK;
  }
  HRESULT GetIconLocation(char* iconPath, int cch, int* iconIndex) override {
    if (!iconIndex) return E_INVALIDARG;
    const HRESULT hr = CopyOut(iconPath_, iconPath, cch);
    if (SUCCEEDED(hr)) *iconIndex = iconIndex_;
    return hr;
  }
  HRESULT SetIconLocation(const char* iconPath, int iconIndex) override {
    // Path and index change together or not at all: a refused path keeps the old index too.
    const HRESULT hr = Store(iconPath, iconPath_, dirty_);
    if (SUCCEEDED(hr)) iconIndex_ = iconIndex;
    return hr;
  }
  HRESULT SetRelativePath(const char* linkPath, DWORD) override {
    // Just the base is kept here; Save works out the relative path, so SetPath may come before or
    // after this call.
    return Store(linkPath, relativeTo_, dirty_);
  }

  // IPersistFile
  HRESULT GetClassID(CLSID* classId) override {
    if (!classId) return E_POINTER;
    *classId = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Save(const char16_t* fileName, BOOL remember) override {
    std::string target;
    if (fileName) {
      target = Utf16ToAnsi(fileName);
    } else {
      target = curFile_;
    }
    if (target.empty()) return E_INVALIDARG;

    ShellLinkData link;
    link.targetPath = path_;
    link.arguments = arguments_;
    link.workingDir = workingDir_;
    link.iconLocation = iconPath_;
    link.iconIndex = iconIndex_;
    link.description = description_;
    link.showCmd = showCmd_;
    link.hotkey = hotkey_;
    // Measured from the path given to SetRelativePath, not from the file being written.
    if (!relativeTo_.empty()) link.relativePath = RelativeLinkPath(relativeTo_, path_);
    try {
      // Must come before encoding, which reads path items, volume data and target times that the
      // copies above do not set. Both calls sit in the try block because exceptions must not cross
      // a COM interface.
      ReadLinkTargetFacts(link);
      if (!WriteLinkFile(target, EncodeShellLink(link))) return HRESULT_FROM_WIN32(GetLastError());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
      return E_INVALIDARG;  // a part the format cannot hold: no file is written
    }
    // Without remember the file is a mere copy: the current file and the dirty flag stay as they
    // were.
    if (remember) {
      curFile_ = target;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(const char16_t*) override { return S_OK; }
  HRESULT GetCurFile(char16_t** fileName) override {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    if (curFile_.empty()) return S_FALSE;
    const std::u16string name = AnsiToUtf16(curFile_);
    // The size counts the ending zero: the 8 units of C:\a.lnk take 9 * 2 = 18 bytes.
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(char16_t)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    *fileName = copy;
    return S_OK;
  }

 private:
  ~ShellLink() = default;

  std::atomic<ULONG> refs_{1};
  bool dirty_ = false;
  std::string path_, description_, workingDir_, arguments_, iconPath_, relativeTo_, curFile_;
  int iconIndex_ = 0;
  int showCmd_ = SW_SHOWNORMAL;
  WORD hotkey_ = 0;
};

}  // namespace

HRESULT CreateShellLinkObject(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* link = new (std::nothrow) ShellLink;
  if (!link) return E_OUTOFMEMORY;
  // On success the count goes from 1 to 2 and back to 1 for the caller; for an unknown riid it
  // stays at 1, and the Release below destroys the object.
  const HRESULT hr = link->QueryInterface(riid, ppv);
  link->Release();  // the reference of creation; QueryInterface holds its own
  return hr;
}

void RegisterShellLinkClass() {
  RegisterInprocClass(CLSID_ShellLink, CreateShellLinkObject);
}

}  // namespace win
