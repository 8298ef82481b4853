// The setup data records (header and entry records) with their flag constants, string
// fields and the byte layout of their fixed parts (decoded from and encoded to bytes here,
// in one place, for the reader and the writer alike).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"
#include "zlibio/littleendian.h"

// The 8 bytes that open the setup data: "q111-32" followed by 0x1A.
constexpr char SetupDataFileID[8] = {'q', '1', '1', '1', '-', '3', '2', '\x1A'};
constexpr std::size_t SetupDataFileIDSize = sizeof(SetupDataFileID);

// The 4 bytes that open each file data stream: "zlb" followed by 0x1A.
constexpr char FileDataStreamID[4] = {'z', 'l', 'b', '\x1A'};
constexpr std::size_t FileDataStreamIDSize = sizeof(FileDataStreamID);

// Header options (TSetupDataHeader::Options).
constexpr std::uint16_t hoReserved0 = 0x0001;
constexpr std::uint16_t hoMakeUninstaller = 0x0002;
constexpr std::uint16_t hoOwnAppDir = 0x0004;
constexpr std::uint16_t hoNoDirPage = 0x0008;
constexpr std::uint16_t hoNoExistingDirQuestion = 0x0010;
constexpr std::uint16_t hoNoGroupPage = 0x0020;
constexpr std::uint16_t hoNoIconsOption = 0x0040;
constexpr std::uint16_t hoRestartAfterSetup = 0x0080;
constexpr std::uint16_t hoSolidBackground = 0x0100;
constexpr std::uint16_t hoForceUninstallIcon = 0x0200;
constexpr std::uint16_t hoReplaceUninstallEntry = 0x0400;

// Directory flags (TDirItem::Flags).
constexpr std::uint8_t dxKeepAtUninstall = 0x01;
constexpr std::uint8_t dxRemoveAtEnd = 0x02;
constexpr std::uint8_t dxRecordExisting = 0x04;

// File copy modes (TFileItem::CopyMode); any other value behaves like exAskIfNewer.
constexpr std::uint8_t exAskIfNewer = 0;
constexpr std::uint8_t exSkipExisting = 1;
constexpr std::uint8_t exReplaceAlways = 2;
constexpr std::uint8_t exKeepNewer = 3;

// File flags (TFileItem::Flags).
constexpr std::uint8_t fxAskBeforeReplace = 0x01;
constexpr std::uint8_t fxKeepAtUninstall = 0x02;
constexpr std::uint8_t fxReplaceAtReboot = 0x04;
constexpr std::uint8_t fxDeleteAtEnd = 0x08;
constexpr std::uint8_t fxSelfRegister = 0x10;
constexpr std::uint8_t fxRefCounted = 0x20;
constexpr std::uint8_t fxReadmeFile = 0x40;
constexpr std::uint8_t fxUninstallProgram = 0x80;

// File flags, second set (TFileItem::Flags2).
constexpr std::uint8_t fxCompareFileTime = 0x01;
constexpr std::uint8_t fxFontOption = 0x02;
constexpr std::uint8_t fxVersionKnown = 0x04;

// Icon flags (TIconItem::Flags).
constexpr std::uint8_t ixKeepAtUninstall = 0x01;
constexpr std::uint8_t ixStartMinimized = 0x02;
constexpr std::uint8_t ixNeedTarget = 0x04;

// INI entry flags (TIniItem::Flags).
constexpr std::uint8_t nxOnlyNewKey = 0x01;
constexpr std::uint8_t nxRemoveKeyLater = 0x02;
constexpr std::uint8_t nxRemoveSectionLater = 0x04;
constexpr std::uint8_t nxRemoveEmptySectionLater = 0x08;
constexpr std::uint8_t nxWriteValue = 0x10;

// Registry value types (TRegItem::ValueType); other values write nothing.
constexpr std::uint8_t rdKeyOnly = 0;
constexpr std::uint8_t rdText = 1;
constexpr std::uint8_t rdExpandText = 2;
constexpr std::uint8_t rdNumber = 3;
constexpr std::uint8_t rdBytes = 4;

// Registry entry flags (TRegItem::Flags).
constexpr std::uint8_t gxOnlyNewValue = 0x01;
constexpr std::uint8_t gxRemoveValueLater = 0x02;
constexpr std::uint8_t gxBlankValueLater = 0x04;
constexpr std::uint8_t gxRemoveKeyLater = 0x08;
constexpr std::uint8_t gxRemoveEmptyKeyLater = 0x10;

// Delete kinds (TDeleteItem::DeleteKind); other values delete nothing.
constexpr std::uint8_t dlMatchingFiles = 0;
constexpr std::uint8_t dlFilesAndFolders = 1;
constexpr std::uint8_t dlEmptyFolder = 2;

// Run flags (TRunItem::Flags).
constexpr std::uint8_t rxDontWait = 0x01;

// Every record below has StringCount string fields (returned in declaration order by
// StringFields) and a fixed part of FixedSize bytes, decoded by DecodeFixedPart from exactly
// FixedSize bytes and encoded by EncodeFixedPart into exactly FixedSize bytes. Strings keep
// their exact bytes, embedded NULs included; an empty string is an empty text.

struct TSetupDataHeader {
  static constexpr int StringCount = 6;
  static constexpr std::size_t FixedSize = 62;

  std::string ProductName;
  std::string ProductTitle;
  std::string CornerText;
  std::string DefaultDir;
  std::string DefaultGroup;
  std::string UninstallIconTitle;
  std::int32_t DirCount = 0;
  std::int32_t FileCount = 0;
  std::int32_t IconCount = 0;
  std::int32_t IniCount = 0;
  std::int32_t RegCount = 0;
  std::int32_t InstallDeleteCount = 0;
  std::int32_t UninstallDeleteCount = 0;
  std::int32_t RunCount = 0;
  std::int32_t UninstallRunCount = 0;
  std::int32_t LicenseTextLen = 0;
  std::int32_t InfoBeforeTextLen = 0;
  std::int32_t InfoAfterTextLen = 0;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint32_t BackColor = 0;
  std::uint16_t Options = 0;

  std::array<std::string*, StringCount> StringFields() {
    return {&ProductName, &ProductTitle, &CornerText,
            &DefaultDir,  &DefaultGroup, &UninstallIconTitle};
  }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&ProductName, &ProductTitle, &CornerText,
            &DefaultDir,  &DefaultGroup, &UninstallIconTitle};
  }
};

struct TDirItem {
  static constexpr int StringCount = 1;
  static constexpr std::size_t FixedSize = 9;

  std::string DirName;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint8_t Flags = 0;

  std::array<std::string*, StringCount> StringFields() { return {&DirName}; }
  std::array<const std::string*, StringCount> StringFields() const { return {&DirName}; }
};

struct TFileItem {
  static constexpr int StringCount = 2;
  static constexpr std::size_t FixedSize = 43;

  std::string DestName;
  std::string FontName;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  win::FILETIME FileTime;  // local time
  std::int32_t VersionMS = 0;
  std::int32_t VersionLS = 0;
  std::int32_t UncompressedSize = 0;
  std::int32_t CompressedSize = 0;
  std::uint32_t Adler = 0;
  std::uint32_t Attributes = 0;
  std::uint8_t CopyMode = exAskIfNewer;
  std::uint8_t Flags = 0;
  std::uint8_t Flags2 = 0;

  std::array<std::string*, StringCount> StringFields() { return {&DestName, &FontName}; }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&DestName, &FontName};
  }
};

// Stored as its own guarded block of exactly FixedSize content bytes, not as a record block.
struct TFileDataItem {
  static constexpr int StringCount = 0;
  static constexpr std::size_t FixedSize = 12;

  std::int32_t FirstSlice = 0;
  std::int32_t LastSlice = 0;
  std::int32_t StartOffset = 0;

  std::array<std::string*, StringCount> StringFields() { return {}; }
  std::array<const std::string*, StringCount> StringFields() const { return {}; }
};

struct TIconItem {
  static constexpr int StringCount = 5;
  static constexpr std::size_t FixedSize = 13;

  std::string IconName;
  std::string Target;
  std::string Parameters;
  std::string WorkingDir;
  std::string IconFile;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::int32_t IconIndex = 0;
  std::uint8_t Flags = 0;

  std::array<std::string*, StringCount> StringFields() {
    return {&IconName, &Target, &Parameters, &WorkingDir, &IconFile};
  }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&IconName, &Target, &Parameters, &WorkingDir, &IconFile};
  }
};

struct TIniItem {
  static constexpr int StringCount = 4;
  static constexpr std::size_t FixedSize = 9;

  std::string IniFile;
  std::string Section;
  std::string Key;
  std::string Value;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint8_t Flags = 0;

  std::array<std::string*, StringCount> StringFields() {
    return {&IniFile, &Section, &Key, &Value};
  }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&IniFile, &Section, &Key, &Value};
  }
};

struct TRegItem {
  static constexpr int StringCount = 3;
  static constexpr std::size_t FixedSize = 14;

  std::string SubKey;
  std::string ValueName;
  std::string ValueData;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint32_t RootKey = 0;
  std::uint8_t ValueType = rdKeyOnly;
  std::uint8_t Flags = 0;

  std::array<std::string*, StringCount> StringFields() { return {&SubKey, &ValueName, &ValueData}; }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&SubKey, &ValueName, &ValueData};
  }
};

struct TDeleteItem {
  static constexpr int StringCount = 1;
  static constexpr std::size_t FixedSize = 9;

  std::string Name;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint8_t DeleteKind = dlMatchingFiles;

  std::array<std::string*, StringCount> StringFields() { return {&Name}; }
  std::array<const std::string*, StringCount> StringFields() const { return {&Name}; }
};

struct TRunItem {
  static constexpr int StringCount = 3;
  static constexpr std::size_t FixedSize = 9;

  std::string FileName;
  std::string Parameters;
  std::string WorkingDir;
  std::uint32_t MinVersion = 0;
  std::uint32_t BeforeVersion = 0;
  std::uint8_t Flags = 0;

  std::array<std::string*, StringCount> StringFields() {
    return {&FileName, &Parameters, &WorkingDir};
  }
  std::array<const std::string*, StringCount> StringFields() const {
    return {&FileName, &Parameters, &WorkingDir};
  }
};

// Fixed parts: Decode reads exactly T::FixedSize bytes, Encode writes exactly T::FixedSize.
void DecodeFixedPart(TSetupDataHeader& r, const std::uint8_t* fixed);
void DecodeFixedPart(TDirItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TFileItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TFileDataItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TIconItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TIniItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TRegItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TDeleteItem& r, const std::uint8_t* fixed);
void DecodeFixedPart(TRunItem& r, const std::uint8_t* fixed);

void EncodeFixedPart(const TSetupDataHeader& r, std::uint8_t* fixed);
void EncodeFixedPart(const TDirItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TFileItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TFileDataItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TIconItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TIniItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TRegItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TDeleteItem& r, std::uint8_t* fixed);
void EncodeFixedPart(const TRunItem& r, std::uint8_t* fixed);

// The content of a record block for this record: each string as a 4-byte length and its
// bytes, in declaration order, then the fixed part. This is what a guarded block wraps.
template <class T>
std::string EncodeRecordContent(const T& record) {
  std::string content;
  for (const std::string* s : record.StringFields()) {
    std::uint8_t len[4];
    PutUInt32LE(len, static_cast<std::uint32_t>(s->size()));
    content.append(reinterpret_cast<const char*>(len), 4);
    content += *s;
  }
  std::uint8_t fixed[T::FixedSize > 0 ? T::FixedSize : 1] = {};
  EncodeFixedPart(record, fixed);
  content.append(reinterpret_cast<const char*>(fixed), T::FixedSize);
  return content;
}
