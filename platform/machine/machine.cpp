/*
 * Opens a machine folder and answers questions about it from its parsed machine.json. The
 * constructor is private, so a machine comes from Open, which checks the profile and both
 * databases before building the drives and shares. The getters read the profile at each call and
 * use defaults for missing keys. Drives are kept apart as a working list: looking up a removable
 * one may take its medium from disk again, and SaveDrives writes the list back. The file table is
 * made at first use, and one process-wide slot owns the current machine.
 */
#include "platform/machine/machine.h"

#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/machine/ballast.h"
#include "platform/machine/filetable.h"
#include "platform/machine/hostprograms.h"
#include "platform/machine/machine_check.h"
#include "platform/machine/process.h"

namespace win {

namespace {
std::unique_ptr<Machine>& Current() {
  // Being local to the function, the slot is constructed at the first call, whichever source
  // file's initialization makes it.
  static std::unique_ptr<Machine> current;
  return current;
}
}  // namespace

Machine::Machine(std::string root, nlohmann::json profile)
    : root_(std::move(root)), profile_(std::move(profile)), process_(new ProcessState) {
  drives_ = ParseDrives(profile_, root_, IsNT());
  shares_ = ParseShares(profile_, root_);
  if (profile_.contains("environment")) {
    // The profile's texts are UTF-8, while the process state keeps them in the ANSI code page.
    for (const auto& [name, value] : profile_.at("environment").items())
      process_->environment.emplace_back(Utf8ToAnsi(name), Utf8ToAnsi(value.get<std::string>()));
  }
  std::string win = WindowsDir();
  // "C:\WINNT" makes the current directory "C:\"; a Windows folder without a drive letter leaves
  // it as ProcessState set it.
  if (win.size() >= 2 && win[1] == ':') process_->currentDir = win.substr(0, 2) + "\\";
  host::FileStatus status;
  if (host::Status(ProfilePath(), status) == 0) {
    profileInode_ = status.inode;
    profileTime_ = status.writeTime;
  }
}

void Machine::RefreshMedia() {
  host::FileStatus status;
  if (host::Status(ProfilePath(), status) != 0) return;
  // SaveDrives replaces the file by a rename, so the inode tells a new profile apart even when the
  // write times are equal.
  if (status.inode == profileInode_ && status.writeTime.tv_sec == profileTime_.tv_sec &&
      status.writeTime.tv_nsec == profileTime_.tv_nsec)
    return;
  // Recorded before the file is read: if it changes between the two, the next look finds a
  // difference and reads again. The same holds for a profile caught half written.
  profileInode_ = status.inode;
  profileTime_ = status.writeTime;
  std::string text;
  if (host::ReadFile(ProfilePath(), text) != 0) return;
  try {
    const std::vector<Drive> now = ParseDrives(nlohmann::json::parse(text), root_, IsNT());
    for (Drive& d : drives_) {
      // Drives mapped for this run are not in the profile, so a profile entry with the same letter
      // must not overwrite them.
      if (d.type != DRIVE_REMOVABLE || d.runMapped) continue;
      for (const Drive& n : now)
        if (n.letter == d.letter) {
          // Only the medium's fields are assigned, in place, so Drive pointers handed out earlier
          // stay valid.
          d.host = n.host;
          d.label = n.label;
          d.serial = n.serial;
          d.writeProtected = n.writeProtected;
        }
    }
  } catch (const std::exception&) {
    // A profile caught half written keeps the media as they were.
  }
}

// Defined here because the header only declares ProcessState, and unique_ptr needs the complete
// type to delete it.
Machine::~Machine() = default;

std::unique_ptr<Machine> Machine::Open(const std::string& hostDir) {
  std::string root = hostDir;
  // "/m//" becomes "/m", while "/" alone is kept.
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  const std::string file = root + "/machine.json";
  std::string text;
  if (const int error = host::ReadFile(file, text)) {
    if (!host::Exists(file))
      throw std::runtime_error("no machine at " + root +
                               " (machine.json is missing; make one with winsim new)");
    throw std::runtime_error(file + ": cannot be read (" + std::strerror(error) + ")");
  }
  nlohmann::json profile;
  try {
    profile = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own text names its internals; the byte offset is what helps.
    throw std::runtime_error(file + ": not valid JSON (at byte " + std::to_string(e.byte) +
                             "); the machine is damaged (make a new one with winsim new, or " +
                             "mend the file)");
  } catch (const nlohmann::json::exception&) {
    // The parser's other refusal: a number beyond what it can hold.
    throw std::runtime_error(file +
                             ": not valid JSON (a number is too large); the machine is damaged "
                             "(make a new one with winsim new, or mend the file)");
  }
  CheckMachineProfile(profile, file);
  const bool readOnly = host::FolderIsReadOnly(root);
  for (const std::string& db : {root + "/registry.db", root + "/state/files.db"}) {
    try {
      CheckMachineDatabase(db, readOnly);
    } catch (const std::runtime_error&) {
      // On a full disk SQLite cannot make its log and lock files: the ballast makes room.
      if (readOnly || !ReleaseBallast(root + "/state")) throw;
      // One retry only, and only when ballast was released; a second failure goes to the caller.
      CheckMachineDatabase(db, readOnly);
    }
  }
  std::unique_ptr<Machine> machine;
  try {
    machine.reset(new Machine(std::move(root), std::move(profile)));
    // Set after construction, so the constructor cannot depend on readOnly_.
    machine->readOnly_ = readOnly;
  } catch (const nlohmann::json::exception& e) {
    // A JSON value of an unexpected type that surfaces during construction is reported with the
    // file's name.
    throw std::runtime_error(file + ": " + e.what());
  }
  HostProgramsOf(machine->Profile());  // a misspelt WINSIM_HOST_PROGRAMS is refused before any use
  return machine;
}

bool Machine::IsNT() const {
  return profile_.value("platform", std::string("nt")) == "nt";
}

unsigned Machine::WindowsVersion() const {
  const auto& v = profile_.value("version", nlohmann::json::object());
  // Version 4.10 gives 4 * 256 + 10 = 1034; a profile without a version gives 4.0, which is 1024.
  return v.value("major", 4u) * 256 + v.value("minor", 0u);
}

unsigned Machine::BuildNumber() const {
  return profile_.value("version", nlohmann::json::object()).value("build", 0u);
}

bool Machine::IsAdmin() const {
  return profile_.value("admin", true);
}

std::string Machine::WindowsDir() const {
  return Utf8ToAnsi(profile_.value("windows", std::string(IsNT() ? "C:\\WINNT" : "C:\\WINDOWS")));
}

std::string Machine::SystemDir() const {
  // The default goes back to UTF-8 because value() works on the profile's encoding; the outer call
  // then converts either result to ANSI.
  return Utf8ToAnsi(profile_.value("system", AnsiToUtf8(WindowsDir()) + "\\SYSTEM"));
}

std::string Machine::UserName() const {
  return Utf8ToAnsi(profile_.value("user", std::string("Administrator")));
}

int Machine::TimeZoneBias() const {
  // Looked up in place, without a copy of the time zone's object: every file time converted
  // between local time and UTC asks for it.
  const auto timezone = profile_.find("timezone");
  // The default of -480 minutes is UTC+8: 12:00 local time is 04:00 UTC.
  return timezone == profile_.end() ? -480 : timezone->value("bias", -480);
}

bool Machine::ProgramManagerRuns() const {
  return profile_.value("progman", true);
}

Drive* Machine::FindDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 0x20);
  for (auto& d : drives_) {
    if (d.letter != letter) continue;
    // Safe inside the loop, because the refresh neither adds nor removes drives and so leaves d
    // valid.
    if (d.type == DRIVE_REMOVABLE) RefreshMedia();
    return &d;
  }
  return nullptr;
}

Drive* Machine::AddRunDrive(const std::string& hostFolder) {
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (FindDrive(letter)) continue;
    Drive d;
    d.letter = letter;
    d.type = DRIVE_CDROM;
    d.host = hostFolder;
    d.fileSystem = "CDFS";
    // The letter makes the serial differ between run drives: D: gets 0x5E700044.
    d.serial = 0x5E700000u + static_cast<DWORD>(letter);
    d.runMapped = true;
    // Appending may move the vector's elements, so Drive pointers and references obtained earlier
    // must not be used after this call.
    drives_.push_back(d);
    return &drives_.back();
  }
  return nullptr;
}

void Machine::SaveDrives() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& d : drives_)
    if (!d.runMapped) list.push_back(DriveToJson(d, root_));
  profile_["drives"] = list;
  // Written beside the profile and then renamed over it, so another process reading machine.json
  // finds the old text or the new one, whole.
  std::string tmp = ProfilePath() + ".new";
  if (host::WriteFile(tmp, profile_.dump(2) + "\n") != 0)
    throw std::runtime_error("cannot write " + tmp);
  if (host::Rename(tmp, ProfilePath()) != 0)
    throw std::runtime_error("cannot replace " + ProfilePath());
}

FileTable& Machine::Files() {
  return *SharedFiles();
}

void Machine::RequireWritable() const {
  if (readOnly_) throw std::runtime_error(root_ + ": the machine is read-only");
}

// Holders of the shared pointer keep the table alive even after the machine is gone, unlike
// callers of Files, who get a plain reference.
std::shared_ptr<FileTable> Machine::SharedFiles() {
  if (files_) return files_;
  auto files = std::make_shared<FileTable>(StateDir() + "/files.db", root_, readOnly_);
  for (const Drive& d : drives_)
    if (!d.host.empty() && d.type != DRIVE_CDROM) files->ProbeFolder(d.host);
  for (const Share& s : shares_)
    files->ProbeFolder(s.host);
  // Must follow the probes, which tell the table which folders hold extended attributes.
  files->MoveDatabaseRows();
  // Stored last: if a step above throws, the next call starts again with a fresh table instead of
  // a half-prepared one.
  files_ = files;
  return files_;
}

Machine& CurrentMachine() {
  if (!Current()) throw std::logic_error("no emulated machine is open");
  return *Current();
}

bool HasCurrentMachine() {
  return Current() != nullptr;
}

void SetCurrentMachine(std::unique_ptr<Machine> machine) {
  // The former machine is destroyed here, so references from CurrentMachine() and pointers to its
  // drives end with it.
  Current() = std::move(machine);
}

std::unique_ptr<Machine> ExchangeCurrentMachine(std::unique_ptr<Machine> machine) {
  // After the swap the parameter holds the former machine, which lives on with the caller and can
  // be set again later.
  std::swap(Current(), machine);
  return machine;
}

}  // namespace win
