// TfrmHXL_Overview: the overview window, one page per area with a button row below. The pages
// are filled from the component's collectors (page texts come from HXL_OverviewModel); the
// window runs modally on the calling thread without an owner and disables the thread's other
// top-level windows while it is shown.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "HXL_Common.h"
#include "HXL_OverviewModel.h"

namespace hxl {

class TQorvexSystemInfo;

class TfrmHXL_Overview : public gui::TForm {
 public:
  // Control identifiers, for keyboard handling and for tests that drive the window.
  enum : int {
    idPages = 100,          // the page control (tab control)
    idReport = 110,         // "Report..."
    idES = 111,             // "Exception Stack..." (always hidden)
    idRefresh = 112,        // "Refresh"
    idReportAll = 120,      // menu "All Topics"
    idReportCurrent = 121,  // menu "Current Topic"
    idPageBase = 1000,      // the container of page N is idPageBase + N
    idSubPages = 1100,      // the tab control of a page's sub-pages
    idSubPageBase = 1200,   // the container of sub-page N of a page
    idPartBase = 1300,      // controls of a part: idPartBase + 10 * part index + kind offset
  };
  static const char* const ClassName;

  explicit TfrmHXL_Overview(TQorvexSystemInfo* sysInfo);
  ~TfrmHXL_Overview() override;

  void SetPages(TOverviewPages pages);
  void SetReportButton(bool value);
  void RefreshPages(bool refresh);
  // Fills the pages of the set from what the collectors hold; with `regather` the pages that show
  // the state of the moment (storage, USB, processes) gather their collectors first.
  void FillPages(bool regather);
  // Shows the window and runs it until it is closed.
  void ShowModal();

  TQorvexSystemInfo* SysInfo = nullptr;
  TOverviewPages Pages = 0;
  bool ShowReportButton = false;
  TStringList ReportBuffer;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Layout();
  void FillPage(int page);
  HWND RenderPage(int page, const TPageContent& content);
  void ShowSubPage(int page, HWND container, int index);
  void RenderParts(HWND parent, const std::vector<TPagePart>& parts, RECT area);
  void ShowActivePage();
  int ActivePage() const;
  void SelectTab(int tab);
  void cmReportClick();
  void SaveReport(bool all);
  void Close() { done_ = true; }
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HWND pc_ = nullptr, bReport_ = nullptr, bES_ = nullptr, bRefresh_ = nullptr, bOK_ = nullptr;
  HWND pages_[OverviewPageCount] = {};  // a page's controls, made when it is first shown
  std::unique_ptr<TPageContent> contents_[OverviewPageCount];  // what the last fill gave each page
  std::vector<int> tabs_;  // page index of each visible tab
  HFONT font_ = nullptr, bold_ = nullptr;
  HMENU reportMenu_ = nullptr;
  int dpi_ = 96;
  bool done_ = false;
  bool filling_ = false;
  TPageLocale locale_;
};

}  // namespace hxl
