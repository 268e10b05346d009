// Pure part of the network collector: the adapter and parameter records of the IP helper library
// walked over the bytes it returns (in both pointer sizes), NetBIOS answers, the adapter split of
// the device catalogue, and the Network, Winsock and TCPIP elements.
//
// The IP helper writes linked records into the caller's buffer; their links are addresses in the
// caller's process. The walks take the buffer's bytes and the address it had, and follow a link
// only forward, to a record that lies wholly inside the buffer after the one linking to it: a
// damaged or looping answer ends the walk with what was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DevicesData.h"

namespace hxl {

enum TNodeType : uint8_t { ntUnknown = 0, ntBroadcast = 1, ntPeerToPeer = 2, ntMixed = 3, ntHybrid = 4 };

// "Unknown", "Broadcast", "Peer-To-Peer", "Mixed", "Hybrid"; "Unknown" outside the enumeration.
const char* NodeTypeText(TNodeType type);
// The IP helper's node type (1, 2, 4, 8); ntUnknown for anything else.
TNodeType NodeTypeFromPlatform(uint32_t nodeType);

enum TAdapterType : uint8_t {
  atOther = 0,
  atEthernet = 1,
  atTokenRing = 2,
  atFDDI = 3,
  atPPP = 4,
  atLoopback = 5,
  atSlip = 6,
};
// "Other", "Ethernet", "Token Ring", "FDDI", "PPP", "Loopback", "Slip"; "Other" outside.
const char* AdapterTypeText(uint8_t type);
// The interface type of the IP helper (MIB_IF_TYPE_*); atOther for types not listed.
uint8_t AdapterTypeFromPlatform(uint32_t ifType);

// One TCP/IP adapter.
struct TAdapter {
  std::string Name;
  std::string Address;  // hardware address, "00:1A:2B:3C:4D:5E"
  uint8_t Type = atOther;
  bool DHCPEnabled = false;
  bool HaveWINS = false;
  TStringList IPAddress, IPMask;
  TStringList Gateway_IPAddress, Gateway_IPMask;
  TStringList DHCP_IPAddress, DHCP_IPMask;
  TStringList PrimaryWINS_IPAddress, PrimaryWINS_IPMask;
  TStringList SecondaryWINS_IPAddress, SecondaryWINS_IPMask;
};

// Byte layout of the IP helper's records for one pointer size (4 or 8).
struct TIpHelperLayout {
  unsigned PointerSize;
  // IP_ADDR_STRING: link, address text, mask text, context.
  size_t AddrStringSize, AddrIpAddress, AddrIpMask;
  // IP_ADAPTER_INFO, up to the end of the second WINS chain (the lease times that follow differ
  // between compilers of the library and are not read).
  size_t AdapterDescription, AdapterAddressLength, AdapterAddress, AdapterType, AdapterDhcpEnabled,
      AdapterIpAddressList, AdapterGatewayList, AdapterDhcpServer, AdapterHaveWins, AdapterPrimaryWins,
      AdapterSecondaryWins, AdapterRecordSize;
  // FIXED_INFO.
  size_t FixedHostName, FixedDomainName, FixedCurrentDnsServer, FixedDnsServerList, FixedNodeType, FixedScopeId,
      FixedEnableRouting, FixedEnableProxy, FixedEnableDns, FixedInfoSize;
};
constexpr size_t kAddressTextSize = 16;       // IP_ADDRESS_STRING, IP_MASK_STRING
constexpr size_t kAdapterDescriptionSize = 132;
constexpr size_t kMaxHardwareAddressLength = 8;
constexpr size_t kHostNameSize = 132;
constexpr size_t kScopeIdSize = 260;

constexpr TIpHelperLayout kIpHelperLayout32 = {4,   40,  4,   20,  268, 400, 404, 416, 420, 428, 468,
                                               508, 548, 552, 592, 632, 0,   132, 264, 268, 308, 312,
                                               572, 576, 580, 584};
constexpr TIpHelperLayout kIpHelperLayout64 = {8,   48,  8,   24,  272, 404, 408, 420, 424, 440, 488,
                                               536, 584, 592, 640, 688, 0,   132, 264, 272, 320, 324,
                                               584, 588, 592, 600};
// The layout for a pointer size; the 32-bit one for anything but 8.
const TIpHelperLayout& IpHelperLayout(unsigned pointerSize);

// The answer of GetAdaptersInfo: the records from the first one at the buffer's start, each
// with its five address chains. `base` is the address the buffer had when the system filled it.
void WalkAdaptersInfo(const uint8_t* buffer, size_t size, uint64_t base, unsigned pointerSize,
                      std::vector<TAdapter>& adapters);

// The answer of GetNetworkParams.
struct TNetworkParams {
  std::string HostName, DomainName, DHCPScopeName, CurrentDNSServer;
  TStringList DNSServers;
  TNodeType NodeType = ntUnknown;
  bool EnableProxy = false, EnableRouting = false, EnableDNS = false;
};
// False, with `params` untouched, when the buffer is shorter than the fixed record.
bool ParseNetworkParams(const uint8_t* buffer, size_t size, uint64_t base, unsigned pointerSize,
                        TNetworkParams& params);

// Hardware address bytes as "%2.2x" parts joined with ':'; at most 8 bytes are read.
std::string FormatHardwareAddress(const uint8_t* bytes, size_t length);
// NetBIOS adapter address: "%2.2x-%2.2x-%2.2x-%2.2x-%2.2x-%2.2x".
std::string FormatMACAddress(const uint8_t* bytes);
// The LANA numbers of an NCBENUM answer (a count byte, then the numbers), bounded by the buffer.
std::vector<uint8_t> LanaNumbers(const uint8_t* bytes, size_t size);
// The adapter address of an NCBASTAT answer of `length` bytes; empty when it is shorter than one.
std::string AdapterStatusMAC(const uint8_t* bytes, size_t length);
// A NetBIOS call name: the name upper-cased ("*" when empty), cut or padded with blanks to 16.
std::string NetBIOSCallName(const std::string& machineName);

// Adds `item` unless the list holds it already (compared without regard to case).
void AddUnique(TStringList& list, const std::string& item);
// "a,b,,c" gives four entries, the last part always (an empty text gives one empty entry).
void SplitSearchList(const std::string& value, TStringList& list);

// The enumerator of a 95-family device: the first part of its key below "\Enum" ("PCI" of
// "\Enum\PCI\VEN_10EC&DEV_8029\BUS_00&DEV_0A&FUNC_00"); empty for a key elsewhere.
std::string DeviceEnumerator95(const std::string& regKey);
// Whether a 95-family enumerator is a bus that finds hardware (PCI, ISAPNP, PCMCIA, USB and the
// like), not the root, network-protocol or software enumerators (compared without regard to case).
bool IsHardwareEnumerator95(const std::string& enumerator);

// The devices of class "Net" of a catalogue, split into `physical` and `virtualAdapters` by their
// display names. The NT family: physical when the device has a resource key and a location,
// which only that family records. The 95 family: physical when a hardware bus enumerated it.
void ClassifyNetworkAdapters(const std::vector<TDevice>& devices, bool ntFamily, TStringList& physical,
                             TStringList& virtualAdapters);

// What the three elements hold.
struct TWinsockData {
  std::string Description;
  uint16_t MajorVersion = 0, MinorVersion = 0;
  std::string Status;
};
struct TTCPIPData {
  std::string HostName, DomainName, PrimaryDNSSuffix, DHCPScopeName;
  bool EnableProxy = false, EnableRouting = false, EnableDNS = false;
  TStringList DNSServers, DNSSuffixes;
  TNodeType NodeType = ntUnknown;
  std::vector<TAdapter> Adapters;
};
struct TNetworkLists {
  TStringList PhysicalAdapters, VirtualAdapters, IPAddresses, MACAddresses, Protocols, Services, Clients;
};

void WriteNetworkElement(const TNetworkLists& lists, TStringList& report);
void WriteWinsockElement(const TWinsockData& winsock, TStringList& report);
void WriteTCPIPElement(const TTCPIPData& tcpip, TStringList& report);

}  // namespace hxl
