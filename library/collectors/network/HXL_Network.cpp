#include "HXL_Network.h"

#include <windows.h>
#include <iptypes.h>
#include <nb30.h>
#include <winsock.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "HXL_Devices.h"
#include "HXL_OSText.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Library.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"
#include "Qorvex_Threads.h"

namespace hxl {

// The pure walks read the records at these offsets: they must be the system's.
constexpr const TIpHelperLayout& kLayout = sizeof(void*) == 8 ? kIpHelperLayout64 : kIpHelperLayout32;
static_assert(kLayout.PointerSize == sizeof(void*), "layout for this pointer size");
static_assert(sizeof(IP_ADDR_STRING) == kLayout.AddrStringSize, "IP_ADDR_STRING size");
static_assert(offsetof(IP_ADDR_STRING, IpAddress) == kLayout.AddrIpAddress, "IP_ADDR_STRING.IpAddress");
static_assert(offsetof(IP_ADDR_STRING, IpMask) == kLayout.AddrIpMask, "IP_ADDR_STRING.IpMask");
static_assert(offsetof(IP_ADAPTER_INFO, Description) == kLayout.AdapterDescription, "Description");
static_assert(offsetof(IP_ADAPTER_INFO, AddressLength) == kLayout.AdapterAddressLength, "AddressLength");
static_assert(offsetof(IP_ADAPTER_INFO, Address) == kLayout.AdapterAddress, "Address");
static_assert(offsetof(IP_ADAPTER_INFO, Type) == kLayout.AdapterType, "Type");
static_assert(offsetof(IP_ADAPTER_INFO, DhcpEnabled) == kLayout.AdapterDhcpEnabled, "DhcpEnabled");
static_assert(offsetof(IP_ADAPTER_INFO, IpAddressList) == kLayout.AdapterIpAddressList, "IpAddressList");
static_assert(offsetof(IP_ADAPTER_INFO, GatewayList) == kLayout.AdapterGatewayList, "GatewayList");
static_assert(offsetof(IP_ADAPTER_INFO, DhcpServer) == kLayout.AdapterDhcpServer, "DhcpServer");
static_assert(offsetof(IP_ADAPTER_INFO, HaveWins) == kLayout.AdapterHaveWins, "HaveWins");
static_assert(offsetof(IP_ADAPTER_INFO, PrimaryWinsServer) == kLayout.AdapterPrimaryWins, "PrimaryWinsServer");
static_assert(offsetof(IP_ADAPTER_INFO, SecondaryWinsServer) == kLayout.AdapterSecondaryWins, "SecondaryWinsServer");
static_assert(offsetof(IP_ADAPTER_INFO, LeaseObtained) == kLayout.AdapterRecordSize, "end of the WINS chains");
static_assert(sizeof(IP_ADAPTER_INFO::Description) == kAdapterDescriptionSize, "Description size");
static_assert(offsetof(FIXED_INFO, DomainName) == kLayout.FixedDomainName, "DomainName");
static_assert(offsetof(FIXED_INFO, CurrentDnsServer) == kLayout.FixedCurrentDnsServer, "CurrentDnsServer");
static_assert(offsetof(FIXED_INFO, DnsServerList) == kLayout.FixedDnsServerList, "DnsServerList");
static_assert(offsetof(FIXED_INFO, NodeType) == kLayout.FixedNodeType, "NodeType");
static_assert(offsetof(FIXED_INFO, ScopeId) == kLayout.FixedScopeId, "ScopeId");
static_assert(offsetof(FIXED_INFO, EnableRouting) == kLayout.FixedEnableRouting, "EnableRouting");
static_assert(offsetof(FIXED_INFO, EnableProxy) == kLayout.FixedEnableProxy, "EnableProxy");
static_assert(offsetof(FIXED_INFO, EnableDns) == kLayout.FixedEnableDns, "EnableDns");
static_assert(sizeof(FIXED_INFO) == kLayout.FixedInfoSize, "FIXED_INFO size");
static_assert(sizeof(ADAPTER_STATUS) + 16 * sizeof(NAME_BUFFER) == 348, "adapter status answer");

namespace {

// Time limits of the calls that may wait on the network.
constexpr DWORD kHostLookupMs = 2000;
constexpr DWORD kNetBIOSTotalMs = 2500;
// A size answer that keeps growing ends the asking.
constexpr int kMaxSizeQuestions = 8;
constexpr DWORD kMaxAnswerSize = 4u << 20;

const char kWinsockFailed[] = "Winsock cannot be initialized.";
const char kNetworkCards[] = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const char kTcpipParametersNT[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
const char kTcpipParameters95[] = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const char kNetworkClassRootNT5[] = "\\SYSTEM\\CurrentControlSet\\Control\\Network";

using GetAdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
using GetNetworkParamsFn = DWORD(WINAPI*)(PFIXED_INFO, PULONG);
using NetbiosFn = UCHAR(APIENTRY*)(PNCB);
using WSAStartupFn = int(PASCAL*)(WORD, LPWSADATA);
using WSACleanupFn = int(PASCAL*)();
using GethostnameFn = int(PASCAL*)(char*, int);
using GethostbynameFn = hostent*(PASCAL*)(const char*);

TOptionalLibrary g_ipHlpLibrary("iphlpapi.dll");
TOptionalLibrary g_winsockLibrary("wsock32.dll");
TOptionalLibrary g_netBIOSLibrary("netapi32.dll");

struct TIpHlpAPI {
  GetAdaptersInfoFn getAdaptersInfo = nullptr;
  GetNetworkParamsFn getNetworkParams = nullptr;
};
TBoundTable<TIpHlpAPI> g_ipHlpTable;

const TIpHlpAPI& IpHlp() {
  return g_ipHlpTable.Get([](TIpHlpAPI& api) {
    api.getAdaptersInfo = g_ipHlpLibrary.Proc<GetAdaptersInfoFn>("GetAdaptersInfo");
    api.getNetworkParams = g_ipHlpLibrary.Proc<GetNetworkParamsFn>("GetNetworkParams");
  });
}

// Asks a size-taking function until the buffer is large enough: ERROR_BUFFER_OVERFLOW grows it
// to the size asked for plus `extra`, a bounded number of times. The buffer is 8-byte aligned.
template <typename Call>
DWORD AskGrowing(Call call, ULONG initial, ULONG extra, std::vector<uint64_t>& buffer, ULONG& size) {
  size = initial;
  DWORD rc = ERROR_BUFFER_OVERFLOW;
  for (int i = 0; i < kMaxSizeQuestions && rc == ERROR_BUFFER_OVERFLOW; ++i) {
    buffer.assign(size / 8 + 1, 0);
    ULONG asked = size;
    rc = call(buffer.data(), &asked);
    if (rc != ERROR_BUFFER_OVERFLOW) break;
    ULONG next = asked + extra;
    if (next <= size) next = size + (extra ? extra : 64);
    if (next > kMaxAnswerSize) return rc;
    size = next;
  }
  return rc;
}

const uint8_t* Bytes(const std::vector<uint64_t>& buffer) { return reinterpret_cast<const uint8_t*>(buffer.data()); }
uint64_t BaseOf(const std::vector<uint64_t>& buffer) { return reinterpret_cast<uintptr_t>(buffer.data()); }

// A text value read as text; empty when the key or value is missing or holds no text.
std::string RegText(TRegistry& reg, const std::string& name) {
  try {
    return reg.ReadString(name);
  } catch (const ERegistryError&) {
    return std::string();
  }
}

TStringList SubkeysOf(const std::string& path) {
  TStringList names;
  TRegistry reg(HKEY_LOCAL_MACHINE);
  if (reg.OpenKeyReadOnly(path)) reg.GetKeyNames(names);
  return names;
}

std::string ReadRegistryString(const std::string& path, const std::string& valueName) {
  TRegistry reg(HKEY_LOCAL_MACHINE);
  return reg.OpenKeyReadOnly(path) ? RegText(reg, valueName) : std::string();
}

// A fixed character field up to its first zero.
std::string FieldText(const char* field, size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return std::string(field, zero ? static_cast<const char*>(zero) - field : size);
}

bool IsKeyName(const std::string& name) { return !name.empty() && name.find('\\') == std::string::npos; }

// Values of `valueName` of every subkey of `path`, without repeats.
void AddSubkeyValues(const std::string& path, const std::string& valueName, TStringList& list) {
  const TStringList instances = SubkeysOf(path);
  for (const std::string& i : instances) {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!IsKeyName(i) || !reg.OpenKeyReadOnly(path + "\\" + i) || !reg.ValueExists(valueName)) continue;
    AddUnique(list, RegText(reg, valueName));
  }
}

// ---------------------------------------------------------------------------------------------
// Windows Sockets, bound by name.
class TWinsockLibrary {
 public:
  TWinsockLibrary()
      : startup_(g_winsockLibrary.Proc<WSAStartupFn>("WSAStartup")),
        cleanup_(g_winsockLibrary.Proc<WSACleanupFn>("WSACleanup")),
        gethostname_(g_winsockLibrary.Proc<GethostnameFn>("gethostname")),
        gethostbyname_(g_winsockLibrary.Proc<GethostbynameFn>("gethostbyname")) {}
  ~TWinsockLibrary() {
    if (started_ && cleanup_) cleanup_();
  }
  bool Start(WSADATA& data) {
    if (!startup_ || !cleanup_) return false;
    started_ = startup_(MAKEWORD(1, 1), &data) == 0;
    return started_;
  }
  std::string ResolveHost();

 private:
  WSAStartupFn startup_;
  WSACleanupFn cleanup_;
  GethostnameFn gethostname_;
  GethostbynameFn gethostbyname_;
  bool started_ = false;
};

// The host's addresses, joined with ","; empty when the name does not resolve.
std::string TWinsockLibrary::ResolveHost() {
  if (!gethostname_ || !gethostbyname_) return std::string();
  char name[64] = {};
  if (gethostname_(name, sizeof name - 1) != 0) return std::string();
  const hostent* host = gethostbyname_(name);
  std::string joined;
  if (!host || host->h_length != 4 || !host->h_addr_list) return joined;
  for (char** a = host->h_addr_list; *a; ++a) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(*a);
    if (!joined.empty()) joined += ',';
    joined += Format("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  }
  return joined;
}

// ---------------------------------------------------------------------------------------------
// NetBIOS, bound by name.

// Calls that may wait on a broken network stack (a host name lookup, NetBIOS commands, of
// which a reset waits for every command still queued on its adapter) run on a worker thread of
// their own and are waited for up to a fixed time. A worker still running then is left to
// finish: it holds this code's module loaded (released as it ends) and shares its results
// through a counted block. One worker of a kind runs at a time: a call that finds one running
// for the same question (a call on another thread) waits for it and reads its answer.
TCriticalSection g_workerLock;  // guards the results of every job and the running ones

struct TWorkerJob {
  TWorkerJob() : done(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  virtual ~TWorkerJob() {
    if (done) CloseHandle(done);
  }
  TWorkerJob(const TWorkerJob&) = delete;
  TWorkerJob& operator=(const TWorkerJob&) = delete;
  virtual void Run() = 0;
  // Whether this job answers the question `other` asks.
  virtual bool Answers(const TWorkerJob& other) const = 0;
  LONG refs = 2;  // the worker's and the starting call's
  HMODULE pinned = nullptr;
  TWorkerJob** running = nullptr;  // the slot of its kind, cleared when it ends
  HANDLE done;                     // set when it has ended
  DWORD started = 0;               // the tick count it started at
};

void ReleaseJob(TWorkerJob* job) {
  if (InterlockedDecrement(&job->refs) == 0) delete job;
}

DWORD WINAPI RunWorker(LPVOID arg) {
  TWorkerJob* job = static_cast<TWorkerJob*>(arg);
  const HMODULE pinned = job->pinned;
  try {
    job->Run();
  } catch (...) {
    // Nothing raised here may end the host.
  }
  {
    TLock lock(g_workerLock);
    if (*job->running == job) *job->running = nullptr;
  }
  SetEvent(job->done);
  ReleaseJob(job);
  if (pinned) FreeLibraryAndExitThread(pinned, 0);
  return 0;
}

// This code's module loaded once more (a library; nothing for a program's own image).
HMODULE PinOwnModule() {
  MEMORY_BASIC_INFORMATION info = {};
  if (!VirtualQuery(reinterpret_cast<void*>(&RunWorker), &info, sizeof info) || !info.AllocationBase) return nullptr;
  const HMODULE self = static_cast<HMODULE>(info.AllocationBase);
  if (self == GetModuleHandleA(nullptr)) return nullptr;
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryA(path);
}

// Starts the job (which the call owns) on a worker, or hands back the running job of its kind
// that answers the same question, with a share for the caller (the new job is then deleted).
// Null when neither: one of its kind asks something else, or no thread starts.
TWorkerJob* StartJob(TWorkerJob* job, TWorkerJob*& running) {
  {
    TLock lock(g_workerLock);
    if (running) {
      TWorkerJob* joined = running->Answers(*job) ? running : nullptr;
      if (joined) InterlockedIncrement(&joined->refs);
      delete job;
      return joined;
    }
    if (!job->done) {
      delete job;
      return nullptr;
    }
    job->running = &running;
    job->pinned = PinOwnModule();
    job->started = GetTickCount();
    running = job;
  }
  DWORD id = 0;
  const HANDLE thread = CreateThread(nullptr, 0, &RunWorker, job, 0, &id);
  if (thread) {
    CloseHandle(thread);
    return job;
  }
  TLock lock(g_workerLock);
  running = nullptr;
  if (job->pinned) FreeLibrary(job->pinned);
  delete job;
  return nullptr;
}

// Waits for a started job until `limitMs` after its start. The caller then reads the results
// under g_workerLock and releases its share with ReleaseJob.
void WaitJob(const TWorkerJob& job, DWORD limitMs) {
  const DWORD spent = GetTickCount() - job.started;
  WaitForSingleObject(job.done, spent < limitMs ? limitMs - spent : 0);
}

struct TMACJob : TWorkerJob {
  std::string callName;
  std::vector<std::string> macs;  // under g_workerLock
  int lanaCount = -1;             // under g_workerLock
  void Run() override;
  bool Answers(const TWorkerJob& other) const override {
    return callName == static_cast<const TMACJob&>(other).callName;
  }
};
TWorkerJob* g_macJobRunning = nullptr;

struct THostJob : TWorkerJob {
  std::string addresses;  // under g_workerLock
  void Run() override {
    TWinsockLibrary winsock;
    WSADATA data;
    if (!winsock.Start(data)) return;
    const std::string resolved = winsock.ResolveHost();
    TLock lock(g_workerLock);
    addresses = resolved;
  }
  bool Answers(const TWorkerJob&) const override { return true; }
};
TWorkerJob* g_hostJobRunning = nullptr;

void TMACJob::Run() {
  const NetbiosFn netbios = g_netBIOSLibrary.Proc<NetbiosFn>("Netbios");
  if (!netbios) return;
  LANA_ENUM lanas = {};
  NCB ncb = {};
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
  ncb.ncb_length = sizeof lanas;
  if (netbios(&ncb) != NRC_GOODRET) return;
  const std::vector<uint8_t> numbers = LanaNumbers(reinterpret_cast<const uint8_t*>(&lanas), sizeof lanas);
  {
    TLock lock(g_workerLock);
    lanaCount = static_cast<int>(numbers.size());
  }
  for (uint8_t lana : numbers) {
    NCB reset = {};
    reset.ncb_command = NCBRESET;
    reset.ncb_lana_num = lana;
    if (netbios(&reset) != NRC_GOODRET) continue;
    uint8_t answer[348] = {};
    NCB status = {};
    status.ncb_command = NCBASTAT;
    status.ncb_lana_num = lana;
    std::memcpy(status.ncb_callname, callName.data(), NCBNAMSZ);
    status.ncb_buffer = answer;
    status.ncb_length = sizeof answer;
    const UCHAR rc = netbios(&status);
    // A status with more names than fit still holds the adapter address.
    if (rc != NRC_GOODRET && rc != NRC_INCOMP) continue;
    const std::string mac = AdapterStatusMAC(answer, status.ncb_length);
    if (mac.empty()) continue;
    TLock lock(g_workerLock);
    macs.push_back(mac);
  }
}

}  // namespace

bool InitIpHlpAPI() { return IpHlp().getAdaptersInfo != nullptr; }

namespace {

// The adapters' addresses asked of NetBIOS and the host's own addresses, each started on its
// worker when the lookup is made, so that both run while the rest of the network area is read;
// finishing waits up to the lookup's limit from its start. A lookup that did not start gives
// nothing; one left unfinished (the area failed) lets go of its worker without waiting.
template <typename Job>
class TLookup {
 public:
  TLookup(Job* job, TWorkerJob*& running) : job_(static_cast<Job*>(StartJob(job, running))) {}
  ~TLookup() { Release(); }
  TLookup(const TLookup&) = delete;
  TLookup& operator=(const TLookup&) = delete;

 protected:
  // Waits, then hands the job to `read` under g_workerLock; false when there is no job.
  template <typename Read>
  bool Finish(DWORD limitMs, Read read) {
    if (!job_) return false;
    WaitJob(*job_, limitMs);
    {
      TLock lock(g_workerLock);
      read(*job_);
    }
    Release();
    return true;
  }

 private:
  void Release() {
    if (job_) ReleaseJob(job_);
    job_ = nullptr;
  }
  Job* job_;
};

TMACJob* NewMACJob(const std::string& machineName) {
  TMACJob* job = new TMACJob();
  job->callName = NetBIOSCallName(machineName);
  return job;
}

class TMACLookup : public TLookup<TMACJob> {
 public:
  explicit TMACLookup(const std::string& machineName) : TLookup(NewMACJob(machineName), g_macJobRunning) {}
  int Finish(TStringList& list) {
    list.Clear();
    int count = -1;
    TLookup::Finish(kNetBIOSTotalMs, [&](const TMACJob& job) {
      for (const std::string& mac : job.macs) list.Add(mac);
      count = job.lanaCount;
    });
    return count;
  }
};

class THostLookup : public TLookup<THostJob> {
 public:
  THostLookup() : TLookup(new THostJob(), g_hostJobRunning) {}
  std::string Finish() {
    std::string addresses;
    TLookup::Finish(kHostLookupMs, [&](const THostJob& job) { addresses = job.addresses; });
    return addresses;
  }
};

}  // namespace

int GetMACAddresses(const std::string& machineName, TStringList& list) { return TMACLookup(machineName).Finish(list); }

std::string GetIPAddresses() { return THostLookup().Finish(); }

void ReadClassDevices(const std::string& classRoot, const std::string& className, const std::string& valueName,
                      std::string& classKeyName, TStringList& list) {
  list.Clear();
  classKeyName.clear();
  if (!IsNT) {
    AddSubkeyValues(classRoot + "\\" + className, valueName, list);
    return;
  }
  for (const std::string& k : SubkeysOf(classRoot)) {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!IsKeyName(k) || !reg.OpenKeyReadOnly(classRoot + "\\" + k)) continue;
    if (UpperCase(RegText(reg, "Class")) != UpperCase(className)) continue;
    classKeyName = k;
    AddSubkeyValues(classRoot + "\\" + k, valueName, list);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
void TWinsock::GetInfo() {
  TWinsockLibrary winsock;
  WSADATA data = {};
  if (!winsock.Start(data)) {
    data_.Status = kWinsockFailed;
    return;
  }
  data_.Description = FieldText(data.szDescription, sizeof data.szDescription);
  data_.Status = FieldText(data.szSystemStatus, sizeof data.szSystemStatus);
  data_.MajorVersion = LOBYTE(data.wHighVersion);
  data_.MinorVersion = HIBYTE(data.wHighVersion);
}

// ---------------------------------------------------------------------------------------------
TTCPIP::TTCPIP() { SetExceptionModes(ModeSet(emExceptionStack)); }

TTCPIP::~TTCPIP() { ClearAdapters(); }

void TTCPIP::ClearAdapters() { data_.Adapters.clear(); }

void TTCPIP::GetAdapter(int index, TAdapter& adapter) const {
  adapter = TAdapter();
  if (index < 0 || index >= static_cast<int>(data_.Adapters.size())) return;
  adapter = data_.Adapters[static_cast<size_t>(index)];
}

void TTCPIP::GetInfo() {
  try {
    ClearAdapters();
    if (!InitIpHlpAPI()) return;
    GetAdapters();
    GetParams();
  } catch (...) {
    // What was read before stays.
  }
}

void TTCPIP::GetAdapters() {
  std::vector<uint64_t> buffer;
  ULONG size = 0;
  const DWORD rc = AskGrowing(
      [](uint64_t* b, ULONG* s) { return IpHlp().getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(b), s); }, 640,
      640, buffer, size);
  if (rc != ERROR_SUCCESS) return;
  WalkAdaptersInfo(Bytes(buffer), size, BaseOf(buffer), sizeof(void*), data_.Adapters);
}

void TTCPIP::GetParams() {
  if (!IpHlp().getNetworkParams) return;
  std::vector<uint64_t> buffer;
  ULONG size = 0;
  const DWORD rc = AskGrowing(
      [](uint64_t* b, ULONG* s) { return IpHlp().getNetworkParams(reinterpret_cast<PFIXED_INFO>(b), s); }, 584, 0,
      buffer, size);
  TNetworkParams p;
  if (rc != ERROR_SUCCESS || !ParseNetworkParams(Bytes(buffer), size, BaseOf(buffer), sizeof(void*), p)) return;
  data_.NodeType = p.NodeType;
  data_.DHCPScopeName = p.DHCPScopeName;
  // The primary DNS suffix is the domain the system names for this computer.
  data_.PrimaryDNSSuffix = p.DomainName;
  data_.DNSServers = p.DNSServers;
  data_.DNSSuffixes.Clear();
  SplitSearchList(ReadRegistryString(IsNT ? kTcpipParametersNT : kTcpipParameters95, "SearchList"), data_.DNSSuffixes);
  data_.HostName = p.HostName;
  data_.DomainName = p.DomainName;
  data_.EnableProxy = p.EnableProxy;
  data_.EnableRouting = p.EnableRouting;
  data_.EnableDNS = p.EnableDNS;
}

void TTCPIP::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteTCPIPElement(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
TNetwork::TNetwork() : TNetwork(nullptr) {}

TNetwork::TNetwork(const TDevices* catalogue) {
  AddSubCollector(&tcpip_);
  SetExceptionModes(ModeSet(emExceptionStack));
  const TDeviceCatalogue devices(catalogue);
  ClassifyNetworkAdapters(devices.Devices(), IsNT, lists_.PhysicalAdapters, lists_.VirtualAdapters);
}

TNetwork::~TNetwork() = default;

void TNetwork::SetExceptionModes(TExceptionModes modes) {
  TCollector::SetExceptionModes(modes);
  winsock_.SetExceptionModes(modes);
}

void TNetwork::GetInfo() {
  winsock_.GetInfo();
  // The host's own addresses are looked up on a worker while the rest is read. It starts after
  // the implementation's details were asked: some implementations count their users without a
  // lock, and a start-up beside another thread's clean-up leaves them broken.
  THostLookup host;
  tcpip_.GetInfo();
  if (IsNT) {
    for (const std::string& card : SubkeysOf(kNetworkCards)) {
      if (!IsKeyName(card)) continue;
      const std::string description = ReadRegistryString(std::string(kNetworkCards) + "\\" + card, "Description");
      if (!IsBlank(description)) AddUnique(lists_.PhysicalAdapters, description);
    }
  }
  const std::string root = IsNT5 ? kNetworkClassRootNT5 : ClassKey;
  const std::string value = IsNT5 ? "Description" : "DriverDesc";
  std::string classKey;
  ReadClassDevices(root, "NetTrans", value, classKey, lists_.Protocols);
  ReadClassDevices(root, "NetService", value, classKey, lists_.Services);
  ReadClassDevices(root, "NetClient", value, classKey, lists_.Clients);
  SplitCommaText(host.Finish(), lists_.IPAddresses);
  // The local adapters' own status ("*"), once the host lookup has ended (NetBIOS runs over the
  // same implementation): asked by the machine's name, the query goes through name resolution,
  // which can take seconds and, where the name resolves elsewhere, answers with another
  // station's address.
  TMACLookup("").Finish(lists_.MACAddresses);
}

void TNetwork::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteNetworkElement(lists_, report);
  WriteWinsockElement(winsock_.Data(), report);
  tcpip_.Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
