// setup --log: every record the installation's undo log gains becomes a "change" event of
// the transcript, as it is added, and every record a rollback takes back an "undo" event;
// the uninstall files, which have no record, follow when the installation completes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "install/installrun.h"
#include "undo/undolog.h"

class TChangeLog : public TUndoObserver {
 public:
  void RecordAdded(const TUndoRecord& record) override;
  void RecordUndone(const TUndoRecord& record, bool ok) override;
  // The uninstall log and the uninstaller of a completed run.
  void CompletedRun(const TInstallRun& run);

 private:
  long long added_ = 0;
  long long undone_ = 0;
};

// The changes a record stands for, in order: the change itself, then what its flags add (a
// shared count, a font, a self-registration). Each has the fields record (its place in the
// log, from 0), kind, what, path, the kind's own fields and action.
std::vector<nlohmann::ordered_json> DescribeChange(const TUndoRecord& record, long long index);
