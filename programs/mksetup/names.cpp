// The names of flag bits, enumeration values and root keys.
#include "programs/mksetup/names.h"

#include <cstdio>

#include "setup/struct.h"

namespace mksetup {

// Pairs the names of flag bits, enumeration values and root keys with their numbers, and turns
// numbers back into names. Each table is plain data; FlagNames splits a value into the bits a
// table knows, while EnumName looks for one entry equal to the whole value. Neither fails on a
// number the table lacks: it appears in the text as a number, so nothing in the value is lost. A
// new constant therefore needs an entry here to be shown by name.
const TNameTable kHeaderOptions = {{"hoReserved0", hoReserved0},
                                   {"hoMakeUninstaller", hoMakeUninstaller},
                                   {"hoOwnAppDir", hoOwnAppDir},
                                   {"hoNoDirPage", hoNoDirPage},
                                   {"hoNoExistingDirQuestion", hoNoExistingDirQuestion},
                                   {"hoNoGroupPage", hoNoGroupPage},
                                   {"hoNoIconsOption", hoNoIconsOption},
                                   {"hoRestartAfterSetup", hoRestartAfterSetup},
                                   {"hoSolidBackground", hoSolidBackground},
                                   {"hoForceUninstallIcon", hoForceUninstallIcon},
                                   {"hoReplaceUninstallEntry", hoReplaceUninstallEntry}};
const TNameTable kDirFlags = {{"dxKeepAtUninstall", dxKeepAtUninstall},
                              {"dxRemoveAtEnd", dxRemoveAtEnd},
                              {"dxRecordExisting", dxRecordExisting}};
const TNameTable kCopyModes = {{"exAskIfNewer", exAskIfNewer},
                               {"exSkipExisting", exSkipExisting},
                               {"exReplaceAlways", exReplaceAlways},
                               {"exKeepNewer", exKeepNewer}};
const TNameTable kFileFlags = {{"fxAskBeforeReplace", fxAskBeforeReplace},
                               {"fxKeepAtUninstall", fxKeepAtUninstall},
                               {"fxReplaceAtReboot", fxReplaceAtReboot},
                               {"fxDeleteAtEnd", fxDeleteAtEnd},
                               {"fxSelfRegister", fxSelfRegister},
                               {"fxRefCounted", fxRefCounted},
                               {"fxReadmeFile", fxReadmeFile},
                               {"fxUninstallProgram", fxUninstallProgram}};
const TNameTable kFileFlags2 = {{"fxCompareFileTime", fxCompareFileTime},
                                {"fxFontOption", fxFontOption},
                                {"fxVersionKnown", fxVersionKnown}};
// These are the Win32 attribute bits, written as numbers. Bits without an entry, such as 0x10 and
// 0x40, are shown in hexadecimal by FlagNames: 0x30 gives "FILE_ATTRIBUTE_ARCHIVE 0x10".
const TNameTable kAttributes = {
    {"FILE_ATTRIBUTE_READONLY", 0x01}, {"FILE_ATTRIBUTE_HIDDEN", 0x02},
    {"FILE_ATTRIBUTE_SYSTEM", 0x04},   {"FILE_ATTRIBUTE_ARCHIVE", 0x20},
    {"FILE_ATTRIBUTE_NORMAL", 0x80},   {"FILE_ATTRIBUTE_TEMPORARY", 0x100}};
const TNameTable kIconFlags = {{"ixKeepAtUninstall", ixKeepAtUninstall},
                               {"ixStartMinimized", ixStartMinimized},
                               {"ixNeedTarget", ixNeedTarget}};
const TNameTable kIniFlags = {{"nxOnlyNewKey", nxOnlyNewKey},
                              {"nxRemoveKeyLater", nxRemoveKeyLater},
                              {"nxRemoveSectionLater", nxRemoveSectionLater},
                              {"nxRemoveEmptySectionLater", nxRemoveEmptySectionLater},
                              {"nxWriteValue", nxWriteValue}};
// The long and the short form share one value, so both are found when searching by name. In the
// other direction EnumName stops at the first match and gives just one of them. The values are
// those of the predefined Windows registry handles.
const TNameTable kRootKeys = {{"HKEY_CLASSES_ROOT", 0x80000000u},  {"HKCR", 0x80000000u},
                              {"HKEY_CURRENT_USER", 0x80000001u},  {"HKCU", 0x80000001u},
                              {"HKEY_LOCAL_MACHINE", 0x80000002u}, {"HKLM", 0x80000002u},
                              {"HKEY_USERS", 0x80000003u},         {"HKU", 0x80000003u}};
const TNameTable kValueTypes = {{"rdKeyOnly", rdKeyOnly},
                                {"rdText", rdText},
                                {"rdExpandText", rdExpandText},
                                {"rdNumber", rdNumber},
                                {"rdBytes", rdBytes}};
const TNameTable kRegFlags = {{"gxOnlyNewValue", gxOnlyNewValue},
                              {"gxRemoveValueLater", gxRemoveValueLater},
                              {"gxBlankValueLater", gxBlankValueLater},
                              {"gxRemoveKeyLater", gxRemoveKeyLater},
                              {"gxRemoveEmptyKeyLater", gxRemoveEmptyKeyLater}};
const TNameTable kDeleteKinds = {{"dlMatchingFiles", dlMatchingFiles},
                                 {"dlFilesAndFolders", dlFilesAndFolders},
                                 {"dlEmptyFolder", dlEmptyFolder}};
const TNameTable kRunFlags = {{"rxDontWait", rxDontWait}};

// Collects in named the bits already covered by a printed name, and whatever is left over is
// printed as one hexadecimal number at the end. Names are separated by blanks, and a value of 0
// gives "-", so the text is not empty.
std::string FlagNames(std::uint32_t value, const TNameTable& names) {
  std::string text;
  std::uint32_t named = 0;
  for (const auto& entry : names) {
    // An entry of several bits counts only when all of them are set. A zero entry would match
    // every value and is skipped, and an entry sharing a bit with one already printed is left out,
    // so two names for one bit do not both appear.
    if ((value & entry.second) == entry.second && entry.second != 0 && !(named & entry.second)) {
      text += std::string(text.empty() ? "" : " ") + entry.first;
      named |= entry.second;
    }
  }
  // With kAttributes, 0x61 prints the names for 0x01 and 0x20, then 0x40.
  if (value & ~named) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", value & ~named);
    text += std::string(text.empty() ? "" : " ") + hex;
  }
  return text.empty() ? "-" : text;
}

// Compares the whole value, so combined bits are not taken apart. An unknown value comes out in
// decimal, unlike the hexadecimal rest in FlagNames: 0x80000005 with kRootKeys gives "2147483653".
std::string EnumName(std::uint32_t value, const TNameTable& names) {
  for (const auto& entry : names)
    if (entry.second == value) return entry.first;
  return std::to_string(value);
}

}  // namespace mksetup
