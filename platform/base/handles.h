// The process's handle table: HANDLE values for the emulation's kernel objects (open files,
// find searches, service manager connections).
#pragma once

#include <memory>

#include "platform/base/wintypes.h"

namespace win {

// The pseudo handle that stands for the current process (GetCurrentProcess); never in the table.
constexpr HANDLE kCurrentProcessHandle = static_cast<HANDLE>(-1);

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Adds the object and returns its new handle (never 0 or INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle if it is of type T, else null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle; the object goes when nothing else holds it. False for an unknown handle.
bool RemoveHandle(HANDLE handle);

}  // namespace win
