// Gathering the machine area on Windows.
#include "HXL_Machine.h"

#include <windows.h>

#include "HXL_Devices.h"
#include "HXL_TimeZone.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

const char kSystemKey[] = "\\HARDWARE\\DESCRIPTION\\System";

// The first 32 bytes of the kernel's time of day (boot time, current time, zone bias and id):
// the size NT 4.0 answers to; later versions add fields after them.
struct TTimeOfDay {
  LARGE_INTEGER BootTime;
  LARGE_INTEGER CurrentTime;
  LARGE_INTEGER TimeZoneBias;
  ULONG TimeZoneId;
  ULONG Reserved;
};
static_assert(sizeof(TTimeOfDay) == 32, "time-of-day layout");
constexpr ULONG kSystemTimeOfDayInformation = 3;
using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
using GetTickCount64Fn = ULONGLONG(WINAPI*)();

// The local time now as a date-time; 0 when it cannot be encoded.
TDateTime LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(st.wYear, st.wMonth, st.wDay, date) ||
      !TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, time))
    return 0;
  return date + time;
}

}  // namespace

TUptimeReadings ReadUptimeSources() {
  TUptimeReadings r;
  if (auto tick64 = LoadedProc<GetTickCount64Fn>("kernel32.dll", "GetTickCount64")) {
    r.HasTickCount64 = true;
    r.TickCount64 = tick64();
  }
  if (IsNT) {
    if (!NativeAPI.NtQuerySystemInformation) InitNativeAPI();
    if (auto query = reinterpret_cast<NtQuerySystemInformationFn>(NativeAPI.NtQuerySystemInformation)) {
      TTimeOfDay tod;
      ZeroMemory(&tod, sizeof tod);
      ULONG returned = 0;
      if (query(kSystemTimeOfDayInformation, &tod, sizeof tod, &returned) >= 0) {
        r.HasTimeOfDay = true;
        r.BootTime = tod.BootTime.QuadPart;
        r.CurrentTime = tod.CurrentTime.QuadPart;
      }
    }
  }
  r.HasTickCount = true;
  r.TickCount = GetTickCount();
  return r;
}

// ---------------------------------------------------------------------------------------------
TBIOS::TBIOS() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TBIOS::GetInfo() {
  TBIOSTexts texts;
  if (IsNT) {
    texts.Copyright = BIOSVersionLine(ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kSystemKey, "SystemBiosVersion", false));
    texts.Name = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kSystemKey, "Identifier", false);
    texts.Date = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kSystemKey, "SystemBiosDate", false);
  } else {
#if !defined(_WIN64)
    // The 95 family maps the BIOS ROM at its physical addresses in every process; the copy is
    // taken through a guarded read, so a system without it gives empty texts.
    TDMA rom;
    if (rom.ReadMemory(BIOSROMAddress, BIOSROMSize)) ReadROMTexts(rom, texts);
#endif
  }
  texts_ = texts;
}

void TBIOS::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteBIOSLines(texts_, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
TMachine::TMachine() : TMachine(nullptr) {}

TMachine::TMachine(const TDevices* catalogue) : smbios_(new TSMBIOS), bios_(new TBIOS) {
  SetExceptionModes(ModeSet(emExceptionStack));
  const TDeviceCatalogue devices(catalogue);
  values_.Computer = ComputerDeviceText(devices.Devices());
}

TMachine::~TMachine() {
  bios_.reset();
  smbios_.reset();
}

void TMachine::SetExceptionModes(TExceptionModes modes) {
  TCollector::SetExceptionModes(modes);
  if (bios_) bios_->SetExceptionModes(modes);
  if (smbios_) smbios_->SetReaderModes(modes);
}

void TMachine::GetInfo(int smbiosSwitch) {
  bios_->GetInfo();
  if (smbiosSwitch == 1) smbios_->GetInfo(1);
  bios_->FillGaps(*smbios_);

  double seconds = 0;
  uptimeSource_ = UptimeFromReadings(ReadUptimeSources(), seconds);
  const TDateTime now = LocalNow();
  values_.SystemUpTime = uptimeSource_ != usNone ? seconds : 0;
  values_.LastBoot = uptimeSource_ != usNone && now != 0 ? LastBootFrom(now, seconds) : 0;

  values_.Name = QueryMachineName();
  values_.User = QueryUserName();

  BYTE state[256];
  ZeroMemory(state, sizeof state);
  if (GetKeyboardState(state)) {
    values_.CapsLock = LockKeyOn(state[VK_CAPITAL]);
    values_.NumLock = LockKeyOn(state[VK_NUMLOCK]);
    values_.ScrollLock = LockKeyOn(state[VK_SCROLL]);
  }
}

void TMachine::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  const std::string lastBoot = values_.LastBoot != 0 ? DateTimeToText(values_.LastBoot, LocaleDateTimeFormats()) : std::string();
  const std::string upTime = uptimeSource_ != usNone ? UpTimeText(values_.SystemUpTime) : std::string();
  WriteMachineLines(values_, lastBoot, upTime, report);
  smbios_->Report(report, false);
  bios_->Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
