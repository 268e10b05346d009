// The overview window's page parts turned into controls: one placing function per part kind,
// and the layout that gives each part its height.
#include "HXL_Overview.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "ControlsAnsi.h"
#include "HXL_OverviewResources.h"
#include "ListText.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

using namespace gui;

namespace {

// Adds each node under `parent` and then its children beneath it, setting the bold state where
// asked. Only top-level items are expanded, and only after their children exist, so deeper levels
// start collapsed. When `images` is false every item gets `kNoImage`.
void AddNodes(TTreeViewA& tree, HTREEITEM parent, const std::vector<TPageNode>& nodes, bool images) {
  for (const TPageNode& node : nodes) {
    HTREEITEM item = tree.Add(parent, node.Text, node.Tag, images ? node.Image : TListViewA::kNoImage);
    if (node.Bold) TreeView_SetItemState(tree.hwnd, item, TVIS_BOLD, TVIS_BOLD);
    AddNodes(tree, item, node.Children, images);
    if (parent == TVI_ROOT) TreeView_Expand(tree.hwnd, item, TVE_EXPAND);
  }
}

// Searches depth-first and stops at the first node at any depth with an image other than `oiNone`;
// an empty vector gives false.
bool HasImages(const std::vector<TPageNode>& nodes) {
  for (const TPageNode& node : nodes)
    if (node.Image != oiNone || HasImages(node.Children)) return true;
  return false;
}

}  // namespace

// Measures in `font_` on the window's DC and puts the old font back before releasing it. Gives 0
// when no DC is available, and also for an empty string, since `size` starts zeroed.
int TfrmHXL_Overview::TextWidth(const std::string& text) const {
  SIZE size{};
  HDC dc = GetDC(hwnd_);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font_);
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return static_cast<int>(size.cx);
}

// Rectangles are relative to the part's origin; `PlaceButtons` adds the area's left and the part's
// top.
std::vector<RECT> TfrmHXL_Overview::ButtonRects(const std::vector<TPageButton>& buttons, int width) const {
  // Buttons flow from left to right and wrap; each is as wide as its caption needs.
  std::vector<RECT> rects;
  const int h = Scale(25), gap = Scale(6);
  int x = 0, y = 0;
  for (const TPageButton& b : buttons) {
    // Caption width plus 16, at least 75, at most the whole width. At scale 1 with a width of 200,
    // a caption measuring 100 gives 116 and one measuring 40 gives 75.
    const int w = std::min(width, std::max(Scale(75), TextWidth(b.Caption) + Scale(16)));
    // Wrapping only when `x > 0` keeps a button as wide as the part at the start of its own row
    // instead of starting an empty one. With width 200, a 116-wide button ends at `x = 122`, so a
    // following 106-wide one (228 > 200) moves to `y = 31`.
    if (x > 0 && x + w > width) {
      x = 0;
      y += h + gap;
    }
    rects.push_back({x, y, x + w, y + h});
    x += w + gap;
  }
  return rects;
}

// Gives the height a part needs, or -1 for a part that takes a share of the space left over:
// lists, trees, drop-downs and check lists that are not inline. `RenderParts` sums these before
// placing anything, so each figure must match what the matching `Place` function uses.
int TfrmHXL_Overview::PartHeight(const TPagePart& p, int width) const {
  const int row = Scale(kRow), line = Scale(kLine);
  switch (p.Kind) {
    case pkFields: return static_cast<int>(p.Fields.size()) * row;
    case pkText: {
      // A positive `VisibleLines` fixes the box's height; otherwise every line counts, with at
      // least one so an empty text still shows a box.
      const size_t lines = p.VisibleLines > 0 ? static_cast<size_t>(p.VisibleLines) : std::max<size_t>(p.Lines.size(), 1);
      return static_cast<int>(lines) * line + Scale(6);
    }
    case pkButtons: {
      const std::vector<RECT> rects = ButtonRects(p.Buttons, width);
      // The last rectangle's bottom is the bottom of the lowest row; a part with no buttons takes
      // no height.
      return rects.empty() ? 0 : rects.back().bottom;
    }
    case pkChecks: return p.Inline ? Scale(20) : -1;
    // Per gauge: a caption line, an 18-high bar and a 4 gap, the same step `PlaceGauges` moves
    // down by.
    case pkGauges: return static_cast<int>(p.Gauges.size()) * (line + Scale(18) + Scale(4));
    case pkIndicators: return Scale(20);
    // Without a path, one text line if there is text, otherwise nothing. With a path, at least the
    // system icon height.
    case pkIcon: return p.IconOf.empty() ? (p.Lines.empty() ? 0 : line) : std::max(GetSystemMetrics(SM_CYICON), line);
    case pkBanner: return p.Dark ? Scale(52) : static_cast<int>(p.Lines.size()) * line + Scale(12);
    default: return -1;
  }
}

// First pass: each part's title band (a drop-down draws its own title as a caption instead), its
// gap and any fixed height go into `fixed`, and the flexible parts are counted. Second pass: title
// bands and parts are placed downward. Returns the `y` after the last part and its gap.
int TfrmHXL_Overview::RenderParts(HWND parent, int page, const std::vector<TPagePart>& parts, RECT area) {
  // Fields, texts, buttons and gauges take what they need; lists, check lists, trees and the
  // parts a drop-down fills share the rest.
  const int title = Scale(kTitle), gap = Scale(6);
  const int total = static_cast<int>(area.bottom - area.top), width = static_cast<int>(area.right - area.left);
  int fixed = 0, flexible = 0;
  for (const TPagePart& p : parts) {
    fixed += (p.Title.empty() || p.Kind == pkChoice ? 0 : title) + gap;
    const int h = PartHeight(p, width);
    if (h >= 0) fixed += h;
    else ++flexible;
  }
  // Each flexible part gets an equal share of what is left, but at least 60. At scale 1, 400 high
  // with 250 fixed and two flexible parts gives 75 each; with 380 fixed the share is still 60 and
  // the page runs past the area.
  const int share = flexible ? std::max(Scale(60), (total - fixed) / flexible) : 0;
  TPartPlace place;
  place.Parent = parent;
  place.Page = page;
  place.Area = area;
  place.Width = width;
  place.CaptionWidth = CaptionColumn(parts, width);
  int y = area.top;
  for (size_t index = 0; index < parts.size(); ++index) {
    const TPagePart& p = parts[index];
    if (!p.Title.empty() && p.Kind != pkChoice) {
      HWND t = CreateChildA("STATIC", p.Title.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, parent, -1, bold_);
      MoveWindow(t, area.left, y, width, title, FALSE);
      y += title;
    }
    // Each part gets a block of ten control ids. A part's controls use offsets 0 to 7 by kind, so
    // parts never share ids.
    place.Base = idPartBase + 10 * static_cast<int>(index);
    place.Top = y;
    place.Last = index + 1 == parts.size();
    place.Height = PartHeight(p, width);
    if (place.Height < 0) place.Height = share;
    // The last part reaches the bottom.
    if (place.Last && place.Height == share) place.Height = std::max(place.Height, static_cast<int>(area.bottom - y));
    // `y` follows the height the part actually used, which can exceed the planned one: a drop-down
    // reaches the area's bottom, and a last text may grow.
    y += PlacePart(place, p) + gap;
  }
  return y;
}

// Starts at two fifths of the width and grows to the widest field caption or drop-down title plus
// 8, but never past three fifths. With width 500 it lies between 200 and 300; a caption measuring
// 250 gives 258.
int TfrmHXL_Overview::CaptionColumn(const std::vector<TPagePart>& parts, int width) const {
  // Captions at the left of boxes share one column, as wide as the longest of them needs.
  int captionWidth = width * 2 / 5;
  for (const TPagePart& p : parts) {
    for (const TPageField& f : p.Fields) captionWidth = std::max(captionWidth, TextWidth(f.Caption) + Scale(8));
    if (p.Kind == pkChoice && !p.Title.empty()) captionWidth = std::max(captionWidth, TextWidth(p.Title) + Scale(8));
  }
  return std::min(captionWidth, width * 3 / 5);
}

// Indicator parts, and any kind not listed, create no controls and keep their planned height as
// empty space.
int TfrmHXL_Overview::PlacePart(const TPartPlace& place, const TPagePart& p) {
  switch (p.Kind) {
    case pkFields: return PlaceFields(place, p);
    case pkText: return PlaceText(place, p);
    case pkList: return PlaceList(place, p);
    case pkChecks: return p.Inline ? PlaceCheckBoxes(place, p) : PlaceList(place, p);
    case pkTree: return PlaceTree(place, p);
    case pkButtons: return PlaceButtons(place, p);
    case pkChoice: return PlaceChoice(place, p);
    case pkGauges: return PlaceGauges(place, p);
    case pkIcon: return PlaceIcon(place, p);
    case pkBanner: return PlaceBanner(place, p);
    case pkIndicators: break;
  }
  return place.Height;
}

// Each field takes one row: a caption in the shared column, lowered by 3 to line up with the box's
// text; a read-only box; and, when there is a unit, a 40-wide unit label at the right. All the
// boxes of a part share the id `place.Base`.
int TfrmHXL_Overview::PlaceFields(const TPartPlace& place, const TPagePart& p) {
  const int row = Scale(kRow), line = Scale(kLine), left = place.Area.left, cw = place.CaptionWidth;
  int y = place.Top;
  for (const TPageField& f : p.Fields) {
    HWND c = CreateChildA("STATIC", f.Caption.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, place.Parent, -1, font_);
    MoveWindow(c, left, y + Scale(3), cw - Scale(4), line, FALSE);
    const int unit = f.Unit.empty() ? 0 : Scale(40);
    HWND e = CreateChildA("EDIT", f.Value.c_str(), WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE, place.Parent, place.Base, font_);
    const int boxWidth = place.Width - cw - unit;
    MoveWindow(e, left + cw, y, boxWidth, row - Scale(2), FALSE);
    // A value wider than its box shows whole in a hint (and scrolls in the box).
    if (TextWidth(f.Value) + Scale(10) > boxWidth) AddTip(place.Page, place.Parent, e, &f.Value);
    if (unit) {
      HWND u = CreateChildA("STATIC", f.Unit.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, place.Parent, -1, font_);
      MoveWindow(u, place.Area.right - unit + Scale(4), y + Scale(3), unit - Scale(4), line, FALSE);
    }
    y += row;
  }
  // Rows times the row height, the same as `PartHeight` gives for fields.
  return y - place.Top;
}

int TfrmHXL_Overview::PlaceText(const TPartPlace& place, const TPagePart& p) {
  // A box that cannot show all its lines (as the font draws them, long ones wrapped) scrolls;
  // the last part of a page reaches its bottom.
  const std::string text = MemoText(p.Lines);
  // Estimate from the line count, used alone when no DC can be had.
  int needed = static_cast<int>(std::max<size_t>(p.Lines.size(), 1)) * Scale(kLine) + Scale(6);
  if (HDC dc = GetDC(hwnd_)) {
    HGDIOBJ old = SelectObject(dc, font_);
    // Measured at the width left beside a vertical scroll bar, so wrapping is computed as the box
    // would wrap with the bar shown.
    RECT r = {0, 0, place.Width - GetSystemMetrics(SM_CXVSCROLL) - Scale(8), 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    needed = std::max(needed, static_cast<int>(r.bottom) + Scale(6));
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
  }
  int h = place.Height;
  // Only the last part grows, and then only up to the area's bottom.
  if (place.Last) h = std::max(h, std::min(needed, static_cast<int>(place.Area.bottom - place.Top)));
  // The border and scroll bar come only with scrolling; a box that fits everything is shown flat.
  const bool scrolls = p.VisibleLines > 0 || needed > h;
  HWND e = CreateChildA("EDIT", text.c_str(),
                        WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | (scrolls ? WS_VSCROLL : 0),
                        scrolls ? WS_EX_CLIENTEDGE : 0, place.Parent, place.Base + 1, font_);
  MoveWindow(e, place.Area.left, place.Top, place.Width, h, FALSE);
  return h;
}

// The width is split into equal columns, one per check box; `n` is at least 1 so the division is
// defined. At scale 1, 300 wide with three boxes puts them at 0, 100 and 200, each 96 wide. All
// boxes share the id `Base + 5`.
int TfrmHXL_Overview::PlaceCheckBoxes(const TPartPlace& place, const TPagePart& p) {
  // State-only check boxes in one row: plain BS_CHECKBOX buttons do not change on a click.
  const int n = std::max<int>(1, static_cast<int>(p.Checks.size())), width = place.Width;
  for (int i = 0; i < static_cast<int>(p.Checks.size()); ++i) {
    const TPageCheck& check = p.Checks[static_cast<size_t>(i)];
    HWND box = CreateChildA("BUTTON", check.Caption.c_str(), WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, 0, place.Parent,
                            place.Base + 5, font_);
    MoveWindow(box, place.Area.left + i * width / n, place.Top, width / n - Scale(4), place.Height, FALSE);
    SendMessageA(box, BM_SETCHECK, check.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return place.Height;
}

int TfrmHXL_Overview::PlaceList(const TPartPlace& place, const TPagePart& p) {
  TListViewA list;
  const bool checks = p.Kind == pkChecks;
  // Lists take several rows for copying; check lists show one state per row.
  const DWORD style = LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | (checks ? LVS_SINGLESEL : 0) |
                      (checks || !p.Headers ? LVS_NOCOLUMNHEADER : 0);
  list.Create(place.Parent, place.Base + (checks ? 3 : 2), style, LVS_EX_FULLROWSELECT | (checks ? LVS_EX_CHECKBOXES : 0),
              font_);
  MoveWindow(list.hwnd, place.Area.left, place.Top, place.Width, place.Height, FALSE);
  if (checks) {
    // One unnamed column filling the width beside a scroll bar, so captions are not cut by it.
    list.AddColumn("", place.Width - GetSystemMetrics(SM_CXVSCROLL) - Scale(6));
    for (const TPageCheck& check : p.Checks) list.SetChecked(list.AddRow({check.Caption}), check.Checked);
    // With no text given, the hint asks the list for its text when it is needed.
    AddTip(place.Page, place.Parent, list.hwnd, nullptr);
    return place.Height;
  }
  // Row images are used only when the image list exists and the part names an image. Each row
  // takes its own entry from `RowImages` if there is one, otherwise `RowImage`.
  const bool images = images_.Get() && (p.RowImage != oiNone || !p.RowImages.empty());
  if (images) ListView_SetImageList(list.hwnd, images_.Get(), LVSIL_SMALL);
  for (const std::string& column : p.Columns) list.AddColumn(column, Scale(60));
  for (size_t r = 0; r < p.Rows.size(); ++r)
    list.AddRow(p.Rows[r], 0, !images ? TListViewA::kNoImage : r < p.RowImages.size() ? p.RowImages[r] : p.RowImage);
  // Comes after the rows are added, since the widths are measured from them and from the item
  // count.
  SetColumnWidths(list.hwnd, p, images);
  AddTip(place.Page, place.Parent, list.hwnd, nullptr);
  return place.Height;
}

// A header counts only when headers are shown. Each needed width gets 14 added, and the first
// column gets another 18 for the image when there are images.
void TfrmHXL_Overview::SetColumnWidths(HWND list, const TPagePart& p, bool images) {
  // Each column as wide as its widest text (its header's included) where the list's width allows;
  // the widest columns share what is left and show their cut texts in a hint.
  const int n = static_cast<int>(p.Columns.size());
  if (n == 0) return;
  std::vector<int> needed(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    int w = p.Headers ? TextWidth(p.Columns[static_cast<size_t>(c)]) : 0;
    for (const auto& r : p.Rows)
      if (static_cast<size_t>(c) < r.size()) w = std::max(w, TextWidth(r[static_cast<size_t>(c)]));
    needed[static_cast<size_t>(c)] = w + Scale(14) + (c == 0 && images ? 18 : 0);
  }
  RECT client;
  GetClientRect(list, &client);
  int available = client.right;
  // More items than fit one page means a vertical scroll bar will take part of the client width.
  if (ListView_GetItemCount(list) > ListView_GetCountPerPage(list)) {
    // The vertical scroll bar the rows need, when the list has not shown it yet.
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    if (!(style & WS_VSCROLL)) available -= GetSystemMetrics(SM_CXVSCROLL);
  }
  const std::vector<int> widths = FitColumnWidths(needed, available, Scale(60));
  for (int c = 0; c < n; ++c) ListView_SetColumnWidth(list, c, widths[static_cast<size_t>(c)]);
}

// The tree fills its planned height; the image list is set only when some node at any depth has an
// image.
int TfrmHXL_Overview::PlaceTree(const TPartPlace& place, const TPagePart& p) {
  TTreeViewA tree;
  tree.Create(place.Parent, place.Base + 4, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, font_);
  MoveWindow(tree.hwnd, place.Area.left, place.Top, place.Width, place.Height, FALSE);
  const bool images = images_.Get() && HasImages(p.Nodes);
  if (images) TreeView_SetImageList(tree.hwnd, images_.Get(), TVSIL_NORMAL);
  AddNodes(tree, TVI_ROOT, p.Nodes, images);
  return place.Height;
}

// A page has at most 50 buttons, counted over all its button parts in `buttonCount_`. Their ids
// run from `idButtonBase + 50 * page`, so pages never overlap. Buttons past the fiftieth are not
// made, though their rows are still counted in the height.
int TfrmHXL_Overview::PlaceButtons(const TPartPlace& place, const TPagePart& p) {
  const int page = place.Page;
  const std::vector<RECT> rects = ButtonRects(p.Buttons, place.Width);
  for (size_t i = 0; i < p.Buttons.size() && buttonCount_[page] < 50; ++i) {
    const TPageButton& b = p.Buttons[i];
    const int id = idButtonBase + 50 * page + buttonCount_[page]++;
    HWND button = CreateChildA("BUTTON", WithAccelerator(page, b.Caption).c_str(),
                               WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (p.Flat ? BS_FLAT : 0), 0, place.Parent, id, font_);
    MoveWindow(button, place.Area.left + rects[i].left, place.Top + rects[i].top, rects[i].right - rects[i].left,
               rects[i].bottom - rects[i].top, FALSE);
    EnableWindow(button, b.Enabled);
    // The id is mapped to the page and the button's description.
    buttons_[id] = {page, b};
    if (!b.Hint.empty()) AddTip(page, place.Parent, button, &b.Hint);
  }
  return place.Height;
}

// The hint window is owned by the overview window, and nothing is added when it cannot be made.
// `TTF_IDISHWND` makes the control's handle the tool's id, and `TTF_SUBCLASS` lets the hint window
// see the control's mouse messages. A null `text` makes the text a callback.
void TfrmHXL_Overview::AddTip(int page, HWND parent, HWND control, const std::string* text) {
  // The hint window is made when the first control with a hint is.
  if (!tips_)
    tips_ = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, CodeModule(), nullptr);
  if (!tips_) return;
  TOOLINFOA tip{};
  tip.cbSize = TTTOOLINFOA_V1_SIZE;
  tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tip.hwnd = parent;
  tip.uId = reinterpret_cast<UINT_PTR>(control);
  std::string hint = text ? *text : std::string();
  tip.lpszText = text ? &hint[0] : LPSTR_TEXTCALLBACKA;
  // Tools are recorded per page only when the hint window accepted them.
  if (SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tip))) tools_[page].push_back({parent, control});
}

// One drop-down per page: its id and its `choices_` entry are both keyed by the page.
int TfrmHXL_Overview::PlaceChoice(const TPartPlace& place, const TPagePart& p) {
  // The drop-down, with its caption at the left like a field's, and below it the parts that its
  // selection shows.
  const int page = place.Page, row = Scale(kRow);
  int left = place.Area.left;
  if (!p.Title.empty()) {
    HWND c = CreateChildA("STATIC", WithAccelerator(page, p.Title).c_str(), WS_VISIBLE | SS_LEFT, 0, place.Parent, -1,
                          font_);
    MoveWindow(c, place.Area.left, place.Top + Scale(3), place.CaptionWidth - Scale(4), Scale(kLine), FALSE);
    left += place.CaptionWidth;
  }
  HWND combo = CreateChildA("COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, place.Parent,
                            idChoiceBase + page, font_);
  // For a drop-down list the height includes the opened list, so 160 is the room its items get
  // below the box.
  MoveWindow(combo, left, place.Top, place.Area.right - left, row + Scale(160), FALSE);
  for (const std::string& item : p.Items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(p.Selected), 0);
  const int y = place.Top + row + Scale(6);
  // The container runs from under the drop-down to the area's bottom, but is at least 60 high.
  RECT below = {place.Area.left, y, place.Area.right, std::max(static_cast<int>(place.Area.bottom), y + Scale(60))};
  HWND areaWindow = CreateContainer(place.Parent, idChoiceArea + page, below);
  ShowWindow(areaWindow, SW_SHOW);
  choices_[page] = {p.Choice, combo, areaWindow};
  // Called after `choices_` holds the drop-down and container, so the parts for the current
  // selection go into the container.
  ChoiceChanged(page);
  // Measured to the container's bottom, which usually exceeds the planned share.
  return below.bottom - place.Top;
}

// Each gauge has a caption at the left, its value right-aligned in the last 60, and an 18-high bar
// below. It then steps down by the same amount `PartHeight` counts.
int TfrmHXL_Overview::PlaceGauges(const TPartPlace& place, const TPagePart& p) {
  const int line = Scale(kLine), left = place.Area.left, right = place.Area.right;
  int y = place.Top;
  for (const TPageGauge& g : p.Gauges) {
    HWND c = CreateChildA("STATIC", g.Caption.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, place.Parent, -1, font_);
    MoveWindow(c, left, y, place.Width - Scale(60), line, FALSE);
    HWND t = CreateChildA("STATIC", g.Text.c_str(), WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, 0, place.Parent, -1, font_);
    MoveWindow(t, right - Scale(60), y, Scale(60), line, FALSE);
    HWND bar = CreateChildA(PROGRESS_CLASSA, "", WS_VISIBLE, 0, place.Parent, place.Base + 6, nullptr);
    MoveWindow(bar, left, y + line + Scale(1), place.Width, Scale(18), FALSE);
    SetGauge(bar, g);
    y += line + Scale(18) + Scale(4);
  }
  return y - place.Top;
}

int TfrmHXL_Overview::PlaceIcon(const TPartPlace& place, const TPagePart& p) {
  // The shell's icon of a path with its text beside it; no icon where the shell has no file
  // information (NT 3.51), the text alone then.
  const auto fileInfo = Shell().SHGetFileInfoA;
  SHFILEINFOA info{};
  int x = place.Area.left;
  if (!p.IconOf.empty() && fileInfo && fileInfo(p.IconOf.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON) &&
      info.hIcon) {
    // The icon is kept in `icons_`.
    icons_.push_back(info.hIcon);  // the control does not free an icon it is given
    HWND image = CreateChildA("STATIC", "", WS_VISIBLE | SS_ICON, 0, place.Parent, -1, nullptr);
    SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);
    const int size = GetSystemMetrics(SM_CYICON);
    MoveWindow(image, x, place.Top, size, size, FALSE);
    x += size + Scale(8);
  } else if (p.Lines.empty()) {
    // Neither icon nor text, so the part takes no room.
    return 0;
  }
  if (!p.Lines.empty()) {
    // Only the first line is shown, centred vertically beside the icon, which moves it right by
    // the icon size plus 8.
    HWND text = CreateChildA("STATIC", p.Lines[0].c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0,
                             place.Parent, place.Base + 7, font_);
    MoveWindow(text, x, place.Top, place.Area.right - x, place.Height, FALSE);
  }
  return place.Height;
}

// Dark banners are black with white text and a square icon as tall as the banner. The window's own
// icon is used, or the stock application icon when that does not load. Light banners are white
// with centred black text.
int TfrmHXL_Overview::PlaceBanner(const TPartPlace& place, const TPagePart& p) {
  const int h = place.Height;
  const COLORREF back = p.Dark ? RGB(0, 0, 0) : RGB(255, 255, 255), text = p.Dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
  int x = place.Area.left;
  if (p.Dark) {
    HWND icon = CreateChildA("STATIC", "", WS_VISIBLE | SS_ICON | SS_CENTERIMAGE, 0, place.Parent, -1, nullptr);
    HICON picture = LoadIcon(CodeModule(), MAKEINTRESOURCE(HXL_IDI_OVERVIEW));
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture ? picture : LoadIcon(nullptr, IDI_APPLICATION)), 0);
    MoveWindow(icon, x, place.Top, h, h, FALSE);
    SetColours(icon, back, text);
    x += h;
  }
  const int lines = std::max<int>(1, static_cast<int>(p.Lines.size()));
  int ly = place.Top;
  for (int i = 0; i < lines; ++i) {
    const bool big = p.Dark && i == 0;
    // Dark: the first line, in the title font, takes three fifths of the height and each later
    // line the remaining two fifths; with `h = 52` that is 31 and 21. Light: the height is split
    // equally among the lines.
    const int lh = p.Dark ? (big ? h * 3 / 5 : h - h * 3 / 5) : h / lines;
    // With no lines, one empty label still gets the colours.
    const char* caption = i < static_cast<int>(p.Lines.size()) ? p.Lines[static_cast<size_t>(i)].c_str() : "";
    HWND l = CreateChildA("STATIC", caption, WS_VISIBLE | SS_NOPREFIX | SS_CENTERIMAGE | (p.Dark ? SS_LEFT : SS_CENTER), 0,
                          place.Parent, -1, big ? title_ : p.Dark ? bold_ : font_);
    MoveWindow(l, x, ly, place.Area.right - x, lh, FALSE);
    SetColours(l, back, text);
    ly += lh;
  }
  return h;
}

}  // namespace hxl
