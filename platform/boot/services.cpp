#include "platform/boot/services.h"

#include "platform/progman/progman.h"
#include "platform/shell32/shelllink.h"

namespace win {

void RegisterMachineServices() {
  RegisterShellLinkClass();
  RegisterProgmanServer();
}

namespace {

// Registers the services when the program starts. Nothing refers to this object, so the
// platform target links its library whole: a static library's unused object would be dropped.
struct Registrar {
  Registrar() { RegisterMachineServices(); }
} registrar;

}  // namespace

}  // namespace win
