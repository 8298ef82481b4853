// The shell link object: IShellLinkA to describe a link and IPersistFile to save it as a
// .lnk file (the public Shell Link binary format) into the emulated machine.
#pragma once

#include "platform/kernel32/find.h"
#include "platform/ole32/com.h"

namespace win {

// {00021401-0000-0000-C000-000000000046}
constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214EE-0000-0000-C000-000000000046}
constexpr IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010C-0000-0000-C000-000000000046}
constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Show commands a link can carry.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWMINNOACTIVE = 7;

// Flags of IShellLinkA::GetPath.
constexpr DWORD SLGP_SHORTPATH = 0x1;
constexpr DWORD SLGP_UNCPRIORITY = 0x2;
constexpr DWORD SLGP_RAWPATH = 0x4;

// The ANSI shell link interface. Texts are code page 936. A getter copies at most cch - 1
// bytes and a NUL (a longer text is cut); it fails with E_INVALIDARG for a null buffer or
// cch < 1. A setter fails with E_INVALIDARG for a null text or one too long to store.
class IShellLinkA : public IUnknown {
 public:
  // The target path (S_FALSE and "" when none is set); SLGP_SHORTPATH gives its 8.3 form
  // when the target exists. findData (may be null) receives the target's find data, or only
  // its name when it does not exist.
  virtual HRESULT GetPath(char* file, int cch, WIN32_FIND_DATAA* findData, DWORD flags) = 0;
  virtual HRESULT SetPath(const char* file) = 0;
  virtual HRESULT GetDescription(char* name, int cch) = 0;
  virtual HRESULT SetDescription(const char* name) = 0;
  virtual HRESULT GetWorkingDirectory(char* dir, int cch) = 0;
  virtual HRESULT SetWorkingDirectory(const char* dir) = 0;
  virtual HRESULT GetArguments(char* args, int cch) = 0;
  virtual HRESULT SetArguments(const char* args) = 0;
  virtual HRESULT GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;
  virtual HRESULT GetShowCmd(int* showCmd) = 0;
  virtual HRESULT SetShowCmd(int showCmd) = 0;
  virtual HRESULT GetIconLocation(char* iconPath, int cch, int* iconIndex) = 0;
  virtual HRESULT SetIconLocation(const char* iconPath, int iconIndex) = 0;
  // The full path of the link file the relative path to the target is computed from.
  virtual HRESULT SetRelativePath(const char* linkPath, DWORD reserved) = 0;

 protected:
  ~IShellLinkA() = default;
};

// Persistence to a named file; names are UTF-16 (machine paths such as C:\...).
class IPersistFile : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* classId) = 0;
  // S_OK when the object changed since it was last saved with remember, S_FALSE otherwise.
  virtual HRESULT IsDirty() = 0;
  // Writes the link to fileName (null: the current file). With remember the file becomes
  // the current file and the object is clean. Fails with the Win32 error of the file system
  // as an HRESULT (for example a missing folder) and leaves no partial file behind.
  virtual HRESULT Save(const char16_t* fileName, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(const char16_t* fileName) = 0;
  // The current file as a new UTF-16 string owned by the caller (free it with
  // CoTaskMemFree);
  // S_FALSE and null when there is none.
  virtual HRESULT GetCurFile(char16_t** fileName) = 0;

 protected:
  ~IPersistFile() = default;
};

// Creates a new shell link object and returns its interface riid.
HRESULT CreateShellLinkObject(REFIID riid, void** ppv);

// Puts CLSID_ShellLink in COM's class table, so that CoCreateInstance makes shell links.
void RegisterShellLinkClass();

}  // namespace win
