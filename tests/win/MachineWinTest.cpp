// The machine collector on Windows: uptime from the 64-bit sources, lock keys from the thread's
// keyboard state, the report of the machine area (Machine, SMBIOS, BIOS).
//
// MachineFixture writes HKEY_LOCAL_MACHINE (BIOS texts, a device of the class "Computer") and runs
// only when HXL_MACHINE_FIXTURES is set: tests/wine/machine.sh runs it in a Wine prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_Machine.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

class MachineWin : public ::testing::Test {
 protected:
  void SetUp() override { InitRoutines(); }
};

using GetTickCount64Fn = ULONGLONG(WINAPI*)();

TEST_F(MachineWin, UptimeAndBootFromTheSystemsClock) {
  TMachine m;
  m.GetInfo(0);
  ASSERT_NE(m.UptimeSource(), usNone);
  if (auto tick64 = LoadedProc<GetTickCount64Fn>("kernel32.dll", "GetTickCount64")) {
    EXPECT_EQ(m.UptimeSource(), usTickCount64);
    EXPECT_NEAR(m.SystemUpTime(), static_cast<double>(tick64()) / 1000.0, 5.0);
  } else {
    EXPECT_EQ(m.UptimeSource(), IsNT ? usTimeOfDay : usTickCount);
  }
  EXPECT_GT(m.SystemUpTime(), 0.0);
  // Boot moment + uptime is now (local time), within a few seconds.
  SYSTEMTIME st;
  GetLocalTime(&st);
  TDateTime date = 0, time = 0;
  ASSERT_TRUE(TryEncodeDate(st.wYear, st.wMonth, st.wDay, date));
  ASSERT_TRUE(TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, time));
  EXPECT_NEAR((m.LastBoot() + m.SystemUpTime() / 86400.0 - (date + time)) * 86400.0, 0.0, 5.0);
  EXPECT_EQ(m.Name(), QueryMachineName());
  EXPECT_EQ(m.User(), QueryUserName());
}

TEST_F(MachineWin, NativeBootTimeAgreesWithItsOwnClock) {
  const TUptimeReadings r = ReadUptimeSources();
  EXPECT_TRUE(r.HasTickCount);
  if (!IsNT) return;
  ASSERT_TRUE(r.HasTimeOfDay);
  EXPECT_GT(r.BootTime, 0);
  EXPECT_GE(r.CurrentTime, r.BootTime);
  // The kernel's current time is the system time.
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const int64_t now = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_NEAR(static_cast<double>(now - r.CurrentTime) / 1e7, 0.0, 5.0);
}

TEST_F(MachineWin, LockKeysFromTheThreadsKeyboardState) {
  BYTE saved[256];
  ASSERT_TRUE(GetKeyboardState(saved));
  BYTE state[256];
  memcpy(state, saved, sizeof state);
  state[VK_CAPITAL] = 0x81;  // on, held down
  state[VK_NUMLOCK] = 0x01;
  state[VK_SCROLL] = 0x80;  // off, held down
  ASSERT_TRUE(SetKeyboardState(state));
  TMachine m;
  m.GetInfo(0);
  SetKeyboardState(saved);
  EXPECT_TRUE(m.CapsLock());
  EXPECT_TRUE(m.NumLock());
  EXPECT_FALSE(m.ScrollLock());
}

TEST_F(MachineWin, ReportHoldsMachineThenSMBIOSThenBIOS) {
  TMachine m;
  m.GetInfo(1);
  TStringList report;
  m.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error << "\n" << hxltest::Lines(report);
  std::vector<std::string> elements;
  for (pugi::xml_node n : doc.document_element().children()) elements.push_back(n.name());
  EXPECT_EQ(elements, (std::vector<std::string>{"Machine", "SMBIOS", "BIOS"}));
  const pugi::xml_node machine = doc.document_element().child("Machine");
  EXPECT_EQ(std::string(machine.find_child_by_attribute("data", "name", "Name").text().get()), QueryMachineName());
  EXPECT_STRNE(machine.find_child_by_attribute("data", "name", "LastBoot").text().get(), "");
  EXPECT_STRNE(machine.find_child_by_attribute("data", "name", "SystemUpTime").text().get(), "");
  if (IsNT) {
    const std::string identifier =
        ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, "\\HARDWARE\\DESCRIPTION\\System", "Identifier", false);
    EXPECT_EQ(m.BIOS()->Name(), identifier.empty() ? m.SMBIOS()->BIOSVersion() : identifier);
  }
}

// ---------------------------------------------------------------------------------------------
const char kSystem[] = "HARDWARE\\DESCRIPTION\\System";
const char kComputer[] = "SYSTEM\\CurrentControlSet\\Enum\\HXLTEST";

void DeleteRegistryTree(HKEY root, const std::string& path) { hxltest::DeleteRegistryTree(root, path); }

void SetValue(const std::string& key, const char* name, DWORD type, const std::string& data) {
  RegKey k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
  ASSERT_EQ(RegSetValueExA(k.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS)
      << key << " " << name;
}
void SetText(const std::string& key, const char* name, const std::string& text) {
  SetValue(key, name, REG_SZ, text + std::string(1, '\0'));
}

// BIOS texts and computer devices written into the test prefix's registry.
class MachineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_MACHINE_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/machine.sh";
    InitRoutines();
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kComputer);
    SetValue(kSystem, "SystemBiosVersion", REG_MULTI_SZ,
             std::string("DELL   - 7") + '\0' + "Phoenix ROM BIOS PLUS Version 1.10 A05" + '\0' + '\0');
    SetText(kSystem, "SystemBiosDate", "03/22/05");
    // Two devices of the class "Computer": the first in list order names the computer.
    const std::string a = std::string(kComputer) + "\\A\\1";
    SetText(a, "Class", "Computer");
    SetText(a, "DeviceDesc", "ACPI Multiprocessor PC");
    SetValue(a + "\\Control", "", REG_SZ, std::string(1, '\0'));
    const std::string b = std::string(kComputer) + "\\B\\1";
    SetText(b, "Class", "Computer");
    SetText(b, "DeviceDesc", "Standard PC");
    SetText(b, "FriendlyName", "Second PC");
    SetValue(b + "\\Control", "", REG_SZ, std::string(1, '\0'));
  }
  void TearDown() override {
    if (std::getenv("HXL_MACHINE_FIXTURES")) DeleteRegistryTree(HKEY_LOCAL_MACHINE, kComputer);
  }
};

TEST_F(MachineFixture, BIOSTextsAndComputerFromTheRegistry) {
  ASSERT_TRUE(IsNT);
  TMachine m;
  m.GetInfo(1);
  EXPECT_EQ(m.Computer(), "ACPI Multiprocessor PC");
  EXPECT_EQ(m.BIOS()->Copyright(), "DELL   - 7 Phoenix ROM BIOS PLUS Version 1.10 A05 ");
  EXPECT_EQ(m.BIOS()->Date(), "03/22/05");
  EXPECT_EQ(m.BIOS()->Name(),
            ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, "\\HARDWARE\\DESCRIPTION\\System", "Identifier", false));
  EXPECT_EQ(m.BIOS()->ExtendedInfo(), "");
  TStringList report;
  m.Report(report, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(report, doc);
  const pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.child("Machine").find_child_by_attribute("data", "name", "Computer").text().get(),
               "ACPI Multiprocessor PC");
  EXPECT_STREQ(root.child("BIOS").find_child_by_attribute("data", "name", "Copyright").text().get(),
               "DELL   - 7 Phoenix ROM BIOS PLUS Version 1.10 A05 ");

  // Without any device of that class the line stays empty.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kComputer);
  TMachine none;
  EXPECT_EQ(none.Computer(), "");
}

}  // namespace
