// The report lines every recorded fixture gives (CPUID dumps through the dump writer, SMBIOS
// tables, EDID blocks, ATA identify sectors, the recorded USB tree), byte for byte against the
// files in tests/golden. The files were written by scripts/golden.sh from a tree whose report
// code was known good; a change of the report writers that changes any byte fails here.
//
// With HXL_GOLDEN_WRITE set to a folder the test writes the files there instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CPUFixtures.h"
#include "HXL_CPU.h"
#include "HXL_MachineData.h"
#include "HXL_MonitorData.h"
#include "HXL_StorageData.h"
#include "HXL_USBData.h"
#include "Qorvex_USBData.h"
#include "Qorvex_WinIOCTLData.h"
#include "ReportXml.h"
#include "USBRecorded.h"

using namespace hxl;
namespace fs = std::filesystem;

namespace {

std::string SourceDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return root;
  return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// The fixture files of a folder below tests/fixtures whose names end in `suffix` (all files but
// the reference decodings and notes when empty), sorted.
std::vector<std::string> FixtureFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(SourceDir() + "/tests/fixtures/" + folder)) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if (suffix.empty() ? (ext == ".txt" || ext == ".tsv" || ext == ".md")
                       : (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
      continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(const std::string& path) { return hxltest::ReadFileBytes(path); }

// One fixture's part of a golden file: its name, then its report lines or the writer's error.
void Append(std::string& golden, const std::string& name, bool ok, const TStringList& report, const std::string& error) {
  golden += "==== " + name + "\n";
  if (!ok) {
    golden += "error: " + error + "\n";
    return;
  }
  for (const std::string& line : report) golden += line + "\n";
}

// Compares `got` with tests/golden/<file> (or writes it, see above), naming the first line that differs.
void ExpectGolden(const std::string& file, const std::string& got) {
  if (const char* out = std::getenv("HXL_GOLDEN_WRITE")) {
    std::ofstream(std::string(out) + "/" + file, std::ios::binary) << got;
    return;
  }
  const std::string want = ReadAll(SourceDir() + "/tests/golden/" + file);
  ASSERT_FALSE(want.empty()) << file << " is missing";
  if (want == got) return;
  std::istringstream w(want), g(got);
  std::string wantLine, gotLine;
  for (size_t line = 1;; ++line) {
    const bool moreWant = static_cast<bool>(std::getline(w, wantLine)), moreGot = static_cast<bool>(std::getline(g, gotLine));
    if (!moreWant && !moreGot) break;
    if (moreWant != moreGot || wantLine != gotLine) {
      ADD_FAILURE() << file << " differs at line " << line << "\n  golden: " << (moreWant ? wantLine : "(end)")
                    << "\n     got: " << (moreGot ? gotLine : "(end)");
      return;
    }
  }
  ADD_FAILURE() << file << " differs in its line breaks";
}

}  // namespace

TEST(GoldenReport, ProcessorOfEveryCpuidDump) {
  std::string golden;
  for (const std::string& path : hxltest::ListCpuidFixtures()) {
    hxltest::CpuidFixture f;
    std::string error;
    ASSERT_TRUE(hxltest::LoadCpuidFixture(path, f, error)) << error;
    TStringList report;
    const bool ok = WriteCPUDumpReport(f.dumpText, 1000.0, report, error);
    Append(golden, path, ok, report, error);
  }
  ExpectGolden("cpuid.txt", golden);
}

TEST(GoldenReport, MachineOfEverySmbiosTable) {
  std::string golden;
  for (const std::string& name : FixtureFiles("smbios", ".bin")) {
    const std::string bytes = ReadAll(SourceDir() + "/tests/fixtures/smbios/" + name);
    TStringList report;
    std::string error;
    const bool ok = WriteMachineDumpReport(std::vector<uint8_t>(bytes.begin(), bytes.end()), report, error);
    Append(golden, name, ok, report, error);
  }
  ExpectGolden("smbios.txt", golden);
}

TEST(GoldenReport, MonitorOfEveryEdidBlock) {
  std::string golden;
  for (const std::string& name : FixtureFiles("edid", "")) {
    TStringList report;
    std::string error;
    const bool ok = WriteEDIDFileReport(ReadAll(SourceDir() + "/tests/fixtures/edid/" + name), report, error);
    Append(golden, name, ok, report, error);
  }
  ExpectGolden("edid.txt", golden);
}

TEST(GoldenReport, StorageOfEveryIdentifySector) {
  // All drives in one Storage element, as the collector writes them; each alone shows its partition-free section.
  TDeviceInfoArray devices;
  std::string names;
  for (const std::string& name : FixtureFiles("ata", ".identify.bin")) {
    const std::string bytes = ReadAll(SourceDir() + "/tests/fixtures/ata/" + name);
    TDriveInfo info;
    TDiskGeometry g;
    g.MediaType = 12;
    ASSERT_TRUE(DecodeIdentify(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info, g)) << name;
    TDeviceInfo d;
    d.SerialNumber = info.SerialNumber;
    d.Model = info.Model;
    d.Revision = info.Revision;
    d.Capacity = info.Capacity;
    d.Geometry = g;
    devices.push_back(d);
    names += name + " ";
  }
  TStringList report;
  WriteStorageLines(devices, report);
  std::string golden;
  Append(golden, names, true, report, "");
  ExpectGolden("ata.txt", golden);
}

TEST(GoldenReport, UsbOfTheRecordedTree) {
  hxltest::RecordedUSB usb = hxltest::HubTree();
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  TStringList report;
  WriteUSBLines(nodes, report);
  std::string golden;
  Append(golden, "HubTree", true, report, "");
  ExpectGolden("usb.txt", golden);
}
