// The XML Source page where the source editor cannot run (the 8-bit kind of window): the system's
// rich edit control (riched20.dll, or riched32.dll where that is all there is), read-only, in a
// fixed-pitch font, coloured by our own pass up to kColourLimit bytes of text.
#pragma once
#include <windows.h>

#include <string>

namespace hxl::viewer {

struct TCaretStatus {
  long line = 0, column = 0;  // from 0; the column counts characters
  unsigned code = 0;          // the character at the caret, 0 at the end of a line
  long lines = 0, selected = 0;
};

class TRichSource {
 public:
  // Above this many bytes the text is shown without colours. Measured under Wine (riched20): a
  // report of 100 KB opens in 2.7 s coloured, one of 260 KB in 19 s coloured and in 1.6 s plain,
  // one of 2 MB in 8.6 s plain; the control's time grows faster than the number of coloured
  // stretches. The markup of one element is far below this.
  static constexpr size_t kColourLimit = size_t(64) << 10;
  // A line of many coloured stretches takes the control a time that grows with its square: text
  // with a longer line stays plain.
  static constexpr size_t kColourLineLimit = 2000;

  HWND hwnd = nullptr;
  // Creates the control (hidden) with the given id; false when neither library is there.
  bool Create(HWND parent, int id, const std::string& fixedFace);
  // The class the control was created from ("RichEdit20A" or "RICHEDIT").
  const char* ClassName() const { return className_; }
  // Shows `utf8` (converted to the system's code page) with the caret at the start.
  void SetText(const std::string& utf8);
  // Puts the caret on a line and column (from 0; the column counts characters) and shows it.
  void GotoLineColumn(long line, long column);
  TCaretStatus Caret() const;
  bool Find(const std::string& utf8, bool matchCase, bool wholeWord, bool down);

 private:
  const char* className_ = "";
  std::string face_;
};

}  // namespace hxl::viewer
