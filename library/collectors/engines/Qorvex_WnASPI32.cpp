#include "Qorvex_WnASPI32.h"

#include <cstring>
#include <memory>

#include "Qorvex_Handles.h"

namespace hxl {

namespace {

constexpr BYTE SC_HA_INQUIRY = 0, SC_GET_DEV_TYPE = 1, SC_EXEC_SCSI_CMD = 2;
constexpr BYTE SS_PENDING = 0, SS_COMP = 1;
constexpr BYTE SRB_DIR_IN = 0x08, SRB_EVENT_NOTIFY = 0x40;
constexpr BYTE kSenseLength = 14;
constexpr DWORD kInquiryLength = 100;

// One execute request with its data buffer. Allocated, so that a request abandoned after its
// time-out can be left to the layer, which may still write to both.
struct TExecRequest {
  SRB_ExecSCSICmd srb;
  BYTE data[kInquiryLength];
};

// Sends an execute request and waits for it; the status byte, or SS_PENDING when the request did
// not complete in time (then the request, its buffer and the event belong to the layer).
BYTE Execute(TASPIBinding& aspi, TExecRequest* request, HANDLE event) {
  const DWORD sent = aspi.SendASPI32Command(&request->srb);
  if (sent == SS_PENDING) {
    if (WaitForSingleObject(event, kASPIRequestTimeoutMs) != WAIT_OBJECT_0) {
      aspi.RequestAbandoned = true;
      return SS_PENDING;
    }
  }
  return request->srb.Header.SRB_Status;
}

}  // namespace

bool InitASPI(TASPIBinding& aspi) {
  // The new reference is taken before the old one is given back, so that the layer is not
  // unloaded and loaded again in between.
  TASPIBinding fresh;
  fresh.Module = LoadLibraryA("wnaspi32.dll");
  if (fresh.Module) {
    fresh.GetASPI32SupportInfo = reinterpret_cast<GetASPI32SupportInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(fresh.Module, "GetASPI32SupportInfo")));
    fresh.SendASPI32Command = reinterpret_cast<SendASPI32CommandFn>(
        reinterpret_cast<void*>(GetProcAddress(fresh.Module, "SendASPI32Command")));
  }
  FreeASPI(aspi);
  if (aspi.Module) {
    // An earlier reference could not be given back: kept, and the new one with it is not needed.
    if (fresh.Module) FreeLibrary(fresh.Module);
    return aspi.GetASPI32SupportInfo != nullptr;
  }
  aspi = fresh;
  return aspi.Module && aspi.GetASPI32SupportInfo;
}

void FreeASPI(TASPIBinding& aspi) {
  if (!aspi.Module) return;
  if (aspi.RequestAbandoned) {
    // The layer may still complete the abandoned request: it stays loaded for the process.
    aspi = TASPIBinding();
    return;
  }
  if (!FreeLibrary(aspi.Module)) return;
  aspi = TASPIBinding();
}

uint32_t ScanASPIDevices(TASPIBinding& aspi, TASPIDevices& devices) {
  if (!InitASPI(aspi)) return 0;
  devices.Clear();
  const uint32_t r = aspi.GetASPI32SupportInfo();
  if (SupportInfoStatus(r) != kASPIStatusCompleted) return r;
  devices.HostAdapterCount = SupportInfoAdapterCount(r);
  if (!aspi.SendASPI32Command) return r;
  for (int a = 0; a < devices.HostAdapterCount; ++a) {
    SRB_HAInquiry inquiry;
    std::memset(&inquiry, 0, sizeof inquiry);
    inquiry.Header.SRB_Cmd = SC_HA_INQUIRY;
    inquiry.Header.SRB_HaId = static_cast<BYTE>(a);
    aspi.SendASPI32Command(&inquiry);
    if (inquiry.Header.SRB_Status != SS_COMP) continue;
    for (BYTE t = 0; t < 16; ++t) {
      SRB_GDEVBlock type;
      std::memset(&type, 0, sizeof type);
      type.Header.SRB_Cmd = SC_GET_DEV_TYPE;
      type.Header.SRB_HaId = static_cast<BYTE>(a);
      type.SRB_Target = t;
      aspi.SendASPI32Command(&type);
      if (type.Header.SRB_Status != SS_COMP) continue;
      devices.Adapters.Add(Format("%d", a));
      devices.IDs.Add(Format("%d", t));
      devices.Types.Add(Format("%d", type.SRB_DeviceType));
      for (TStringList* l : {&devices.Statuses, &devices.Vendors, &devices.Products, &devices.Revisions,
                             &devices.VendorSpecific})
        l->Add(std::string());
      const int last = devices.Count() - 1;

      HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
      if (!event) continue;
      auto request = std::make_unique<TExecRequest>();

      // TEST UNIT READY.
      std::memset(request.get(), 0, sizeof *request);
      SRB_ExecSCSICmd& srb = request->srb;
      srb.Header.SRB_Cmd = SC_EXEC_SCSI_CMD;
      srb.Header.SRB_HaId = static_cast<BYTE>(a);
      srb.Header.SRB_Flags = SRB_EVENT_NOTIFY;
      srb.SRB_Target = t;
      srb.SRB_SenseLen = kSenseLength;
      srb.SRB_CDBLen = 6;
      srb.SRB_PostProc = event;
      BYTE status = Execute(aspi, request.get(), event);
      devices.Statuses[last] = Format("%d", status);
      if (aspi.RequestAbandoned) {
        request.release();  // the layer's now, with the event
        return r;
      }
      ResetEvent(event);

      // INQUIRY, 100 bytes.
      std::memset(request.get(), 0, sizeof *request);
      srb.Header.SRB_Cmd = SC_EXEC_SCSI_CMD;
      srb.Header.SRB_HaId = static_cast<BYTE>(a);
      srb.Header.SRB_Flags = SRB_DIR_IN | SRB_EVENT_NOTIFY;
      srb.SRB_Target = t;
      srb.SRB_BufLen = kInquiryLength;
      srb.SRB_BufPointer = request->data;
      srb.SRB_SenseLen = kSenseLength;
      srb.SRB_CDBLen = 6;
      srb.SRB_PostProc = event;
      srb.CDBByte[0] = 0x12;
      srb.CDBByte[4] = static_cast<BYTE>(kInquiryLength);
      status = Execute(aspi, request.get(), event);
      devices.Statuses[last] = Format("%d", status);
      if (aspi.RequestAbandoned) {
        request.release();
        return r;
      }
      if (status == SS_COMP) SetInquiryFields(request->data, kInquiryLength, devices);
      CloseHandle(event);
    }
  }
  return r;
}

}  // namespace hxl
