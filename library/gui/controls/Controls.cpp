/*
 * Builds fonts, either from a face and pixel height or from the system's dialog font, returning
 * them in the Font owner. Also loads the common control classes once.
 */
#include "Controls.h"

namespace hxl::gui {

// ---------------------------------------------------------------------------------------------
// Fonts and the common controls

Font CreatePixelFont(const char* face, int heightPx, bool bold, bool fixedPitch) {
  LOGFONTA lf{};
  if (fixedPitch) lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // Negative: the character height without internal leading, in pixels.
  lf.lfHeight = -heightPx;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return Font(CreateFontIndirectA(&lf));
}

Font CreateGuiFont(bool bold) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTA lf{};
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    // The message-box font from the system metrics, or the stock GUI font when they cannot be
    // read.
    lf = ncm.lfMessageFont;
  } else {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  }
  if (bold) lf.lfWeight = FW_BOLD;
  return Font(CreateFontIndirectA(&lf));
}

void InitCommonControlClasses() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES |
              ICC_WIN95_CLASSES;
  done = InitCommonControlsEx(&icc) != FALSE;
  // Marked done after the plain fallback as well, so later calls return at once.
  if (!done) InitCommonControls();
  done = true;
}

}  // namespace hxl::gui
