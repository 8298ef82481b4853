// The inflate-ahead worker: its plan of streams, the ring its blocks wait in, the events of
// each stream in the order InflateStream made its calls, and their playback.
#include "install/inflateahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/exception.h"
#include "install/bytering.h"
#include "install/cancel.h"
#include "install/installform.h"
#include "platform/base/wintypes.h"
#include "platform/host/processors.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/hostreader.h"
#include "setup/state.h"
#include "zlibio/inflatestream.h"

namespace {

std::atomic<TInflateAheadMode> mode{TInflateAheadMode::kAuto};
std::size_t streamsTaken = 0;  // on the interface thread only
std::function<void()> ringFullHook;
std::atomic<int> threadsRunning{0};

// Inflated bytes waiting to be written, at most: a few MiB, enough to carry the worker over
// the renames and records of many small files; a large file streams through.
constexpr std::size_t kRingSize = std::size_t{4} << 20;
// Events waiting, at most (small files make a few each).
constexpr std::size_t kMaxEvents = 8192;

constexpr char kStreamId[4] = {'z', 'l', 'b', 0x1A};

// A stream of the plan: file entry index, where its ID lies in the slice, its sizes.
struct TAheadJob {
  std::size_t File;
  std::uint64_t Offset;
  std::int32_t CompressedSize;
  std::int32_t ExpectedSize;
};

// Ends the worker's InflateStream for a reason the playback handles itself.
struct TStreamLeft {};

}  // namespace

void SetInflateAheadMode(TInflateAheadMode m) {
  mode = m;
}

std::size_t InflateAheadStreamsTaken() {
  return streamsTaken;
}

int InflateAheadThreads() {
  return threadsRunning;
}

void SetInflateAheadRingFullHook(std::function<void()> hook) {
  ringFullHook = std::move(hook);
}

// What one stream did, in order. Each read of the one-thread run is one event: its count,
// or how it failed; each block written is one event holding its place in the ring.
struct TAheadEvent {
  enum TKind : std::uint8_t {
    kStreamId,   // the ID read: Count the bytes read (4), Valid whether they are the ID
    kRead,       // a read callback that delivered Count bytes (0 at the end)
    kReadFault,  // the read failed on the host
    kShortRead,  // the slice ended Count bytes into a read (it shrank since it was checked)
    kData,       // Count bytes at At in the ring, taking Cost bytes of it
    kEnd,        // the stream ended: Adler
    kFailed,     // InflateStream raised Failure
  };
  TAheadEvent(TKind kind, std::size_t file) : Kind(kind), File(file) {}
  TKind Kind;
  std::size_t File;
  bool Valid = false;
  std::int32_t Count = 0;
  std::size_t At = 0;
  std::size_t Cost = 0;
  std::uint32_t Adler = 0;
  std::exception_ptr Failure;
};

class TInflateAheadWorker {
 public:
  TInflateAheadWorker(host::File source, std::vector<TAheadJob> jobs)
      : source_(std::move(source)), jobs_(std::move(jobs)), ring_(kRingSize) {
    thread_ = std::thread([this] { Run(); });
  }
  ~TInflateAheadWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    producerWake_.notify_all();
    thread_.join();
  }

  // The interface thread's side.
  bool Has(std::size_t file);
  TAheadEvent Next(std::size_t file);
  const char* Bytes(const TAheadEvent& e) const { return ring_.At(e.At); }
  void Release(const TAheadEvent& e);

 private:
  void Run();
  void InflateJob(const TAheadJob& job);
  // The worker's side: waits for room for one more event and for a block of size bytes in
  // the ring, and takes the block's place (nothing for size 0); then adds the event (its
  // bytes in place), freeing its place when it is dropped.
  TByteRing::TPlace Reserve(std::size_t file, std::size_t size);
  void Push(TAheadEvent e);
  // The interface thread's side, with the lock held: wakes a worker waiting for room once
  // half the ring and half the events are free, not at every block.
  void WakeProducer() {
    if (producerWaiting_ && ring_.Used() <= kRingSize / 2 && events_.size() <= kMaxEvents / 2)
      producerWake_.notify_one();
  }
  bool Dropped(std::size_t file) const {
    return stop_ || file < wanted_.load(std::memory_order_relaxed);
  }
  static std::int32_t ReadProc(void* buffer, std::int32_t count, void* context);
  static std::int32_t WriteProc(const void* buffer, std::int32_t count, void* context);

  struct TJobState {
    TInflateAheadWorker* Worker;
    const TAheadJob* Job;
    std::uint64_t At;  // the next compressed byte in the slice
    std::int32_t BytesLeft;
    std::int64_t Written = 0;
  };

  host::File source_;
  const std::vector<TAheadJob> jobs_;

  std::mutex mutex_;
  std::condition_variable producerWake_;
  std::condition_variable consumerWake_;
  std::deque<TAheadEvent> events_;
  TByteRing ring_;                      // the blocks of the waiting events
  std::size_t working_ = 0;             // the file entry the worker is at (or past, when done_)
  std::atomic<std::size_t> wanted_{0};  // the file the interface thread is at
  bool stop_ = false;
  bool done_ = false;
  bool producerWaiting_ = false;
  bool consumerWaiting_ = false;
  std::thread thread_;
};

void TInflateAheadWorker::Run() {
  ++threadsRunning;
  for (const TAheadJob& job : jobs_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) break;
      if (Dropped(job.File)) continue;
      working_ = job.File;  // the files skipped before it have no stream here
      if (consumerWaiting_) consumerWake_.notify_one();
    }
    try {
      InflateJob(job);
    } catch (const TStreamLeft&) {
    } catch (...) {
      break;  // no memory for an event: Next reports the stream taken that ends without one
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    working_ = SIZE_MAX;
    consumerWake_.notify_all();
  }
  --threadsRunning;
}

void TInflateAheadWorker::InflateJob(const TAheadJob& job) {
  TAheadEvent id(TAheadEvent::kStreamId, job.File);
  char bytes[sizeof kStreamId];
  std::size_t got = 0;
  if (source_.ReadAt(job.Offset, bytes, sizeof bytes, got) != 0) {
    id.Kind = TAheadEvent::kReadFault;
  } else {
    id.Count = static_cast<std::int32_t>(got);
    id.Valid = got == sizeof bytes && std::memcmp(bytes, kStreamId, sizeof bytes) == 0;
  }
  const bool valid = id.Valid;
  Push(std::move(id));
  if (!valid) return;

  TJobState state{this, &job, job.Offset + sizeof kStreamId, job.CompressedSize};
  TAheadEvent end(TAheadEvent::kEnd, job.File);
  try {
    InflateStream(ReadProc, WriteProc, &state, end.Adler);
  } catch (const TStreamLeft&) {
    throw;
  } catch (...) {
    end.Kind = TAheadEvent::kFailed;
    end.Failure = std::current_exception();
  }
  Push(std::move(end));
}

std::int32_t TInflateAheadWorker::ReadProc(void* buffer, std::int32_t count, void* context) {
  auto& s = *static_cast<TJobState*>(context);
  TAheadEvent e(TAheadEvent::kRead, s.Job->File);
  const std::int32_t n = std::min(count, std::max(s.BytesLeft, 0));
  if (n > 0) {
    std::size_t got = 0;
    if (s.Worker->source_.ReadAt(s.At, buffer, static_cast<std::size_t>(n), got) != 0) {
      e.Kind = TAheadEvent::kReadFault;
    } else if (got < static_cast<std::size_t>(n)) {
      e.Kind = TAheadEvent::kShortRead;
      e.Count = static_cast<std::int32_t>(got);
    }
    if (e.Kind != TAheadEvent::kRead) {
      s.Worker->Push(std::move(e));
      throw TStreamLeft();
    }
  }
  s.At += static_cast<std::uint64_t>(n);
  s.BytesLeft -= n;
  e.Count = n;
  s.Worker->Push(std::move(e));
  return n;
}

std::int32_t TInflateAheadWorker::WriteProc(const void* buffer, std::int32_t count, void* context) {
  auto& s = *static_cast<TJobState*>(context);
  TInflateAheadWorker& w = *s.Worker;
  const auto size = static_cast<std::size_t>(count);
  TAheadEvent e(TAheadEvent::kData, s.Job->File);
  e.Count = count;
  const TByteRing::TPlace place = w.Reserve(e.File, size);
  e.At = place.At;
  e.Cost = place.Cost;
  // Only the worker writes into the ring, at a place no waiting event holds.
  std::memcpy(w.ring_.At(e.At), buffer, size);
  w.Push(std::move(e));
  s.Written += count;
  // More than the entry's size: the playback's WriteDestData raises at this block.
  if (s.Written > s.Job->ExpectedSize) throw TStreamLeft();
  return count;
}

TByteRing::TPlace TInflateAheadWorker::Reserve(std::size_t file, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  TByteRing::TPlace place{0, 0};
  for (;;) {
    if (Dropped(file)) throw TStreamLeft();
    if (size != 0) place = ring_.Next(size);
    if (ring_.Fits(place) && events_.size() < kMaxEvents) break;
    if (ringFullHook) ringFullHook();
    producerWaiting_ = true;
    producerWake_.wait(lock);
    producerWaiting_ = false;
  }
  if (size != 0) ring_.Take(place, size);
  return place;
}

void TInflateAheadWorker::Push(TAheadEvent e) {
  if (e.Cost == 0) Reserve(e.File, 0);  // room for the event itself
  std::lock_guard<std::mutex> lock(mutex_);
  if (Dropped(e.File)) {
    ring_.Free(e.Cost);
    throw TStreamLeft();
  }
  events_.push_back(std::move(e));
  if (consumerWaiting_) consumerWake_.notify_one();
}

bool TInflateAheadWorker::Has(std::size_t file) {
  wanted_.store(file, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Streams of earlier files were not taken: their files were kept or skipped.
    while (!events_.empty() && events_.front().File < file) {
      ring_.Free(events_.front().Cost);
      events_.pop_front();
    }
    WakeProducer();
    if (!events_.empty()) return events_.front().File == file;
    if (done_ || working_ > file) return false;
    consumerWaiting_ = true;
    consumerWake_.wait(lock);
    consumerWaiting_ = false;
  }
}

TAheadEvent TInflateAheadWorker::Next(std::size_t file) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A taken stream always ends with an event of its own: the worker drops only the files
  // before the one taken.
  while (events_.empty()) {
    if (done_)
      throw Exception("inflate ahead: the stream of file " + std::to_string(file) +
                      " ended without its last event");
    consumerWaiting_ = true;
    consumerWake_.wait(lock);
    consumerWaiting_ = false;
  }
  TAheadEvent e = std::move(events_.front());
  events_.pop_front();
  WakeProducer();
  return e;
}

void TInflateAheadWorker::Release(const TAheadEvent& e) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.Free(e.Cost);
  WakeProducer();
}

namespace {

// A read of the one-thread run goes through ReadFile: a fault injected into the Nth ReadFile
// hits the same read with the worker.
void CountRead() {
  if (win::FaultHits(win::FaultPoint::ReadFile)) RaiseLastSystemError();
}

}  // namespace

void TAheadStream::CheckStreamId() {
  const TAheadEvent e = worker_->Next(file_);
  CountRead();
  if (e.Kind == TAheadEvent::kReadFault) RaiseSystemError(win::ERROR_READ_FAULT);
  if (!e.Valid) FailCorruptData();
}

void TAheadStream::Inflate(TFileCopyState& copy, std::uint32_t& adler) {
  for (;;) {
    TAheadEvent e = worker_->Next(file_);
    switch (e.Kind) {
      case TAheadEvent::kRead:
        if (e.Count > 0) CountRead();
        copy.BytesLeft -= e.Count;
        if (InstallForm) InstallForm->AdvanceProgress(e.Count);
        CheckForCancel();
        break;
      case TAheadEvent::kReadFault:
        CountRead();
        RaiseSystemError(win::ERROR_READ_FAULT);
      case TAheadEvent::kShortRead:
        CountRead();
        copy.BytesLeft -= e.Count;
        FailCorruptData();  // the stream lies in one slice: it may not go on in the next
      case TAheadEvent::kData: {
        struct TRelease {
          TInflateAheadWorker* Worker;
          const TAheadEvent& Event;
          ~TRelease() { Worker->Release(Event); }
        } release{worker_, e};
        WriteDestData(worker_->Bytes(e), e.Count, &copy);
        break;
      }
      case TAheadEvent::kEnd:
        adler = e.Adler;
        return;
      case TAheadEvent::kFailed:
        std::rethrow_exception(e.Failure);
      case TAheadEvent::kStreamId:
        throw Exception("inflate ahead: a second stream ID in the stream of file " +
                        std::to_string(file_));
    }
  }
}

TInflateAhead::TInflateAhead() = default;
TInflateAhead::~TInflateAhead() = default;

void TInflateAhead::Start(const TWinFile& source, std::int32_t slice, std::size_t from) {
  Stop();
  started_ = true;
  slice_ = slice;
  static const bool twoProcessors = host::UsableProcessors() >= 2;
  const TInflateAheadMode m = mode;
  if (m == TInflateAheadMode::kOff || (m == TInflateAheadMode::kAuto && !twoProcessors)) return;
  try {
    worker_ = MakeWorker(source, slice, from);
  } catch (const std::exception&) {
    // No memory for the plan or the ring, or no thread: the one-thread way.
  }
}

std::unique_ptr<TInflateAheadWorker> TInflateAhead::MakeWorker(const TWinFile& source,
                                                               std::int32_t slice,
                                                               std::size_t from) {
  host::File reader;
  host::FileStatus status;
  if (!win::DuplicateForReading(source.Handle(), reader) || reader.Status(status) != 0)
    return nullptr;

  const TSetupState& state = SetupState();
  const bool setupFile = state.FileDataOffset != 0;
  std::vector<TAheadJob> jobs;
  for (std::size_t i = from; i < state.FileEntries.size() && i < state.FileDataEntries.size();
       ++i) {
    const TFileItem& entry = *state.FileEntries[i];
    const TFileDataItem& data = *state.FileDataEntries[i];
    if (!setupFile && data.FirstSlice != slice) break;  // the next slice: this worker ends
    const std::int64_t offset = static_cast<std::int64_t>(state.FileDataOffset) + data.StartOffset;
    const std::int64_t end = offset + static_cast<std::int64_t>(sizeof kStreamId) +
                             std::max<std::int64_t>(entry.CompressedSize, 0);
    // A stream that crosses into the next slice may need its disk: the one-thread way.
    if (data.LastSlice > data.FirstSlice || offset < 0 ||
        end > static_cast<std::int64_t>(status.size))
      continue;
    jobs.push_back(
        {i, static_cast<std::uint64_t>(offset), entry.CompressedSize, entry.UncompressedSize});
  }
  if (jobs.empty()) return nullptr;
  return std::make_unique<TInflateAheadWorker>(std::move(reader), std::move(jobs));
}

void TInflateAhead::Stop() {
  worker_.reset();
  started_ = false;
}

TAheadStream TInflateAhead::Take(std::size_t file) {
  if (!worker_ || !worker_->Has(file)) return TAheadStream();
  ++streamsTaken;
  return TAheadStream(worker_.get(), file);
}
