// An opened registry key that is closed when it goes out of scope.
#pragma once

#include "platform/advapi32/registry.h"

class TRegKey {
 public:
  TRegKey() = default;
  explicit TRegKey(win::HKEY key) : key_(key) {}
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;
  ~TRegKey() {
    if (key_) win::RegCloseKey(key_);
  }

  // Opens root\subKey; returns the Win32 result.
  win::LONG Open(win::HKEY root, const std::string& subKey, win::REGSAM access) {
    return win::RegOpenKeyExA(root, subKey, 0, access, &key_);
  }
  win::HKEY Get() const { return key_; }

 private:
  win::HKEY key_ = 0;
};
