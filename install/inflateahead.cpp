// The file step's side of inflating ahead: the plan of a slice's streams, the worker's start
// and end, and the playback of each stream taken.
#include "install/inflateahead.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "common/exception.h"
#include "install/aheadworker.h"
#include "install/cancel.h"
#include "install/installform.h"
#include "platform/base/wintypes.h"
#include "platform/host/processors.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/hostreader.h"
#include "setup/state.h"

namespace {

std::atomic<TInflateAheadMode> mode{TInflateAheadMode::kAuto};

// Streams ahead of less than this, in all, are inflated in about a millisecond: a thread and
// its ring would cost more than they save, so a small package goes the one-thread way.
constexpr std::int64_t kWorthInflatingAhead = 256 * 1024;
std::size_t streamsTaken = 0;  // on the interface thread only

// A read of the one-thread run goes through ReadFile: a fault injected into the Nth ReadFile
// hits the same read with the worker.
void CountRead() {
  if (win::FaultHits(win::FaultPoint::ReadFile)) RaiseLastSystemError();
}

}  // namespace

void SetInflateAheadMode(TInflateAheadMode m) {
  mode = m;
}

std::size_t InflateAheadStreamsTaken() {
  return streamsTaken;
}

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
    worker_ = MakeWorker(source, slice, from, m == TInflateAheadMode::kAuto);
  } catch (const std::exception&) {
    // No memory for the plan or the ring, or no thread: the one-thread way.
  }
}

std::unique_ptr<TInflateAheadWorker> TInflateAhead::MakeWorker(const TWinFile& source,
                                                               std::int32_t slice, std::size_t from,
                                                               bool onlyWherePays) {
  host::File reader;
  host::FileStatus status;
  if (!win::DuplicateForReading(source.Handle(), reader) || reader.Status(status) != 0)
    return nullptr;

  const TSetupState& state = SetupState();
  const bool setupFile = state.FileDataOffset != 0;
  std::vector<TAheadJob> jobs;
  std::int64_t ahead = 0;  // the compressed bytes of the streams planned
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
    ahead += std::max<std::int64_t>(entry.CompressedSize, 0);
  }
  if (jobs.empty() || (onlyWherePays && ahead < kWorthInflatingAhead)) return nullptr;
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
