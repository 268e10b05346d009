// TfrmHXL_Overview: the overview window, one page per area with a button row below. The pages
// are filled from the component's collectors (page texts come from HXL_OverviewModel); the
// window runs modally on the calling thread without an owner and disables the thread's other
// top-level windows while it is shown.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "HXL_Common.h"
#include "HXL_OverviewModel.h"
#include "Qorvex_SystemLibraries.h"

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
    idButtonBase = 3000,    // buttons of page N: idButtonBase + 50 * N + button number
    idChoiceBase = 4000,    // the drop-down of page N: idChoiceBase + N
    idChoiceArea = 4100,    // the parts that the drop-down of page N fills: idChoiceArea + N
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
  // While the collectors gather (called from the work the gathering gives the calling thread):
  // fills and draws the page shown first, and fills the operating-system page (it names its tab),
  // each once its area has been gathered. The FillPages after the gathering keeps them.
  void FillFirstPages();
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
  void ClearPage(int page);  // removes what the last fill of the page gave it
  void UnrenderPage(int page);  // removes the page's controls; its content stays
  // Removes the hints of a page's controls within `within` (all of the page's when null).
  void DropTips(int page, HWND within);
  // Lays the window out for its size: the page control and buttons at once; the pages' controls
  // again (the active page now, the others when they are shown), keeping the sub-pages and
  // drop-down items chosen on the active page.
  void Resized();
  // Copies the selected node of the focused tree to the clipboard; false when the focus is not on
  // a tree.
  bool CopySelection();
  // The full text of the list cell under the mouse when its column cuts it, else empty.
  std::string CutCellText(HWND list) const;
  void SetColumnWidths(HWND list, const TPagePart& part, bool images);
  HWND RenderPage(int page, const TPageContent& content);
  // Lays the parts out from the top of `area`; gives the y below the last one.
  int RenderParts(HWND parent, int page, const std::vector<TPagePart>& parts, RECT area);
  // Where one part goes: its parent and page, the area of its set of parts, the column the
  // captions of fields take, its first control id, its top and the height the layout gave it.
  struct TPartPlace {
    HWND Parent = nullptr;
    int Page = 0;
    RECT Area = {};
    int Width = 0, CaptionWidth = 0, Base = 0, Top = 0, Height = 0;
    bool Last = false;  // the last part of its set
  };
  int CaptionColumn(const std::vector<TPagePart>& parts, int width) const;
  // Creates the controls of one part; each gives the height it took.
  int PlacePart(const TPartPlace& place, const TPagePart& part);
  int PlaceFields(const TPartPlace& place, const TPagePart& part);
  int PlaceText(const TPartPlace& place, const TPagePart& part);
  int PlaceCheckBoxes(const TPartPlace& place, const TPagePart& part);
  int PlaceList(const TPartPlace& place, const TPagePart& part);
  int PlaceTree(const TPartPlace& place, const TPagePart& part);
  int PlaceButtons(const TPartPlace& place, const TPagePart& part);
  int PlaceChoice(const TPartPlace& place, const TPagePart& part);
  int PlaceGauges(const TPartPlace& place, const TPagePart& part);
  int PlaceIcon(const TPartPlace& place, const TPagePart& part);
  int PlaceBanner(const TPartPlace& place, const TPagePart& part);
  // A hint shown over `control` (a child of `parent`) of a page: `text`, or without one the
  // hint the window gives when asked (the cut cell of a list).
  void AddTip(int page, HWND parent, HWND control, const std::string* text);
  void RenderSubPages(HWND parent, int page, const std::vector<TSubPage>& subPages, RECT area, bool nested);
  // Shows sub-page `index` of the set whose tabs `tabs` holds, giving it its controls when it is
  // first shown.
  void ShowSubPage(HWND tabs, int index);
  int PartHeight(const TPagePart& part, int width) const;
  int TextWidth(const std::string& text) const;  // in the window's font
  std::vector<RECT> ButtonRects(const std::vector<TPageButton>& buttons, int width) const;
  std::string WithAccelerator(int page, const std::string& caption);
  void SetColours(HWND control, COLORREF back, COLORREF text);
  void SetGauge(HWND bar, const TPageGauge& gauge);
  void ChoiceChanged(int page);
  void ButtonClicked(int id);
  void DeviceSelectionChanged(HWND tree);
  // The device index of the selected devices-tree node next to `control` (a control of the same
  // sub-page) with its node and class texts; false unless a device node is selected.
  bool SelectedDevice(HWND control, int& index, std::string& nodeText, std::string& classText) const;
  void cmProps(HWND control);
  void cmRes(HWND control);
  void cmPrintSetup();
  void ShowActivePage();
  int ActivePage() const;
  void SelectTab(int tab);
  void cmReportClick();
  void SaveReport(bool all);
  void Close() { done_ = true; }
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  static constexpr int kRow = 22, kLine = 15, kTitle = 18;  // field row, text line, part title (96 DPI)

  HWND pc_ = nullptr, bReport_ = nullptr, bES_ = nullptr, bRefresh_ = nullptr, bOK_ = nullptr;
  HWND pages_[OverviewPageCount] = {};  // a page's controls, made when it is first shown
  std::unique_ptr<TPageContent> contents_[OverviewPageCount];  // what the last fill gave each page
  bool unbuilt_[OverviewPageCount] = {};  // filled, its texts built when it is first shown
  bool filledFirst_[OverviewPageCount] = {};  // filled while the collectors gathered
  std::vector<int> tabs_;  // page index of each visible tab
  HFONT font_ = nullptr, bold_ = nullptr, title_ = nullptr;
  struct TButtonEntry {
    int Page;
    TPageButton Button;
  };
  struct TChoiceEntry {
    TPageChoice Choice;
    HWND Combo, Area;
  };
  std::map<int, TButtonEntry> buttons_;  // by control id
  std::map<int, TChoiceEntry> choices_;  // by page
  struct TSubPageSet {
    int Page;
    const std::vector<TSubPage>* SubPages;  // in contents_[Page], which outlives the page's controls
    bool Nested;
    RECT Area;  // where each sub-page's container goes, in the tab control's parent
  };
  std::map<HWND, TSubPageSet> subPageSets_;  // by the tab control of the set
  std::map<HWND, std::pair<COLORREF, COLORREF>> colours_;  // background and text of coloured labels
  std::map<COLORREF, HBRUSH> brushes_;
  std::string accelerators_[OverviewPageCount];  // letters taken on each page
  int buttonCount_[OverviewPageCount] = {};
  HWND tips_ = nullptr;
  std::vector<std::pair<HWND, HWND>> tools_[OverviewPageCount];  // hints of each page (parent, control)
  std::string tipText_;      // the text of the hint shown last
  HWND tipList_ = nullptr;   // the list and cell the mouse was over
  int tipRow_ = -1, tipColumn_ = -1;
  std::map<HWND, int> sortStates_;  // the order of each list the user sorted (TListViewA::HeaderClicked)
  // The 16x16 images of tabs, lists and trees; null without the resources.
  gui::ImageList images_{CommonControls().ImageList_Destroy};
  gui::IconHandle smallIcon_;
  SIZE minimum_ = {};       // the window's smallest size: its first one
  SIZE renderedFor_ = {};   // the size of the page control the pages' controls were made for
  bool sizing_ = false;     // in the size/move loop: the pages are laid out again at its end
  std::vector<HICON> icons_;  // icons given to the pages' image controls, freed with the window
  HMENU reportMenu_ = nullptr;
  int dpi_ = 96;
  bool done_ = false;
  bool filling_ = false;
  TPageLocale locale_;
};

}  // namespace hxl
