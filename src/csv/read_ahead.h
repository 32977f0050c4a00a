// ReadAhead: the records of an open T4 file, in key order, read by a thread of its own while
// the caller makes rows of those already read. The export uses it so that reading the file
// and writing the CSV go on at the same time.
//
// The records come in batches, two in turn: the thread fills one while the caller has the
// other. A failure of the reading (damage found as read, a disk error) comes to the caller
// after the records read before it, where the same reading done in turn would have thrown it.
// The file is the thread's alone while the ReadAhead lives; the destructor stops the thread
// and waits for it.
#pragma once

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/records.h"
#include "platform/indexed_file.h"

namespace t4::csv {

class ReadAhead {
 public:
  static constexpr std::size_t BatchSize = 512;  // records a batch, about 180 KB

  explicit ReadAhead(IndexedFile& file);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next records in key order; none once the file has been read to its end. Throws the
  // failure that ended the reading when the records before it have been given.
  std::span<const T4InformationRecord> next();

 private:
  struct Batch {
    std::vector<T4InformationRecord> records;
    std::size_t used = 0;
    bool filled = false;  // the caller's to take, or taken and not yet given back
    bool last = false;    // the reading ended with this batch
  };

  void read(IndexedFile& file);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Batch, 2> batches_;
  std::size_t taking_ = 0;      // the batch the caller takes next
  bool holding_ = false;        // the caller holds the batch before it
  bool stop_ = false;           // the caller wants no more
  bool ended_ = false;          // the caller has had the last batch
  std::exception_ptr failure_;  // what ended the reading, if not the end of the file
  std::thread thread_;
};

}  // namespace t4::csv
