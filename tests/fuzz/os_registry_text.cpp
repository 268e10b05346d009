// Registry data the operating-system collector reads (a DigitalProductId value, product key and
// proxy texts, hot-fix names, a DVD region of any type) must decode without reading outside the
// data, never show more of a key than its last group, and always give a well-formed report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzReport.h"
#include "HXL_OSText.h"
#include "Qorvex_Routines.h"

using namespace hxl;
using hxlfuzz::RequireWellFormed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = raw.substr(0, raw.find('\0'));  // registry texts end at their first zero

  const std::string key = ProductKeyFromDigitalProductId(data, size);
  if (!key.empty() && (key.size() != 29 || key.compare(0, 24, "XXXXX-XXXXX-XXXXX-XXXXX-") != 0)) std::abort();
  const std::string tail = DecodeDigitalProductIdTail(data, size, 25);
  if (!tail.empty() && tail.size() != 25) std::abort();
  const std::string masked = MaskProductKeyText(text);
  if (!masked.empty() && masked.find("XXXXX-") != 0) std::abort();

  TOSData os;
  os.CSD = text;
  os.ProductKey = masked;
  os.RegisteredUser = text;
  for (uint32_t type : {1u, 3u, 4u, 5u, 7u, 11u}) os.DVDRegion = RegistryDataToText(type, data, size, true);
  MultiSzToLines(raw.data(), raw.size(), os.Environment);
  MultiSzToLines(raw.data(), raw.size(), os.Folders);
  TStringList lines;
  WriteOperatingSystemElement(os, lines);

  TNTSpecificData nt;
  TStringList names;
  SplitCommaText(raw, names);
  nt.HotFixes = CommaText(names);
  TStringList back;
  SplitCommaText(nt.HotFixes, back);
  // Key names are never empty; other names come back as they were.
  bool anyEmpty = false;
  for (const std::string& n : names) anyEmpty = anyEmpty || n.empty();
  if (!anyEmpty && back.Lines() != names.Lines()) std::abort();
  nt.InstalledSuites = size >= 2 ? static_cast<TNTSuites>(data[0] | data[1] << 8) : 0;
  nt.ProductType = size >= 3 ? static_cast<TNtProductType>(data[2] % 6) : ptUnknown;
  WriteNTSpecificElement(nt, size >= 4 ? static_cast<TWindowsVersion>(data[3] % 13) : wvWinXP, lines);

  TInternetData net;
  net.DefaultBrowser = text;
  ProxyServerItems(raw, net.ProxyServer);
  WriteInternetElement(net, lines);
  RequireWellFormed(lines);
  return 0;
}
