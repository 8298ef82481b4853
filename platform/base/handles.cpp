/*
 * Hands out numbers for shared kernel objects and resolves or retires them under one mutex. The
 * table holds a shared_ptr per handle and a lookup returns its own copy, so an object in use
 * survives the removal of its handle.
 */
#include "platform/base/handles.h"

#include <map>
#include <mutex>

namespace win {

namespace {
struct Table {
  std::mutex mutex;
  std::map<HANDLE, std::shared_ptr<KernelObject>> objects;
  HANDLE next = 0x100;
};
Table& TheTable() {
  // Built on first use, so handles can be added even during static initialisation.
  static Table table;
  return table;
}
}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  HANDLE h = t.next;
  // Values run 0x100, 0x104, 0x108; a removed handle's number is not put back for reuse.
  t.next += 4;
  t.objects[h] = std::move(object);
  return h;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  // Declared before the lock, so it is destroyed after the unlock. A destructor that calls back
  // into the table would otherwise block on the mutex its own thread holds.
  std::shared_ptr<KernelObject> gone;  // destroyed outside the lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(handle);
  if (it == t.objects.end()) return false;
  gone = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace win
