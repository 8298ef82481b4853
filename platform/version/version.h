// Version information of files in the emulated machine: GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA over the VS_VERSION_INFO resource of PE files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/version/version_resource.h"

namespace win {

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 13 DWORDs");

// The size of the buffer GetFileVersionInfoA needs for the file (a machine path), or 0
// when the file has no version information. The last error then says why: the file
// system's error (ERROR_FILE_NOT_FOUND, ...), ERROR_BAD_EXE_FORMAT for a file that is not a
// well-formed PE image, ERROR_RESOURCE_TYPE_NOT_FOUND (and the other resource errors) for
// one without a usable version resource. `handle` (may be null) is set to 0.
DWORD GetFileVersionInfoSizeA(const std::string& fileName, DWORD* handle);

// Copies the version information of the file into data (len bytes; the size above is
// enough for everything VerQueryValueA can answer). With a smaller len the block is cut to
// whole nodes that fit. FALSE with the last error as for GetFileVersionInfoSizeA, or
// ERROR_INVALID_PARAMETER for a null buffer.
BOOL GetFileVersionInfoA(const std::string& fileName, DWORD handle, DWORD len, void* data);

// Looks up a value in a block filled by GetFileVersionInfoA:
//  "\\"                                  VS_FIXEDFILEINFO (len 52);
//  "\\VarFileInfo\\Translation"          the language and code page pairs (len in bytes);
//  "\\StringFileInfo\\040904E4\\Name"    a text, converted to code page 936 in the block's
//                                        spare room (len in bytes with the NUL).
// Path components are compared without regard to case. FALSE when the value is not there,
// the block is not a version block or the root has no valid VS_FIXEDFILEINFO.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* len);

// The buffer GetFileVersionInfoA fills, built from the bytes of an image: the VS_VERSIONINFO
// block, then room for the texts VerQueryValueA converts. Returns ERROR_SUCCESS or the
// errors of ReadVersionResource.
DWORD BuildVersionInfo(const ByteSource& image, std::vector<std::uint8_t>& data);

// The same buffer for a block that has already passed IsVersionBlock.
std::vector<std::uint8_t> MakeVersionInfo(const std::vector<std::uint8_t>& block);

// Copies data (from BuildVersionInfo) into a caller's buffer of len bytes, cutting the block
// when it does not fit. FALSE with ERROR_INSUFFICIENT_BUFFER when len is below 20 bytes (too
// small for the block's header and the bookkeeping of its text area).
BOOL CopyVersionInfo(const std::vector<std::uint8_t>& data, DWORD len, void* out);

}  // namespace win
