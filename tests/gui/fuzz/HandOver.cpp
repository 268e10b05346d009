// Fuzz target: the hand-over payload a second start sends to the running copy (outside bytes),
// decoded and then used to rebuild file names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MainParams.h"

using namespace hxl::viewer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string folder;
  std::vector<std::string> params;
  if (!DecodeHandOver(data, size, folder, params)) return 0;
  if (params.size() > kHandOverMaxParams) __builtin_trap();
  for (const auto& p : params)
    if (p.size() > kHandOverMaxLength) __builtin_trap();
  // What the running copy does with it: rebuild names, resolve them against the folder.
  auto names = RebuildFileNames(params, [&](const std::string& n) { return ResolveAgainst(folder, n).size() % 3 == 0; });
  for (const auto& n : names) (void)ResolveAgainst(folder, n);
  // A decoded payload encodes back to the same bytes.
  std::string again = EncodeHandOver(folder, params);
  if (again != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
  return 0;
}
