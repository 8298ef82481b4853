/*
 * Checks a package in two rounds of parallel jobs. The first installs and uninstalls it once per
 * profile and, with --over, also on a second machine on top of the older package. The second
 * cancels an install at each chosen check point, so it needs the check point counts and entries
 * that the first round stored. Each check compares a snapshot of the fresh machine with a later
 * one and traces the differences. Jobs share one TVerifyRun that they only read and write to
 * result slots of their own, so just the error text needs a lock.
 */
#include "programs/winsim/verify_command.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/winsim/machine_layout.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/verify_process.h"
#include "programs/winsim/verify_report.h"
#include "programs/winsim/verify_result.h"
#include "programs/winsim/verify_snapshot.h"
#include "programs/winsim/verify_steps.h"

namespace {

// The field points stays text because it takes "all" as well as a number; an empty over means that
// no upgrade is checked.
struct TVerifyOptions {
  std::string dist, profiles = "win95,win98,nt351,nt4,win2000", points = "all", over;
  unsigned seed = 1;
  bool json = false, keep = false;
};

// "/opt/bin/winsim" gives "/opt/bin" and a bare "winsim" gives ".". For "/winsim" the result is
// empty, which still works because the callers append "/setup" or "/mksetup".
std::string Dirname(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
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
    // A reference, because an exception set here must be seen when the folders above this one are
    // visited later in the loop.
    TLeftItem& folder = *it;
    // Just items that end in a backslash count as folders, and one that already has its own
    // exception keeps that text.
    if (folder.Item.empty() || folder.Item.back() != '\\' || !folder.Trace.Exception.empty())
      continue;
    bool holds = false, onlyAllowed = true;
    for (const TLeftItem& inner : left) {
      if (&inner == &folder || inner.Item.compare(0, folder.Item.size(), folder.Item) != 0)
        continue;
      holds = true;
      onlyAllowed = onlyAllowed && !inner.Trace.Exception.empty();
    }
    // Without holds, a folder left empty would pass, since onlyAllowed starts as true.
    if (holds && onlyAllowed) folder.Trace.Exception = "holds only what may stay";
  }
  return left;
}

// Appends to left and does not clear it, so the caller passes a list that is still empty.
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
  // Taken after the machine is made and before setup runs, so that the comparison shows what the
  // package did and not what a new machine holds.
  const std::string before = Snapshot(run, machine);
  const TSetupOutcome o = RunSetup(run.dist, machine, "setup", "");
  // Read even when the install failed. The rollback round uses these entries again to trace its
  // own differences.
  check.Entries = Entries(run, run.dist, check.Profile, dir + "/dump.txt");
  check.Installed = o.Code == 0;
  check.CheckPoints = o.CheckPoints;
  check.Changes = o.Changes;
  check.ChangeEvents = o.ChangeEvents;
  // With Installed false, RunVerify also plans no rollbacks for this profile.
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
  // A folder of its own beside CheckProfile's "/install", because both jobs of a profile may run
  // at the same time.
  const std::string machine = run.work + "/" + check.Profile + "/over";
  NewMachine(run, machine, check.Profile);
  // Taken before the old package goes on, so the final comparison covers what either package
  // leaves.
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
  // Has to come before the search below, which reads the dump file named here. The list is not
  // const because the old package's entries are added to it further down.
  std::vector<TPackageEntry> entries = Entries(run, run.dist, check.Profile, machine + ".dump.txt");
  // hoReplaceUninstallEntry: the new listing takes the old one's key; else it is added.
  const bool replaces =
      ReadWholeFile(machine + ".dump.txt").find("hoReplaceUninstallEntry") != std::string::npos;
  if (old.ListingKey.empty() || now.ListingKey.empty()) {
    check.Upgrade = "installs over the old package (no listing on this shell)";
  } else {
    // Key and root must both match: the same key under another root is a second listing, not a
    // replaced one.
    const bool replaced = old.ListingKey == now.ListingKey && old.ListingRoot == now.ListingRoot;
    check.Upgrade = replaced ? "installs over the old package; its listing replaces the old one"
                             : "installs over the old package; its listing is added beside the "
                               "old one";
    // What happened is held against what the package declares, and a mismatch either way is a
    // fault: a listing replaced without the flag, or one added in spite of it.
    if (replaced != replaces) {
      check.UpgradeFault = true;
      check.Upgrade += replaces
                           ? ", although the package replaces its listing (hoReplaceUninstallEntry)"
                           : ", although the package has no hoReplaceUninstallEntry";
    }
  }
  // The new package goes first; the snapshot after it then tells whether the old one still has a
  // listing.
  Uninstall(run, machine, now, "new");
  // The search text ends in "]", so the key App is not found in a line for App2. With no listing
  // key for the old package there is nothing to search for, and its uninstall is run in any case.
  const std::string afterNew = Snapshot(run, machine);
  // The old listing, if it is still there, is uninstalled too.
  if (afterNew.find("Uninstall\\" + old.ListingKey + "]") != std::string::npos ||
      old.ListingKey.empty())
    Uninstall(run, machine, old, "old");
  for (TPackageEntry& e : Entries(run, run.oldDist, check.Profile, machine + ".olddump.txt")) {
    // The prefix shows in the report which of the two packages an entry belongs to.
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
  // The point is part of the folder name, so rollbacks of one profile that run side by side do not
  // share a machine.
  const std::string machine = run.work + "/" + check.Profile + "/point" + std::to_string(point);
  NewMachine(run, machine, check.Profile);
  const std::string before = Snapshot(run, machine);
  // The outcome is not looked at: the comparison of the snapshots alone decides whether the
  // rollback was complete.
  RunSetup(run.dist, machine, "setup", "cancel-at-check " + std::to_string(point) + "\n");
  fault.Point = point;
  // The list of own files is empty here, unlike after an uninstall: a cancelled setup gets no
  // allowance for an uninstaller. At most five differences are kept, enough to mark the point as
  // faulty and show examples.
  for (const TLeftItem& d : TracedDifferences(before, Snapshot(run, machine), check.Entries, {}))
    if (d.Trace.Exception.empty() && fault.Differences.size() < 5)
      fault.Differences.push_back(d.Change + " " + d.Text);
  // Removed as soon as it is compared, so disk use follows the number of jobs running at once and
  // not the number of check points.
  if (!run.work.empty()) host::RemoveTree(machine);
}

// Runs the jobs on as many threads as there are cores.
void RunJobs(std::vector<std::function<void()>>& jobs, std::string& firstError) {
  // The shared index hands out the work: next++ is atomic, so each job goes to exactly one thread,
  // and a thread ends when its index reaches jobs.size().
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      try {
        // An exception that left a thread's function would end the whole process, so it is caught
        // here. The other jobs still run; the caller sees the first error after all threads are
        // done.
        jobs[i]();
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstError.empty()) firstError = e.what();
      }
    }
  };
  // hardware_concurrency may return 0 when the number is not known.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(cores, jobs.size()); ++t)
    threads.emplace_back(worker);
  // The worker refers to locals of this function, so each thread must end before it returns. After
  // that firstError can be read without the lock.
  for (std::thread& t : threads)
    t.join();
}

// Keeps the given order and skips empty names: "nt4,,win95,nt4" gives nt4 and win95.
std::vector<std::string> SplitProfiles(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  std::string name;
  const auto& known = win::ProfileNames();
  while (std::getline(in, name, ',')) {
    if (name.empty()) continue;
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw EUsage("unknown profile \"" + name + "\" (win95, win98, nt351, nt4, win2000)");
    // A profile's name is also its folder under the work folder, so a name taken twice would put
    // two jobs on the same machine.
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
    // mkdtemp replaces the XXXXXX in place, so after success pattern holds the name of the new
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
    path_ = pattern;
  }
  ~TWorkFolder() {
    if (!keep_) host::RemoveTree(path_);
  }
  // A copy would remove the same folder a second time.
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
    // Nine digits at most keep the number well within range for atoll. "0" is accepted and means
    // the same as "all", because PickCheckPoints takes a count of 0 as every point.
    if (o.points.empty() || o.points.find_first_not_of("0123456789") != std::string::npos ||
        o.points.size() > 9)
      throw EUsage("--points wants all or a whole number, not \"" + o.points + "\"");
    pointCount = std::atoll(o.points.c_str());
  }
  // Made after the options are checked, so misuse leaves no folder behind. Its destructor also
  // runs when a later step throws.
  TWorkFolder work(o.keep);
  TVerifyRun run;
  const std::string self = host::ProgramPath(nullptr);
  run.winsim = self;
  run.setup = Dirname(self) + "/setup";
  run.mksetup = Dirname(self) + "/mksetup";
  run.work = work.Path();
  // The tool paths and the work folder must be set by now, because PreparePackage is given the
  // run.
  run.dist = PreparePackage(run, o.dist, "dist");
  if (!o.over.empty()) run.oldDist = PreparePackage(run, o.over, "old");

  // Sized before the jobs are made and not resized afterwards, since the jobs write to the
  // elements by index from several threads.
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
    // Possible just now, as the install in the first round counted the check points.
    checks[i].PointsTried = PickCheckPoints(checks[i].CheckPoints, pointCount, o.seed);
    results[i].resize(checks[i].PointsTried.size());
    for (std::size_t k = 0; k < checks[i].PointsTried.size(); ++k)
      jobs.push_back([&run, &checks, &results, i, k] {
        CheckRollback(run, checks[i], checks[i].PointsTried[k], results[i][k]);
      });
  }
  RunJobs(jobs, error);
  if (!error.empty()) throw std::runtime_error(error);
  // Each tried point has a slot, and a slot without differences was a complete rollback. Dropping
  // those leaves the faults in the order of the points.
  for (std::size_t i = 0; i < profiles.size(); ++i)
    for (TRollbackFault& f : results[i])
      if (!f.Differences.empty()) checks[i].RollbackFaults.push_back(f);
  // The upgrade results had their own vector because both jobs of a profile ran at once; they are
  // joined after the threads have ended.
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    checks[i].Upgrade = upgrades[i].Upgrade;
    checks[i].UpgradeLeft = upgrades[i].UpgradeLeft;
    checks[i].UpgradeFault = upgrades[i].UpgradeFault;
  }

  bool clean = true;
  for (const TProfileCheck& c : checks)
    clean = clean && c.Clean();
  if (o.json) {
    PrintVerifyJson(checks, clean);
  } else {
    PrintVerifyTable(checks);
    std::printf("\n%s\n", clean ? "clean: nothing left behind, every rollback complete"
                                : "not clean: see the lines above");
  }
  // Goes to stderr so that the JSON on stdout stays valid.
  if (o.keep) std::cerr << "winsim verify: the machines are kept in " << work.Path() << "\n";
  return clean ? 0 : 1;
}

}  // namespace

std::vector<long long> PickCheckPoints(long long total, long long count, unsigned seed) {
  std::vector<long long> points;
  // With a total of 0 the loop adds nothing and the result is empty.
  if (count <= 0 || count >= total) {
    for (long long p = 1; p <= total; ++p)
      points.push_back(p);
    return points;
  }
  // Stretch i holds the points ceil(i * total / count) ... ceil((i + 1) * total / count) - 1
  // (from 0): never empty, never overlapping, so the points are distinct.
  std::mt19937 random(seed);
  // For total 10 and count 3 the stretches are 0..3, 4..6 and 7..9. Adding 1 turns them into the
  // check points 1..4, 5..7 and 8..10, and one is drawn from each.
  for (long long i = 0; i < count; ++i) {
    const long long lo = (i * total + count - 1) / count;
    const long long hi = ((i + 1) * total + count - 1) / count - 1;
    std::uniform_int_distribution<long long> within(lo, hi);
    points.push_back(1 + within(random));
  }
  return points;
}

void AddVerifyCommand(CLI::App& winsim, TRunCommand& run) {
  // Shared with the callback below, because the parser fills these fields and the command runs
  // after this function has returned.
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
