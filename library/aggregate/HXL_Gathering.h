// Gathers the areas of a report: the processor's clock window is mostly a sleep, so the other
// areas run on a few worker threads while it lasts. Each area runs contained (a fault or an
// exception costs that area only) and is timed. An area that reads another area's results
// starts when that one has finished.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hxl {

struct TAreaTiming {
  std::string name;
  double ms = 0;           // wall time of its gathering
  double from = 0;         // when it began, in ms from the gathering's start
  bool completed = false;  // false: it faulted or threw, and was reset
  std::string reason;      // what it failed of: the exception's message, or the fault's name and code
};

class TGathering {
 public:
  // `sideBySide` false runs every area one after another on the calling thread, in the order
  // they were added (the reference the side-by-side run must equal).
  explicit TGathering(bool sideBySide) : sideBySide_(sideBySide) {}
  TGathering(const TGathering&) = delete;
  TGathering& operator=(const TGathering&) = delete;

  // Adds an area. `after` names an area added earlier that must finish first (empty: none).
  // `reset` runs, on the same thread, when `work` did not complete: it puts the area's
  // collector back to an empty one.
  void Add(const char* name, std::function<void()> work, std::function<void()> reset,
           const char* after = "");
  // An area that takes long and needs no other: workers start it before the others, so that it
  // does not end the gathering late.
  void AddEarly(const char* name, std::function<void()> work, std::function<void()> reset);
  // The area that runs on the calling thread while the others gather (at most one).
  void AddOnCaller(const char* name, std::function<void()> work, std::function<void()> reset);

  // Work for the calling thread while the areas gather (the overview window builds itself there).
  // The calling thread starts with it, and its own area goes to a worker, which takes it before
  // any other; afterwards the calling thread helps the workers. It runs outside the areas'
  // containment: what it throws reaches Run's caller after every area has ended.
  void SetCallerWork(std::function<void()> work) { callerWork_ = std::move(work); }

  // Some systems create a process's desktop on its first use. Created by a worker while another
  // worker loads a system library, that can wait forever inside the system (the display and
  // printers areas together under Wine): for areas that use the desktop, and where the caller's
  // work makes windows, the calling thread creates it before the workers start.
  void CreateDesktopFirst() { desktopFirst_ = true; }

  // For tests: runs inside each area's containment, before its work, with the area's name.
  void SetAreaHook(std::function<void(const std::string&)> hook) { areaHook_ = std::move(hook); }

  // Runs every area and returns when all have ended.
  void Run();
  // For the caller's work during Run: waits until the area of that name has ended (at once for an
  // unknown name, or where the areas run one after another, all before the caller's work).
  void WaitFor(const char* name);
  const std::vector<TAreaTiming>& Timings() const { return timings_; }
  // How long the calling thread took to create the desktop before the workers started (0: it did not).
  double DesktopMs() const { return desktopMs_; }

 private:
  struct Task {
    std::string name;
    std::function<void()> work, reset;
    int after = -1;  // index into tasks_
    bool early = false;
  };
  void RunTask(size_t index);
  void RunWorker();

  bool sideBySide_;
  bool desktopFirst_ = false;
  std::vector<Task> tasks_;
  int callerTask_ = -1;
  long onCaller_ = -1;  // the task the calling thread runs itself in this run (-1: none)
  std::function<void()> callerWork_;
  std::function<void(const std::string&)> areaHook_;
  std::vector<TAreaTiming> timings_;
  std::vector<size_t> order_;  // the workers' order of taking tasks
  std::vector<void*> done_;    // manual-reset events, one per task
  volatile long next_ = 0;   // next worker task to take
  double start_ = 0;         // NowMs() when Run began
  double desktopMs_ = 0;
};

// Milliseconds on the high-resolution counter since an arbitrary start.
double NowMs();

}  // namespace hxl
