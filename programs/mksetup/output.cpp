// Writes a built package into an output folder, all files or none.
#include "programs/mksetup/output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "common/exception.h"

namespace mksetup {

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return "cannot " + what + " \"" + path + "\": " + std::strerror(errno);
}

void MakeDirs(const std::string& path) {
  if (path.empty()) return;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw Exception("\"" + path + "\" is not a folder");
    return;
  }
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    throw Exception(SystemError("create the folder", path));
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// True for SETUP.n (any case), n decimal: the names of setup data and slice files.
bool IsSetupFileName(const std::string& name) {
  if (name.size() < 7 || strncasecmp(name.c_str(), "SETUP.", 6) != 0) return false;
  for (size_t i = 6; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// True for DISKn (any case), n decimal: the folders of the disk layout.
bool IsDiskFolderName(const std::string& name) {
  if (name.size() < 5 || strncasecmp(name.c_str(), "DISK", 4) != 0) return false;
  for (size_t i = 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir))
    names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

void WriteTemporary(const std::string& path, const TOutputItem& item) {
  if (!item.LinkTarget.empty()) {
    if (symlink(item.LinkTarget.c_str(), path.c_str()) != 0)
      throw Exception(SystemError("create the link", path));
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception(SystemError("create", path));
  out.write(item.Bytes.data(), static_cast<std::streamsize>(item.Bytes.size()));
  out.close();
  if (!out) throw Exception(SystemError("write", path));
}

}  // namespace

std::string StartFolder(TLayout layout) {
  return layout == TLayout::DiskFolders ? "DISK1" : "";
}

std::vector<TOutputItem> PlanOutput(const TBuiltPackage& built, TLayout layout) {
  auto place = [layout](int n) {
    std::string name = "SETUP." + std::to_string(n);
    if (layout == TLayout::Flat) return name;
    return "DISK" + std::to_string(n == 0 ? 1 : n) + "/" + name;
  };
  std::vector<TOutputItem> items;
  items.push_back({place(0), built.SetupData, ""});
  for (size_t i = 0; i < built.Slices.size(); ++i)
    items.push_back({place(static_cast<int>(i + 1)), built.Slices[i], ""});
  return items;
}

void WriteOutput(const std::string& outDir, const std::vector<TOutputItem>& items) {
  std::vector<std::string> temporaries;
  std::vector<std::string> finals;
  const std::string suffix = ".mksetup-" + std::to_string(getpid()) + ".tmp";
  try {
    MakeDirs(outDir);
    for (const TOutputItem& item : items) {
      std::string final = outDir + "/" + item.RelPath;
      MakeDirs(DirOf(final));
      std::string temporary = final + suffix;
      std::remove(temporary.c_str());
      temporaries.push_back(temporary);
      WriteTemporary(temporary, item);
      finals.push_back(final);
    }
    for (size_t i = 0; i < finals.size(); ++i) {
      // A folder in the way is not replaced.
      struct stat st;
      if (lstat(finals[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw Exception("\"" + finals[i] + "\" is a folder");
    }
  } catch (...) {
    for (const std::string& t : temporaries)
      std::remove(t.c_str());
    throw;
  }
  for (size_t i = 0; i < finals.size(); ++i) {
    if (std::rename(temporaries[i].c_str(), finals[i].c_str()) != 0) {
      std::string reason = SystemError("replace", finals[i]);
      for (size_t j = i; j < temporaries.size(); ++j)
        std::remove(temporaries[j].c_str());
      throw Exception(reason);
    }
  }
  // Slice files of an earlier, bigger build would only confuse a reader of the folder; so would
  // the DISKn folders it had beyond the new last disk.
  std::set<std::string> written(finals.begin(), finals.end());
  std::set<std::string> folders;
  bool diskLayout = false;
  for (const std::string& f : finals) {
    folders.insert(DirOf(f));
    diskLayout = diskLayout || IsDiskFolderName(BaseName(DirOf(f)));
  }
  std::vector<std::string> staleDisks;
  if (diskLayout) {
    for (const std::string& name : FolderEntries(outDir)) {
      std::string path = outDir + "/" + name;
      if (IsDiskFolderName(name) && !folders.count(path)) {
        folders.insert(path);
        staleDisks.push_back(path);
      }
    }
  }
  for (const std::string& folder : folders)
    for (const std::string& name : FolderEntries(folder)) {
      std::string path = folder + "/" + name;
      if (IsSetupFileName(name) && !written.count(path)) std::remove(path.c_str());
    }
  for (const std::string& disk : staleDisks)
    rmdir(disk.c_str());  // only when now empty
}

TBuiltPackage WritePackage(const std::string& outDir, const TPackage& package,
                           const TBuildOptions& options, TLayout layout) {
  TBuiltPackage built = BuildPackage(package, options);
  WriteOutput(outDir, PlanOutput(built, layout));
  return built;
}

std::string FindSetupProgram() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw Exception("cannot find this program's own folder");
  self[n] = '\0';
  std::string program = DirOf(self) + "/setup";
  if (access(program.c_str(), X_OK) != 0)
    throw Exception("the setup program is not built: \"" + program + "\" is missing");
  return program;
}

}  // namespace mksetup
