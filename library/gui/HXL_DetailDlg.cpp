#include "HXL_DetailDlg.h"

#include <commctrl.h>

#include "ControlsAnsi.h"
#include "HXL_Common.h"

namespace hxl {

using namespace gui;

const char* const DetailDialogClass = "TdlgHXL_Detail";

namespace {

constexpr int kWidth = 409, kHeight = 450, kPanel = 42, kMargin = 4, kItemHeight = 13, kCaptionColumn = 150;
constexpr COLORREF kBlack = RGB(0, 0, 0), kHot = RGB(0, 0, 255), kSeparatorLine = RGB(128, 128, 128);

class TdlgHXL_Detail : public TModalDialogA {
 public:
  TdlgHXL_Detail(HWND owner, const TDetailContent& content);
  ~TdlgHXL_Detail() override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void FillPage(const TDetailContent& content, const RECT& area);
  LRESULT lvCustomDraw(NMLVCUSTOMDRAW& draw);
  HFONT FontFor(int style, bool hot) const;

  TDetailMode mode_ = dmListView;
  HWND pc_ = nullptr, memo_ = nullptr, lb_ = nullptr;
  TCheckListA clb_;
  TListViewA lv_;
  HFONT underline_ = nullptr, boldUnderline_ = nullptr;
};

TdlgHXL_Detail::TdlgHXL_Detail(HWND owner, const TDetailContent& content) : mode_(content.Mode) {
  // FormCreate: the caption is the application's title.
  if (!CreateDialogWindow(owner, DetailDialogClass, ComponentName, kWidth, kHeight)) return;
  LOGFONTA lf{};
  GetObjectA(font_, sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  underline_ = CreateFontIndirectA(&lf);
  lf.lfWeight = FW_BOLD;
  boldUnderline_ = CreateFontIndirectA(&lf);

  const int buttonWidth = 75, buttonHeight = 25;
  AddChild("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, kWidth - kMargin * 2 - buttonWidth,
           kHeight - kPanel + (kPanel - buttonHeight) / 2, buttonWidth, buttonHeight);
  pc_ = AddChild(WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPSIBLINGS, 0, idDetailPages, kMargin, kMargin,
                 kWidth - 2 * kMargin, kHeight - kPanel - kMargin);
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  std::string caption = content.TabCaption;
  tab.pszText = &caption[0];
  SendMessageA(pc_, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
  RECT area;
  GetClientRect(pc_, &area);
  TabCtrl_AdjustRect(pc_, FALSE, &area);
  MapWindowPoints(pc_, hwnd_, reinterpret_cast<POINT*>(&area), 2);
  InflateRect(&area, -Scale(kMargin), -Scale(kMargin));
  FillPage(content, area);
}

TdlgHXL_Detail::~TdlgHXL_Detail() {
  if (hwnd_) DestroyWindow(hwnd_);  // while the fonts its controls use still exist
  if (underline_) DeleteObject(underline_);
  if (boldUnderline_) DeleteObject(boldUnderline_);
}

// One control shows the page the caller chose; it lies above the tab control and comes first
// in the tab order.
void TdlgHXL_Detail::FillPage(const TDetailContent& content, const RECT& area) {
  HWND control = nullptr;
  switch (content.Mode) {
    case dmMemo:
      memo_ = control = CreateChildA("EDIT", MemoText(content.Lines).c_str(),
                                     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                         ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                     0, hwnd_, idDetailMemo, font_);
      break;
    case dmCheckList:
      if (clb_.Create(hwnd_, idDetailCheckList, Scale(kItemHeight), font_))
        for (const TDetailCheck& check : content.Checks) clb_.Add(check.Caption, check.Checked);
      control = clb_.hwnd;
      break;
    case dmListBox:
      lb_ = control = CreateChildA("LISTBOX", "",
                                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                                   WS_EX_CLIENTEDGE, hwnd_, idDetailListBox, font_);
      if (lb_) {
        SendMessageA(lb_, LB_SETITEMHEIGHT, 0, Scale(kItemHeight));
        for (const std::string& line : content.Lines)
          SendMessageA(lb_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      break;
    case dmListView:
    default:
      mode_ = dmListView;
      if (lv_.Create(hwnd_, idDetailListView, LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                     LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT | LVS_EX_INFOTIP, font_)) {
        lv_.AddColumn("Variable", Scale(kCaptionColumn));
        lv_.AddColumn("Value", Scale(kCaptionColumn));
        for (const TDetailRow& row : content.Rows) lv_.AddRow({row.Caption, row.Value}, row.Style);
      }
      control = lv_.hwnd;
      break;
  }
  if (!control) return;
  SetWindowPos(control, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  if (lv_.hwnd) lv_.FillLastColumn();  // the value column fills what the caption column leaves
}

HFONT TdlgHXL_Detail::FontFor(int style, bool hot) const {
  const bool bold = style == kDetailGroupHead;
  if (hot) return bold ? boldUnderline_ : underline_;
  return bold ? bold_ : font_;
}

LRESULT TdlgHXL_Detail::lvCustomDraw(NMLVCUSTOMDRAW& draw) {
  NMCUSTOMDRAW& cd = draw.nmcd;
  const int style = static_cast<int>(cd.lItemlParam);
  const bool hot = (cd.uItemState & CDIS_HOT) != 0;
  switch (cd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      if (style == kDetailSeparatorRow) {
        bool defaultDraw = true;
        DrawSeparatorRow(lv_.hwnd, cd.hdc, static_cast<int>(cd.dwItemSpec), cd.uItemState, kSeparatorLine,
                         defaultDraw);
        return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
      }
      SelectObject(cd.hdc, FontFor(style, hot));
      draw.clrText = hot ? kHot : kBlack;
      return CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      SelectObject(cd.hdc, FontFor(style, hot));
      if (draw.iSubItem == 0) {
        draw.clrText = hot ? kHot : kBlack;  // the caption as the row draws it
      } else {
        draw.clrText = kBlack;
        const COLORREF background = ListView_GetBkColor(lv_.hwnd);
        draw.clrTextBk = background == CLR_NONE ? GetSysColor(COLOR_WINDOW) : background;
      }
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

bool TdlgHXL_Detail::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ACTIVATE:
      // FormActivate: the value column fills the list's width again.
      if (lv_.hwnd) lv_.FillLastColumn();
      return false;
    case WM_MEASUREITEM:
      // The check list asks while it is being created.
      if (clb_.MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) {
        result = TRUE;
        return true;
      }
      return false;
    case WM_DRAWITEM:
      if (clb_.hwnd && clb_.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) {
        result = TRUE;
        return true;
      }
      return false;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
      // The check list and the read-only memo lie on the button face.
      const HWND control = reinterpret_cast<HWND>(lp);
      if (!control || (control != clb_.hwnd && control != memo_)) return false;
      HDC dc = reinterpret_cast<HDC>(wp);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    }
    case WM_NOTIFY: {
      auto& hdr = *reinterpret_cast<NMHDR*>(lp);
      if (hdr.hwndFrom == lv_.hwnd && hdr.code == NM_CUSTOMDRAW) {
        result = lvCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

void ShowDetailDialog(HWND owner, const TDetailContent& content) {
  TdlgHXL_Detail dialog(owner, content);
  dialog.ShowModal();
}

}  // namespace hxl
