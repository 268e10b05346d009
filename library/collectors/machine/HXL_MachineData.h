// Pure part of the machine area: the uptime from the readings the system offers, the keyboard
// lock states, the computer's own device, the BIOS texts (registry text, ROM texts) and the
// Machine and BIOS report elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DMA.h"
#include "HXL_DevicesData.h"
#include "HXL_SMBIOS.h"
#include "Qorvex_Datetime.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Uptime. The 32-bit tick count wraps after 49.7 days; where the system offers a 64-bit tick
// count or its boot time, those are taken first.
enum TUptimeSource : uint8_t { usNone, usTickCount64, usTimeOfDay, usTickCount };

struct TUptimeReadings {
  bool HasTickCount64 = false;
  uint64_t TickCount64 = 0;  // ms since start
  bool HasTimeOfDay = false;
  int64_t BootTime = 0;     // 100 ns units since 1601 (UTC), as the kernel's time of day holds it
  int64_t CurrentTime = 0;  // the same clock, now
  bool HasTickCount = false;
  uint32_t TickCount = 0;  // ms since start, modulo 2^32
};

// Seconds since the system started, from the first sound reading in the order 64-bit tick count,
// boot time, 32-bit tick count. A boot time after the current time is not sound. usNone leaves
// `seconds` untouched.
TUptimeSource UptimeFromReadings(const TUptimeReadings& readings, double& seconds);
// The moment `seconds` before `now`.
TDateTime LastBootFrom(TDateTime now, double seconds);

// A lock key's byte of the keyboard state: bit 0 is the toggle; bit 7 (held down) does not
// change it.
inline bool LockKeyOn(uint8_t state) { return (state & 1) != 0; }

// The description of the first device of the class "Computer" (class index 1), in list order:
// its friendly name when not empty, else its description; empty when there is none.
std::string ComputerDeviceText(const std::vector<TDevice>& devices);

struct TMachineValues {
  std::string Name;
  TDateTime LastBoot = 0;
  std::string User;
  double SystemUpTime = 0;  // seconds
  bool ScrollLock = false, NumLock = false, CapsLock = false;
  std::string Computer;
};

// The uptime as the report writes it: whole seconds in words.
std::string UpTimeText(double seconds);
// The Machine element. `lastBootText` is the boot moment in the locale's date and time form and
// `upTimeText` the uptime (both empty where they are unknown).
void WriteMachineLines(const TMachineValues& values, const std::string& lastBootText, const std::string& upTimeText,
                       TStringList& report);

// ---------------------------------------------------------------------------------------------
// BIOS identification texts.
struct TBIOSTexts {
  std::string ExtendedInfo, Copyright, Name, Date;
};

// The registry's "SystemBiosVersion" as read (lines each followed by a line break) in one line:
// every line break becomes one blank.
std::string BIOSVersionLine(const std::string& registryText);

// The ROM of the 95 family's BIOS: the texts at fixed addresses of FE000h-FFFFFh.
constexpr uint32_t BIOSROMAddress = 0xFE000;
constexpr uint32_t BIOSROMSize = 0x2000;
constexpr uint32_t BIOSROMNameAddress = 0xFE061;
constexpr uint32_t BIOSROMCopyrightAddress = 0xFE091;
constexpr uint32_t BIOSROMExtendedAddress = 0xFEC71;
constexpr uint32_t BIOSROMDateAddress = 0xFFFF5;

// The zero-terminated text at `address` of the block (at most 255 characters, cut at the block's
// end), blanks at both ends removed. A ROM that keeps no text there holds code or data: a text
// with a byte outside the printable ASCII range gives empty text.
std::string ROMText(const TDMA& rom, uint32_t address);
// The four texts from a copy of the ROM; fields whose address lies outside the block stay empty.
void ReadROMTexts(const TDMA& rom, TBIOSTexts& texts);

// Fields the registry or ROM left empty, from the SMBIOS BIOS structure: Copyright from the vendor,
// Name from the version, Date from the release date.
void FillBIOSGaps(const TSMBIOS& smbios, TBIOSTexts& texts);

// The BIOS element.
void WriteBIOSLines(const TBIOSTexts& texts, TStringList& report);

// ---------------------------------------------------------------------------------------------
// The machine area of tables recorded with "dmidecode --dump-bin": the Machine element (its
// values belong to the running system and stay empty), the SMBIOS element and the BIOS element
// with what the tables state. False with `error` set when the file holds no tables.
bool WriteMachineDumpReport(const std::vector<uint8_t>& image, TStringList& report, std::string& error);

}  // namespace hxl
