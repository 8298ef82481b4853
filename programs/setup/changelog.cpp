/*
 * Turns undo records into events of the transcript. One function maps a record's kind, flags and
 * strings to a list of events; when a record is added they are written as they are, and when it is
 * undone the same events are rewritten as undo events. Two counters, of records added and records
 * taken back, give the record numbers, so the observer has to see the records from the first one
 * on.
 */
#include "programs/setup/changelog.h"

#include <iterator>

#include "automation/transcript.h"
#include "install/uninstalllisting.h"
#include "platform/base/codepage.h"
#include "undo/undokind.h"

namespace {

// Indexed by the record's kind, so the order must follow the numbers of the kinds.
const char* const kKindNames[] = {
    "ukRunProgram",          "ukRemovePath",       "ukRemoveFile",        "ukRemoveProgmanEntry",
    "ukRemoveIniKey",        "ukRemoveIniSection", "ukRemoveRegKey",      "ukEmptyRegValue",
    "ukRemoveRegKeyIfEmpty", "ukRemoveRegValue",   "ukReleaseSharedFile", "ukRemoveIniFileIfEmpty",
};

std::string KindName(std::uint8_t kind) {
  return kind < std::size(kKindNames) ? kKindNames[kind] : "kind" + std::to_string(kind);
}

// Taking off 0x80000000 gives the index: 0x80000002 becomes 2, HKLM. A smaller number wraps round
// to a large one, fails the range test and is written in decimal, so 5 gives root5.
std::string RootName(std::uint32_t param) {
  static const char* const roots[] = {"HKCR", "HKCU", "HKLM", "HKU"};
  const std::uint32_t root = param - 0x80000000u;
  return root < std::size(roots) ? roots[root] : "root" + std::to_string(param);
}

// The backslash at the end of the prefix keeps out the list key itself and keys whose names merely
// begin like it.
bool IsListingKey(const std::string& subkey) {
  const std::string prefix = std::string(kUninstallListKey) + "\\";
  return subkey.compare(0, prefix.size(), prefix) == 0;
}

nlohmann::ordered_json Change(long long index, const TUndoRecord& record, const std::string& what) {
  nlohmann::ordered_json e;
  e["event"] = "change";
  e["record"] = index;
  e["kind"] = KindName(record.Kind);
  e["what"] = what;
  e["path"] = win::AnsiToUtf8(record.String(0));
  return e;
}

// The temporary name is tested first, so a file waiting for the restart is not called replaced
// even when ffExisted is set.
std::string FileAction(const TUndoRecord& r) {
  if (!r.String(1).empty()) return "restart";  // a temporary file waits for the restart
  return (r.Param & ffExisted) ? "replaced" : "created";
}

}  // namespace

std::vector<nlohmann::ordered_json> DescribeChange(const TUndoRecord& r, long long index) {
  std::vector<nlohmann::ordered_json> out;
  auto add = [&](const std::string& what, const std::string& action,
                 std::vector<std::pair<const char*, std::string>> fields = {}) {
    nlohmann::ordered_json e = Change(index, r, what);
    for (auto& [name, value] : fields)
      e[name] = win::AnsiToUtf8(value);
    // Set after the kind's own fields because ordered_json keeps the order of insertion.
    e["action"] = action;
    out.push_back(std::move(e));
  };
  switch (r.Kind) {
    case ukRunProgram:
      add("uninstall-run", "at-uninstall", {{"parameters", r.String(1)}, {"dir", r.String(2)}});
      break;
    case ukRemovePath:
      if (r.Param & pfIsDir)
        add("folder", "created");
      else
        add("uninstall-delete", "at-uninstall");
      break;
    case ukRemoveFile: {
      // A program icon is a link or PIF that only notifies the shell.
      const bool icon = r.Param == ffNotifyShell;
      // The icon test is an exact comparison: with any further flag set the record counts as a
      // file.
      add(icon ? "icon" : "file", icon ? "created" : FileAction(r),
          r.String(1).empty()
              ? std::vector<std::pair<const char*, std::string>>{}
              : std::vector<std::pair<const char*, std::string>>{{"temp", r.String(1)}});
      // Each of these flags adds an event with the same record number. A new shared font gives
      // file, shared and font, in that order.
      if (r.Param & ffShared) add("shared", "counted");
      if (r.Param & ffFont)
        add("font", "registered", {{"name", r.String(2)}, {"file", r.String(3)}});
      if (r.Param & ffRegServer) add("self-registration", "registered");
      break;
    }
    case ukRemoveProgmanEntry:
      if (r.String(1).empty())
        add("group", "created");
      else
        add("icon", "created", {{"item", r.String(1)}});
      break;
    case ukRemoveIniKey:
      add("ini", "written", {{"section", r.String(1)}, {"key", r.String(2)}});
      break;
    case ukRemoveIniSection:
      add("ini-section", "written", {{"section", r.String(1)}});
      break;
    case ukRemoveRegKey:
    case ukRemoveRegKeyIfEmpty:
      add(IsListingKey(r.String(0)) ? "listing" : "regkey", "created",
          {{"root", RootName(r.Param)}});
      break;
    case ukEmptyRegValue:
    case ukRemoveRegValue:
      add("regvalue", "written", {{"root", RootName(r.Param)}, {"name", r.String(1)}});
      break;
    case ukReleaseSharedFile:
      add("shared", "counted");
      break;
    case ukRemoveIniFileIfEmpty:
      add("ini-file", "created");
      break;
    default:
      add("record", "logged");
      break;
  }
  return out;
}

void TChangeLog::RecordAdded(const TUndoRecord& record) {
  for (const nlohmann::ordered_json& e : DescribeChange(record, added_))
    automation::RecordEvent(e);
  ++added_;
}

// With 5 records added, the first one undone is number 4 and the next 3. added_ does not go down,
// so the numbers hold only while no record is added between undos.
void TChangeLog::RecordUndone(const TUndoRecord& record, bool ok) {
  // A rollback takes the records back newest first.
  const long long index = added_ - 1 - undone_++;
  for (nlohmann::ordered_json e : DescribeChange(record, index)) {
    // Assigning to an existing key keeps its place, so event stays first; ok is new and goes last.
    e["event"] = "undo";
    e["ok"] = ok;
    automation::RecordEvent(e);
  }
}

void TChangeLog::CompletedRun(const TInstallRun& run) {
  auto file = [](const std::string& what, const std::string& path) {
    nlohmann::ordered_json e;
    e["event"] = "change";
    e["what"] = what;
    e["path"] = win::AnsiToUtf8(path);
    e["action"] = "created";
    automation::RecordEvent(e);
  };
  if (run.UninstallerWritten) file("uninstaller", run.UninstallerPath);
  if (run.LogFileCreated) file("uninstall-log", run.UninstallLogPath);
}
