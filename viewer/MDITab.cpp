#include "MDITab.h"

#include <algorithm>
#include <set>

using hxl::gui::TForm;
using hxl::gui::TMDIFrameForm;
using hxl::gui::TWindow;

int HitTabIndex = -1;

namespace {

const char* const kClassName = "TMDITab";
const char* const kAboutText = "TMDITab 1.2 - tab bar for MDI frames. Copyright \xA9 Qorvex";

// Frames that carry a tab bar: a frame gets at most one.
std::set<const TWindow*>& FramesWithTabBar() {
  static std::set<const TWindow*> frames;
  return frames;
}

// Registers the container class; its procedure routes through TWindow.
class TContainerClass : public TWindow {
 public:
  static bool Register(HINSTANCE instance) {
    return RegisterWindowClass(instance, kClassName, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                               CS_DBLCLKS);
  }
};

}  // namespace

TMDITab::TMDITab(TWindow* owner, HWND parent) {
  auto* form = dynamic_cast<TForm*>(owner);
  if (!form) throw EMDITabError("MDITab can be put only on Form.");
  auto* frame = dynamic_cast<TMDIFrameForm*>(form);
  if (!frame) throw EMDITabError("MDITab can be put only on MDIForm.");
  if (FramesWithTabBar().count(frame)) throw EMDITabError("Only one MDITab can be put on MDIForm.");

  owner_ = frame;
  about_ = kAboutText;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(frame->Handle(), GWLP_HINSTANCE));
  if (!TContainerClass::Register(instance)) throw EMDITabError("MDITab: the window class cannot be registered.");
  HWND container = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                                    0, 100, 22, parent ? parent : frame->Handle(), nullptr, instance, this);
  if (!container) throw EMDITabError("MDITab: the window cannot be created.");
  tab_ = CreateWindowExA(0, WC_TABCONTROLA, "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_BUTTONS | TCS_FOCUSNEVER | TCS_TOOLTIPS |
                             TCS_SINGLELINE,
                         0, 0, 100, 22, container, nullptr, instance, nullptr);
  if (!tab_) {
    DestroyWindow(container);
    throw EMDITabError("MDITab: the tab control cannot be created.");
  }
  SetPropA(tab_, "HxlMDITab", this);
  tabDefaultProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tab_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMDITab::TabSubclassProc)));
  SendMessageA(tab_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  FramesWithTabBar().insert(frame);
}

TMDITab::~TMDITab() {
  FramesWithTabBar().erase(owner_);
  // Windows that outlive the bar get their own handlers back.
  for (int i = 0, n = TabCount(); i < n && i < static_cast<int>(savedActivateHandlers_.size()); ++i)
    if (TForm* form = FormOfTab(i)) {
      form->OnActivate = savedActivateHandlers_[static_cast<size_t>(i)];
      form->OnDestroy = savedDestroyHandlers_[static_cast<size_t>(i)];
    }
  if (tab_ && IsWindow(tab_)) {
    SetWindowLongPtrA(tab_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tabDefaultProc_));
    RemovePropA(tab_, "HxlMDITab");
  }
  if (hwnd_) DestroyWindow(hwnd_);
}

// ---------------------------------------------------------------------------------------------
// Tabs and their windows

void TMDITab::AddTab(TForm* window, int imageIndex) {
  if (!window || !window->Handle() || IndexOfForm(window) >= 0) return;
  imageIndexes_.push_back(imageIndex);
  savedActivateHandlers_.push_back(window->OnActivate);
  savedDestroyHandlers_.push_back(window->OnDestroy);
  window->OnActivate = [this](TForm* sender) { FormActivated(sender); };
  window->OnDestroy = [this](TForm* sender) { FormDestroyed(sender); };

  int index = TabCount();
  std::string caption = window->Caption();
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
  item.pszText = &caption[0];
  item.lParam = reinterpret_cast<LPARAM>(window->Handle());
  item.iImage = GetImageIndex(index);
  SendMessageA(tab_, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  SetTabIndex(TabCount() - 1);
  Change();
}

TForm* TMDITab::FormOfTab(int index) const {
  if (index < 0 || index >= TabCount()) return nullptr;
  TCITEMA item{};
  item.mask = TCIF_PARAM;
  if (!SendMessageA(tab_, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return dynamic_cast<TForm*>(TWindow::FromHandle(reinterpret_cast<HWND>(item.lParam)));
}

int TMDITab::IndexOfForm(const TForm* form) const {
  if (!form) return -1;
  for (int i = 0, n = TabCount(); i < n; ++i)
    if (FormOfTab(i) == form) return i;
  return -1;
}

int TMDITab::TabAtPos(POINT clientPoint) const {
  TCHITTESTINFO hit{};
  hit.pt = clientPoint;
  return static_cast<int>(SendMessageA(tab_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

int TMDITab::TabCount() const { return tab_ ? static_cast<int>(SendMessageA(tab_, TCM_GETITEMCOUNT, 0, 0)) : 0; }
int TMDITab::TabIndex() const { return tab_ ? static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0)) : -1; }
void TMDITab::SetTabIndex(int index) {
  if (tab_) SendMessageA(tab_, TCM_SETCURSEL, index, 0);
}

std::string TMDITab::TabCaption(int index) const {
  char buffer[512] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof(buffer);
  if (!SendMessageA(tab_, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item))) return {};
  return item.pszText ? std::string(item.pszText) : std::string();
}

void TMDITab::Change() {
  if (inChange_) return;
  inChange_ = true;
  int index = TabIndex();
  if (TForm* form = FormOfTab(index)) {
    HWND w = form->Handle();
    SendMessageA(w, WM_NCACTIVATE, TRUE, 0);
    SetFocus(w);
    if (owner_->ClientHandle()) {
      SendMessageA(owner_->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
      if (IsIconic(w)) SendMessageA(owner_->ClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
    }
    if (ShowOnChange && hwnd_) ShowWindow(hwnd_, SW_SHOW);
  }
  inChange_ = false;
  if (OnChange) OnChange(this);
}

void TMDITab::FormActivated(TForm* sender) {
  if (sender && sender != static_cast<TWindow*>(this)) {
    int index = IndexOfForm(sender);
    if (index >= 0 && index != TabIndex()) SetTabIndex(index);
  }
  Change();
  int index = TabIndex();
  if (index >= 0 && index < static_cast<int>(savedActivateHandlers_.size())) {
    TForm::TNotifyEvent saved = savedActivateHandlers_[index];
    if (saved) saved(FormOfTab(index));
  }
}

void TMDITab::FormDestroyed(TForm* sender) {
  try {
    int index = IndexOfForm(sender);
    if (index < 0) return;
    TForm::TNotifyEvent saved = savedDestroyHandlers_[index];
    if (saved) saved(sender);
    index = IndexOfForm(sender);  // the handler may have changed the tabs
    if (index < 0) return;
    SendMessageA(tab_, TCM_DELETEITEM, index, 0);
    imageIndexes_.erase(imageIndexes_.begin() + index);
    savedActivateHandlers_.erase(savedActivateHandlers_.begin() + index);
    savedDestroyHandlers_.erase(savedDestroyHandlers_.begin() + index);
    if (HitTabIndex >= TabCount()) HitTabIndex = -1;
  } catch (...) {
    // The window is being destroyed whatever happens here.
  }
}

void TMDITab::CloseAll() {
  std::vector<HWND> children = owner_->MDIChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (IsWindow(*it)) SendMessageA(*it, WM_CLOSE, 0, 0);
}

void TMDITab::MinimizeAll() {
  std::vector<HWND> children = owner_->MDIChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (IsWindow(*it)) ShowWindow(*it, SW_MINIMIZE);
  owner_->ArrangeIcons();
}

int TMDITab::GetImageIndex(int tabIndex) {
  int image = tabIndex >= 0 && tabIndex < static_cast<int>(imageIndexes_.size()) ? imageIndexes_[tabIndex] : -1;
  if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, image);
  return image;
}

void TMDITab::MouseDown(int button, WPARAM shift, int x, int y) {
  HitTabIndex = TabAtPos(POINT{x, y});
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

// ---------------------------------------------------------------------------------------------
// Appearance

void TMDITab::ApplyStyle() {
  LONG_PTR style = GetWindowLongPtrA(tab_, GWL_STYLE) & ~static_cast<LONG_PTR>(TCS_BUTTONS | TCS_FLATBUTTONS);
  if (style_ == tsButtons) style |= TCS_BUTTONS;
  if (style_ == tsFlatButtons) style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  SetWindowLongPtrA(tab_, GWL_STYLE, style);
  SetWindowPos(tab_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  InvalidateRect(tab_, nullptr, TRUE);
}

void TMDITab::SetStyle(TTabStyle style) {
  style_ = style;
  ApplyStyle();
}

bool TMDITab::MultiLine() const { return (GetWindowLongPtrA(tab_, GWL_STYLE) & TCS_MULTILINE) != 0; }

void TMDITab::SetMultiLine(bool on) {
  LONG_PTR style = GetWindowLongPtrA(tab_, GWL_STYLE) & ~static_cast<LONG_PTR>(TCS_MULTILINE);
  if (on) style |= TCS_MULTILINE;
  SetWindowLongPtrA(tab_, GWL_STYLE, style);
  InvalidateRect(tab_, nullptr, TRUE);
}

void TMDITab::SetHotTrack(bool on) {
  LONG_PTR style = GetWindowLongPtrA(tab_, GWL_STYLE) & ~static_cast<LONG_PTR>(TCS_HOTTRACK);
  if (on) style |= TCS_HOTTRACK;
  SetWindowLongPtrA(tab_, GWL_STYLE, style);
}

void TMDITab::SetImages(HIMAGELIST images) { SendMessageA(tab_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)); }

void TMDITab::SetFontColor(COLORREF color) {
  fontColor_ = color;
  LONG_PTR style = GetWindowLongPtrA(tab_, GWL_STYLE) & ~static_cast<LONG_PTR>(TCS_OWNERDRAWFIXED);
  if (color != CLR_DEFAULT) style |= TCS_OWNERDRAWFIXED;
  SetWindowLongPtrA(tab_, GWL_STYLE, style);
  InvalidateRect(tab_, nullptr, TRUE);
}

// The inside of one tab: its image and its caption in the caption colour (the control draws the
// button around it).
void TMDITab::DrawTab(const DRAWITEMSTRUCT& item) {
  int index = static_cast<int>(item.itemID);
  RECT rc = item.rcItem;
  if (item.itemState & ODS_SELECTED) OffsetRect(&rc, 1, 1);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(tab_, TCM_GETIMAGELIST, 0, 0));
  TCITEMA info{};
  info.mask = TCIF_IMAGE;
  SendMessageA(tab_, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&info));
  int x = rc.left + 4;
  if (images && info.iImage >= 0) {
    int cx = 16, cy = 16;
    ImageList_GetIconSize(images, &cx, &cy);
    ImageList_Draw(images, info.iImage, item.hDC, x, rc.top + (rc.bottom - rc.top - cy) / 2, ILD_TRANSPARENT);
    x += cx + 4;
  }
  std::string caption = TabCaption(index);
  RECT text{x, rc.top, rc.right - 2, rc.bottom};
  HGDIOBJ oldFont = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageA(tab_, WM_GETFONT, 0, 0)));
  int oldMode = SetBkMode(item.hDC, TRANSPARENT);
  COLORREF oldColor = SetTextColor(item.hDC, fontColor_);
  DrawTextA(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(item.hDC, oldColor);
  SetBkMode(item.hDC, oldMode);
  SelectObject(item.hDC, oldFont);
}

void TMDITab::SetFont(HFONT font) { SendMessageA(tab_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

void TMDITab::ShowPopup(POINT screen) {
  if (!PopupMenu) return;
  if (OnPopup) OnPopup();
  TrackPopupMenu(PopupMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                 PopupOwner ? PopupOwner : owner_->Handle(), nullptr);
}

bool TMDITab::PopupAtClientPoint(HWND from, LPARAM point) {
  if (!PopupMenu) return false;
  POINT pt{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  ClientToScreen(from, &pt);
  ShowPopup(pt);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT TMDITab::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (tab_) MoveWindow(tab_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_SETTEXT:
      Caption = lp ? reinterpret_cast<const char*>(lp) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      size_t n = std::min(Caption.size(), static_cast<size_t>(wp) - 1);
      char* out = reinterpret_cast<char*>(lp);
      Caption.copy(out, n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Caption.size());
    case WM_RBUTTONDOWN:
      MouseDown(1, wp, static_cast<short>(LOWORD(lp)), -1);  // beside the tabs: no tab is hit
      return 0;
    case WM_RBUTTONUP:
      if (PopupAtClientPoint(hwnd_, lp)) return 0;
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item->hwndItem == tab_ && item->CtlType == ODT_TAB) {
        DrawTab(*item);
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->hwndFrom == tab_ && hdr->code == TCN_SELCHANGE) {
        Change();
        return 0;
      }
      if (hdr->code == TTN_GETDISPINFOA) {
        // Tooltips of the tab control: the full caption of the tab under the mouse.
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lp);
        static std::string tip;
        tip = TabCaption(static_cast<int>(hdr->idFrom));
        info->lpszText = &tip[0];
        return 0;
      }
      break;
    }
  }
  return DefaultProc(msg, wp, lp);
}

LRESULT CALLBACK TMDITab::TabSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<TMDITab*>(GetPropA(hwnd, "HxlMDITab"));
  if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
  return self->TabProc(msg, wp, lp);
}

LRESULT TMDITab::TabProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (msg == WM_LBUTTONDOWN) selectedAtPress_ = TabIndex();
      int button = msg == WM_LBUTTONDOWN ? 0 : msg == WM_RBUTTONDOWN ? 1 : 2;
      MouseDown(button, wp, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      break;
    }
    case WM_LBUTTONUP: {
      // Choosing the tab that is already selected sends no change: its window is brought back
      // here (a minimized one restored).
      LRESULT r = CallWindowProcA(tabDefaultProc_, tab_, msg, wp, lp);
      int hit = TabAtPos(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      if (hit >= 0 && hit == HitTabIndex && hit == selectedAtPress_ && hit == TabIndex()) Change();
      return r;
    }
    case WM_RBUTTONUP:
      // The popup opens here, on a tab and on the empty part of the bar alike (the tab control
      // does not always pass the click on as a context-menu request).
      if (PopupAtClientPoint(tab_, lp)) return 0;
      break;
    case WM_CONTEXTMENU:
      if (PopupMenu) {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (lp == -1) {  // from the keyboard: below the bar's top-left corner
          HitTabIndex = -1;
          pt = POINT{4, 4};
          ClientToScreen(tab_, &pt);
        }
        ShowPopup(pt);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (cursor_ && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(cursor_);
        return TRUE;
      }
      break;
  }
  return CallWindowProcA(tabDefaultProc_, tab_, msg, wp, lp);
}
