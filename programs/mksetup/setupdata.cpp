// Encodes a whole setup data file.
#include "programs/mksetup/setupdata.h"

#include "common/exception.h"

namespace mksetup {

namespace {

// Turns the setup contents into one byte string: the file ID, the header block, the texts that are
// not empty, then the records list by list. No marker is written between the lists, so the counts
// and text lengths that HeaderWithCounts puts in the header are what tells where each one ends.
// Count and TextLen refuse lengths beyond a signed 32-bit field.
template <class T>
std::int32_t Count(const std::vector<T>& list) {
  if (list.size() > 0x7FFFFFFFu) throw Exception("an entry list is too long");
  return static_cast<std::int32_t>(list.size());
}

std::int32_t TextLen(const std::string& text) {
  if (text.size() > 0x7FFFFFFFu) throw Exception("a text of the setup data exceeds 2 GB");
  return static_cast<std::int32_t>(text.size());
}

template <class T>
void AppendRecords(std::string& out, const std::vector<T>& list, TBlockMode mode) {
  for (const T& record : list)
    out += RecordBlock(record, mode);
}

}  // namespace

// Overwrites whatever counts the caller's header held. FileData has no count of its own; its
// length is that of Files, which EncodeSetupData checks.
TSetupDataHeader HeaderWithCounts(const TSetupContents& data) {
  TSetupDataHeader header = data.Header;
  header.DirCount = Count(data.Dirs);
  header.FileCount = Count(data.Files);
  header.IconCount = Count(data.Icons);
  header.IniCount = Count(data.IniEntries);
  header.RegCount = Count(data.RegEntries);
  header.InstallDeleteCount = Count(data.InstallDeletes);
  header.UninstallDeleteCount = Count(data.UninstallDeletes);
  header.RunCount = Count(data.RunEntries);
  header.UninstallRunCount = Count(data.UninstallRunEntries);
  header.LicenseTextLen = TextLen(data.LicenseText);
  header.InfoBeforeTextLen = TextLen(data.InfoBeforeText);
  header.InfoAfterTextLen = TextLen(data.InfoAfterText);
  return header;
}

std::string EncodeSetupData(const TSetupContents& data, TBlockMode mode) {
  if (data.Files.size() != data.FileData.size())
    throw Exception("the setup data has " + std::to_string(data.Files.size()) +
                    " file entries but " + std::to_string(data.FileData.size()) +
                    " file data entries");
  std::string out(SetupDataFileID, SetupDataFileIDSize);
  out += RecordBlock(HeaderWithCounts(data), mode);
  // An empty text gets no block, its zero length in the header standing for it: with only
  // InfoBeforeText set, a single text block follows the header.
  for (const std::string* text : {&data.LicenseText, &data.InfoBeforeText, &data.InfoAfterText})
    if (!text->empty()) out += GuardedBlock(*text, mode);
  AppendRecords(out, data.Dirs, mode);
  AppendRecords(out, data.Files, mode);
  // File data entries carry over the order of Files, the nth belonging to the nth file.
  AppendRecords(out, data.FileData, mode);
  AppendRecords(out, data.Icons, mode);
  AppendRecords(out, data.IniEntries, mode);
  AppendRecords(out, data.RegEntries, mode);
  AppendRecords(out, data.InstallDeletes, mode);
  AppendRecords(out, data.UninstallDeletes, mode);
  AppendRecords(out, data.RunEntries, mode);
  AppendRecords(out, data.UninstallRunEntries, mode);
  return out;
}

}  // namespace mksetup
