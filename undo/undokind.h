// The kinds of undo records and the flag bits each kind keeps in its param field.
#pragma once

#include <cstdint>

// The kind byte of an undo record. A loaded log may hold other values; replay skips them.
enum TUndoKind : std::uint8_t {
  ukRunProgram = 0,           // [0] program, [1] parameters, [2] working directory
  ukRemovePath = 1,           // [0] a directory or a file pattern
  ukRemoveFile = 2,           // [0] file, [1] pending temporary name, [2] font value, [3] font file
  ukRemoveProgmanEntry = 3,   // [0] group, [1] item or "" for the group
  ukRemoveIniKey = 4,         // [0] INI file ("" = WIN.INI), [1] section, [2] key
  ukRemoveIniSection = 5,     // [0] INI file ("" = WIN.INI), [1] section
  ukRemoveRegKey = 6,         // [0] subkey; param: root key
  ukEmptyRegValue = 7,        // [0] subkey, [1] value name; param: root key
  ukRemoveRegKeyIfEmpty = 8,  // [0] subkey; param: root key
  ukRemoveRegValue = 9,       // [0] subkey, [1] value name; param: root key
  ukReleaseSharedFile = 10,   // [0] file
  // Above the kinds of the original format: [0] an INI file the installation created. An
  // uninstall deletes it when it holds nothing but blank lines; a rollback deletes it.
  ukRemoveIniFileIfEmpty = 11,
};

constexpr std::uint8_t kLastUndoKind = ukRemoveIniFileIfEmpty;

// ukRunProgram
constexpr std::uint32_t rfNoWait = 1;

// ukRemovePath
constexpr std::uint32_t pfUninstallOnly = 1;
constexpr std::uint32_t pfIsDir = 2;
constexpr std::uint32_t pfDeleteFiles = 4;
constexpr std::uint32_t pfRecurse = 8;
constexpr std::uint32_t pfNotifyShell = 16;

// ukRemoveFile
constexpr std::uint32_t ffExisted = 1;
constexpr std::uint32_t ffKeepOnRollback = 2;
constexpr std::uint32_t ffFont = 4;
constexpr std::uint32_t ffShared = 8;
constexpr std::uint32_t ffRegServer = 16;
constexpr std::uint32_t ffNotifyShell = 32;
// A shared file that existed with no count: AddSharedFileRef counted it as used once before
// adding this installation's use. A rollback takes that use back too (and keeps the file);
// an uninstall leaves it, as the other user of the file is still there.
constexpr std::uint32_t ffCountedExisting = 64;

// ukReleaseSharedFile: the same for a shared file kept at uninstall.
constexpr std::uint32_t rsCountedExisting = 1;

// ukRemoveIniSection
constexpr std::uint32_t sfOnlyIfEmpty = 1;
