#include "programs/winsim/verify_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/winsim/machine_layout.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/verify_process.h"
#include "programs/winsim/verify_snapshot.h"

namespace {

struct TVerifyOptions {
  std::string dist, profiles = "win95,win98,nt351,nt4,win2000", points = "all", over;
  unsigned seed = 1;
  bool json = false, keep = false;
};

// The programs beside this one and the folder the run works in.
struct TVerifyRun {
  std::string winsim, setup, mksetup;
  std::string work;
  std::string dist, oldDist;  // folders with SETUP.EXE beside SETUP.0
};

std::string Dirname(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  return std::string(getcwd(buffer, sizeof buffer)) + "/" + path;
}

bool IsFile(const std::string& path) {
  return host::Exists(path) && !host::IsFolder(path);
}

// A folder with SETUP.EXE beside SETUP.0 for the package at `given`: the folder itself when
// it is one; its files linked beside a SETUP.EXE when it has none; a package description
// (DESC.json, or the one .json of a folder) built with mksetup --dist.
std::string PreparePackage(const TVerifyRun& run, const std::string& given,
                           const std::string& name) {
  const std::string path = Absolute(given);
  const std::string folder = run.work + "/" + name;
  if (host::IsFolder(path) && IsFile(path + "/SETUP.0")) {
    if (host::Exists(path + "/SETUP.EXE")) return path;
    host::MakeFolders(folder);
    std::vector<std::string> names;
    host::ListFolder(path, names);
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
    for (const std::string& n : names)
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) json.push_back(n);
    if (json.size() != 1)
      throw EUsage(given + " holds neither SETUP.0 nor one package description (*.json)");
    description = path + "/" + json[0];
  } else if (!IsFile(path)) {
    throw std::runtime_error("no package at " + given);
  }
  const std::string err = run.work + "/" + name + ".mksetup.txt";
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

// What an unattended setup run did.
struct TSetupOutcome {
  int Code = 1;
  long long CheckPoints = 0;
  std::string LastLine;  // setup's last line on stderr: what happened and why
  int Changes = 0;
  std::string ListingRoot, ListingKey;  // the uninstall listing it made
  std::vector<std::string> OwnFiles;    // the uninstaller and its log (Windows paths, UTF-8)
};

TSetupOutcome RunSetup(const std::string& dist, const std::string& machine, const std::string& name,
                       const std::string& script) {
  const std::string base = machine + "." + name;
  std::vector<std::string> env = {"WINSIM_MACHINE=" + machine, "QT_QPA_PLATFORM=offscreen",
                                  "SETUP_SCRIPT=", "SETUP_TRANSCRIPT="};
  if (!script.empty()) {
    std::ofstream(base + ".script") << script;
    env[2] = "SETUP_SCRIPT=" + base + ".script";
  }
  TSetupOutcome o;
  o.Code = RunProcess({dist + "/SETUP.EXE", "--unattended", "--accept-license", "--log",
                       base + ".jsonl", "--count-checks"},
                      env, base + ".out", base + ".err");
  std::istringstream out(ReadWholeFile(base + ".out")), err(ReadWholeFile(base + ".err"));
  std::string line;
  while (std::getline(out, line))
    if (line.rfind("check points passed: ", 0) == 0) o.CheckPoints = std::atoll(line.c_str() + 21);
  while (std::getline(err, line))
    if (!line.empty()) o.LastLine = line;
  std::istringstream log(ReadWholeFile(base + ".jsonl"));
  while (std::getline(log, line)) {
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || e.value("event", "") != "change") continue;
    if (e.contains("record")) ++o.Changes;
    const std::string what = e.value("what", "");
    if (what == "listing") {
      o.ListingRoot = e.value("root", "");
      const std::string path = e.value("path", "");
      o.ListingKey = path.substr(path.rfind('\\') + 1);
    }
    if (what == "uninstaller" || what == "uninstall-log") o.OwnFiles.push_back(e.value("path", ""));
  }
  return o;
}

// Uninstalls through the listing, or through the log where the shell has no listing.
std::string Uninstall(const TVerifyRun& run, const std::string& machine, const TSetupOutcome& o,
                      const std::string& name) {
  std::vector<std::string> args = {run.winsim, "uninstall", machine};
  std::string how;
  if (!o.ListingKey.empty()) {
    args.insert(args.end(), {"--program", o.ListingRoot + "\\" + o.ListingKey});
    how = "listing " + o.ListingRoot + "\\" + o.ListingKey;
  } else {
    std::string log;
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

// What differs between the snapshots, each traced to its entry; a folder that stays only for
// what may stay in it may stay too.
std::vector<TLeftItem> TracedDifferences(const std::string& before, const std::string& after,
                                         const std::vector<TPackageEntry>& entries,
                                         const std::vector<std::string>& own) {
  std::vector<TLeftItem> left;
  for (const TSnapshotDifference& d : CompareSnapshots(before, after))
    left.push_back({d.Item, d.Change, d.Text, TraceLeftover(d.Item, entries, own)});
  // Deepest first (the items are sorted), so that a folder sees what its subfolders may keep.
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    TLeftItem& folder = *it;
    if (folder.Item.empty() || folder.Item.back() != '\\' || !folder.Trace.Exception.empty())
      continue;
    bool holds = false, onlyAllowed = true;
    for (const TLeftItem& inner : left) {
      if (&inner == &folder || inner.Item.compare(0, folder.Item.size(), folder.Item) != 0)
        continue;
      holds = true;
      onlyAllowed = onlyAllowed && !inner.Trace.Exception.empty();
    }
    if (holds && onlyAllowed) folder.Trace.Exception = "holds only what may stay";
  }
  return left;
}

void TraceLeft(std::vector<TLeftItem>& left, const std::string& before, const std::string& after,
               const std::vector<TPackageEntry>& entries, const std::vector<std::string>& own) {
  for (TLeftItem& l : TracedDifferences(before, after, entries, own))
    left.push_back(l);
}

void CheckProfile(const TVerifyRun& run, TProfileCheck& check) {
  const std::string dir = run.work + "/" + check.Profile;
  host::MakeFolders(dir);
  const std::string machine = dir + "/install";
  NewMachine(run, machine, check.Profile);
  const std::string before = Snapshot(run, machine);
  const TSetupOutcome o = RunSetup(run.dist, machine, "setup", "");
  check.Entries = Entries(run, run.dist, check.Profile, dir + "/dump.txt");
  check.Installed = o.Code == 0;
  check.CheckPoints = o.CheckPoints;
  check.Changes = o.Changes;
  if (!check.Installed) {
    check.Problem = o.LastLine;
    return;
  }
  check.UninstallHow = Uninstall(run, machine, o, "new");
  if (check.UninstallHow.empty()) check.UninstallHow = "none: the package keeps no uninstall log";
  TraceLeft(check.Left, before, Snapshot(run, machine), check.Entries, o.OwnFiles);
}

// --over: the old package first, then the new one over it; then both uninstalled.
void CheckUpgrade(const TVerifyRun& run, TProfileCheck& check) {
  // The profile's folder is made here too: CheckProfile runs beside this.
  host::MakeFolders(run.work + "/" + check.Profile);
  const std::string machine = run.work + "/" + check.Profile + "/over";
  NewMachine(run, machine, check.Profile);
  const std::string before = Snapshot(run, machine);
  const TSetupOutcome old = RunSetup(run.oldDist, machine, "old", "");
  if (old.Code != 0) {
    check.Upgrade = "the old package does not install: " + old.LastLine;
    check.UpgradeFault = true;
    return;
  }
  const TSetupOutcome now = RunSetup(run.dist, machine, "new", "");
  if (now.Code != 0) {
    check.Upgrade = "the new package does not install over the old one: " + now.LastLine;
    check.UpgradeFault = true;
    return;
  }
  std::vector<TPackageEntry> entries = Entries(run, run.dist, check.Profile, machine + ".dump.txt");
  // hoReplaceUninstallEntry: the new listing takes the old one's key; else it is added.
  const bool replaces =
      ReadWholeFile(machine + ".dump.txt").find("hoReplaceUninstallEntry") != std::string::npos;
  if (old.ListingKey.empty() || now.ListingKey.empty()) {
    check.Upgrade = "installs over the old package (no listing on this shell)";
  } else {
    const bool replaced = old.ListingKey == now.ListingKey && old.ListingRoot == now.ListingRoot;
    check.Upgrade = replaced ? "installs over the old package; its listing replaces the old one"
                             : "installs over the old package; its listing is added beside the "
                               "old one";
    if (replaced != replaces) {
      check.UpgradeFault = true;
      check.Upgrade += replaces
                           ? ", although the package replaces its listing (hoReplaceUninstallEntry)"
                           : ", although the package has no hoReplaceUninstallEntry";
    }
  }
  Uninstall(run, machine, now, "new");
  const std::string afterNew = Snapshot(run, machine);
  // The old listing, if it is still there, is uninstalled too.
  if (afterNew.find("Uninstall\\" + old.ListingKey + "]") != std::string::npos ||
      old.ListingKey.empty())
    Uninstall(run, machine, old, "old");
  for (TPackageEntry& e : Entries(run, run.oldDist, check.Profile, machine + ".olddump.txt")) {
    e.Section = "old " + e.Section;
    entries.push_back(e);
  }
  std::vector<std::string> own = now.OwnFiles;
  own.insert(own.end(), old.OwnFiles.begin(), old.OwnFiles.end());
  TraceLeft(check.UpgradeLeft, before, Snapshot(run, machine), entries, own);
}

// One rollback: cancel at the check point, then compare the machine with its fresh self. What
// the package keeps at uninstall by its flags has no record, so a rollback keeps it too.
void CheckRollback(const TVerifyRun& run, const TProfileCheck& check, long long point,
                   TRollbackFault& fault) {
  const std::string machine = run.work + "/" + check.Profile + "/point" + std::to_string(point);
  NewMachine(run, machine, check.Profile);
  const std::string before = Snapshot(run, machine);
  RunSetup(run.dist, machine, "setup", "cancel-at-check " + std::to_string(point) + "\n");
  fault.Point = point;
  for (const TLeftItem& d : TracedDifferences(before, Snapshot(run, machine), check.Entries, {}))
    if (d.Trace.Exception.empty() && fault.Differences.size() < 5)
      fault.Differences.push_back(d.Change + " " + d.Text);
  if (!run.work.empty()) host::RemoveTree(machine);
}

// Runs the jobs on as many threads as there are cores.
void RunJobs(std::vector<std::function<void()>>& jobs, std::string& firstError) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      try {
        jobs[i]();
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstError.empty()) firstError = e.what();
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(cores, jobs.size()); ++t)
    threads.emplace_back(worker);
  for (std::thread& t : threads)
    t.join();
}

const char* YesNo(bool b) {
  return b ? "yes" : "no";
}

void PrintLeft(const std::vector<TLeftItem>& left) {
  for (const TLeftItem& l : left) {
    if (!l.Trace.Exception.empty())
      std::printf("  allowed  %s  (%s)\n", l.Text.c_str(), l.Trace.Exception.c_str());
    else
      std::printf("  %-7s  %s\n           <- %s\n", l.Change.c_str(), l.Text.c_str(),
                  l.Trace.Entry.c_str());
  }
}

nlohmann::ordered_json LeftJson(const std::vector<TLeftItem>& left) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const TLeftItem& l : left) {
    nlohmann::ordered_json j;
    j["item"] = l.Item;
    j["change"] = l.Change;
    j["text"] = l.Text;
    j["entry"] = l.Trace.Entry;
    if (!l.Trace.Exception.empty()) j["allowed"] = l.Trace.Exception;
    out.push_back(j);
  }
  return out;
}

void PrintTable(const std::vector<TProfileCheck>& checks) {
  std::printf("%-8s  %-9s  %7s  %20s  %23s\n", "profile", "installed", "changes",
              "left after uninstall", "rollback equal / tried");
  for (const TProfileCheck& c : checks) {
    const std::size_t equal = c.PointsTried.size() - c.RollbackFaults.size();
    std::printf("%-8s  %-9s  %7d  %20d  %11zu / %-9zu\n", c.Profile.c_str(), YesNo(c.Installed),
                c.Changes, c.Leftovers(), equal, c.PointsTried.size());
  }
  for (const TProfileCheck& c : checks) {
    std::printf("\n%s: ", c.Profile.c_str());
    if (!c.Installed) {
      std::printf("not installed: %s\n", c.Problem.c_str());
      continue;
    }
    std::printf("%lld check points; uninstalled through the %s\n", c.CheckPoints,
                c.UninstallHow.c_str());
    PrintLeft(c.Left);
    if (!c.Upgrade.empty()) {
      std::printf("  upgrade: %s; left after both uninstalls:\n", c.Upgrade.c_str());
      PrintLeft(c.UpgradeLeft);
    }
    for (const TRollbackFault& f : c.RollbackFaults) {
      std::printf("  rollback at check point %lld is not complete:\n", f.Point);
      for (const std::string& d : f.Differences)
        std::printf("           %s\n", d.c_str());
    }
  }
}

nlohmann::ordered_json Json(const std::vector<TProfileCheck>& checks, bool clean) {
  nlohmann::ordered_json out;
  out["clean"] = clean;
  out["profiles"] = nlohmann::ordered_json::array();
  for (const TProfileCheck& c : checks) {
    nlohmann::ordered_json p;
    p["profile"] = c.Profile;
    p["installed"] = c.Installed;
    if (!c.Problem.empty()) p["problem"] = c.Problem;
    p["changes"] = c.Changes;
    p["checkPoints"] = c.CheckPoints;
    p["uninstall"] = c.UninstallHow;
    p["left"] = LeftJson(c.Left);
    if (!c.Upgrade.empty()) {
      p["upgrade"] = c.Upgrade;
      p["leftAfterUpgrade"] = LeftJson(c.UpgradeLeft);
    }
    p["rollback"]["tried"] = c.PointsTried;
    p["rollback"]["incomplete"] = nlohmann::ordered_json::array();
    for (const TRollbackFault& f : c.RollbackFaults)
      p["rollback"]["incomplete"].push_back({{"point", f.Point}, {"differences", f.Differences}});
    out["profiles"].push_back(p);
  }
  return out;
}

std::vector<std::string> SplitProfiles(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  std::string name;
  const auto& known = win::ProfileNames();
  while (std::getline(in, name, ',')) {
    if (name.empty()) continue;
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw EUsage("unknown profile \"" + name + "\" (win95, win98, nt351, nt4, win2000)");
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  if (out.empty()) throw EUsage("--profile names no profile");
  return out;
}

// A work folder under TMPDIR, removed at the end unless kept.
class TWorkFolder {
 public:
  explicit TWorkFolder(bool keep) : keep_(keep) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/winsim-verify-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
    path_ = pattern;
  }
  ~TWorkFolder() {
    if (!keep_) host::RemoveTree(path_);
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  bool keep_;
  std::string path_;
};

int RunVerify(const TVerifyOptions& o) {
  const std::vector<std::string> profiles = SplitProfiles(o.profiles);
  long long pointCount = 0;
  if (o.points != "all") {
    if (o.points.empty() || o.points.find_first_not_of("0123456789") != std::string::npos ||
        o.points.size() > 9)
      throw EUsage("--points wants all or a whole number, not \"" + o.points + "\"");
    pointCount = std::atoll(o.points.c_str());
  }
  TWorkFolder work(o.keep);
  TVerifyRun run;
  const std::string self = host::ProgramPath(nullptr);
  run.winsim = self;
  run.setup = Dirname(self) + "/setup";
  run.mksetup = Dirname(self) + "/mksetup";
  run.work = work.Path();
  run.dist = PreparePackage(run, o.dist, "dist");
  if (!o.over.empty()) run.oldDist = PreparePackage(run, o.over, "old");

  std::vector<TProfileCheck> checks(profiles.size());
  std::vector<TProfileCheck> upgrades(o.over.empty() ? 0 : profiles.size());
  std::vector<std::function<void()>> jobs;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    checks[i].Profile = profiles[i];
    jobs.push_back([&run, &checks, i] { CheckProfile(run, checks[i]); });
    if (!o.over.empty()) {
      upgrades[i].Profile = profiles[i];
      jobs.push_back([&run, &upgrades, i] { CheckUpgrade(run, upgrades[i]); });
    }
  }
  std::string error;
  RunJobs(jobs, error);
  if (!error.empty()) throw std::runtime_error(error);

  // Every rollback on a fresh machine of its own, all profiles side by side.
  jobs.clear();
  std::vector<std::vector<TRollbackFault>> results(profiles.size());
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    if (!checks[i].Installed) continue;
    checks[i].PointsTried = PickCheckPoints(checks[i].CheckPoints, pointCount, o.seed);
    results[i].resize(checks[i].PointsTried.size());
    for (std::size_t k = 0; k < checks[i].PointsTried.size(); ++k)
      jobs.push_back([&run, &checks, &results, i, k] {
        CheckRollback(run, checks[i], checks[i].PointsTried[k], results[i][k]);
      });
  }
  RunJobs(jobs, error);
  if (!error.empty()) throw std::runtime_error(error);
  for (std::size_t i = 0; i < profiles.size(); ++i)
    for (TRollbackFault& f : results[i])
      if (!f.Differences.empty()) checks[i].RollbackFaults.push_back(f);
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    checks[i].Upgrade = upgrades[i].Upgrade;
    checks[i].UpgradeLeft = upgrades[i].UpgradeLeft;
    checks[i].UpgradeFault = upgrades[i].UpgradeFault;
  }

  bool clean = true;
  for (const TProfileCheck& c : checks)
    clean = clean && c.Clean();
  if (o.json) {
    std::cout << Json(checks, clean).dump(2) << "\n";
  } else {
    PrintTable(checks);
    std::printf("\n%s\n", clean ? "clean: nothing left behind, every rollback complete"
                                : "not clean: see the lines above");
  }
  if (o.keep) std::cerr << "winsim verify: the machines are kept in " << work.Path() << "\n";
  return clean ? 0 : 1;
}

}  // namespace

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

std::vector<long long> PickCheckPoints(long long total, long long count, unsigned seed) {
  std::vector<long long> points;
  if (count <= 0 || count >= total) {
    for (long long p = 1; p <= total; ++p)
      points.push_back(p);
    return points;
  }
  // Stretch i holds the points ceil(i * total / count) ... ceil((i + 1) * total / count) - 1
  // (from 0): never empty, never overlapping, so the points are distinct.
  std::mt19937 random(seed);
  for (long long i = 0; i < count; ++i) {
    const long long lo = (i * total + count - 1) / count;
    const long long hi = ((i + 1) * total + count - 1) / count - 1;
    std::uniform_int_distribution<long long> within(lo, hi);
    points.push_back(1 + within(random));
  }
  return points;
}

void AddVerifyCommand(CLI::App& winsim, TRunCommand& run) {
  auto o = std::make_shared<TVerifyOptions>();
  CLI::App* c =
      cli::AddCommand(winsim, "verify", "check a package: install, changes, uninstall, rollbacks");
  c->add_option("DIST", o->dist,
                "the package: a folder with SETUP.0 (and SETUP.EXE), or its description")
      ->type_name("")
      ->required();
  c->add_option("--profile", o->profiles, "the profiles to check, comma-separated")
      ->type_name("LIST")
      ->capture_default_str();
  c->add_option("--points", o->points, "cancel at all check points, or at N spread evenly")
      ->type_name("all|N")
      ->capture_default_str();
  c->add_option("--seed", o->seed, "the seed that spreads --points N")->capture_default_str();
  c->add_flag("--json", o->json, "print the result as JSON");
  c->add_option("--over", o->over, "first install this older package, then DIST over it")
      ->type_name("OLD_DIST");
  c->add_flag("--keep", o->keep, "keep the machines (their folder is printed)");
  c->footer(
      "Exit codes: 0 clean (nothing left after the uninstall but the uninstaller's own files\n"
      "and what the package keeps by its flags; every rollback complete), 1 not clean or a\n"
      "step failed, 2 misuse. See docs/verify.md.");
  RunsAs(*c, run, [o] { return RunVerify(*o); });
}
