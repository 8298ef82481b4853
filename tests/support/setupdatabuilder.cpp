// Encoding a whole setup data file for tests.
#include "support/setupdatabuilder.h"

#include "support/blockencoder.h"

namespace testsupport {

namespace {

// Gives each record a block of its own, in list order. An empty list adds no bytes, so a reader
// has to rely on the header's count.
template <class T>
void AppendRecords(std::string& out, const std::vector<T>& list, bool deflated) {
  for (const T& record : list)
    out += RecordBlock(record, deflated);
}

// For raw bytes that are not records: the texts and the fixed parts of the file data.
std::string Block(const std::string& content, bool deflated) {
  return deflated ? DeflatedBlock(content) : StoredBlock(content);
}

}  // namespace

// Works on a copy of Header, so the fixture stays unchanged and can be encoded again after a list
// is edited. Counts and text lengths set in Header by a test are overwritten. The order of the
// appends below is the order of the file and has to stay as it is.
std::string TSetupDataFixture::Encode(bool deflated) const {
  TSetupDataHeader h = Header;
  h.DirCount = static_cast<std::int32_t>(Dirs.size());
  h.FileCount = static_cast<std::int32_t>(Files.size());
  h.IconCount = static_cast<std::int32_t>(Icons.size());
  h.IniCount = static_cast<std::int32_t>(IniEntries.size());
  h.RegCount = static_cast<std::int32_t>(RegEntries.size());
  h.InstallDeleteCount = static_cast<std::int32_t>(InstallDeletes.size());
  h.UninstallDeleteCount = static_cast<std::int32_t>(UninstallDeletes.size());
  h.RunCount = static_cast<std::int32_t>(RunEntries.size());
  h.UninstallRunCount = static_cast<std::int32_t>(UninstallRunEntries.size());
  h.LicenseTextLen = static_cast<std::int32_t>(LicenseText.size());
  h.InfoBeforeTextLen = static_cast<std::int32_t>(InfoBeforeText.size());
  h.InfoAfterTextLen = static_cast<std::int32_t>(InfoAfterText.size());

  std::string out(SetupDataFileID, SetupDataFileIDSize);
  out += RecordBlock(h, deflated);
  // An empty text has no block at all; its length of 0 in the header is the sign of that.
  for (const std::string* text : {&LicenseText, &InfoBeforeText, &InfoAfterText})
    if (!text->empty()) out += Block(*text, deflated);
  AppendRecords(out, Dirs, deflated);
  AppendRecords(out, Files, deflated);
  // No count is set from FileData, so it needs as many items as Files for FileCount to describe
  // both runs of blocks.
  for (const TFileDataItem& item : FileData) {
    std::uint8_t bytes[TFileDataItem::FixedSize];
    EncodeFixedPart(item, bytes);
    out += Block(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), deflated);
  }
  AppendRecords(out, Icons, deflated);
  AppendRecords(out, IniEntries, deflated);
  AppendRecords(out, RegEntries, deflated);
  AppendRecords(out, InstallDeletes, deflated);
  AppendRecords(out, UninstallDeletes, deflated);
  AppendRecords(out, RunEntries, deflated);
  AppendRecords(out, UninstallRunEntries, deflated);
  return out;
}

}  // namespace testsupport
