/*
 * A profile is clean only when it was installed, and left items whose trace names an exception are
 * not counted.
 */
#include "programs/winsim/verify_result.h"

bool TProfileCheck::Clean() const {
  return Installed && Leftovers() == 0 && RollbackFaults.empty() && !UpgradeFault;
}

int TProfileCheck::Leftovers() const {
  int n = 0;
  for (const auto* list : {&Left, &UpgradeLeft})
    for (const TLeftItem& l : *list)
      n += l.Trace.Exception.empty() ? 1 : 0;
  return n;
}
