// The setup data records (header and entry records) and their flag and value sets. Each
// record lists its fields once (setup/recordfields.h); the reader, the writer, the package
// description, the dump and the tests all work from that list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"
#include "setup/recordfields.h"
#include "zlibio/littleendian.h"

// The 8 bytes that open the setup data: "q111-32" followed by 0x1A.
constexpr char SetupDataFileID[8] = {'q', '1', '1', '1', '-', '3', '2', '\x1A'};
constexpr std::size_t SetupDataFileIDSize = sizeof(SetupDataFileID);

// The 4 bytes that open each file data stream: "zlb" followed by 0x1A.
constexpr char FileDataStreamID[4] = {'z', 'l', 'b', '\x1A'};
constexpr std::size_t FileDataStreamIDSize = sizeof(FileDataStreamID);

// Header options (TSetupDataHeader::Options).
#define SETUP_HEADER_OPTIONS(X)      \
  X(hoReserved0, 0x0001)             \
  X(hoMakeUninstaller, 0x0002)       \
  X(hoOwnAppDir, 0x0004)             \
  X(hoNoDirPage, 0x0008)             \
  X(hoNoExistingDirQuestion, 0x0010) \
  X(hoNoGroupPage, 0x0020)           \
  X(hoNoIconsOption, 0x0040)         \
  X(hoRestartAfterSetup, 0x0080)     \
  X(hoSolidBackground, 0x0100)       \
  X(hoForceUninstallIcon, 0x0200)    \
  X(hoReplaceUninstallEntry, 0x0400)
SETUP_NAMED_VALUES(std::uint16_t, HeaderOptionNames, SETUP_HEADER_OPTIONS)

// Directory flags (TDirItem::Flags).
#define SETUP_DIR_FLAGS(X)   \
  X(dxKeepAtUninstall, 0x01) \
  X(dxRemoveAtEnd, 0x02)     \
  X(dxRecordExisting, 0x04)
SETUP_NAMED_VALUES(std::uint8_t, DirFlagNames, SETUP_DIR_FLAGS)

// File copy modes (TFileItem::CopyMode); any other value behaves like exAskIfNewer.
#define SETUP_COPY_MODES(X) \
  X(exAskIfNewer, 0)        \
  X(exSkipExisting, 1)      \
  X(exReplaceAlways, 2)     \
  X(exKeepNewer, 3)
SETUP_NAMED_VALUES(std::uint8_t, CopyModeNames, SETUP_COPY_MODES)

// File flags (TFileItem::Flags).
#define SETUP_FILE_FLAGS(X)   \
  X(fxAskBeforeReplace, 0x01) \
  X(fxKeepAtUninstall, 0x02)  \
  X(fxReplaceAtReboot, 0x04)  \
  X(fxDeleteAtEnd, 0x08)      \
  X(fxSelfRegister, 0x10)     \
  X(fxRefCounted, 0x20)       \
  X(fxReadmeFile, 0x40)       \
  X(fxUninstallProgram, 0x80)
SETUP_NAMED_VALUES(std::uint8_t, FileFlagNames, SETUP_FILE_FLAGS)

// File flags, second set (TFileItem::Flags2).
#define SETUP_FILE_FLAGS2(X) \
  X(fxCompareFileTime, 0x01) \
  X(fxFontOption, 0x02)      \
  X(fxVersionKnown, 0x04)
SETUP_NAMED_VALUES(std::uint8_t, FileFlag2Names, SETUP_FILE_FLAGS2)

// The file attributes a file entry may add (TFileItem::Attributes), by their Win32 names.
inline constexpr TNamedValue FileAttributeNames[] = {
    {"FILE_ATTRIBUTE_READONLY", 0x01}, {"FILE_ATTRIBUTE_HIDDEN", 0x02},
    {"FILE_ATTRIBUTE_SYSTEM", 0x04},   {"FILE_ATTRIBUTE_ARCHIVE", 0x20},
    {"FILE_ATTRIBUTE_NORMAL", 0x80},   {"FILE_ATTRIBUTE_TEMPORARY", 0x100}};

// Icon flags (TIconItem::Flags).
#define SETUP_ICON_FLAGS(X)  \
  X(ixKeepAtUninstall, 0x01) \
  X(ixStartMinimized, 0x02)  \
  X(ixNeedTarget, 0x04)
SETUP_NAMED_VALUES(std::uint8_t, IconFlagNames, SETUP_ICON_FLAGS)

// INI entry flags (TIniItem::Flags).
#define SETUP_INI_FLAGS(X)           \
  X(nxOnlyNewKey, 0x01)              \
  X(nxRemoveKeyLater, 0x02)          \
  X(nxRemoveSectionLater, 0x04)      \
  X(nxRemoveEmptySectionLater, 0x08) \
  X(nxWriteValue, 0x10)
SETUP_NAMED_VALUES(std::uint8_t, IniFlagNames, SETUP_INI_FLAGS)

// The predefined root keys a registry entry names (TRegItem::RootKey), with their short
// names; the first name of a value is the one shown.
inline constexpr TNamedValue RootKeyNames[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000u},  {"HKCR", 0x80000000u},
    {"HKEY_CURRENT_USER", 0x80000001u},  {"HKCU", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", 0x80000002u}, {"HKLM", 0x80000002u},
    {"HKEY_USERS", 0x80000003u},         {"HKU", 0x80000003u}};

// Registry value types (TRegItem::ValueType); other values write nothing.
#define SETUP_REG_VALUE_TYPES(X) \
  X(rdKeyOnly, 0)                \
  X(rdText, 1)                   \
  X(rdExpandText, 2)             \
  X(rdNumber, 3)                 \
  X(rdBytes, 4)
SETUP_NAMED_VALUES(std::uint8_t, RegValueTypeNames, SETUP_REG_VALUE_TYPES)

// Registry entry flags (TRegItem::Flags).
#define SETUP_REG_FLAGS(X)    \
  X(gxOnlyNewValue, 0x01)     \
  X(gxRemoveValueLater, 0x02) \
  X(gxBlankValueLater, 0x04)  \
  X(gxRemoveKeyLater, 0x08)   \
  X(gxRemoveEmptyKeyLater, 0x10)
SETUP_NAMED_VALUES(std::uint8_t, RegFlagNames, SETUP_REG_FLAGS)

// Delete kinds (TDeleteItem::DeleteKind); other values delete nothing.
#define SETUP_DELETE_KINDS(X) \
  X(dlMatchingFiles, 0)       \
  X(dlFilesAndFolders, 1)     \
  X(dlEmptyFolder, 2)
SETUP_NAMED_VALUES(std::uint8_t, DeleteKindNames, SETUP_DELETE_KINDS)

// Run flags (TRunItem::Flags).
#define SETUP_RUN_FLAGS(X) X(rxDontWait, 0x01)
SETUP_NAMED_VALUES(std::uint8_t, RunFlagNames, SETUP_RUN_FLAGS)

// The records. Each row is (type, field, kind); string fields come first, then the fixed
// part's fields at consecutive offsets (little-endian, no gaps). Strings keep their exact
// bytes, embedded NULs included; an empty string is an empty text. Every field starts at
// zero or empty.

#define SETUP_HEADER_FIELDS(F)                            \
  F(std::string, ProductName, TTextField{})               \
  F(std::string, ProductTitle, TTextField{})              \
  F(std::string, CornerText, TTextField{})                \
  F(std::string, DefaultDir, TTextField{})                \
  F(std::string, DefaultGroup, TTextField{})              \
  F(std::string, UninstallIconTitle, TTextField{})        \
  F(std::int32_t, DirCount, TComputedField{})             \
  F(std::int32_t, FileCount, TComputedField{})            \
  F(std::int32_t, IconCount, TComputedField{})            \
  F(std::int32_t, IniCount, TComputedField{})             \
  F(std::int32_t, RegCount, TComputedField{})             \
  F(std::int32_t, InstallDeleteCount, TComputedField{})   \
  F(std::int32_t, UninstallDeleteCount, TComputedField{}) \
  F(std::int32_t, RunCount, TComputedField{})             \
  F(std::int32_t, UninstallRunCount, TComputedField{})    \
  F(std::int32_t, LicenseTextLen, TComputedField{})       \
  F(std::int32_t, InfoBeforeTextLen, TComputedField{})    \
  F(std::int32_t, InfoAfterTextLen, TComputedField{})     \
  F(std::uint32_t, MinVersion, TMinVersionField{})        \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{})  \
  F(std::uint32_t, BackColor, TColorField{})              \
  F(std::uint16_t, Options, TFlagsField{HeaderOptionNames})
struct TSetupDataHeader {
  SETUP_RECORD_FIELDS(SETUP_HEADER_FIELDS)
};

// A directory to create.
#define SETUP_DIR_FIELDS(F)                              \
  F(std::string, DirName, TTextField{})                  \
  F(std::uint32_t, MinVersion, TMinVersionField{})       \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{}) \
  F(std::uint8_t, Flags, TFlagsField{DirFlagNames})
struct TDirItem {
  SETUP_RECORD_FIELDS(SETUP_DIR_FIELDS)
};

// A file to install; FileTime is local time.
#define SETUP_FILE_FIELDS(F)                                    \
  F(std::string, DestName, TTextField{})                        \
  F(std::string, FontName, TTextField{})                        \
  F(std::uint32_t, MinVersion, TMinVersionField{})              \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{})        \
  F(win::FILETIME, FileTime, TFileTimeField{})                  \
  F(std::int32_t, VersionMS, TFileVersionField{})               \
  F(std::int32_t, VersionLS, TFileVersionField{})               \
  F(std::int32_t, UncompressedSize, TComputedField{})           \
  F(std::int32_t, CompressedSize, TComputedField{})             \
  F(std::uint32_t, Adler, TChecksumField{})                     \
  F(std::uint32_t, Attributes, TFlagsField{FileAttributeNames}) \
  F(std::uint8_t, CopyMode, TEnumField{CopyModeNames})          \
  F(std::uint8_t, Flags, TFlagsField{FileFlagNames})            \
  F(std::uint8_t, Flags2, TFlagsField{FileFlag2Names})
struct TFileItem {
  SETUP_RECORD_FIELDS(SETUP_FILE_FIELDS)
};

// Where a file's contents lie. Stored as its own guarded block of exactly FixedSize content
// bytes, not as a record block.
#define SETUP_FILE_DATA_FIELDS(F)               \
  F(std::int32_t, FirstSlice, TComputedField{}) \
  F(std::int32_t, LastSlice, TComputedField{})  \
  F(std::int32_t, StartOffset, TComputedField{})
struct TFileDataItem {
  SETUP_RECORD_FIELDS(SETUP_FILE_DATA_FIELDS)
};

// An icon (shell link or Program Manager item) to create.
#define SETUP_ICON_FIELDS(F)                             \
  F(std::string, IconName, TTextField{})                 \
  F(std::string, Target, TTextField{})                   \
  F(std::string, Parameters, TTextField{})               \
  F(std::string, WorkingDir, TTextField{})               \
  F(std::string, IconFile, TTextField{})                 \
  F(std::uint32_t, MinVersion, TMinVersionField{})       \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{}) \
  F(std::int32_t, IconIndex, TNumberField{})             \
  F(std::uint8_t, Flags, TFlagsField{IconFlagNames})
struct TIconItem {
  SETUP_RECORD_FIELDS(SETUP_ICON_FIELDS)
};

// An INI file entry.
#define SETUP_INI_FIELDS(F)                              \
  F(std::string, IniFile, TTextField{})                  \
  F(std::string, Section, TTextField{})                  \
  F(std::string, Key, TTextField{})                      \
  F(std::string, Value, TTextField{})                    \
  F(std::uint32_t, MinVersion, TMinVersionField{})       \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{}) \
  F(std::uint8_t, Flags, TFlagsField{IniFlagNames})
struct TIniItem {
  SETUP_RECORD_FIELDS(SETUP_INI_FIELDS)
};

// A registry entry.
#define SETUP_REG_FIELDS(F)                                 \
  F(std::string, SubKey, TTextField{})                      \
  F(std::string, ValueName, TTextField{})                   \
  F(std::string, ValueData, TRegDataField{})                \
  F(std::uint32_t, MinVersion, TMinVersionField{})          \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{})    \
  F(std::uint32_t, RootKey, TEnumField{RootKeyNames})       \
  F(std::uint8_t, ValueType, TEnumField{RegValueTypeNames}) \
  F(std::uint8_t, Flags, TFlagsField{RegFlagNames})
struct TRegItem {
  SETUP_RECORD_FIELDS(SETUP_REG_FIELDS)
};

// Files or directories to delete (the install-delete and the uninstall-delete lists).
#define SETUP_DELETE_FIELDS(F)                           \
  F(std::string, Name, TTextField{})                     \
  F(std::uint32_t, MinVersion, TMinVersionField{})       \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{}) \
  F(std::uint8_t, DeleteKind, TEnumField{DeleteKindNames})
struct TDeleteItem {
  SETUP_RECORD_FIELDS(SETUP_DELETE_FIELDS)
};

// A program to run (the run-after-install and the run-at-uninstall lists).
#define SETUP_RUN_FIELDS(F)                              \
  F(std::string, FileName, TTextField{})                 \
  F(std::string, Parameters, TTextField{})               \
  F(std::string, WorkingDir, TTextField{})               \
  F(std::uint32_t, MinVersion, TMinVersionField{})       \
  F(std::uint32_t, BeforeVersion, TBeforeVersionField{}) \
  F(std::uint8_t, Flags, TFlagsField{RunFlagNames})
struct TRunItem {
  SETUP_RECORD_FIELDS(SETUP_RUN_FIELDS)
};
