/*
 * Keeps a process-wide table from class id to creator function and a count of initialisations for
 * each thread. RegisterInprocClass fills the table; CoCreateInstance checks its arguments and the
 * calling thread's count, finds the creator there and leaves it to make the object.
 */
#include "platform/ole32/com.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace win {

namespace {
// COM is initialised per thread; nested CoInitialize calls are counted.
thread_local int initCount = 0;

struct ClassTable {
  std::mutex mutex;
  std::vector<std::pair<CLSID, InprocClassCreator>> classes;
};

ClassTable& Classes() {
  // Built at the first call, so classes can register during static initialisation, whatever order
  // the source files run in.
  static ClassTable table;
  return table;
}

InprocClassCreator FindClass(REFCLSID clsid) {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const auto& [id, create] : t.classes)
    if (id == clsid) return create;
  return nullptr;
}
}  // namespace

void* CoTaskMemAlloc(std::size_t size) {
  // A request for 0 bytes still takes one, so null means only that memory ran out.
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

void RegisterInprocClass(REFCLSID clsid, InprocClassCreator create) {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto& entry : t.classes) {
    if (entry.first == clsid) {
      entry.second = create;
      return;
    }
  }
  t.classes.emplace_back(clsid, create);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (initCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The emulation's classes are all in-process servers.
  if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  // FindClass has released the table's mutex by now, so a creator may itself register or create
  // classes without deadlock.
  const InprocClassCreator create = FindClass(rclsid);
  if (!create) return REGDB_E_CLASSNOTREG;
  return create(riid, ppv);
}

}  // namespace win
