// The network collector under Wine.
//
// NetworkLinux: Wine answers the IP helper from the Linux machine it runs on; the report's
// adapters, hardware and IPv4 addresses, masks, host name and DNS servers are compared with what
// Linux states (a facts file that tests/wine/network.sh writes, named by HXL_NETWORK_LINUX).
//
// NetworkFixture: network cards, protocol, service and client classes and the DNS search list
// written into the registry of a prefix of its own (HXL_NETWORK_FIXTURES set), read under the
// Windows version the prefix answers with (NT 5, NT 4 or the 95 family).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_Network.h"
#include "WinTestMain.h"
#include "HXL_OSText.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

std::vector<std::string> Items(const TStringList& list) { return list.Lines(); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string MaskOfPrefix(int prefix) {
  const uint32_t m = prefix <= 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
  return Format("%d.%d.%d.%d", m >> 24, (m >> 16) & 255, (m >> 8) & 255, m & 255);
}

// What Linux says of this machine.
struct LinuxFacts {
  std::string host;
  std::vector<std::string> dns;
  std::map<std::string, std::string> macOf;                                  // interface -> MAC
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> v4;  // interface -> address, mask
};

bool ReadFacts(const char* path, LinuxFacts& f) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind, a, b;
    l >> kind >> a >> b;
    if (kind == "host") f.host = a;
    else if (kind == "dns") f.dns.push_back(a);

    else if (kind == "mac") f.macOf[a] = Lower(b);
    else if (kind == "inet") {
      const size_t slash = b.find('/');
      f.v4[a].push_back({b.substr(0, slash), MaskOfPrefix(slash == std::string::npos ? 32 : atoi(b.c_str() + slash + 1))});
    }
  }
  return true;
}

std::string DataText(pugi::xml_node parent, const char* name) {
  return parent.find_child_by_attribute("data", "name", name).text().get();
}

TEST(NetworkLinux, ReportAgreesWithLinux) {
  const char* factsPath = std::getenv("HXL_NETWORK_LINUX");
  if (!factsPath) GTEST_SKIP() << "run by tests/wine/network.sh";
  LinuxFacts facts;
  ASSERT_TRUE(ReadFacts(factsPath, facts)) << factsPath;

  TNetwork network;
  network.GetInfo();
  TStringList lines;
  network.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  const pugi::xml_node tcpip = doc.document_element().child("TCPIP");
  ASSERT_TRUE(tcpip) << hxltest::Lines(lines);

  // Host name: Linux may give a full name, the IP helper the first label.
  std::string host = Lower(facts.host);
  host = host.substr(0, host.find('.'));
  EXPECT_EQ(Lower(DataText(tcpip, "HostName")), host);
  TStringList dns;
  SplitCommaText(DataText(tcpip, "DNSServers"), dns);
  EXPECT_EQ(Items(dns), facts.dns);

  // Every Linux interface with an IPv4 address and a hardware address is an adapter with the
  // same addresses and masks; every adapter with a hardware address is a Linux interface.
  std::map<std::string, pugi::xml_node> adapterOfMac;
  for (pugi::xml_node a : tcpip.children("section")) {
    const std::string mac = Lower(DataText(a, "PhysicalAddress"));
    if (mac.empty() || mac == "00:00:00:00:00:00") continue;
    adapterOfMac[mac] = a;
    bool known = false;
    for (const auto& m : facts.macOf) known = known || m.second == mac;
    EXPECT_TRUE(known) << "adapter " << DataText(a, "Name") << " with " << mac << " is no Linux interface";
  }
  int compared = 0;
  for (const auto& iface : facts.v4) {
    const auto mac = facts.macOf.find(iface.first);
    if (mac == facts.macOf.end() || mac->second == "00:00:00:00:00:00") continue;  // loopback
    const auto adapter = adapterOfMac.find(mac->second);
    ASSERT_NE(adapter, adapterOfMac.end()) << "no adapter for " << iface.first << " " << mac->second;
    TStringList addresses, masks;
    SplitCommaText(DataText(adapter->second, "IPAddress"), addresses);
    SplitCommaText(DataText(adapter->second, "IPMask"), masks);
    std::vector<std::string> expectedAddresses, expectedMasks;
    for (const auto& am : iface.second) {
      expectedAddresses.push_back(am.first);
      expectedMasks.push_back(am.second);
    }
    EXPECT_EQ(Items(addresses), expectedAddresses) << iface.first;
    EXPECT_EQ(Items(masks), expectedMasks) << iface.first;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no Linux interface with an IPv4 address and a hardware address";

  // The machine's own name resolves to the addresses of its interfaces other than loopback.
  std::set<std::string> interfaceAddresses;
  for (const auto& iface : facts.v4) {
    const auto mac = facts.macOf.find(iface.first);
    if (mac == facts.macOf.end() || mac->second == "00:00:00:00:00:00") continue;
    for (const auto& am : iface.second) interfaceAddresses.insert(am.first);
  }
  const std::vector<std::string> ip = Items(network.IPAddresses());
  EXPECT_EQ(std::set<std::string>(ip.begin(), ip.end()), interfaceAddresses);

  // The NetBIOS adapter addresses are the hardware addresses of Linux interfaces (the local
  // adapter's status, not a station found by name).
  for (const std::string& netbiosMac : Items(network.MACAddresses())) {
    std::string mac = Lower(netbiosMac);
    for (char& c : mac)
      if (c == '-') c = ':';
    bool known = false;
    for (const auto& m : facts.macOf) known = known || m.second == mac;
    EXPECT_TRUE(known) << "NetBIOS address " << netbiosMac << " is no Linux interface's";
  }

  // The sockets layer started and named itself.
  EXPECT_NE(network.WinSock()->Status(), "Winsock cannot be initialized.");
  EXPECT_FALSE(network.WinSock()->Description().empty());
  EXPECT_GE(network.WinSock()->MajorVersion(), 1);
}

// ---------------------------------------------------------------------------------------------
const char kNetworkCards[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const char kNetworkRootNT5[] = "SYSTEM\\CurrentControlSet\\Control\\Network";
// Names that sort before the classes Wine keeps there.
const char kFirstClass[] = "{00000000-0000-4000-8000-0000000000A1}";
const char kSecondClass[] = "{00000000-0000-4000-8000-0000000000A2}";

using hxltest::SetText;

class NetworkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_NETWORK_FIXTURES")) GTEST_SKIP() << "run by tests/wine/network.sh";
  }
};

// Classes of one family: NT 5 lists them under Control\Network with "Description"; NT 4 under
// the class key with "DriverDesc"; both match the class by its "Class" value and read the first
// matching class key only. The 95 family names the class key after the class.
void WriteClasses() {
  const std::string nt5 = kNetworkRootNT5;
  const std::string cls = ClassKey;
  const std::string value = IsNT5 ? "Description" : "DriverDesc";
  if (IsNT) {
    const std::string root = IsNT5 ? nt5 : cls;
    const struct {
      const char* key;
      const char* cls;
      std::vector<const char*> items;
    } classes[] = {
        {"{00000000-0000-4000-8000-0000000000A0}", "NetClient", {"HXL Client for Test Networks"}},
        {kFirstClass, "nettrans", {"HXL Protocol One", "hxl protocol one", "HXL Protocol Two"}},
        {kSecondClass, "NetTrans", {"HXL Protocol From A Later Class"}},
        {"{00000000-0000-4000-8000-0000000000A3}", "NetService", {"HXL File Sharing"}},
    };
    for (const auto& c : classes) {
      SetText(root + "\\" + c.key, "Class", c.cls);
      for (size_t i = 0; i < c.items.size(); ++i) SetText(root + "\\" + c.key + Format("\\%4.4d", i), value, c.items[i]);
    }
  } else {
    SetText(cls + "\\NetTrans\\0000", value, "HXL Protocol One");
    SetText(cls + "\\NetTrans\\0001", value, "HXL PROTOCOL ONE");
    SetText(cls + "\\NetTrans\\0002", value, "HXL Protocol Two");
    SetText(cls + "\\NetService\\0000", value, "HXL File Sharing");
    SetText(cls + "\\NetClient\\0000", value, "HXL Client for Test Networks");
  }
}

bool Holds(const TStringList& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

TEST_F(NetworkFixture, CardsClassesAndSearchList) {
  SetText(std::string(kNetworkCards) + "\\1", "Description", "HXL Test Card A");
  SetText(std::string(kNetworkCards) + "\\2", "Description", "hxl test card a");
  SetText(std::string(kNetworkCards) + "\\3", "Description", "HXL Test Card B");
  WriteClasses();
  SetText("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "SearchList", "nt.example,corp.nt.example");
  SetText("System\\CurrentControlSet\\Services\\VxD\\MSTCP", "SearchList", "nine.example");

  TNetwork network;
  network.GetInfo();
  network.GetInfo();  // a second gathering adds nothing twice
  const std::vector<std::string> protocols = Items(network.Protocols());
  EXPECT_EQ(protocols, (std::vector<std::string>{"HXL Protocol One", "HXL Protocol Two"})) << OSName;
  EXPECT_EQ(Items(network.Services()), (std::vector<std::string>{"HXL File Sharing"})) << OSName;
  EXPECT_EQ(Items(network.Clients()), (std::vector<std::string>{"HXL Client for Test Networks"})) << OSName;
  int cardsA = 0;
  for (const std::string& s : network.PhysicalAdapters()) cardsA += UpperCase(s) == "HXL TEST CARD A";
  if (IsNT) {
    EXPECT_EQ(cardsA, 1) << OSName;
    EXPECT_TRUE(Holds(network.PhysicalAdapters(), "HXL Test Card B")) << OSName;
    EXPECT_EQ(Items(network.TCPIP()->DNSSuffixes()), (std::vector<std::string>{"nt.example", "corp.nt.example"}));
  } else {
    EXPECT_EQ(cardsA, 0) << OSName;  // the 95 family keeps no such list
    EXPECT_EQ(Items(network.TCPIP()->DNSSuffixes()), (std::vector<std::string>{"nine.example"}));
  }

  TStringList lines;
  network.Report(lines, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(TStringList(lines).Text(), doc, error)) << error;
  const pugi::xml_node protocolsSection =
      doc.document_element().child("Network").find_child_by_attribute("section", "name", "Protocols");
  EXPECT_STREQ(protocolsSection.find_child_by_attribute("data", "name", "Protocol[1]").text().get(), "HXL Protocol Two");
}

// The 95 family records no resources beside a device: its adapters are told apart by the
// enumerator that found them, as a Windows ME machine keeps them (the configuration manager's
// active devices under HKEY_DYN_DATA name their keys under HKLM\Enum).
TEST_F(NetworkFixture, NinetyFiveFamilyAdaptersByTheirEnumerator) {
  const struct {
    const char* id;
    const char* hardwareKey;
    const char* description;
  } adapters[] = {
      {"HXL00101", "PCI\\VEN_10EC&DEV_8029&HXLTEST\\BUS_00&DEV_0B&FUNC_00", "HXL9x Realtek RTL8029(AS) PCI Ethernet NIC"},
      {"HXL00102", "ROOT\\HXLTESTNET\\0000", "HXL9x Dial-Up Adapter"},
      {"HXL00103", "PCMCIA\\HXLTEST-CREDITCARD\\1", "HXL9x Xircom CreditCard Ethernet"},
  };
  for (const auto& a : adapters) {
    const std::string entry = std::string("Config Manager\\Enum\\") + a.id;
    ASSERT_TRUE(hxltest::SetRegistryText(HKEY_DYN_DATA, entry, "HardwareKey", a.hardwareKey)) << entry;
    SetText(std::string("Enum\\") + a.hardwareKey, "Class", "Net");
    SetText(std::string("Enum\\") + a.hardwareKey, "DeviceDesc", a.description);
  }
  std::vector<std::string> physical, virtualAdapters;
  {
    TNetwork network;
    network.GetInfo();
    for (const std::string& s : network.PhysicalAdapters()) if (s.rfind("HXL9x ", 0) == 0) physical.push_back(s);
    for (const std::string& s : network.VirtualAdapters()) if (s.rfind("HXL9x ", 0) == 0) virtualAdapters.push_back(s);
  }
  for (const auto& a : adapters) RegDeleteKeyA(HKEY_DYN_DATA, (std::string("Config Manager\\Enum\\") + a.id).c_str());
  hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_10EC&DEV_8029&HXLTEST");
  hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "Enum\\ROOT\\HXLTESTNET");
  hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "Enum\\PCMCIA\\HXLTEST-CREDITCARD");
  if (IsNT) {
    // The NT family walks its own Enum tree: these keys are none of its devices.
    EXPECT_TRUE(physical.empty()) << OSName;
    EXPECT_TRUE(virtualAdapters.empty()) << OSName;
  } else {
    EXPECT_EQ(physical, (std::vector<std::string>{"HXL9x Realtek RTL8029(AS) PCI Ethernet NIC",
                                                  "HXL9x Xircom CreditCard Ethernet"}))
        << OSName;
    EXPECT_EQ(virtualAdapters, (std::vector<std::string>{"HXL9x Dial-Up Adapter"})) << OSName;
  }
}

TEST_F(NetworkFixture, ClassDevicesOfAMissingClassAreEmpty) {
  WriteClasses();
  TStringList list;
  list.Add("stale");
  std::string key = "stale";
  ReadClassDevices(IsNT5 ? kNetworkRootNT5 : ClassKey, "NoSuchNetClass", "Description", key, list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(key, "");
  if (IsNT) {
    ReadClassDevices(IsNT5 ? kNetworkRootNT5 : ClassKey, "NetTrans", IsNT5 ? "Description" : "DriverDesc", key, list);
    EXPECT_EQ(key, kFirstClass);
  }
}

}  // namespace
