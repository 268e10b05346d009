// TNetwork: network adapters (physical and virtual), protocols, services and clients, the host's
// IP addresses, the adapters' hardware addresses through NetBIOS, with TWinsock (the sockets
// layer) and TTCPIP (host and DNS settings, one record per TCP/IP adapter).
//
// The IP helper library, Windows Sockets and NetBIOS are optional system libraries bound by name
// at run time: where one is missing its values stay empty. Calls that can wait on the network
// (the host name lookup, the NetBIOS adapter status) are bounded: the area returns within a few
// seconds whatever the network does. Record walks and report lines are pure (HXL_NetworkData).
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "HXL_NetworkData.h"

namespace hxl {

class TDevices;

// Binds "iphlpapi.dll" and its two functions; true when the library and GetAdaptersInfo are there.
bool InitIpHlpAPI();

// Hardware addresses of the LAN adapters that answer a NetBIOS adapter status for the machine
// name ("*" when empty): the number of LANA numbers, or -1 when NetBIOS is missing or cannot
// list them. `list` is cleared first.
int GetMACAddresses(const std::string& machineName, TStringList& list);

// The addresses the host name resolves to, joined with ","; empty when it does not resolve
// (or not within the lookup's time limit).
std::string GetIPAddresses();

// The values of the named value of every instance of a network class. NT family: the first
// subkey of `classRoot` whose "Class" is `className` (its name goes to `classKeyName`); 95
// family: classRoot\className. Both lists of values are kept free of repeats.
void ReadClassDevices(const std::string& classRoot, const std::string& className, const std::string& valueName,
                      std::string& classKeyName, TStringList& list);

class TWinsock : public TPersistent {
 public:
  TWinsock() = default;
  void GetInfo();

  const std::string& Description() const { return data_.Description; }
  uint16_t MajorVersion() const { return data_.MajorVersion; }
  uint16_t MinorVersion() const { return data_.MinorVersion; }
  const std::string& Status() const { return data_.Status; }
  const TWinsockData& Data() const { return data_; }
  TExceptionModes ExceptionModes() const { return exceptionModes_; }
  void SetExceptionModes(TExceptionModes modes) { exceptionModes_ = modes; }

 private:
  TWinsockData data_;
  TExceptionModes exceptionModes_ = ModeSet(emExceptionStack);
};

class TTCPIP : public TCollector {
 public:
  TTCPIP();
  ~TTCPIP() override;

  void GetInfo();
  void ClearAdapters();
  // Copies the record at `index`; an invalid index leaves `adapter` empty.
  void GetAdapter(int index, TAdapter& adapter) const;
  void Report(TStringList& report, bool Standalone = true) override;

  uint16_t AdapterCount() const { return static_cast<uint16_t>(data_.Adapters.size()); }
  const std::string& HostName() const { return data_.HostName; }
  const std::string& DomainName() const { return data_.DomainName; }
  const std::string& PrimaryDNSSuffix() const { return data_.PrimaryDNSSuffix; }
  const std::string& DHCPScopeName() const { return data_.DHCPScopeName; }
  bool EnableProxy() const { return data_.EnableProxy; }
  bool EnableRouting() const { return data_.EnableRouting; }
  bool EnableDNS() const { return data_.EnableDNS; }
  const TStringList& DNSServers() const { return data_.DNSServers; }
  const TStringList& DNSSuffixes() const { return data_.DNSSuffixes; }
  TNodeType NodeType() const { return data_.NodeType; }
  const TTCPIPData& Data() const { return data_; }

 private:
  void GetAdapters();
  void GetParams();
  TTCPIPData data_;
};

class TNetwork : public TCollector {
 public:
  // Splits the network adapters of the device catalogue into physical and virtual ones.
  TNetwork();
  // With the device catalogue its owner gathered (null: one of its own).
  explicit TNetwork(const TDevices* catalogue);
  ~TNetwork() override;

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;
  // Also sets the modes of the owned TTCPIP and TWinsock.
  void SetExceptionModes(TExceptionModes modes);

  const TStringList& PhysicalAdapters() const { return lists_.PhysicalAdapters; }
  const TStringList& VirtualAdapters() const { return lists_.VirtualAdapters; }
  const TStringList& IPAddresses() const { return lists_.IPAddresses; }
  const TStringList& MACAddresses() const { return lists_.MACAddresses; }
  const TStringList& Protocols() const { return lists_.Protocols; }
  const TStringList& Services() const { return lists_.Services; }
  const TStringList& Clients() const { return lists_.Clients; }
  TWinsock* WinSock() { return &winsock_; }
  TTCPIP* TCPIP() { return &tcpip_; }

 private:
  TNetworkLists lists_;
  TWinsock winsock_;
  TTCPIP tcpip_;
};

}  // namespace hxl
