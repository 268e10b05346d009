// How this machine reaches the internet: through a proxy on the local network, through an active
// dial-up connection, or neither; and the current user's proxy setting.
#pragma once

#include <cstdint>
#include <string>

namespace hxl {

enum TConnectionType : uint8_t { ctNone = 0, ctLAN = 1, ctDialup = 2 };

// The decision itself: a LAN proxy wins (enabled and named), else an active dial-up connection.
constexpr TConnectionType DecideConnectionType(bool proxyEnabled, bool proxyNamed, uint32_t dialupConnections) {
  return proxyEnabled && proxyNamed ? ctLAN : dialupConnections > 0 ? ctDialup : ctNone;
}

#ifdef _WIN32
// The current user's key of internet settings.
extern const char* const InternetSettingsKey;

// The current user's "ProxyServer" setting; empty when the key or value is missing (or the value
// is not text).
std::string GetProxyServer();
// The number of active dial-up connections (remote access); 0 when the remote-access library or
// its enumeration is missing.
uint32_t CountDialupConnections();
// Never fails: unreadable settings count as absent.
TConnectionType DetectConnectionType();

// The counting itself, with the remote-access enumeration given (records, buffer size in bytes,
// count; the result code). When four records are too few (603) it asks again with the room the
// enumeration named, and counts more than four should that fail too; any other failure counts 0.
using TRasEnumConnectionsProc = unsigned long(__stdcall*)(void* records, unsigned long* bufferSize,
                                                           unsigned long* count);
uint32_t CountConnectionsWith(TRasEnumConnectionsProc enumerate);
// The size of the connection record handed to the enumeration (412 bytes on 32-bit Windows).
uint32_t RasConnectionRecordSize();
#endif

}  // namespace hxl
