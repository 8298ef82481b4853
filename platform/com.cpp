#include "platform/com.h"

#include <cstdlib>

#include "platform/shelllink.h"

namespace win {

namespace {
// COM is initialised per thread; nested CoInitialize calls are counted.
thread_local int initCount = 0;
}  // namespace

void* CoTaskMemAlloc(std::size_t size) {
  return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* p) {
  std::free(p);
}

HRESULT CoInitialize(void*) {
  return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (initCount > 0) --initCount;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (initCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The emulation's classes are all in-process servers.
  if (rclsid != CLSID_ShellLink || !(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return CreateShellLinkObject(riid, ppv);
}

}  // namespace win
