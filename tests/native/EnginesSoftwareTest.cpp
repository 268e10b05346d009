// The engines, software and printer collectors' pure part: the browser version with its updates,
// the DirectX version from binary data, inquiry fields, the program and printer lists, and the
// Engines, DirectX, ASPI32, Software and Printers elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HXL_EnginesData.h"
#include "HXL_SoftwareData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

std::vector<std::string> ToVector(const TStringList& list) { return list.Lines(); }

TEST(EnginesText, BrowserVersionWithItsUpdates) {
  struct Case {
    const char* version;
    const char* minor;
    bool hasMinor;
    const char* expected;
  } cases[] = {
      // Two update names between semicolons, an empty item at each end.
      {"6.0.2900.2180", ";SP2;Q867801;", true, "6.0.2900.2180 (SP2,Q867801)"},
      {"6.0.2900.2180", "SP2, Q867801", true, "6.0.2900.2180 (SP2,Q867801)"},
      {"5.50.4522.1800", ";  ;SP1;", true, "5.50.4522.1800 (SP1)"},
      {"6.0", "\"Update 1\";Q2", true, "6.0 (\"Update 1\",Q2)"},
      {"6.0", "", true, "6.0 ()"},
      {"11.0.9600.1", "", false, "11.0.9600.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrowserVersionText(c.version, c.minor, c.hasMinor), c.expected) << c.minor;
}

TEST(EnginesText, DirectXVersionFromInstalledDataAndNetLibraryNames) {
  // As DirectX 9 and 8.1 write it.
  const unsigned char nine[] = {0, 0, 0, 9, 0, 0, 0, 0};
  EXPECT_EQ(DirectXVersionFromInstalled(nine, sizeof nine), "9.0");
  const unsigned char eightOne[] = {0, 0, 0, 8, 0, 0, 0, 1};
  EXPECT_EQ(DirectXVersionFromInstalled(eightOne, sizeof eightOne), "8.1");
  const unsigned char four[] = {0, 0, 0, 7};
  EXPECT_EQ(DirectXVersionFromInstalled(four, sizeof four), "7.0");
  // As DirectX 3 on a real NT 4.0 SP3 server wrote it: a double word, least significant byte first.
  const unsigned char nt4[] = {3, 0, 0, 0};
  EXPECT_EQ(DirectXVersionFromInstalled(nt4, sizeof nt4), "3.0");
  const unsigned char nt4Pair[] = {6, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(DirectXVersionFromInstalled(nt4Pair, sizeof nt4Pair), "6.1");
  const unsigned char three[] = {0, 0, 9};
  EXPECT_EQ(DirectXVersionFromInstalled(three, sizeof three), "");
  EXPECT_EQ(DirectXVersionFromInstalled(nullptr, 0), "");

  EXPECT_TRUE(NamesNetSystemLibrary("C:\\WINDOWS\\Microsoft.NET\\Framework\\v1.1.4322\\System.dll"));
  EXPECT_TRUE(NamesNetSystemLibrary("c:\\x\\SYSTEM.DLL"));
  EXPECT_FALSE(NamesNetSystemLibrary("C:\\WINDOWS\\system32\\system32.dll"));
  EXPECT_FALSE(NamesNetSystemLibrary(""));
}

TEST(EnginesText, SupportInfoFields) {
  EXPECT_EQ(SupportInfoStatus(0x0102u), kASPIStatusCompleted);
  EXPECT_EQ(SupportInfoAdapterCount(0x0102u), 2);
  EXPECT_EQ(SupportInfoStatus(0xE800u), 0xE8u);  // no adapters
  EXPECT_EQ(SupportInfoAdapterCount(0xE800u), 0);
}

// Standard inquiry data of a CD-ROM drive as a SCSI target answers it.
std::vector<unsigned char> InquiryAnswer() {
  std::vector<unsigned char> d(100, 0);
  d[0] = 5;  // CD/DVD
  const char* text = "PLEXTOR CD-R   PX-W4012A1.04";
  std::memcpy(&d[8], text, std::strlen(text));
  const char* vendor = "07/09/02";
  std::memcpy(&d[36], vendor, std::strlen(vendor));
  return d;
}

TEST(EnginesText, InquiryFieldsCutAtZeroAndAtTheDataReceived) {
  const std::vector<unsigned char> d = InquiryAnswer();
  TASPIDevices devices;
  for (TStringList* l : {&devices.Adapters, &devices.IDs, &devices.Vendors, &devices.Products, &devices.Types,
                         &devices.Statuses, &devices.VendorSpecific, &devices.Revisions})
    l->Add("");
  SetInquiryFields(d.data(), d.size(), devices);
  EXPECT_EQ(devices.Vendors[0], "PLEXTOR ");
  EXPECT_EQ(devices.Products[0], "CD-R   PX-W4012A");
  EXPECT_EQ(devices.Revisions[0], "1.04");
  EXPECT_EQ(devices.VendorSpecific[0], "07/09/02");

  EXPECT_EQ(InquiryText(d.data(), 20, 16, 16), "CD-R");  // only 20 bytes came back
  EXPECT_EQ(InquiryText(d.data(), 10, 16, 16), "");
  EXPECT_EQ(InquiryText(nullptr, 0, 8, 8), "");

  TASPIDevices none;  // no device line yet: nothing is set
  SetInquiryFields(d.data(), d.size(), none);
  EXPECT_EQ(none.Count(), 0);
}

TEST(EnginesReport, EnginesElementInOrderWithEmptyValuesLeftOut) {
  TEnginesData e;
  e.BDE = "5.2.0.2";
  e.ODBC = "3.525.1117.0";
  e.ADO = "2.81";
  e.OpenGL = "5.1.2600.2180";
  e.IE = "6.0.2900.2180 (SP2,Q867801)";
  e.NET = "1.1.4322.573";
  TStringList lines;
  WriteEnginesElement(e, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{
                                 "<Engines classname=\"TEngines\">",
                                 "<data name=\"ODBC\" type=\"string\">3.525.1117.0</data>",
                                 "<data name=\"BDE\" type=\"string\">5.2.0.2</data>",
                                 "<data name=\"ADO\" type=\"string\">2.81</data>",
                                 "<data name=\"OpenGL\" type=\"string\">5.1.2600.2180</data>",
                                 "<data name=\"Internet Explorer\" type=\"string\">6.0.2900.2180 (SP2,Q867801)</data>",
                                 "<data name=\"Microsoft .NET Framework\" type=\"string\">1.1.4322.573</data>",
                                 "</Engines>",
                             }));
  // A registry text with markup characters cannot break the report.
  TEnginesData odd;
  odd.IE = "6.0 (<b>&\x01)";
  TStringList oddLines;
  WriteEnginesElement(odd, oddLines);
  pugi::xml_document doc;
  ExpectWellFormed(oddLines, doc);
  EXPECT_STREQ(doc.select_node("//Engines/data[@name='Internet Explorer']").node().text().get(), "6.0 (<b>& )");
}

TEST(EnginesReport, DirectXElementHoldsItsListsOnlyWithAVersion) {
  TDirectXData dx;
  dx.Direct3D.Add("Ramp Emulation");
  TStringList lines;
  WriteDirectXElement(dx, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{"<DirectX classname=\"TDirectX\">", "</DirectX>"}));

  dx.Version = "4.09.00.0904";
  dx.DirectMusic.Add("Microsoft Synthesizer");
  dx.DirectMusic.Add("Roland & Co");
  lines.Clear();
  WriteDirectXElement(dx, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{
                                 "<DirectX classname=\"TDirectX\">",
                                 "<data name=\"Version\" type=\"string\">4.09.00.0904</data>",
                                 "<section name=\"Direct3D\">",
                                 "<data name=\"Count\" type=\"integer\">1</data>",
                                 "<data name=\"Device[0]\" type=\"string\">Ramp Emulation</data>",
                                 "</section>",
                                 "<section name=\"DirectPlay\">",
                                 "<data name=\"Count\" type=\"integer\">0</data>",
                                 "</section>",
                                 "<section name=\"DirectMusic\">",
                                 "<data name=\"Count\" type=\"integer\">2</data>",
                                 "<data name=\"Device[0]\" type=\"string\">Microsoft Synthesizer</data>",
                                 "<data name=\"Device[1]\" type=\"string\">Roland &amp; Co</data>",
                                 "</section>",
                                 "</DirectX>",
                             }));
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
}

TEST(EnginesReport, ASPI32ElementWithoutTheLayerIsEmptyAndWithItListsDevices) {
  TASPIData aspi;
  TStringList lines;
  WriteASPI32Element(aspi, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{"<ASPI32 classname=\"TASPI32\">", "</ASPI32>"}));

  aspi.ASPI = "4.60.0.1021";
  TASPIDevices& d = aspi.Devices;
  d.Adapters.Add("1");
  d.IDs.Add("3");
  d.Types.Add("5");
  d.Statuses.Add("1");
  d.Vendors.Add("PLEXTOR ");
  d.Products.Add("CD-R <x>");
  d.Revisions.Add("1.04");
  d.VendorSpecific.Add("");
  lines.Clear();
  WriteASPI32Element(aspi, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{
                                 "<ASPI32 classname=\"TASPI32\">",
                                 "<data name=\"Version\" type=\"string\">4.60.0.1021</data>",
                                 "<section name=\"Device_0\">",
                                 "<data name=\"Vendor\" type=\"string\">PLEXTOR </data>",
                                 "<data name=\"Product\" type=\"string\">CD-R &lt;x&gt;</data>",
                                 "<data name=\"Revision\" type=\"string\">1.04</data>",
                                 "<data name=\"Adapter\" type=\"string\">1</data>",
                                 "<data name=\"ID\" type=\"string\">3</data>",
                                 "<data name=\"Type\" type=\"string\">5</data>",
                                 "<data name=\"Status\" type=\"string\">1</data>",
                                 "</section>",
                                 "</ASPI32>",
                             }));
}

TEST(SoftwareData, ProgramListsStayParallelAndLongValuesAreCut) {
  TSoftwareData s;
  s.AddProgram("Tool", "1.0", "C:\\tool\\uninst.exe");
  s.AddProgram("Tool", "", "");  // the same name twice: two lines each
  s.AddProgram(std::string(kMaxEntryText + 100, 'a'), std::string("2.0\0junk", 8), std::string(70000, 'u'));
  ASSERT_EQ(s.Products.Count(), 3);
  EXPECT_EQ(s.Versions.Count(), 3);
  EXPECT_EQ(s.UninstallStrings.Count(), 3);
  EXPECT_EQ(s.Products[2].size(), kMaxEntryText);
  EXPECT_EQ(s.Versions[2], "2.0");
  EXPECT_EQ(s.UninstallStrings[2].size(), kMaxEntryText);

  TStringList lines;
  WriteSoftwareElement(s, lines);
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines[0], "<Software classname=\"TSoftware\">");
  EXPECT_EQ(lines[1], "<data name=\"Tool\" type=\"string\">C:\\tool\\uninst.exe</data>");
  EXPECT_EQ(lines[2], "<data name=\"Tool\" type=\"string\"></data>");
  EXPECT_EQ(lines[4], "</Software>");
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);

  s.Clear();
  EXPECT_EQ(s.Products.Count() + s.Versions.Count() + s.UninstallStrings.Count(), 0);
}

TEST(SoftwareData, ProgramNamesWithMarkupAreEncoded) {
  TSoftwareData s;
  s.AddProgram("A \"quoted\" & <odd> name\x07", "1", "msiexec /x{1} & rm");
  TStringList lines;
  WriteSoftwareElement(s, lines);
  EXPECT_EQ(lines[1],
            "<data name=\"A &quot;quoted&quot; &amp; &lt;odd&gt; name \" type=\"string\">msiexec /x{1} &amp; rm</data>");
}

TEST(PrintersData, KeyNamesPortsAndTheDefaultPrinter) {
  EXPECT_EQ(PrinterKeyName("\\\\SERVER\\Laser 4"), ",,SERVER,Laser 4");
  EXPECT_EQ(PrinterKeyName("HP LaserJet"), "HP LaserJet");
  EXPECT_EQ(DeviceOfProfileEntry("HP LaserJet 4,HPPCL5MS,LPT1:"), "HP LaserJet 4");
  EXPECT_EQ(DeviceOfProfileEntry(""), "");

  struct PortCase {
    const char* text;
    std::vector<std::string> ports;
  } portCases[] = {
      {"LPT1:", {"LPT1:"}},
      {"LPT1:, COM2:", {"LPT1:", "COM2:"}},
      {"", {""}},
      {",FILE:", {"FILE:"}},
      {"LPT1:,,", {"LPT1:"}},
  };
  for (const auto& c : portCases) {
    TStringList ports;
    SplitPorts(c.text, ports);
    EXPECT_EQ(ToVector(ports), c.ports) << c.text;
  }

  TStringList names;
  names.Add("HP LaserJet 4");
  names.Add("\\\\SERVER\\Queue");
  EXPECT_EQ(FindDefaultIndex(names, "\\\\server\\queue"), 1);
  EXPECT_EQ(FindDefaultIndex(names, "hp laserjet 4"), 0);
  EXPECT_EQ(FindDefaultIndex(names, "Fax"), -1);
  EXPECT_EQ(FindDefaultIndex(names, ""), -1);
}

TEST(PrintersData, PrintersElementMarksTheDefaultAndIsEmptyWithoutPrinters) {
  TPrintersData p;
  TStringList lines;
  WritePrintersElement(p, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{"<Printers classname=\"TPrinters\">",
                                                       "<data name=\"Count\" type=\"integer\">0</data>",
                                                       "</Printers>"}));
  p.Names.Add("HP LaserJet 4");
  p.Ports.Add("LPT1:");
  p.Names.Add("\\\\SERVER\\Q&A");
  p.Ports.Add("");
  p.DefaultIndex = 1;
  lines.Clear();
  WritePrintersElement(p, lines);
  EXPECT_EQ(ToVector(lines), (std::vector<std::string>{
                                 "<Printers classname=\"TPrinters\">",
                                 "<data name=\"Count\" type=\"integer\">2</data>",
                                 "<data name=\"HP LaserJet 4\" type=\"string\">LPT1:</data>",
                                 "<data name=\"\\\\SERVER\\Q&amp;A (Default)\" type=\"string\"></data>",
                                 "</Printers>",
                             }));
  p.DefaultIndex = -1;  // a default printer not among them: no line marked
  lines.Clear();
  WritePrintersElement(p, lines);
  for (const std::string& l : lines) EXPECT_EQ(l.find("(Default)"), std::string::npos) << l;
}

}  // namespace
