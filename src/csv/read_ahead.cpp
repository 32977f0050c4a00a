#include "csv/read_ahead.h"

namespace t4::csv {

ReadAhead::ReadAhead(IndexedFile& file) {
  for (Batch& batch : batches_) batch.records.resize(BatchSize);
  thread_ = std::thread([this, &file] { read(file); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Fills the batches in turn, each when the caller has given it back, until the end of the
// file, a failure or the caller's stop.
void ReadAhead::read(IndexedFile& file) {
  for (std::size_t filling = 0;; filling = 1 - filling) {
    Batch& batch = batches_[filling];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !batch.filled; });
      if (stop_) return;
    }
    // The batch is this thread's until it is marked filled.
    batch.used = 0;
    bool last = false;
    std::exception_ptr failure;
    try {
      while (batch.used < BatchSize && file.readNext(batch.records[batch.used].all()).ok())
        ++batch.used;
      last = batch.used < BatchSize;
    } catch (...) {
      failure = std::current_exception();
      last = true;
    }
    {
      const std::lock_guard lock(mutex_);
      batch.filled = true;
      batch.last = last;
      failure_ = failure;
    }
    changed_.notify_all();
    if (last) return;
  }
}

std::span<const T4InformationRecord> ReadAhead::next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    // The batch given last time goes back to the thread, unless it was the last.
    Batch& given = batches_[1 - taking_];
    holding_ = false;
    if (given.last) {
      ended_ = true;
    } else {
      given.filled = false;
      changed_.notify_all();
    }
  }
  if (!ended_) {
    Batch& batch = batches_[taking_];
    changed_.wait(lock, [&] { return batch.filled; });
    taking_ = 1 - taking_;
    if (batch.used != 0) {
      holding_ = true;
      return {batch.records.data(), batch.used};
    }
    ended_ = true;  // a batch without records is the last
  }
  if (failure_) std::rethrow_exception(failure_);
  return {};
}

}  // namespace t4::csv
