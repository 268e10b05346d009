// Service manager and process-token functions of advapi32.dll, bound by name on first use: the
// 95 family has neither, so the library loads there and the dependent values stay empty.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

#include "HXL_ProcessesData.h"

namespace hxl {

// True when the library and OpenSCManagerA are present.
bool InitAdvAPI();

struct TServiceEntry {
  std::string KeyName, DisplayName;
  int32_t Status = -1;
};

// Current state of a service (1 stopped ... 7 paused), or -1. An empty machine is this machine.
int32_t ServiceGetStatus(const std::string& machine, const std::string& keyName);
// The key name of a service's display name; empty on failure.
std::string ServiceGetKeyName(const std::string& machine, const std::string& displayName);
// Every service of the type and state masks, read in as many calls as the system needs. The
// manager is opened with the rights enumeration needs, so an ordinary user sees the list too.
// False (list untouched) when the manager does not open or the enumeration fails.
bool ServiceGetList(const std::string& machine, DWORD serviceType, DWORD serviceState,
                    std::vector<TServiceEntry>& list);
// The configuration of one service into `service` (ImagePath ... Dependencies); false leaves it
// untouched.
bool ServiceGetConfig(const std::string& machine, const std::string& keyName, TServiceInfo& service);
// The configuration of every service of the list (by KeyName) through one service manager
// connection; a service whose configuration cannot be read keeps its fields.
void ServiceGetConfigs(const std::string& machine, std::vector<TServiceInfo>& services);

// Token routines.
bool EnablePrivilege(const char* name);
bool GetProcessUser(HANDLE process, std::string& user, std::string& domain);
bool GetProcessPrivileges(HANDLE process, std::vector<TPrivilegeInfo>& list);
bool GetProcessGroups(HANDLE process, std::vector<TTokenGroupInfo>& list);

}  // namespace hxl

#endif  // _WIN32
