/*
 * Wraps one dlopen handle: Load hands it to a SharedObject, OwnSymbol looks names up through it
 * and the destructor closes it, so an address from OwnSymbol must not outlive the object.
 */
#include "platform/host/sharedobject.h"

#include <dlfcn.h>
#include <link.h>

namespace host {

std::unique_ptr<SharedObject> SharedObject::Load(const std::string& path, std::string& error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = ::dlerror();
    error = text ? text : "";
    return nullptr;
  }
  return std::unique_ptr<SharedObject>(new SharedObject(handle));
}

bool SharedObject::NeedsMissingLibrary(const std::string& error) {
  return error.find("cannot open shared object file") != std::string::npos;
}

SharedObject::~SharedObject() {
  ::dlclose(handle_);
}

void* SharedObject::OwnSymbol(const char* name) const {
  void* symbol = ::dlsym(handle_, name);
  // dlsym also finds names of the libraries the object depends on; only its own count.
  link_map* own = nullptr;
  link_map* owner = nullptr;
  Dl_info info;
  // dlinfo gives the link map of the handle, dladdr1 that of the object holding the address; equal
  // pointers mean the same loaded object.
  if (symbol == nullptr || ::dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
      ::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner != own)
    return nullptr;
  return symbol;
}

}  // namespace host
