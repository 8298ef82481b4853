// Compresses the files of a package into their data streams, on several threads, and hands
// the streams on strictly in list order, so the output does not depend on the threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/mksetup/blocks.h"
#include "programs/mksetup/filesource.h"
#include "programs/mksetup/spool.h"

namespace mksetup {

// One file's data stream ("zlb" 0x1A and the zlib stream) with what its entry records.
struct TCompressedFile {
  TSpool Stream;
  std::uint32_t CompressedSize = 0;  // bytes of the zlib stream (after the ID)
  std::uint32_t UncompressedSize = 0;
  std::uint32_t Adler = 1;  // Adler-32 of the contents
};

// Reads the source in pieces through deflate (level 9; 0 when stored) into a spool; nothing
// of the file is held whole. Raises Exception naming a host file that cannot be read, or a
// file beyond the 2 GB the format allows.
TCompressedFile CompressFile(const TFileSource& source, TBlockMode mode, std::size_t memoryLimit,
                             const std::string& spillDir);

struct TCompressOptions {
  unsigned Threads = 0;  // 0: DefaultCompressThreads()
  std::string SpillDir;  // where streams beyond the memory budget wait; "": TMPDIR or /tmp
  // Memory that all streams being made or waiting for their turn may hold together: half
  // for the finished ones, half for those in the making; beyond it a stream waits in a file.
  std::size_t MemoryBudget = std::size_t{32} << 20;
  // Called each time every worker waits (for memory, or for the files ahead to be taken) or
  // has ended, so that nothing more is done until the next stream is taken, with the memory
  // the finished streams not yet taken hold. It runs on a worker with the work's lock held
  // and must not call back. For tests.
  std::function<void(std::size_t finishedBytes)> OnWorkersWaiting;
};

// The environment's MKSETUP_THREADS when it is a number of 1 or more, else the cores this
// process may use.
unsigned DefaultCompressThreads();

// Compresses every file and calls take(index, stream) for index 0, 1, ... in order on the
// calling thread. At most a few files per thread are done ahead of take; together they hold
// at most about the memory budget, the rest of a stream waits in a temporary file. The first
// error in list order (of a file or of take) stops the work and is raised.
void CompressInOrder(const std::vector<TFileSource>& files, TBlockMode mode,
                     const TCompressOptions& options,
                     const std::function<void(std::size_t, TCompressedFile&)>& take);

}  // namespace mksetup
