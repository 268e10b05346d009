// The typed report writer: every element, section and data line of an area goes through it.
//
// A text value is always escaped (control characters become blanks, then XMLEncode); an integer
// or Boolean value carries its unit and source as attributes; an element or section is open for
// exactly as long as the object that opened it lives, so none can be left unclosed. Data names are
// escaped as text is. Line shapes:
//   <Name classname="TName">                       Element
//   <section name="title">                         Section
//   <data name="N" type="string">text</data>       Text
//   <data name="N" type="integer" unit="B">5</data> Integer (then source, then unit)
//   <data name="N" type="integer">1F4</data>       HexInteger
//   <data name="N" type="boolean">1</data>         Boolean
//   <data name="N" type="float">2.20</data>        Float
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "HXL_Common.h"

namespace hxl {

// The attributes of a value beside its type; each is left out when null.
struct TValueAttrs {
  const char* unit = nullptr;    // "B", "KB", "MHz", ...
  const char* source = nullptr;  // "CPUID", "Registry", "API"
};
inline TValueAttrs Unit(const char* unit) { return TValueAttrs{unit, nullptr}; }
inline TValueAttrs Source(const char* source, const char* unit = nullptr) { return TValueAttrs{unit, source}; }

class TReportWriter {
 public:
  explicit TReportWriter(TStringList& report) : report_(report) {}
  TReportWriter(const TReportWriter&) = delete;
  TReportWriter& operator=(const TReportWriter&) = delete;

  // An open element or section: its closing line is written when it goes out of scope.
  class TScope {
   public:
    TScope(TScope&& other) noexcept : report_(other.report_), close_(std::move(other.close_)) { other.report_ = nullptr; }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    TScope& operator=(TScope&&) = delete;
    ~TScope() {
      if (report_) report_->Add(std::move(close_));
    }

   private:
    friend class TReportWriter;
    TScope(TStringList& report, std::string close) : report_(&report), close_(std::move(close)) {}
    TStringList* report_;
    std::string close_;
  };

  // <Name classname="className"> ... </Name>
  [[nodiscard]] TScope Element(const std::string& name, const char* className);
  // <Name classname="className" error="reason"></Name>: an area that could not be gathered, with
  // nothing inside; the reason is escaped.
  void FailedElement(const std::string& name, const char* className, const std::string& reason);
  // <section name="title"> ... </section>; the title is escaped.
  [[nodiscard]] TScope Section(const std::string& title);

  void Text(const std::string& name, const std::string& value, TValueAttrs attrs = {});
  // Text whose tabs and line breaks are kept (still escaped, other control characters blanked).
  void MultiLineText(const std::string& name, const std::string& value, TValueAttrs attrs = {});
  // Any integer type, written as its decimal number (a negative value with its sign).
  template <typename T>
  void Integer(const std::string& name, T value, TValueAttrs attrs = {}) {
    Data(name, "integer", Number(value), attrs);
  }
  // Any integer type in upper-case hexadecimal digits without a prefix, as process identifiers
  // are written (a negative value in the width of its own type).
  template <typename T>
  void HexInteger(const std::string& name, T value, TValueAttrs attrs = {}) {
    static_assert(std::is_integral<T>::value, "an integer value");
    Data(name, "integer", Format("%x", value), attrs);
  }
  // 1 or 0; a platform BOOLEAN byte or flag word is written as the number the system gave.
  template <typename T>
  void Boolean(const std::string& name, T value, TValueAttrs attrs = {}) {
    Data(name, "boolean", Number(value), attrs);
  }
  // A Boolean whose type is spelled "Boolean", as the on-board device status has always been written.
  void CapitalBoolean(const std::string& name, bool value);
  // A number with `decimals` places after the locale's decimal separator.
  void Float(const std::string& name, double value, int decimals, TValueAttrs attrs = {});
  // A value the report types as an integer but writes by its name (a partition type, a coded
  // value); escaped like text.
  void NamedInteger(const std::string& name, const std::string& valueName, TValueAttrs attrs = {});

  // A count line (unless countName is empty) and one line per item, named itemName[i], each item
  // escaped with its tabs and line breaks kept.
  void List(const std::string& countName, const TStringList& items, const std::string& itemName);

  TStringList& Lines() { return report_; }

 private:
  template <typename T>
  static std::string Number(T value) {
    static_assert(std::is_integral<T>::value || std::is_enum<T>::value, "an integer value");
    if constexpr (std::is_enum<T>::value)
      return std::to_string(static_cast<long long>(value));
    else
      return std::to_string(value);
  }
  void Data(const std::string& name, const char* type, const std::string& escapedValue, TValueAttrs attrs);
  TStringList& report_;
};

}  // namespace hxl
