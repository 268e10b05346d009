// The SMBIOS reader under Wine, which has neither a physical-memory section nor a DOS box (it may
// hand out a firmware table of its own, built from the host's DMI values): gathering ends quickly;
// the DOS helper's files and its command run are checked with a batch file in their place.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_SMBIOS.h"
#include "WinTestMain.h"

using namespace hxl;

namespace {

TEST(SMBIOSUnderWine, NothingFoundQuickly) {
  TSMBIOS s;
  const DWORD t0 = GetTickCount();
  s.GetInfo(1);
  const DWORD elapsed = GetTickCount() - t0;
  EXPECT_LT(elapsed, 5000u);
  // Physical memory cannot be read: no section, and no DOS box in a 64-bit process.
  TDMA d;
  EXPECT_FALSE(d.ReadMemory(0xF0000, 65535));
  EXPECT_EQ(d.Size(), 0u);
  EXPECT_EQ(d.ReadByte(0xF0000), 0);

  TRawSMBIOS raw;
  if (ReadFirmwareSMBIOS(raw)) {
    // A Wine that builds tables of its own: they decode like any other.
    EXPECT_FALSE(s.Structures().empty());
    EXPECT_EQ(s.Version(), Format("%d.%d", raw.MajorVersion, raw.MinorVersion));
    return;
  }
  EXPECT_TRUE(s.Structures().empty());
  EXPECT_EQ(s.Version(), "");
  EXPECT_EQ(s.EntryPointAddress(), 0u);
  TStringList report;
  s.Report(report, false);
  EXPECT_EQ(report[0], "<SMBIOS classname=\"TSMBIOS\">");
  EXPECT_EQ(report[report.Count() - 1], "</SMBIOS>");
}

TEST(SMBIOSDumpHelper, ProgramFileIsNewOnly) {
  hxltest::TempFolder dir;
  const std::string program = dir.File("RomDump.com");
  ASSERT_TRUE(WriteDumpProgram(0xF0, program));
  HANDLE h = CreateFileA(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  uint8_t bytes[64];
  DWORD got = 0;
  ReadFile(h, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(h);
  ASSERT_EQ(got, DumpProgramSize);
  EXPECT_EQ(bytes[3], 0xF0);
  EXPECT_EQ(bytes[23], 0xF0);
  // A file already standing under the name is not written through, and stays.
  EXPECT_FALSE(WriteDumpProgram(0xE0, program));
  EXPECT_TRUE(hxltest::FileExists(program));
  EXPECT_FALSE(WriteDumpProgram(0xE8, dir.File("other.com")));
  EXPECT_FALSE(hxltest::FileExists(dir.File("other.com")));
}

TEST(SMBIOSDumpHelper, RunsThroughTheSystemInterpreter) {
  hxltest::TempFolder dir;
  const std::string sub = dir.File("with blanks");
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  const std::string script = sub + "\\say.cmd";
  const std::string output = sub + "\\out put.txt";
  ASSERT_TRUE(hxltest::WriteBytes(script, "@echo dumped\r\n"));
  // ComSpec names some other program: the interpreter comes from the system folder.
  char saved[MAX_PATH] = {0};
  const DWORD had = GetEnvironmentVariableA("ComSpec", saved, MAX_PATH);
  SetEnvironmentVariableA("ComSpec", (dir.Path() + "\\evil.exe").c_str());
  const bool ran = RunRedirected(script, output, 20000);
  SetEnvironmentVariableA("ComSpec", had ? saved : nullptr);
  ASSERT_TRUE(ran);
  HANDLE h = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char text[64] = {0};
  DWORD got = 0;
  ReadFile(h, text, sizeof text - 1, &got, nullptr);
  CloseHandle(h);
  EXPECT_EQ(std::string(text).substr(0, 6), "dumped");
  DeleteFileA(script.c_str());
  DeleteFileA(output.c_str());
  RemoveDirectoryA(sub.c_str());
}

TEST(SMBIOSDumpHelper, DumpFolderIsRemoved) {
  // Under Wine the DOS program cannot run: the dump fails, and its folder is gone afterwards.
  char temp[MAX_PATH + 1] = {0};
  GetTempPathA(MAX_PATH, temp);
  const std::string marker = std::string(temp) + "~RomDmp1";
  const bool existed = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::vector<uint8_t> segment;
  DumpSegment(0xF0, segment, 5000);
  if (!existed) {
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

}  // namespace
