#include "ListText.h"

#include <algorithm>
#include <cstddef>

namespace hxl::gui {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The digits of the number that starts at `i` (thousands separators dropped, leading zeros
// kept out), moving `i` past it.
std::string NumberAt(const std::string& s, size_t& i) {
  std::string digits;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      if (!(digits.empty() && s[i] == '0')) digits += s[i];
      ++i;
    } else if (s[i] == ',' && i + 1 < s.size() && IsDigit(s[i + 1]) && i > 0 && IsDigit(s[i - 1])) {
      ++i;
    } else {
      break;
    }
  }
  return digits;
}

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A "0x" number starts at `i`.
bool HexAt(const std::string& s, size_t i) {
  return i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && IsHexDigit(s[i + 2]);
}

// The hexadecimal digits of the "0x" number at `i` (lower case, leading zeros kept out), moving
// `i` past it.
std::string HexNumberAt(const std::string& s, size_t& i) {
  std::string digits;
  for (i += 2; i < s.size() && IsHexDigit(s[i]); ++i)
    if (!(digits.empty() && s[i] == '0')) digits += Lower(s[i]);
  return digits;
}

// Numbers of the same kind compared by value: fewer digits first, then digit by digit.
int CompareDigits(const std::string& x, const std::string& y) {
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int CompareCells(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (HexAt(a, i) && HexAt(b, j)) {
      const int c = CompareDigits(HexNumberAt(a, i), HexNumberAt(b, j));
      if (c != 0) return c;
      continue;
    }
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const int c = CompareDigits(NumberAt(a, i), NumberAt(b, j));
      if (c != 0) return c;
      continue;
    }
    const char x = Lower(a[i]), y = Lower(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string TabSeparated(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) out += '\t';
      out += row[c];
    }
    out += "\r\n";
  }
  return out;
}

std::vector<int> FitColumnWidths(const std::vector<int>& needed, int available, int least) {
  std::vector<int> widths(needed.size(), 0);
  std::vector<size_t> open;
  for (size_t c = 0; c < needed.size(); ++c) open.push_back(c);
  int rest = available;
  for (bool placed = true; placed && !open.empty();) {
    placed = false;
    const int share = rest / static_cast<int>(open.size());
    for (size_t i = 0; i < open.size(); ++i) {
      if (needed[open[i]] > share) continue;
      widths[open[i]] = needed[open[i]];
      rest -= needed[open[i]];
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      placed = true;
      break;
    }
  }
  for (size_t i = 0; i < open.size(); ++i) {
    const int share = rest / static_cast<int>(open.size() - i);
    widths[open[i]] = std::max(least, std::min(needed[open[i]], share));
    rest -= widths[open[i]];
  }
  // What is left widens the last column, so the rows reach the list's right edge.
  if (!widths.empty() && rest > 0) widths.back() += rest;
  return widths;
}

}  // namespace hxl::gui
