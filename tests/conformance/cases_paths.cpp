// The path and find cases: GetFullPathNameA, GetShortPathNameA and FindFirstFileA wildcards.
#include <algorithm>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {

namespace {

// One question to GetFullPathNameA. The size is what the call is told, not the real buffer length
// of 300 bytes, so a row must not ask for more than that.
struct FullRow {
  const char* id;
  const char* path;  // relative names are taken from the case's folder
  DWORD size;
};

// The buffer rows turn on the final NUL: C:\abc has 6 characters and needs 7 bytes, so 7 fits and
// 6 is one short. In dbcs_trail_backslash the byte 5C follows the lead byte B1 of code page 936,
// so it is half of a character and not a separator.
const FullRow kFull[] = {
    {"relative", "a\\b", 260},
    {"dot", ".\\a", 260},
    {"dotdot", "..\\a", 260},
    {"absolute_dotdot", "C:\\a\\..\\b", 260},
    {"absolute_dot_trailing", "C:\\a\\.\\b\\", 260},
    {"forward_slashes", "C:/a/b", 260},
    {"above_root", "C:\\a\\..\\..\\..\\b", 260},
    {"drive_only", "C:", 260},
    {"drive_relative", "C:x", 260},
    {"drive_relative_dotdot", "C:..\\x", 260},
    {"other_drive_relative", "Q:x", 260},
    {"rooted", "\\x", 260},
    {"root", "C:\\", 260},
    {"double_backslash", "C:\\a\\\\b", 260},
    {"trailing_dot_component", "C:\\a.\\b", 260},
    {"trailing_dot", "C:\\a.", 260},
    {"trailing_dots_spaces", "C:\\a. . ", 260},
    {"trailing_space_component", "C:\\a \\b", 260},
    {"three_dots", "C:\\a\\...\\b", 260},
    {"wildcards", "C:\\a\\*.?", 260},
    {"unc", "\\\\server\\share\\x\\..\\y", 260},
    {"unc_above_share", "\\\\server\\share\\..\\..\\y", 260},
    {"buffer_small", "C:\\abc\\def", 5},
    {"buffer_exact", "C:\\abc", 7},
    {"buffer_one_short", "C:\\abc", 6},
    {"empty", "", 260},
    {"file_part_dir", "C:\\a\\b\\", 260},
    {"chinese", "C:\\\xD6\xD0\\\xCE\xC4", 260},
    {"dbcs_trail_backslash", "C:\\\xB1\x5C\\x", 260},
};

// Returns the matches sorted, because the order in which a search yields them depends on the file
// system. The error is stored at once, before another call can replace it, and is 0 when the
// search opened.
std::vector<std::string> Found(const std::string& pattern, DWORD* error) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  Junk();
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  *error = find == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already put the first match into data, so it is stored before FindNextFileA
  // overwrites it.
  do
    names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kFindFiles[] = {"a.txt", "ab.txt",         "abc.txt", "b",  "noext",
                                  "x.y.z", "long name.text", "a.tx",    "ab", ".hidden"};

// Patterns are joined to the case's folder. With ab?.txt, for instance, abc.txt alone means that
// the question mark needs a character, while ab.txt beside it means that it may match nothing
// before a dot. The folder nodir is not created, but d is.
const char* const kPatterns[][2] = {
    {"star", "*"},
    {"star_dot_star", "*.*"},
    {"question_txt", "?.txt"},
    {"a_question_txt", "a?.txt"},
    {"a_two_questions_txt", "a??.txt"},
    {"question_matches_none_before_dot", "ab?.txt"},
    {"questions_at_end", "ab??"},
    {"star_dot", "*."},
    {"name_dot", "noext."},
    {"star_txt", "*.txt"},
    {"star_TXT", "*.TXT"},
    {"a_star", "a*"},
    {"star_b_star", "*b*"},
    {"exact_upper", "B"},
    {"x_dot_star", "x.*"},
    {"star_dot_z", "*.z"},
    {"star_tx", "*.tx"},
    {"star_tx_question", "*.tx?"},
    {"single_question", "?"},
    {"two_questions", "??"},
    {"none", "missing*"},
    {"exact", "a.txt"},
    {"missing_exact", "nothing.txt"},
    {"dot_star", ".*"},
    {"star_space", "long*"},
    {"missing_folder", "nodir\\*"},
    {"folder_itself", "d"},
    {"folder_trailing_backslash", "d\\"},
};

}  // namespace

// Turns the tables into cases that run later, so each lambda holds its own copy of the row or
// pattern.
Cases PathCases() {
  Cases cases;
  for (const FullRow& r : kFull)
    cases.push_back({std::string("path.full.") + r.id, [r](const std::string&) {
                       char buffer[300];
                       // A '#' in the answer reveals a byte that the call counted but did not
                       // write.
                       std::fill(buffer, buffer + sizeof buffer, '#');
                       char* part = nullptr;
                       Junk();
                       // The case's folder is not passed in, so relative rows depend on the
                       // current directory at this moment.
                       DWORD ret = GetFullPathNameA(r.path, r.size, buffer, &part);
                       std::string answer = "ret=" + std::to_string(ret);
                       if (ret == 0) return answer + " " + Error();
                       // Win32 returns the length without the NUL when the path fits, and the size
                       // needed with it when not. For C:\abc a size of 7 gives 6 and the buffer is
                       // shown; a size of 6 gives 7 and only the number is reported.
                       if (ret < r.size) {
                         answer += " buf=" + Shown(buffer, ret);
                         // An offset does not change with the buffer's address: for C:\b the file
                         // part is at 3.
                         answer += part ? " part=" + std::to_string(part - buffer) : " part=null";
                       }
                       return answer;
                     }});
  cases.push_back({"path.short.eight_three", [](const std::string& dir) {
                     // Created in capitals but asked for in small letters, to see which spelling
                     // comes back.
                     WriteRaw(dir + "\\ABC.TXT", "x");
                     char buffer[300];
                     DWORD ret = GetShortPathNameA((dir + "\\abc.txt").c_str(), buffer, 300);
                     // The folder's length is taken off so that the answer does not depend on
                     // where the case runs. This counts on the folder's short form being as long
                     // as dir.
                     return "ret=" + std::to_string(ret - dir.size()) +
                            " name=" + (ret ? Shown(buffer + dir.size(), ret - dir.size()) : "");
                   }});
  cases.push_back({"path.short.long_name", [](const std::string& dir) {
                     WriteRaw(dir + "\\long file name.text", "x");
                     char buffer[300];
                     DWORD ret =
                         GetShortPathNameA((dir + "\\long file name.text").c_str(), buffer, 300);
                     return "name=" + Shown(buffer + dir.size(), ret - dir.size());
                   }});
  cases.push_back({"path.short.missing", [](const std::string& dir) {
                     char buffer[300];
                     Junk();
                     DWORD ret = GetShortPathNameA((dir + "\\none.txt").c_str(), buffer, 300);
                     return "ret=" + std::to_string(ret) + " " + Error();
                   }});
  for (const auto& p : kPatterns) {
    std::string pattern = p[1];
    cases.push_back({std::string("find.") + p[0], [pattern](const std::string& dir) {
                       for (const char* name : kFindFiles)
                         WriteRaw(dir + "\\" + name, "x");
                       CreateDirectoryA((dir + "\\d").c_str(), nullptr);
                       DWORD error = 0;
                       std::string answer;
                       // The range is evaluated once, before the first turn, so error is already
                       // set when it is read below, even if no name was found.
                       for (const std::string& name : Found(dir + "\\" + pattern, &error))
                         answer += (answer.empty() ? "" : " ") + Shown(name);
                       return answer.empty() ? "none err=" + std::to_string(error) : answer;
                     }});
  }
  return cases;
}

}  // namespace probe
