// Loading the whole setup data in file order.
#include "setup/setupdata.h"

#include <cstring>

#include "setup/recordread.h"
#include "zlibio/guardedblock.h"

namespace {

// Reads count records of type T, keeping those whose version range applies.
template <class T>
void ReadFilteredList(TByteSource& file, std::int32_t count, const TRunningWindows& running,
                      TRecordList<T>& list) {
  // Each record is read even if it is then dropped, because reading is what moves the file on to
  // the next one. A count of zero or less reads nothing.
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<T> record = ReadRecordBlock<T>(file);
    if (TestVersionRange(record->MinVersion, record->BeforeVersion, running) == vrApplies)
      list.push_back(std::move(record));
  }
}

std::string ReadText(TByteSource& file, std::int32_t length) {
  // A length of zero reads no block at all and leaves the file position where it is.
  return length != 0 ? ReadGuardedBlockContent(file, length) : std::string();
}

}  // namespace

// The calls follow the order of the data in the file, with lengths and counts taken from the
// header. If one raises, the partly filled data is freed with its owner.
std::unique_ptr<TSetupData> ReadSetupData(TByteSource& file, std::int64_t offset,
                                          const TRunningWindows& running) {
  file.Seek(offset);
  char id[SetupDataFileIDSize];
  file.Read(id, sizeof id);
  // The identifier is compared before any record is decoded, so foreign data ends here with its
  // own exception type.
  if (std::memcmp(id, SetupDataFileID, sizeof id) != 0) throw ESetupDataIDMismatch();

  auto data = std::make_unique<TSetupData>();
  data->SetupHeader = std::move(*ReadRecordBlock<TSetupDataHeader>(file));
  // The reference points into the heap object owned by data, so it holds for the whole function.
  const TSetupDataHeader& h = data->SetupHeader;

  data->LicenseText = ReadText(file, h.LicenseTextLen);
  data->InfoBeforeText = ReadText(file, h.InfoBeforeTextLen);
  data->InfoAfterText = ReadText(file, h.InfoAfterTextLen);

  ReadFilteredList(file, h.DirCount, running, data->DirEntries);

  // Files are filtered only after their data records are read, so that a dropped file
  // takes the data record at its own index with it.
  TRecordList<TFileItem> files;
  // All file records come first in the file, followed by all their data records, so both lists
  // must be read in full before pairing.
  TRecordList<TFileDataItem> fileData;
  for (std::int32_t i = 0; i < h.FileCount; ++i)
    files.push_back(ReadRecordBlock<TFileItem>(file));
  for (std::int32_t i = 0; i < h.FileCount; ++i)
    fileData.push_back(ReadFileDataBlock(file));
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (TestVersionRange(files[i]->MinVersion, files[i]->BeforeVersion, running) != vrApplies)
      continue;
    // Both lists grow together, so equal indexes keep belonging together. If the second of three
    // files is dropped, the third file and its data both move to index 1.
    data->FileEntries.push_back(std::move(files[i]));
    data->FileDataEntries.push_back(std::move(fileData[i]));
  }

  // Each list starts where the previous one ended, so swapping two of these calls would decode
  // records as the wrong type.
  ReadFilteredList(file, h.IconCount, running, data->IconEntries);
  ReadFilteredList(file, h.IniCount, running, data->IniEntries);
  ReadFilteredList(file, h.RegCount, running, data->RegEntries);
  ReadFilteredList(file, h.InstallDeleteCount, running, data->InstallDeleteEntries);
  ReadFilteredList(file, h.UninstallDeleteCount, running, data->UninstallDeleteEntries);
  ReadFilteredList(file, h.RunCount, running, data->RunEntries);
  ReadFilteredList(file, h.UninstallRunCount, running, data->UninstallRunEntries);
  return data;
}
