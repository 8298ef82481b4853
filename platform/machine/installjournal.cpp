// The installation journal's file: framed entries (length, checksum, type, payload).
#include "platform/machine/installjournal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/machine/installlock.h"
#include "platform/machine/machine.h"

namespace win {

// Shifting fixes the byte order whatever the host's is: 0x01020304 is appended as 04 03 02 01.
void PutJournalU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetJournalU32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  // Begins with the highest byte, at + 3. Without the cast to unsigned char, bytes from 0x80 up
  // could sign-extend over the bits already gathered.
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

namespace {

constexpr char kHeaderType = 'H';
constexpr char kMagic[] = "anzhuang-journal-1";
constexpr std::size_t kFrameSize = 8;  // length and checksum, 32 bits each
// The size counts the type byte, so the largest payload that reads back is 16777215 bytes.
constexpr std::uint32_t kMaxEntrySize = 1u << 24;

// FNV-1a: enough to tell a whole entry from a torn or zero-filled one.
std::uint32_t Checksum(const char* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

// For a payload of "ab" the size is 3 (type and payload): bytes 0 to 3 hold it, 4 to 7 the
// checksum of those 3 bytes, and the whole frame is 11 bytes. The checksum does not cover the
// length.
std::string FrameJournalEntry(char type, const std::string& payload) {
  std::string out;
  out.reserve(kFrameSize + 1 + payload.size());
  const std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 1);
  PutJournalU32(out, size);
  PutJournalU32(out, 0);  // the checksum, filled in below
  out.push_back(type);
  out += payload;
  const std::uint32_t sum = Checksum(out.data() + kFrameSize, size);
  for (int i = 0; i < 4; ++i)
    out[4 + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  return out;
}

namespace {

// The magic takes 19 bytes with its 0, so the process id is at 19, the start time's low half at 23
// and high half at 27, and the product from 31 to the end, without a length of its own.
// ParseHeader relies on these offsets.
std::string HeaderPayload(const JournalHeader& h) {
  std::string out(kMagic, sizeof kMagic);  // with its 0 byte
  PutJournalU32(out, static_cast<std::uint32_t>(h.Pid));
  PutJournalU32(out, static_cast<std::uint32_t>(h.StartTime & 0xFFFFFFFF));
  PutJournalU32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(h.StartTime) >> 32));
  out += h.Product;
  return out;
}

bool ParseHeader(const std::string& payload, JournalHeader& h) {
  // Exactly 31 bytes is valid and means an empty product. Comparing the 0 byte too refuses a
  // longer magic that merely begins the same way.
  if (payload.size() < sizeof kMagic + 12 ||
      payload.compare(0, sizeof kMagic, kMagic, sizeof kMagic))
    return false;
  std::size_t at = sizeof kMagic;
  h.Pid = static_cast<long>(GetJournalU32(payload, at));
  h.StartTime = static_cast<std::int64_t>(GetJournalU32(payload, at + 4)) |
                (static_cast<std::int64_t>(GetJournalU32(payload, at + 8)) << 32);
  h.Product = payload.substr(at + 12);
  return true;
}

}  // namespace

std::string InstallJournalPath() {
  return CurrentMachine().StateDir() + "/install.journal";
}

void InstallJournalWriter::Begin(const std::string& product) {
  // Closes and removes a journal this writer still has open, before path_ is set anew.
  End();
  path_ = InstallJournalPath();
  host::MakeFolders(CurrentMachine().StateDir());
  host::OpenMode mode;
  mode.access = host::Access::kWrite;
  mode.create = true;
  mode.truncate = true;
  // Writes go to the end of the file, so they do not overwrite entries another process has
  // appended.
  mode.append = true;
  mode.permissions = 0644;
  if (int error = file_.Open(path_, mode))
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(error));
  JournalHeader header;
  header.Product = product;
  header.Pid = host::ProcessId();
  header.StartTime = static_cast<std::int64_t>(std::time(nullptr));
  if (!Append(kHeaderType, HeaderPayload(header))) {
    End();
    throw std::runtime_error("cannot write " + InstallJournalPath());
  }
  Sync();
}

bool InstallJournalWriter::Append(char type, const std::string& payload) {
  return Append({JournalEntry{type, payload}});
}

// All frames are joined in one buffer first, so the entries of one change go out in one write. A
// short write returns false and can leave a partial frame, which the reader reports as torn.
bool InstallJournalWriter::Append(const std::vector<JournalEntry>& entries) {
  if (!file_.IsOpen()) return false;
  std::string entry;
  for (const JournalEntry& e : entries)
    entry += FrameJournalEntry(e.Type, e.Payload);
  std::size_t done = 0;
  if (file_.Write(entry.data(), entry.size(), done) != 0 || done != entry.size()) return false;
  unsynced_ = true;
  const auto now = std::chrono::steady_clock::now();
  // Entries appended 100 and 200 ms after the last hand-over stay with the system; one appended at
  // 260 ms starts the writeback for them all.
  if (now - lastWriteback_ >= WritebackInterval) {
    file_.StartWriteback();
    lastWriteback_ = now;
  }
  return true;
}

void InstallJournalWriter::Sync() {
  if (!file_.IsOpen() || !unsynced_) return;
  file_.DataSync();
  unsynced_ = false;
  // A sync counts as a hand-over too, so the interval starts again from here.
  lastWriteback_ = std::chrono::steady_clock::now();
}

// May be called repeatedly: once the file is closed, nothing more is removed. No sync is needed,
// as the content is about to go.
void InstallJournalWriter::End() {
  if (!file_.IsOpen()) return;
  file_.Close();
  host::RemoveFile(path_);
}

// Walks the frames from the start and takes the first as the header, which is not put in entries.
// An empty file returns false, and so does one whose first frame is torn, with torn set.
bool ReadInstallJournal(const std::string& path, JournalHeader& header,
                        std::vector<JournalEntry>& entries, bool& torn) {
  entries.clear();
  torn = false;
  std::string content;
  if (host::ReadFile(path, content) != 0) return false;
  std::size_t at = 0;
  bool first = true;
  while (at < content.size()) {
    if (content.size() - at < kFrameSize + 1) {
      torn = true;
      break;
    }
    const std::uint32_t size = GetJournalU32(content, at);
    const std::uint32_t sum = GetJournalU32(content, at + 4);
    // The size is checked against the bytes left before Checksum reads them: with 20 left, at most
    // 12 can follow the frame. The subtraction cannot wrap, because at least 9 bytes remain here.
    // A zero-filled tail fails at size 0.
    if (size == 0 || size > kMaxEntrySize || size > content.size() - at - kFrameSize ||
        Checksum(content.data() + at + kFrameSize, size) != sum) {
      torn = true;
      break;
    }
    JournalEntry entry;
    entry.Type = content[at + kFrameSize];
    entry.Payload = content.substr(at + kFrameSize + 1, size - 1);
    at += kFrameSize + size;
    if (first) {
      if (entry.Type != kHeaderType || !ParseHeader(entry.Payload, header)) return false;
      first = false;
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return !first;
}

bool InstallJournalPresent(JournalHeader& header) {
  const std::string path = InstallJournalPath();
  if (!host::Exists(path)) return false;
  std::vector<JournalEntry> entries;
  bool torn = false;
  // A journal with an unreadable header still counts as present; the reset keeps the caller from
  // seeing stale values.
  if (!ReadInstallJournal(path, header, entries, torn)) header = JournalHeader{};
  return true;
}

bool InterruptedInstallPending(JournalHeader& header) {
  // A running installation has a journal as well, so the lock decides whether this one was
  // interrupted. The header is read only after that and stays untouched if either earlier test
  // fails.
  return host::Exists(InstallJournalPath()) && !InstallationRunning() &&
         InstallJournalPresent(header);
}

}  // namespace win
