// A host shared object loaded into the process (dlopen), unloaded with its object.
#pragma once

#include <memory>
#include <string>

namespace host {

class SharedObject {
 public:
  // Loads the object with every symbol bound at once, its names kept to itself. Null on
  // failure, with the loader's message in error.
  static std::unique_ptr<SharedObject> Load(const std::string& path, std::string& error);
  // Whether the loader's message of a failed load says that a library the object needs is
  // missing (rather than that the object is no loadable library).
  static bool NeedsMissingLibrary(const std::string& error);
  ~SharedObject();
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  // The address of a symbol the object defines itself; null for a name it lacks or that only
  // a library it depends on defines.
  void* OwnSymbol(const char* name) const;

 private:
  explicit SharedObject(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace host
