// What winsim verify found on one profile: what was left, the rollbacks that were not
// complete, and what the upgrade did.
#pragma once

#include <string>
#include <vector>

#include "programs/winsim/verify_trace.h"

struct TLeftItem {
  std::string Item, Change, Text;
  TTrace Trace;
};

struct TRollbackFault {
  long long Point = 0;
  std::vector<std::string> Differences;  // the first lines that differ
};

struct TProfileCheck {
  std::string Profile;
  bool Installed = false;
  std::string Problem;  // why the install (or the uninstall) did not happen
  int Changes = 0;
  std::vector<std::string> ChangeEvents;  // setup --log's change events (JSON lines)
  long long CheckPoints = 0;
  std::string UninstallHow;
  std::vector<TLeftItem> Left;
  std::vector<TLeftItem> UpgradeLeft;  // with --over: what both uninstalls left
  std::vector<long long> PointsTried;
  std::vector<TRollbackFault> RollbackFaults;
  std::string Upgrade;        // with --over: what the new install did to the old listing
  bool UpgradeFault = false;  // it did not install, or the listing is not as its options say
  std::vector<TPackageEntry> Entries;  // the package as this profile's Windows reads it
  // Whether nothing is left but what may stay and every rollback was complete.
  bool Clean() const;
  int Leftovers() const;
};
