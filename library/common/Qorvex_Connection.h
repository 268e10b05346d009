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
#endif

}  // namespace hxl
