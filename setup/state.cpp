/*
 * Keeps one function-local static state, built on the first call and shared.
 */
#include "setup/state.h"

TSetupState& SetupState() {
  static TSetupState state;
  return state;
}
