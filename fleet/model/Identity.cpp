#include "Identity.h"

#include <algorithm>
#include <cctype>

namespace hxl::fleet {

const char* const kIdentityRules[4] = {"uuid", "serial", "mac", "name"};

const std::vector<TJunkValue>& SeedJunkValues() {
  static const std::vector<TJunkValue> values = {
      // Firmware that leaves the UUID unset or fills it with a pattern.
      {"uuid", "00000000000000000000000000000000", "unset"},
      {"uuid", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "unset"},
      {"uuid", "03000200040005000006000700080009", "board vendors' template value"},
      {"uuid", "00020003000400050006000700080009", "board vendors' template value"},
      {"uuid", "4C4C4544000000000000000000000000", "vendor prefix without a serial"},
      // Serials that board and system makers ship unfilled.
      {"serial", "TO BE FILLED BY O.E.M.", "unfilled template"},
      {"serial", "TO BE FILLED BY OEM", "unfilled template"},
      {"serial", "DEFAULT STRING", "unfilled template"},
      {"serial", "SYSTEM SERIAL NUMBER", "unfilled template"},
      {"serial", "CHASSIS SERIAL NUMBER", "unfilled template"},
      {"serial", "BASE BOARD SERIAL NUMBER", "unfilled template"},
      {"serial", "SERIAL NUMBER", "unfilled template"},
      {"serial", "NOT SPECIFIED", "unfilled template"},
      {"serial", "NOT AVAILABLE", "unfilled template"},
      {"serial", "NOT APPLICABLE", "unfilled template"},
      {"serial", "NONE", "unfilled template"},
      {"serial", "N/A", "unfilled template"},
      {"serial", "OEM", "unfilled template"},
      {"serial", "O.E.M.", "unfilled template"},
      {"serial", "INVALID", "unfilled template"},
      {"serial", "UNKNOWN", "unfilled template"},
      {"serial", "EMPTY", "unfilled template"},
      {"serial", "XXXXXXXXXX", "unfilled template"},
      {"serial", "0", "unfilled template"},
      {"serial", "00000000", "unfilled template"},
      {"serial", "0000000000", "unfilled template"},
      {"serial", "123456789", "unfilled template"},
      {"serial", "1234567890", "unfilled template"},
      {"serial", "0123456789", "unfilled template"},
      // Addresses that are not one machine's.
      {"mac", "00:00:00:00:00:00", "unset"},
      {"mac", "FF:FF:FF:FF:FF:FF", "broadcast"},
      {"mac", "02:00:4C:4F:4F:50", "loopback adapter"},
      {"mac-prefix", "44:45:53:54", "dial-up adapter (\"DEST\")"},
      {"mac-prefix", "20:41:53:59:4E", "dial-up adapter"},
      {"mac-prefix", "00:53:45:00:00", "WAN miniport"},
      {"mac-prefix", "00:50:56:C0", "virtual machine host adapter"},
      {"mac-prefix", "0A:00:27", "virtual machine host-only adapter"},
      {"mac-prefix", "00:FF", "VPN adapter"},
      {"mac-prefix", "00:05:9A:3C:7A", "VPN adapter"},
      // Names every fresh installation starts with.
      {"name", "LOCALHOST", "default name"},
      {"name", "MINWINPC", "default name"},
  };
  return values;
}

std::string NormalIdentityValue(const std::string& kind, const std::string& value) {
  if (kind == "mac" || kind == "mac-prefix") {
    std::string hex;
    for (char c : value)
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (i ? ":" : "") + hex.substr(i, 2);
    return out;
  }
  if (kind == "uuid") {
    std::string hex;
    for (char c : value)
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
  }
  std::string out;
  bool blank = false;
  for (char c : value) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

TJunkSet JunkSetOf(const std::vector<TJunkValue>& values) {
  TJunkSet set;
  for (const TJunkValue& v : values) set[v.kind].insert(NormalIdentityValue(v.kind, v.value));
  return set;
}

bool IsJunk(const TJunkSet& junk, const std::string& kind, const std::string& v) {
  if (v.empty()) return true;
  auto it = junk.find(kind);
  if (it != junk.end() && it->second.count(v)) return true;
  if (kind == "mac") {
    // A locally administered address is made up by software (virtual and tunnel adapters).
    const int first = std::stoi(v.substr(0, 2), nullptr, 16);
    if (first & 0x02) return true;
    auto p = junk.find("mac-prefix");
    if (p != junk.end())
      for (const std::string& prefix : p->second)
        if (v.compare(0, prefix.size(), prefix) == 0) return true;
  }
  if (kind == "serial" || kind == "uuid") {
    // A value of one repeated character ("0000000", "xxxxxx", "        ") is no identity.
    if (v.find_first_not_of(v[0]) == std::string::npos && v.size() > 1) return true;
  }
  return false;
}

std::vector<TIdentityKey> UsableIdentity(const TIdentityValues& values, const TJunkSet& junk) {
  std::vector<TIdentityKey> keys;
  auto add = [&](const char* kind, const std::string& raw) {
    const std::string v = NormalIdentityValue(kind, raw);
    if (!IsJunk(junk, kind, v)) keys.push_back({kind, v});
  };
  add("uuid", values.uuid);
  add("serial", values.serial);
  for (const std::string& m : values.macs) add("mac", m);
  add("name", values.name);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TMatch MatchIdentity(const std::vector<TIdentityKey>& keys, const TLookup& lookup, const TMachineValues& machineValues) {
  TMatch match;
  std::map<std::string, std::set<std::string>> mine;
  for (const TIdentityKey& k : keys) mine[k.kind].insert(k.value);
  for (int r = 0; r < 4; ++r) {
    const std::string rule = kIdentityRules[r];
    std::set<int64_t> found;
    std::map<int64_t, std::string> matchedValue;
    for (const TIdentityKey& k : keys) {
      if (k.kind != rule) continue;
      for (int64_t m : lookup(k)) {
        found.insert(m);
        matchedValue.emplace(m, k.value);
      }
    }
    std::vector<int64_t> accepted;
    for (int64_t m : found) {
      const auto theirs = machineValues(m);
      bool contradicted = false;
      for (int s = 0; s < r && !contradicted; ++s) {
        auto a = mine.find(kIdentityRules[s]);
        auto b = theirs.find(kIdentityRules[s]);
        if (a == mine.end() || b == theirs.end() || a->second.empty() || b->second.empty()) continue;
        bool shared = false;
        for (const std::string& v : a->second) shared = shared || b->second.count(v);
        if (!shared) {
          contradicted = true;
          match.passedOver.push_back(m);
          if (!match.reason.empty()) match.reason += "; ";
          match.reason += "machine " + std::to_string(m) + " has the same " + rule + " but another " +
                          kIdentityRules[s];
        }
      }
      if (!contradicted) accepted.push_back(m);
    }
    if (accepted.size() == 1) {
      match.machine = accepted[0];
      match.rule = rule;
      match.value = matchedValue[accepted[0]];
      return match;
    }
    if (accepted.size() > 1) {
      match.ambiguous = true;
      match.rule = rule;
      match.candidates = accepted;
      match.reason = "the " + rule + " matches " + std::to_string(accepted.size()) + " machines";
      return match;
    }
  }
  return match;
}

}  // namespace hxl::fleet
