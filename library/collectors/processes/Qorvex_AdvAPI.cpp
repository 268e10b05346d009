#include "Qorvex_AdvAPI.h"

#include <memory>

#include "Qorvex_Library.h"

namespace hxl {

namespace {

TOptionalLibrary g_advapi("advapi32.dll");

struct TAdvAPI {
  decltype(&OpenSCManagerA) OpenSCManagerA = nullptr;
  decltype(&OpenServiceA) OpenServiceA = nullptr;
  decltype(&CloseServiceHandle) CloseServiceHandle = nullptr;
  decltype(&EnumServicesStatusA) EnumServicesStatusA = nullptr;
  decltype(&QueryServiceStatus) QueryServiceStatus = nullptr;
  decltype(&QueryServiceConfigA) QueryServiceConfigA = nullptr;
  decltype(&GetServiceKeyNameA) GetServiceKeyNameA = nullptr;
  decltype(&OpenProcessToken) OpenProcessToken = nullptr;
  decltype(&GetTokenInformation) GetTokenInformation = nullptr;
  decltype(&AdjustTokenPrivileges) AdjustTokenPrivileges = nullptr;
  decltype(&LookupPrivilegeValueA) LookupPrivilegeValueA = nullptr;
  decltype(&LookupPrivilegeNameA) LookupPrivilegeNameA = nullptr;
  decltype(&LookupPrivilegeDisplayNameA) LookupPrivilegeDisplayNameA = nullptr;
  decltype(&LookupAccountSidA) LookupAccountSidA = nullptr;
  decltype(&GetLengthSid) GetLengthSid = nullptr;
};
TBoundTable<TAdvAPI> g_api;

const TAdvAPI& API() {
  return g_api.Get([](TAdvAPI& api) {
#define HXL_BIND(name) api.name = g_advapi.Proc<decltype(api.name)>(#name)
    HXL_BIND(OpenSCManagerA);
    HXL_BIND(OpenServiceA);
    HXL_BIND(CloseServiceHandle);
    HXL_BIND(EnumServicesStatusA);
    HXL_BIND(QueryServiceStatus);
    HXL_BIND(QueryServiceConfigA);
    HXL_BIND(GetServiceKeyNameA);
    HXL_BIND(OpenProcessToken);
    HXL_BIND(GetTokenInformation);
    HXL_BIND(AdjustTokenPrivileges);
    HXL_BIND(LookupPrivilegeValueA);
    HXL_BIND(LookupPrivilegeNameA);
    HXL_BIND(LookupPrivilegeDisplayNameA);
    HXL_BIND(LookupAccountSidA);
    HXL_BIND(GetLengthSid);
#undef HXL_BIND
  });
}

// A service manager or service handle, closed on every path.
class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
  ~ServiceHandle() {
    if (h_ && API().CloseServiceHandle) API().CloseServiceHandle(h_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  SC_HANDLE h_;
};

const char* MachineArg(const std::string& machine) { return machine.empty() ? nullptr : machine.c_str(); }

SC_HANDLE OpenManager(const std::string& machine, DWORD access) {
  const TAdvAPI& a = API();
  if (!a.OpenSCManagerA || !a.CloseServiceHandle) return nullptr;
  return a.OpenSCManagerA(MachineArg(machine), nullptr, access);
}

// A token handle of a process, closed on every path.
struct TokenHandle {
  HANDLE h = nullptr;
  ~TokenHandle() {
    if (h) CloseHandle(h);
  }
};

bool OpenToken(HANDLE process, DWORD access, TokenHandle& token) {
  const TAdvAPI& a = API();
  return a.OpenProcessToken && a.OpenProcessToken(process, access, &token.h) && token.h;
}

// One token information class, in a buffer that grows to what the token holds.
bool TokenInformation(HANDLE process, TOKEN_INFORMATION_CLASS cls, std::vector<unsigned char>& data) {
  const TAdvAPI& a = API();
  TokenHandle token;
  if (!a.GetTokenInformation || !OpenToken(process, TOKEN_QUERY, token)) return false;
  data.assign(4096, 0);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD need = 0;
    if (a.GetTokenInformation(token.h, cls, data.data(), static_cast<DWORD>(data.size()), &need)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || need <= data.size()) return false;
    data.assign(need, 0);
  }
  return false;
}

std::string SidText(PSID sid) {
  const TAdvAPI& a = API();
  if (!sid || !a.GetLengthSid) return std::string();
  return GetSidText(static_cast<const unsigned char*>(sid), a.GetLengthSid(sid));
}

// Account name and domain of a SID; false when the system maps none.
bool LookupAccount(PSID sid, std::string& name, std::string& domain) {
  const TAdvAPI& a = API();
  if (!a.LookupAccountSidA || !sid) return false;
  DWORD nameSize = 256, domainSize = 256;
  for (int attempt = 0; attempt < 11; ++attempt) {
    std::unique_ptr<char[]> n(new char[nameSize + 1]()), d(new char[domainSize + 1]());
    DWORD ns = nameSize, ds = domainSize;
    SID_NAME_USE use;
    if (a.LookupAccountSidA(nullptr, sid, n.get(), &ns, d.get(), &ds, &use) && n[0]) {
      name = n.get();
      domain = d.get();
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NONE_MAPPED) return false;
    if (error == ERROR_INSUFFICIENT_BUFFER) {
      nameSize = ns > nameSize ? ns : nameSize * 2;
      domainSize = ds > domainSize ? ds : domainSize * 2;
    }
  }
  return false;
}

}  // namespace

bool InitAdvAPI() { return API().OpenSCManagerA != nullptr; }

int32_t ServiceGetStatus(const std::string& machine, const std::string& keyName) {
  ServiceHandle manager(OpenManager(machine, SC_MANAGER_CONNECT));
  if (!manager || !API().OpenServiceA || !API().QueryServiceStatus) return -1;
  ServiceHandle service(API().OpenServiceA(manager.Get(), keyName.c_str(), SERVICE_QUERY_STATUS));
  SERVICE_STATUS status = {};
  if (!service || !API().QueryServiceStatus(service.Get(), &status)) return -1;
  return static_cast<int32_t>(status.dwCurrentState);
}

std::string ServiceGetKeyName(const std::string& machine, const std::string& displayName) {
  ServiceHandle manager(OpenManager(machine, SC_MANAGER_CONNECT));
  if (!manager || !API().GetServiceKeyNameA) return std::string();
  char name[257] = {};
  DWORD size = 256;
  if (!API().GetServiceKeyNameA(manager.Get(), displayName.c_str(), name, &size)) return std::string();
  return name;
}

bool ServiceGetList(const std::string& machine, DWORD serviceType, DWORD serviceState,
                    std::vector<TServiceEntry>& list) {
  ServiceHandle manager(OpenManager(machine, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE));
  if (!manager || !API().EnumServicesStatusA) return false;
  std::vector<TServiceEntry> found;
  std::vector<unsigned char> buffer(147492);
  DWORD resume = 0;
  for (int calls = 0; calls < 4096; ++calls) {
    DWORD needed = 0, returned = 0;
    const BOOL ok = API().EnumServicesStatusA(manager.Get(), serviceType, serviceState,
                                              reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data()),
                                              static_cast<DWORD>(buffer.size()), &needed, &returned, &resume);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok && error != ERROR_MORE_DATA) return false;
    const auto* e = reinterpret_cast<const ENUM_SERVICE_STATUSA*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
      TServiceEntry s;
      s.KeyName = e[i].lpServiceName ? e[i].lpServiceName : "";
      s.DisplayName = e[i].lpDisplayName ? e[i].lpDisplayName : "";
      s.Status = static_cast<int32_t>(e[i].ServiceStatus.dwCurrentState);
      found.push_back(std::move(s));
    }
    if (ok) break;
    // More remain: a single entry larger than the buffer needs a larger one.
    if (returned == 0) {
      if (needed <= buffer.size() || needed > (16u << 20)) return false;
      buffer.assign(needed, 0);
    }
  }
  list = std::move(found);
  return true;
}

namespace {

bool ConfigOf(SC_HANDLE manager, const std::string& keyName, TServiceInfo& info) {
  if (!manager || !API().OpenServiceA || !API().QueryServiceConfigA) return false;
  ServiceHandle service(API().OpenServiceA(manager, keyName.c_str(), SERVICE_QUERY_CONFIG));
  if (!service) return false;
  std::vector<unsigned char> buffer(1024);
  for (int attempt = 0;; ++attempt) {
    DWORD needed = 0;
    if (API().QueryServiceConfigA(service.Get(), reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data()),
                                  static_cast<DWORD>(buffer.size()), &needed))
      break;
    if (attempt >= 3 || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size() || needed > 65536)
      return false;
    buffer.assign(needed, 0);
  }
  const auto* c = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(buffer.data());
  auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
  info.ImagePath = WithoutQuotes(text(c->lpBinaryPathName));
  info.StartName = text(c->lpServiceStartName);
  info.Group = text(c->lpLoadOrderGroup);
  info.ServiceType = ServiceTypeCode(c->dwServiceType);
  info.StartType = c->dwStartType;
  info.TagID = c->dwTagId;
  info.ErrorControl = c->dwErrorControl;
  info.Dependencies.clear();
  if (c->lpDependencies) {
    // The list lies inside the buffer; never read past its end.
    const auto* d = reinterpret_cast<const unsigned char*>(c->lpDependencies);
    const unsigned char* end = buffer.data() + buffer.size();
    if (d >= buffer.data() && d < end) {
      const size_t room = static_cast<size_t>(end - d);
      info.Dependencies = DependenciesText(c->lpDependencies, room < 1025 ? room : 1025);
    }
  }
  return true;
}

}  // namespace

bool ServiceGetConfig(const std::string& machine, const std::string& keyName, TServiceInfo& info) {
  ServiceHandle manager(OpenManager(machine, SC_MANAGER_CONNECT));
  return ConfigOf(manager.Get(), keyName, info);
}

void ServiceGetConfigs(const std::string& machine, std::vector<TServiceInfo>& services) {
  ServiceHandle manager(OpenManager(machine, SC_MANAGER_CONNECT));
  if (!manager) return;
  for (TServiceInfo& s : services) ConfigOf(manager.Get(), s.KeyName, s);
}

bool EnablePrivilege(const char* name) {
  const TAdvAPI& a = API();
  TokenHandle token;
  if (!a.LookupPrivilegeValueA || !a.AdjustTokenPrivileges || !OpenToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token))
    return false;
  TOKEN_PRIVILEGES tp = {};
  tp.PrivilegeCount = 1;
  if (!a.LookupPrivilegeValueA(nullptr, name, &tp.Privileges[0].Luid)) return false;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  SetLastError(0);
  a.AdjustTokenPrivileges(token.h, FALSE, &tp, 0, nullptr, nullptr);
  return GetLastError() == 0;
}

bool GetProcessUser(HANDLE process, std::string& user, std::string& domain) {
  std::vector<unsigned char> data;
  if (!TokenInformation(process, TokenUser, data) || data.size() < sizeof(TOKEN_USER)) return false;
  PSID sid = reinterpret_cast<const TOKEN_USER*>(data.data())->User.Sid;
  std::string name, dom;
  if (LookupAccount(sid, name, dom)) {
    user = name;
    domain = dom;
  } else {
    user = SidText(sid);
    domain.clear();
  }
  return true;
}

bool GetProcessPrivileges(HANDLE process, std::vector<TPrivilegeInfo>& list) {
  const TAdvAPI& a = API();
  std::vector<unsigned char> data;
  if (!TokenInformation(process, TokenPrivileges, data) || data.size() < sizeof(DWORD)) return false;
  const auto* tp = reinterpret_cast<const TOKEN_PRIVILEGES*>(data.data());
  const size_t room = (data.size() - offsetof(TOKEN_PRIVILEGES, Privileges)) / sizeof(LUID_AND_ATTRIBUTES);
  std::vector<TPrivilegeInfo> out;
  for (DWORD i = 0; i < tp->PrivilegeCount && i < room; ++i) {
    TPrivilegeInfo p;
    LUID luid = tp->Privileges[i].Luid;
    p.Attributes = tp->Privileges[i].Attributes;
    char name[256] = {};
    DWORD size = sizeof name - 1;
    if (a.LookupPrivilegeNameA && a.LookupPrivilegeNameA(nullptr, &luid, name, &size)) {
      p.Name = name;
      char display[256] = {};
      DWORD dsize = sizeof display - 1, language = 0;
      if (a.LookupPrivilegeDisplayNameA && a.LookupPrivilegeDisplayNameA(nullptr, name, display, &dsize, &language))
        p.DisplayName = display;
    }
    out.push_back(std::move(p));
  }
  list = std::move(out);
  return true;
}

bool GetProcessGroups(HANDLE process, std::vector<TTokenGroupInfo>& list) {
  std::vector<unsigned char> data;
  if (!TokenInformation(process, TokenGroups, data) || data.size() < sizeof(DWORD)) return false;
  const auto* tg = reinterpret_cast<const TOKEN_GROUPS*>(data.data());
  const size_t room = (data.size() - offsetof(TOKEN_GROUPS, Groups)) / sizeof(SID_AND_ATTRIBUTES);
  std::vector<TTokenGroupInfo> out;
  for (DWORD i = 0; i < tg->GroupCount && i < room; ++i) {
    TTokenGroupInfo g;
    g.SID = SidText(tg->Groups[i].Sid);
    LookupAccount(tg->Groups[i].Sid, g.Name, g.Domain);
    g.Attributes = tg->Groups[i].Attributes;
    out.push_back(std::move(g));
  }
  list = std::move(out);
  return true;
}

}  // namespace hxl
