// Logical disks, pure part: drive letters, drive types, volume serials and flags, and the Disk
// element for drives with and without media.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_DiskData.h"
#include "ReportXml.h"

using namespace hxl;

TEST(DiskLetters, FromRootStrings) {
  struct Case {
    std::string strings;
    std::string letters;
  } cases[] = {
      {std::string("A:\\\0C:\\\0d:\\\0Z:\\\0\0", 17), "ACDZ"},
      {std::string("\0\0", 2), ""},
      {std::string("c:\\\0", 4), "C"},          // the final empty string is missing
      {std::string("1:\\\0E:\\\0\0", 9), "E"},  // no letter, no drive
  };
  for (const Case& c : cases) EXPECT_EQ(LettersFromDriveStrings(c.strings.data(), c.strings.size()), c.letters);
}

TEST(DiskTypes, CodesAndTexts) {
  const char* const texts[] = {"<unknown>", "<not exists>", "Removable", "Fixed", "Remote", "CDROM", "RAM"};
  for (uint32_t code = 0; code <= 6; ++code) EXPECT_EQ(GetMediaTypeStr(MediaTypeFromDriveType(code)), texts[code]);
  EXPECT_EQ(MediaTypeFromDriveType(7), dtUnknown);
  EXPECT_EQ(MediaTypeFromDriveType(0xFFFFFFFF), dtUnknown);
  EXPECT_EQ(DiskSignOf("C:\\WINDOWS"), "C:");
  EXPECT_EQ(DiskSignOf("C"), "C");
}

TEST(DiskVolume, SerialText) {
  EXPECT_EQ(FormatVolumeSerial(0x1A2B3C4D), "1A2B-3C4D");
  EXPECT_EQ(FormatVolumeSerial(0x0000ABCD), "0000-ABCD");
  EXPECT_EQ(FormatVolumeSerial(0), "0000-0000");
  EXPECT_EQ(FormatVolumeSerial(0xFFFFFFFF), "FFFF-FFFF");
}

TEST(DiskVolume, FlagsOfRealFileSystems) {
  struct Case {
    const char* fs;
    uint32_t flags, maxComponent;
    std::vector<TFileFlag> set;
  } cases[] = {
      // NTFS of XP: case flags, Unicode, ACLs, compression, quotas, sparse, reparse, object IDs, EFS.
      {"NTFS", 0x000700FF, 255,
       {fsCaseIsPreserved, fsCaseSensitive, fsUnicodeStoredOnDisk, fsPersistentAcls, fsFileCompression,
        fsLongFileNames, fsEncryptedFileSystemSupport, fsObjectIDsSupport, fsReparsePointsSupport,
        fsSparseFilesSupport, fsDiskQuotasSupport}},
      {"FAT32", 0x00000006, 255, {fsCaseIsPreserved, fsUnicodeStoredOnDisk, fsLongFileNames}},
      {"FAT (8.3)", 0x00000002, 12, {fsCaseIsPreserved}},
      {"odd", 0x00008000, 254, {fsVolumeIsCompressed}},
  };
  for (const Case& c : cases) {
    TFileFlags expected = 0;
    for (TFileFlag f : c.set) expected = static_cast<TFileFlags>(expected | 1u << f);
    EXPECT_EQ(FileFlagsFromVolume(c.flags, c.maxComponent), expected) << c.fs;
  }
}

TEST(DiskVolume, FlagTextLines) {
  TStringList lines;
  lines.Add("kept");
  GetFileFlagsText(static_cast<TFileFlags>(1u << fsCaseIsPreserved | 1u << fsDiskQuotasSupport), lines);
  ASSERT_EQ(lines.Count(), 13);
  EXPECT_EQ(lines[0], "kept");
  EXPECT_EQ(lines[1], "Case Is Preserved=1");
  EXPECT_EQ(lines[2], "Case Sensitive=0");
  EXPECT_EQ(lines[3], "Unicode stored On Disk=0");
  EXPECT_EQ(lines[7], "Long Filenames=0");
  EXPECT_EQ(lines[12], "Disk Quotas Support=1");
}

TEST(DiskVolume, ClusterBytes) {
  EXPECT_EQ(ClusterBytes(65535, 64, 512), 2147450880);  // beyond 32 bits of bytes
  EXPECT_EQ(ClusterBytes(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), INT64_MAX);
  EXPECT_EQ(ClusterBytes(5, 0, 512), 0);
}

TEST(DiskReport, DrivesWithAndWithoutMedia) {
  std::vector<TDiskSection> drives(2);
  drives[0].Letter = 'A';
  drives[0].Info.MediaType = dtRemovable;
  drives[0].UNC = "A:\\";
  drives[1].Letter = 'C';
  TDiskInfo& c = drives[1].Info;
  c.MediaType = dtFixed;
  c.VolumeLabel = "SYS<&>";
  c.FileSystem = "NTFS";
  c.SerialNumber = FormatVolumeSerial(0xABCD);
  c.Capacity = 80026361856;
  c.FreeSpace = 1234567890123;
  c.BytesPerSector = 512;
  c.SectorsPerCluster = 8;
  c.FreeClusters = 10;
  c.TotalClusters = 20;
  c.FileFlags = FileFlagsFromVolume(0x000700FF, 255);
  drives[1].UNC = "C:\\Documents and Settings";
  TStringList lines;
  WriteDiskLines("AC", drives, lines);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  const pugi::xml_node disk = doc.document_element().child("Disk");
  EXPECT_STREQ(disk.attribute("classname").value(), "TDisk");
  EXPECT_STREQ(disk.find_child_by_attribute("data", "name", "AvailableLogicalDisks").text().get(), "AC");
  const pugi::xml_node a = disk.find_child_by_attribute("section", "name", "Disk_A");
  ASSERT_TRUE(a);
  EXPECT_STREQ(a.find_child_by_attribute("data", "name", "Type").text().get(), "Removable");
  EXPECT_STREQ(a.find_child_by_attribute("data", "name", "Capacity").text().get(), "0");
  EXPECT_STREQ(a.find_child_by_attribute("data", "name", "VolumeLabel").text().get(), "");
  for (const pugi::xml_node f : a.child("section").children("data")) EXPECT_STREQ(f.text().get(), "0");
  const pugi::xml_node cs = disk.find_child_by_attribute("section", "name", "Disk_C");
  EXPECT_STREQ(cs.find_child_by_attribute("data", "name", "VolumeLabel").text().get(), "SYS<&>");
  EXPECT_STREQ(cs.find_child_by_attribute("data", "name", "SerialNumber").text().get(), "0000-ABCD");
  EXPECT_STREQ(cs.find_child_by_attribute("data", "name", "FreeSpace").text().get(), "1234567890123");
  EXPECT_STREQ(cs.find_child_by_attribute("data", "name", "FreeSpace").attribute("unit").value(), "B");
  const pugi::xml_node flags = cs.child("section");
  EXPECT_STREQ(flags.attribute("name").value(), "Flags");
  int n = 0;
  for (const pugi::xml_node f : flags.children("data")) {
    ++n;
    EXPECT_STREQ(f.attribute("type").value(), "boolean");
  }
  EXPECT_EQ(n, 12);
  EXPECT_STREQ(flags.find_child_by_attribute("data", "name", "ObjectODsSupport").text().get(), "1");

  // The unknown type's text is written encoded.
  drives.resize(1);
  drives[0].Info.MediaType = dtUnknown;
  lines.Clear();
  WriteDiskLines("A", drives, lines);
  bool found = false;
  for (const std::string& l : lines) found = found || l == "<data name=\"Type\" type=\"string\">&lt;unknown&gt;</data>";
  EXPECT_TRUE(found) << hxltest::Lines(lines);
}

TEST(DiskReport, NoLetters) {
  TStringList lines;
  WriteDiskLines("", {}, lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[1], "<data name=\"AvailableLogicalDisks\" type=\"string\"></data>");
}
