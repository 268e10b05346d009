// What changed between two states of a machine: items added, removed, and fields changed with
// their old and new values. Only areas the newer snapshot holds are compared: an area that was
// not collected, or that the library marked failed, says nothing about its items.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "FleetReport.h"

namespace hxl::fleet {

struct TChange {
  std::string area, key, name;
  std::string kind;  // "added", "removed", "changed"
  std::string field, oldValue, newValue;
};

// `before` and `after` sorted by area, then key (as ReadSnapshot gives them).
std::vector<TChange> DiffItems(const std::vector<TItem>& before, const std::vector<TItem>& after,
                               const std::set<std::string>& comparedAreas);

// A digest of one area's items (keys and fields): equal digests, equal items.
std::string AreaDigest(const std::vector<TItem>& items, const std::string& area);

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
std::string Sha256Hex(const char* bytes, size_t size);

}  // namespace hxl::fleet
