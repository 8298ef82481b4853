// The INI profile cases: reads, writes, deletes, listings, truncation, empty names, quotes,
// spaces, line ends, duplicates and case folding in code page 936.
#include <cstring>
#include <string>

#include "probe.h"

namespace probe {

namespace {

const char* const N = nullptr;  // the missing argument
const std::string kNoFile = "<none>";

const char kFile[] = "[s]\r\nk=v\r\n";
// Its section names are s and t, and the keys of s are k and j. Either list takes 4 characters
// with the NUL after each name and a fifth for the end, so a size of 4 is one short.
const char kTwo[] = "[s]\r\nk=v\r\nj=w\r\n[t]\r\nx=1\r\n";

// The folder matters: the profile functions look for a bare file name in the Windows folder.
std::string Ini(const std::string& dir) {
  return dir + "\\t.ini";
}

// Null leaves the file missing, while "" creates an empty one; the tables have rows for both.
void Prepare(const std::string& path, const char* content) {
  if (content) WriteRaw(path, content);
}

// The first bytes of the buffer: up to the result and two more, so the NULs show.
std::string Answer(DWORD ret, const char* buffer, DWORD size) {
  // For the value v in a buffer of 64, ret is 1 and three bytes are shown: v, its NUL and one that
  // still holds the '#' fill if it was not touched. The cap at size keeps bytes outside the space
  // given to the call out of the answer.
  DWORD shown = ret + 2 < size ? ret + 2 : size;
  return "ret=" + std::to_string(ret) + " buf=" + Shown(buffer, shown);
}

// A list: the result and the bytes up to the list's final NUL, which is all the list is.
// (Where the bytes after it stay untouched differs between implementations.)
std::string ListAnswer(DWORD ret, const char* buffer, DWORD size) {
  // For the keys k and j the result is 4 and five bytes are shown: k, NUL, j, NUL and the NUL that
  // ends the list.
  DWORD shown = ret + 1 < size ? ret + 1 : size;
  return "ret=" + std::to_string(ret) + " list=" + Shown(buffer, shown);
}

// A null section asks for the section names and a null key for the key names of that section,
// while "" is looked up as a name. The size must not pass the 80 bytes of the buffer in
// ProfileCases.
struct ReadRow {
  const char* id;
  const char* file;  // null: no file
  const char *section, *key, *def;
  DWORD size;
};

// Many rows are told apart by the default: in duplicate_section j stands only under the second
// [s], so 3 means that the search went past the first and d that it stopped there. Sizes count the
// NUL: value needs 6, so a size of 6 just holds it and 3 has room for va. The fullwidth rows store
// the bytes A3 C1 and look up A3 E1, so they find 1 only if the folding treats both as one name.
const ReadRow kReads[] = {
    {"basic", kFile, "s", "k", "d", 64},
    {"case", kFile, "S", "K", "d", 64},
    {"missing_key", kFile, "s", "x", "dflt", 64},
    {"missing_section", kFile, "x", "k", "dflt", 64},
    {"missing_file", N, "s", "k", "dflt", 64},
    {"default_trailing_blanks", kFile, "s", "x", "d  ", 64},
    {"default_leading_blanks", kFile, "s", "x", "  d", 64},
    {"default_null", kFile, "s", "x", N, 64},
    {"default_quoted", kFile, "s", "x", "\"q\"", 64},
    {"default_truncated", kFile, "s", "x", "abcdef", 4},
    {"quotes_double", "[s]\r\nk=\"v w\"\r\n", "s", "k", "d", 64},
    {"quotes_single", "[s]\r\nk='v'\r\n", "s", "k", "d", 64},
    {"quotes_mismatched", "[s]\r\nk=\"v'\r\n", "s", "k", "d", 64},
    {"quote_alone", "[s]\r\nk=\"v\r\n", "s", "k", "d", 64},
    {"quotes_inner", "[s]\r\nk=a\"b\"\r\n", "s", "k", "d", 64},
    {"quotes_only", "[s]\r\nk=\"\"\r\n", "s", "k", "d", 64},
    {"spaces_around", "[s]\r\n  k  =  v w  \r\n", "s", "k", "d", 64},
    {"tabs_around", "[s]\r\n\tk\t=\tv\t\r\n", "s", "k", "d", 64},
    {"key_inner_space", "[s]\r\na b=1\r\n", "s", "a b", "d", 64},
    {"key_lookup_blanks", kFile, "s", " k ", "d", 64},
    {"section_lookup_blanks", kFile, " s ", "k", "d", 64},
    {"section_spaced", "[ spaced ]\r\nk=v\r\n", "spaced", "k", "d", 64},
    {"section_spaced_exact", "[ spaced ]\r\nk=v\r\n", " spaced ", "k", "d", 64},
    {"section_inner_space", "[a b]\r\nk=v\r\n", "a b", "k", "d", 64},
    {"header_trailing_text", "[s] x\r\nk=v\r\n", "s", "k", "d", 64},
    {"header_unclosed", "[s\r\nk=v\r\n", "s", "k", "d", 64},
    {"header_indented", "  [s]\r\nk=v\r\n", "s", "k", "d", 64},
    {"line_ends_lf", "[s]\nk=v\n", "s", "k", "d", 64},
    {"line_ends_cr", "[s]\rk=v\r", "s", "k", "d", 64},
    {"line_ends_mixed", "[s]\r\na=1\nk=v\r", "s", "k", "d", 64},
    {"no_final_line_end", "[s]\r\nk=v", "s", "k", "d", 64},
    {"duplicate_key", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "d", 64},
    {"duplicate_section", "[s]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n", "s", "j", "d", 64},
    {"duplicate_section_case", "[s]\r\nk=1\r\n[S]\r\nj=3\r\n", "s", "j", "d", 64},
    {"empty_key", kFile, "s", "", "d", 64},
    {"empty_key_line", "[s]\r\n=v\r\n", "s", "", "d", 64},
    {"empty_section_name", "[]\r\nk=v\r\n", "", "k", "d", 64},
    {"before_first_header", "k=v\r\n[s]\r\nj=w\r\n", "", "k", "d", 64},
    {"empty_value", "[s]\r\nk=\r\n", "s", "k", "d", 64},
    {"value_with_equals", "[s]\r\nk=a=b\r\n", "s", "k", "d", 64},
    {"value_tab_inside", "[s]\r\nk=a\tb\r\n", "s", "k", "d", 64},
    {"comment_key", "[s]\r\n;k=v\r\n", "s", ";k", "d", 64},
    {"comment_lookup", "[s]\r\n;k=v\r\n", "s", "k", "d", 64},
    {"bare_line", "[s]\r\nbare\r\n", "s", "bare", "d", 64},
    {"truncate_value", "[s]\r\nk=value\r\n", "s", "k", "d", 3},
    {"truncate_value_exact", "[s]\r\nk=value\r\n", "s", "k", "d", 6},
    {"size_one", kFile, "s", "k", "d", 1},
    {"fold_936_fullwidth", "[\xA3\xC1]\r\n\xA3\xC1=1\r\n", "\xA3\xE1", "\xA3\xE1", "d", 64},
    {"fold_936_fullwidth_key", "[s]\r\n\xA3\xC1=1\r\n", "s", "\xA3\xE1", "d", 64},
    {"chinese_names", "[\xD6\xD0]\r\n\xCE\xC4=\xD6\xD0\xCE\xC4\r\n", "\xD6\xD0", "\xCE\xC4", "d",
     64},
    {"fold_latin1_936", "[s]\r\n\xA8\xA6=1\r\n", "s", "\xA8\xA6", "d", 64},
    {"ctrl_z_end", "[s]\r\nk=v\r\n\x1a", "s", "k", "d", 64},
    {"list_sections", kTwo, N, N, "d", 64},
    {"list_sections_truncated", kTwo, N, N, "d", 4},
    {"list_sections_empty_file", "", N, N, "d", 64},
    {"list_sections_missing_file", N, N, N, "d", 64},
    {"list_keys", kTwo, "s", N, "d", 64},
    {"list_keys_truncated", kTwo, "s", N, "d", 4},
    {"list_keys_size_two", kTwo, "s", N, "d", 2},
    {"list_keys_missing_section", kTwo, "x", N, "dflt", 64},
    {"list_keys_comments", "[s]\r\n;c=1\r\nk=v\r\nbare\r\n", "s", N, "d", 64},
    {"list_keys_duplicates", "[s]\r\nk=1\r\nK=2\r\n", "s", N, "d", 64},
    {"list_keys_empty_section", "[s]\r\n[t]\r\nk=v\r\n", "s", N, "dflt", 64},
    {"list_sections_duplicates", "[s]\r\n[S]\r\n[s]\r\n", N, N, "d", 64},
};

// The value is the text after "k=" in a file written for the case; null leaves the line out, while
// "" keeps it with nothing after the sign.
struct IntRow {
  const char* id;
  const char* value;  // null: no key
  int def;
};

// The default is 5 in each row and no text spells plain 5, so a 5 in the answer means that the
// default was taken. 4294967297 is one more than 2 to the power of 32, so it comes out as 1 if
// only the low 32 bits are kept.
const IntRow kInts[] = {
    {"decimal", "12", 5},      {"hex", "0x1F", 5},    {"negative", "-5", 5},
    {"blank_before", " 7", 5}, {"letters", "abc", 5}, {"digits_then_text", "12abc", 5},
    {"empty", "", 5},          {"missing", N, 5},     {"wraps", "4294967297", 5},
    {"quoted", "\"42\"", 5},   {"plus", "+3", 5},     {"hex_capital", "0XfF", 5},
};

// Nulls choose the operation: a null value deletes the key, a null key deletes the whole section
// whatever the value is, and three nulls ask for a flush.
struct WriteRow {
  const char* id;
  const char* file;
  const char *section, *key, *value;
};

// A hex escape takes in every hex digit that follows it, so a name in these bytes must not be
// followed directly by a digit or a letter from a to f. The rows with an odd layout, such as lone
// LF or CR, blank lines or comments, show what a write does to the text around its key.
const WriteRow kWrites[] = {
    {"new_file", N, "s", "k", "v"},
    {"add_key", kFile, "s", "j", "w"},
    {"replace", kFile, "s", "k", "new"},
    {"replace_case", kFile, "S", "K", "x"},
    {"new_section", kFile, "t", "a", "1"},
    {"delete_key", kTwo, "s", "k", N},
    {"delete_key_case", kTwo, "S", "K", N},
    {"delete_section", kTwo, "s", N, N},
    {"delete_section_case", kTwo, "T", N, "ignored"},
    {"delete_missing_key", kFile, "x", "y", N},
    {"delete_missing_section", kFile, "x", N, N},
    {"delete_in_missing_file", N, "s", "k", N},
    {"flush", kFile, N, N, N},
    {"null_section", kFile, N, "k", "v"},
    {"value_blanks", kFile, "s", "k", "  v  "},
    {"value_quotes", kFile, "s", "k", "\"v\""},
    {"value_empty", kFile, "s", "k", ""},
    {"key_blanks", kFile, "s", " j ", "w"},
    {"empty_key", kFile, "s", "", "v"},
    {"empty_section", kFile, "", "k", "v"},
    {"section_blanks", kFile, " n ", "k", "v"},
    {"into_spaced_section", "[ spaced ]\r\nk=v\r\n", "spaced", "k", "w"},
    {"add_to_spaced_section", "[ spaced ]\r\nk=v\r\n", "spaced", "j", "w"},
    {"lf_file", "[s]\nk=v\n", "s", "j", "w"},
    {"cr_file", "[s]\rk=v\r", "s", "j", "w"},
    {"no_final_line_end", "[s]\r\nk=v", "s", "j", "w"},
    {"duplicate_key", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3"},
    {"duplicate_section", "[s]\r\nk=1\r\n[s]\r\nj=2\r\n", "s", "j", "3"},
    {"fold_936_fullwidth", "[\xA3\xC1]\r\n\xA3\xC1=1\r\n", "\xA3\xE1", "\xA3\xE1", "2"},
    {"chinese", kFile, "\xD6\xD0", "\xCE\xC4", "\xD6\xD0\xCE\xC4"},
    {"key_with_equals", kFile, "s", "a=b", "v"},
    {"section_with_bracket", kFile, "a]b", "k", "v"},
    {"comment_lines_kept", "; c\r\n[s]\r\n; d\r\nk=v\r\n", "s", "k", "w"},
    {"blank_lines_kept", "[s]\r\n\r\nk=v\r\n\r\n[t]\r\n", "s", "j", "w"},
    {"empty_file", "", "s", "k", "v"},
};

// One request for a section's lines as a list of key=value strings. The size is again bound by an
// 80-byte buffer.
struct SectionRow {
  const char* id;
  const char* file;
  const char* section;
  DWORD size;
};

// In the truncated row the lines k=v and j=w take 4 characters each with their NULs and one more
// ends the list, 9 in all, so a size of 6 cannot hold both.
const SectionRow kSections[] = {
    {"basic", kTwo, "s", 64},
    {"case", kTwo, "S", 64},
    {"missing", kTwo, "x", 64},
    {"missing_file", N, "s", 64},
    {"spaces", "[s]\r\n  k  =  v  \r\n", "s", 64},
    {"quotes_kept", "[s]\r\nk=\"v\"\r\n", "s", 64},
    {"comments", "[s]\r\n;c=1\r\nk=v\r\n", "s", 64},
    {"bare_lines", "[s]\r\nbare\r\nk=v\r\n", "s", 64},
    {"truncated", kTwo, "s", 6},
    {"duplicate_keys", "[s]\r\nk=1\r\nk=2\r\n", "s", 64},
    {"spaced_header", "[ spaced ]\r\nk=v\r\n", "spaced", 64},
};

struct SectionWriteRow {
  const char* id;
  const char* file;
  const char* section;
  std::string data;  // NUL-separated, ends with an empty string
  // Kept apart from data because c_str() of an empty string points to a NUL and is not null, so ""
  // alone could not ask for the null case.
  bool nullData;
};

// The length is given because a plain conversion would stop at the first NUL. In "a=1\0b=2\0" it
// is 9: two lines of 4 with their NULs and the literal's own NUL, which ends the list. A digit
// from 0 to 7 right after \0 would become part of the escape, so a line starting with one needs
// the literal split.
const SectionWriteRow kSectionWrites[] = {
    {"replace", kTwo, "s", std::string("a=1\0b=2\0", 9), false},
    {"new", kFile, "t", std::string("a=1\0", 5), false},
    {"new_file", N, "t", std::string("a=1\0", 5), false},
    {"same_key_other_case", kFile, "s", std::string("a=1\0A=3\0", 9), false},
    {"same_key_twice", kFile, "s", std::string("a=1\0a=3\0", 9), false},
    {"no_equals", kFile, "s", std::string("bare\0a=1\0", 10), false},
    {"blanks", kFile, "s", std::string(" a = 1 \0", 8), false},
    {"empty", kTwo, "s", std::string("\0", 1), false},
    {"null_data", kTwo, "s", "", true},
    {"case_of_section", kTwo, "S", std::string("a=1\0", 5), false},
    {"spaced_header", "[ spaced ]\r\nk=v\r\n", "spaced", std::string("a=1\0", 5), false},
};

// One request for the section names. No section is named, so the file and the size alone decide
// the answer.
struct NamesRow {
  const char* id;
  const char* file;
  DWORD size;
};

// In nameless the first section has an empty name. Stored in the list as it is, it would be a lone
// NUL, which looks just like the list's end, so this row shows how such a section is treated.
const NamesRow kNames[] = {
    {"basic", kTwo, 64},
    {"truncated", kTwo, 4},
    {"empty_file", "", 64},
    {"missing_file", N, 64},
    {"spaced", "[ a ]\r\n", 64},
    {"size_two", kTwo, 2},
    {"nameless", "[]\r\nk=v\r\n[s]\r\n", 64},
};

// Reads the file itself and not through a profile call, so the answer tells what the write left on
// disk.
std::string FileAfter(const std::string& path) {
  return " file=" + IniMeaning(ReadRaw(path));
}

}  // namespace

// Row ids need to be unique only within their table, as the prefix sets the tables apart: basic
// occurs under ini.read, ini.section and ini.names. Each lambda copies its row, whose char
// pointers refer to literals that last as long as the program.
Cases ProfileCases() {
  Cases cases;
  for (const ReadRow& r : kReads)
    cases.push_back({std::string("ini.read.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       Prepare(path, r.file);
                       char buffer[80];
                       // With '#' everywhere beforehand, a NUL in the answer was written by the
                       // call and is not a leftover.
                       std::memset(buffer, '#', sizeof buffer);
                       DWORD ret = GetPrivateProfileStringA(r.section, r.key, r.def, buffer, r.size,
                                                            path.c_str());
                       // A null section or key makes the result a list, which is shown up to its
                       // last NUL. An empty name is not null, so the empty_key rows still go
                       // through Answer.
                       return (r.section && r.key ? Answer : ListAnswer)(ret, buffer, r.size);
                     }});
  for (const IntRow& r : kInts)
    cases.push_back({std::string("ini.int.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       WriteRaw(path, r.value ? std::string("[s]\r\nk=") + r.value + "\r\n"
                                              : std::string("[s]\r\n"));
                       // The function returns an unsigned number, so a result of -5 is printed as
                       // 4294967291.
                       return std::to_string(GetPrivateProfileIntA("s", "k", r.def, path.c_str()));
                     }});
  for (const WriteRow& r : kWrites)
    cases.push_back({std::string("ini.write.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       Prepare(path, r.file);
                       Junk();
                       BOOL ok =
                           WritePrivateProfileStringA(r.section, r.key, r.value, path.c_str());
                       // The braces fix the order: the result is turned into text before FileAfter
                       // opens the file.
                       return Cat({Result(ok), FileAfter(path)});
                     }});
  for (const SectionRow& r : kSections)
    cases.push_back({std::string("ini.section.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       Prepare(path, r.file);
                       char buffer[80];
                       std::memset(buffer, '#', sizeof buffer);
                       DWORD ret =
                           GetPrivateProfileSectionA(r.section, buffer, r.size, path.c_str());
                       // Shown as a list in each row, since this call has no form that returns a
                       // single value.
                       return ListAnswer(ret, buffer, r.size);
                     }});
  for (const SectionWriteRow& r : kSectionWrites)
    cases.push_back({std::string("ini.writesection.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       Prepare(path, r.file);
                       Junk();
                       // c_str() adds a NUL after data, so the list is ended by two NULs even in
                       // the rows whose counted length stops at one, such as blanks and empty.
                       BOOL ok = WritePrivateProfileSectionA(
                           r.section, r.nullData ? nullptr : r.data.c_str(), path.c_str());
                       return Cat({Result(ok), FileAfter(path)});
                     }});
  for (const NamesRow& r : kNames)
    cases.push_back({std::string("ini.names.") + r.id, [r](const std::string& dir) {
                       std::string path = Ini(dir);
                       Prepare(path, r.file);
                       char buffer[80];
                       std::memset(buffer, '#', sizeof buffer);
                       DWORD ret = GetPrivateProfileSectionNamesA(buffer, r.size, path.c_str());
                       // The nameless and empty_file rows depend on the raw bytes here, because
                       // the number alone would not show where a name begins or ends.
                       return ListAnswer(ret, buffer, r.size);
                     }});
  // A key written and read back through the cache of the implementation.
  cases.push_back({"ini.roundtrip.value_blanks", [](const std::string& dir) {
                     std::string path = Ini(dir);
                     // No file is prepared, so this write has to create it; the read below uses
                     // the same path.
                     WritePrivateProfileStringA("s", "k", "  v w  ", path.c_str());
                     char buffer[32] = {};
                     // The text has 7 characters with its blanks and 3 without them, so ret tells
                     // whether they survived both steps. The default is empty, so 0 means that the
                     // key was not found.
                     DWORD ret = GetPrivateProfileStringA("s", "k", "", buffer, sizeof buffer,
                                                          path.c_str());
                     return Answer(ret, buffer, sizeof buffer);
                   }});
  return cases;
}

}  // namespace probe
