#include "ReadAhead.h"

#include "History.h"

namespace hxl::fleet {

TReadAhead::TReadAhead(size_t count, TReader read, std::vector<TKnown> known, std::vector<THintSource> hints,
                       size_t window)
    : count_(count),
      window_(window ? window : 1),
      read_(std::move(read)),
      known_(std::move(known)),
      hints_(std::move(hints)),
      slots_(window_) {
  hints_.resize(known_.size());
  for (size_t t = 0; t < known_.size(); ++t) threads_.emplace_back(&TReadAhead::Work, this, t);
}

TReadAhead::~TReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TReadAhead::Work(size_t thread) {
  for (;;) {
    size_t i;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // No further than the window ahead of the store: what waits is held in memory.
      changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + window_; });
      if (stop_ || next_ >= count_) return;
      i = next_++;
    }
    TSlot done;
    try {
      std::string bytes, name;
      time_t fileTime = 0;
      TAheadResult& r = done.result;
      r.readOk = read_(i, bytes, r.error, name, fileTime);
      if (r.readOk) {
        r.report.hash = Sha256Hex(bytes);
        r.known = known_[thread] && known_[thread](r.report.hash);
        if (!r.known) r.report = ReadReport(bytes, name, fileTime, hints_[thread], r.report.hash);
      }
    } catch (...) {
      done.failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done.ready = true;
      slots_[i % window_] = std::move(done);
    }
    changed_.notify_all();
  }
}

TAheadResult TReadAhead::Take(size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  TSlot& ready = slots_[i % window_];
  changed_.wait(lock, [&] { return ready.ready; });
  TSlot slot = std::move(ready);
  ready = TSlot();
  taken_ = i + 1;
  lock.unlock();
  changed_.notify_all();
  if (slot.failure) std::rethrow_exception(slot.failure);
  return std::move(slot.result);
}

}  // namespace hxl::fleet
