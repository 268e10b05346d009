// Connection type and proxy setting: the calls into Windows.
#include "Qorvex_Connection.h"

#include <windows.h>

#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"

namespace hxl {

const char* const InternetSettingsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet settings";

namespace {

// The remote-access connection record of the first releases (412 bytes on 32-bit Windows): the
// size every version of the remote-access library accepts.
struct TRasConnection {
  DWORD dwSize;
  HANDLE hrasconn;
  CHAR szEntryName[257];
  CHAR szDeviceType[17];
  CHAR szDeviceName[129];
};
#if defined(__i386__)
static_assert(sizeof(TRasConnection) == 412, "remote-access connection record");
#endif

constexpr DWORD kBufferTooSmall = 603;  // more connections are active than the buffer holds
constexpr DWORD kInitialRecords = 4;
constexpr DWORD kMaxRecords = 4096;

// One enumeration into `records` records. On success `count` is the number of connections; on
// 603, `needed` is the buffer size the library asked for.
DWORD EnumerateInto(TRasEnumConnectionsProc enumerate, DWORD records, DWORD& count, DWORD& needed) {
  std::vector<TRasConnection> buffer(records);
  ZeroMemory(buffer.data(), buffer.size() * sizeof(TRasConnection));
  buffer[0].dwSize = sizeof(TRasConnection);
  needed = static_cast<DWORD>(buffer.size() * sizeof(TRasConnection));
  count = 0;
  return enumerate(buffer.data(), &needed, &count);
}

}  // namespace

std::string GetProxyServer() {
  RegKey key = OpenKeyRead(HKEY_CURRENT_USER, InternetSettingsKey);
  if (!key) return std::string();
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key.Get(), "ProxyServer", type, data)) return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::string();
  return RegistryDataToText(REG_SZ, data.data(), data.size(), false);
}

uint32_t RasConnectionRecordSize() { return sizeof(TRasConnection); }

uint32_t CountDialupConnections() {
  ModuleHandle library(LoadLibraryA("rasapi32.dll"));
  if (!library) return 0;
  return CountConnectionsWith(reinterpret_cast<TRasEnumConnectionsProc>(
      reinterpret_cast<void*>(GetProcAddress(library.Get(), "RasEnumConnectionsA"))));
}

uint32_t CountConnectionsWith(TRasEnumConnectionsProc enumerate) {
  if (!enumerate) return 0;
  DWORD count = 0, needed = 0;
  DWORD rc = EnumerateInto(enumerate, kInitialRecords, count, needed);
  if (rc == kBufferTooSmall) {
    // More than four connections: ask again with the room the library named, so the count is
    // exact. Should that fail too, more than four are active all the same.
    DWORD records = needed / sizeof(TRasConnection) + 1;
    if (records <= kInitialRecords) records = kInitialRecords + 1;
    if (records > kMaxRecords) records = kMaxRecords;
    rc = EnumerateInto(enumerate, records, count, needed);
    if (rc != ERROR_SUCCESS) return kInitialRecords + 1;
  }
  return rc == ERROR_SUCCESS ? count : 0;
}

TConnectionType DetectConnectionType() {
  bool proxyEnabled = false, proxyNamed = false;
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKeyReadOnly(InternetSettingsKey)) {
    try {
      if (reg.GetDataType("ProxyEnable") == REG_BINARY) {
        const std::vector<unsigned char> data = reg.ReadBinaryData("ProxyEnable");
        uint32_t v = 0;
        for (size_t i = 0; i < data.size() && i < 4; ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
        proxyEnabled = v != 0;
      } else {
        proxyEnabled = reg.ReadInteger("ProxyEnable") != 0;
      }
      if (proxyEnabled) proxyNamed = !reg.ReadString("ProxyServer").empty();
    } catch (const ERegistryError&) {
      // An unreadable setting counts as absent.
    }
  }
  const TConnectionType lan = DecideConnectionType(proxyEnabled, proxyNamed, 0);
  if (lan != ctNone) return lan;
  return DecideConnectionType(false, false, CountDialupConnections());
}

}  // namespace hxl
