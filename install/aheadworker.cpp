// The inflate-ahead worker: the thread, its events and the ring its blocks wait in.
#include "install/aheadworker.h"

#include <algorithm>
#include <cstring>

#include "common/exception.h"
#include "zlibio/inflatestream.h"

namespace {

std::function<void()> ringFullHook;
std::atomic<int> threadsRunning{0};

// Ends the worker's InflateStream for a reason the playback handles itself.
struct TStreamLeft {};

}  // namespace

int InflateAheadThreads() {
  return threadsRunning;
}

void SetInflateAheadRingFullHook(std::function<void()> hook) {
  ringFullHook = std::move(hook);
}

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
