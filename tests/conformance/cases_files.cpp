// The file cases: MoveFileExA, CopyFileA, file attributes and file times.
#include <string>

#include "probe.h"

namespace probe {

namespace {

// Gives the attributes in hexadecimal, or "none" and the error. The failure value has to be tested
// before formatting, as it has all bits set and would print as 0xFFFFFFFF.
std::string Attributes(const std::string& path) {
  Junk();
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return "none " + Error();
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(a));
  return text;
}

// What a folder holds after the call: each name given with its content or "-" when missing.
std::string State(const std::string& dir, std::initializer_list<const char*> names) {
  std::string out;
  for (const char* name : names) {
    // ReadRaw runs for folders too, but its result is dropped for them: the attributes decide on
    // <dir> first, and only then does <missing> become "-". With a gone and b holding A the text
    // is " a=- b=A"; the leading blank lets it follow a result directly.
    std::string bytes = ReadRaw(dir + "\\" + name);
    bool folder = GetFileAttributesA((dir + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES &&
                  (GetFileAttributesA((dir + "\\" + name).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    out += std::string(" ") + name + "=" + (folder ? "<dir>" : bytes == "<missing>" ? "-" : bytes);
  }
  return out;
}

// Moves within dir and turns the outcome into text before the case makes further file calls. A
// null target is passed on as null instead of being joined to dir, since appending a null pointer
// to a string is undefined.
std::string Move(const std::string& dir, const char* from, const char* to, DWORD flags) {
  Junk();
  // The joined names are temporaries that live until the end of this statement, so their c_str()
  // pointers stay valid during the call.
  BOOL ok =
      MoveFileExA((dir + "\\" + from).c_str(), to ? (dir + "\\" + to).c_str() : nullptr, flags);
  return Result(ok);
}

// Unlike Move, this cannot take a null target: both names are joined to dir.
std::string Copy(const std::string& dir, const char* from, const char* to, BOOL failIfExists) {
  Junk();
  return Result(CopyFileA((dir + "\\" + from).c_str(), (dir + "\\" + to).c_str(), failIfExists));
}

// Shares reading and writing but not deletion. Flags of 0 stand for FILE_ATTRIBUTE_NORMAL; another
// value replaces it entirely, so the attributes of a new file are given here too. The caller tests
// for INVALID_HANDLE_VALUE and closes the handle.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     flags ? flags : FILE_ATTRIBUTE_NORMAL, 0);
}

// Joins both halves into one count of 100-nanosecond units. The cast must come before the shift,
// since shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
std::string Time(const FILETIME& t) {
  return std::to_string((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                        t.dwLowDateTime);
}

// 2001-02-03 04:05:06.7 UTC, and a day later.
const FILETIME kTime1 = {0x5C6B3A60u, 0x01C08DAFu};
// FILETIME starts with its low half, so the second number in the braces is the high one.
const FILETIME kTime2 = {0xC5D3F260u, 0x01C08E78u};

// A null time leaves that stamp as it is; the access time is passed as null each time. The handle
// needs write access, so a read-only file ends in the "open" answer.
std::string SetTimes(const std::string& path, const FILETIME* created, const FILETIME* written) {
  HANDLE h = Open(path, GENERIC_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return "open " + Error();
  BOOL ok = SetFileTime(h, created, nullptr, written);
  CloseHandle(h);
  return Result(ok);
}

// The access time is fetched but not reported. copy.keeps_write_time cuts this text at "
// written=", so the labels and their order have to stay as they are.
std::string GetTimes(const std::string& path) {
  HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return "open " + Error();
  FILETIME created, accessed, written;
  BOOL ok = GetFileTime(h, &created, &accessed, &written);
  CloseHandle(h);
  if (!ok) return Result(ok);
  return "created=" + Time(created) + " written=" + Time(written);
}

}  // namespace

// Builds the list without running a case: each lambda is called later with the path of a folder
// and returns what happened there as text. The lambdas reuse names such as a, b and f, so that
// folder must not hold leftovers from another case.
Cases FileCases() {
  Cases c;
  // Holds c by reference, which is valid because add is used only while this function runs.
  auto add = [&c](const char* id, std::function<std::string(const std::string&)> run) {
    c.push_back({id, std::move(run)});
  };
  // MoveFileExA
  add("move.rename", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // A braced list is evaluated from left to right, so Move is finished before State looks at the
    // folder. As plain function arguments the two could run in either order. The cases below lean
    // on the same rule.
    return Cat({Move(d, "a", "b", 0), State(d, {"a", "b"})});
  });
  add("move.onto_existing", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    // The distinct contents A and B tell which of the two files is found under the name b.
    return Cat({Move(d, "a", "b", 0), State(d, {"a", "b"})});
  });
  add("move.replace_existing", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    return Cat({Move(d, "a", "b", MOVEFILE_REPLACE_EXISTING), State(d, {"a", "b"})});
  });
  add("move.replace_readonly", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    // Set after b has its content, since a read-only file can no longer be opened for writing.
    SetFileAttributesA((d + "\\b").c_str(), FILE_ATTRIBUTE_READONLY);
    return Cat({Move(d, "a", "b", MOVEFILE_REPLACE_EXISTING), State(d, {"a", "b"})});
  });
  add("move.readonly_source", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_READONLY);
    return Cat({Move(d, "a", "b", 0), State(d, {"a", "b"}), " attr=" + Attributes(d + "\\b")});
  });
  add("move.missing_source", [](const std::string& d) { return Move(d, "a", "b", 0); });
  add("move.missing_target_folder", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // x is not created, so the target's parent is missing; State then shows whether the source
    // stayed in place.
    return Cat({Move(d, "a", "x\\b", 0), State(d, {"a"})});
  });
  add("move.folder", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    WriteRaw(d + "\\f\\in", "I");
    // The inner file is listed as well, to show that the folder's content went along with its
    // name.
    return Cat({Move(d, "f", "g", 0), State(d, {"f", "g", "g\\in"})});
  });
  add("move.folder_onto_file", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    WriteRaw(d + "\\b", "B");
    return Cat({Move(d, "f", "b", MOVEFILE_REPLACE_EXISTING), State(d, {"f", "b"})});
  });
  add("move.file_onto_folder", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    return Cat({Move(d, "a", "f", MOVEFILE_REPLACE_EXISTING), State(d, {"a", "f"})});
  });
  add("move.folder_into_itself", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    return Cat({Move(d, "f", "f\\g", 0), State(d, {"f", "f\\g"})});
  });
  add("move.onto_itself", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Cat({Move(d, "a", "a", 0), State(d, {"a"})});
  });
  add("move.case_only", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    std::string answer = Move(d, "a", "A", 0);
    WIN32_FIND_DATAA data;
    // Lookup ignores case, so State could not tell a from A. A search returns the name as the
    // folder stores it, which shows whether the letter changed.
    HANDLE f = FindFirstFileA((d + "\\a").c_str(), &data);
    // The comma keeps FindClose under the same condition, so it gets only a valid search handle.
    if (f != INVALID_HANDLE_VALUE) answer += std::string(" name=") + data.cFileName, FindClose(f);
    return answer;
  });
  add("move.null_target", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // A null target asks for deletion at the next restart, but only together with
    // MOVEFILE_DELAY_UNTIL_REBOOT, which is not given here.
    return Cat({Move(d, "a", nullptr, 0), State(d, {"a"})});
  });
  add("move.open_source", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // Open would share writing too, so this is called directly. Deletion is not shared, and a
    // rename needs delete access to its source, so this handle stands in its way.
    HANDLE h = CreateFileA((d + "\\a").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    std::string answer = Move(d, "a", "b", 0);
    // Closed only once Move has answered; any earlier and the conflict would be gone.
    CloseHandle(h);
    return Cat({answer, State(d, {"a", "b"})});
  });
  // CopyFileA
  add("copy.new", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Cat({Copy(d, "a", "b", TRUE), State(d, {"a", "b"})});
  });
  add("copy.fail_if_exists", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    return Cat({Copy(d, "a", "b", TRUE), State(d, {"b"})});
  });
  add("copy.overwrite", [](const std::string& d) {
    // BB is longer than A, so a copy that wrote over b without shortening it would show as AB.
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "BB");
    return Cat({Copy(d, "a", "b", FALSE), State(d, {"b"})});
  });
  add("copy.missing_source", [](const std::string& d) { return Copy(d, "a", "b", FALSE); });
  add("copy.missing_target_folder", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Copy(d, "a", "x\\b", FALSE);
  });
  add("copy.onto_readonly", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    SetFileAttributesA((d + "\\b").c_str(), FILE_ATTRIBUTE_READONLY);
    return Cat({Copy(d, "a", "b", FALSE), State(d, {"b"})});
  });
  add("copy.onto_hidden", [](const std::string& d) {
    WriteRaw(d + "\\a", "A"), WriteRaw(d + "\\b", "B");
    SetFileAttributesA((d + "\\b").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Content and attributes are both reported, since a copy that succeeds may still change the
    // hidden attribute.
    return Cat({Copy(d, "a", "b", FALSE), State(d, {"b"}), " attr=" + Attributes(d + "\\b")});
  });
  add("copy.folder", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    return Cat({Copy(d, "f", "g", FALSE), State(d, {"g"})});
  });
  add("copy.onto_itself", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Cat({Copy(d, "a", "a", FALSE), State(d, {"a"})});
  });
  add("copy.keeps_attributes", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    return Cat({Copy(d, "a", "b", FALSE), " attr=" + Attributes(d + "\\b")});
  });
  add("copy.keeps_write_time", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // A fixed time in the past can be told from a stamp made at the moment of copying.
    SetTimes(d + "\\a", nullptr, &kTime1);
    std::string answer = Copy(d, "a", "b", FALSE);
    std::string times = GetTimes(d + "\\b");
    // The creation time is cut off: the copy gets a new one on each run, so the answer would never
    // repeat.
    return answer + times.substr(times.find(" written="));
  });
  add("copy.source_open_exclusive", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // Share mode 0 refuses other opens of a while h lives, and CopyFileA has to open its source
    // for reading.
    HANDLE h = CreateFileA((d + "\\a").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    std::string answer = Copy(d, "a", "b", FALSE);
    CloseHandle(h);
    return Cat({answer, State(d, {"b"})});
  });
  // Attributes
  add("attr.new_file", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Attributes(d + "\\a");
  });
  add("attr.folder", [](const std::string& d) { return Attributes(d); });
  add("attr.missing_file", [](const std::string& d) { return Attributes(d + "\\none"); });
  // Win32 has separate error numbers for a missing file and for a missing folder on the way to it,
  // hence a case beside the one above.
  add("attr.missing_folder", [](const std::string& d) { return Attributes(d + "\\no\\none"); });
  add("attr.trailing_backslash_file", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Attributes(d + "\\a\\");
  });
  // The value becomes part of the id, as in attr.set_0x6 for hidden with system, so two rows with
  // one value would share an id.
  const DWORD sets[][2] = {{FILE_ATTRIBUTE_READONLY, 0},
                           {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0},
                           {FILE_ATTRIBUTE_NORMAL, 0},
                           {0, 0},
                           {FILE_ATTRIBUTE_DIRECTORY, 0},
                           {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY, 0},
                           {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0}};
  for (const auto& s : sets) {
    // Captured by value, since the lambda runs when the loop and this local table are gone.
    DWORD value = s[0];
    char id[48];
    std::snprintf(id, sizeof id, "attr.set_0x%X", static_cast<unsigned>(value));
    add(id, [value](const std::string& d) {
      WriteRaw(d + "\\a", "A");
      Junk();
      std::string answer = Result(SetFileAttributesA((d + "\\a").c_str(), value));
      // The stored value is read back because it can differ from the one asked for:
      // FILE_ATTRIBUTE_DIRECTORY, for one, cannot be given to a file this way.
      return Cat({answer, " attr=" + Attributes(d + "\\a")});
    });
  }
  add("attr.set_folder_readonly", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    Junk();
    std::string answer = Result(SetFileAttributesA((d + "\\f").c_str(), FILE_ATTRIBUTE_READONLY));
    return Cat({answer, " attr=" + Attributes(d + "\\f")});
  });
  add("attr.set_missing", [](const std::string& d) {
    Junk();
    return Result(SetFileAttributesA((d + "\\none").c_str(), FILE_ATTRIBUTE_HIDDEN));
  });
  add("attr.readonly_refuses_delete", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_READONLY);
    Junk();
    return Cat({Result(DeleteFileA((d + "\\a").c_str())), State(d, {"a"})});
  });
  add("attr.readonly_refuses_write", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_READONLY);
    Junk();
    HANDLE h = Open(d + "\\a", GENERIC_WRITE, OPEN_EXISTING);
    std::string answer = h == INVALID_HANDLE_VALUE ? "refused " + Error() : "opened";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return answer;
  });
  add("attr.readonly_allows_read", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE h = Open(d + "\\a", GENERIC_READ, OPEN_EXISTING);
    std::string answer = h == INVALID_HANDLE_VALUE ? "refused " + Error() : "opened";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return answer;
  });
  add("attr.create_always_hidden", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetFileAttributesA((d + "\\a").c_str(), FILE_ATTRIBUTE_HIDDEN);
    Junk();
    // Open passes FILE_ATTRIBUTE_NORMAL here, so hidden is not repeated, and Win32 wants it
    // repeated when CREATE_ALWAYS meets a hidden file.
    HANDLE h = Open(d + "\\a", GENERIC_WRITE, CREATE_ALWAYS);
    std::string answer = h == INVALID_HANDLE_VALUE ? "refused " + Error() : "opened";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return answer;
  });
  add("attr.create_with_attributes", [](const std::string& d) {
    // Read-only applies to later opens, so the handle that creates the file can still have write
    // access.
    HANDLE h =
        Open(d + "\\a", GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return Attributes(d + "\\a");
  });
  add("attr.remove_readonly_folder_with_file", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    WriteRaw(d + "\\f\\a", "A");
    Junk();
    // What is asked is whether a folder that still holds a file can be removed; no read-only
    // attribute is set here.
    return Result(RemoveDirectoryA((d + "\\f").c_str()));
  });
  // Times
  add("time.set_and_get", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    return Cat({SetTimes(d + "\\a", &kTime1, &kTime2), " " + GetTimes(d + "\\a")});
  });
  add("time.find_data", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetTimes(d + "\\a", &kTime1, &kTime2);
    WIN32_FIND_DATAA data;
    HANDLE f = FindFirstFileA((d + "\\a").c_str(), &data);
    if (f == INVALID_HANDLE_VALUE) return "none " + Error();
    // The search result was copied into data, so it stays readable after the handle is closed.
    FindClose(f);
    return "created=" + Time(data.ftCreationTime) + " written=" + Time(data.ftLastWriteTime) +
           " size=" + std::to_string(data.nFileSizeLow);
  });
  add("time.write_only_last_write", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    // Both stamps start at kTime1 and the next call passes only a write time, so a creation time
    // other than kTime1 would mean that null did not leave it alone.
    SetTimes(d + "\\a", &kTime1, &kTime1);
    std::string answer = SetTimes(d + "\\a", nullptr, &kTime2);
    return Cat({answer, " " + GetTimes(d + "\\a")});
  });
  add("time.kept_by_rename", [](const std::string& d) {
    WriteRaw(d + "\\a", "A");
    SetTimes(d + "\\a", &kTime1, &kTime2);
    MoveFileExA((d + "\\a").c_str(), (d + "\\b").c_str(), 0);
    return GetTimes(d + "\\b");
  });
  add("time.folder", [](const std::string& d) {
    CreateDirectoryA((d + "\\f").c_str(), nullptr);
    // CreateFileA opens a directory only with FILE_FLAG_BACKUP_SEMANTICS; without it this case
    // would end at the "open" answer.
    HANDLE h = CreateFileA((d + "\\f").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (h == INVALID_HANDLE_VALUE) return "open " + Error();
    BOOL ok = SetFileTime(h, &kTime1, nullptr, &kTime2);
    FILETIME created, accessed, written;
    GetFileTime(h, &created, &accessed, &written);
    CloseHandle(h);
    return Result(ok) + " created=" + Time(created) + " written=" + Time(written);
  });
  return c;
}

}  // namespace probe
