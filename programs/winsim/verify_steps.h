// winsim verify's steps, each a program of its own on a machine folder of its own: a package
// ready to run, a fresh machine, its snapshot, an unattended setup run, an uninstall and the
// package's entries as mksetup --dump shows them.
#pragma once

#include <string>
#include <vector>

#include "programs/winsim/verify_trace.h"

// The programs beside this one and the folder the run works in.
struct TVerifyRun {
  std::string winsim, setup, mksetup;
  std::string work;
  std::string dist, oldDist;  // folders with SETUP.EXE beside SETUP.0
};

// A folder with SETUP.EXE beside SETUP.0 for the package at `given`: the folder itself when
// it is one; its files linked beside a SETUP.EXE when it has none; a package description
// (DESC.json, or the one .json of a folder) built with mksetup --dist. name is the folder
// made in the work folder.
std::string PreparePackage(const TVerifyRun& run, const std::string& given,
                           const std::string& name);

std::string Snapshot(const TVerifyRun& run, const std::string& machine);
void NewMachine(const TVerifyRun& run, const std::string& machine, const std::string& profile);

// What an unattended setup run did.
struct TSetupOutcome {
  int Code = 1;
  long long CheckPoints = 0;
  std::string LastLine;  // setup's last line on stderr: what happened and why
  int Changes = 0;
  std::string ListingRoot, ListingKey;    // the uninstall listing it made
  std::vector<std::string> OwnFiles;      // the uninstaller and its log (Windows paths, UTF-8)
  std::vector<std::string> ChangeEvents;  // the log's change events, as written
};

// setup --unattended --accept-license --log --count-checks on the machine, with the script
// (none when empty); its files are named after machine and name.
TSetupOutcome RunSetup(const std::string& dist, const std::string& machine, const std::string& name,
                       const std::string& script);

// Uninstalls through the listing, or through the log where the shell has no listing. Returns
// how ("listing HKLM\KEY", "log C:\...", with " (some steps failed)"), "" without a log.
std::string Uninstall(const TVerifyRun& run, const std::string& machine, const TSetupOutcome& o,
                      const std::string& name);

// The package's entries as the profile's Windows reads them (the dump kept in out).
std::vector<TPackageEntry> Entries(const TVerifyRun& run, const std::string& dist,
                                   const std::string& profile, const std::string& out);
