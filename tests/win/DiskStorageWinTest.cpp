// Logical disks and storage devices under Wine. The drive tests need a prefix whose drive letters
// tests/wine/disk.sh maps (a temporary folder, a missing folder) and the figures Linux gives for
// those folders; they run only when HXL_DISK_FIXTURES is set. The storage tests run anywhere:
// where physical drives cannot be opened, the list is empty, at once and without an error box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HXL_Console.h"
#include "HXL_Disk.h"
#include "HXL_Storage.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int64_t EnvNumber(const char* name) { return std::strtoll(Env(name).c_str(), nullptr, 10); }

class DiskWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Env("HXL_DISK_FIXTURES").empty()) GTEST_SKIP() << "needs mapped drives: run by tests/wine/disk.sh";
  }
};

// Capacity and free space of a drive against what Linux says of the folder it maps: the capacity
// exactly up to a block, free space within 1% of the capacity (other programs write meanwhile).
void ExpectFiguresOf(const std::string& letter, const char* totalVar, const char* freeVar) {
  SCOPED_TRACE(letter);
  const TDiskInfo info = GetDiskInfo(letter + ":");
  const int64_t total = EnvNumber(totalVar), free = EnvNumber(freeVar);
  ASSERT_GT(total, 0) << totalVar;
  EXPECT_EQ(info.Sign, letter + ":");
  EXPECT_EQ(info.MediaType, dtFixed);
  EXPECT_NEAR(static_cast<double>(info.Capacity), static_cast<double>(total), 65536.0);
  EXPECT_NEAR(static_cast<double>(info.FreeSpace), static_cast<double>(free), total / 100.0);
  EXPECT_GT(info.BytesPerSector, 0u);
  EXPECT_GT(info.SectorsPerCluster, 0u);
  EXPECT_GE(info.TotalClusters, info.FreeClusters);
  EXPECT_FALSE(info.FileSystem.empty());
  EXPECT_EQ(info.SerialNumber.size(), 9u);
}

}  // namespace

TEST_F(DiskWine, MappedDrivesAreListed) {
  TDisk disk;
  disk.GetInfo();
  const std::string letters = disk.AvailableDisks();
  for (const std::string& l : {std::string("C"), std::string("Z"), Env("HXL_DISK_TEMP_LETTER")})
    EXPECT_NE(letters.find(l), std::string::npos) << l << " in " << letters;
  for (char c : letters) EXPECT_TRUE(c >= 'A' && c <= 'Z') << letters;
}

TEST_F(DiskWine, FiguresMatchLinux) {
  ExpectFiguresOf("C", "HXL_DISK_C_TOTAL", "HXL_DISK_C_FREE");
  ExpectFiguresOf(Env("HXL_DISK_TEMP_LETTER"), "HXL_DISK_TEMP_TOTAL", "HXL_DISK_TEMP_FREE");
}

TEST_F(DiskWine, DriveWithoutMediaAnswersAtOnceAndRestoresTheErrorMode) {
  const std::string missing = Env("HXL_DISK_MISSING_LETTER") + ":";
  const UINT before = SEM_NOGPFAULTERRORBOX;
  const UINT saved = SetErrorMode(before);
  const DWORD start = GetTickCount();
  EXPECT_FALSE(GetMediaPresent(missing));
  const TDiskInfo info = GetDiskInfo(missing);
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(SetErrorMode(saved), before) << "the caller's error mode is back";
  EXPECT_EQ(info.Capacity, 0);
  EXPECT_EQ(info.FreeSpace, 0);
  EXPECT_EQ(info.TotalClusters, 0u);
  EXPECT_EQ(info.FileFlags, 0);
  EXPECT_TRUE(info.VolumeLabel.empty());
  EXPECT_TRUE(info.FileSystem.empty());
  EXPECT_TRUE(info.SerialNumber.empty());
}

TEST_F(DiskWine, ReportHasEveryDrive) {
  TDisk disk;
  disk.GetInfo();
  TStringList report;
  disk.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node element = doc.document_element().child("Disk");
  ASSERT_TRUE(element);
  EXPECT_EQ(element.find_child_by_attribute("data", "name", "AvailableLogicalDisks").text().get(),
            disk.AvailableDisks());
  int sections = 0;
  for (pugi::xml_node s : element.children("section")) {
    ++sections;
    EXPECT_STREQ(s.child("section").attribute("name").value(), "Flags");
  }
  EXPECT_EQ(sections, static_cast<int>(disk.AvailableDisks().size()));
  const std::string temp = "Disk_" + Env("HXL_DISK_TEMP_LETTER");
  const pugi::xml_node t = element.find_child_by_attribute("section", "name", temp.c_str());
  ASSERT_TRUE(t) << temp;
  EXPECT_STREQ(t.find_child_by_attribute("data", "name", "Type").text().get(), "Fixed");
  const std::string unc = t.find_child_by_attribute("data", "name", "UNC").text().get();
  EXPECT_EQ(unc.substr(0, 2), Env("HXL_DISK_TEMP_LETTER") + ":") << unc;
  // After the report the properties describe the last letter.
  EXPECT_EQ(disk.Drive(), disk.AvailableDisks().substr(disk.AvailableDisks().size() - 1) + ":");
}

TEST(StorageWine, NoOpenablePhysicalDrivesGiveAnEmptyElementQuickly) {
  TStorage storage;
  const DWORD start = GetTickCount();
  storage.GetInfo();
  EXPECT_LT(GetTickCount() - start, 5000u);
  TStringList lines;
  storage.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  const pugi::xml_node element = doc.document_element().child("Storage");
  ASSERT_TRUE(element);
  EXPECT_STREQ(element.attribute("classname").value(), "TStorage");
  int sections = 0;
  for (pugi::xml_node s : element.children("section")) {
    ++sections;
    (void)s;
  }
  EXPECT_EQ(sections, storage.GetDeviceCount());
  TDeviceInfo d;
  d.Model = "stale";
  storage.GetDevice(storage.GetDeviceCount(), d);
  EXPECT_TRUE(d.Model.empty()) << "zeroed for an invalid index";
  storage.GetDevice(-1, d);
  EXPECT_TRUE(d.Model.empty());
}

TEST(StorageWine, AggregateReportsStorageBeforeDisk) {
  THXL hxl((1u << iaStorage) | (1u << iaDisk));
  hxl.RefreshData();
  ASSERT_NE(hxl.Disk(), nullptr);
  EXPECT_EQ(hxl.Disk()->Drive(), GetWindowsFolder().substr(0, 2)) << "the Windows drive after gathering";
  TStringList report;
  hxl.Report(report);
  const std::string text = report.Text();
  const size_t storage = text.find("<Storage classname=\"TStorage\">");
  const size_t disk = text.find("<Disk classname=\"TDisk\">");
  ASSERT_NE(storage, std::string::npos);
  ASSERT_NE(disk, std::string::npos);
  EXPECT_LT(storage, disk);
}
