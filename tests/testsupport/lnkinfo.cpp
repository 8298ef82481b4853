/*
 * Runs the lnkinfo program on a link file and turns its printed report into a map of fields.
 * ExpectLnkinfoFields fetches that map once and holds the expected fields against it.
 */
#include "testsupport/lnkinfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testsupport {

bool HaveLnkinfo() {
  // The shell returns a nonzero status when it cannot find the program.
  return std::system("lnkinfo -V >/dev/null 2>&1") == 0;
}

std::map<std::string, std::string> Lnkinfo(const std::string& hostPath) {
  const std::string command = "lnkinfo -c windows-936 '" + hostPath + "' 2>&1";
  // The pipe is closed by pclose on leaving the function; with a null pipe the loop does not run
  // and the map stays empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::map<std::string, std::string> fields;
  std::array<char, 4096> buffer;
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
    std::string line = buffer.data();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const std::size_t colon = line.find(": ");
    // Field lines start with a tab; headings and error texts do not and are dropped.
    if (line.empty() || line[0] != '\t' || colon == std::string::npos) continue;
    // A line "\tIcon index\t: 2" gives the key "Icon index" and the value "2".
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of("\t "));
    key.erase(key.find_last_not_of("\t ") + 1);
    // emplace does not replace a key that is already there, so the first one stays.
    fields.emplace(key, line.substr(colon + 2));
  }
  return fields;
}

void ExpectLnkinfoFields(const std::string& hostPath,
                         const std::map<std::string, std::string>& expected,
                         const std::string& label) {
  const std::map<std::string, std::string> fields = Lnkinfo(hostPath);
  // Without this check an empty report would satisfy the fields that are expected to be absent.
  ASSERT_TRUE(fields.count("File size")) << label << ": lnkinfo could not read the link";
  for (const auto& [key, value] : expected) {
    const auto found = fields.find(key);
    if (value.empty()) {
      EXPECT_EQ(found, fields.end()) << label << ": " << key;
    } else {
      ASSERT_NE(found, fields.end()) << label << ": " << key;
      EXPECT_EQ(found->second, value) << label << ": " << key;
    }
  }
}

}  // namespace testsupport
