/*
 * Copies text to the clipboard and turns the selected rows of a list view into text.
 * PutClipboardText normalises line breaks, then stores the text both as wide text and converted to
 * the system code page, each through GlobalCopy and SetFormat. SelectedRowsText walks the selected
 * rows in the order the header shows the columns. It reads each cell with the wide or narrow
 * list-view message, whichever the control uses.
 */
#include "Clipboard.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

namespace hxl::gui {

namespace {

// Global memory holding a copy of `bytes`, for SetClipboardData (which then owns it).
HGLOBAL GlobalCopy(const void* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  memcpy(target, bytes, size);
  GlobalUnlock(memory);
  return memory;
}

bool SetFormat(UINT format, const void* bytes, size_t size) {
  HGLOBAL memory = GlobalCopy(bytes, size);
  if (!memory) return false;
  // Ownership of the memory passes to the clipboard only on success, so it is freed here
  // otherwise.
  if (!SetClipboardData(format, memory)) {
    GlobalFree(memory);
    return false;
  }
  return true;
}

std::wstring CellText(HWND listView, int row, int column) {
  // Wide list views answer the A message as well; the W one keeps every character.
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    auto n = static_cast<size_t>(SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                              reinterpret_cast<LPARAM>(&item)));
    // Stops when the text and its terminator fitted with room to spare, or once the buffer has
    // 1,048,576 characters. For example, a 1,500-character cell fills the first 1,024 slots (n =
    // 1023), so the buffer grows to 4,096 and the second read returns it whole.
    if (n + 1 < buffer.size() || buffer.size() >= (size_t(1) << 20)) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
}

std::wstring CellTextAnsi(HWND listView, int row, int column) {
  // Read once into 4,096 bytes, then converted from the system code page.
  std::vector<char> buffer(4096);
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  auto n = static_cast<int>(
      SendMessageA(listView, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
  if (n <= 0) return {};
  int need = MultiByteToWideChar(CP_ACP, 0, buffer.data(), n, nullptr, 0);
  std::wstring wide(static_cast<size_t>(need > 0 ? need : 0), L'\0');
  if (need > 0) MultiByteToWideChar(CP_ACP, 0, buffer.data(), n, &wide[0], need);
  return wide;
}

}  // namespace

bool PutClipboardText(HWND owner, const std::wstring& text) {
  std::wstring crlf;
  crlf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {  // lone line feeds become line breaks
    // Only a line feed not already after a carriage return gets one: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) crlf += L'\r';
    crlf += text[i];
  }
  // The length passed includes the terminator, so ansi ends with a null. When conversion fails,
  // ansi is one null byte.
  int need = WideCharToMultiByte(CP_ACP, 0, crlf.c_str(), static_cast<int>(crlf.size()) + 1, nullptr, 0, nullptr,
                                 nullptr);
  std::string ansi(static_cast<size_t>(need > 0 ? need : 1), '\0');
  if (need > 0)
    WideCharToMultiByte(CP_ACP, 0, crlf.c_str(), static_cast<int>(crlf.size()) + 1, &ansi[0], need, nullptr, nullptr);
  // The clipboard may be held by another program for a moment.
  bool open = false;
  // Up to ten attempts, 20 ms apart.
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner) != FALSE); ++attempt) Sleep(20);
  if (!open) return false;
  EmptyClipboard();
  bool ok = SetFormat(CF_TEXT, ansi.data(), ansi.size());
  // SetFormat runs before the && so the wide form is stored even when the ANSI one failed. The
  // result is true only when both were stored.
  ok = SetFormat(CF_UNICODETEXT, crlf.c_str(), (crlf.size() + 1) * sizeof(wchar_t)) && ok;
  CloseClipboard();
  return ok;
}

std::wstring SelectedRowsText(HWND listView) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(listView, LVM_GETHEADER, 0, 0));
  int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  if (columns <= 0) return {};
  std::vector<int> order(static_cast<size_t>(columns));
  // Without a column order, cells follow the column indexes.
  if (!SendMessageA(listView, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns),
                    reinterpret_cast<LPARAM>(order.data())))
    for (int i = 0; i < columns; ++i) order[static_cast<size_t>(i)] = i;
  bool wide = SendMessageA(listView, LVM_GETUNICODEFORMAT, 0, 0) != 0;
  std::wstring out;
  for (int row = static_cast<int>(SendMessageA(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0;
       row = static_cast<int>(SendMessageA(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) {
    if (!out.empty()) out += L"\r\n";
    for (int i = 0; i < columns; ++i) {
      if (i) out += L'\t';
      std::wstring cell = wide ? CellText(listView, row, order[static_cast<size_t>(i)])
                               : CellTextAnsi(listView, row, order[static_cast<size_t>(i)]);
      for (wchar_t& c : cell)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
      out += cell;
    }
  }
  return out;
}

}  // namespace hxl::gui
