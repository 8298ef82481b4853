// The file step: attempts per file, the decision on existing files, decompression into a
// temporary file, putting it in place (or at restart), fonts, self-registration, shared
// counts and undo records.
#include "install/extractfiles.h"

#include <cstring>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "common/syspaths.h"
#include "install/cancel.h"
#include "install/createdir.h"
#include "install/enginemessages.h"
#include "install/existingfile.h"
#include "install/fontreg.h"
#include "install/inflateahead.h"
#include "install/installform.h"
#include "install/placefile.h"
#include "install/selfreg.h"
#include "install/slices.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/paths.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "support/instfunc.h"
#include "undo/undokind.h"
#include "zlibio/inflatestream.h"

namespace {

bool IsReadOnly(const std::string& path, win::DWORD& attributes) {
  attributes = win::GetFileAttributesA(path);
  return attributes != win::INVALID_FILE_ATTRIBUTES &&
         (attributes & win::FILE_ATTRIBUTE_READONLY) != 0;
}

class TFileExtractor {
 public:
  TFileExtractor() : form_(CurrentInstallForm()), state_(SetupState()) {}
  ~TFileExtractor() {
    CloseSource();
    DeleteTemp();
  }

  void ExtractFile(const TFileItem& entry, const TFileDataItem& data, std::size_t index);

 private:
  void Attempt(const TFileItem& entry, const TFileDataItem& data);
  bool KeepExisting(const TFileItem& entry);
  // source: the file to open; empty when the stream starts in the open slice.
  void CopyToTemp(const TFileItem& entry, const TFileDataItem& data, const std::string& source);
  // Inflates the entry's stream into the temporary file; its last-write time is then utc.
  void Decompress(const TFileItem& entry, const TFileDataItem& data, bool opened,
                  const win::FILETIME& utc);
  void CloseSource() {
    ahead_.Stop();
    DataFiles().SourceFile.Close();
    openSlice_ = 0;
  }

  static constexpr std::int32_t kSetupFileSlice = -1;  // the setup file in single-file mode
  std::int32_t openSlice_ = 0;                         // the slice open in SourceFile between files
  std::string madeDir_;  // the folder of the last temporary file, known to exist
  // The next files' streams of the open slice, inflated on a second thread.
  TInflateAhead ahead_;
  std::size_t index_ = 0;  // the file entry being extracted
  void FinishInstalled(const TFileItem& entry);
  // Raises the shared count and records the file; a file that this attempt made is recorded
  // also when the count cannot be raised, before the error's prompt.
  void CountSharedFile(const TFileItem& entry);
  void DeleteTemp();

  TInstallForm& form_;
  TSetupState& state_;
  std::string temp_;  // the temporary file of the current attempt
  bool tempExists_ = false;
  // The current attempt.
  std::string dest_;
  bool existed_ = false;
  bool counted_ = false;
  std::int64_t savedProgress_ = 0;
  bool replaced_ = false;
  std::uint32_t undoFlags_ = 0;
  std::string stageText_;
  std::string fontValue_;
};

void TFileExtractor::DeleteTemp() {
  DataFiles().DestFile.Close();
  if (!tempExists_) return;
  win::DeleteFileA(temp_);
  tempExists_ = false;
  temp_.clear();
}

void TFileExtractor::ExtractFile(const TFileItem& entry, const TFileDataItem& data,
                                 std::size_t index) {
  index_ = index;
  // The uninstaller has no place without an uninstall registration (hoMakeUninstaller clear):
  // it is left out rather than written to an empty path.
  const bool noPlace = (entry.Flags & fxUninstallProgram) && form_.Run.UninstallerPath.empty();
  counted_ = false;
  for (; !noPlace;) {
    try {
      Attempt(entry, data);
      break;
    } catch (const EAbort&) {
      DeleteTemp();
      throw;
    } catch (const std::exception& e) {
      const std::string message = e.what();
      DeleteTemp();
      const std::string stage = stageText_.empty() ? "" : stageText_ + "\r\n\r\n";
      if (AskAbortRetryIgnore(dest_ + "\r\n\r\n" + stage + message,
                              EngineMessage(msgFileRetryInstruction)))
        break;
      if (counted_) form_.SetProgress(savedProgress_);
    }
  }
  // Kept, skipped and ignored files still count for the gauge.
  if (!counted_) form_.AdvanceProgress(entry.CompressedSize > 0 ? entry.CompressedSize : 0);
  CheckForCancel();
}

bool TFileExtractor::KeepExisting(const TFileItem& entry) {
  stageText_ = EngineMessage(msgStageReadExisting);
  switch (DecideOnExistingFile(entry, dest_)) {
    case edKeep:
      return true;
    case edAskIfNewer:
      if (ShowInstallPrompt(dest_ + "\r\n\r\n" + EngineMessage(msgExistingIsNewer), "",
                            mkExclamation, MB_YESNO) == IDYES)
        return true;
      break;
    case edReplace:
      break;
  }
  if ((entry.Flags & fxAskBeforeReplace) &&
      ShowInstallPrompt(FormatEngineMessage(msgFileExistsQuestion, dest_), "", mkQuestion,
                        MB_YESNO) != IDYES)
    return true;
  win::DWORD attributes = 0;
  while (IsReadOnly(dest_, attributes)) {
    if (AskAbortRetryIgnore(dest_, EngineMessage(msgReadOnlyExisting))) return true;
    stageText_ = EngineMessage(msgStageClearReadOnly);
    win::SetFileAttributesA(dest_, attributes & ~win::FILE_ATTRIBUTE_READONLY);
  }
  return false;
}

void TFileExtractor::Attempt(const TFileItem& entry, const TFileDataItem& data) {
  counted_ = false;
  savedProgress_ = form_.Progress();
  replaced_ = false;
  undoFlags_ = 0;
  stageText_.clear();
  fontValue_.clear();
  DeleteTemp();
  temp_.clear();  // a name kept for the restart belongs to the previous file

  dest_ = (entry.Flags & fxUninstallProgram) ? form_.Run.UninstallerPath
                                             : ExpandConstants(entry.DestName);
  existed_ = IsExistingFile(dest_);
  form_.ShowFilename(dest_);

  if (!existed_ || !KeepExisting(entry)) {
    // The slice the previous file ended in stays open for the next file that starts there:
    // files follow one another in the slices, so most files need no lookup of their own.
    const std::int32_t slice = state_.FileDataOffset != 0 ? kSetupFileSlice : data.FirstSlice;
    std::string source;
    if (!DataFiles().SourceFile.IsOpen() || openSlice_ != slice) {
      CloseSource();
      source = slice == kSetupFileSlice ? state_.SetupFileName : FindSliceFile(slice);
    }
    CopyToTemp(entry, data, source);

    std::string aside;
    if (existed_) {
      stageText_ = EngineMessage(msgStageDeleteExisting);
      try {
        aside = MoveExistingAside(dest_, form_.Journal);
      } catch (const EInOutError& e) {
        const bool inUse =
            e.ErrorCode == win::ERROR_ACCESS_DENIED || e.ErrorCode == win::ERROR_SHARING_VIOLATION;
        if (!(entry.Flags & fxReplaceAtReboot) || !inUse) throw;
        stageText_ = EngineMessage(msgStageRestartReplace);
        state_.NeedRestart = true;
        ScheduleReplaceAtRestart(temp_, dest_);
        replaced_ = true;
        tempExists_ = false;  // it stays for the restart, under its name in temp_
      }
    }
    // Adding no attributes changes nothing: the calls are left out.
    const win::DWORD attributes =
        entry.Attributes != 0 ? win::GetFileAttributesA(temp_) : win::INVALID_FILE_ATTRIBUTES;
    if (attributes != win::INVALID_FILE_ATTRIBUTES)
      win::SetFileAttributesA(temp_, attributes | entry.Attributes);
    if (!replaced_) {
      stageText_ = EngineMessage(msgStageRename);
      PutInPlace(temp_, dest_, aside);
      tempExists_ = false;
      temp_.clear();
      if (entry.Flags & fxDeleteAtEnd) state_.DeleteAtEndFiles.push_back(dest_);
    }
    FinishInstalled(entry);
  }

  if ((entry.Flags & fxRefCounted) && HasNewShell()) CountSharedFile(entry);
  // The duties that can ask come after the records, so that Abort in their prompts rolls
  // the file back too. Installed or kept, a library is registered; one left for the restart
  // is not, nor loaded as a font.
  if ((entry.Flags & fxSelfRegister) && !replaced_) {
    stageText_.clear();
    SelfRegisterLibrary(dest_);
  }
  if ((undoFlags_ & ffFont) && !replaced_) LoadFontFile(fontValue_);
}

void TFileExtractor::CountSharedFile(const TFileItem& entry) {
  stageText_.clear();
  const bool keep = entry.Flags & fxKeepAtUninstall;
  bool countedExisting = false;
  try {
    countedExisting = AddSharedFileRef(dest_, existed_);
  } catch (const std::exception&) {
    // Nothing was counted, so the shared record would release a use that is not there: a
    // file this attempt made is recorded as a plain one, so that Abort in the prompt removes
    // it (and its folder) again. A file that was there before stays in a rollback anyway.
    if (!existed_ && !keep)
      form_.UndoLog.AddChange(ukRemoveFile, {dest_, temp_, entry.FontName, fontValue_}, undoFlags_);
    throw;
  }
  if (keep) {
    form_.UndoLog.AddChange(ukReleaseSharedFile, {dest_}, countedExisting ? rsCountedExisting : 0);
    return;
  }
  undoFlags_ |= ffShared | ((entry.Flags & fxSelfRegister) ? ffRegServer : 0) |
                (countedExisting ? ffCountedExisting : 0);
  form_.UndoLog.AddChange(ukRemoveFile, {dest_, temp_, entry.FontName, fontValue_}, undoFlags_);
}

void TFileExtractor::FinishInstalled(const TFileItem& entry) {
  fontValue_.clear();
  if (!entry.FontName.empty() && !(entry.Flags & fxDeleteAtEnd)) {
    RegisterFontFile(dest_, entry.FontName, false, fontValue_);  // loaded once recorded
    undoFlags_ |= ffFont;
  }
  stageText_.clear();
  if (entry.Flags & fxUninstallProgram) {
    form_.Run.UninstallerWritten = true;
  } else if (!(entry.Flags & (fxKeepAtUninstall | fxRefCounted))) {
    if (existed_) undoFlags_ |= ffExisted;
    if (entry.Flags & fxSelfRegister) undoFlags_ |= ffRegServer;
    form_.UndoLog.AddChange(ukRemoveFile, {dest_, temp_, entry.FontName, fontValue_}, undoFlags_);
  }
}

void TFileExtractor::CopyToTemp(const TFileItem& entry, const TFileDataItem& data,
                                const std::string& source) {
  TDataFiles& files = DataFiles();
  stageText_ = EngineMessage(msgStageCreateTemp);
  const std::string dir = ExtractFilePath(FullPathOf(dest_));
  temp_ = MakeUniqueFileName(dir, ".tmp");
  // The journal names the temporary file before it exists, and a destination that did not
  // exist before it is renamed there (one kept at uninstall is kept after a kill too).
  TUndoChanges intents;
  intents.AddChange(ukRemoveFile, {temp_}, 0);
  if (!existed_ && !(entry.Flags & fxKeepAtUninstall)) intents.AddChange(ukRemoveFile, {dest_}, 0);
  form_.Journal.Intents(intents);
  // Files of one folder follow one another: a folder made or found for the previous file is
  // there still, and so is one that the file calls keep true through change notices.
  if (dir != madeDir_ && !win::IsKeptFolder(dir)) CreateDirPath(dir, cdNoUndo);
  madeDir_.clear();
  // The file is made with the entry's creation time, which the copy would set at its end:
  // its state is written once.
  win::FILETIME utc{};
  if (!win::LocalFileTimeToFileTime(&entry.FileTime, &utc)) RaiseLastSystemError();
  files.DestFile.CreateNew(temp_, win::GENERIC_WRITE, 0, utc);
  madeDir_ = dir;
  tempExists_ = true;
  try {
    stageText_ = EngineMessage(msgStageReadSource);
    if (!source.empty()) OpenSourceFile(source);
    stageText_ = EngineMessage(msgStageCopy);
    Decompress(entry, data, !source.empty(), utc);
  } catch (...) {
    CloseSource();
    files.DestFile.Close();
    madeDir_.clear();
    throw;
  }
  files.DestFile.Close();
}

void TFileExtractor::Decompress(const TFileItem& entry, const TFileDataItem& data, bool opened,
                                const win::FILETIME& utc) {
  TDataFiles& files = DataFiles();
  openSlice_ = 0;
  if (opened && state_.FileDataOffset == 0) CheckSliceHeader();
  // The stream of a slice open before this attempt may have been inflated ahead.
  TAheadStream ahead = opened ? TAheadStream() : ahead_.Take(index_);
  if (ahead) {
    ahead.CheckStreamId();
  } else {
    files.SourceFile.Seek(static_cast<std::int64_t>(state_.FileDataOffset) + data.StartOffset);
    char id[sizeof kStreamId];
    if (files.SourceFile.Read(id, sizeof id) != sizeof id || std::memcmp(id, kStreamId, sizeof id))
      FailCorruptData();
  }
  TFileCopyState copy;
  copy.CurrentSlice = data.FirstSlice;
  copy.LastSlice = data.LastSlice;
  copy.BytesLeft = entry.CompressedSize;
  copy.ExpectedSize = entry.UncompressedSize;
  counted_ = true;
  try {
    std::uint32_t adler = 0;
    try {
      if (ahead)
        ahead.Inflate(copy, adler);
      else
        InflateStream(ReadSliceData, WriteDestData, &copy, adler);
    } catch (const EZlibDataError&) {
      FailCorruptData();
    }
    if (copy.BytesWritten != entry.UncompressedSize || adler != entry.Adler) FailCorruptData();
    openSlice_ = state_.FileDataOffset != 0 ? kSetupFileSlice : copy.CurrentSlice;
    // A stream that crossed into the next slice left the worker of the last one behind.
    if (!ahead_.StartedFor(openSlice_)) ahead_.Start(files.SourceFile, openSlice_, index_ + 1);
  } catch (...) {
    counted_ = false;
    form_.SetProgress(savedProgress_);
    throw;
  }
  // The creation time is the file's since CopyToTemp made it.
  if (!win::SetFileTime(files.DestFile.Handle(), nullptr, nullptr, &utc)) RaiseLastSystemError();
}

}  // namespace

void ExtractAllFiles() {
  TSetupState& state = SetupState();
  DataFiles().CurrentSourceDir = state.SourceDir;
  TFileExtractor extractor;
  for (std::size_t i = 0; i < state.FileEntries.size(); ++i)
    extractor.ExtractFile(*state.FileEntries[i], *state.FileDataEntries.at(i), i);
}
