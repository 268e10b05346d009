// The exports' boundary: exceptions and processor faults stay inside, the host's settings stay.
#include <gtest/gtest.h>
#include <float.h>
#include <windows.h>

#include <stdexcept>

#include "HXL_Boundary.h"
#include "Qorvex_Threads.h"

namespace {

volatile int g_zero = 0;
int g_sideEffect = 0;

void Throws(void*) { throw std::runtime_error("inside"); }
void WritesNull(void*) { *static_cast<volatile int*>(nullptr) = 1; }
void DividesByZero(void*) { g_sideEffect = 10 / g_zero; }
void Works(void* context) { *static_cast<int*>(context) += 1; }
void RaisesPriorityThenFaults(void*) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  WritesNull(nullptr);
}
void FaultsDuringAPriorityRaise(void*) {
  hxl::TRealTimePriority raise;
  WritesNull(nullptr);
}
void NestedFault(void* context) {
  *static_cast<bool*>(context) = hxl::RunContained(WritesNull, nullptr);
  g_sideEffect = 42;  // the outer work goes on after the inner fault
}

TEST(Boundary, ContainsFailures) {
  const struct {
    const char* what;
    void (*work)(void*);
  } cases[] = {{"C++ exception", Throws}, {"access violation", WritesNull}, {"divide by zero", DividesByZero}};
  for (const auto& c : cases) {
    EXPECT_FALSE(hxl::RunContained(c.work, nullptr)) << c.what;
    // The same thread carries on normally afterwards, again and again.
    int counter = 0;
    EXPECT_TRUE(hxl::RunContained(Works, &counter)) << c.what;
    EXPECT_EQ(counter, 1);
  }
}

TEST(Boundary, NestedCallsReturnToTheirOwnLevel) {
  bool innerOk = true;
  g_sideEffect = 0;
  EXPECT_TRUE(hxl::RunContained(NestedFault, &innerOk));
  EXPECT_FALSE(innerOk);
  EXPECT_EQ(g_sideEffect, 42);
}

TEST(Boundary, RestoresPriorityAfterAFault) {
  const int before = GetThreadPriority(GetCurrentThread());
  EXPECT_FALSE(hxl::RunContained(RaisesPriorityThenFaults, nullptr));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
}

TEST(Boundary, EndsAPriorityRaiseThatAFaultJumpedOver) {
  ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
  const int before = GetThreadPriority(GetCurrentThread());
  EXPECT_FALSE(hxl::RunContained(FaultsDuringAPriorityRaise, nullptr));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
  {
    // The next raise finds it free: no waiting for a raise nobody will end.
    const DWORD started = GetTickCount();
    hxl::TRealTimePriority raise;
    EXPECT_LT(GetTickCount() - started, 1000u);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));
  }
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

TEST(Boundary, KeepsTheHostsFloatingPointSettings) {
  // A host with floating-point exceptions unmasked (as some runtimes set them) keeps them.
  const unsigned saved = _controlfp(0, 0);
  _controlfp(_MCW_EM & ~(_EM_ZERODIVIDE | _EM_INVALID), _MCW_EM);
  const unsigned host = _controlfp(0, 0);
  int counter = 0;
  EXPECT_TRUE(hxl::RunContained(
      [](void* c) {
        volatile double zero = 0.0;
        volatile double r = 1.0 / zero;  // masked inside: no exception
        (void)r;
        Works(c);
      },
      &counter));
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(_controlfp(0, 0) & _MCW_EM, host & _MCW_EM);
  _clearfp();
  _controlfp(saved, _MCW_EM);
}

}  // namespace
