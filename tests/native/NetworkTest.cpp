// The network collector's pure part: adapter and parameter records of the IP helper laid out in
// both pointer sizes as the system writes them, their chains (including damaged and looping
// ones), NetBIOS answers, the adapter split of the device catalogue and the three elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "HXL_NetworkData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // address, mask

std::vector<std::string> Items(const TStringList& list) { return list.Lines(); }

// An IP helper answer as the system builds it in the caller's buffer: records and the extra
// entries of their chains, linked by their addresses in the caller's process.
class Answer {
 public:
  Answer(unsigned pointerSize, uint64_t base) : l_(IpHelperLayout(pointerSize)), base_(base) {}

  const TIpHelperLayout& Layout() const { return l_; }
  uint64_t Address(size_t offset) const { return base_ + offset; }
  uint64_t Base() const { return base_; }
  std::vector<uint8_t>& Bytes() { return b_; }

  // An adapter record (with its lease times) linked from the previous one.
  size_t Adapter(const std::string& description, uint32_t ifType, std::vector<uint8_t> mac) {
    const size_t rec = Grow(l_.AdapterRecordSize + 2 * l_.PointerSize);
    if (lastAdapter_ != kNone) Link(lastAdapter_, rec);
    lastAdapter_ = rec;
    Text(rec + l_.AdapterDescription, description, kAdapterDescriptionSize);
    Put32(rec + l_.AdapterAddressLength, static_cast<uint32_t>(mac.size()));
    if (!mac.empty()) std::memcpy(&b_[rec + l_.AdapterAddress], mac.data(), std::min<size_t>(mac.size(), 8));
    Put32(rec + l_.AdapterType, ifType);
    return rec;
  }
  // A chain whose head is embedded at `head`; the further entries go to the end of the buffer.
  void Chain(size_t head, const Entries& entries) {
    size_t entry = head;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) {
        const size_t next = Grow(l_.AddrStringSize);
        Link(entry, next);
        entry = next;
      }
      Text(entry + l_.AddrIpAddress, entries[i].first, kAddressTextSize);
      Text(entry + l_.AddrIpMask, entries[i].second, kAddressTextSize);
    }
  }
  size_t LastEntry() const { return b_.size() - l_.AddrStringSize; }

  void Link(size_t at, size_t target) { PutLink(at, Address(target)); }
  void PutLink(size_t at, uint64_t address) {
    for (unsigned i = 0; i < l_.PointerSize; ++i) b_[at + i] = static_cast<uint8_t>(address >> (8 * i));
  }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void Text(size_t at, const std::string& s, size_t field) {
    std::memset(&b_[at], 0, field);
    std::memcpy(&b_[at], s.data(), std::min(s.size(), field));
  }
  size_t Grow(size_t n) {
    const size_t at = b_.size();
    b_.resize(at + n, 0);
    return at;
  }

  std::vector<TAdapter> Walk(size_t size = SIZE_MAX) const {
    std::vector<TAdapter> adapters;
    WalkAdaptersInfo(b_.data(), std::min(size, b_.size()), base_, l_.PointerSize, adapters);
    return adapters;
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  const TIpHelperLayout& l_;
  uint64_t base_;
  std::vector<uint8_t> b_;
  size_t lastAdapter_ = kNone;
};

class NetworkWalk : public ::testing::TestWithParam<unsigned> {
 protected:
  // Addresses high in the space of the pointer size, so that a 64-bit link cut to 32 bits fails.
  Answer MakeAnswer() const { return Answer(GetParam(), GetParam() == 8 ? 0x000001F412340000ull : 0x7FF10000u); }
};

TEST_P(NetworkWalk, AdaptersWithEveryChain) {
  Answer a = MakeAnswer();
  const auto& l = a.Layout();
  const size_t eth = a.Adapter("  Intel(R) PRO/1000 MT Network Connection  ", 6, {0x00, 0x0C, 0x29, 0xAB, 0xCD, 0xEF});
  a.Put32(eth + l.AdapterDhcpEnabled, 1);
  a.Put32(eth + l.AdapterHaveWins, 1);
  a.Chain(eth + l.AdapterIpAddressList, {{"192.168.1.20", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"}});
  a.Chain(eth + l.AdapterGatewayList, {{"192.168.1.1", "255.255.255.255"}});
  a.Chain(eth + l.AdapterDhcpServer, {{"192.168.1.1", "255.255.255.255"}});
  a.Chain(eth + l.AdapterPrimaryWins, {{"192.168.1.2", "255.255.255.255"}});
  a.Chain(eth + l.AdapterSecondaryWins, {{"192.168.1.3", "255.255.255.255"}});
  const size_t ppp = a.Adapter("WAN (PPP/SLIP) Interface", 23, {0x00, 0x53, 0x45, 0x00, 0x00, 0x00});
  a.Chain(ppp + l.AdapterIpAddressList, {{"62.1.2.3", "255.255.255.255"}});

  const std::vector<TAdapter> ads = a.Walk();
  ASSERT_EQ(ads.size(), 2u);
  const TAdapter& e = ads[0];
  EXPECT_EQ(e.Name, "Intel(R) PRO/1000 MT Network Connection");
  EXPECT_EQ(e.Address, "00:0C:29:AB:CD:EF");
  EXPECT_EQ(e.Type, atEthernet);
  EXPECT_TRUE(e.DHCPEnabled);
  EXPECT_TRUE(e.HaveWINS);
  EXPECT_EQ(Items(e.IPAddress), (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));
  EXPECT_EQ(Items(e.IPMask), (std::vector<std::string>{"255.255.255.0", "255.0.0.0"}));
  EXPECT_EQ(Items(e.Gateway_IPAddress), (std::vector<std::string>{"192.168.1.1"}));
  EXPECT_EQ(Items(e.DHCP_IPAddress), (std::vector<std::string>{"192.168.1.1"}));
  EXPECT_EQ(Items(e.PrimaryWINS_IPAddress), (std::vector<std::string>{"192.168.1.2"}));
  EXPECT_EQ(Items(e.SecondaryWINS_IPAddress), (std::vector<std::string>{"192.168.1.3"}));
  EXPECT_EQ(Items(e.SecondaryWINS_IPMask), (std::vector<std::string>{"255.255.255.255"}));
  const TAdapter& p = ads[1];
  EXPECT_EQ(p.Name, "WAN (PPP/SLIP) Interface");
  EXPECT_EQ(p.Type, atPPP);
  EXPECT_FALSE(p.DHCPEnabled);
  EXPECT_FALSE(p.HaveWINS);
  EXPECT_EQ(Items(p.IPAddress), (std::vector<std::string>{"62.1.2.3"}));
}

TEST_P(NetworkWalk, AnEmptyChainHeadStillGivesOneEntry) {
  Answer a = MakeAnswer();
  a.Adapter("Loopback", 24, {});
  const std::vector<TAdapter> ads = a.Walk();
  ASSERT_EQ(ads.size(), 1u);
  const TAdapter& ad = ads[0];
  EXPECT_EQ(ad.Address, "");
  EXPECT_EQ(ad.Type, atLoopback);
  for (const TStringList* list : {&ad.IPAddress, &ad.IPMask, &ad.Gateway_IPAddress, &ad.Gateway_IPMask,
                                  &ad.DHCP_IPAddress, &ad.DHCP_IPMask, &ad.PrimaryWINS_IPAddress,
                                  &ad.PrimaryWINS_IPMask, &ad.SecondaryWINS_IPAddress, &ad.SecondaryWINS_IPMask})
    EXPECT_EQ(Items(*list), (std::vector<std::string>{""}));
}

// Damaged links: each walk ends with what it read, inside the buffer.
TEST_P(NetworkWalk, ChainLinksThatLoopOrLeaveTheBuffer) {
  struct Case {
    const char* what;
    int link;  // 0: itself, 1: back to the head, 2: past the end, 3: last entry cut by the end,
               // 4: below the buffer, 5: into the middle of itself
    std::vector<std::string> expected;
  } cases[] = {
      {"a link to itself", 0, {"1.1.1.1", "2.2.2.2"}},
      {"a link back to the head", 1, {"1.1.1.1", "2.2.2.2"}},
      {"a link past the end", 2, {"1.1.1.1", "2.2.2.2"}},
      {"a link to an entry the buffer cuts", 3, {"1.1.1.1", "2.2.2.2"}},
      {"a link below the buffer", 4, {"1.1.1.1", "2.2.2.2"}},
      {"a link into the entry itself", 5, {"1.1.1.1", "2.2.2.2"}},
  };
  for (const Case& c : cases) {
    Answer a = MakeAnswer();
    const auto& l = a.Layout();
    const size_t rec = a.Adapter("Eth", 6, {1, 2, 3, 4, 5, 6});
    a.Chain(rec + l.AdapterIpAddressList, {{"1.1.1.1", "m1"}, {"2.2.2.2", "m2"}});
    const size_t second = a.LastEntry();
    size_t size = a.Bytes().size();
    switch (c.link) {
      case 0: a.Link(second, second); break;
      case 1: a.Link(second, rec + l.AdapterIpAddressList); break;
      case 2: a.PutLink(second, a.Address(a.Bytes().size() + 64)); break;
      case 3: {
        const size_t third = a.Grow(l.AddrStringSize);
        a.Text(third + l.AddrIpAddress, "3.3.3.3", kAddressTextSize);
        a.Link(second, third);
        size = a.Bytes().size() - 1;
        break;
      }
      case 4: a.PutLink(second, a.Base() - 8); break;
      case 5: a.PutLink(second, a.Address(second + 1)); break;
    }
    const std::vector<TAdapter> ads = a.Walk(size);
    ASSERT_EQ(ads.size(), 1u) << c.what;
    EXPECT_EQ(Items(ads[0].IPAddress), c.expected) << c.what;
    EXPECT_EQ(Items(ads[0].IPMask).size(), c.expected.size()) << c.what;
  }
}

TEST_P(NetworkWalk, AdapterLinksThatLoopOrLeaveTheBuffer) {
  Answer a = MakeAnswer();
  const size_t first = a.Adapter("First", 6, {1, 2, 3, 4, 5, 6});
  const size_t second = a.Adapter("Second", 6, {1, 2, 3, 4, 5, 7});
  a.Link(second, first);  // back to the first record
  EXPECT_EQ(a.Walk().size(), 2u);
  a.Link(second, second);
  EXPECT_EQ(a.Walk().size(), 2u);
  a.PutLink(second, a.Address(second + 8));  // a record overlapping this one
  EXPECT_EQ(a.Walk().size(), 2u);
  // The second record cut by the buffer's end: only the first is read.
  EXPECT_EQ(a.Walk(a.Bytes().size() - 2 * a.Layout().PointerSize - 1).size(), 1u);
  // A record shorter than its layout: nothing.
  EXPECT_TRUE(a.Walk(a.Layout().AdapterRecordSize - 1).empty());
  std::vector<TAdapter> none;
  WalkAdaptersInfo(nullptr, 0, 0, GetParam(), none);
  EXPECT_TRUE(none.empty());
}

TEST_P(NetworkWalk, HardwareAddressLengthIsBoundedByItsField) {
  Answer a = MakeAnswer();
  const size_t rec = a.Adapter("Odd", 999, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18});
  a.Put32(rec + a.Layout().AdapterAddressLength, 200);
  const std::vector<TAdapter> ads = a.Walk();
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0].Address, "A1:B2:C3:D4:E5:F6:07:18");
  EXPECT_EQ(ads[0].Type, atOther);
}

// FIXED_INFO with its DNS chain.
class ParamsAnswer : public Answer {
 public:
  ParamsAnswer(unsigned pointerSize, uint64_t base) : Answer(pointerSize, base) {
    const auto& l = Layout();
    Grow(l.FixedInfoSize);
    Text(l.FixedHostName, "WORKSTATION7", kHostNameSize);
    Text(l.FixedDomainName, "corp.example.com", kHostNameSize);
    Text(l.FixedScopeId, "SCOPE", kScopeIdSize);
    Put32(l.FixedNodeType, 8);
    Put32(l.FixedEnableRouting, 1);
    Put32(l.FixedEnableDns, 1);
  }
  TNetworkParams Parse(bool expectOk = true) {
    TNetworkParams p;
    EXPECT_EQ(ParseNetworkParams(Bytes().data(), Bytes().size(), Base(), Layout().PointerSize, p), expectOk);
    return p;
  }
};

TEST_P(NetworkWalk, NetworkParameters) {
  ParamsAnswer a(GetParam(), GetParam() == 8 ? 0x7FFE00000000ull : 0x00130000u);
  const auto& l = a.Layout();
  a.Chain(l.FixedDnsServerList, {{"10.0.0.1", ""}, {"10.0.0.2", ""}, {"192.168.7.7", ""}});
  a.Link(l.FixedCurrentDnsServer, l.FixedDnsServerList);
  const TNetworkParams p = a.Parse();
  EXPECT_EQ(p.HostName, "WORKSTATION7");
  EXPECT_EQ(p.DomainName, "corp.example.com");
  EXPECT_EQ(p.DHCPScopeName, "SCOPE");
  EXPECT_EQ(p.NodeType, ntHybrid);
  EXPECT_TRUE(p.EnableRouting);
  EXPECT_FALSE(p.EnableProxy);
  EXPECT_TRUE(p.EnableDNS);
  EXPECT_EQ(p.CurrentDNSServer, "10.0.0.1");
  EXPECT_EQ(Items(p.DNSServers), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "192.168.7.7"}));
}

TEST_P(NetworkWalk, DnsChainsThatRepeat) {
  struct Case {
    const char* what;
    Entries entries;
    int loopTo;  // entry the last one links back to (-1: none)
    std::vector<std::string> expected;
  } cases[] = {
      {"no server: the empty head", {}, -1, {""}},
      {"the first address repeated", {{"10.0.0.1", ""}, {"10.0.0.1", ""}, {"10.0.0.9", ""}}, -1, {"10.0.0.1"}},
      {"a chain back to its head", {{"10.0.0.1", ""}, {"10.0.0.2", ""}}, 0, {"10.0.0.1", "10.0.0.2"}},
      {"a chain to itself", {{"10.0.0.1", ""}, {"10.0.0.2", ""}}, 1, {"10.0.0.1", "10.0.0.2"}},
  };
  for (const Case& c : cases) {
    ParamsAnswer a(GetParam(), 0x10000);
    const auto& l = a.Layout();
    a.Chain(l.FixedDnsServerList, c.entries);
    if (c.loopTo >= 0) a.Link(a.LastEntry(), c.loopTo == 0 ? l.FixedDnsServerList : a.LastEntry());
    const TNetworkParams p = a.Parse();
    EXPECT_EQ(Items(p.DNSServers), c.expected) << c.what;
    EXPECT_EQ(p.CurrentDNSServer, "") << c.what;  // no current server: nil link
  }
}

TEST_P(NetworkWalk, ShortParametersLeaveTheRecordUntouched) {
  ParamsAnswer a(GetParam(), 0x10000);
  a.Bytes().resize(a.Layout().FixedInfoSize - 1);
  TNetworkParams p;
  p.HostName = "kept";
  EXPECT_FALSE(ParseNetworkParams(a.Bytes().data(), a.Bytes().size(), a.Base(), GetParam(), p));
  EXPECT_EQ(p.HostName, "kept");
}

INSTANTIATE_TEST_SUITE_P(PointerSizes, NetworkWalk, ::testing::Values(4u, 8u),
                         [](const ::testing::TestParamInfo<unsigned>& i) { return i.param == 8 ? "Bits64" : "Bits32"; });

TEST(NetworkTables, TypesAndNodeTypes) {
  const std::pair<uint32_t, const char*> adapterTypes[] = {{1, "Other"},  {6, "Ethernet"}, {9, "Token Ring"},
                                                           {15, "FDDI"},  {23, "PPP"},     {24, "Loopback"},
                                                           {28, "Slip"},  {71, "Other"},   {0, "Other"}};
  for (const auto& t : adapterTypes) EXPECT_STREQ(AdapterTypeText(AdapterTypeFromPlatform(t.first)), t.second) << t.first;
  EXPECT_STREQ(AdapterTypeText(200), "Other");
  const std::pair<uint32_t, const char*> nodeTypes[] = {{0, "Unknown"}, {1, "Broadcast"}, {2, "Peer-To-Peer"},
                                                        {3, "Unknown"}, {4, "Mixed"},     {8, "Hybrid"}};
  for (const auto& t : nodeTypes) EXPECT_STREQ(NodeTypeText(NodeTypeFromPlatform(t.first)), t.second) << t.first;
  EXPECT_STREQ(NodeTypeText(static_cast<TNodeType>(9)), "Unknown");
}

TEST(NetworkNetBIOS, LanaListsAndAdapterStatus) {
  const uint8_t two[255] = {2, 0, 3};
  EXPECT_EQ(LanaNumbers(two, sizeof two), (std::vector<uint8_t>{0, 3}));
  const uint8_t lying[3] = {200, 1, 2};  // a count past the buffer
  EXPECT_EQ(LanaNumbers(lying, sizeof lying), (std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(LanaNumbers(lying, 0).empty());
  uint8_t status[348] = {0x00, 0x50, 0x56, 0xC0, 0x0A, 0x1B};
  EXPECT_EQ(AdapterStatusMAC(status, sizeof status), "00-50-56-C0-0A-1B");
  EXPECT_EQ(AdapterStatusMAC(status, 5), "");
  EXPECT_EQ(NetBIOSCallName("pc-1"), "PC-1            ");
  EXPECT_EQ(NetBIOSCallName(""), "*               ");
  EXPECT_EQ(NetBIOSCallName("averyveryverylongname"), "AVERYVERYVERYLON");
}

TEST(NetworkLists, SearchListAndUniqueEntries) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {""}}, {"a.com", {"a.com"}}, {"a.com,b.org", {"a.com", "b.org"}}, {"a.com,,b.org,", {"a.com", "", "b.org", ""}}};
  for (const auto& c : cases) {
    TStringList list;
    SplitSearchList(c.first, list);
    EXPECT_EQ(Items(list), c.second) << c.first;
  }
  TStringList protocols;
  AddUnique(protocols, "TCP/IP");
  AddUnique(protocols, "tcp/ip");
  AddUnique(protocols, "NetBEUI");
  EXPECT_EQ(Items(protocols), (std::vector<std::string>{"TCP/IP", "NetBEUI"}));
}

TEST(NetworkLists, NetDevicesSplitIntoPhysicalAndVirtual) {
  auto device = [](const char* friendly, const char* description, const char* cls, const char* resourceKey,
                   const char* location) {
    TDevice d;
    d.FriendlyName = friendly;
    d.Description = description;
    d.ClassName = cls;
    d.DeviceClass = GetDeviceClassIndex(cls);
    d.ResourceKey = resourceKey;
    d.Location = location;
    return d;
  };
  const std::vector<TDevice> devices = {
      device("Realtek RTL8139 #2", "Realtek RTL8139", "Net", "\\SYSTEM\\X\\Control", "PCI bus 0, device 9, function 0"),
      device("", "WAN Miniport (PPTP)", "Net", "", ""),                      // no resources: virtual
      device("", "Loopback", "Net", "", "PCI bus 0, device 1, function 0"),  // a location alone is not enough
      device("", "TCP/IP", "NetTrans", "\\SYSTEM\\Y", "somewhere"),           // a protocol, not an adapter
      device("", "Standard disk", "DiskDrive", "\\SYSTEM\\Z", "bus 0"),
  };
  TStringList physical, virtualAdapters;
  ClassifyNetworkAdapters(devices, true, physical, virtualAdapters);
  EXPECT_EQ(Items(physical), (std::vector<std::string>{"Realtek RTL8139 #2"}));
  EXPECT_EQ(Items(virtualAdapters), (std::vector<std::string>{"WAN Miniport (PPTP)", "Loopback"}));
}

// The 95 family records no resource key: the enumerator that found the device tells a card from
// a software adapter, as a Windows ME machine lists them.
TEST(NetworkLists, NinetyFiveFamilyAdaptersByTheirEnumerator) {
  auto device = [](const char* description, const char* cls, const char* regKey) {
    TDevice d;
    d.Description = description;
    d.ClassName = cls;
    d.DeviceClass = GetDeviceClassIndex(cls);
    d.RegKey = regKey;
    return d;
  };
  const std::vector<TDevice> devices = {
      device("Realtek RTL8029(AS) PCI Ethernet NIC", "Net", "\\Enum\\PCI\\VEN_10EC&DEV_8029&SUBSYS_00000000&REV_00\\BUS_00&DEV_0B&FUNC_00"),
      device("Dial-Up Adapter", "Net", "\\Enum\\Root\\Net\\0000"),
      device("Microsoft Virtual Private Networking Adapter", "Net", "\\Enum\\Root\\Net\\0001"),
      device("3Com EtherLink III ISA (3C509b-TPO) in PnP mode", "Net", "\\Enum\\ISAPNP\\TCM5094\\0E3A5F3C"),
      device("Xircom CreditCard Ethernet 10/100", "Net", "\\Enum\\PCMCIA\\XIRCOM-CREDITCARD_ETHERNET_10_100-9A1B\\1"),
      device("TCP/IP", "NetTrans", "\\Enum\\Network\\MSTCP\\0000"),
      device("Resource-less adapter", "Net", ""),
  };
  TStringList physical, virtualAdapters;
  ClassifyNetworkAdapters(devices, false, physical, virtualAdapters);
  EXPECT_EQ(Items(physical), (std::vector<std::string>{"Realtek RTL8029(AS) PCI Ethernet NIC",
                                                       "3Com EtherLink III ISA (3C509b-TPO) in PnP mode",
                                                       "Xircom CreditCard Ethernet 10/100"}));
  EXPECT_EQ(Items(virtualAdapters), (std::vector<std::string>{"Dial-Up Adapter", "Microsoft Virtual Private Networking Adapter",
                                                              "Resource-less adapter"}));
  // The NT family's rule would have listed every one of them as virtual.
  TStringList ntPhysical, ntVirtual;
  ClassifyNetworkAdapters(devices, true, ntPhysical, ntVirtual);
  EXPECT_EQ(ntPhysical.Count(), 0);

  const std::pair<const char*, const char*> enumerators[] = {
      {"\\Enum\\PCI\\VEN_1\\BUS_00", "PCI"}, {"Enum\\USB\\x", "USB"}, {"\\ENUM\\Root", "Root"},
      {"\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\x", ""}, {"", ""}, {"\\Enum", ""},
  };
  for (const auto& e : enumerators) EXPECT_EQ(DeviceEnumerator95(e.first), e.second) << e.first;
  for (const char* bus : {"PCI", "isapnp", "PCMCIA", "USB", "MF", "SERENUM", "LPTENUM"})
    EXPECT_TRUE(IsHardwareEnumerator95(bus)) << bus;
  for (const char* software : {"ROOT", "Network", "", "HTREE", "VPN"}) EXPECT_FALSE(IsHardwareEnumerator95(software)) << software;
}

TEST(NetworkReport, ThreeElementsInOrder) {
  TNetworkLists n;
  n.PhysicalAdapters.Add("Intel <PRO> & Co");
  n.VirtualAdapters.Add("WAN Miniport");
  n.Protocols.Add("TCP/IP");
  n.IPAddresses.Add("192.168.1.20,10.0.0.5");
  n.MACAddresses.Add("00-50-56-C0-0A-1B");
  n.MACAddresses.Add("00-50-56-C0-0A-1C");
  TWinsockData w;
  w.Description = "WinSock 2.0";
  w.MajorVersion = 2;
  w.MinorVersion = 2;
  w.Status = "Running";
  TTCPIPData t;
  t.HostName = "PC7";
  t.DomainName = "corp.example.com";
  t.PrimaryDNSSuffix = "corp.example.com";
  t.NodeType = ntHybrid;
  t.DNSServers.Add("10.0.0.1");
  t.DNSServers.Add("10.0.0.2");
  TAdapter a;
  a.Name = "Eth \"one\"";
  a.Address = "00:50:56:C0:0A:1B";
  a.Type = atEthernet;
  a.IPAddress.Add("192.168.1.20");
  a.IPAddress.Add("10.0.0.5");
  a.IPMask.Add("255.255.255.0");
  a.IPMask.Add("255.0.0.0");
  a.Gateway_IPAddress.Add("");
  t.Adapters.push_back(a);
  t.Adapters.push_back(TAdapter());

  TStringList lines;
  WriteNetworkElement(n, lines);
  WriteWinsockElement(w, lines);
  WriteTCPIPElement(t, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node root = doc.document_element();
  std::vector<std::string> elements;
  for (pugi::xml_node e : root.children()) elements.push_back(std::string(e.name()) + ":" + e.attribute("classname").value());
  EXPECT_EQ(elements, (std::vector<std::string>{"Network:TNetwork", "Winsock:TWinsock", "TCPIP:TTCPIP"}));

  const pugi::xml_node net = root.child("Network");
  std::vector<std::string> sections;
  for (pugi::xml_node s : net.children("section")) sections.push_back(s.attribute("name").value());
  EXPECT_EQ(sections, (std::vector<std::string>{"Physical Adapters", "Virtual Adapters", "Protocols", "Services",
                                                "Clients", "IPAddresses", "MACAdresses"}));
  const pugi::xml_node macs = net.find_child_by_attribute("section", "name", "MACAdresses");
  EXPECT_STREQ(macs.find_child_by_attribute("data", "name", "Count").text().get(), "2");
  EXPECT_STREQ(macs.find_child_by_attribute("data", "name", "MACAddress[1]").text().get(), "00-50-56-C0-0A-1C");
  EXPECT_STREQ(net.find_child_by_attribute("section", "name", "Physical Adapters")
                   .find_child_by_attribute("data", "name", "Adapter[0]")
                   .text()
                   .get(),
               "Intel <PRO> & Co");
  EXPECT_STREQ(net.find_child_by_attribute("section", "name", "Services")
                   .find_child_by_attribute("data", "name", "Count")
                   .text()
                   .get(),
               "0");

  const std::string text = Lines(lines);
  EXPECT_NE(text.find("<data name=\"Version\" type=\"string\">2.2</data>"), std::string::npos) << text;
  const pugi::xml_node tcpip = root.child("TCPIP");
  std::vector<std::string> tcpipNames;
  for (pugi::xml_node d : tcpip.children()) tcpipNames.push_back(d.attribute("name").value());
  EXPECT_EQ(tcpipNames, (std::vector<std::string>{"HostName", "DomainName", "NodeType", "PrimaryDNSSuffix",
                                                  "DNSServers", "Adapter_0", "Adapter_1"}));
  EXPECT_STREQ(tcpip.find_child_by_attribute("data", "name", "NodeType").text().get(), "Hybrid");
  EXPECT_STREQ(tcpip.find_child_by_attribute("data", "name", "DNSServers").text().get(), "10.0.0.1,10.0.0.2");
  const pugi::xml_node a0 = tcpip.find_child_by_attribute("section", "name", "Adapter_0");
  std::vector<std::string> adapterLines;
  for (pugi::xml_node d : a0.children("data"))
    adapterLines.push_back(std::string(d.attribute("name").value()) + "=" + d.text().get());
  EXPECT_EQ(adapterLines, (std::vector<std::string>{
                              "Name=Eth \"one\"", "PhysicalAddress=00:50:56:C0:0A:1B", "Type=Ethernet",
                              "IPAddress=192.168.1.20,10.0.0.5", "IPMask=255.255.255.0,255.0.0.0",
                              "Gateway_IPAddress=", "Gateway_IPMask=", "DHCP_IPAddress=", "DHCP_IPMask=",
                              "PrimaryWINS_IPAddress=", "PrimaryWINS_IPMask=", "SecondaryWINS_IPAddress=",
                              "SecondaryWINS_IPMask="}));
  for (pugi::xml_node d : tcpip.children("data")) {
    EXPECT_FALSE(d.attribute("source")) << d.attribute("name").value();
    EXPECT_FALSE(d.attribute("unit")) << d.attribute("name").value();
  }
}

}  // namespace
