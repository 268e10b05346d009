#include "HXL_ReportWriter.h"

namespace hxl {

TReportWriter::TScope TReportWriter::Element(const std::string& name, const char* className) {
  report_.Add(std::string("<") + name + " classname=\"" + className + "\">");
  return TScope(report_, std::string("</") + name + ">");
}

void TReportWriter::FailedElement(const std::string& name, const char* className, const std::string& reason) {
  report_.Add(std::string("<") + name + " classname=\"" + className + "\" error=\"" + ReportText(reason) + "\">");
  report_.Add("</" + name + ">");
}

TReportWriter::TScope TReportWriter::Section(const std::string& title) {
  report_.Add("<section name=\"" + ReportText(title) + "\">");
  return TScope(report_, "</section>");
}

void TReportWriter::Data(const std::string& name, const char* type, const std::string& escapedValue, TValueAttrs attrs) {
  std::string line = "<data name=\"" + ReportText(name) + "\" type=\"" + type + "\"";
  if (attrs.source) line += std::string(" source=\"") + attrs.source + "\"";
  if (attrs.unit) line += std::string(" unit=\"") + attrs.unit + "\"";
  report_.Add(line + ">" + escapedValue + "</data>");
}

void TReportWriter::Text(const std::string& name, const std::string& value, TValueAttrs attrs) {
  Data(name, "string", ReportText(value), attrs);
}

void TReportWriter::MultiLineText(const std::string& name, const std::string& value, TValueAttrs attrs) {
  Data(name, "string", XMLEncode(value), attrs);
}

void TReportWriter::CapitalBoolean(const std::string& name, bool value) { Data(name, "Boolean", value ? "1" : "0", {}); }

void TReportWriter::Float(const std::string& name, double value, int decimals, TValueAttrs attrs) {
  Data(name, "float", Format(Format("%%1.%df", decimals).c_str(), value), attrs);
}

void TReportWriter::NamedInteger(const std::string& name, const std::string& valueName, TValueAttrs attrs) {
  Data(name, "integer", ReportText(valueName), attrs);
}

void TReportWriter::List(const std::string& countName, const TStringList& items, const std::string& itemName) {
  if (!countName.empty()) Integer(countName, items.Count());
  for (int i = 0; i < items.Count(); ++i) MultiLineText(itemName + "[" + std::to_string(i) + "]", items[i]);
}

}  // namespace hxl
