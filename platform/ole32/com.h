// COM basics of the emulated platform: HRESULT codes, GUIDs, IUnknown, a reference-owning
// smart pointer, and CoInitialize / CoUninitialize / CoCreateInstance over a table of the
// in-process classes the emulation provides (the shell link object registers itself there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/base/wintypes.h"

namespace win {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

constexpr bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
  return hr < 0;
}

// A Win32 error code as an HRESULT (facility FACILITY_WIN32); 0 stays S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  return code == 0 ? S_OK : static_cast<HRESULT>((code & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) {
  return !(a == b);
}

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Class contexts of CoCreateInstance.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects are destroyed by their last Release
};

// Owns one reference to an interface and releases it when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For out-parameters: releases what is held and returns the slot as void**.
  void** PutVoid() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  // Asks the held object for another interface.
  template <typename U>
  HRESULT As(REFIID riid, ComPtr<U>& out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(riid, out.PutVoid());
  }

 private:
  T* p_ = nullptr;
};

// Task memory, which COM hands to callers for strings they then own.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);

// Initialises COM on the calling thread: S_OK the first time, S_FALSE when it already was
// (each successful call must be balanced by CoUninitialize).
HRESULT CoInitialize(void* reserved = nullptr);
void CoUninitialize();

// Makes a new object of one class and returns its interface riid, as the class factory's
// CreateInstance does.
using InprocClassCreator = HRESULT (*)(REFIID riid, void** ppv);

// Adds an in-process class to the table CoCreateInstance looks in (a class id registered
// again gets the new creator). The areas above COM register their classes here.
void RegisterInprocClass(REFCLSID clsid, InprocClassCreator create);

// Creates an object of a registered class and returns the interface riid of it.
// Fails with CO_E_NOTINITIALIZED before CoInitialize, CLASS_E_NOAGGREGATION for an outer
// object, REGDB_E_CLASSNOTREG for an unknown class or context, E_NOINTERFACE when the object
// lacks riid, E_POINTER for a null out pointer (which is set to null on every failure).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** ppv);

}  // namespace win
