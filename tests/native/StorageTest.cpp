// Storage devices, pure part: real IDENTIFY sectors (tests/fixtures/ata) against their reference
// decodings, the request blocks as drivers read them, and answers that are short or inconsistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_StorageData.h"
#include "Qorvex_WinIOCTLData.h"
#include "ReportXml.h"

using namespace hxl;

namespace {

namespace fs = std::filesystem;

// When HXL_SOURCE_DIR is set, it names the source root. Otherwise the fixtures are found two
// directories above this file's own source path.
std::string FixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/ata";
  return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "ata").string();
}

// A file that cannot be opened gives an empty vector, which the callers' size assertions then
// catch.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "key: value" lines of a reference decoding (the value up to the end of the line).
std::map<std::string, std::string> ReadReference(const std::string& path) {
  // Each line is split at its first ": ", so values may hold further colons. A key seen twice
  // keeps its last value, and lines without ": " are ignored.
  std::map<std::string, std::string> r;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) r[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return r;
}

// Only names strictly longer than the suffix count, so a file named just ".identify.bin" is
// skipped. Sorting gives a stable order for the traces.
std::vector<std::string> Sectors() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(FixtureDir())) {
    const std::string n = e.path().filename().string();
    const std::string suffix = ".identify.bin";
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(n.substr(0, n.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The top byte is widened to 32 bits before the shift by 24, since a promoted int shifted into its
// sign bit is undefined. The lower three bytes fit in int shifts.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

// The count pins the fixture set, so a lost file fails here rather than silently testing fewer
// drives.
TEST(StorageIdentify, RealSectorsMatchTheirReferenceDecodings) {
  const std::vector<std::string> names = Sectors();
  ASSERT_EQ(names.size(), 19u) << FixtureDir();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> block = ReadBytes(FixtureDir() + "/" + name + ".identify.bin");
    auto ref = ReadReference(FixtureDir() + "/" + name + ".identify.txt");
    ASSERT_EQ(block.size(), 512u);
    TDriveInfo info;
    TDiskGeometry g;
    // Preset so that the check below proves the decoder leaves the media type to the caller.
    g.MediaType = 12;
    ASSERT_TRUE(DecodeIdentify(block.data(), block.size(), info, g));
    EXPECT_EQ(info.SerialNumber, ref["serial"]);
    EXPECT_EQ(info.Revision, ref["firmware"]);
    EXPECT_EQ(info.Model, ref["model"]);
    EXPECT_EQ(std::to_string(info.Capacity), ref["capacity_bytes (max of used sector count x 512)"]);
    // "16383/16/63": cylinders/heads/sectors of the default translation.
    unsigned cyl = 0, heads = 0, spt = 0;
    ASSERT_EQ(std::sscanf(ref["chs_default_cylinders_heads_sectors (words 1,3,6)"].c_str(), "%u/%u/%u", &cyl, &heads,
                          &spt),
              3);
    EXPECT_EQ(g.TracksPerCylinder, heads);
    EXPECT_EQ(g.SectorsPerTrack, spt);
    EXPECT_EQ(g.BytesPerSector, 512u);
    EXPECT_EQ(g.MediaType, 12u) << "media type is the caller's";
    const int64_t sectors = info.Capacity / 512;
    // Cylinders are sectors over heads times sectors per track, rounded to the nearest. With 16
    // heads and 63 sectors a cylinder is 1008 sectors, and 1512 sectors give (1512 + 504) / 1008 =
    // 2.
    EXPECT_EQ(g.Cylinders, (sectors + heads * spt / 2) / (heads * spt)) << "nearest whole cylinder";
  }
}

// The sector count comes from the 48-bit field when the drive has it: here 976773168 rather than
// the capped 268435455, while the logical size stays 512.
TEST(StorageIdentify, DrivesBeyond28BitAddressingAndOddWord5) {
  // 500 GB drive: the 28-bit count is capped at 0FFFFFFFh; its word 5 says 554 (an obsolete
  // unformatted sector length), which is no sector size.
  const std::vector<uint8_t> block = ReadBytes(FixtureDir() + "/SAMSUNG_HD501LJ--CR100-12.identify.bin");
  ASSERT_EQ(block.size(), 512u);
  TIdentifyFeatures f;
  ASSERT_TRUE(DecodeIdentifyFeatures(block.data(), block.size(), f));
  EXPECT_TRUE(f.LBA48);
  EXPECT_EQ(f.LBA28Sectors, 268435455u);
  EXPECT_EQ(f.LBA48Sectors, 976773168u);
  EXPECT_EQ(IdentifySectorCount(f), 976773168u);
  EXPECT_EQ(f.LogicalSectorSize, 512u);
  EXPECT_TRUE(f.SMART);
}

// put writes a 16-bit word low byte first at byte offset 2 × word.
TEST(StorageIdentify, StatedLogicalSectorSize) {
  std::vector<uint8_t> block(512, 0);
  auto put = [&](size_t word, uint16_t v) {
    block[word * 2] = static_cast<uint8_t>(v);
    block[word * 2 + 1] = static_cast<uint8_t>(v >> 8);
  };
  put(3, 16);
  put(6, 63);
  put(60, 1000);
  put(106, 0x5000);  // valid, logical sector size stated
  put(117, 2048);    // words: 4096 bytes
  TDriveInfo info;
  TDiskGeometry g;
  ASSERT_TRUE(DecodeIdentify(block.data(), block.size(), info, g));
  EXPECT_EQ(g.BytesPerSector, 4096u);
  // The 1000 sectors from word 60 times 4096 bytes give 4096000.
  EXPECT_EQ(info.Capacity, 4096000);
  put(106, 0x1000);  // bit 14 clear: the word means nothing
  ASSERT_TRUE(DecodeIdentify(block.data(), block.size(), info, g));
  EXPECT_EQ(g.BytesPerSector, 512u);
  put(3, 0);  // no heads: no cylinders, and nothing divides by zero
  ASSERT_TRUE(DecodeIdentify(block.data(), block.size(), info, g));
  EXPECT_EQ(g.Cylinders, 0);
  EXPECT_EQ(g.TracksPerCylinder, 0u);
}

// Each decoder refuses an answer one byte short of its full size and changes nothing, so callers
// keep their prior values on failure.
TEST(StorageIdentify, ShortBlocksLeaveOutputsAlone) {
  const std::vector<uint8_t> block(511, 0x41);
  TDriveInfo info;
  info.Model = "kept";
  TDiskGeometry g;
  g.Cylinders = 7;
  EXPECT_FALSE(DecodeIdentify(block.data(), block.size(), info, g));
  EXPECT_FALSE(DecodeIdentify(nullptr, 512, info, g));
  EXPECT_EQ(info.Model, "kept");
  EXPECT_EQ(g.Cylinders, 7);
  // SENDCMDOUTPARAMS header plus a block cut short.
  std::vector<uint8_t> answer(kSmartIdentifyAnswerSize, 0);
  EXPECT_FALSE(DecodeSmartIdentifyAnswer(answer.data(), answer.size() - 1, info, g));
  EXPECT_TRUE(DecodeSmartIdentifyAnswer(answer.data(), answer.size(), info, g));
  std::vector<uint8_t> miniport(kMiniportIdentifySize, 0);
  // 28 + 16 + 511 is one byte short of the header, 16 further bytes and a whole 512-byte block.
  EXPECT_FALSE(DecodeMiniportIdentifyAnswer(miniport.data(), 28 + 16 + 511, info, g));
  EXPECT_FALSE(DecodeMiniportIdentifyAnswer(miniport.data(), 10, info, g));
  EXPECT_TRUE(DecodeMiniportIdentifyAnswer(miniport.data(), miniport.size(), info, g));
  // Preset to 9, so the check below shows that a 23-byte version answer leaves it untouched.
  uint8_t map = 9;
  EXPECT_FALSE(DecodeSmartVersion(answer.data(), 23, map));
  EXPECT_EQ(map, 9);
}

// Each pair of bytes is swapped, blanks are trimmed at both ends, and a zero byte ends the text: "
// AB" becomes "  BA" and then "BA".
TEST(StorageIdentify, StringsSwappedPerWordAndCutAtZero) {
  struct Case {
    std::string raw;
    std::string text;
  } cases[] = {
      {"TS234001 A  ", "ST320410A"},  // "ST320410A" and its padding, pairs swapped
      {std::string(".2.990\0\0", 8), "2.9.09"},
      {"  AB", "BA"},
      {std::string("\0\0\0\0", 4), ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b(c.raw.begin(), c.raw.end());
    EXPECT_EQ(IdentifyString(b.data(), 0, b.size()), c.text) << c.raw;
  }
  uint8_t odd[3] = {1, 2, 3};
  SwapWordBytes(odd, 3);
  EXPECT_EQ(odd[0], 2);
  EXPECT_EQ(odd[1], 1);
  EXPECT_EQ(odd[2], 3) << "an odd last byte has no partner";
}

// The command block starts with the 32-bit buffer size 512. Then come eight register bytes, with
// the drive-head value passed in at the sixth, and the drive number sits at byte 12.
TEST(StorageRequests, IdentifyCommandAndMiniportBlock) {
  const TSendCmdInParams slave = IdentifyCommand(3, 0xB0);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&slave);
  EXPECT_EQ(Le32(p), 512u);
  const uint8_t regs[8] = {0, 1, 1, 0, 0, 0xB0, 0xEC, 0};
  EXPECT_EQ(std::memcmp(p + 4, regs, 8), 0);
  EXPECT_EQ(p[12], 3);

  // 572 bytes in all: a 28-byte header whose length field at offset 24 gives the 544 bytes that
  // follow. Behind it comes a command layout with buffer size 512 and drive number 1 at 28 + 12.
  const std::vector<uint8_t> b = BuildMiniportIdentifyRequest(1);
  ASSERT_EQ(b.size(), 572u);
  EXPECT_EQ(Le32(&b[0]), 28u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4]), 8), "SCSIDISK");
  EXPECT_EQ(Le32(&b[12]), 2u);
  EXPECT_EQ(Le32(&b[16]), 0x1B0501u);
  EXPECT_EQ(Le32(&b[24]), 544u);
  EXPECT_EQ(Le32(&b[28]), 512u);
  EXPECT_EQ(b[28 + 4 + 5], 0xA0);
  EXPECT_EQ(b[28 + 4 + 6], 0xEC);
  EXPECT_EQ(b[28 + 12], 1);
}

// The pass-through header grows with pointer size, 56 bytes on 64-bit builds and 44 on 32-bit, so
// the sense and data offsets follow from it. The 24-byte sense area takes 32 bytes before the
// data.
TEST(StorageRequests, InquiryPassThroughBlockForThisPointerSize) {
  const std::vector<uint8_t> b = BuildSerialInquiryRequest();
  TScsiPassThrough spt;
  std::memcpy(&spt, b.data(), sizeof spt);
  const size_t sptSize = sizeof(void*) == 8 ? 56 : 44;
  EXPECT_EQ(spt.Length, sptSize);
  EXPECT_EQ(spt.CdbLength, 6);
  EXPECT_EQ(spt.SenseInfoLength, 24);
  EXPECT_EQ(spt.DataIn, 1);
  EXPECT_EQ(spt.DataTransferLength, 192u);
  EXPECT_EQ(spt.TimeOutValue, 2u);
  EXPECT_EQ(spt.SenseInfoOffset, sptSize);
  EXPECT_EQ(spt.DataBufferOffset, sptSize + 32) << "data after the sense area, never over the header";
  // The six-byte command asks for 192 bytes in its fifth byte, matching DataTransferLength.
  const uint8_t cdb[6] = {0x12, 0x01, 0x80, 0x00, 192, 0x00};
  EXPECT_EQ(std::memcmp(spt.Cdb, cdb, 6), 0);
  // The buffer must reach the end of the data area the header points into.
  EXPECT_GE(b.size(), spt.DataBufferOffset + spt.DataTransferLength);
}

// Each control code carries the access the handle needs: none for geometry, 1 for the layout and
// version calls, 3 for the data and pass-through calls.
TEST(StorageRequests, AccessEachRequestNeeds) {
  EXPECT_EQ(RequiredAccess(IOCTL_DISK_GET_DRIVE_GEOMETRY_CODE), 0u);
  EXPECT_EQ(RequiredAccess(IOCTL_DISK_GET_DRIVE_LAYOUT_CODE), 1u);
  EXPECT_EQ(RequiredAccess(SMART_GET_VERSION_CODE), 1u);
  EXPECT_EQ(RequiredAccess(SMART_RCV_DRIVE_DATA_CODE), 3u);
  EXPECT_EQ(RequiredAccess(IOCTL_SCSI_PASS_THROUGH_CODE), 3u);
  EXPECT_EQ(RequiredAccess(IOCTL_SCSI_MINIPORT_CODE), 3u);
}

namespace {

// A pass-through answer whose data area holds `data`, with `returned` bytes in all.
std::vector<uint8_t> InquiryAnswer(const std::vector<uint8_t>& data, size_t returned, uint32_t transferred = 192) {
  // The request block serves as a fake answer. The page goes into its data area, the transferred
  // length is rewritten through a copy of the header, and the vector is cut to the byte count the
  // driver reported.
  std::vector<uint8_t> b = BuildSerialInquiryRequest();
  std::copy(data.begin(), data.end(), b.begin() + kPassThroughDataOffset);
  TScsiPassThrough spt;
  std::memcpy(&spt, b.data(), sizeof spt);
  spt.DataTransferLength = transferred;
  std::memcpy(b.data(), &spt, sizeof spt);
  b.resize(returned);
  return b;
}

// A four-byte page header with the page code 0x80 in byte 1 and the text length in byte 3. A
// single byte holds that length, so texts here stay short.
std::vector<uint8_t> SerialPage(const std::string& text) {
  std::vector<uint8_t> d = {0x05, 0x80, 0x00, static_cast<uint8_t>(text.size())};
  d.insert(d.end(), text.begin(), text.end());
  return d;
}

}  // namespace

// As the cases show, runs of two or more blanks split the page text. One field is the serial, two
// are model and revision, three are model, serial and revision, and outer blanks are trimmed.
TEST(StorageInquiry, SerialPageTexts) {
  struct Case {
    std::string raw, model, serial, revision;
  } cases[] = {
      {"  WD-WMAKE1234567 ", "", "WD-WMAKE1234567", ""},  // a bare unit serial number
      {"HL-DT-ST DVD-RAM  K1234567  1.00", "HL-DT-ST DVD-RAM", "K1234567", "1.00"},
      {"MODEL X  SERIAL", "MODEL X", "", "SERIAL"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> page = SerialPage(c.raw);
    const std::vector<uint8_t> b = InquiryAnswer(page, kPassThroughDataOffset + page.size());
    TDriveInfo info;
    ASSERT_TRUE(DecodeSerialInquiry(b.data(), b.size(), info)) << c.raw;
    EXPECT_EQ(info.Model, c.model) << c.raw;
    EXPECT_EQ(info.SerialNumber, c.serial) << c.raw;
    EXPECT_EQ(info.Revision, c.revision) << c.raw;
  }
}

TEST(StorageInquiry, UntrustedAnswers) {
  TDriveInfo info;
  info.Model = "kept";
  std::vector<uint8_t> page = SerialPage("ABCDEFGH");
  // Stated length past what came back, past what the driver says it transferred, wrong page, no
  // data at all.
  std::vector<uint8_t> b = InquiryAnswer(page, kPassThroughDataOffset + page.size() - 1);
  EXPECT_FALSE(DecodeSerialInquiry(b.data(), b.size(), info));
  // A transferred length of 6 falls short of the 4 header bytes plus the 8 text bytes the page
  // claims.
  b = InquiryAnswer(page, kPassThroughDataOffset + page.size(), 6);
  EXPECT_FALSE(DecodeSerialInquiry(b.data(), b.size(), info));
  // Only page code 0x80 is taken as the serial page.
  page[1] = 0x83;
  b = InquiryAnswer(page, kPassThroughDataOffset + page.size());
  EXPECT_FALSE(DecodeSerialInquiry(b.data(), b.size(), info));
  b = InquiryAnswer({}, kPassThroughDataOffset);
  EXPECT_FALSE(DecodeSerialInquiry(b.data(), b.size(), info));
  EXPECT_EQ(info.Model, "kept");
  // A text padded with zero bytes ends at the first one.
  page = SerialPage(std::string("S123\0\0\0\0", 8));
  b = InquiryAnswer(page, kPassThroughDataOffset + page.size());
  ASSERT_TRUE(DecodeSerialInquiry(b.data(), b.size(), info));
  EXPECT_EQ(info.SerialNumber, "S123");
}

namespace {

// The count is written as the 32-bit field at offset 0 whatever number of entries follows, so an
// answer can claim more than it holds. Entries are 32 bytes each, from offset 8.
std::vector<uint8_t> Layout(uint32_t count, const std::vector<TPartitionInformation>& entries) {
  std::vector<uint8_t> b(kDriveLayoutHeaderSize + entries.size() * 32, 0);
  std::memcpy(b.data(), &count, 4);
  for (size_t i = 0; i < entries.size(); ++i) std::memcpy(&b[8 + 32 * i], &entries[i], 32);
  return b;
}

// The length is given in MB and turned into bytes. The recognized flag follows the classifier, so
// each entry is consistent with its type.
TPartitionInformation Part(uint8_t type, uint32_t number, int64_t lengthMB) {
  TPartitionInformation p;
  p.PartitionType = type;
  p.PartitionNumber = number;
  p.PartitionLength = lengthMB * 1024 * 1024;
  p.StartingOffset = 32256;
  p.HiddenSectors = 63;
  p.RecognizedPartition = IsRecognizedPartition(type);
  return p;
}

}  // namespace

// The three empty slots are dropped, leaving 6 of 9, and each entry keeps its slot in the table
// (the last came from slot 8). Containers are titled Extended with no file-system name, other
// entries in the first four slots Primary and later ones Logical.
TEST(StorageLayout, EntriesInTableOrderWithoutEmptyOnes) {
  // MBR: FAT32, NTFS, empty, extended; first EBR: a logical FAT16 (LBA) and the next link; second
  // EBR: a logical NTFS.
  const std::vector<TPartitionInformation> parts = {Part(0x0C, 1, 4000), Part(0x07, 2, 8000), Part(0, 0, 0),
                                                    Part(0x0F, 0, 30000), Part(0x0E, 3, 2000), Part(0x05, 0, 9000),
                                                    Part(0, 0, 0),        Part(0, 0, 0),       Part(0x07, 4, 9000)};
  const std::vector<uint8_t> b = Layout(static_cast<uint32_t>(parts.size()), parts);
  TDiskLayout layout;
  ASSERT_TRUE(DecodeDriveLayout(b.data(), b.size(), layout));
  ASSERT_EQ(layout.size(), 6u);
  const char* const titles[] = {"Primary / FAT32 - 4000 MB", "Primary / NTFS - 8000 MB",
                                "Extended / Unknown - 30000 MB", "Logical / FAT16 - 2000 MB",
                                "Extended / Unknown - 9000 MB", "Logical / NTFS - 9000 MB"};
  for (size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(PartitionTitle(layout[i]), titles[i]) << i;
  EXPECT_EQ(layout[5].TableIndex, 8u);
}

// A count of 1000 is cut to the entries the answer holds: one byte short of two entries leaves one
// whole entry.
TEST(StorageLayout, CountBeyondTheAnswerIsCut) {
  const std::vector<uint8_t> b = Layout(1000, {Part(0x07, 1, 10), Part(0x0B, 2, 20)});
  TDiskLayout layout;
  ASSERT_TRUE(DecodeDriveLayout(b.data(), b.size() - 1, layout));
  ASSERT_EQ(layout.size(), 1u);
  layout.push_back(layout[0]);
  // Seven bytes cannot hold the header, so decoding fails and leaves the list as it was.
  EXPECT_FALSE(DecodeDriveLayout(b.data(), 7, layout));
  EXPECT_EQ(layout.size(), 2u) << "untouched";
}

// FT types are recognized but have no file-system name. Container types are neither recognized nor
// named.
TEST(StorageLayout, Classification) {
  struct Case {
    uint8_t type;
    bool container, recognized, ft;
    const char* system;
  } cases[] = {
      {0x01, false, true, false, "FAT12"},   {0x04, false, true, false, "FAT16"},
      {0x05, true, false, false, "Unknown"}, {0x06, false, true, false, "FAT16"},
      {0x07, false, true, false, "NTFS"},    {0x0B, false, true, false, "FAT32"},
      {0x0C, false, true, false, "FAT32"},   {0x0E, false, true, false, "FAT16"},
      {0x0F, true, false, false, "Unknown"}, {0x63, false, false, false, "Unix"},
      {0x83, false, false, false, "Unknown"}, {0x87, false, true, true, "Unknown"},
      {0xC7, false, true, true, "Unknown"},  {0x81, false, true, true, "Unknown"},
      {0x85, false, false, false, "Unknown"}, {0x02, false, false, false, "Xenix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(IsContainerPartition(c.type), c.container);
    EXPECT_EQ(IsRecognizedPartition(c.type), c.recognized);
    EXPECT_EQ(IsFTPartition(c.type), c.ft);
    EXPECT_EQ(GetPartitionSystemStr(c.type), c.system);
  }
  // An FT type is reported as FT only in the first four slots. From slot 4 on, the entry is
  // Logical.
  TPartitionEntry e;
  e.Info.PartitionType = 0x87;
  EXPECT_EQ(GetPartitionKindStr(e), "FT");
  e.TableIndex = 4;
  EXPECT_EQ(GetPartitionKindStr(e), "Logical");
  e.Info.PartitionType = 0x07;
  e.Info.PartitionNumber = 2;
  e.TableIndex = 1;
  EXPECT_EQ(GetPartitionKindStr(e), "Primary") << "the second primary partition";
}

// Values past the table give an empty string, while 12 + 128 reads like 12.
TEST(StorageTables, MediaTypes) {
  EXPECT_EQ(GetDeviceMediaTypeStr(0), "<unknown>");
  EXPECT_EQ(GetDeviceMediaTypeStr(1), "5.25\": 1.2MB:  512 bytes/sector");
  EXPECT_EQ(GetDeviceMediaTypeStr(5), "3.5\": 720KB:  512 bytes/sector");
  EXPECT_EQ(GetDeviceMediaTypeStr(11), "Removable media");
  EXPECT_EQ(GetDeviceMediaTypeStr(12), "Fixed disk");
  EXPECT_EQ(GetDeviceMediaTypeStr(12 + 128), "Fixed disk");
  EXPECT_EQ(GetDeviceMediaTypeStr(25), "3.5\": 32Mb Floppy");
  EXPECT_EQ(GetDeviceMediaTypeStr(26), "");
  EXPECT_EQ(GetDeviceMediaTypeStr(0x20), "");
}

// A geometry answer must be at least 24 bytes, and a shorter one fails and leaves g alone. 60801 ×
// 255 × 63 × 512 gives 500105249280 bytes.
TEST(StorageGeometry, AnswersAndCapacity) {
  TDiskGeometry g;
  g.Cylinders = 9;
  uint8_t answer[24] = {};
  EXPECT_FALSE(DecodeGeometry(answer, 23, g));
  EXPECT_EQ(g.Cylinders, 9);
  const TDiskGeometry real{60801, 12, 255, 63, 512};
  std::memcpy(answer, &real, 24);
  ASSERT_TRUE(DecodeGeometry(answer, 24, g));
  EXPECT_EQ(GeometryCapacity(g), 500105249280);
  // A product that would overflow gives 0, as does a negative cylinder count.
  g.Cylinders = INT64_MAX / 2;
  EXPECT_EQ(GeometryCapacity(g), 0) << "no overflow";
  g.Cylinders = -1;
  EXPECT_EQ(GeometryCapacity(g), 0);
}

// 30401 × 255 × 63 × 512 is 250056737280 bytes, or 238472 whole MB. The disk name is the media
// type name, the model and that size. The serial's "<&>" checks escaping, and the revision's
// control byte comes back as a blank.
TEST(StorageReport, DevicesAndPartitions) {
  TDeviceInfoArray devices(2);
  devices[0].Model = "WDC WD2500JB-00REA0";
  devices[0].SerialNumber = "WD-WMAEH1<&>";
  devices[0].Revision = std::string("20.00K20\x01", 9);
  devices[0].Geometry = {30401, 12, 255, 63, 512};
  devices[0].Capacity = GeometryCapacity(devices[0].Geometry);
  TPartitionEntry e;
  e.Info = Part(0x07, 1, 238472);
  e.Info.BootIndicator = 1;
  devices[0].Layout.push_back(e);
  devices[1].Model = "HL-DT-ST";
  devices[1].Geometry.MediaType = 11;
  TStringList lines;
  WriteStorageLines(devices, lines);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  const pugi::xml_node storage = doc.document_element().child("Storage");
  ASSERT_TRUE(storage);
  EXPECT_STREQ(storage.attribute("classname").value(), "TStorage");
  const pugi::xml_node disk = storage.first_child();
  EXPECT_STREQ(disk.attribute("name").value(), "Fixed disk WDC WD2500JB-00REA0 - 238472 MB");
  EXPECT_STREQ(disk.find_child_by_attribute("data", "name", "SerialNumber").text().get(), "WD-WMAEH1<&>");
  EXPECT_STREQ(disk.find_child_by_attribute("data", "name", "RevisionNumber").text().get(), "20.00K20 ");
  EXPECT_STREQ(disk.find_child_by_attribute("data", "name", "CylinderCount").text().get(), "30401");
  EXPECT_STREQ(disk.find_child_by_attribute("data", "name", "Capacity").attribute("unit").value(), "B");
  const pugi::xml_node part = disk.child("section");
  EXPECT_STREQ(part.attribute("name").value(), "Primary / NTFS - 238472 MB");
  // The PartitionNumber element holds the partition kind, not a number.
  EXPECT_STREQ(part.find_child_by_attribute("data", "name", "PartitionNumber").text().get(), "Primary");
  EXPECT_STREQ(part.find_child_by_attribute("data", "name", "PartitionType").text().get(), "NTFS");
  EXPECT_STREQ(part.find_child_by_attribute("data", "name", "BootIndicator").text().get(), "1");
  const pugi::xml_node optical = disk.next_sibling("section");
  EXPECT_STREQ(optical.attribute("name").value(), "Removable media HL-DT-ST - 0 MB");
  EXPECT_FALSE(optical.child("section")) << "no partitions";

  // Without devices, only the opening and closing lines are written.
  TStringList empty;
  WriteStorageLines({}, empty);
  ASSERT_EQ(empty.Count(), 2);
  EXPECT_EQ(empty[0], "<Storage classname=\"TStorage\">");
  EXPECT_EQ(empty[1], "</Storage>");
}
