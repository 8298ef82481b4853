// Automatic directory entries for the folders of file entries.
#include "programs/mksetup/autodirs.h"

#include <set>
#include <string>
#include <tuple>

#include "platform/base/charwalk.h"

namespace mksetup {

namespace {

// ASCII letters in upper case; the second byte of a double-byte character is no letter.
std::string Upper(std::string text) {
  for (std::size_t i = 0; i < text.size(); i = win::NextChar936(text, i))
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  return text;
}

// The folder part of a destination, without its trailing "\"; "" when there is none worth
// an entry of its own.
std::string FolderOf(const std::string& dest) {
  const std::size_t slash = win::FindLastCharOf936(dest, "\\");
  if (slash == std::string::npos || slash == 0) return "";
  std::string folder = dest.substr(0, slash);
  const bool bareConstant =
      folder.front() == '{' && folder.back() == '}' && folder.find('}') == folder.size() - 1;
  const bool driveRoot = folder.size() == 2 && folder[1] == ':';
  return bareConstant || driveRoot ? "" : folder;
}

}  // namespace

std::size_t AddAutomaticDirEntries(TSetupContents& data) {
  using TKey = std::tuple<std::string, std::uint32_t, std::uint32_t>;
  std::set<std::string> named;
  for (const TDirItem& dir : data.Dirs)
    named.insert(Upper(dir.DirName));
  std::set<TKey> added;
  std::size_t count = 0;
  for (const TFileItem& file : data.Files) {
    if (file.Flags & fxUninstallProgram) continue;
    const std::string folder = FolderOf(file.DestName);
    if (folder.empty() || named.count(Upper(folder))) continue;
    // A folder used on different Windows versions gets an entry for each range.
    if (!added.insert(TKey{Upper(folder), file.MinVersion, file.BeforeVersion}).second) continue;
    TDirItem dir;
    dir.DirName = folder;
    dir.MinVersion = file.MinVersion;
    dir.BeforeVersion = file.BeforeVersion;
    data.Dirs.push_back(dir);
    ++count;
  }
  return count;
}

}  // namespace mksetup
