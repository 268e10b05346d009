#include "HXL_NetworkData.h"

#include <cstring>

#include "HXL_OSText.h"
#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t GetPointer(const uint8_t* p, unsigned pointerSize) {
  return pointerSize == 8 ? (Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32) : Get32(p);
}

// A fixed-size character field up to its first zero.
std::string FieldText(const uint8_t* p, size_t size) {
  const void* zero = std::memchr(p, 0, size);
  return std::string(reinterpret_cast<const char*>(p), zero ? static_cast<const uint8_t*>(zero) - p : size);
}

// The buffer with the address it had: links become offsets when the record they name fits.
struct TAnswer {
  const uint8_t* bytes;
  size_t size;
  uint64_t base;
  const TIpHelperLayout& layout;

  // The offset of the record of `recordSize` bytes that `link` names; false when it is nil, the
  // record does not lie wholly inside the buffer, or it starts before `from`. The system writes
  // every record and chain entry after the one that links to it, so a walk only goes forward
  // past what it read: a link back (to the record itself or an earlier one) ends it, and no walk
  // reads more records than the buffer holds side by side.
  bool Resolve(uint64_t link, size_t recordSize, size_t from, size_t& offset) const {
    if (link == 0 || link < base || size < recordSize) return false;
    const uint64_t off = link - base;
    if (off > size - recordSize || off < from) return false;
    offset = static_cast<size_t>(off);
    return true;
  }
  uint64_t Link(size_t offset) const { return GetPointer(bytes + offset, layout.PointerSize); }
  std::string AddressText(size_t entry) const { return FieldText(bytes + entry + layout.AddrIpAddress, kAddressTextSize); }
  std::string MaskText(size_t entry) const { return FieldText(bytes + entry + layout.AddrIpMask, kAddressTextSize); }
};

// An address chain whose head is embedded at `head`: every entry's address and mask, up to a nil
// link or a link back.
void WalkAddressChain(const TAnswer& a, size_t head, TStringList& addresses, TStringList& masks) {
  size_t entry = head;
  for (;;) {
    addresses.Add(a.AddressText(entry));
    masks.Add(a.MaskText(entry));
    size_t next = 0;
    if (!a.Resolve(a.Link(entry), a.layout.AddrStringSize, entry + a.layout.AddrStringSize, next)) return;
    entry = next;
  }
}

void ReadAdapter(const TAnswer& a, size_t rec, TAdapter& ad) {
  const TIpHelperLayout& l = a.layout;
  const uint8_t* r = a.bytes + rec;
  ad.Name = Trim(FieldText(r + l.AdapterDescription, kAdapterDescriptionSize));
  ad.Type = AdapterTypeFromPlatform(Get32(r + l.AdapterType));
  uint32_t length = Get32(r + l.AdapterAddressLength);
  if (length > kMaxHardwareAddressLength) length = kMaxHardwareAddressLength;
  ad.Address = FormatHardwareAddress(r + l.AdapterAddress, length);
  ad.DHCPEnabled = Get32(r + l.AdapterDhcpEnabled) != 0;
  ad.HaveWINS = Get32(r + l.AdapterHaveWins) != 0;
  WalkAddressChain(a, rec + l.AdapterIpAddressList, ad.IPAddress, ad.IPMask);
  WalkAddressChain(a, rec + l.AdapterGatewayList, ad.Gateway_IPAddress, ad.Gateway_IPMask);
  WalkAddressChain(a, rec + l.AdapterDhcpServer, ad.DHCP_IPAddress, ad.DHCP_IPMask);
  WalkAddressChain(a, rec + l.AdapterPrimaryWins, ad.PrimaryWINS_IPAddress, ad.PrimaryWINS_IPMask);
  WalkAddressChain(a, rec + l.AdapterSecondaryWins, ad.SecondaryWINS_IPAddress, ad.SecondaryWINS_IPMask);
}

bool SameNoCase(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

void ListSection(TReportWriter& w, const char* name, const TStringList& list, const char* itemName) {
  auto section = w.Section(name);
  w.List("Count", list, itemName);
}

}  // namespace

const char* NodeTypeText(TNodeType type) {
  static const char* const kNames[] = {"Unknown", "Broadcast", "Peer-To-Peer", "Mixed", "Hybrid"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : kNames[0];
}

TNodeType NodeTypeFromPlatform(uint32_t nodeType) {
  switch (nodeType) {
    case 1: return ntBroadcast;
    case 2: return ntPeerToPeer;
    case 4: return ntMixed;
    case 8: return ntHybrid;
    default: return ntUnknown;
  }
}

const char* AdapterTypeText(uint8_t type) {
  static const char* const kNames[] = {"Other", "Ethernet", "Token Ring", "FDDI", "PPP", "Loopback", "Slip"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : kNames[0];
}

uint8_t AdapterTypeFromPlatform(uint32_t ifType) {
  static const struct {
    uint32_t platform;
    uint8_t type;
  } kTypes[] = {{1, atOther}, {6, atEthernet}, {9, atTokenRing}, {15, atFDDI}, {23, atPPP}, {24, atLoopback}, {28, atSlip}};
  for (const auto& t : kTypes)
    if (t.platform == ifType) return t.type;
  return atOther;
}

const TIpHelperLayout& IpHelperLayout(unsigned pointerSize) {
  return pointerSize == 8 ? kIpHelperLayout64 : kIpHelperLayout32;
}

void WalkAdaptersInfo(const uint8_t* buffer, size_t size, uint64_t base, unsigned pointerSize,
                      std::vector<TAdapter>& adapters) {
  const TAnswer a{buffer, size, base, IpHelperLayout(pointerSize)};
  if (!buffer || size < a.layout.AdapterRecordSize) return;
  size_t rec = 0;
  for (;;) {
    TAdapter ad;
    ReadAdapter(a, rec, ad);
    adapters.push_back(std::move(ad));
    size_t next = 0;
    if (!a.Resolve(a.Link(rec), a.layout.AdapterRecordSize, rec + a.layout.AdapterRecordSize, next)) return;
    rec = next;
  }
}

bool ParseNetworkParams(const uint8_t* buffer, size_t size, uint64_t base, unsigned pointerSize,
                        TNetworkParams& params) {
  const TAnswer a{buffer, size, base, IpHelperLayout(pointerSize)};
  const TIpHelperLayout& l = a.layout;
  if (!buffer || size < l.FixedInfoSize) return false;
  TNetworkParams p;
  p.HostName = FieldText(buffer + l.FixedHostName, kHostNameSize);
  p.DomainName = FieldText(buffer + l.FixedDomainName, kHostNameSize);
  p.NodeType = NodeTypeFromPlatform(Get32(buffer + l.FixedNodeType));
  p.DHCPScopeName = FieldText(buffer + l.FixedScopeId, kScopeIdSize);
  p.EnableRouting = Get32(buffer + l.FixedEnableRouting) != 0;
  p.EnableProxy = Get32(buffer + l.FixedEnableProxy) != 0;
  p.EnableDNS = Get32(buffer + l.FixedEnableDns) != 0;
  size_t current = 0;
  if (a.Resolve(a.Link(l.FixedCurrentDnsServer), l.AddrStringSize, 0, current)) p.CurrentDNSServer = a.AddressText(current);
  // The DNS chain ends at a nil link, a link back, or an address equal to the one just added.
  size_t entry = l.FixedDnsServerList;
  std::string last = a.AddressText(entry);
  p.DNSServers.Add(last);
  for (;;) {
    size_t next = 0;
    if (!a.Resolve(a.Link(entry), l.AddrStringSize, entry + l.AddrStringSize, next)) break;
    const std::string address = a.AddressText(next);
    if (address == last) break;
    p.DNSServers.Add(address);
    last = address;
    entry = next;
  }
  params = std::move(p);
  return true;
}

std::string FormatHardwareAddress(const uint8_t* bytes, size_t length) {
  if (length > kMaxHardwareAddressLength) length = kMaxHardwareAddressLength;
  std::string text;
  for (size_t i = 0; i < length; ++i) text += Format("%2.2x:", bytes[i]);
  if (!text.empty()) text.pop_back();
  return text;
}

std::string FormatMACAddress(const uint8_t* b) {
  return Format("%2.2x-%2.2x-%2.2x-%2.2x-%2.2x-%2.2x", b[0], b[1], b[2], b[3], b[4], b[5]);
}

std::vector<uint8_t> LanaNumbers(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> lanas;
  if (!bytes || size == 0) return lanas;
  size_t count = bytes[0];
  if (count > size - 1) count = size - 1;
  lanas.assign(bytes + 1, bytes + 1 + count);
  return lanas;
}

std::string AdapterStatusMAC(const uint8_t* bytes, size_t length) {
  return bytes && length >= 6 ? FormatMACAddress(bytes) : std::string();
}

std::string NetBIOSCallName(const std::string& machineName) {
  std::string name = machineName.empty() ? std::string("*") : UpperCase(machineName);
  name.resize(16, ' ');
  return name;
}

void AddUnique(TStringList& list, const std::string& item) {
  for (const std::string& s : list)
    if (SameNoCase(s, item)) return;
  list.Add(item);
}

void SplitSearchList(const std::string& value, TStringList& list) {
  size_t start = 0;
  for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
    list.Add(value.substr(start, comma - start));
  list.Add(value.substr(start));
}

std::string DeviceEnumerator95(const std::string& regKey) {
  static const char kEnum[] = "ENUM\\";
  const size_t start = regKey.compare(0, 1, "\\") == 0 ? 1 : 0;
  if (UpperCase(regKey.substr(start, sizeof kEnum - 1)) != kEnum) return std::string();
  const size_t from = start + sizeof kEnum - 1;
  return regKey.substr(from, regKey.find('\\', from) - from);
}

bool IsHardwareEnumerator95(const std::string& enumerator) {
  // Buses and the enumerators of what hangs on them (multifunction cards, serial and parallel
  // ports); ROOT holds the software adapters (Dial-Up Adapter, VPN), NETWORK the protocols,
  // clients and services.
  static const char* const kHardware[] = {"PCI", "ISAPNP", "PCMCIA", "EISA", "MCA", "USB", "1394",
                                          "MF", "BIOS", "SERENUM", "LPTENUM", "INFRARED"};
  const std::string e = UpperCase(Trim(enumerator));
  for (const char* h : kHardware)
    if (e == h) return true;
  return false;
}

void ClassifyNetworkAdapters(const std::vector<TDevice>& devices, bool ntFamily, TStringList& physical,
                             TStringList& virtualAdapters) {
  // The class table matches by prefix, so protocols, services and clients ("NetTrans",
  // "NetService", "NetClient") share the adapters' index: only the class "Net" itself counts.
  const uint8_t kNetClass = GetDeviceClassIndex("Net");
  for (const TDevice& d : devices) {
    if (d.DeviceClass != kNetClass || UpperCase(Trim(d.ClassName)) != "NET") continue;
    const std::string name = DeviceDisplayName(d.FriendlyName, d.Description);
    const bool hardware = ntFamily ? !d.ResourceKey.empty() && !d.Location.empty()
                                   : IsHardwareEnumerator95(DeviceEnumerator95(d.RegKey));
    if (hardware) physical.Add(name);
    else virtualAdapters.Add(name);
  }
}

void WriteNetworkElement(const TNetworkLists& n, TStringList& r) {
  TReportWriter w(r);
  auto element = w.Element("Network", "TNetwork");
  ListSection(w, "Physical Adapters", n.PhysicalAdapters, "Adapter");
  ListSection(w, "Virtual Adapters", n.VirtualAdapters, "Adapter");
  ListSection(w, "Protocols", n.Protocols, "Protocol");
  ListSection(w, "Services", n.Services, "Service");
  ListSection(w, "Clients", n.Clients, "Client");
  ListSection(w, "IPAddresses", n.IPAddresses, "IPAddress");
  ListSection(w, "MACAdresses", n.MACAddresses, "MACAddress");
}

void WriteWinsockElement(const TWinsockData& winsock, TStringList& r) {
  TReportWriter w(r);
  auto element = w.Element("Winsock", "TWinsock");
  w.MultiLineText("Description", winsock.Description);
  w.Text("Version", Format("%d.%d", winsock.MajorVersion, winsock.MinorVersion));
  w.MultiLineText("Status", winsock.Status);
}

void WriteTCPIPElement(const TTCPIPData& t, TStringList& r) {
  TReportWriter w(r);
  auto element = w.Element("TCPIP", "TTCPIP");
  w.MultiLineText("HostName", t.HostName);
  w.MultiLineText("DomainName", t.DomainName);
  w.Text("NodeType", NodeTypeText(t.NodeType));
  w.MultiLineText("PrimaryDNSSuffix", t.PrimaryDNSSuffix);
  w.MultiLineText("DNSServers", CommaText(t.DNSServers));
  for (size_t i = 0; i < t.Adapters.size(); ++i) {
    const TAdapter& a = t.Adapters[i];
    auto section = w.Section(Format("Adapter_%d", i));
    w.MultiLineText("Name", a.Name);
    w.MultiLineText("PhysicalAddress", a.Address);
    w.Text("Type", AdapterTypeText(a.Type));
    const struct {
      const char* name;
      const TStringList& list;
    } kLists[] = {{"IPAddress", a.IPAddress},
                  {"IPMask", a.IPMask},
                  {"Gateway_IPAddress", a.Gateway_IPAddress},
                  {"Gateway_IPMask", a.Gateway_IPMask},
                  {"DHCP_IPAddress", a.DHCP_IPAddress},
                  {"DHCP_IPMask", a.DHCP_IPMask},
                  {"PrimaryWINS_IPAddress", a.PrimaryWINS_IPAddress},
                  {"PrimaryWINS_IPMask", a.PrimaryWINS_IPMask},
                  {"SecondaryWINS_IPAddress", a.SecondaryWINS_IPAddress},
                  {"SecondaryWINS_IPMask", a.SecondaryWINS_IPMask}};
    for (const auto& l : kLists) w.MultiLineText(l.name, CommaText(l.list));
  }
}

}  // namespace hxl
