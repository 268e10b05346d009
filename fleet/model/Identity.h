// Which machine a report belongs to: ordered rules over the values that identify a machine
// (firmware UUID, system serial, physical MAC addresses, machine name), with the values that
// many machines share (junk) ignored.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FleetReport.h"

namespace hxl::fleet {

// The rules in the order they are tried.
extern const char* const kIdentityRules[4];  // "uuid", "serial", "mac", "name"

// A value real firmware, drivers or installers put on many machines: `kind` is a rule, or
// "mac-prefix" for the first octets of virtual adapters' addresses.
struct TJunkValue {
  const char* kind;
  const char* value;
  const char* why;
};
// The seed of the store's junk table.
const std::vector<TJunkValue>& SeedJunkValues();

// Junk as the store holds it: kind -> normalised values.
using TJunkSet = std::map<std::string, std::set<std::string>>;
TJunkSet JunkSetOf(const std::vector<TJunkValue>& values);
// The value as the rules compare it: upper case, blanks trimmed and folded.
std::string NormalIdentityValue(const std::string& kind, const std::string& value);
bool IsJunk(const TJunkSet& junk, const std::string& kind, const std::string& normalValue);

struct TIdentityKey {
  std::string kind, value;
  bool operator<(const TIdentityKey& o) const { return kind != o.kind ? kind < o.kind : value < o.value; }
  bool operator==(const TIdentityKey& o) const { return kind == o.kind && value == o.value; }
};
// The report's usable values, rule by rule (junk and blanks left out).
std::vector<TIdentityKey> UsableIdentity(const TIdentityValues& values, const TJunkSet& junk);

struct TMatch {
  int64_t machine = 0;           // 0: no machine matched (a new one)
  std::string rule, value;       // the rule and value that matched
  bool ambiguous = false;        // a rule matched more than one machine
  std::vector<int64_t> candidates;  // the machines it matched
  std::string reason;            // why a candidate was passed over or the match is ambiguous
  std::vector<int64_t> passedOver;  // machines a rule matched but a stronger rule told apart
};

// The machines holding a value, and the values a machine holds (kind -> values).
using TLookup = std::function<std::vector<int64_t>(const TIdentityKey&)>;
using TMachineValues = std::function<std::map<std::string, std::set<std::string>>(int64_t machine)>;

// Tries the rules in order. A rule's candidate is passed over when a stronger rule's values of
// both the report and the candidate exist and share nothing (two machines with one serial but
// different firmware UUIDs are two machines). The first rule left with exactly one candidate
// decides; one left with several makes the match ambiguous (the report is then kept apart for
// review).
TMatch MatchIdentity(const std::vector<TIdentityKey>& keys, const TLookup& lookup, const TMachineValues& machineValues);

}  // namespace hxl::fleet
