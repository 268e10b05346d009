// The IP helper's answers are walked by their links: any bytes, in either pointer size, must be
// walked without reading outside the buffer and end, and the elements written from them must be
// well-formed; records and entries never overlap, so no walk reads more of them than fit. The first byte picks the pointer size (bit 0) and the record (bit 1: network
// parameters, else adapter records); the buffer follows and had the address 0x10000.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_NetworkData.h"
#include "pugixml.hpp"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned pointerSize = (data[0] & 1) ? 8 : 4;
  const bool params = (data[0] & 2) != 0;
  // A copy of its own, so that any read past the answer is caught.
  const std::vector<uint8_t> buffer(data + 1, data + size);
  const uint64_t base = 0x10000;
  TTCPIPData tcpip;
  if (params) {
    TNetworkParams p;
    if (ParseNetworkParams(buffer.data(), buffer.size(), base, pointerSize, p)) {
      if (p.DNSServers.Count() < 1 ||
          static_cast<size_t>(p.DNSServers.Count()) > buffer.size() / IpHelperLayout(pointerSize).AddrStringSize + 1)
        std::abort();
      tcpip.HostName = p.HostName;
      tcpip.DomainName = p.DomainName;
      tcpip.PrimaryDNSSuffix = p.DomainName;
      tcpip.DNSServers = p.DNSServers;
      tcpip.NodeType = p.NodeType;
    }
  } else {
    WalkAdaptersInfo(buffer.data(), buffer.size(), base, pointerSize, tcpip.Adapters);
    if (tcpip.Adapters.size() > buffer.size() / IpHelperLayout(pointerSize).AdapterRecordSize) std::abort();
  }
  TStringList report;
  WriteXMLHeaderWith(report, 0x409, "Windows XP ", 5, 1, 2600, "FUZZ");
  WriteTCPIPElement(tcpip, report);
  WriteXMLFooter(report);
  const std::string out = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(out.data(), out.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  return 0;
}
