// Gathering on the running machine: the CPUID and RDTSC instructions, the clock measurement at
// real-time priority, the FPU division test, the processor count and the registry values of
// processor 0. Decoding lives in the pure files of the unit.
#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

#include "HXL_CPU.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Threads.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Instructions.
namespace {

#if defined(__i386__)
// The processor has CPUID when the ID bit (21) of EFLAGS can be toggled.
bool ProbeCPUID() {
  uint32_t before, after;
  __asm__ volatile(
      "pushfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl $0x200000, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "popfl\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
  return ((before ^ after) & 0x200000u) != 0;
}
#endif

}  // namespace

bool CPUIDAvailable() {
#if defined(__i386__)
  static const bool available = ProbeCPUID();
  return available;
#else
  return true;  // every x86-64 processor has CPUID
#endif
}

TCPUIDRegisters ExecuteCPUID(uint32_t leaf) {
  TCPUIDRegisters r;
  if (!CPUIDAvailable()) return r;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(leaf, 0, a, b, c, d);
  r.EAX = a;
  r.EBX = b;
  r.ECX = c;
  r.EDX = d;
  return r;
}

std::string GetVendorIDString() {
  TProcessorCPUID cpuid;
  return VendorIDStringFrom(cpuid);
}

std::string GetNameString() {
  TProcessorCPUID cpuid;
  return NameStringFrom(cpuid);
}

std::string GetCPUSerialNumber() {
  return SerialNumberOf(ExecuteCPUID(CPUIDLeaf.Signature).EAX, ExecuteCPUID(CPUIDLeaf.SerialNumber));
}

// ---------------------------------------------------------------------------------------------
// Clock.
namespace {

// A time-stamp counter reading with the performance counter read right beside it.
struct TClockSample {
  uint64_t cycles = 0;
  LARGE_INTEGER counter{};
  bool haveCounter = false;
};

TClockSample SampleClocks() {
  TClockSample s;
  s.haveCounter = QueryPerformanceCounter(&s.counter) != 0;
  s.cycles = __rdtsc();
  return s;
}

constexpr DWORD kSettleMilliseconds = 10;
constexpr DWORD kMeasureMilliseconds = 100;

}  // namespace

double MeasureTSCFrequency() {
  // RDTSC raises an invalid-opcode fault on a processor without a time-stamp counter.
  if (!CPUIDAvailable() || !RegisterBit(ExecuteCPUID(CPUIDLeaf.Signature).EDX, 4)) return 0.0;
  LARGE_INTEGER counterFrequency{};
  const bool haveCounter = QueryPerformanceFrequency(&counterFrequency) != 0 && counterFrequency.QuadPart > 0;
  TClockSample t0, t1;
  {
    TRealTimePriority priority;
    Sleep(kSettleMilliseconds);
    t0 = SampleClocks();
    Sleep(kMeasureMilliseconds);
    t1 = SampleClocks();
  }
  const long double cycles = static_cast<long double>(t1.cycles - t0.cycles);
  // Sleep may last a timer tick (10-16 ms) longer than asked: divide by the time that really
  // passed when the performance counter can tell it.
  if (haveCounter && t0.haveCounter && t1.haveCounter && t1.counter.QuadPart > t0.counter.QuadPart) {
    const long double seconds = static_cast<long double>(t1.counter.QuadPart - t0.counter.QuadPart) /
                                static_cast<long double>(counterFrequency.QuadPart);
    return static_cast<double>(cycles / (seconds * 1.0e6L));
  }
  return static_cast<double>(cycles / (kMeasureMilliseconds * 1000.0L));
}

// ---------------------------------------------------------------------------------------------
// Floating-point unit.
bool TestFDIVBug() {
  // Volatile operands make the compiler load them at run time, so the division happens in the
  // x87 unit (long double) of the machine rather than when the program is built.
  volatile long double dividend = 4195835.0L;
  volatile long double divisor = 3145727.0L;
  volatile long double difference = dividend / divisor * divisor - dividend;
  return difference != 0.0L;
}

// ---------------------------------------------------------------------------------------------
// Feature and cache collectors on the processor.
void TCPUFeatures::GetInfo() {
  TProcessorCPUID cpuid;
  Decode(cpuid);
}

void TCPUCache::GetInfo(int vendorIndex) {
  TProcessorCPUID cpuid;
  Decode(cpuid, vendorIndex);
}

// ---------------------------------------------------------------------------------------------
// The processor collector.
void TCPU::GetInfo(bool IncludeCache, bool IncludeFeatures) {
  TProcessorCPUID cpuid;
  const double measured = MeasureTSCFrequency();

  SYSTEM_INFO si;
  GetSystemInfo(&si);
  count_ = static_cast<int32_t>(si.dwNumberOfProcessors);

  // Processor 0 as the system recorded it (the 95 family has no such key: the values stay).
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (registry.OpenKeyReadOnly("\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0")) {
    std::string vendor = registry.ReadString("VendorIdentifier");  // a wrongly typed value raises
    std::string identifier = registry.ReadString("Identifier");
    regVendor_ = std::move(vendor);
    regVendorID_ = std::move(identifier);
    try {
      regNameString_ = registry.ReadString("ProcessorNameString");
    } catch (const ERegistryError&) {
    }
    try {
      regFrequency_ = registry.ReadInteger("~MHz");
    } catch (const ERegistryError&) {
    }
    registry.CloseKey();
  }

  fdivBug_ = TestFDIVBug();
  Decode(cpuid, IncludeCache, IncludeFeatures, measured);
}

}  // namespace hxl
