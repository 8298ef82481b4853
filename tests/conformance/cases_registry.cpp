// The registry cases: keys and values under HKEY_CURRENT_USER\Software\AnzProbe.
#include <cstring>
#include <string>

#include "probe.h"

namespace probe {

namespace {

// Key removes this whole tree before and after a case, so nothing that must last may be stored
// under it.
const char kBase[] = "Software\\AnzProbe";

std::string Code(LONG r) {
  return "r=" + std::to_string(r);
}

// A fresh key for the case; closed and removed at the end.
class Key {
 public:
  // The delete comes first because an interrupted run can leave its key behind, and old values
  // would then show up in the answers. The result codes are not looked at: if the create fails,
  // key_ keeps its initial 0 and the case's own calls report what follows from that.
  Key() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
    RegCreateKeyExA(HKEY_CURRENT_USER, kBase, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                    nullptr, &key_, nullptr);
  }
  // The handle is closed before the tree is deleted, so that no open handle refers to the key
  // while it goes.
  ~Key() {
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = 0;
};

// The size passed on is exactly data.size(), and no terminator is added. The caller therefore
// decides whether the NUL is stored: std::string("ab\0", 3) stores three bytes, plain "ab" stores
// two.
LONG Set(HKEY key, const char* name, DWORD type, const std::string& data) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

// The size is what the call is told about the buffer, which may be less than the 64 bytes there
// are but must not be more.
std::string Query(HKEY key, const char* name, DWORD size) {
  BYTE data[64];
  // The filler makes a byte that is counted in the size but was not written show up as "#".
  std::memset(data, '#', sizeof data);
  // The odd start value 99 shows in the answer when the call leaves the type alone.
  DWORD type = 99, got = size;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, data, &got);
  std::string answer = Code(r) + " type=" + std::to_string(type) + " size=" + std::to_string(got);
  // After a failure the size can be larger than the buffer, since Windows then reports the size
  // needed, so the data is shown only on success.
  if (r == 0) answer += " data=" + Shown(reinterpret_cast<char*>(data), got);
  return answer;
}

std::string SubKeys(HKEY key) {
  std::string out;
  char name[64];
  for (DWORD i = 0;; ++i) {
    // The call replaces the size with the length of the name it found, so it has to be set again
    // for each round.
    DWORD size = sizeof name;
    LONG r = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    // This is the only way out of the loop. The code becomes part of the answer, so a normal end
    // of the list and a real failure print different lines.
    if (r != 0) return out + " end=" + std::to_string(r);
    out += " " + Shown(name);
  }
}

std::string Values(HKEY key) {
  std::string out;
  char name[64];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name, type = 0;
    LONG r = RegEnumValueA(key, i, name, &size, nullptr, &type, nullptr, nullptr);
    if (r != 0) return out + " end=" + std::to_string(r);
    // The default value has an empty name and is written as "@", which keeps it visible in the
    // list.
    out += " " + (name[0] ? Shown(name) : std::string("@")) + ":" + std::to_string(type);
  }
}

// The new key's handle is closed at once, so later steps of a case can delete the key. The
// disposition is 1 for a key made now and 2 for one that was there; a failure prints 0 whatever
// the call left in the variable.
std::string Create(HKEY parent, const char* path) {
  HKEY sub = 0;
  DWORD disposition = 0;
  LONG r = RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &sub, &disposition);
  if (r == 0) RegCloseKey(sub);
  return Code(r) + " disp=" + std::to_string(r == 0 ? disposition : 0);
}

std::string Open(HKEY parent, const char* path) {
  HKEY sub = 0;
  LONG r = RegOpenKeyExA(parent, path, 0, KEY_READ, &sub);
  if (r == 0) RegCloseKey(sub);
  return Code(r);
}

}  // namespace

// Builds the table without touching the registry. Each entry wraps its case in a function that
// makes a Key, runs the case on its handle and returns the answer, after which the Key cleans up.
// The order of the table is the order of the output.
Cases RegistryCases() {
  Cases c;
  auto add = [&c](const char* id, std::function<std::string(HKEY)> run) {
    // The Key is made when the case runs and not when it is added, so cases never see each other's
    // values. The folder argument is ignored, as these cases need no files.
    c.push_back({id, [run](const std::string&) {
                   Key key;
                   return run(key.get());
                 }});
  };
  add("reg.create_new_then_existing", [](HKEY k) {
    // The second call asks for the first key in the other letter case. The third needs two new
    // levels, b and c, from a single call.
    return Cat({Create(k, "a"), " " + Create(k, "A"), " " + Create(k, "a\\b\\c")});
  });
  add("reg.create_trailing_backslash", [](HKEY k) { return Cat({Create(k, "t\\"), SubKeys(k)}); });
  add("reg.create_leading_backslash", [](HKEY k) { return Cat({Create(k, "\\t"), SubKeys(k)}); });
  add("reg.create_empty_name", [](HKEY k) { return Create(k, ""); });
  add("reg.open_missing", [](HKEY k) { return Open(k, "none"); });
  add("reg.open_case", [](HKEY k) {
    Create(k, "Mixed");
    return Open(k, "mIXED");
  });
  add("reg.open_fullwidth_case", [](HKEY k) {
    // The second bytes of the two names, C1 and E1, differ by 0x20, just as "A" and "a" do, but
    // they belong to double-byte characters.
    Create(k, "\xA3\xC1");
    return Open(k, "\xA3\xE1");
  });
  add("reg.sz_with_nul", [](HKEY k) {
    // The length 3 is given because a string built from the literal alone would end at the NUL and
    // hold only "ab".
    return Cat({Code(Set(k, "v", 1, std::string("ab\0", 3))), " " + Query(k, "v", 64)});
  });
  add("reg.sz_without_nul", [](HKEY k) {
    return Cat({Code(Set(k, "v", 1, "ab")), " " + Query(k, "v", 64)});
  });
  add("reg.sz_empty", [](HKEY k) {
    return Cat({Code(Set(k, "v", 1, "")), " " + Query(k, "v", 64)});
  });
  add("reg.dword", [](HKEY k) {
    return Cat({Code(Set(k, "v", 4, std::string("\x2A\0\0\0", 4))), " " + Query(k, "v", 64)});
  });
  add("reg.dword_short", [](HKEY k) {
    return Cat({Code(Set(k, "v", 4, "\x2A")), " " + Query(k, "v", 64)});
  });
  add("reg.binary_empty", [](HKEY k) {
    return Cat({Code(Set(k, "v", 3, "")), " " + Query(k, "v", 64)});
  });
  add("reg.multi_sz", [](HKEY k) {
    // The five bytes are "a" and "b" with a NUL each, plus the final NUL that closes the list.
    return Cat({Code(Set(k, "v", 7, std::string("a\0b\0\0", 5))), " " + Query(k, "v", 64)});
  });
  add("reg.expand_sz_not_expanded", [](HKEY k) {
    return Cat({Code(Set(k, "v", 2, std::string("%PATH%\0", 7))), " " + Query(k, "v", 64)});
  });
  add("reg.query_small_buffer", [](HKEY k) {
    // Seven bytes are stored and the query offers room for three.
    Set(k, "v", 1, std::string("abcdef\0", 7));
    return Query(k, "v", 3);
  });
  add("reg.query_size_only", [](HKEY k) {
    Set(k, "v", 1, std::string("abcdef\0", 7));
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueExA(k, "v", nullptr, &type, nullptr, &size);
    return Code(r) + " type=" + std::to_string(type) + " size=" + std::to_string(size);
  });
  add("reg.query_missing", [](HKEY k) { return Query(k, "none", 64); });
  add("reg.default_unset", [](HKEY k) { return Query(k, "", 64); });
  add("reg.default_set", [](HKEY k) {
    Set(k, "", 1, std::string("d\0", 2));
    return Query(k, "", 64) + Values(k);
  });
  add("reg.value_name_case", [](HKEY k) {
    Set(k, "Name", 1, std::string("x\0", 2));
    Set(k, "NAME", 1, std::string("y\0", 2));
    // The listing tells whether the two writes made one value or two, and which spelling of the
    // name was kept.
    return Query(k, "name", 64) + Values(k);
  });
  add("reg.value_order", [](HKEY k) {
    // The names are written as b, a, c, so an enumeration in order of creation and a sorted one
    // give different answers.
    Set(k, "b", 1, std::string("\0", 1)), Set(k, "a", 4, std::string(4, '\0'));
    Set(k, "c", 3, "x");
    return Values(k);
  });
  add("reg.subkey_order", [](HKEY k) {
    Create(k, "b"), Create(k, "a"), Create(k, "C");
    return SubKeys(k);
  });
  add("reg.delete_value", [](HKEY k) {
    Set(k, "v", 1, std::string("x\0", 2));
    // The first delete uses the other letter case; the second shows the code for a value that may
    // already be gone.
    LONG first = RegDeleteValueA(k, "V");
    LONG second = RegDeleteValueA(k, "v");
    return Code(first) + " " + Code(second);
  });
  add("reg.delete_key_with_subkeys", [](HKEY k) {
    Create(k, "a\\b");
    return Cat({Code(RegDeleteKeyA(k, "a")), SubKeys(k)});
  });
  add("reg.delete_key_empty", [](HKEY k) {
    Create(k, "a");
    return Cat({Code(RegDeleteKeyA(k, "A")), SubKeys(k)});
  });
  add("reg.delete_key_missing", [](HKEY k) { return Code(RegDeleteKeyA(k, "none")); });
  add("reg.delete_tree", [](HKEY k) {
    Create(k, "a\\b\\c");
    // The sibling z shows that deleting the tree under a leaves its neighbours in place.
    Create(k, "z");
    return Cat({Code(RegDeleteTreeA(k, "a")), SubKeys(k)});
  });
  add("reg.delete_tree_missing", [](HKEY k) { return Code(RegDeleteTreeA(k, "none")); });
  add("reg.enum_small_name_buffer", [](HKEY k) {
    Set(k, "longname", 1, std::string("x\0", 2));
    char name[4];
    // Four bytes cannot hold the eight letters of "longname"; the answer shows what the call does
    // with the size then.
    DWORD size = sizeof name;
    LONG r = RegEnumValueA(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    return Code(r) + " size=" + std::to_string(size);
  });
  add("reg.info", [](HKEY k) {
    Create(k, "abc"), Create(k, "de");
    // The longest value name has four characters and the longer data six bytes, and both belong to
    // the same value; the subkey names have three and two.
    Set(k, "name", 1, std::string("12345\0", 6)), Set(k, "n", 3, "xy");
    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    LONG r = RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values,
                              &maxName, &maxData, nullptr, nullptr);
    return Code(r) + " subkeys=" + std::to_string(subKeys) + "/" + std::to_string(maxSub) +
           " values=" + std::to_string(values) + "/" + std::to_string(maxName) + "/" +
           std::to_string(maxData);
  });
  add("reg.chinese_names", [](HKEY k) {
    Create(k, "\xD6\xD0");
    Set(k, "\xCE\xC4", 1, std::string("\xD6\xD0\0", 3));
    return SubKeys(k) + Values(k) + " " + Query(k, "\xCE\xC4", 64);
  });
  return c;
}

}  // namespace probe
