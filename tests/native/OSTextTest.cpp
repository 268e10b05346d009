// The operating-system collector's decoders and report lines: product keys, DVD region values,
// edition names, suites, hot-fix and proxy lists, and the three elements as well-formed XML.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HXL_OSText.h"
#include "Qorvex_Connection.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

// A DigitalProductId value of the usual 164 bytes with `key` at offset 52.
std::vector<unsigned char> DigitalProductId(const std::vector<unsigned char>& key) {
  // The vector is zero-filled, so only byte 0, byte 2 and the key area differ from zero; byte 0
  // equals the vector's own length of 164.
  std::vector<unsigned char> value(164, 0);
  value[0] = 164;
  value[2] = 3;
  // Copies key.size() bytes from offset 52; every caller passes 15 bytes, so the key fills bytes
  // 52 to 66 and the 164-byte vector always has room.
  std::memcpy(value.data() + 52, key.data(), key.size());
  return value;
}

// Fixed key bytes; as a base-24 number of 25 digits they spell VPVR6-B3YRK-7HB8W-QF786-FRJ3Q.
const std::vector<unsigned char> kKeyBytes = {0x3A, 0x91, 0x07, 0xC4, 0x5E, 0x12, 0xB8, 0x6D,
                                              0x23, 0xF0, 0x4B, 0x99, 0x0E, 0x71, 0x03};

// Takes the first <data> child whose name attribute matches; when there is none, pugixml hands
// back an empty node whose text reads as "", so a missing entry and an empty one look the same
// here.
std::string DataValue(const pugi::xml_node& parent, const char* name) {
  return parent.find_child_by_attribute("data", "name", name).text().get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Product keys

TEST(ProductKey, DecodesTheWholeKeyFromItsBase24Digits) {
  const auto value = DigitalProductId(kKeyBytes);
  // Asking for 25 digits gives the whole key without dashes, and asking for 5 gives only the last
  // five.
  EXPECT_EQ(DecodeDigitalProductIdTail(value.data(), value.size(), 25), "VPVR6B3YRK7HB8WQF786FRJ3Q");
  EXPECT_EQ(DecodeDigitalProductIdTail(value.data(), value.size(), 5), "FRJ3Q");
  // A count above 25 gives the same 25 digits as asking for exactly 25.
  EXPECT_EQ(DecodeDigitalProductIdTail(value.data(), value.size(), 99), "VPVR6B3YRK7HB8WQF786FRJ3Q");
}

// Works backwards from a known key: the bytes hold that key as a number, so decoding must give the
// same 25 characters.
TEST(ProductKey, DecodesAKeyItWasBuiltFrom) {
  // MPQRT-VWXY2-3467B-CDFGH-JK9W8 as the number the registry holds.
  const auto value = DigitalProductId(
      {0x26, 0x8F, 0x2F, 0xBE, 0x8B, 0x33, 0x86, 0xE0, 0x30, 0xC3, 0x3B, 0xFB, 0xEB, 0x27, 0x02});
  EXPECT_EQ(DecodeDigitalProductIdTail(value.data(), value.size(), 25), "MPQRTVWXY23467BCDFGHJK9W8");
  // The public form keeps only the fifth group, writes XXXXX for each of the first four, and puts
  // a dash after every five characters.
  EXPECT_EQ(ProductKeyFromDigitalProductId(value.data(), value.size()), "XXXXX-XXXXX-XXXXX-XXXXX-JK9W8");
}

TEST(ProductKey, ReportsOnlyTheLastGroup) {
  const auto value = DigitalProductId(kKeyBytes);
  const std::string key = ProductKeyFromDigitalProductId(value.data(), value.size());
  EXPECT_EQ(key, "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");
  // Searches the whole string for each hidden group, so a group that leaked into any position, not
  // only its own, would fail the test.
  for (const char* group : {"VPVR6", "B3YRK", "7HB8W", "QF786"}) EXPECT_EQ(key.find(group), std::string::npos);
}

TEST(ProductKey, NoKeyGivesEmptyText) {
  const auto zeros = DigitalProductId(std::vector<unsigned char>(15, 0));
  EXPECT_EQ(ProductKeyFromDigitalProductId(zeros.data(), zeros.size()), "");
  // Too short to hold the key bytes (they end at byte 66).
  auto value = DigitalProductId(kKeyBytes);
  // Only the length changes here: 66 bytes stop one byte short of the last key byte, at offset 66,
  // so the result is empty.
  EXPECT_EQ(ProductKeyFromDigitalProductId(value.data(), 66), "");
  // With 67 bytes the last key byte is included and the full masked key comes back, which pins the
  // boundary to exactly one byte.
  EXPECT_EQ(ProductKeyFromDigitalProductId(value.data(), 67), "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");
  EXPECT_EQ(ProductKeyFromDigitalProductId(nullptr, 0), "");
  // A number beyond 25 base-24 digits is another format: nothing is shown rather than a guess.
  value[52 + 14] |= 0x08;
  // Same vector and full 164-byte length as the case above, so only the changed top key byte can
  // be the reason for the empty result.
  EXPECT_EQ(ProductKeyFromDigitalProductId(value.data(), value.size()), "");
  const std::vector<unsigned char> ones(164, 0xFF);
  // Every byte 0xFF, header included, makes the key area the largest 15-byte number, which is a
  // second value out of range.
  EXPECT_EQ(ProductKeyFromDigitalProductId(ones.data(), ones.size()), "");
}

TEST(ProductKey, MasksKeysStoredAsText) {
  const struct {
    const char* text;
    const char* masked;
  } kCases[] = {
      {"ABCDE-FGHIJ-KLMNO-PQRST-UVWXY", "XXXXX-XXXXX-XXXXX-XXXXX-UVWXY"},
      {" ABCDE-FGHIJ-KLMNO-PQRST-UVWXY ", "XXXXX-XXXXX-XXXXX-XXXXX-UVWXY"},
      {"123-4567890", "XXXXX-4567890"},
      {"ABCDEFGHIJ", ""},
      {"", ""},
  };
  // Going by the cases, blanks around the text are dropped, and each group before the last dash
  // becomes XXXXX whatever its length, so 123 also gives XXXXX. Text with no dash, and empty text,
  // give empty text. The case text is streamed with a failure so the row can be found.
  for (const auto& c : kCases) EXPECT_EQ(MaskProductKeyText(c.text), c.masked) << c.text;
}

// ---------------------------------------------------------------------------------------------
// DVD region values as the registry routine converts them in text mode

TEST(DVDRegionText, ValueFormsInTextMode) {
  // Little-endian 2, used both as a double word and as four binary bytes.
  const unsigned char dword2[] = {2, 0, 0, 0};
  // The same number 2 in big-endian byte order, for the type-5 cases.
  const unsigned char big2[] = {0, 0, 0, 2};
  const unsigned char one[] = {2};
  // Read as a little-endian number: 0x01 + 0x02 × 256 = 513.
  const unsigned char two[] = {0x01, 0x02};
  // Eight bytes are still read as a number: the low byte 1 and seven zero bytes give 1.
  const unsigned char eight[] = {1, 0, 0, 0, 0, 0, 0, 0};
  // Nine bytes are more than the eight the number form covers, so the case expects spaced
  // upper-case hex bytes instead.
  const unsigned char nine[] = {1, 0xA0, 0xFF, 0, 0, 0, 0, 0, 9};
  // The array holds '5' and its terminating zero, and the case passes size 2, so the terminator
  // counts in the size but not in the text.
  const unsigned char text[] = "5";
  const struct {
    uint32_t type;
    const unsigned char* data;
    size_t size;
    bool textMode;
    const char* expected;
  } kCases[] = {
      {4, dword2, 4, true, "2"},               // double word
      {5, big2, 4, true, "2"},                 // big-endian double word: the same number
      {5, big2, 4, false, "2"},
      {5, big2, 3, true, ""},                  // too short for a double word
      {3, dword2, 4, true, "2"},               // binary, four bytes: the little-endian number
      {3, one, 1, true, "2"},                  // a single byte
      {3, two, 2, true, "513"},
      {3, eight, 8, true, "1"},
      {3, nine, 9, true, "01 A0 FF 00 00 00 00 00 09"},  // longer data keeps the byte form
      {3, dword2, 4, false, "02 00 00 00"},    // text mode off: bytes
      {3, dword2, 0, true, ""},                // empty binary value
      {1, text, 2, true, "5"},                 // a text value stays text
  };
  // Each row sets the value type, the data, its size and whether text mode is on. A failure
  // streams the type, size and mode so the row can be told apart.
  for (const auto& c : kCases)
    EXPECT_EQ(RegistryDataToText(c.type, c.data, c.size, c.textMode), c.expected)
        << "type " << c.type << " size " << c.size << " text mode " << c.textMode;
}

// ---------------------------------------------------------------------------------------------
// Operating system

TEST(OSText, PlatformAndLanguage) {
  EXPECT_STREQ(PlatformText(opWin31), "Windows 3.1x");
  EXPECT_STREQ(PlatformText(opWin9x), "Windows 9x");
  EXPECT_STREQ(PlatformText(opWinNT), "Windows NT");
  // A value outside the three platforms gives an empty string, not a null pointer, so EXPECT_STREQ
  // can compare it.
  EXPECT_STREQ(PlatformText(static_cast<TOSPlatform>(7)), "");
  TOSPlatform p = opWin9x;
  // PlatformFromId reports through its return value and writes the output only on success, so the
  // caller's earlier value stays when the identifier is not known.
  EXPECT_FALSE(PlatformFromId(3, p));
  EXPECT_EQ(p, opWin9x);  // another identifier leaves it as it was
  EXPECT_TRUE(PlatformFromId(2, p));
  EXPECT_EQ(p, opWinNT);
  // Language identifiers come out as $ followed by four upper-case hex digits, padded with zeros:
  // 0x80A gives $080A.
  EXPECT_EQ(LanguageIDText(0x409), "$0409");
  EXPECT_EQ(LanguageIDText(0x80A), "$080A");
  EXPECT_EQ(LanguageIDText(0x1C1A), "$1C1A");
}

TEST(OSText, ProfileIsTheDesktopsParentFolder) {
  EXPECT_EQ(ProfileFromDesktop("C:\\Documents and Settings\\ann\\Desktop"), "C:\\Documents and Settings\\ann");
  EXPECT_EQ(ProfileFromDesktop("C:\\WINDOWS\\Desktop"), "C:\\WINDOWS");
  // A path with no backslash is returned unchanged, because there is no parent folder to cut back
  // to.
  EXPECT_EQ(ProfileFromDesktop("Desktop"), "Desktop");
  EXPECT_EQ(ProfileFromDesktop(""), "");
  // A single leading backslash leaves an empty parent, so the result is empty.
  EXPECT_EQ(ProfileFromDesktop("\\Desktop"), "");
  const std::string deep = "C:\\" + std::string(300, 'a');
  // The parent, "C:\" plus 300 letters, is 303 characters long; only its last 255 characters are
  // kept, which is substr(48).
  EXPECT_EQ(ProfileFromDesktop(deep + "\\Desktop"), deep.substr(deep.size() - 255));
}

TEST(OSText, FolderTablesInReportOrder) {
  ASSERT_EQ(kRegistryFolderCount, 7u);
  EXPECT_STREQ(kRegistryFolders[0].prefix, "CommonFiles=");
  EXPECT_STREQ(kRegistryFolders[6].valueName, "WallPaperDir");
  // 29 shell folders: the first 13, up to Favorites, make the left column and the other 16 the
  // right column.
  ASSERT_EQ(kShellFolderCount, 29u);
  EXPECT_STREQ(kShellFolders[0].prefix, "AppData=");
  EXPECT_EQ(kShellFolders[0].id, 26);
  EXPECT_STREQ(kShellFolders[12].prefix, "Favorites=");  // end of the left column
  EXPECT_STREQ(kShellFolders[13].prefix, "Drives=");     // start of the right column
  EXPECT_STREQ(kShellFolders[28].prefix, "Templates=");
  EXPECT_EQ(kShellFolders[28].id, 21);
}

TEST(OSText, OperatingSystemElement) {
  TOSData os;
  os.Platform = opWinNT;
  os.MajorVersion = 5;
  os.MinorVersion = 1;
  os.BuildNumber = 2600;
  os.CSD = "Service Pack 3";
  os.Version = "Uniprocessor Free";
  // The user and organisation texts hold &, <, > and both kinds of quotes, so they only survive
  // the XML parse if the writer escapes them.
  os.RegisteredUser = "Ann & <Bob>";
  os.RegisteredOrg = "\"Quotes\" 'R' Us";
  os.ProductID = "55274-640-1011873-23081";
  os.ProductKey = "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q";
  os.DVDRegion = "2";
  // Per-drive entries begin with '='. The test expects an empty name, and the value is the text
  // after the leading '='.
  os.Environment.Add("=C:=C:\\work");
  os.Environment.Add("=D:=D:\\");
  os.Environment.Add("PATH=C:\\a;C:\\b");
  // Only the first '=' splits a line, so X=a=b gives the name X and the value a=b.
  os.Environment.Add("X=a=b");
  os.Folders.Add("Windows=C:\\WINDOWS");
  // A folder with an empty value must still produce its data element.
  os.Folders.Add("Wallpaper=");
  TStringList lines;
  WriteOperatingSystemElement(os, lines);
  ASSERT_GE(lines.Count(), 2);
  // The first and last raw lines are compared as exact text, so a change in attribute order or
  // spacing there would fail even if the XML stayed valid.
  EXPECT_EQ(lines[0], "<OperatingSystem classname=\"TOperatingSystem\">");
  EXPECT_EQ(lines[1], "<data name=\"Platform\" type=\"string\">Windows NT</data>");
  EXPECT_EQ(lines[lines.Count() - 1], "</OperatingSystem>");

  pugi::xml_document doc;
  ExpectWellFormed(lines, doc, "Windows XP Service Pack 2");
  // The parsed document holds a classes element with the OperatingSystem element inside it.
  const pugi::xml_node el = doc.child("classes").child("OperatingSystem");
  ASSERT_TRUE(el);
  // The loop walks the children in order, so a data element that is missing, extra before the end,
  // or moved breaks the match at its position. The sections come after these eleven and are not
  // checked here.
  const char* kOrder[] = {"Platform", "VersionName", "MajorVersion", "MinorVersion", "Build", "CSD",
                          "ProductID", "ProductKey", "RegisteredUser", "RegisteredOrganisation", "DVDRegion"};
  pugi::xml_node n = el.first_child();
  for (const char* name : kOrder) {
    ASSERT_TRUE(n) << name;
    EXPECT_STREQ(n.attribute("name").value(), name);
    n = n.next_sibling();
  }
  EXPECT_EQ(DataValue(el, "Build"), "2600");
  // Build is written with type integer, not string.
  EXPECT_STREQ(el.find_child_by_attribute("data", "name", "Build").attribute("type").value(), "integer");
  // Comparing the parsed text with the raw input shows that escaping and the parse give back the
  // same text.
  EXPECT_EQ(DataValue(el, "RegisteredUser"), "Ann & <Bob>");
  EXPECT_EQ(DataValue(el, "RegisteredOrganisation"), "\"Quotes\" 'R' Us");
  EXPECT_EQ(DataValue(el, "ProductKey"), "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");

  // Each environment line with its own value; the per-drive lines have empty names.
  const pugi::xml_node env = el.find_child_by_attribute("section", "name", "Environment");
  ASSERT_TRUE(env);
  std::vector<std::pair<std::string, std::string>> got;
  // Collects name and value pairs in document order, so the comparison also checks that the
  // environment order is kept.
  for (const pugi::xml_node& d : env.children("data")) got.emplace_back(d.attribute("name").value(), d.text().get());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"", "C:=C:\\work"}, {"", "D:=D:\\"}, {"PATH", "C:\\a;C:\\b"}, {"X", "a=b"}};
  EXPECT_EQ(got, want);
  const pugi::xml_node folders = el.find_child_by_attribute("section", "name", "Folders");
  EXPECT_EQ(DataValue(folders, "Windows"), "C:\\WINDOWS");
  // Checked on its own because DataValue would also return "" for a Wallpaper entry that was never
  // written.
  EXPECT_TRUE(folders.find_child_by_attribute("data", "name", "Wallpaper"));
  EXPECT_EQ(DataValue(folders, "Wallpaper"), "");
}

// Only CSD and DVDRegion are set; the other fields keep their defaults, so these two texts are the
// only ones that could break the markup.
TEST(OSText, SystemTextsThatWouldBreakMarkupAreEncoded) {
  TOSData os;
  os.CSD = "Service Pack <1>";
  os.DVDRegion = "1 & 2";
  TStringList lines;
  WriteOperatingSystemElement(os, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc, "Windows XP Service Pack 2");
  const pugi::xml_node el = doc.child("classes").child("OperatingSystem");
  EXPECT_EQ(DataValue(el, "CSD"), "Service Pack <1>");
  EXPECT_EQ(DataValue(el, "DVDRegion"), "1 & 2");
}

// ---------------------------------------------------------------------------------------------
// NT product type and suites

TEST(NTSpecificText, ProductTypeFromTheVersionRecord) {
  EXPECT_EQ(ProductTypeFromProductByte(1), ptWorkStation);
  EXPECT_EQ(ProductTypeFromProductByte(2), ptServer);
  // Both 2 and 3 give a server. Values below 1 or above 3 give ptUnknown.
  EXPECT_EQ(ProductTypeFromProductByte(3), ptServer);
  EXPECT_EQ(ProductTypeFromProductByte(0), ptUnknown);
  EXPECT_EQ(ProductTypeFromProductByte(4), ptUnknown);
  // The mask keeps only its low twelve bits, so 0xFFFF becomes 0x0FFF.
  EXPECT_EQ(SuitesFromMask(0xFFFF), 0x0FFF);
  EXPECT_EQ(SuitesFromMask(0x0110), (1u << suTerminal) | (1u << suSingleUserTS));
  // Enterprise, then data center, then blade override the type, in this order.
  EXPECT_EQ(ProductTypeWithSuites(ptServer, 1u << suEnterprise), ptAdvancedServer);
  // Enterprise and datacenter together give ptDataCenter: datacenter is checked after enterprise
  // and wins.
  EXPECT_EQ(ProductTypeWithSuites(ptServer, (1u << suEnterprise) | (1u << suDataCenter)), ptDataCenter);
  // Blade is checked last, so with datacenter also set the result is ptWeb.
  EXPECT_EQ(ProductTypeWithSuites(ptServer, (1u << suDataCenter) | (1u << suBlade)), ptWeb);
  // Suite bits that are not among the three overriding ones leave a workstation as it is.
  EXPECT_EQ(ProductTypeWithSuites(ptWorkStation, (1u << suTerminal) | (1u << suPersonal)), ptWorkStation);
  EXPECT_EQ(ProductTypeFromOptions("WinNT"), ptWorkStation);
  EXPECT_EQ(ProductTypeFromOptions("ServerNT"), ptServer);
  EXPECT_EQ(ProductTypeFromOptions("LanmanNT"), ptAdvancedServer);
  // The options text is matched exactly and with case, so winnt is not known.
  EXPECT_EQ(ProductTypeFromOptions("winnt"), ptUnknown);
  EXPECT_EQ(ProductTypeFromOptions(""), ptUnknown);
}

TEST(NTSpecificText, EditionNames) {
  const TNTSuites personal = 1u << suPersonal;
  const struct {
    TWindowsVersion kind;
    TNtProductType type;
    TNTSuites suites;
    const char* name;
  } kCases[] = {
      {wvWinNT4, ptWorkStation, 0, "Workstation"},
      {wvWinNT4, ptServer, 0, "Server"},
      {wvWinNT4, ptAdvancedServer, 0, "Enterprise Server"},
      {wvWinNT4, ptDataCenter, 0, "Unknown"},
      {wvWinNT3, ptServer, 0, "Server"},
      {wvWin2000, ptWorkStation, 0, "Professional"},
      {wvWin2000, ptServer, 0, "Server"},
      {wvWin2000, ptAdvancedServer, 0, "Advanced Server"},
      {wvWin2000, ptDataCenter, 0, "Datacenter Server"},
      {wvWin2000, ptWeb, 0, "Unknown"},
      {wvWinXP, ptWorkStation, 0, "Professional"},
      {wvWinXP, ptWorkStation, personal, "Home Edition"},
      {wvWinXP, ptServer, personal, "Home Edition"},  // whatever the type
      {wvWinXP, ptUnknown, 0, "Professional"},
      {wvWin2003, ptWorkStation, 0, "Unknown"},
      {wvWin2003, ptServer, 0, "Standard Edition"},
      {wvWin2003, ptAdvancedServer, 0, "Enterprise Edition"},
      {wvWin2003, ptDataCenter, 0, "Datacenter Edition"},
      {wvWin2003, ptWeb, 0, "Web Edition"},
      {wvWin2000, ptUnknown, 0, "Unknown"},
      {wvWin98, ptWorkStation, 0, "Unknown"},
      {wvUnknown, ptServer, 0, "Unknown"},
      {wvWin2003, static_cast<TNtProductType>(9), 0, "Unknown"},
  };
  // Each row gives the Windows version, the product type and the suites. A failure streams the
  // version and type as integers so the row can be found.
  for (const auto& c : kCases)
    EXPECT_EQ(ProductTypeText(c.kind, c.type, c.suites), c.name) << int(c.kind) << " " << int(c.type);
}

TEST(NTSpecificText, SuitesList) {
  TStringList list;
  // Blade shows up as the Web Edition line; the single-user terminal suite has no line of its own.
  SuitesList((1u << suEnterprise) | (1u << suTerminal) | (1u << suBlade), list);
  const std::vector<std::string> want = {
      "Microsoft Small Business Server=0",
      "Enterprise Edition/Advanced Server=1",
      "Microsoft BackOffice Components=0",
      "Communications=0",
      "Microsoft Small Business Server with the restrictive client license in force=0",
      "Terminal Services=1",
      "Embedded NT=0",
      "Datacenter Edition/Datacenter Server=0",
      "Web Edition=1",
  };
  // The whole list is compared, which fixes all nine names, their order, and 1 or 0 for each.
  EXPECT_EQ(list.Lines(), want);
}

TEST(NTSpecificText, HotFixNamesAsCommaText) {
  TStringList names;
  EXPECT_EQ(CommaText(names), "");
  names.Add("KB893756");
  names.Add("Q147222");
  EXPECT_EQ(CommaText(names), "KB893756,Q147222");
  names.Add("Fix 1");
  names.Add("a,b");
  names.Add("say \"hi\"");
  // Names with a blank, a comma or a quote are quoted, with inner quotes doubled: say "hi" becomes
  // "say ""hi""". Plain names stay bare.
  EXPECT_EQ(CommaText(names), "KB893756,Q147222,\"Fix 1\",\"a,b\",\"say \"\"hi\"\"\"");
  // Splitting the text again gives the names back.
  TStringList back;
  // Splitting the comma text gives back the same five names, so quoting and splitting must stay
  // matched.
  SplitCommaText(CommaText(names), back);
  EXPECT_EQ(back.Lines(), names.Lines());
}

TEST(NTSpecificText, NTSpecificElement) {
  TNTSpecificData nt;
  nt.ProductType = ptServer;
  nt.InstalledSuites = (1u << suTerminal) | (1u << suEnterprise);
  nt.ServicePackMajorVersion = 2;
  nt.ServicePackMinorVersion = 1;
  // The hot-fix text holds &, < and quotes; the expected value is the raw string, so it is escaped
  // on the way out, not changed.
  nt.HotFixes = "Q1&Q2,\"<x>\"";
  TStringList lines;
  // Written for wvWin2003 with ptServer: the Enterprise suite bit set above does not change the
  // type, since the expected text is Standard Edition.
  WriteNTSpecificElement(nt, wvWin2003, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc, "Windows XP Service Pack 2");
  const pugi::xml_node el = doc.child("classes").child("NTSpecific");
  ASSERT_TRUE(el);
  EXPECT_STREQ(el.attribute("classname").value(), "TNTSpecific");
  // Twelve entries in fixed order, with the suite flags between ProductType and the service pack.
  // There is no entry for blade or single-user terminal services.
  const char* kOrder[] = {"ProductType", "MSSmallBusinessServer", "Windows2000AdvancedServer", "MSBackOfficeComponents",
                          "Communications", "TerminalServices",
                          "MSSmallBusinessServerWithRestrictiveClientLicenseInForce", "EmbeddedNT",
                          "Windows2000DatacenterServer", "ServicePack_MajorVersion", "ServicePack_MinorVersion",
                          "HotFixes"};
  pugi::xml_node n = el.first_child();
  for (const char* name : kOrder) {
    ASSERT_TRUE(n) << name;
    EXPECT_STREQ(n.attribute("name").value(), name);
    n = n.next_sibling();
  }
  // After HotFixes there must be no more children.
  EXPECT_FALSE(n);
  EXPECT_EQ(DataValue(el, "ProductType"), "Standard Edition");
  EXPECT_EQ(DataValue(el, "Windows2000AdvancedServer"), "1");
  EXPECT_EQ(DataValue(el, "TerminalServices"), "1");
  EXPECT_EQ(DataValue(el, "EmbeddedNT"), "0");
  // Suite flags are written with type boolean and the values 1 or 0.
  EXPECT_STREQ(el.find_child_by_attribute("data", "name", "EmbeddedNT").attribute("type").value(), "boolean");
  EXPECT_EQ(DataValue(el, "ServicePack_MajorVersion"), "2");
  EXPECT_EQ(DataValue(el, "HotFixes"), "Q1&Q2,\"<x>\"");
}

// ---------------------------------------------------------------------------------------------
// Internet settings

TEST(InternetText, ConnectionTypes) {
  EXPECT_STREQ(ConnectionTypeText(ctNone), "None");
  EXPECT_STREQ(ConnectionTypeText(ctLAN), "LAN");
  EXPECT_STREQ(ConnectionTypeText(ctDialup), "Dialup");
  // A value outside the enum gives None, not an empty string.
  EXPECT_STREQ(ConnectionTypeText(static_cast<TConnectionType>(3)), "None");
  const struct {
    bool enabled, named;
    uint32_t dialups;
    TConnectionType type;
  } kCases[] = {
      {false, false, 0, ctNone}, {true, true, 0, ctLAN},    {true, true, 2, ctLAN},
      {true, false, 1, ctDialup},  // enabled but no server named: the dial-up connection counts
      {false, true, 1, ctDialup}, {true, false, 0, ctNone}, {false, true, 0, ctNone},
  };
  // Going by the rows, LAN needs proxying enabled and a server named. If not, any dial-up
  // connection gives Dialup, and with no dial-ups the result is None.
  for (const auto& c : kCases)
    EXPECT_EQ(DecideConnectionType(c.enabled, c.named, c.dialups), c.type)
        << c.enabled << c.named << " " << c.dialups;
}

TEST(InternetText, CommaTextSplitting) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } kCases[] = {
      {"", {}},
      {"   ", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"a b", {"a", "b"}},  // blanks separate outside quotes
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"a,b\"", {"a,b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"open", {"open"}},  // an unclosed quote runs to the end
      {"a\tb", {"a", "b"}},
  };
  // A fresh list is used for each case, so earlier items cannot carry over.
  for (const auto& c : kCases) {
    TStringList items;
    // Blanks and tabs split items outside quotes, and blanks next to a comma add no item. Two
    // commas in a row, or a comma at the end, give an empty item.
    SplitCommaText(c.text, items);
    EXPECT_EQ(items.Lines(), c.items) << "'" << c.text << "'";
  }
}

TEST(InternetText, ProxyItemsPerProtocol) {
  TStringList items;
  ProxyServerItems("http=proxy.example:8080;https=secure.example:8443;ftp=ftp.example:21", items);
  const std::vector<std::string> want = {"http=proxy.example:8080", "https=secure.example:8443",
                                         "ftp=ftp.example:21"};
  EXPECT_EQ(items.Lines(), want);
  // The same list is reused and must hold only the new item afterwards, so ProxyServerItems
  // replaces what was in the list before.
  ProxyServerItems("proxy.example:3128", items);
  EXPECT_EQ(items.Lines(), std::vector<std::string>{"proxy.example:3128"});
  ProxyServerItems("", items);
  EXPECT_EQ(items.Count(), 0);
}

TEST(InternetText, InternetElement) {
  TInternetData net;
  net.DefaultBrowser = "C:\\Program Files\\Browser & Co\\browse.exe";
  net.DefaultMailClient = "C:\\mail.exe";
  net.ConnectionType = ctLAN;
  // The entry without a protocol= prefix must come out with an empty name, and the <ftp> host
  // tests escaping inside a proxy value.
  ProxyServerItems("http=proxy.example:8080;ftp=<ftp>:21;bare.example:3128", net.ProxyServer);
  TStringList lines;
  WriteInternetElement(net, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc, "Windows XP Service Pack 2");
  const pugi::xml_node el = doc.child("classes").child("Internet");
  ASSERT_TRUE(el);
  EXPECT_STREQ(el.attribute("classname").value(), "TInternet");
  EXPECT_EQ(DataValue(el, "DefaultBrowser"), "C:\\Program Files\\Browser & Co\\browse.exe");
  EXPECT_EQ(DataValue(el, "DefaultMailClient"), "C:\\mail.exe");
  EXPECT_EQ(DataValue(el, "Connection"), "LAN");
  const pugi::xml_node proxy = el.find_child_by_attribute("section", "name", "ProxyServer");
  ASSERT_TRUE(proxy);
  std::vector<std::pair<std::string, std::string>> got;
  for (const pugi::xml_node& d : proxy.children("data")) {
    // Every proxy entry is written with type string.
    EXPECT_STREQ(d.attribute("type").value(), "string");
    got.emplace_back(d.attribute("name").value(), d.text().get());
  }
  const std::vector<std::pair<std::string, std::string>> want = {
      {"http", "proxy.example:8080"}, {"ftp", "<ftp>:21"}, {"", "bare.example:3128"}};
  EXPECT_EQ(got, want);
}

TEST(OSText, ServicePackAfterTheQ246009HotFix) {
  int asked = 0;
  // The comma operator counts the call and then gives true; missing does the same and gives false.
  // asked then shows how often the check was made.
  auto installed = [&asked] { return ++asked, true; };
  auto missing = [&asked] { return ++asked, false; };
  // Only "Service Pack 6" on NT with the fix present becomes 6a.
  EXPECT_EQ(ServicePackText("Service Pack 6", true, installed), "Service Pack 6a");
  EXPECT_EQ(ServicePackText("Service Pack 6", true, missing), "Service Pack 6");
  // Exactly two checks so far: one for each of the two calls above.
  EXPECT_EQ(asked, 2);
  // Asked only for the sixth service pack on NT.
  EXPECT_EQ(ServicePackText("Service Pack 6", false, installed), "Service Pack 6");
  EXPECT_EQ(ServicePackText("Service Pack 5", true, installed), "Service Pack 5");
  EXPECT_EQ(ServicePackText("Service Pack 6a", true, installed), "Service Pack 6a");
  EXPECT_EQ(ServicePackText("", true, installed), "");
  // Still 2: none of these four calls asked, because each fails the NT or exact Service Pack 6
  // condition.
  EXPECT_EQ(asked, 2);
  // A null check function is allowed and leaves the text as it is.
  EXPECT_EQ(ServicePackText("Service Pack 6", true, nullptr), "Service Pack 6");
}

TEST(OSText, VirtualShellFoldersHaveNoPath) {
  EXPECT_EQ(FileSystemPath("C:\\WINDOWS\\Fonts"), "C:\\WINDOWS\\Fonts");
  // Text that begins with "::" has no file-system path, so it gives empty text.
  EXPECT_EQ(FileSystemPath("::{871c5380-42a0-1069-a2ea-08002b30309d}"), "");
  EXPECT_EQ(FileSystemPath(""), "");
  // A single colon does not count as that prefix and is kept.
  EXPECT_EQ(FileSystemPath(":"), ":");
}
