// Registration of the built-in bitmaps with the form library.
#include "resources/registration.h"

#include "forms/graphics/resources.h"
#include "resources/embedded.h"

namespace resources {

void RegisterBitmapResources() {
  forms::SetBitmapResourceFinder(&FindBitmapResource);
}

}  // namespace resources
