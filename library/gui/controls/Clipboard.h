// Text to the clipboard, and the rows of a report-style list view as tab-separated text.
#pragma once
#include <windows.h>

#include <string>

namespace hxl::gui {

// Puts text on the clipboard in both forms (CF_TEXT in the system's code page and
// CF_UNICODETEXT), so that programs of either kind paste it. False when the clipboard cannot be
// opened or the memory not allocated; the clipboard is then left as it was.
bool PutClipboardText(HWND owner, const std::wstring& text);

// The selected rows of a report-style list view, one line each ("\r\n" between lines), their
// cells in the order the header shows the columns, separated by tabs. Tabs and line breaks
// inside a cell become blanks so that every row stays one line. Empty when nothing is selected.
std::wstring SelectedRowsText(HWND listView);

}  // namespace hxl::gui
