/*
 * Runs the tools of a verify run as child processes and turns their output files into results.
 * PreparePackage supplies the folder that RunSetup and Entries take as dist, and NewMachine has to
 * make a machine before the other steps can use it. RunSetup gathers from setup's log what
 * Uninstall later needs to find the program again. Preparing, creating and taking a snapshot throw
 * when their tool fails, while RunSetup hands back the exit code and Uninstall notes the failure
 * in its text.
 */
#include "programs/winsim/verify_steps.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/host/filesystem.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/verify_process.h"

namespace {

// A symlink's relative target is resolved from the link's own folder, not the current one, so the
// package path must be absolute before it is linked.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return host::CurrentFolder() + "/" + path;
}

bool IsFile(const std::string& path) {
  return host::Exists(path) && !host::IsFolder(path);
}

}  // namespace

std::string PreparePackage(const TVerifyRun& run, const std::string& given,
                           const std::string& name) {
  const std::string path = Absolute(given);
  const std::string folder = run.work + "/" + name;
  if (host::IsFolder(path) && IsFile(path + "/SETUP.0")) {
    if (host::Exists(path + "/SETUP.EXE")) return path;
    host::MakeFolders(folder);
    std::vector<std::string> names;
    host::ListFolder(path, names);
    // Linking file by file leaves the given folder untouched while SETUP.EXE is added beside its
    // files in the work folder.
    for (const std::string& n : names)
      if (symlink((path + "/" + n).c_str(), (folder + "/" + n).c_str()) != 0)
        throw std::runtime_error("cannot link " + path + "/" + n);
    if (symlink(run.setup.c_str(), (folder + "/SETUP.EXE").c_str()) != 0)
      throw std::runtime_error("cannot link the setup program into " + folder);
    return folder;
  }
  std::string description = path;
  if (host::IsFolder(path)) {
    std::vector<std::string> names, json;
    host::ListFolder(path, names);
    // The size test keeps a file called just ".json" from counting as a description.
    for (const std::string& n : names)
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) json.push_back(n);
    if (json.size() != 1)
      throw EUsage(given + " holds neither SETUP.0 nor one package description (*.json)");
    description = path + "/" + json[0];
  } else if (!IsFile(path)) {
    throw std::runtime_error("no package at " + given);
  }
  const std::string err = run.work + "/" + name + ".mksetup.txt";
  // Both output streams go to one file, whose text becomes part of the exception.
  if (RunProcess({run.mksetup, "--dist", description, folder}, {}, err, err) != 0)
    throw std::runtime_error("mksetup cannot build " + description + ": " + ReadWholeFile(err));
  return folder;
}

std::string Snapshot(const TVerifyRun& run, const std::string& machine) {
  const std::string out = machine + ".snapshot.txt";
  if (RunProcess({run.winsim, "snapshot", machine}, {}, out, "") != 0)
    throw std::runtime_error("winsim snapshot " + machine + " failed");
  return ReadWholeFile(out);
}

void NewMachine(const TVerifyRun& run, const std::string& machine, const std::string& profile) {
  const std::string err = machine + ".new.txt";
  if (RunProcess({run.winsim, "new", machine, "--profile", profile}, {}, "", err) != 0)
    throw std::runtime_error("winsim new failed: " + ReadWholeFile(err));
}

TSetupOutcome RunSetup(const std::string& dist, const std::string& machine, const std::string& name,
                       const std::string& script) {
  const std::string base = machine + "." + name;
  // SETUP_SCRIPT must stay the third element, because it is replaced below by its index.
  std::vector<std::string> env = {"WINSIM_MACHINE=" + machine, "QT_QPA_PLATFORM=offscreen",
                                  "SETUP_SCRIPT=", "SETUP_TRANSCRIPT="};
  if (!script.empty()) {
    // The temporary stream is closed at the end of this statement, so the script is fully written
    // before setup starts.
    std::ofstream(base + ".script") << script;
    env[2] = "SETUP_SCRIPT=" + base + ".script";
  }
  TSetupOutcome o;
  o.Code = RunProcess({dist + "/SETUP.EXE", "--unattended", "--accept-license", "--log",
                       base + ".jsonl", "--count-checks"},
                      env, base + ".out", base + ".err");
  std::istringstream out(ReadWholeFile(base + ".out")), err(ReadWholeFile(base + ".err"));
  std::string line;
  // The prefix is 21 characters long, so "check points passed: 37" is read from the "3" on and
  // gives 37.
  while (std::getline(out, line))
    if (line.rfind("check points passed: ", 0) == 0) o.CheckPoints = std::atoll(line.c_str() + 21);
  while (std::getline(err, line))
    if (!line.empty()) o.LastLine = line;
  std::istringstream log(ReadWholeFile(base + ".jsonl"));
  while (std::getline(log, line)) {
    // With exceptions turned off, a broken line parses to a discarded value, which is not an
    // object and is skipped by the next test.
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || e.value("event", "") != "change") continue;
    // Changes counts the events that carry a record, while ChangeEvents takes every change event,
    // so the two numbers can differ.
    if (e.contains("record")) ++o.Changes;
    o.ChangeEvents.push_back(line);
    const std::string what = e.value("what", "");
    if (what == "listing") {
      o.ListingRoot = e.value("root", "");
      const std::string path = e.value("path", "");
      // Keeps the last part of the key path: "Software\Uninstall\Demo" gives "Demo". Without a
      // backslash rfind returns npos, npos + 1 wraps to 0, and the whole path is kept.
      o.ListingKey = path.substr(path.rfind('\\') + 1);
    }
    if (what == "uninstaller" || what == "uninstall-log") o.OwnFiles.push_back(e.value("path", ""));
  }
  return o;
}

std::string Uninstall(const TVerifyRun& run, const std::string& machine, const TSetupOutcome& o,
                      const std::string& name) {
  std::vector<std::string> args = {run.winsim, "uninstall", machine};
  std::string how;
  if (!o.ListingKey.empty()) {
    args.insert(args.end(), {"--program", o.ListingRoot + "\\" + o.ListingKey});
    how = "listing " + o.ListingRoot + "\\" + o.ListingKey;
  } else {
    std::string log;
    // Without a listing the log is found by its ".dat" ending; the last match wins, and with none
    // nothing is run.
    for (const std::string& f : o.OwnFiles)
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ".dat") == 0) log = f;
    if (log.empty()) return "";
    args.push_back(log);
    how = "log " + log;
  }
  const std::string out = machine + "." + name + ".uninstall.txt";
  if (RunProcess(args, {"QT_QPA_PLATFORM=offscreen", "SETUP_SCRIPT=", "SETUP_TRANSCRIPT="}, out,
                 out) != 0)
    how += " (some steps failed)";
  return how;
}

std::vector<TPackageEntry> Entries(const TVerifyRun& run, const std::string& dist,
                                   const std::string& profile, const std::string& out) {
  RunProcess({run.mksetup, "--dump", dist + "/SETUP.0", "--windows", profile}, {}, out, "");
  return ParseDumpEntries(ReadWholeFile(out));
}
