/*
 * Checks the emulated registry functions against the behaviour of Windows NT 4.0 and Windows 95:
 * paths, typed values, buffer sizes, enumeration, handles and access rights. The RegistryTest
 * cases run on an nt4 machine made for each test, while the RegistryPlatform cases make their own
 * machine because the profile or the user's rights matter there. The small helpers wrap creating,
 * reading and listing, so that the tests can compare whole strings and vectors. The last test
 * starts this same program again as several writers that share one machine folder.
 */
#include "platform/advapi32/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;
using testsupport::TempMachine;

// The pointer goes into the string's own storage, so it holds only while that string lives and is
// not changed.
const BYTE* Bytes(const std::string& s) {
  return reinterpret_cast<const BYTE*>(s.data());
}
// Counts zero bytes inside the string too, but a closing zero only if the string was built with
// one.
DWORD Size(const std::string& s) {
  return static_cast<DWORD>(s.size());
}

// The caller owns the handle and has to close it. EXPECT is used because ASSERT cannot return from
// a function with a result; after a failure the test goes on with whatever key holds. All access
// is asked for, so on NT this fails for machine keys when the user has no administrative rights.
HKEY Create(HKEY root, const std::string& path, DWORD* disposition = nullptr) {
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, disposition),
            ERROR_SUCCESS)
      << path;
  return key;
}

// Reads a value completely: type and bytes; the result code is returned.
LONG Read(HKEY key, const std::string& name, DWORD* type, std::string* data) {
  // The first call has no buffer and only fetches the type and size, the second fills a buffer of
  // just that size. When the first fails, for example because the value is missing, data is left
  // as it was.
  DWORD size = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
  if (r != ERROR_SUCCESS) return r;
  data->assign(size, '\0');
  return RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size);
}

// Lists the keys by rising index until ERROR_NO_MORE_ITEMS. Any other error also ends the loop,
// which would otherwise never stop if the error came back at each index.
std::vector<std::string> SubKeys(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Set anew in each round, since the call changes it: it goes in as the buffer's size with the
    // NUL and comes back as the name's length without it.
    DWORD size = sizeof name;
    LONG r = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    EXPECT_EQ(r, ERROR_SUCCESS);
    if (r != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

// Works like SubKeys, but for value names. The default value appears as an empty name.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    LONG r = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    EXPECT_EQ(r, ERROR_SUCCESS);
    if (r != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

class RegistryTest : public ::testing::Test {
 protected:
  TempMachine machine_{"nt4"};
};

TEST_F(RegistryTest, CreateReportsDispositionAndFindsKeysWithoutRegardToCase) {
  DWORD disposition = 0;
  // One call makes all the missing keys along the path, and the disposition tells about the last
  // one.
  HKEY a = Create(HKEY_CURRENT_USER, "Software\\Case\\Vendor\\Product", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // Differs in case and has a backslash at its end, yet it must lead to the same key.
  HKEY b = Create(HKEY_CURRENT_USER, "SOFTWARE\\case\\vendor\\PRODUCT\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_NE(a, b);  // each open gives its own handle

  HKEY software = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\CASE", 0, KEY_READ, &software),
            ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(software), std::vector<std::string>{"Vendor"});  // first spelling kept

  // Chinese names: a trail byte that looks like an ASCII letter is not folded.
  HKEY c1 = Create(HKEY_CURRENT_USER, "\xB0\x41");
  // 41 and 61 are "A" and "a" only when they stand alone. Here each follows the lead byte B0, so
  // these are two characters; folding byte by byte would open c1's key and report an existing one.
  HKEY c2 = Create(HKEY_CURRENT_USER, "\xB0\x61", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // A name ending in "淺" (9C 5C) is one key, not a key "\x9C" and an empty name.
  HKEY c3 = Create(HKEY_CURRENT_USER, "Software\\\x9C\x5C\\\xCB\x7B\x9C\x5C", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY c4 = 0;
  // Opens the middle key by its two-byte name. That its only subkey is the full four-byte name
  // shows that the path was split at the real separators alone.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\x9C\x5C", 0, KEY_READ, &c4),
            ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(c4), std::vector<std::string>{"\xCB\x7B\x9C\x5C"});
  for (HKEY k : {a, b, software, c1, c2, c3, c4})
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, PathErrors) {
  HKEY key = 0;
  struct Case {
    std::string path;
    LONG open, create;
  } cases[] = {
      {"\\Software", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"a\\\\b", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {std::string(256, 'k'), ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER},
      {"Missing\\Key", ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
  };
  // Opening comes before creating, because a successful create would make the key exist.
  // "Missing\Key" is therefore first not found and then created, while the name of 256 bytes is
  // not found and then refused as invalid.
  for (const Case& c : cases) {
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, c.path, 0, KEY_READ, &key), c.open) << c.path;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
        c.create)
        << c.path;
    // Only a successful create gives a handle to close.
    if (c.create == ERROR_SUCCESS) RegCloseKey(key);
  }
}

TEST_F(RegistryTest, TypedValuesRoundTrip) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Types");
  // The length keeps the three zero bytes, at which a plain literal would be cut off.
  const std::string dword("\x2A\x00\x00\x00", 4);
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"Text", REG_SZ, std::string("\xB0\xB2\xD7\xB0", 4) + '\0'},
      {"Expand", REG_EXPAND_SZ, std::string("%windir%\\x") + '\0'},
      {"Binary", REG_BINARY, std::string("\x00\x01\xFF", 3)},
      {"Number", REG_DWORD, dword},
      {"Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"None", REG_NONE, ""},
      {"", REG_SZ, std::string("default") + '\0'},
  };
  // All the values are written before the first is read, so one that overwrote another would be
  // noticed.
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, Bytes(c.data), Size(c.data)), ERROR_SUCCESS);
  for (const Case& c : cases) {
    // Starts at a value that no case uses. REG_NONE is 0, so with a zero here a type that was
    // never filled in would pass for it.
    DWORD type = 0xDEAD;
    std::string data;
    ASSERT_EQ(Read(key, c.name, &type, &data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
  // Names compare without regard to case; replacing keeps the first spelling and the place.
  std::string two = std::string("2") + '\0';
  ASSERT_EQ(RegSetValueExA(key, "TEXT", 0, REG_SZ, Bytes(two), Size(two)), ERROR_SUCCESS);
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(Read(key, "text", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, two);
  // Values come in the order in which they were set, unlike keys, which are listed sorted. "Text"
  // stays first although it was replaced last.
  EXPECT_EQ(ValueNames(key),
            (std::vector<std::string>{"Text", "Expand", "Binary", "Number", "Multi", "None", ""}));
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryBufferRules) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Query");
  // Five letters and the zero byte make the 6 expected as the size below.
  const std::string text = std::string("hello") + '\0';
  ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(text), Size(text)), ERROR_SUCCESS);

  // Type and size only.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);
  // Nothing asked at all: only whether it exists.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

  // A short buffer: ERROR_MORE_DATA with the size needed, the buffer untouched.
  BYTE buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buffer[0], 'x');
  // A buffer without a size is a caller error.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
  // A value that is not there, and the unset default value of Windows NT.
  EXPECT_EQ(RegQueryValueExA(key, "w", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Data without a buffer.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 4), ERROR_NOACCESS);

  // The name is matched without regard to case here too, so "V" removes "v" and the second delete
  // finds nothing.
  EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationOrderAndShortBuffers) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Enum");
  // Created out of order. The listing sorts without regard to case; by plain byte order "Delta"
  // would come before "beta".
  for (const char* name : {"beta", "Alpha", "gamma_long_name", "Delta"})
    RegCloseKey(Create(key, name));
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma_long_name"}));

  // Room for five letters and the NUL: "Alpha" at index 0 just fits, while "gamma_long_name" at
  // index 3 is too long.
  char name[6];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 4, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  // Exactly fitting with the NUL.
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(name, "Alpha");

  // Values: a name cut to the buffer, its size untouched, the data size reported.
  const std::string data = std::string("foobar") + '\0';
  ASSERT_EQ(RegSetValueExA(key, "Test", 0, REG_SZ, Bytes(data), Size(data)), ERROR_SUCCESS);
  // The x's show where writing stopped. A size of 3 leaves room for two letters and the NUL, hence
  // "Te". dataSize goes in as 20 but comes back as 7, the length of "foobar" with its zero byte,
  // although no data buffer was given.
  char value[11] = "xxxxxxxxxx";
  DWORD valueSize = 3, type = 0, dataSize = 20;
  EXPECT_EQ(RegEnumValueA(key, 0, value, &valueSize, nullptr, &type, nullptr, &dataSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(valueSize, 3u);
  EXPECT_STREQ(value, "Te");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(dataSize, 7u);
  // A short data buffer: the name is given, the data size needed reported.
  BYTE small[2];
  // Both sizes are set again because they are input as well as output. The name now fits into 11
  // bytes, but 7 bytes of data do not fit into 2.
  valueSize = sizeof value;
  dataSize = sizeof small;
  EXPECT_EQ(RegEnumValueA(key, 0, value, &valueSize, nullptr, &type, small, &dataSize),
            ERROR_MORE_DATA);
  EXPECT_STREQ(value, "Test");
  EXPECT_EQ(dataSize, 7u);
  valueSize = sizeof value;
  EXPECT_EQ(RegEnumValueA(key, 1, value, &valueSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryInfoKeyCountsAndLengths) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Info");
  RegCloseKey(Create(key, "abc"));
  RegCloseKey(Create(key, "abcdefg"));
  const std::string data(300, 'z');
  ASSERT_EQ(RegSetValueExA(key, "longest", 0, REG_BINARY, Bytes(data), Size(data)), ERROR_SUCCESS);
  // Passes only the first two of the 300 bytes, so the two values differ in length and the maximum
  // below has to come from "longest".
  ASSERT_EQ(RegSetValueExA(key, "", 0, REG_BINARY, Bytes(data), 2), ERROR_SUCCESS);
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  FILETIME written;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                             &maxName, &maxData, nullptr, &written),
            ERROR_SUCCESS);
  // The name lengths are maxima without the NUL: 7 for "abcdefg" and 7 for "longest".
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSubKey, 7u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 7u);
  EXPECT_EQ(maxData, 300u);
  EXPECT_NE(written, FILETIME{});
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAndDeletedKeys) {
  EXPECT_EQ(RegCloseKey(12345), ERROR_INVALID_HANDLE);
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Gone");
  // A second handle to the same key, kept open past the deletion for the check after the key is
  // made again.
  HKEY again = Create(HKEY_CURRENT_USER, "Software\\Gone");
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);
  const std::string data = "x";
  // A handle to a deleted key is still a handle: using it gives ERROR_KEY_DELETED and closing it
  // succeeds once. Only after that is it invalid, which is why the query below gives a different
  // error.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(data), 1), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD type;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, nullptr), ERROR_INVALID_HANDLE);
  // Recreating the key does not revive the old handle.
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Gone"));
  EXPECT_EQ(RegQueryValueExA(again, "v", nullptr, &type, nullptr, nullptr), ERROR_KEY_DELETED);
  RegCloseKey(again);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys stay
  // An empty path means the root key itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Never"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandleAllowsOnlyItsAccess) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Rights"));
  HKEY key = 0;
  // The right to query values covers neither setting them nor listing subkeys, although the same
  // user created this key with full access.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  const std::string data = "x";
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(data), 1), ERROR_ACCESS_DENIED);
  char name[8];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The generic right has to be translated into the registry's own rights when the key is opened.
  // Otherwise the handle would lack the right to set values and the call below would be denied.
  constexpr REGSAM kGenericWrite = 0x40000000;  // GENERIC_WRITE
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Rights", 0, kGenericWrite, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(data), 1), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ClassesRootIsMachineSoftwareClasses) {
  HKEY key = Create(HKEY_CLASSES_ROOT, ".abc");
  const std::string data = std::string("abcfile") + '\0';
  ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, Bytes(data), Size(data)), ERROR_SUCCESS);
  RegCloseKey(key);
  // The key made under HKEY_CLASSES_ROOT is read back through the machine's path, in another case,
  // so both must lead to one store.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.ABC", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0;
  std::string read;
  EXPECT_EQ(Read(key, "", &type, &read), ERROR_SUCCESS);
  EXPECT_EQ(read, data);
  RegCloseKey(key);
}

// Deleting a key that has subkeys: Windows NT refuses, the Windows 95 family takes them along.
TEST(RegistryPlatform, DeleteKeyWithSubkeys) {
  struct Case {
    const char* profile;
    LONG deleteResult;
    bool parentLeft;
  } cases[] = {{"nt4", ERROR_ACCESS_DENIED, true}, {"win95", ERROR_SUCCESS, false}};
  for (const Case& c : cases) {
    // Made inside the loop, so that each profile starts with an empty tree of its own.
    TempMachine machine(c.profile);
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Tree\\Child\\Grandchild"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree"), c.deleteResult) << c.profile;
    HKEY key = 0;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tree", 0, KEY_READ, &key) == ERROR_SUCCESS,
        c.parentLeft)
        << c.profile;
    if (c.parentLeft) RegCloseKey(key);
    // The tree call removes everything on both.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Tree\\Child\\Grandchild"));
    // On NT the tree was still there and on Windows 95 it has just been built again, so both start
    // this call with the same three levels.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tree\\Child", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
  }
}

// The Windows 95 family answers a query of an unset default value with an empty text.
TEST(RegistryPlatform, UnsetDefaultValueOnWindows95) {
  TempMachine machine("win95");
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Default");
  DWORD type = 0;
  std::string data;
  // The size query reports one byte and the second call fills it with the closing zero, so the
  // text is empty but the data is not.
  EXPECT_EQ(Read(key, "", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data, std::string(1, '\0'));
  EXPECT_TRUE(ValueNames(key).empty());  // but it is not listed
  EXPECT_EQ(Read(key, "named", &type, &data), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// Without administrative rights Windows NT lets a user read but not change the machine keys.
TEST(RegistryPlatform, MachineKeysNeedAdminRightsOnNT) {
  // The second argument takes away the user's administrative rights.
  TempMachine machine("nt4", false);
  const std::string data = "x";
  {
    // Lives only in this block, so that the key can be made in spite of the missing rights. If it
    // lasted longer, the refusals below would not occur.
    RegistrySystemAccess system;  // how winsim prepares a machine
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Existing"));
  }
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The key exists, so this would only open it. Asking for the right to set values is enough for a
  // refusal.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // Refused as well because the classes root lies within the machine's keys.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".txt", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, KEY_WRITE, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, Bytes(data), 1),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Existing"), ERROR_ACCESS_DENIED);
  // Reading works, and the user's own keys are writable.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // MAXIMUM_ALLOWED asks for whatever rights the user has, so opening succeeds and the refusal
  // comes only when a value is set.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, MAXIMUM_ALLOWED, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(data), 1), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Mine"));
}

TEST(RegistryPlatform, Windows95HasNoSecurity) {
  TempMachine machine("win95", false);
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::string data = "x";
  // The handle was opened for reading only, yet the write succeeds: on this profile neither the
  // user's rights nor the handle's access are checked.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, Bytes(data), 1), ERROR_SUCCESS);
  RegCloseKey(key);
}

// Several processes write the same key at the same time: every write arrives.
TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
  // The variable decides the role. The child writes its values and returns before the part that
  // starts processes, or it would start writers of its own.
  if (const char* role = std::getenv("REGISTRY_TEST_WRITER")) {
    // Child role: the parent re-ran this program with the machine and a prefix.
    SetCurrentMachine(Machine::Open(std::getenv("REGISTRY_TEST_MACHINE")));
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
    for (int i = 0; i < 200; ++i) {
      // The role comes first, giving a0 to a199, b0 to b199 and so on, so no two writers use the
      // same name.
      std::string name = std::string(role) + std::to_string(i);
      ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, Bytes(name), Size(name)), ERROR_SUCCESS);
    }
    RegCloseKey(key);
    return;
  }
  TempMachine machine("nt4");
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software"));  // the database exists before the race
  std::vector<pid_t> children;
  for (const char* role : {"a", "b", "c"}) {
    // All three are started before the first is waited for, so that their writes can overlap.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("REGISTRY_TEST_WRITER", role, 1);
      setenv("REGISTRY_TEST_MACHINE", machine.Dir().c_str(), 1);
      freopen("/dev/null", "w", stdout);  // the child's report would only repeat the parent's
      // Starts the running program afresh with a filter that picks only this test, so the child
      // shares nothing with the parent but the machine folder named in the environment.
      execl("/proc/self/exe", "registry_child",
            "--gtest_filter=RegistryProcesses.ConcurrentWritersLoseNothing", nullptr);
      // Reached only if execl fails. It ends the child at once, before it can go on with the
      // parent's loop, and the parent sees 127 as a failure.
      _exit(127);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed check in a child makes its exit status non-zero, which is how it is reported here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // Three writers with 200 names each. If one process wrote back an old state over another's
  // values, fewer would be left.
  EXPECT_EQ(values, 600u);
  RegCloseKey(key);
}

}  // namespace
