// The ASPI for Win32 layer "wnaspi32.dll", bound by name at run time: its request blocks, the
// two entry points, and the device scan.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <cstdint>

#include "HXL_EnginesData.h"

namespace hxl {

#pragma pack(push, 1)
struct SRB_Header {
  BYTE SRB_Cmd;
  BYTE SRB_Status;
  BYTE SRB_HaId;
  BYTE SRB_Flags;
  DWORD SRB_Hdr_Rsvd;
};
struct SRB_HAInquiry {  // command 0
  SRB_Header Header;
  BYTE HA_Count;
  BYTE HA_SCSI_ID;
  BYTE HA_ManagerId[16];
  BYTE HA_Identifier[16];
  BYTE HA_Unique[16];
  WORD HA_Rsvd1;
};
struct SRB_GDEVBlock {  // command 1
  SRB_Header Header;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  BYTE SRB_DeviceType;
  BYTE SRB_Rsvd1;
};
struct SRB_ExecSCSICmd {  // command 2
  SRB_Header Header;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  WORD SRB_Rsvd1;
  DWORD SRB_BufLen;
  BYTE* SRB_BufPointer;
  BYTE SRB_SenseLen;
  BYTE SRB_CDBLen;
  BYTE SRB_HaStat;
  BYTE SRB_TargStat;
  void* SRB_PostProc;
  void* SRB_Rsvd2;
  BYTE SRB_Rsvd3[16];
  BYTE CDBByte[16];
  BYTE SenseArea[14 + 2];
};
#pragma pack(pop)
static_assert(sizeof(SRB_HAInquiry) == 60, "host adapter inquiry block");
static_assert(sizeof(SRB_GDEVBlock) == 12, "device type block");
static_assert(sizeof(void*) != 4 || sizeof(SRB_ExecSCSICmd) == 80, "execute block of the 32-bit layer");

using GetASPI32SupportInfoFn = DWORD(__cdecl*)();
using SendASPI32CommandFn = DWORD(__cdecl*)(void* srb);

// The binding: the module and the two entry points, null until InitASPI.
struct TASPIBinding {
  HMODULE Module = nullptr;
  GetASPI32SupportInfoFn GetASPI32SupportInfo = nullptr;
  SendASPI32CommandFn SendASPI32Command = nullptr;
  // A request that did not complete in time keeps the layer loaded: it may still write to it.
  bool RequestAbandoned = false;
};

// Loads "wnaspi32.dll" (one more reference when the process has it already) and resolves both
// entry points. True when the layer and "GetASPI32SupportInfo" are there. Each call binds again.
bool InitASPI(TASPIBinding& aspi);
// Releases the reference InitASPI took and clears the binding; a failed release keeps it.
void FreeASPI(TASPIBinding& aspi);

// Longest wait for one request of the scan; a request still pending then ends the scan.
constexpr DWORD kASPIRequestTimeoutMs = 10000;

// Lists the devices of every host adapter (targets 0-15, logical unit 0). Returns the layer's
// support-info answer, 0 without the layer.
uint32_t ScanASPIDevices(TASPIBinding& aspi, TASPIDevices& devices);

}  // namespace hxl

#endif
