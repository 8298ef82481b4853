// The wizard's input checks. Texts are walked by characters of code page 936: a
// double-byte character whose second byte is "\", "|", "[" or "]" is part of a name, never a
// separator or a forbidden character.
#include "ui/wizardchecks.h"

#include <vector>

#include "common/ansichars.h"
#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/platformfunc.h"
#include "platform/kernel32/volumes.h"
#include "setup/state.h"
#include "ui/messages.h"

namespace {

using TChars = std::vector<std::string>;

// Leading and trailing spaces and control characters go (a double-byte character's bytes
// are all above 0x20, so none is cut).
std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

bool IsBackslash(const std::string& c) {
  return IsChar(c, '\\');
}

bool HasDoubledBackslash(const TChars& chars) {
  for (std::size_t i = 1; i < chars.size(); ++i)
    if (IsBackslash(chars[i - 1]) && IsBackslash(chars[i])) return true;
  return false;
}

// One trailing backslash character removed, if there is one.
void StripPathSepChar(TChars& chars) {
  if (!chars.empty() && IsBackslash(chars.back())) chars.pop_back();
}

// Whether a character from index `from` on is a single byte of the set.
bool HasCharOf(const TChars& chars, std::size_t from, const std::string& set) {
  for (std::size_t i = from; i < chars.size(); ++i)
    if (chars[i].size() == 1 && set.find(chars[i][0]) != std::string::npos) return true;
  return false;
}

void ShowError(const std::string& text) {
  ShowMessageBox(text, "", mkExclamation, MB_OK);
}

}  // namespace

std::string DirectoryForbiddenChars(bool newShell) {
  return newShell ? "/:*?\"<>|" : "/:*?\"<>|,()[]";
}

std::string GroupForbiddenChars(bool newShell) {
  // The new shell allows the backslash: a group may name a nested folder.
  return newShell ? "/:*?\"<>|," : "\\/:*?\"<>|,";
}

std::string SpacedCharList(const std::string& set) {
  std::string list;
  for (char c : set) {
    if (c == ' ') continue;
    if (!list.empty()) list += ' ';
    list += c;
  }
  return list;
}

bool GetDriveFreeSpace(char drive, std::uint64_t& freeBytes) {
  const std::string root = std::string(1, drive) + ":\\";
  win::DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!win::GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                              &totalClusters))
    return false;
  // Each factor fits 32 bits; the product of three can exceed 64 bits only in theory, so the
  // first two are multiplied in 64 bits and the result saturates instead of wrapping.
  const std::uint64_t clusterBytes = std::uint64_t(bytesPerSector) * sectorsPerCluster;
  if (clusterBytes != 0 && freeClusters > UINT64_MAX / clusterBytes)
    freeBytes = UINT64_MAX;
  else
    freeBytes = clusterBytes * freeClusters;
  return true;
}

bool ValidateDirectory(forms::TEdit& dirEdit) {
  const TSetupState& state = SetupState();
  dirEdit.SetText(Trim(dirEdit.Text()));
  TChars d = SplitChars936(dirEdit.Text());

  if (HasDoubledBackslash(d)) {
    ShowError(UiMessage(msgDirUNC));
    return false;
  }
  if (d.size() < 4 || !IsChar(d[1], ':') || !IsBackslash(d[2])) {
    ShowError(UiMessage(msgDirFullPath));
    return false;
  }
  const std::string forbidden = DirectoryForbiddenChars(HasNewShell());
  if (HasCharOf(d, 3, forbidden)) {
    ShowError(FormatMessageText(UiMessage(msgDirBadChars), {SpacedCharList(forbidden)}));
    return false;
  }
  char drive = d[0].size() == 1 ? d[0][0] : 0;
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  std::uint64_t freeBytes = 0;
  if (drive < 'A' || drive > 'Z' || !GetDriveFreeSpace(drive, freeBytes)) {
    ShowError(UiMessage(msgDirBadDrive));
    return false;
  }

  StripPathSepChar(d);
  const std::string dir = JoinChars936(d);
  dirEdit.SetText(dir);

  // TotalSize is a 32-bit count of bytes, taken as unsigned; the KB figures are 64-bit.
  const std::uint64_t total = static_cast<std::uint32_t>(state.TotalSize);
  if (total > freeBytes &&
      ShowMessageBoxFmt(
          UiMessage(msgDiskSpaceText),
          {static_cast<long long>(total / 1024), static_cast<long long>(freeBytes / 1024)},
          UiMessage(msgDiskSpaceCaption), mkQuestion, MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return false;

  // The attribute query drops one trailing backslash byte, which could be the second byte
  // of the last character; with a backslash appended it drops exactly that one.
  if ((state.SetupHeader.Options & hoNoExistingDirQuestion) == 0 && IsExistingDir(dir + "\\"))
    return ShowMessageBoxFmt(UiMessage(msgDirExistsText), {dir}, UiMessage(msgDirExistsCaption),
                             mkQuestion, MB_YESNO) == IDYES;
  return true;
}

bool ValidateGroupName(forms::TEdit& groupEdit, bool noIconsChecked) {
  if (noIconsChecked) return true;
  TChars g = SplitChars936(Trim(groupEdit.Text()));
  // Runs of backslashes shrink to one; a second byte that is 0x5C is no backslash.
  for (std::size_t i = 1; i < g.size();) {
    if (IsBackslash(g[i - 1]) && IsBackslash(g[i]))
      g.erase(g.begin() + (i - 1));
    else
      ++i;
  }
  if (!g.empty() && IsBackslash(g.front())) g.erase(g.begin());
  StripPathSepChar(g);
  groupEdit.SetText(JoinChars936(g));

  if (g.empty()) {
    ShowError(UiMessage(msgGroupEmpty));
    return false;
  }
  const std::string forbidden = GroupForbiddenChars(HasNewShell());
  if (HasCharOf(g, 0, forbidden)) {
    ShowError(FormatMessageText(UiMessage(msgGroupBadChars), {SpacedCharList(forbidden)}));
    return false;
  }
  return true;
}
