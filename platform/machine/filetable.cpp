/*
 * Finds and keeps the attributes and creation time of each file, either in an extended attribute
 * on the file or in the database. ProbeFolder records which folders support extended attributes,
 * and later calls choose the place by the nearest probed folder; a host answer of ENOTSUP also
 * leads to the database. Keys are paths relative to the machine root. MoveDatabaseRows carries
 * database rows over to the files, and databaseRows_ tells reads whether some may remain. Locked
 * wraps an action in the open-file table's lock and one database transaction.
 */
#include "platform/machine/filetable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "platform/host/xattr.h"

namespace win {

namespace {

std::string FolderOf(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// The folder of the table's files, made when missing on a machine that can be written.
std::string StateFolder(const std::string& dbPath, bool readOnly) {
  const std::string dir = FolderOf(dbPath);
  if (!readOnly) host::MakeFolder(dir);
  return dir;
}

DWORD ErrorOfErrno(int error) {
  switch (error) {
    // An exhausted quota is reported like a full disk, since the write lacks space either way.
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// The character after the prefix must be a slash or the end: "/m/cd/x" starts with "/m/c" but is
// not below it.
bool Below(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

FileTable::FileTable(const std::string& dbPath, const std::string& machineRoot, bool readOnly)
    : root_(machineRoot),
      readOnly_(readOnly),
      database_(dbPath, StateFolder(dbPath, readOnly), readOnly),
      opens_(FolderOf(dbPath) + "/openfiles", readOnly) {}

FileTable::~FileTable() = default;

// With root "/m", "/m/drives/c/a" gives "drives/c/a". A path outside the root stays absolute, and
// its leading slash is how HostOf tells the two kinds apart.
std::string FileTable::Key(const std::string& hostPath) const {
  if (hostPath.compare(0, root_.size() + 1, root_ + "/") == 0)
    return hostPath.substr(root_.size() + 1);
  return hostPath;
}

std::string FileTable::HostOf(const std::string& key) const {
  return !key.empty() && key[0] == '/' ? key : root_ + "/" + key;
}

void FileTable::ProbeFolder(const std::string& hostFolder) {
  if (hostFolder.empty()) return;
  // The answer is kept, so the host is asked once for each probed folder and not for each file.
  folders_.emplace_back(hostFolder, host::HoldsExtendedAttributes(hostFolder));
}

const std::pair<std::string, bool>* FileTable::FolderOfPath(const std::string& host) const {
  const std::pair<std::string, bool>* best = nullptr;
  // The longest matching folder wins, so a probed folder inside another one decides for its own
  // files even if the two lie on different file systems.
  for (const auto& folder : folders_)
    if (Below(host, folder.first) && (!best || folder.first.size() > best->first.size()))
      best = &folder;
  return best;
}

// False for a path under no probed folder as well: such a path is first tried with extended
// attributes.
bool FileTable::InDatabase(const std::string& host) const {
  const auto* folder = FolderOfPath(host);
  return folder && !folder->second;
}

bool FileTable::MayBeInDatabase(const std::string& host) {
  if (databaseRows_ || InDatabase(host)) return true;
  return !FolderOfPath(host) && database_.Exists();  // never probed: its rows may be there
}

namespace {

// Attributes 0x21 with creation 5 give "a=21 c=5", the first in hexadecimal and the second in
// decimal. With neither set the result is empty, which WriteAttribute takes as a request to remove
// the attribute.
std::string EncodeState(const std::optional<DWORD>& attributes,
                        const std::optional<std::int64_t>& creation) {
  char text[64];
  std::string value;
  if (attributes) {
    std::snprintf(text, sizeof text, "a=%x", static_cast<unsigned>(*attributes));
    value = text;
  }
  if (creation) {
    std::snprintf(text, sizeof text, "%sc=%lld", value.empty() ? "" : " ",
                  static_cast<long long>(*creation));
    value += text;
  }
  return value;
}

// A value this program did not write (or a damaged one) holds nothing it can use.
void DecodeState(const std::string& value, std::optional<DWORD>& attributes,
                 std::optional<std::int64_t>& creation) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    std::size_t end = value.find(' ', pos);
    if (end == std::string::npos) end = value.size();
    const std::string field = value.substr(pos, end - pos);
    if (field.size() > 2 && field[1] == '=') {
      const std::string number = field.substr(2);
      char* stop = nullptr;
      // strtoul and strtoll report overflow only through errno and never clear it, so an old value
      // would make a good number look bad.
      errno = 0;
      if (field[0] == 'a') {
        const unsigned long v = std::strtoul(number.c_str(), &stop, 16);
        // unsigned long has 64 bits on many hosts, so a number too big for a DWORD can parse
        // without an error and must be refused here.
        if (*stop == 0 && errno == 0 && v <= 0xFFFFFFFFul) attributes = static_cast<DWORD>(v);
      } else if (field[0] == 'c') {
        const long long v = std::strtoll(number.c_str(), &stop, 10);
        if (*stop == 0 && errno == 0) creation = v;
      }
    }
    pos = end + 1;
  }
}

}  // namespace

// False means only that the file system has no extended attributes, which sends the caller to the
// database. Any other failure counts as nothing kept.
bool FileTable::ReadAttribute(const std::string& host, State& state) const {
  std::string value;
  const int error = host::GetExtendedAttribute(host, kStateAttribute, value);
  if (error == ENOTSUP) return false;
  if (error == 0) DecodeState(value, state.attributes, state.creation);
  return true;  // ENODATA, or a file that is not there: nothing kept
}

// Replaces the whole stored value, so the caller must pass both fields. True means the file holds
// the state now; false means it cannot, and the caller must use the database.
bool FileTable::WriteAttribute(const std::string& host, const State& state) {
  if (readOnly_) throw FileStateError(host + ": the machine is read-only", ERROR_ACCESS_DENIED);
  const std::string value = EncodeState(state.attributes, state.creation);
  const int error = value.empty() ? host::RemoveExtendedAttribute(host, kStateAttribute)
                                  : host::SetExtendedAttribute(host, kStateAttribute, value);
  if (error == ENOTSUP) return false;
  // Removing an attribute that was not there is no failure: the file already holds nothing.
  if (error != 0 && !(value.empty() && error == ENODATA))
    throw FileStateError(
        host + ": the file's attributes cannot be kept (" + std::strerror(error) + ")",
        ErrorOfErrno(error));
  return true;
}

FileTable::State FileTable::Read(const std::string& key) {
  const std::string host = HostOf(key);
  State state;
  // An empty attribute settles the matter only when no rows are left over. While databaseRows_ is
  // set, a file without a stored value may still have its state in the database, so the lookup
  // goes on there.
  if (!InDatabase(host) && ReadAttribute(host, state) &&
      (state.attributes || state.creation || !databaseRows_))
    return state;
  if (auto row = database_.Find(key)) {
    state.attributes = row->attributes;
    state.creation = row->creation;
  }
  return state;
}

std::optional<DWORD> FileTable::Attributes(const std::string& key) {
  return Read(key).attributes;
}

std::optional<std::int64_t> FileTable::Creation(const std::string& key) {
  return Read(key).creation;
}

void FileTable::SetAttributes(const std::string& key, DWORD attributes) {
  const std::string host = HostOf(key);
  // Both fields share one attribute value, so the creation time is read first and written back
  // with the new attributes; otherwise it would be lost.
  State state = Read(key);
  state.attributes = attributes;
  if (InDatabase(host) || !WriteAttribute(host, state)) database_.SetAttributes(key, attributes);
}

void FileTable::SetCreation(const std::string& key, std::int64_t filetime) {
  const std::string host = HostOf(key);
  State state = Read(key);
  state.creation = filetime;
  if (InDatabase(host) || !WriteAttribute(host, state)) database_.SetCreation(key, filetime);
}

void FileTable::SetNew(const std::string& key, std::optional<DWORD> attributes,
                       std::optional<std::int64_t> creation) {
  const std::string host = HostOf(key);
  // Starts from an empty state instead of Read, so a new file takes over nothing from an earlier
  // file of the same name.
  State state;
  state.attributes = attributes;
  state.creation = creation;
  if (!InDatabase(host) && WriteAttribute(host, state)) return;
  // The setters below each update one column, so without this the other column of an old row would
  // live on.
  if (database_.Exists()) database_.Drop(key);  // nothing of a former file of its name stays
  if (attributes) database_.SetAttributes(key, *attributes);
  if (creation) database_.SetCreation(key, *creation);
}

void FileTable::Forget(const std::string& key) {
  // Rows are kept only for paths without extended attributes, and those left from before:
  // with neither, deleting writes nothing at all.
  if (MayBeInDatabase(HostOf(key))) database_.Forget(key);
}

void FileTable::Rename(const std::string& from, const std::string& to) {
  Locked([&] {
    // Extended attributes move with the file itself, so only rows need renaming. The target counts
    // too: rows left under its name must be cleared even when the source has none.
    if (MayBeInDatabase(HostOf(from)) || MayBeInDatabase(HostOf(to))) database_.Rename(from, to);
    opens_.Rename(from, to);
  });
}

void FileTable::CopyState(const std::string& from, const std::string& to) {
  const State state = Read(from);
  // When the source has nothing kept, the target is left as it is.
  if (state.attributes || state.creation) SetNew(to, state.attributes, state.creation);
}

void FileTable::MoveDatabaseRows() {
  if (readOnly_ || !database_.Exists()) {
    // Rows cannot be moved on a read-only machine, so if there is a database, reads must keep
    // looking in it.
    databaseRows_ = database_.Exists();
    return;
  }
  try {
    Locked([&] {
      bool left = false;
      for (const FileDatabase::Row& row : database_.All()) {
        const std::string host = HostOf(row.key);
        if (InDatabase(host)) continue;  // a drive without attributes: the row's own place
        host::FileStatus status;
        if (host::LinkStatus(host, status) != 0) {
          database_.Forget(row.key);  // a row of a file that is gone
          continue;
        }
        State state;
        if (!ReadAttribute(host, state)) {
          left = true;
          continue;
        }
        // Values already on the file win; the row only fills the gaps.
        if (!state.attributes) state.attributes = row.attributes;
        if (!state.creation) state.creation = row.creation;
        try {
          if (!WriteAttribute(host, state)) {
            left = true;
            continue;
          }
        } catch (const FileStateError&) {
          // One file that refuses the write does not stop the rest: its row stays, and
          // databaseRows_ will keep reads looking there.
          left = true;
          continue;
        }
        // The deletion is only gathered here and takes effect at the commit, after the file has
        // its value. A stop in between leaves the state in both places, never in neither.
        database_.Drop(row.key);
      }
      databaseRows_ = left;
    });
  } catch (const FileStateError&) {
    databaseRows_ = true;  // the rows stay where they are and are read from there
  }
}

std::int64_t FileTable::Acquire(const std::string& key, DWORD access, DWORD share) {
  return opens_.Acquire(key, access, share);
}

void FileTable::Release(std::int64_t id) {
  opens_.Release(id);
}

bool FileTable::AnyOpenBelow(const std::string& key) {
  return opens_.AnyOpenBelow(key);
}

void FileTable::Locked(const std::function<void()>& action) {
  opens_.Lock();
  database_.Gather();
  try {
    action();
    // The commit comes before the unlock, so the changes are in the database by the time the lock
    // is given up.
    database_.Commit();
  } catch (...) {
    // A failed Commit lands here too. The exception goes on to the caller, but the lock is
    // released first, as nothing else would release it.
    database_.Discard();
    opens_.Unlock();
    throw;
  }
  opens_.Unlock();
}

}  // namespace win
