/*
 * Shows the decoded hardware resources of one device in a modal dialog. Five report lists, each
 * under a grey caption band, sit in two columns, along with a " General " group of four labels and
 * OK. Positions come from fixed unscaled constants; the lists are moved with `Scale` explicitly.
 * The band colours come from `WM_CTLCOLORSTATIC` with a brush the dialog owns. `ShowResources`
 * builds the rows with `ResourceListsOf` and runs the dialog on the stack, so its destructor
 * destroys the window before freeing the brush.
 */
#include "HXL_ResourcesDlg.h"

#include <commctrl.h>

#include "ControlsAnsi.h"

namespace hxl {

using namespace gui;

const char* const ResourcesDialogClass = "TdlgResources";

namespace {

constexpr int kWidth = 674, kHeight = 343, kMargin = 8, kGap = 6, kBand = 17;
// (674 - 3 * 8) / 2 = 325, so the two columns with three margins fill the width.
constexpr int kColumnWidth = (kWidth - 3 * kMargin) / 2;
constexpr int kButtonWidth = 75, kButtonHeight = 25;
// 343 - 8 - 25 - 8 = 302.
constexpr int kBottom = kHeight - kMargin - kButtonHeight - kMargin;  // where the lists end
constexpr COLORREF kBandColor = RGB(128, 128, 128), kBandText = RGB(255, 255, 255);

// One list and its band. `height` covers both, so the list gets `height - kBand`.
struct TListLayout {
  int id;
  const char* band;
  std::vector<std::pair<const char*, int>> columns;
  int x, y, height;  // of band and list together
};

// Left: DMA, IRQ and the memory ranges; right: ports, device-specific data and the General group.
const TListLayout kLists[] = {
    {idResDMAList, " DMA", {{"Channel", 150}, {"Port", 150}}, kMargin, kMargin, 77},
    {idResIRQList, " IRQ", {{"Vector", 75}, {"Level", 75}, {"Affinity", 75}, {"Type", 75}}, kMargin,
     kMargin + 77 + kGap, 77},
    {idResMemList, " Memory", {{"Physical Address", 100}, {"Length", 100}, {"Access", 100}}, kMargin,
     kMargin + 2 * (77 + kGap), kBottom - (kMargin + 2 * (77 + kGap))},
    {idResPortList, " Port", {{"Physical Address", 100}, {"Length", 100}, {"Type", 100}}, 2 * kMargin + kColumnWidth,
     kMargin, 128},
    {idResDSDList, " Device Specific Data", {{"Reserved1", 100}, {"Reserved2", 100}, {"Data Size", 100}},
     2 * kMargin + kColumnWidth, kMargin + 128 + kGap, 77},
};
// 8 + 128 + 6 + 77 + 6 = 225, just under the device-specific list. The group's height 302 - 225 =
// 77 matches the left column's bottom.
constexpr int kGeneralTop = kMargin + 128 + kGap + 77 + kGap;

class TdlgResources : public TModalDialogA {
 public:
  TdlgResources(HWND owner, const std::string& title, const TResourceLists& lists);
  ~TdlgResources() override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  // Made in the constructor and returned as the background of every band; freed in the destructor.
  HBRUSH bandBrush_ = nullptr;
};

TdlgResources::TdlgResources(HWND owner, const std::string& title, const TResourceLists& lists) {
  bandBrush_ = CreateSolidBrush(kBandColor);
  // When the window cannot be made the dialog is left empty; the destructor still frees the brush.
  if (!CreateDialogWindow(owner, ResourcesDialogClass, title, kWidth, kHeight)) return;
  // Must follow the order of `kLists`, since entry `i` fills list `i`.
  const std::vector<std::vector<std::string>>* rows[] = {&lists.DMA, &lists.IRQ, &lists.Memory, &lists.Port,
                                                         &lists.DeviceSpecific};
  for (size_t i = 0; i < sizeof kLists / sizeof *kLists; ++i) {
    const TListLayout& layout = kLists[i];
    HWND band = AddChild("STATIC", layout.band, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0,
                         idResBandBase + static_cast<int>(i), layout.x, layout.y, kColumnWidth, kBand);
    SendMessageA(band, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), FALSE);
    TListViewA list;
    // A list that cannot be made is skipped, but its band stays.
    if (!list.Create(hwnd_, layout.id, LVS_SHOWSELALWAYS | LVS_SINGLESEL, LVS_EX_FULLROWSELECT, font_)) continue;
    MoveWindow(list.hwnd, Scale(layout.x), Scale(layout.y + kBand), Scale(kColumnWidth), Scale(layout.height - kBand),
               FALSE);
    for (const auto& column : layout.columns) list.AddColumn(column.first, Scale(column.second));
    for (const auto& row : *rows[i]) list.AddRow(row);
    list.FillLastColumn();
  }
  const int gx = 2 * kMargin + kColumnWidth, line = 16;
  AddChild("BUTTON", " General ", BS_GROUPBOX, 0, idResGeneral, gx, kGeneralTop, kColumnWidth, kBottom - kGeneralTop);
  const std::pair<int, const std::string*> labels[] = {{idResIntfType, &lists.InterfaceType},
                                                       {idResBusNumber, &lists.BusNumber},
                                                       {idResVersion, &lists.Version},
                                                       {idResRevision, &lists.Revision}};
  // Two labels a line: the interface and bus on the first, version and revision on the second.
  for (size_t i = 0; i < 4; ++i)
    AddChild("STATIC", labels[i].second->c_str(), SS_LEFT | SS_NOPREFIX, 0, labels[i].first,
             gx + 10 + static_cast<int>(i % 2) * (kColumnWidth / 2), kGeneralTop + 18 + static_cast<int>(i / 2) * line,
             kColumnWidth / 2 - 14, line - 2);
  AddChild("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, kWidth - kMargin - kButtonWidth,
           kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}

TdlgResources::~TdlgResources() {
  if (hwnd_) DestroyWindow(hwnd_);  // before the band brush goes
  if (bandBrush_) DeleteObject(bandBrush_);
}

// Only statics whose ids fall in the band range get the grey colours; everything else returns
// false and is handled as usual.
bool TdlgResources::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg != WM_CTLCOLORSTATIC) return false;
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
  if (id < idResBandBase || id >= idResBandBase + static_cast<int>(sizeof kLists / sizeof *kLists)) return false;
  HDC dc = reinterpret_cast<HDC>(wp);
  SetTextColor(dc, kBandText);
  SetBkColor(dc, kBandColor);
  result = reinterpret_cast<LRESULT>(bandBrush_);
  return true;
}

}  // namespace

// The dialog lives on the stack, so its destructor runs once `ShowModal` returns.
void ShowResources(HWND owner, const std::string& title, const TDeviceResources& resources) {
  TdlgResources dialog(owner, title, ResourceListsOf(resources));
  dialog.ShowModal();
}

}  // namespace hxl
