// Host files and folders by path. Calls that can fail return 0 or the host's error number
// (errno).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/file.h"

namespace host {

// The status of the file a path names, following links; LinkStatus tells about a link itself.
int Status(const std::string& path, FileStatus& status);
int LinkStatus(const std::string& path, FileStatus& status);
// Whether the path names something (a link is followed).
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// Whether the path itself is a symbolic link.
bool IsLink(const std::string& path);
// Whether the file has a run bit the process may use.
bool IsExecutable(const std::string& path);

int MakeFolder(const std::string& path, unsigned permissions = 0777);
// Makes every missing folder of an absolute path, parents first. On failure (other than an
// existing folder) stops, and failedPart (may be null) gets the folder that could not be made.
int MakeFolders(const std::string& path, std::string* failedPart = nullptr);
int RemoveFolder(const std::string& path);
int RemoveFile(const std::string& path);
// Removes a folder tree, links removed and never followed; what cannot be removed stays.
void RemoveTree(const std::string& path);
int Rename(const std::string& from, const std::string& to);
int SetTimes(const std::string& path, const timespec& access, const timespec& write);

// The path with every link, "." and ".." resolved; the object must exist.
int RealPath(const std::string& path, std::string& real);
int ReadLink(const std::string& path, std::string& target);
// The names in a folder, without "." and "..", in the host's order.
int ListFolder(const std::string& path, std::vector<std::string>& names);
// The size and the free space (for the process's user) of the file system holding the path.
int FreeSpace(const std::string& path, std::uint64_t& total, std::uint64_t& free);
// Makes a file of the given size whose blocks are taken now (posix_fallocate), so that
// removing it later gives the space back; a file that cannot be made whole is removed again.
int ReserveFile(const std::string& path, std::uint64_t bytes);
// Whether nothing may be written in the folder: its file system is mounted read-only, the
// process may not write there, or no one has the right to (a `chmod a-w` copy, which even
// the superuser is meant to leave alone).
bool FolderIsReadOnly(const std::string& path);
// The process's current folder; "" when it cannot be told.
std::string CurrentFolder();

// A whole file's bytes.
int ReadFile(const std::string& path, std::string& content);
// The file's first line, without its line end ("" for an empty file).
int ReadFirstLine(const std::string& path, std::string& line);
// Creates or replaces the file's content.
int WriteFile(const std::string& path, const std::string& content);
// Appends the text with a single write, so that texts of several processes never mix; the file
// is created with the permissions when it is missing.
int AppendFile(const std::string& path, const std::string& text, unsigned permissions);

}  // namespace host
