// What the overview's detail and resources dialogs show, as plain data. The dialogs turn it into
// controls; nothing here touches a window, so the texts can be checked without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hxl {

struct TDevice;
struct TDeviceResources;

// Row styles of the detail dialog's list mode (the row's image index carries its style).
constexpr int kDetailSeparatorRow = -2;  // drawn as a grey line
constexpr int kDetailGroupHead = -3;     // caption and value in bold

struct TDetailRow {
  std::string Caption, Value;
  int Style = 0;  // kDetailSeparatorRow, kDetailGroupHead or any other value for a plain row
};

struct TDetailCheck {
  std::string Caption;
  bool Checked = false;
};

// The detail dialog's four modes are the pages of its notebook.
enum TDetailMode : int { dmMemo = 0, dmCheckList = 1, dmListBox = 2, dmListView = 3 };

struct TDetailContent {
  std::string TabCaption = " Properties ";
  TDetailMode Mode = dmListView;
  std::vector<std::string> Lines;    // dmMemo and dmListBox
  std::vector<TDetailCheck> Checks;  // dmCheckList
  std::vector<TDetailRow> Rows;      // dmListView
};

// The memo mode's text: the lines joined by CR LF.
std::string MemoText(const std::vector<std::string>& lines);

// name=0/1 lines as check items, captioned with the name, checked when the value is 1.
std::vector<TDetailCheck> DetailChecksOf(const std::vector<std::string>& lines);

// The "Device Properties" rows of one device: `nodeText` is the device node's caption in the
// devices tree, `classText` that of its class node.
TDetailContent DevicePropertiesContent(const TDevice& device, const std::string& nodeText, const std::string& classText);

// The resources dialog's lists, one row of texts per descriptor shown.
struct TResourceLists {
  std::string InterfaceType, BusNumber, Version, Revision;  // the four labels of the " General " group
  std::vector<std::vector<std::string>> DMA, IRQ, Memory, Port, DeviceSpecific;
};
TResourceLists ResourceListsOf(const TDeviceResources& resources);

}  // namespace hxl
