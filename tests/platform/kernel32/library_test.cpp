// Libraries: the test library's exports really run; loading, search, reference counts and
// the Win32 errors for what cannot be loaded here.
#include "platform/kernel32/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/ole32/com.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/regserver.h"

namespace {

using testsupport::InstallRegServerLibrary;
using testsupport::MachineTest;
using testsupport::RegServerTracePath;

// Lies in the system folder, so that a bare "regsvr" can find it too.
constexpr char kDll[] = "C:\\WINNT\\system32\\REGSVR.DLL";

// Loads the library, calls one export and frees it again; the export's result.
win::HRESULT CallExport(const char* library, const char* exportName) {
  const win::HMODULE module = win::LoadLibraryA(library);
  EXPECT_NE(module, 0u) << library << " error " << win::GetLastError();
  // Stops before a null module reaches GetProcAddress; the caller then sees E_UNEXPECTED beside
  // the failure already reported.
  if (module == 0) return win::E_UNEXPECTED;
  // The cast fits only exports that take no arguments and return an HRESULT; any other export must
  // not be called through this helper.
  const auto function =
      reinterpret_cast<win::HRESULT (*)()>(win::GetProcAddress(module, exportName));
  EXPECT_NE(function, nullptr) << exportName;
  // A missing export is not called, but the library is still freed below. Each call thus leaves
  // the reference count as it found it, which the tests that delete the file or count loads depend
  // on.
  const win::HRESULT result = function ? function() : win::E_UNEXPECTED;
  EXPECT_TRUE(win::FreeLibrary(module));
  return result;
}

// True for folders as well as files, since it only asks whether the path has attributes.
bool Exists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

// Loading into this process is for trusted host programs only.
class Library : public MachineTest {
 protected:
  void SetUp() override {
    // Has to be set before a test's first load; the test of the other settings overwrites it in
    // its loop.
    machine_.SetProfileValue("hostPrograms", "trusted");
    InstallRegServerLibrary(kDll);
  }
};

TEST_F(Library, OnlyTrustedProgramsLoadALibraryIntoThisProcess) {
  for (const char* setting : {"sandbox", "off"}) {
    SCOPED_TRACE(setting);
    machine_.SetProfileValue("hostPrograms", setting);
    // Reset in each round, because the round before ended with ERROR_MOD_NOT_FOUND.
    win::SetLastError(0);
    EXPECT_EQ(win::LoadLibraryA(kDll), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    // What cannot be loaded anywhere keeps its own error.
    EXPECT_EQ(win::LoadLibraryA("C:\\NONE.DLL"), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
  }
}

TEST_F(Library, RegisterAndUnregisterReallyRun) {
  EXPECT_EQ(CallExport(kDll, "DllRegisterServer"), win::S_OK);
  EXPECT_EQ(CallExport(kDll, "DllRegisterServer"), win::S_OK);
  // Each call adds a line to a trace file in the machine, so the two lines show that the export
  // ran twice although the library was freed in between.
  EXPECT_EQ(machine_.ReadHostFile(RegServerTracePath(kDll)),
            "DllRegisterServer\nDllRegisterServer\n");
  EXPECT_EQ(CallExport(kDll, "DllUnregisterServer"), win::S_OK);
  EXPECT_FALSE(Exists(RegServerTracePath(kDll)));

  // The trace was removed by the unregistering above, so its absence after this call shows that a
  // failing registration leaves none behind.
  testsupport::SetRegServerFailing(kDll, true);
  EXPECT_EQ(CallExport(kDll, "DllRegisterServer"), win::E_FAIL);
  EXPECT_FALSE(Exists(RegServerTracePath(kDll)));
}

TEST_F(Library, SameFileGivesSameHandleAndCountsReferences) {
  // The first of three loads that must share one handle; the count reaches 3 with the two below,
  // so exactly three frees are needed before the library goes.
  const win::HMODULE first = win::LoadLibraryA(kDll);
  ASSERT_NE(first, 0u);
  // A bare name without extension: ".dll" is added and the system folder searched.
  EXPECT_EQ(win::LoadLibraryA("regsvr"), first);
  EXPECT_EQ(win::LoadLibraryA("c:\\winnt\\SYSTEM32\\regsvr.dll"), first);
  // While loaded the file cannot be deleted, as on Windows.
  EXPECT_FALSE(win::DeleteFileA(kDll));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  // Two frees take the count from 3 to 1, and the export must still be found; the third takes it
  // to 0, after which the handle is refused by both FreeLibrary and GetProcAddress.
  EXPECT_TRUE(win::FreeLibrary(first));
  EXPECT_TRUE(win::FreeLibrary(first));
  EXPECT_NE(win::GetProcAddress(first, "DllRegisterServer"), nullptr);
  EXPECT_TRUE(win::FreeLibrary(first));
  // A value that no expected result uses, so the check below proves that FreeLibrary itself set
  // the error.
  win::SetLastError(0xDEAD);
  EXPECT_FALSE(win::FreeLibrary(first));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
  EXPECT_EQ(win::GetProcAddress(first, "DllRegisterServer"), nullptr);
  // The same deletion failed with a sharing violation while the library was loaded; success here
  // shows that the last free let go of the file.
  EXPECT_TRUE(win::DeleteFileA(kDll));
}

TEST_F(Library, BareNamesAreSearchedInCurrentFolderAndPath) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Work", nullptr));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Tools", nullptr));
  InstallRegServerLibrary("C:\\Work\\HERE.DLL");
  InstallRegServerLibrary("C:\\Tools\\ONPATH.OCX");
  // Neither folder is searched yet. This failure proves that the later successes come from the new
  // current folder and PATH.
  EXPECT_EQ(win::LoadLibraryA("HERE.DLL"), 0u);
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Work"));
  // The first entry names a folder this test does not create, so the search has to go on past it
  // to C:\Tools.
  ASSERT_TRUE(win::SetEnvironmentVariableA("PATH", "C:\\Nowhere;C:\\Tools"));
  EXPECT_EQ(CallExport("HERE.DLL", "DllRegisterServer"), win::S_OK);
  EXPECT_EQ(CallExport("onpath.ocx", "DllRegisterServer"), win::S_OK);
  // The trace lies beside the library that ran, which shows that the copy in C:\Tools was used,
  // found by a name in another case and with its own extension kept.
  EXPECT_TRUE(Exists("C:\\Tools\\ONPATH.OCX.registered"));
}

TEST_F(Library, WhatCannotBeLoadedFailsWithWindowsCodes) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Lib", nullptr));
  // The length 4 is passed because the literal holds a NUL, at which a plain string conversion
  // would stop; with the 60 zeros the file has 64 bytes.
  machine_.WriteHostFile("C:\\Lib\\PE.DLL", std::string("MZ\x90\0", 4) + std::string(60, '\0'));
  // A folder with a library's name: it exists, so the error expected is ERROR_ACCESS_DENIED and
  // not the one for a missing module.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Lib\\FOLDER.DLL", nullptr));
  machine_.WriteHostFile("C:\\Lib\\TEXT.DLL", "not a library");
  machine_.WriteHostFile("C:\\Lib\\EMPTY.DLL", "");
  // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
  // of the escape.
  machine_.WriteHostFile("C:\\Lib\\ELF.DLL",
                         "\x7f"
                         "ELF but broken");
  const struct {
    const char* name;
    win::DWORD error;
  } cases[] = {
      {"C:\\Lib\\PE.DLL", win::ERROR_BAD_EXE_FORMAT},
      {"C:\\Lib\\TEXT.DLL", win::ERROR_BAD_EXE_FORMAT},
      {"C:\\Lib\\EMPTY.DLL", win::ERROR_BAD_EXE_FORMAT},
      {"C:\\Lib\\ELF.DLL", win::ERROR_BAD_EXE_FORMAT},
      {"C:\\Lib\\MISSING.DLL", win::ERROR_MOD_NOT_FOUND},
      {"C:\\NoFolder\\X.DLL", win::ERROR_MOD_NOT_FOUND},
      {"NOWHERE.DLL", win::ERROR_MOD_NOT_FOUND},
      {"", win::ERROR_MOD_NOT_FOUND},
      {"C:\\Lib\\FOLDER.DLL", win::ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    win::SetLastError(0xDEAD);
    EXPECT_EQ(win::LoadLibraryA(c.name), 0u) << c.name;
    EXPECT_EQ(win::GetLastError(), c.error) << c.name;
  }
}

TEST_F(Library, OnlyOwnExportsAreFound) {
  const win::HMODULE module = win::LoadLibraryA(kDll);
  ASSERT_NE(module, 0u);
  // "fopen" is reachable through the C library it depends on, but it is not its export.
  for (const char* name : {"DllCanUnloadNow", "fopen", reinterpret_cast<const char*>(1)}) {
    win::SetLastError(0xDEAD);
    // The last name is the number 1 cast to a pointer, which GetProcAddress takes as an ordinal.
    // It points to no text, so the checks must not print the name.
    EXPECT_EQ(win::GetProcAddress(module, name), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PROC_NOT_FOUND);
  }
  EXPECT_TRUE(win::FreeLibrary(module));
}

TEST_F(Library, NothingOutsideTheMachineIsLoaded) {
  const std::string outside = testsupport::RegServerLibraryHostPath();
  // The link itself lies on the machine's drive and only its target is outside, so checking the
  // given path alone would not be enough to refuse it.
  ASSERT_EQ(::symlink(outside.c_str(), machine_.Host("C:\\LINK.DLL").c_str()), 0);
  win::SetLastError(0xDEAD);
  EXPECT_EQ(win::LoadLibraryA("C:\\LINK.DLL"), 0u);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  // An absolute host path is a path of the machine's current drive, where nothing is.
  EXPECT_EQ(win::LoadLibraryA(outside.c_str()), 0u);
  EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
}

}  // namespace
