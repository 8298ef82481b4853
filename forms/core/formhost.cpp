/*
 * Holds the process-wide application and form host pointers, both null until set.
 */
#include "forms/core/formhost.h"

namespace forms {

TApplication* Application = nullptr;

namespace {

TFormHost* host = nullptr;

}  // namespace

TFormHost* FormHost() {
  return host;
}

void SetFormHost(TFormHost* h) {
  host = h;
}

}  // namespace forms
