/*
 * Writes the finished checks to stdout, either as a table followed by a section per profile or as
 * one JSON document. Both forms read the same results and change nothing; in both, a leftover with
 * a non-empty exception is shown as allowed, with the exception as its reason.
 */
#include "programs/winsim/verify_report.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

namespace {

const char* YesNo(bool b) {
  return b ? "yes" : "no";
}

void PrintLeft(const std::vector<TLeftItem>& left) {
  for (const TLeftItem& l : left) {
    // An allowed item shows its reason, any other one its change and, on a second line, the entry
    // it was traced to. The width 7 lines the change up with the word "allowed".
    if (!l.Trace.Exception.empty())
      std::printf("  allowed  %s  (%s)\n", l.Text.c_str(), l.Trace.Exception.c_str());
    else
      std::printf("  %-7s  %s\n           <- %s\n", l.Change.c_str(), l.Text.c_str(),
                  l.Trace.Entry.c_str());
  }
}

nlohmann::ordered_json LeftJson(const std::vector<TLeftItem>& left) {
  // Starts as an array, so that an empty list is written as [] and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const TLeftItem& l : left) {
    nlohmann::ordered_json j;
    j["item"] = l.Item;
    j["change"] = l.Change;
    j["text"] = l.Text;
    j["entry"] = l.Trace.Entry;
    // The key is left out for items that may not stay, so a reader can test for its presence.
    if (!l.Trace.Exception.empty()) j["allowed"] = l.Trace.Exception;
    out.push_back(j);
  }
  return out;
}

}  // namespace

void PrintVerifyTable(const std::vector<TProfileCheck>& checks) {
  std::printf("%-8s  %-9s  %7s  %20s  %23s\n", "profile", "installed", "changes",
              "left after uninstall", "rollback equal / tried");
  for (const TProfileCheck& c : checks) {
    // RollbackFaults holds just the incomplete rollbacks, at most one for each tried point, so
    // this cannot fall below zero: 12 tried with 2 faults prints "10 / 12".
    const std::size_t equal = c.PointsTried.size() - c.RollbackFaults.size();
    std::printf("%-8s  %-9s  %7d  %20d  %11zu / %zu\n", c.Profile.c_str(), YesNo(c.Installed),
                c.Changes, c.Leftovers(), equal, c.PointsTried.size());
  }
  for (const TProfileCheck& c : checks) {
    std::printf("\n%s: ", c.Profile.c_str());
    // Without an install there was no uninstall and no rollback to tell about.
    if (!c.Installed) {
      std::printf("not installed: %s\n", c.Problem.c_str());
      continue;
    }
    std::printf("%lld check points; uninstalled through the %s\n", c.CheckPoints,
                c.UninstallHow.c_str());
    PrintLeft(c.Left);
    // CheckUpgrade sets this text on each of its ways out, so an empty one means that no upgrade
    // was checked.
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

void PrintVerifyJson(const std::vector<TProfileCheck>& checks, bool clean) {
  // The ordered type writes the keys in the order in which they are set here.
  nlohmann::ordered_json out;
  out["clean"] = clean;
  out["profiles"] = nlohmann::ordered_json::array();
  for (const TProfileCheck& c : checks) {
    nlohmann::ordered_json p;
    p["profile"] = c.Profile;
    p["installed"] = c.Installed;
    if (!c.Problem.empty()) p["problem"] = c.Problem;
    p["changes"] = c.Changes;
    // Each change event is a line of JSON text and is parsed, so that it appears as a value and
    // not as a quoted string. The last argument of parse turns its exceptions off.
    p["changeList"] = nlohmann::ordered_json::array();
    for (const std::string& line : c.ChangeEvents)
      p["changeList"].push_back(nlohmann::ordered_json::parse(line, nullptr, false));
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
  // Indents by two spaces. By default dump throws on a string that is not valid UTF-8, so texts
  // must be converted before they reach the checks.
  std::cout << out.dump(2) << "\n";
}
