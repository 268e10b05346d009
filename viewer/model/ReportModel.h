// The report viewer's document model: what a report window shows, computed from the parsed
// report without any window code. The platform layer reads the file, decodes its bytes to UTF-8
// (ReportText), parses it here (TReportDocument), and asks for tree children, grid rows, the
// overview header and summary lines and element markup.
//
// All text in this model is UTF-8; the window layer converts it for display.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pugixml.hpp"

namespace hxl::viewer {

// ---------------------------------------------------------------------------------------------
// Decoding the file's bytes.

// How a report's bytes are encoded: a byte-order mark, else the first bytes as XML reads them
// ("<?" in UTF-16, UCS-4 or EBCDIC), else the encoding its XML declaration names.
struct TTextEncoding {
  enum Kind { ekUtf8, ekUtf16LE, ekUtf16BE, ekUcs4LE, ekUcs4BE, ekUcs4Unusual, ekCodePage } kind = ekUtf8;
  unsigned codePage = 0;    // Windows code page for ekCodePage; 0 when the name is not known here
  size_t bomLength = 0;     // bytes of byte-order mark to skip
  std::string declaredName; // the declaration's encoding name, as written
  bool ebcdic = false;      // the text is EBCDIC (ekCodePage)
};

// The encoding name of the XML declaration at the start of `data`, or "" when there is none.
std::string DeclaredEncodingName(const char* data, size_t size);
// The Windows code page for an encoding name (letter case ignored). The report writer declares a
// name chosen from the system's default language while writing the bytes in that system's ANSI
// code page, so each of its names maps to the ANSI code page of its language ("KOI8-R" -> 1251).
// 65001 for UTF-8; 0 for names not known here.
unsigned CodePageForEncoding(const std::string& name);
// Names of Unicode encodings in 16 or 32 bits ("UTF-16", "UCS-4", ...).
bool IsWideEncodingName(const std::string& name);
TTextEncoding DetectEncoding(const char* data, size_t size);
// True when every byte is below 0x80 (such text needs no conversion in any of the code pages).
bool IsAscii(const char* data, size_t size);

// Converts bytes of a code page to UTF-8; returns false when the code page cannot be converted.
// Code page 0 is the system's ANSI code page. The window layer supplies MultiByteToWideChar;
// Latin1Decoder covers 1252/28591 (and stands for the system's code page) without it.
using TCodePageDecoder = std::function<bool(unsigned codePage, const char* data, size_t size, std::string& utf8)>;
bool Latin1Decoder(unsigned codePage, const char* data, size_t size, std::string& utf8);

// Text of an ekCodePage encoding as UTF-8. A name without a code page, or a code page the system
// cannot convert, is shown as UTF-8 when the bytes are that, else in the system's code page, and
// `warning` says so; false with `error` only when nothing can convert the bytes.
bool DecodeDeclared(const TTextEncoding& enc, const char* body, size_t size, const TCodePageDecoder& decoder,
                    std::string& utf8, std::string& error, std::string& warning);

// Converts the raw file bytes to UTF-8 text ready for parsing and display. `raw` is consumed.
// False with a message when the bytes cannot be decoded (invalid UTF-16 length, unusual UCS-4
// byte order, failed decoder); `warning` gets what DecodeDeclared says.
bool ReportText(std::string raw, const TCodePageDecoder& decoder, std::string& utf8, std::string& error,
                std::string* warning = nullptr);

// ---------------------------------------------------------------------------------------------
// The parsed report.

enum TNodeKind : uint8_t { nkMachine = 0, nkElement = 1, nkSection = 2 };
enum TSearchMode { smElementName = 1, smSectionName = 2, smDataName = 3 };

// Case-insensitive (ASCII) comparison of two texts.
bool SameText(const char* a, const char* b);

// The first direct child of `parent` matching `text` in `mode`, or an empty node.
pugi::xml_node FindChildElement(pugi::xml_node parent, const char* text, TSearchMode mode);
// Depth first over the children of `parent` in document order (an element before its children,
// its children before its next sibling); `data` elements are neither matched nor entered; modes
// other than smElementName and smSectionName match nothing.
pugi::xml_node FindElement(pugi::xml_node parent, const char* text, int mode);

// One node of the section tree: the whole report, a collector element or a section.
struct TTreeItem {
  pugi::xml_node element;  // the document element for the root item
  std::string Name;
  TNodeKind Kind = nkElement;
  std::string Failure;  // why the library could not gather this area (its error attribute), or ""
};

// One row of the value grid.
struct TGridRow {
  std::string Name, Value, DataType, UnitName;
};
// The grid column a text comes from, in display order: Name, Type, Value, Unit.
const std::string& GridText(const TGridRow& row, int column);

// What the window knows of the file itself.
struct TFileInfo {
  uint64_t Size = 0;
  std::string ModifiedText;  // the last-write time in the user's format, formatted by the window layer
};

struct TOverview {
  std::string lMachine, lPC, lVersion, lDate;
  std::vector<std::string> lines;
};

class TReportDocument {
 public:
  // Deepest element nesting accepted; real reports stay below ten levels.
  static constexpr int kMaxDepth = 256;

  TReportDocument() = default;
  TReportDocument(const TReportDocument&) = delete;
  TReportDocument& operator=(const TReportDocument&) = delete;

  // Parses UTF-8 report text, which the document keeps. False with a message for the user when the
  // text is empty, not well-formed XML (with line and column), or not a report (no `classes` root,
  // nesting deeper than kMaxDepth); the document is then empty and Result() tells which.
  bool Load(std::string utf8, std::string& error);
  // The same over text the caller keeps (the document parses a copy of it): lets a window hand the
  // same text to its editor while the parser runs.
  bool Load(const char* utf8, size_t size, std::string& error);
  bool Loaded() const { return static_cast<bool>(root_); }

  enum TLoadResult { lrLoaded, lrEmpty, lrNotWellFormed, lrNotReport };
  TLoadResult Result() const { return result_; }
  // Byte offset in the text of the fault that makes it not well-formed; npos otherwise.
  size_t ErrorOffset() const { return errorOffset_; }
  // Something the user should know about text that did load (control characters XML forbids,
  // which the report writer passes through from the machine's texts), or "".
  const std::string& Warning() const { return warning_; }
  static constexpr size_t npos = static_cast<size_t>(-1);

  pugi::xml_node Root() const { return root_; }
  TTreeItem RootItem() const;
  // The tree children of an item's element: every element child except `data`, in order.
  std::vector<TTreeItem> TreeChildren(pugi::xml_node element) const;
  // Whether TreeChildren would give anything, and how many.
  static bool HasTreeChildren(pugi::xml_node element);
  static int TreeChildCount(pugi::xml_node element);
  static TTreeItem ItemFor(pugi::xml_node element);

  // Grid rows: for the root item the four report rows, else one row per direct `data` child; an
  // area the library could not gather has one row, "Error", with the reason.
  std::vector<TGridRow> Rows(const TTreeItem& item, const TFileInfo& file) const;
  std::vector<TGridRow> RootRows(const TFileInfo& file) const;
  static std::vector<TGridRow> DataRows(pugi::xml_node element);

  // The header labels and summary lines of the overview page; the areas the library could not
  // gather close the lines, each with its reason.
  TOverview BuildOverview(const TFileInfo& file) const;

  // The element's markup with its descendants, indented.
  static std::string Markup(pugi::xml_node element);

  // Line and column of a byte offset in UTF-8 text, both from 1, as the source editor counts
  // them: a line ends at CR LF, LF or CR; a column is a character.
  static void LineColumn(const char* text, size_t size, size_t offset, int& line, int& column);

 private:
  bool Parse(char* inPlace, const char* copy, size_t size, std::string& error);
  bool Fail(TLoadResult result, std::string message, std::string& error);
  std::string text_;  // parsed in place: the document's strings point into it
  pugi::xml_document doc_;
  pugi::xml_node root_;
  TLoadResult result_ = lrEmpty;
  size_t errorOffset_ = npos;
  std::string warning_;
};

// Sorts row indexes by the texts of one column with a comparison function (returning <0, 0, >0);
// equal rows keep their order.
void SortRows(const std::vector<TGridRow>& rows, std::vector<size_t>& order, int column, bool ascending,
              const std::function<int(const std::string&, const std::string&)>& compare);

}  // namespace hxl::viewer
