// Install support functions shared by start-up, the installation, the finishing actions and
// the undo replay: unique names, replacement at restart, directory trees, version and time
// of files, shared file counts and starting programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/version/version.h"

// Five base-32 digits ("0"-"9", "A"-"V"), most significant first, of the low 25 bits of n.
std::string EncodeBase32(std::uint32_t n);

// A full path dir\qz-XXXXX<extension> of which nothing exists yet. The search starts after a
// random value and tries all 2^25 names before it raises Exception
// "无法在目的目录建立文件，因为它包含了太多的文件".
std::string MakeUniqueFileName(const std::string& dir, const std::string& extension);

// Replaces destFile by tempFile at the next start of Windows, or deletes tempFile then when
// destFile is empty: MoveFileExA on Windows NT (Exception "MoveFileEx 失败。代码 n" on
// failure), an entry in the [rename] section of WININIT.INI otherwise (EInOutError on file
// errors, leaving the old WININIT.INI untouched and no scratch file behind).
void ScheduleReplaceAtRestart(const std::string& tempFile, const std::string& destFile);
// Takes back what ScheduleReplaceAtRestart recorded for tempFile (while tempFile still
// exists: WININIT.INI names it by its short name), so that a rolled-back installation leaves
// no rename for the next start. A WININIT.INI left with nothing to do is deleted. Never
// raises; true when nothing of it is left recorded.
bool CancelReplaceAtRestart(const std::string& tempFile, const std::string& destFile);

// Called by DeleteDirTree to remove one directory; returns whether it was removed.
using TDirRemover = bool (*)(const std::string& dir, void* argument);

// Deletes files and (with deleteSubdirs) subdirectories of a directory (isDir) or of a file
// pattern (!isDir, wildcards allowed), clearing read-only attributes first; with isDir the
// directory itself is removed at the end, through remover when one is given. True when
// every directory removal succeeded; failed file deletions do not count. Never raises for
// file-system failures.
bool DeleteDirTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirs,
                   TDirRemover remover = nullptr, void* argument = nullptr);

// The fixed version information of a file; false when it has none.
bool ReadFileVersion(const std::string& fileName, win::VS_FIXEDFILEINFO& info);

// The last-write time (UTC) of an existing file (not a directory); false with time 0
// otherwise.
bool ReadFileWriteTime(const std::string& fileName, std::uint64_t& time);

// Starts a program: the command line is the quoted-if-spaced file name, a blank and the
// parameters; the working directory defaults to the file's directory. With wait, calls
// processMessages (when given) until the program has ended. Returns false with the system
// error code when the program cannot be started; the exit code is not read.
bool ExecuteProgram(const std::string& fileName, const std::string& parameters,
                    std::string workingDir, bool wait, const std::function<void()>& processMessages,
                    unsigned long& errorCode);

// The key under HKEY_LOCAL_MACHINE holding one reference count per shared file.
extern const char* const kSharedDllsKey;

// Counts one more user of a shared file. A file that existed before without a count is
// taken as used once already; the result says whether that happened, so that a rollback
// can take both uses back. Raises Exception "打开注册表键 ... 出错" when the key cannot be
// opened or created.
bool AddSharedFileRef(const std::string& fileName, bool existedBefore);

// Counts one user less; deletes the value and returns true when no user is left. A missing
// value returns false and changes nothing; a count that cannot be read counts as 2, so the
// file is never released by mistake.
bool ReleaseSharedFileRef(const std::string& fileName);
