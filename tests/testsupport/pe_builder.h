// Builds small PE images (PE32 and PE32+) that carry a version resource, and the
// VS_VERSIONINFO blocks inside them, for the version reader's tests and fuzz seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct VersionBlockSpec {
  bool withFixedInfo = true;
  std::uint32_t signature = 0xFEEF04BD;
  std::uint32_t fileVersionMS = 0x00010002;
  std::uint32_t fileVersionLS = 0x00030004;
  std::uint32_t productVersionMS = 0x00050006;
  std::uint32_t productVersionLS = 0x00070008;
  std::uint32_t fileType = 1;  // VFT_APP
  // One string table (empty key: none) and a translation (0: no VarFileInfo).
  std::u16string stringTable = u"080403A8";
  std::vector<std::pair<std::u16string, std::u16string>> strings;
  std::uint32_t translation = 0x03A80804;  // language 0x0804, code page 936
};

// The VS_VERSIONINFO block: root, VS_FIXEDFILEINFO, StringFileInfo, VarFileInfo.
std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockSpec& layout);

struct PeSpec {
  bool pe32Plus = false;
  bool withResources = true;  // a .rsrc section and the resource data directory
  bool withVersion = true;    // an RT_VERSION type in it (else only an RT_ICON type)
  std::uint16_t nameId = 1;   // the version resource's name
  std::vector<std::uint8_t> versionBlock;
};

// A PE image and where its parts are, so that tests can damage them.
struct PeImage {
  std::vector<std::uint8_t> bytes;
  std::size_t peHeader = 0;  // "PE\0\0"
  std::size_t optionalHeader = 0;
  std::size_t sectionTable = 0;  // .text, then .rsrc
  std::size_t resourceData = 0;  // file offset of .rsrc (its resource root directory)
  std::size_t dataEntry = 0;     // file offset of the version resource's data entry
  std::size_t block = 0;         // file offset of the VS_VERSIONINFO block
};

PeImage BuildPe(const PeSpec& layout);

}  // namespace testsupport
