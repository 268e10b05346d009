// Any bytes in: a report model or a clean error out, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ReportModel.h"

using namespace hxl::viewer;

namespace {

// The window layer converts every code page with MultiByteToWideChar. Here each one (Shift_JIS,
// Big5, windows-1250, ...) is read as Windows-1252, which keeps every byte and so hands reports of
// every declared encoding on to the parser.
bool AnyCodePageDecoder(unsigned codePage, const char* data, size_t size, std::string& utf8) {
  return Latin1Decoder(codePage == 28591 ? 28591 : 1252, data, size, utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::string text, error;
  if (!ReportText(std::move(raw), AnyCodePageDecoder, text, error)) return 0;
  TReportDocument doc;
  const size_t length = text.size();
  if (!doc.Load(std::move(text), error)) {
    // The fault's place is where the editor puts its caret: inside the text or at its end.
    if (doc.Result() == TReportDocument::lrNotWellFormed && doc.ErrorOffset() > length) __builtin_trap();
    return 0;
  }
  TFileInfo file;
  file.Size = size;
  TOverview ov = doc.BuildOverview(file);
  (void)ov;
  // Walk the tree as a user expanding every node would, selecting each one.
  std::vector<TTreeItem> pending{doc.RootItem()};
  size_t visited = 0;
  while (!pending.empty() && visited < 10000) {
    TTreeItem item = pending.back();
    pending.pop_back();
    ++visited;
    std::vector<TGridRow> rows = doc.Rows(item, file);
    std::vector<size_t> order;
    SortRows(rows, order, 2, false, [](const std::string& a, const std::string& b) { return a.compare(b); });
    (void)TReportDocument::TreeChildCount(item.element);
    if (visited < 50) (void)TReportDocument::Markup(item.element);
    for (TTreeItem& child : doc.TreeChildren(item.element)) pending.push_back(std::move(child));
  }
  for (const char* name : {"CPU", "Machine", "data", "section"}) {
    (void)FindElement(doc.Root(), name, smElementName);
    (void)FindElement(doc.Root(), name, smSectionName);
  }
  return 0;
}
