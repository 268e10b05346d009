// Report lines of the processor, feature and cache collectors.
#include "HXL_CPU.h"
#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

void TCPU::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  {
    TReportWriter w(report);
    auto element = w.Element("CPU", "TCPU");
    w.Text("Count", std::to_string(count_), Source("API"));
    w.Text("REG_Vendor", regVendor_, Source("Registry"));
    w.Text("REG_VendorID", regVendorID_, Source("Registry"));
    w.Text("REG_NameString", regNameString_, Source("Registry"));
    w.Integer("REG_Frequency", regFrequency_, Source("Registry", "MHz"));
    w.Text("Vendor", vendorIDString_, Source("CPUID"));
    w.Text("NameString", Trim(nameString_), Source("CPUID"));
    w.Text("FriendlyName", friendlyName_, Source("CPUID"));
    w.Text("CodeName", codeName_, Source("CPUID"));
    w.Integer("Family", family_, Source("CPUID"));
    w.Integer("ExtendedFamily", extendedFamily_, Source("CPUID"));
    w.Integer("Model", model_, Source("CPUID"));
    w.Integer("ExtendedModel", extendedModel_, Source("CPUID"));
    w.Integer("Stepping", stepping_, Source("CPUID"));
    w.Integer("ExtendedStepping", extendedStepping_, Source("CPUID"));
    w.Integer("Type", type_, Source("CPUID"));
    w.Integer("Brand", brand_, Source("CPUID"));
    // The levels print as signed numbers: an extended level of 80000004h is negative.
    w.Integer("MaximumFunctionLevel", static_cast<int32_t>(maximumFunctionLevel_), Source("CPUID"));
    w.Integer("MaximumExtendedFunctionLevel", static_cast<int32_t>(maximumExtendedFunctionLevel_), Source("CPUID"));
    w.Integer("Frequency", frequency_, Source("CPUID", "MHz"));
    w.Text("SerialNumber", serialNumber_, Source("CPUID"));
    w.Boolean("FDIVBug", fdivBug_, Source("API"));
  }
  if (includeFeatures_) features_->Report(report, false);
  if (includeCache_) cache_->Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

void TCPUFeatures::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  {
    TReportWriter w(report);
    auto element = w.Element("CPUFeatures", "TCPUFeatures");
    for (int f = 0; f < FeatureCount; ++f) w.Boolean(Table[f].ReportName, flags_[f], Source("CPUID"));
  }
  if (Standalone) WriteXMLFooter(report);
}

void TCPUCache::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  {
    TReportWriter w(report);
    auto element = w.Element("CPUCache", "TCPUCache");
    w.Integer("Level1Data", level1Data_, Source("CPUID", "KB"));
    w.Integer("Level1Code", level1Code_, Source("CPUID", "KB"));
    w.Integer("Level2", level2_, Source("CPUID", "KB"));
    w.Integer("Level3", level3_, Source("CPUID", "KB"));
    for (const std::string& line : cacheDescriptions_) w.Text("CacheDescriptions", line, Source("CPUID"));
  }
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
