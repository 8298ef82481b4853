// The uninstall log file: a 340-byte header (ID "z111o32" 0x1A, record count, counted
// application name, application directory, admin flag) and the records, oldest first, each
// as 15 fixed bytes and its data. Integers are little-endian.
#include <cstring>

#include "common/exception.h"
#include "common/msgbox.h"
#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "setup/machinefile.h"
#include "undo/messages.h"
#include "undo/undolog.h"

namespace {

constexpr char kLogId[8] = {'z', '1', '1', '1', 'o', '3', '2', 0x1A};
constexpr std::size_t kHeaderSize = 340;
constexpr std::size_t kFixedRecordSize = 15;
constexpr std::size_t kCountOffset = 8;
constexpr std::size_t kNameOffset = 12;
constexpr std::size_t kMaxNameLength = 63;
constexpr std::size_t kDirOffset = 76;
constexpr std::size_t kDirField = 260;
constexpr std::size_t kAdminOffset = 336;

void PutUint(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetUint(const std::string& in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}

// A file of the machine written through one buffer, closed on every path: the records go out
// in few large writes instead of one call per record, which costs a machine call each.
class TLogFile {
 public:
  explicit TLogFile(const std::string& path) {
    handle_ = win::CreateFileA(path, win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS,
                               win::FILE_ATTRIBUTE_NORMAL, 0);
    if (handle_ == win::INVALID_HANDLE_VALUE) RaiseLastMachineError();
    buffer_.reserve(kBufferSize);
  }
  ~TLogFile() { win::CloseHandle(handle_); }
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // Writes the bytes at once, after what is buffered.
  void Write(const std::string& bytes) {
    Flush();
    WriteNow(bytes.data(), bytes.size());
  }
  // Adds the bytes to the buffer; a full buffer is written.
  void Append(const char* bytes, std::size_t count) {
    if (buffer_.size() + count > kBufferSize) Flush();
    if (count >= kBufferSize)
      WriteNow(bytes, count);
    else
      buffer_.append(bytes, count);
  }
  void Flush() {
    if (buffer_.empty()) return;
    WriteNow(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void SeekToStart() {
    Flush();
    if (win::SetFilePointer(handle_, 0, nullptr, win::FILE_BEGIN) == win::INVALID_SET_FILE_POINTER)
      RaiseLastMachineError();
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  void WriteNow(const char* bytes, std::size_t count) {
    win::DWORD written = 0;
    if (!win::WriteFile(handle_, bytes, static_cast<win::DWORD>(count), &written, nullptr))
      RaiseLastMachineError();
  }

  win::HANDLE handle_;
  std::string buffer_;
};

// The 15 fixed bytes of a record followed by its data as far as the data length says. The
// two link fields carry no information in the file; they are written as zeros so that the
// same log always gives the same bytes.
void AppendRecord(TLogFile& file, const TUndoRecord& record) {
  std::string fixed(kFixedRecordSize, '\0');
  PutUint(fixed, 8, record.Param, 4);
  fixed[12] = static_cast<char>(record.Kind);
  PutUint(fixed, 13, record.DataLength, 2);
  file.Append(fixed.data(), fixed.size());
  file.Append(record.Data.data(), record.DataLength);
}

[[noreturn]] void RaiseDamaged(const std::string& path, const std::string& reason) {
  throw Exception(FormatMessageText(UndoMessage(msgLogDamaged), {path, reason}));
}

}  // namespace

void TUndoChanges::SaveToFile(const std::string& path) const {
  TLogFile file(path);
  file.Write(std::string(kHeaderSize, '\0'));
  std::uint32_t count = 0;
  for (const TUndoRecord& record : records_) {
    AppendRecord(file, record);
    ++count;
  }
  file.Flush();
  std::string header(kHeaderSize, '\0');
  std::memcpy(&header[0], kLogId, sizeof kLogId);
  PutUint(header, kCountOffset, count, 4);
  // Both texts are cut at a character boundary: never inside a double-byte character.
  const std::size_t nameLength = win::CharBoundaryBefore936(AppName, kMaxNameLength);
  header[kNameOffset] = static_cast<char>(nameLength);
  header.replace(kNameOffset + 1, nameLength, AppName, 0, nameLength);
  const std::size_t dirLength = win::CharBoundaryBefore936(AppDir, kDirField - 1);
  header.replace(kDirOffset, dirLength, AppDir, 0, dirLength);
  header[kAdminOffset] = AdminInstall ? 1 : 0;
  file.SeekToStart();
  file.Write(header);
}

void TUndoChanges::LoadFromFile(const std::string& path) {
  std::string bytes;
  {
    TMachineFileSource source(path);
    bytes.resize(static_cast<std::size_t>(source.Size()));
    if (!bytes.empty()) source.Read(&bytes[0], bytes.size());
  }
  const std::size_t size = bytes.size();
  if (size >= sizeof kLogId && bytes.compare(0, sizeof kLogId, kLogId, sizeof kLogId) != 0)
    RaiseDamaged(path, UndoMessage(msgLogBadId));
  if (size < kHeaderSize) RaiseDamaged(path, UndoMessage(msgLogShortHeader));

  const std::size_t nameLength = static_cast<unsigned char>(bytes[kNameOffset]);
  const std::size_t dirEnd = bytes.find('\0', kDirOffset);
  const unsigned char admin = static_cast<unsigned char>(bytes[kAdminOffset]);
  if (nameLength > kMaxNameLength || dirEnd >= kDirOffset + kDirField || admin > 1)
    RaiseDamaged(path, UndoMessage(msgLogBadHeaderField));

  const std::uint32_t count = GetUint(bytes, kCountOffset, 4);
  if (count > (size - kHeaderSize) / kFixedRecordSize)
    RaiseDamaged(
        path, FormatMessageText(UndoMessage(msgLogCountTooHigh), {static_cast<long long>(count)}));

  std::list<TUndoRecord> records;
  std::size_t at = kHeaderSize;
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::size_t length = size - at >= kFixedRecordSize ? GetUint(bytes, at + 13, 2) : size;
    if (size - at < kFixedRecordSize + length)
      RaiseDamaged(
          path, FormatMessageText(UndoMessage(msgLogRecordPastEnd), {static_cast<long long>(i)}));
    TUndoRecord record;
    record.Param = GetUint(bytes, at + 8, 4);
    record.Kind = static_cast<std::uint8_t>(bytes[at + 12]);
    record.DataLength = static_cast<std::uint16_t>(length);
    record.Data = bytes.substr(at + kFixedRecordSize, length);
    records.push_back(std::move(record));
    at += kFixedRecordSize + length;
  }
  if (at != size) RaiseDamaged(path, UndoMessage(msgLogExtraBytes));

  records_.swap(records);
  AppName = bytes.substr(kNameOffset + 1, nameLength);
  AppDir = bytes.substr(kDirOffset, dirEnd - kDirOffset);
  AdminInstall = admin != 0;
}
