// Decompression overlapped with writing: a worker thread inflates the next files' streams of
// the open data slice into a bounded ring while the file step writes, renames and records
// files on the user-interface thread. The interface thread plays each stream's reads and
// writes back in the order a one-thread run makes them, with the same gauge steps, cancel
// check points, errors and write calls, so the results cannot tell the two apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "install/slices.h"
#include "install/winfile.h"

// Whether the file step inflates ahead: kAuto does when the process may run on two
// processors or more (on one, the worker only takes turns with the writing) and the streams
// ahead in the slice come to 256 KiB or more; kOn always does.
enum class TInflateAheadMode { kAuto, kOff, kOn };
void SetInflateAheadMode(TInflateAheadMode mode);
// For tests: how many streams the file step has taken from a worker in this process.
std::size_t InflateAheadStreamsTaken();

class TInflateAheadWorker;

// One file's stream as the worker inflated it, taken by the file step in place of its own
// read of the stream ID and its InflateStream call.
class TAheadStream {
 public:
  TAheadStream() = default;
  TAheadStream(TInflateAheadWorker* worker, std::size_t file) : worker_(worker), file_(file) {}
  explicit operator bool() const { return worker_ != nullptr; }

  // The read of the four ID bytes: raises what that read raised, and "源文件已破损" when
  // they are not the stream ID.
  void CheckStreamId();
  // Plays the stream back as InflateStream (ReadSliceData, WriteDestData, &copy, adler) runs
  // it: per read the gauge and the cancel check, per block WriteDestData into DestFile; then
  // sets adler, or raises the error the one-thread run raises at the same point.
  void Inflate(TFileCopyState& copy, std::uint32_t& adler);

 private:
  TInflateAheadWorker* worker_ = nullptr;
  std::size_t file_ = 0;
};

// The worker of one open slice, for the life of its SourceFile.
class TInflateAhead {
 public:
  TInflateAhead();
  ~TInflateAhead();
  TInflateAhead(const TInflateAhead&) = delete;
  TInflateAhead& operator=(const TInflateAhead&) = delete;

  // Whether Start was called for the slice since the last Stop (with a worker or without).
  bool StartedFor(std::int32_t slice) const { return started_ && slice_ == slice; }
  // Starts inflating, from file entry `from` on, the streams that lie wholly in the slice open
  // in source (number slice, or the setup file): every stream up to the first that starts in
  // another slice, except those that cross into the next slice or past its end (they go the
  // one-thread way). Leaves it to the one-thread way, raising nothing, when the mode says so
  // or no worker can be had (a second descriptor, memory, a thread).
  void Start(const TWinFile& source, std::int32_t slice, std::size_t from);
  // Stops the worker and frees its ring: when the slice is closed, on every error and at the
  // end of the step.
  void Stop();
  // The stream of file entry `file`; empty (the one-thread way) when the worker does not
  // inflate it, or inflated it for an earlier attempt. Streams of earlier files not taken
  // (kept files, skipped ones) are dropped.
  TAheadStream Take(std::size_t file);

 private:
  // onlyWherePays: no worker for streams too small in all to gain from one.
  static std::unique_ptr<TInflateAheadWorker> MakeWorker(const TWinFile& source, std::int32_t slice,
                                                         std::size_t from, bool onlyWherePays);
  std::unique_ptr<TInflateAheadWorker> worker_;
  bool started_ = false;
  std::int32_t slice_ = 0;
};
