/*
 * Prints the state of the current machine as one text in three sections: files, registry and
 * state. MachineSnapshot writes the section headings into a string stream and hands the same
 * stream to the recursive walkers WalkFolder, WalkKey and WalkState, which append their lines to
 * it. Registry values and subkeys are sorted here before printing, while folder entries come out
 * in the order ListFolder gives them. A drive folder or registry key that cannot be read gets an
 * "unreadable" line, and the walk goes on with the next one.
 */
#include "platform/winsim/snapshot.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/filetable.h"
#include "platform/machine/installjournal.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

// The digest of a file's bytes ("unreadable" when reading fails midway; a file that cannot be
// opened counts as empty).
std::string Sha256(const std::string& path) {
  host::File in;
  const bool open = in.Open(path, host::OpenMode()) == 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 16);
  bool unreadable = false;
  // The condition only tests whether the file opened; the loop ends through its breaks, on a read
  // error or on a read of 0 bytes, the end of the file.
  for (std::size_t n = 0; open;) {
    if (in.Read(buffer.data(), buffer.size(), n) != 0) {
      unreadable = true;
      break;
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), n);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  std::string hex;
  // Two hex digits and the NUL that snprintf adds.
  char byte[3];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return unreadable ? "unreadable" : hex;
}

// Five fixed columns with a dash for each clear bit: a read-only file with the archive bit gives
// "-R--A". Other attribute bits do not show.
std::string AttributeLetters(DWORD a) {
  std::string s = "-----";
  if (a & FILE_ATTRIBUTE_DIRECTORY) s[0] = 'D';
  if (a & FILE_ATTRIBUTE_READONLY) s[1] = 'R';
  if (a & FILE_ATTRIBUTE_HIDDEN) s[2] = 'H';
  if (a & FILE_ATTRIBUTE_SYSTEM) s[3] = 'S';
  if (a & FILE_ATTRIBUTE_ARCHIVE) s[4] = 'A';
  return s;
}

std::string TimeText(const timespec& ts) {
  FILETIME ft = UnixToFileTime(ts);
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) return "?";
  char text[64];
  // A FILETIME counts 100-nanosecond ticks, so the ticks modulo 10,000,000 are the part below a
  // second; half a second prints as ".5000000".
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%07lld", st.wYear, st.wMonth,
                st.wDay, st.wHour, st.wMinute, st.wSecond,
                static_cast<long long>(FileTimeToTicks(ft) % 10000000));
  return text;
}

// Lists a host folder tree below a Windows root, in name order.
void WalkFolder(FileTable& table, bool cdrom, const std::string& host, const std::string& win,
                std::ostringstream& out) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(host, entries)) {
    out << win << " unreadable\n";
    return;
  }
  for (const auto& e : entries) {
    std::string path = host + "/" + e.hostName;
    std::string name = win + "\\" + e.hostName;
    host::FileStatus status;
    // The status is that of the link itself: a link is printed with its target and not followed,
    // so a link to a parent folder cannot make the walk endless. An entry without a status is left
    // out.
    if (host::LinkStatus(path, status) != 0) continue;
    if (status.IsLink()) {
      std::string target;
      host::ReadLink(path, target);
      out << name << " link -> " << target << "\n";
      continue;
    }
    // Without an entry in the file table a file counts as having the archive bit and a folder as
    // having no bits.
    DWORD stored =
        table.Attributes(table.Key(path)).value_or(status.IsFolder() ? 0 : FILE_ATTRIBUTE_ARCHIVE);
    if (cdrom) stored |= FILE_ATTRIBUTE_READONLY;
    if (status.IsFolder()) {
      out << name << "\\ " << AttributeLetters(stored | FILE_ATTRIBUTE_DIRECTORY) << "\n";
      WalkFolder(table, cdrom, path, name, out);
    } else {
      out << name << " " << AttributeLetters(stored) << " " << status.size << " "
          << TimeText(status.writeTime) << " " << Sha256(path) << "\n";
    }
  }
}

// Writes the type and then the data in a notation that suits it. A REG_DWORD whose data is not 4
// bytes long falls through to the last branch and prints as "type4 hex:" with its bytes, so its
// odd length stays visible.
std::string ValueText(DWORD type, const std::vector<BYTE>& data) {
  auto text = [](const std::string& ansi) {
    return nlohmann::json(AnsiToUtf8(ansi)).dump();  // quoted, escaped
  };
  std::string raw(data.begin(), data.end());
  std::ostringstream out;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    out << (type == REG_SZ ? "sz " : "expand_sz ") << text(raw.substr(0, raw.find('\0')));
  } else if (type == REG_DWORD && data.size() == 4) {
    char hex[16];
    // The lowest byte comes first: 01 02 00 00 gives 0x00000201. The top byte becomes unsigned
    // before the shift, as 0x80 or more shifted by 24 does not fit an int.
    std::snprintf(hex, sizeof hex, "0x%08x",
                  data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24);
    out << "dword " << hex;
  } else if (type == REG_MULTI_SZ) {
    out << "multi_sz";
    size_t start = 0;
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      // An empty string ends the list: "a", NUL, "b", NUL, NUL prints "a" "b". A last string
      // without its NUL is still printed, since its end was set to the end of the data.
      if (end == start) break;
      out << " " << text(raw.substr(start, end - start));
      start = end + 1;
    }
  } else {
    // The bytes of a binary value, and of every other type, which is named by its number.
    if (type == REG_BINARY)
      out << "binary hex:";
    else
      out << "type" << type << " hex:";
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
      std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
      out << byte;
    }
  }
  return out.str();
}

// Prints the key, its values and then its subkeys, depth first. The caller keeps ownership of key;
// only the subkeys opened here are closed here.
void WalkKey(HKEY key, const std::string& path, std::ostringstream& out) {
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                       &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS) {
    out << "[" << path << "] unreadable\n";
    return;
  }
  out << "[" << AnsiToUtf8(path) << "]\n";
  std::vector<std::pair<std::string, std::string>> lines;
  for (DWORD i = 0; i < values; ++i) {
    // The longest name is reported without its terminating NUL, so the buffer needs extra room.
    // Buffers and sizes are made anew for each value because RegEnumValueA overwrites the sizes
    // with the lengths it returned.
    std::vector<char> name(maxName + 2);
    std::vector<BYTE> data(maxData + 2);
    DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) !=
        ERROR_SUCCESS)
      break;
    data.resize(dataSize);
    std::string n(name.data(), nameSize);
    // The default value has an empty name and prints as a bare @; a value really named "@" prints
    // in quotes, so the two stay distinct.
    lines.emplace_back(n, (n.empty() ? std::string("@") : nlohmann::json(AnsiToUtf8(n)).dump()) +
                              " = " + ValueText(type, data));
  }
  // Pairs sort by the raw name first, which makes the output independent of the order of
  // enumeration.
  std::sort(lines.begin(), lines.end());
  for (const auto& l : lines)
    out << "  " << l.second << "\n";
  std::vector<std::string> children;
  for (DWORD i = 0; i < subKeys; ++i) {
    std::vector<char> name(maxSubKey + 2);
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    children.emplace_back(name.data(), nameSize);
  }
  std::sort(children.begin(), children.end());
  for (const auto& child : children) {
    HKEY sub = 0;
    if (RegOpenKeyExA(key, child, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
      out << "[" << AnsiToUtf8(path + "\\" + child) << "] unreadable\n";
      continue;
    }
    WalkKey(sub, path + "\\" + child, out);
    RegCloseKey(sub);
  }
}

// rel is the path below the state folder, with "/" between names and empty at the top. A folder
// that cannot be listed adds nothing.
void WalkState(const std::string& host, const std::string& rel, std::ostringstream& out) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(host, entries)) return;
  for (const auto& e : entries) {
    std::string path = host + "/" + e.hostName;
    std::string name = rel.empty() ? e.hostName : rel + "/" + e.hostName;
    if (e.isDir) {
      WalkState(path, name, out);
      continue;
    }
    if (!IsSnapshotStateFile(name)) continue;
    std::string content;
    host::ReadFile(path, content);
    out << "state/" << name << ":\n";
    // With false as third argument, bad JSON gives a discarded value instead of an exception; such
    // a file is then printed as text, or as a digest if it holds a NUL.
    nlohmann::json j = nlohmann::json::parse(content, nullptr, false);
    if (!j.is_discarded()) {
      out << j.dump(2) << "\n";  // objects print with sorted keys
    } else if (content.find('\0') == std::string::npos) {
      out << content << (content.empty() || content.back() == '\n' ? "" : "\n");
    } else {
      out << "sha256 " << Sha256(path) << "\n";
    }
  }
}

}  // namespace

bool IsSnapshotStateFile(const std::string& rel) {
  // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
  std::string base = rel.substr(rel.rfind('/') + 1);
  if (base.compare(0, 8, "files.db") == 0 || base == "openfiles" || base == "ballast") return false;
  // The installation lock and journal: a pending journal is one line of its own.
  if (rel == "install.lock" || rel == "install.journal") return false;
  return !(base.size() >= 4 && base.compare(base.size() - 4, 4, ".log") == 0);
}

std::string MachineSnapshot() {
  Machine& m = CurrentMachine();
  std::ostringstream out;
  out << "# machine " << m.Profile().value("profile", std::string("?")) << "\n";
  out << "# files\n";
  FileTable& table = m.Files();
  for (const auto& d : m.Drives()) {
    if (d.runMapped) continue;
    out << d.Root() << " " << DriveTypeName(d.type);
    if (!d.unc.empty()) out << " " << AnsiToUtf8(d.unc);
    if (d.host.empty()) {
      out << " no medium\n";
      continue;
    }
    out << "\n";
    if (d.type == DRIVE_REMOTE) continue;  // listed with its share
    WalkFolder(table, d.type == DRIVE_CDROM, d.host, std::string(1, d.letter) + ":", out);
  }
  for (const auto& s : m.Shares()) {
    out << AnsiToUtf8(s.unc) << "\n";
    WalkFolder(table, false, s.host, AnsiToUtf8(s.unc), out);
  }
  out << "# registry\n";
  // The order of the roots is fixed here and is part of the text that gets compared.
  for (const auto& [root, name] : std::initializer_list<std::pair<HKEY, const char*>>{
           {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
           {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
           {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
           {HKEY_USERS, "HKEY_USERS"}})
    WalkKey(root, name, out);
  out << "# state\n";
  // Only the product: two machines interrupted alike print alike.
  JournalHeader pending;
  if (InterruptedInstallPending(pending))
    out << "interrupted installation pending: " << AnsiToUtf8(pending.Product) << "\n";
  WalkState(m.StateDir(), "", out);
  return out.str();
}

}  // namespace win
