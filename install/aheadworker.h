// The inflate-ahead worker thread: it inflates a plan of streams that lie in one open slice,
// in list order, and records for each what InflateStream did (its reads, its blocks in a ring,
// its end or its error) as events that the file step takes and plays back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "install/bytering.h"
#include "install/slices.h"
#include "platform/host/file.h"

// A stream of the plan: file entry index, where its ID lies in the slice, its sizes.
struct TAheadJob {
  std::size_t File;
  std::uint64_t Offset;
  std::int32_t CompressedSize;
  std::int32_t ExpectedSize;
};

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

// One thread over one slice's plan, started with the object and stopped (joined, its ring
// freed) with it.
class TInflateAheadWorker {
 public:
  // Inflated bytes waiting to be written, at most: a few MiB, enough to carry the worker
  // over the renames and records of many small files; a large file streams through.
  static constexpr std::size_t kRingSize = std::size_t{4} << 20;
  // Events waiting, at most (small files make a few each).
  static constexpr std::size_t kMaxEvents = 8192;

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

  // The interface thread's side. Has: the step is at file entry `file` (the streams of earlier
  // files are dropped, the worker leaves them); whether the next events are that file's
  // stream, waiting until that is known. Next: the next event of the stream taken, waiting
  // for it. Bytes and Release: a block's bytes, and its place given back once written.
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

// For tests: how many worker threads are running, and a function the worker calls (on its
// thread) whenever it has no room left (in its ring or for its events) and waits.
int InflateAheadThreads();
void SetInflateAheadRingFullHook(std::function<void()> hook);
