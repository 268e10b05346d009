// TMDITab: a tab bar for an MDI frame. One tab per child window, captioned with the window's
// caption and showing an image; choosing a tab activates its window and activating a window
// selects its tab. The bar hooks the activation and destruction events of each child it is given
// (chaining the handlers that were in place), so the owner only calls AddTab after creating a
// child.
//
// The bar is a container window (class "TMDITab") holding a Win32 tab control; the container
// answers the window-text messages from its own Caption.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Forms.h"
#include "MDIFrame.h"

// The tab under the mouse at the last mouse press on a tab bar, or -1 when the press was not on a
// tab. The frame's popup commands act on the window of this tab.
extern int HitTabIndex;

class EMDITabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TMDITab : public hxl::gui::TWindow {
 public:
  using TNotifyEvent = std::function<void(TMDITab* sender)>;
  using TGetImageIndexEvent = std::function<void(TMDITab* sender, int tabIndex, int& imageIndex)>;
  using TMouseEvent = std::function<void(TMDITab* sender, int button, WPARAM shift, int x, int y)>;

  // Creates the bar for `owner`, as a child window of `parent` (the owner itself or a band bar
  // inside it). Throws EMDITabError when the owner is not a form, not an MDI frame, or already
  // has a tab bar; nothing is created then.
  TMDITab(hxl::gui::TWindow* owner, HWND parent);
  ~TMDITab() override;

  // Published values.
  std::string About() const { return about_; }
  void SetAbout(const std::string&) {}  // fixed text
  std::string Caption;
  bool ShowOnChange = false;
  TNotifyEvent OnChange;
  TGetImageIndexEvent OnGetImageIndex;
  TMouseEvent OnMouseDown;
  // Popup menu shown on a right click (commands go to PopupOwner); OnPopup runs before it opens.
  HMENU PopupMenu = nullptr;
  HWND PopupOwner = nullptr;
  std::function<void()> OnPopup;

  void AddTab(hxl::gui::TForm* window, int imageIndex);
  void CloseAll();
  void MinimizeAll();
  hxl::gui::TForm* FormOfTab(int index) const;
  int TabAtPos(POINT clientPoint) const;

  int TabCount() const;
  int TabIndex() const;
  void SetTabIndex(int index);
  std::string TabCaption(int index) const;

  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle style);
  bool MultiLine() const;
  void SetMultiLine(bool on);
  void SetHotTrack(bool on);
  void SetImages(HIMAGELIST images);
  void SetFont(HFONT font);
  // Colour of the tab captions; CLR_DEFAULT leaves the drawing to the tab control.
  void SetFontColor(COLORREF color);
  void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
  // The tab control inside the container.
  HWND TabHandle() const { return tab_; }

  // Parallel to the tabs: entry i belongs to tab i.
  const std::vector<int>& ImageIndexes() const { return imageIndexes_; }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Runs whenever the selected tab changes.
  virtual void Change();
  virtual void MouseDown(int button, WPARAM shift, int x, int y);
  virtual int GetImageIndex(int tabIndex);

 private:
  void FormActivated(hxl::gui::TForm* sender);
  void FormDestroyed(hxl::gui::TForm* sender);
  int IndexOfForm(const hxl::gui::TForm* form) const;
  hxl::gui::TMDIFrameForm* Frame() const { return owner_; }
  LRESULT TabProc(UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK TabSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void ApplyStyle();
  // Opens the popup menu at a screen point (OnPopup first).
  void ShowPopup(POINT screen);
  // Opens it at a mouse message's point in `from`'s client area; false without a popup menu.
  bool PopupAtClientPoint(HWND from, LPARAM point);
  void DrawTab(const DRAWITEMSTRUCT& item);

  hxl::gui::TMDIFrameForm* owner_ = nullptr;
  HWND tab_ = nullptr;
  WNDPROC tabDefaultProc_ = nullptr;
  std::string about_;
  TTabStyle style_ = tsButtons;
  HCURSOR cursor_ = nullptr;
  COLORREF fontColor_ = CLR_DEFAULT;
  bool inChange_ = false;
  int selectedAtPress_ = -1;
  std::vector<int> imageIndexes_;
  std::vector<hxl::gui::TForm::TNotifyEvent> savedActivateHandlers_;
  std::vector<hxl::gui::TForm::TNotifyEvent> savedDestroyHandlers_;
};
