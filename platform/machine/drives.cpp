/*
 * Turns the "drives" and "shares" arrays of the profile into Drive and Share values, and a Drive
 * back into JSON. Parsing checks the letter and type, makes host folders absolute and converts
 * labels and share names from UTF-8 to the ANSI code page. DriveToJson undoes these steps, so an
 * entry it writes parses to the same drive, apart from runMapped, which it does not write.
 */
#include "platform/machine/drives.h"

#include <cctype>
#include <stdexcept>

#include "platform/base/codepage.h"

namespace win {

namespace {

struct TypeName {
  UINT type;
  const char* name;
};
// Both name lookups search this one table, so a type added here is known in both directions.
constexpr TypeName kTypeNames[] = {{DRIVE_REMOVABLE, "removable"},
                                   {DRIVE_FIXED, "fixed"},
                                   {DRIVE_REMOTE, "network"},
                                   {DRIVE_CDROM, "cdrom"},
                                   {DRIVE_RAMDISK, "ramdisk"}};

// With root "/m", "drives/c/" becomes "/m/drives/c", while "/mnt/x" is already absolute and stays.
// An empty value stays empty, since joining it to the root would turn a drive without a medium
// into the machine directory itself.
std::string HostFolder(const std::string& value, const std::string& root) {
  if (value.empty()) return value;
  std::string path = value[0] == '/' ? value : root + "/" + value;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The reverse of HostFolder for folders inside the machine directory. The slash is part of the
// comparison, so with root "/m" the folder "/m2/c" is not taken for one below it.
std::string RelativeHost(const std::string& host, const std::string& root) {
  if (host.compare(0, root.size() + 1, root + "/") == 0) return host.substr(root.size() + 1);
  return host;
}

}  // namespace

DWORD Drive::WriteError() const {
  return type == DRIVE_CDROM ? ERROR_ACCESS_DENIED : ERROR_WRITE_PROTECT;
}

const char* DriveTypeName(UINT type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  return "unknown";
}

UINT DriveTypeFromName(const std::string& name) {
  for (const auto& t : kTypeNames)
    if (name == t.name) return t.type;
  return DRIVE_UNKNOWN;
}

std::string DefaultFileSystem(UINT type, bool nt) {
  switch (type) {
    case DRIVE_CDROM:
      return "CDFS";
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
      return nt ? "NTFS" : "FAT";
    default:
      return "FAT";
  }
}

std::vector<Drive> ParseDrives(const nlohmann::json& profile, const std::string& root, bool nt) {
  std::vector<Drive> drives;
  for (const auto& j : profile.value("drives", nlohmann::json::array())) {
    Drive d;
    std::string letter = j.at("letter").get<std::string>();
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
      throw std::runtime_error("machine.json: bad drive letter \"" + letter + "\"");
    d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    d.type = DriveTypeFromName(j.value("type", std::string("fixed")));
    // A missing type has already become "fixed" above, so only a name that is not in the table
    // ends here.
    if (d.type == DRIVE_UNKNOWN)
      throw std::runtime_error("machine.json: drive " + letter + ": unknown type");
    d.host = HostFolder(j.value("host", std::string()), root);
    d.label = Utf8ToAnsi(j.value("label", std::string()));
    d.serial = j.value("serial", 0u);
    d.fileSystem = j.value("filesystem", DefaultFileSystem(d.type, nt));
    // An absent or null "free" leaves freeBytes unset, which DriveToJson writes back as null; a 0
    // is a real value.
    if (j.contains("free") && !j["free"].is_null()) d.freeBytes = j["free"].get<ULONGLONG>();
    d.unc = Utf8ToAnsi(j.value("unc", std::string()));
    d.writeProtected = j.value("writeprotected", false);
    // Letters are compared after the change to upper case, so "c" and "C" count as the same drive.
    for (const auto& other : drives)
      if (other.letter == d.letter)
        throw std::runtime_error("machine.json: drive " + letter + ": given twice");
    drives.push_back(d);
  }
  return drives;
}

std::vector<Share> ParseShares(const nlohmann::json& profile, const std::string& root) {
  std::vector<Share> shares;
  for (const auto& j : profile.value("shares", nlohmann::json::array())) {
    Share s;
    s.unc = Utf8ToAnsi(j.at("unc").get<std::string>());
    s.host = HostFolder(j.at("host").get<std::string>(), root);
    shares.push_back(s);
  }
  return shares;
}

nlohmann::json DriveToJson(const Drive& d, const std::string& root) {
  nlohmann::json j;
  j["letter"] = std::string(1, d.letter);
  j["type"] = DriveTypeName(d.type);
  j["host"] = RelativeHost(d.host, root);
  j["label"] = AnsiToUtf8(d.label);
  j["serial"] = d.serial;
  j["filesystem"] = d.fileSystem;
  j["free"] = d.freeBytes ? nlohmann::json(*d.freeBytes) : nlohmann::json(nullptr);
  // These keys are written only when set, as ParseDrives falls back to the same defaults without
  // them.
  if (!d.unc.empty()) j["unc"] = AnsiToUtf8(d.unc);
  if (d.writeProtected) j["writeprotected"] = true;
  return j;
}

}  // namespace win
