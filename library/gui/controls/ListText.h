// Text helpers of lists, shared by the windows that show them: the order of two cells as a user
// expects it when a column is sorted, and rows as tab-separated text for the clipboard.
#pragma once

#include <string>
#include <vector>

namespace hxl::gui {

// Compares two cell texts: runs of digits as numbers (a comma between digits is a thousands
// separator, so "1,024 KB" follows "999 KB"), "0x" numbers as hexadecimal ones ("0xFEBA0000"
// before "0x3FFE00000000"), everything else without regard to case. Negative when `a` comes
// first, 0 when they sort alike, positive otherwise.
int CompareCells(const std::string& a, const std::string& b);

// Column widths that fit `available` pixels, given the width each column's texts need: a column
// whose texts are no wider than an equal share of what the wider ones leave gets its width; the
// widest share the rest, never less than `least` each (a horizontal scroll bar then shows what
// does not fit); what is left widens the last column.
std::vector<int> FitColumnWidths(const std::vector<int>& needed, int available, int least);

// Rows as text: the cells of a row separated by tabs, each row ended by CR LF.
std::string TabSeparated(const std::vector<std::vector<std::string>>& rows);

}  // namespace hxl::gui
