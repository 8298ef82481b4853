#include "platform/machine/machine_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/machine/machine.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/scopedenv.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;

// Opening the machine must fail with a message holding every one of the words.
void ExpectRefused(const std::string& dir, const std::vector<std::string>& words) {
  try {
    win::Machine::Open(dir);
    ADD_FAILURE() << "opened " << dir;
  } catch (const std::runtime_error& e) {
    for (const std::string& w : words)
      EXPECT_NE(std::string(e.what()).find(w), std::string::npos) << e.what() << " / " << w;
  }
}

TEST(MachineCheck, DamagedProfilesAreRefusedNamingWhatIsWrong) {
  struct Case {
    const char* profile;
    const char* words;
  } cases[] = {
      {R"({"format":1})", "\"platform\" is missing"},
      {R"({"format":99,"platform":"nt","version":{"major":4,"minor":0},"drives":[]})", "format 99"},
      {R"({"platform":"nt","version":{"major":4,"minor":0},"drives":[]})", "\"format\" is missing"},
      {R"({"format":1,"platform":"os2","version":{"major":4,"minor":0},"drives":[]})", "\"os2\""},
      {R"({"format":1,"platform":"nt","version":{"major":-4,"minor":0},"drives":[]})",
       "\"major\" is not a whole number of 0 or more"},
      {R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"drives":[],"admin":"yes"})",
       "\"admin\" is not true or false"},
      {R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"drives":[{"type":"fixed"}]})",
       "drive 1: \"letter\" is missing"},
      {R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"drives":[],)"
       R"("environment":{"PATH":3}})",
       "\"PATH\" is not a text"},
      {R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"drives":[{"letter":"C",)"
       R"("free":-5}]})",
       "\"free\""},
      {R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"drives":[],)"
       R"("hostPrograms":"maybe"})",
       "\"hostPrograms\" is \"maybe\", not \"sandbox\", \"off\" or \"trusted\""},
      {"[1,2]", "not a JSON object"},
      {"{\"format\":1,", "not valid JSON"},
      {"", "not valid JSON"},
      // Found by machinejson_fuzz: the parser's overflow escaped as its own exception.
      {R"({"format":1,"x":23636e935})", "a number is too large"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::ofstream(dir.Path() + "/machine.json") << c.profile;
    ExpectRefused(dir.Path(), {dir.Path() + "/machine.json", c.words});
  }
}

TEST(MachineCheck, AMissingMachineSaysHowToMakeOne) {
  TempFolder dir;
  ExpectRefused(dir.Path(), {"no machine at", "winsim new"});
}

// A registry or file table that is not a sound SQLite database is found at once, not at the
// first registry call.
TEST(MachineCheck, DamagedDatabasesAreRefused) {
  for (const char* file : {"/registry.db", "/state/files.db"}) {
    TempMachine machine;
    win::SetCurrentMachine(nullptr);
    std::ofstream(machine.Dir() + file, std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5A');
    // What SQLite's log held goes too: the random bytes are all there is.
    std::remove((machine.Dir() + file + "-wal").c_str());
    std::remove((machine.Dir() + file + "-shm").c_str());
    ExpectRefused(machine.Dir(), {machine.Dir() + file, "not a readable database"});
  }
}

// The setting that lets a package's programs run is read strictly: a misspelt value is
// refused when the machine opens, before anything could run under a guess.
TEST(MachineCheck, AMisspeltHostProgramsSettingIsRefused) {
  TempMachine machine;
  testsupport::TScopedEnv setting("WINSIM_HOST_PROGRAMS", "Trusted");
  ExpectRefused(machine.Dir(), {"WINSIM_HOST_PROGRAMS", "\"Trusted\"", "sandbox, off or trusted"});
}

TEST(MachineCheck, AFreshMachinePasses) {
  TempMachine machine;
  EXPECT_NO_THROW(win::Machine::Open(machine.Dir()));
}

}  // namespace
