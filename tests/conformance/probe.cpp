// The conformance probe: runs the case tables and prints one line per case, "ID<TAB>ANSWER".
// Usage: probe [PREFIX]  (only the cases whose id starts with PREFIX). On the platform layer
// the machine is the one of WINSIM_MACHINE.
// Under Wine also: probe --run HEX, which runs the command line HEX spells in code page 936
// bytes and returns its exit code. The command line then reaches the program through the ANSI
// code page, whatever the host's locale makes of program arguments.
#include <cstdio>
#include <cstring>
#include <exception>

#include "probe.h"

#ifndef _WIN32
#include "platform/machine/machine.h"
#include "platform/winsim/machine_open.h"
#endif

namespace probe {

namespace {
// Everything below this folder is deleted at the start and at the end of a run.
const char kRoot[] = "C:\\anzprobe";
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  // An existing file is cut to zero length, so no old bytes remain behind shorter new ones. A file
  // that cannot be created is passed over without a message.
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  // For empty content the create call alone has already made the empty file.
  if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
}

std::string ReadRaw(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD done = 0;
  // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested as
  // well as the result.
  while (ReadFile(h, chunk, sizeof chunk, &done, nullptr) && done > 0)
    bytes.append(chunk, done);
  CloseHandle(h);
  return bytes;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      // Without this test the recursion would enter the same folder again through "." and climb
      // out of the tree through "..".
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      // Windows refuses to delete a read-only file, so the attribute is cleared first.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &data));
    // The search is closed before the folder is removed, because an open search handle keeps the
    // folder in use.
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

std::string Shown(const char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    // A plain char may be signed; a byte such as 0xD6 would then be negative and come out wrongly
    // in the comparisons and in "%02X".
    unsigned char c = static_cast<unsigned char>(data[i]);
    char piece[8];
    if (c == 0)
      out += "\\0";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c >= 0x7F)
      std::snprintf(piece, sizeof piece, "\\x%02X", c), out += piece;
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string Shown(const std::string& bytes) {
  return Shown(bytes.data(), bytes.size());
}

// Reads the last error at the moment of the call, so no other system call may come between the one
// being tested and this one.
std::string Error() {
  return "err=" + std::to_string(GetLastError());
}

std::string Result(BOOL ok) {
  return ok ? "1" : "0 " + Error();
}

std::string Cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts)
    out += part;
  return out;
}

void Junk() {
  SetLastError(0xDEADBEEF);
}

namespace {

// For " a b\t" the first kept position is 1 and the last is 3, which gives the three characters "a
// b". Text of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Collects characters up to a line end, then tidies and appends the line. For "[ A ]\r\nk = v" the
// CR completes "[A]", the LF completes an empty line that is dropped, and the end of the text
// completes "k=v", so the result is "[A]|k=v".
std::string IniMeaning(const std::string& bytes) {
  if (bytes == "<missing>") return bytes;
  std::string out, line;
  auto flush = [&]() {
    std::string t = Trim(line);
    // The line is cleared before the early return, so a line of blanks does not run into the next
    // one.
    line.clear();
    if (t.empty()) return;
    // The last bracket counts, so a section name may contain "]", and text behind the last one is
    // dropped. A line that opens a bracket without closing it is treated like any other line.
    size_t close = t.rfind(']');
    if (t[0] == '[' && close != std::string::npos)
      t = "[" + Trim(t.substr(1, close - 1)) + "]";
    else if (size_t eq = t.find('='); eq != std::string::npos)
      t = Trim(t.substr(0, eq)) + "=" + Trim(t.substr(eq + 1));
    if (!out.empty()) out += "|";
    out += Shown(t);
  };
  for (char c : bytes) {
    if (c == '\r' || c == '\n')
      flush();
    else
      line += c;
  }
  // The last line may have no line end, so it still has to be completed here.
  flush();
  return out;
}

#ifdef _WIN32
int RunCommandLine(const std::string& hex) {
  std::string line;
  // Two digits make one byte, so "6162" becomes "ab"; a single digit left over at the end is
  // ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    line += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Handle inheritance is on so that the child can use the three standard handles set above, and
  // its output goes where the probe's would.
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "probe: cannot run %s (error %lu)\n", line.c_str(), GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
#endif

}  // namespace probe

int main(int argc, char** argv) {
  using namespace probe;
#ifdef _WIN32
  // This has to be tested before the prefix is read, or "--run" would be taken for the start of a
  // case id.
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunCommandLine(argv[2]);
#endif
  try {
#ifndef _WIN32
    // The machine is set before the first file call below, which already works on its drive C:.
    win::SetCurrentMachine(win::OpenProcessMachine());
#endif
    std::string prefix = argc > 1 ? argv[1] : "";
    RemoveTree(kRoot);
    CreateDirectoryA(kRoot, nullptr);
    int n = 0;
    for (const Cases& table : {ProfileCases(), PathCases(), FileCases(), RegistryCases()})
      for (const Case& c : table) {
        // An empty prefix matches every id, so a run without arguments covers all tables.
        if (c.id.compare(0, prefix.size(), prefix) != 0) continue;
        // Only the cases that run are counted, so a case's folder number depends on the prefix.
        std::string dir = std::string(kRoot) + "\\" + std::to_string(++n);
        CreateDirectoryA(dir.c_str(), nullptr);
        SetCurrentDirectoryA(dir.c_str());
        std::string answer = c.run(dir);
        // Windows does not remove a folder that is a process's current directory, so the case's
        // folder is left again.
        SetCurrentDirectoryA(kRoot);
        std::printf("%s\t%s\n", c.id.c_str(), answer.c_str());
        // Each line is written out at once, so the answers so far survive if a later case ends the
        // process.
        std::fflush(stdout);
      }
    RemoveTree(kRoot);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
