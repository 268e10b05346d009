#include "RichSource.h"

#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <vector>

#include "WindowText.h"
#include "XmlRtf.h"

namespace hxl::viewer {

namespace {

// The library of the control, loaded once and kept for the life of the process.
const char* RichEditClass() {
  static const char* name = [] {
    if (LoadLibraryA("riched20.dll")) return "RichEdit20A";
    if (LoadLibraryA("riched32.dll")) return "RICHEDIT";
    return "";
  }();
  return name;
}

size_t LongestLine(const std::string& text) {
  size_t longest = 0, start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      longest = std::max(longest, i - start);
      start = i + 1;
    }
  return longest;
}

struct TStreamSource {
  const std::string* text;
  size_t at;
};

DWORD CALLBACK StreamOut(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
  auto* src = reinterpret_cast<TStreamSource*>(cookie);
  size_t n = std::min(static_cast<size_t>(size), src->text->size() - src->at);
  std::copy(src->text->begin() + static_cast<std::ptrdiff_t>(src->at),
            src->text->begin() + static_cast<std::ptrdiff_t>(src->at + n), buffer);
  src->at += n;
  *done = static_cast<LONG>(n);
  return 0;
}

}  // namespace

bool TRichSource::Create(HWND parent, int id, const std::string& fixedFace) {
  className_ = RichEditClass();
  if (!*className_) return false;
  face_ = fixedFace;
  hwnd = CreateWindowExA(0, className_, "",
                         WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                             ES_AUTOHSCROLL | ES_NOHIDESEL,
                         0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
  if (!hwnd) return false;
  SendMessageA(hwnd, EM_SETTARGETDEVICE, 0, 1);  // no wrapping: a line of the file is a line here
  SendMessageA(hwnd, EM_EXLIMITTEXT, 0, 0x7FFFFFF0);
  SendMessageA(hwnd, EM_SETEVENTMASK, 0, ENM_SELCHANGE);
  return true;
}

void TRichSource::SetText(const std::string& utf8) {
  if (!hwnd) return;
  std::string ansi = ui::Utf8ToAnsi(utf8);
  std::string rtf = XmlToRtf(ansi, GetACP(), face_, 20, ansi.size() <= kColourLimit && LongestLine(ansi) <= kColourLineLimit);
  TStreamSource source{&rtf, 0};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = &StreamOut;
  SendMessageA(hwnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  CHARRANGE start{0, 0};
  SendMessageA(hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
}

void TRichSource::GotoLineColumn(long line, long column) {
  if (!hwnd) return;
  auto index = static_cast<long>(SendMessageA(hwnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  if (index < 0) index = 0;
  auto length = static_cast<long>(SendMessageA(hwnd, EM_LINELENGTH, static_cast<WPARAM>(index), 0));
  CHARRANGE at{index + std::min(column, length), index + std::min(column, length)};
  SendMessageA(hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
}

TCaretStatus TRichSource::Caret() const {
  TCaretStatus s;
  if (!hwnd) return s;
  CHARRANGE sel{};
  SendMessageA(hwnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  // The caret stands at the end of the selection, as a selection made forwards leaves it.
  LONG caret = sel.cpMax;
  s.line = static_cast<long>(SendMessageA(hwnd, EM_EXLINEFROMCHAR, 0, caret));
  long start = static_cast<long>(SendMessageA(hwnd, EM_LINEINDEX, static_cast<WPARAM>(s.line), 0));
  s.column = caret - start;
  s.lines = static_cast<long>(SendMessageA(hwnd, EM_GETLINECOUNT, 0, 0));
  s.selected = sel.cpMax - sel.cpMin;
  long lineLength = static_cast<long>(SendMessageA(hwnd, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
  if (s.column < lineLength) {
    char one[4] = {};
    TEXTRANGEA range{{caret, caret + 1}, one};
    if (SendMessageA(hwnd, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)) > 0) {
      std::wstring w = ui::Utf8ToUtf16(ui::AnsiToUtf8(one));
      if (!w.empty()) s.code = static_cast<unsigned short>(w[0]);
    }
  }
  return s;
}

bool TRichSource::Find(const std::string& utf8, bool matchCase, bool wholeWord, bool down) {
  if (!hwnd || utf8.empty()) return false;
  std::string what = ui::Utf8ToAnsi(utf8);
  CHARRANGE sel{};
  SendMessageA(hwnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  FINDTEXTEXA find{};
  find.chrg = down ? CHARRANGE{sel.cpMax, -1} : CHARRANGE{sel.cpMin, 0};
  find.lpstrText = what.c_str();
  WPARAM flags = (down ? FR_DOWN : 0) | (matchCase ? FR_MATCHCASE : 0) | (wholeWord ? FR_WHOLEWORD : 0);
  if (SendMessageA(hwnd, EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)) < 0) return false;
  SendMessageA(hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&find.chrgText));
  SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
  return true;
}

}  // namespace hxl::viewer
