// The importer's reading ahead: files are read, hashed, decoded, reduced and compressed on other
// threads while the store takes the ones before them, in the order they are to be loaded.
#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Store.h"

namespace hxl::fleet {

struct TAheadResult {
  bool readOk = false;   // the file could be read (else `error` says why)
  std::string error;
  bool known = false;    // its hash is in the store already: not decoded
  TReadReport report;
};

class TReadAhead {
 public:
  // `read(i, bytes, error)` reads file i; per reading thread, `known(hash)` tells a duplicate and
  // `hints` spares reading areas the store holds as they are (either may be empty; they are
  // called on their thread alone). One thread per entry of `known`.
  using TReader = std::function<bool(size_t, std::string&, std::string&, std::string&, time_t&)>;
  using TKnown = std::function<bool(const std::string&)>;
  TReadAhead(size_t count, TReader read, std::vector<TKnown> known, std::vector<THintSource> hints, size_t window);
  ~TReadAhead();
  // The result of file i, waiting for it; files are taken in order, each once.
  TAheadResult Take(size_t i);
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

 private:
  struct TSlot {
    bool ready = false;
    TAheadResult result;
    std::exception_ptr failure;
  };
  void Work(size_t thread);

  size_t count_, window_;
  TReader read_;
  std::vector<TKnown> known_;
  std::vector<THintSource> hints_;
  std::vector<TSlot> slots_;  // file i waits in slot i % window
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0, taken_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace hxl::fleet
