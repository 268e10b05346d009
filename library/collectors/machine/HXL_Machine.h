// TMachine: the machine as a whole: its network name, the logged-on user, when it started and how
// long it has run, the keyboard lock states and the description of the computer's own device
// node; it owns the SMBIOS tables (TSMBIOS) and the BIOS identification (TBIOS) and reports them
// right after its own element. The decoding and report lines are pure (HXL_MachineData).
#pragma once

#include <memory>
#include <string>

#include "HXL_Common.h"
#include "HXL_MachineData.h"
#include "HXL_SMBIOS.h"

namespace hxl {

class TDevices;

// The BIOS identification texts: from the registry on the NT family, from the ROM on the 95 family
// (32-bit build); what neither gives is taken from the SMBIOS tables by the machine collector.
class TBIOS : public TCollector {
 public:
  TBIOS();

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const std::string& ExtendedInfo() const { return texts_.ExtendedInfo; }
  const std::string& Copyright() const { return texts_.Copyright; }
  const std::string& Name() const { return texts_.Name; }
  const std::string& Date() const { return texts_.Date; }

  // Fields still empty after GetInfo, from the SMBIOS BIOS structure.
  void FillGaps(const TSMBIOS& smbios) { FillBIOSGaps(smbios, texts_); }

 private:
  TBIOSTexts texts_;
};

class TMachine : public TCollector {
 public:
  // Creates the SMBIOS and BIOS collectors and reads the computer's device description once.
  TMachine();
  // With the device catalogue its owner gathered (null: one of its own).
  explicit TMachine(const TDevices* catalogue);
  ~TMachine() override;

  // Gathers; the SMBIOS tables are read only when `smbiosSwitch` is 1.
  void GetInfo(int smbiosSwitch);
  void Report(TStringList& report, bool Standalone = true) override;

  // Stores the modes and passes them on to BIOS, then to SMBIOS.
  void SetExceptionModes(TExceptionModes modes);

  const std::string& Name() const { return values_.Name; }
  TDateTime LastBoot() const { return values_.LastBoot; }
  const std::string& User() const { return values_.User; }
  double SystemUpTime() const { return values_.SystemUpTime; }
  bool ScrollLock() const { return values_.ScrollLock; }
  bool NumLock() const { return values_.NumLock; }
  bool CapsLock() const { return values_.CapsLock; }
  const std::string& Computer() const { return values_.Computer; }
  TSMBIOS* SMBIOS() const { return smbios_.get(); }
  TBIOS* BIOS() const { return bios_.get(); }
  // Where the uptime came from (usNone: the system gave none, uptime and boot time are 0).
  TUptimeSource UptimeSource() const { return uptimeSource_; }

 private:
  std::unique_ptr<TSMBIOS> smbios_;
  std::unique_ptr<TBIOS> bios_;
  TMachineValues values_;
  TUptimeSource uptimeSource_ = usNone;
};

#ifdef _WIN32
// The readings of the system's uptime sources (64-bit tick count where the system has it, the
// kernel's boot time on the NT family, the 32-bit tick count).
TUptimeReadings ReadUptimeSources();
#endif

}  // namespace hxl
