#include "HXL_Gathering.h"

#include <exception>

#include <windows.h>

#include "HXL_Boundary.h"
#include "HXL_Thread.h"

namespace hxl {

namespace {

// Enough to overlap the areas that mostly wait on the system; more only contend for the
// registry and the processors.
constexpr int kWorkers = 3;

void RunFunction(void* context) { (*static_cast<std::function<void()>*>(context))(); }

struct TAreaWork {
  const std::function<void(const std::string&)>* hook;
  const std::string* name;
  const std::function<void()>* work;
};

void RunAreaWork(void* context) {
  const auto* area = static_cast<TAreaWork*>(context);
  if (*area->hook) (*area->hook)(*area->name);
  (*area->work)();
}

}  // namespace

double NowMs() {
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0 && !QueryPerformanceFrequency(&frequency)) frequency.QuadPart = -1;
  if (frequency.QuadPart <= 0) return static_cast<double>(GetTickCount());
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void TGathering::Add(const char* name, std::function<void()> work, std::function<void()> reset,
                     const char* after) {
  Task task;
  task.name = name;
  task.work = std::move(work);
  task.reset = std::move(reset);
  for (size_t i = 0; after && *after && i < tasks_.size(); ++i)
    if (tasks_[i].name == after) task.after = static_cast<int>(i);
  tasks_.push_back(std::move(task));
}

void TGathering::AddEarly(const char* name, std::function<void()> work, std::function<void()> reset) {
  Add(name, std::move(work), std::move(reset));
  tasks_.back().early = true;
}

void TGathering::AddOnCaller(const char* name, std::function<void()> work, std::function<void()> reset) {
  callerTask_ = static_cast<int>(tasks_.size());
  Add(name, std::move(work), std::move(reset));
}

// Waits for `event` while answering the messages other threads send to this thread's windows: a
// collector on a worker that asks a window of the calling thread for its text (a host's window,
// the overview window) would otherwise wait for a thread that waits for it.
static void WaitAnsweringSentMessages(HANDLE event) {
  while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers the sent messages
  }
}

void TGathering::RunTask(size_t index) {
  Task& task = tasks_[index];
  if (task.after >= 0 && done_[static_cast<size_t>(task.after)])
    WaitAnsweringSentMessages(done_[static_cast<size_t>(task.after)]);
  const double start = NowMs();
  timings_[index].from = start - start_;
  std::string reason;
  TAreaWork work = {&areaHook_, &task.name, &task.work};
  const bool ok = RunContained(RunAreaWork, &work, &reason);
  // A collector left half-written by a fault is not touched again: its reset replaces it.
  if (!ok && task.reset) RunContained(RunFunction, &task.reset);
  timings_[index].ms = NowMs() - start;
  timings_[index].completed = ok;
  if (!ok) timings_[index].reason = reason.empty() ? "failed" : reason;
  if (done_[index]) SetEvent(done_[index]);
}

void TGathering::RunWorker() {
  for (;;) {
    const long taken = InterlockedIncrement(const_cast<long*>(&next_)) - 1;
    if (taken >= static_cast<long>(order_.size())) return;
    const size_t task = order_[static_cast<size_t>(taken)];
    if (static_cast<long>(task) == onCaller_) continue;
    RunTask(task);
  }
}

void TGathering::WaitFor(const char* name) {
  for (size_t i = 0; i < tasks_.size() && i < done_.size(); ++i)
    if (tasks_[i].name == name) {
      if (done_[i]) WaitAnsweringSentMessages(done_[i]);
      return;
    }
}

void TGathering::Run() {
  start_ = NowMs();
  desktopMs_ = 0;
  timings_.assign(tasks_.size(), TAreaTiming());
  for (size_t i = 0; i < tasks_.size(); ++i) timings_[i].name = tasks_[i].name;
  done_.assign(tasks_.size(), nullptr);
  bool sideBySide = sideBySide_;
  for (size_t i = 0; sideBySide && i < tasks_.size(); ++i) {
    done_[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    sideBySide = done_[i] != nullptr;  // without its events no area could wait for another
  }
  if (!sideBySide) {
    for (void*& event : done_) {
      if (event) CloseHandle(event);
      event = nullptr;
    }
    for (size_t i = 0; i < tasks_.size(); ++i) RunTask(i);
    if (callerWork_) callerWork_();
    return;
  }
  // The caller's area first where the calling thread has other work, then the early areas, then
  // the rest in the order added, so an area is always taken after the one it waits for (which
  // then is running or done, never waiting for a worker).
  onCaller_ = callerWork_ ? -1 : callerTask_;
  const long handedOver = callerWork_ ? callerTask_ : -1;
  order_.clear();
  if (handedOver >= 0) order_.push_back(static_cast<size_t>(handedOver));
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (tasks_[i].early && tasks_[i].after < 0 && static_cast<long>(i) != handedOver) order_.push_back(i);
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (!(tasks_[i].early && tasks_[i].after < 0) && static_cast<long>(i) != handedOver) order_.push_back(i);
  if (desktopFirst_ || callerWork_) {  // the caller's work makes windows anyway
    GetDesktopWindow();
    desktopMs_ = NowMs() - start_;
  }
  std::vector<std::unique_ptr<TThread>> workers;
  {
    // A worker more where one takes the caller's area (the clock window, mostly a sleep).
    const int workerCount = kWorkers + (handedOver >= 0 ? 1 : 0);
    for (int i = 0; i < workerCount && i < static_cast<int>(tasks_.size()); ++i) {
      std::unique_ptr<TThread> worker(new TThread);
      if (!worker->Start([this] { RunWorker(); })) break;
      workers.push_back(std::move(worker));
    }
  }
  if (onCaller_ >= 0) RunTask(static_cast<size_t>(onCaller_));
  // With no thread to be had the calling thread takes them all, before its work (which may wait
  // for an area); otherwise it helps with what is left after its work.
  if (workers.empty()) RunWorker();
  std::exception_ptr callerFailure;
  if (callerWork_) {
    try {
      callerWork_();
    } catch (...) {
      callerFailure = std::current_exception();
    }
  }
  RunWorker();
  for (auto& worker : workers) {
    WaitAnsweringSentMessages(worker->Handle());
    worker->Join();
  }
  for (void* event : done_)
    if (event) CloseHandle(event);
  done_.clear();
  if (callerFailure) std::rethrow_exception(callerFailure);
}

}  // namespace hxl
