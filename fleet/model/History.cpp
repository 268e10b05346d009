#include "History.h"

#include <nettle/sha2.h>

#include <algorithm>

namespace hxl::fleet {

namespace {

bool Less(const TItem& a, const TItem& b) { return a.area != b.area ? a.area < b.area : a.key < b.key; }

void FieldChanges(const TItem& a, const TItem& b, std::vector<TChange>& out) {
  auto i = a.fields.begin();
  auto j = b.fields.begin();
  while (i != a.fields.end() || j != b.fields.end()) {
    if (j == b.fields.end() || (i != a.fields.end() && i->first < j->first)) {
      if (!i->second.empty()) out.push_back({b.area, b.key, b.name, "changed", i->first, i->second, ""});
      ++i;
    } else if (i == a.fields.end() || j->first < i->first) {
      if (!j->second.empty()) out.push_back({b.area, b.key, b.name, "changed", j->first, "", j->second});
      ++j;
    } else {
      if (i->second != j->second) out.push_back({b.area, b.key, b.name, "changed", i->first, i->second, j->second});
      ++i;
      ++j;
    }
  }
}

}  // namespace

std::vector<TChange> DiffItems(const std::vector<TItem>& before, const std::vector<TItem>& after,
                               const std::set<std::string>& comparedAreas) {
  std::vector<TChange> out;
  size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    const TItem* a = i < before.size() ? &before[i] : nullptr;
    const TItem* b = j < after.size() ? &after[j] : nullptr;
    if (a && !comparedAreas.count(a->area)) {
      ++i;
      continue;
    }
    if (b && !comparedAreas.count(b->area)) {
      ++j;
      continue;
    }
    if (a && (!b || Less(*a, *b))) {
      out.push_back({a->area, a->key, a->name, "removed", "", "", ""});
      ++i;
    } else if (b && (!a || Less(*b, *a))) {
      out.push_back({b->area, b->key, b->name, "added", "", "", ""});
      ++j;
    } else {
      FieldChanges(*a, *b, out);
      ++i;
      ++j;
    }
  }
  return out;
}

std::string AreaDigest(const std::vector<TItem>& items, const std::string& area) {
  std::string canon;
  for (const TItem& it : items) {
    if (it.area != area) continue;
    canon += it.key;
    canon += '\x1e';
    for (const auto& f : it.fields) {
      canon += f.first;
      canon += '\x1f';
      canon += f.second;
      canon += '\x1f';
    }
    canon += '\x1d';
  }
  return Sha256Hex(canon);
}

std::string Sha256Hex(const std::string& bytes) { return Sha256Hex(bytes.data(), bytes.size()); }

std::string Sha256Hex(const char* bytes, size_t size) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, size, reinterpret_cast<const uint8_t*>(bytes));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace hxl::fleet
