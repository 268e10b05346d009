// Report lines of the processor, feature and cache collectors.
#include "HXL_CPU.h"
#include "Qorvex_Routines.h"

namespace hxl {

void TCPU::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  report.Add("<CPU classname=\"TCPU\">");
  report.Add(Format("<data name=\"Count\" type=\"string\" source=\"API\">%d</data>", count_));
  report.Add(Format("<data name=\"REG_Vendor\" type=\"string\" source=\"Registry\">%s</data>", ReportText(regVendor_)));
  report.Add(Format("<data name=\"REG_VendorID\" type=\"string\" source=\"Registry\">%s</data>", ReportText(regVendorID_)));
  report.Add(Format("<data name=\"REG_NameString\" type=\"string\" source=\"Registry\">%s</data>",
                    ReportText(regNameString_)));
  report.Add(Format("<data name=\"REG_Frequency\" type=\"integer\" source=\"Registry\" unit=\"MHz\">%d</data>",
                    regFrequency_));
  report.Add(Format("<data name=\"Vendor\" type=\"string\" source=\"CPUID\">%s</data>", ReportText(vendorIDString_)));
  report.Add(Format("<data name=\"NameString\" type=\"string\" source=\"CPUID\">%s</data>",
                    ReportText(Trim(nameString_))));
  report.Add(Format("<data name=\"FriendlyName\" type=\"string\" source=\"CPUID\">%s</data>", ReportText(friendlyName_)));
  report.Add(Format("<data name=\"CodeName\" type=\"string\" source=\"CPUID\">%s</data>", ReportText(codeName_)));
  report.Add(Format("<data name=\"Family\" type=\"integer\" source=\"CPUID\">%d</data>", family_));
  report.Add(Format("<data name=\"ExtendedFamily\" type=\"integer\" source=\"CPUID\">%d</data>", extendedFamily_));
  report.Add(Format("<data name=\"Model\" type=\"integer\" source=\"CPUID\">%d</data>", model_));
  report.Add(Format("<data name=\"ExtendedModel\" type=\"integer\" source=\"CPUID\">%d</data>", extendedModel_));
  report.Add(Format("<data name=\"Stepping\" type=\"integer\" source=\"CPUID\">%d</data>", stepping_));
  report.Add(Format("<data name=\"ExtendedStepping\" type=\"integer\" source=\"CPUID\">%d</data>", extendedStepping_));
  report.Add(Format("<data name=\"Type\" type=\"integer\" source=\"CPUID\">%d</data>", type_));
  report.Add(Format("<data name=\"Brand\" type=\"integer\" source=\"CPUID\">%d</data>", brand_));
  // The levels print as signed numbers: an extended level of 80000004h is negative.
  report.Add(Format("<data name=\"MaximumFunctionLevel\" type=\"integer\" source=\"CPUID\">%d</data>",
                    static_cast<int32_t>(maximumFunctionLevel_)));
  report.Add(Format("<data name=\"MaximumExtendedFunctionLevel\" type=\"integer\" source=\"CPUID\">%d</data>",
                    static_cast<int32_t>(maximumExtendedFunctionLevel_)));
  report.Add(Format("<data name=\"Frequency\" type=\"integer\" source=\"CPUID\" unit=\"MHz\">%d</data>", frequency_));
  report.Add(Format("<data name=\"SerialNumber\" type=\"string\" source=\"CPUID\">%s</data>", ReportText(serialNumber_)));
  report.Add(Format("<data name=\"FDIVBug\" type=\"boolean\" source=\"API\">%d</data>", fdivBug_ ? 1 : 0));
  report.Add("</CPU>");
  if (includeFeatures_) features_->Report(report, false);
  if (includeCache_) cache_->Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

void TCPUFeatures::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  report.Add("<CPUFeatures classname=\"TCPUFeatures\">");
  for (int f = 0; f < FeatureCount; ++f)
    report.Add(Format("<data name=\"%s\" type=\"boolean\" source=\"CPUID\">%d</data>", Table[f].ReportName,
                      flags_[f] ? 1 : 0));
  report.Add("</CPUFeatures>");
  if (Standalone) WriteXMLFooter(report);
}

void TCPUCache::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  report.Add("<CPUCache classname=\"TCPUCache\">");
  report.Add(Format("<data name=\"Level1Data\" type=\"integer\" source=\"CPUID\" unit=\"KB\">%d</data>", level1Data_));
  report.Add(Format("<data name=\"Level1Code\" type=\"integer\" source=\"CPUID\" unit=\"KB\">%d</data>", level1Code_));
  report.Add(Format("<data name=\"Level2\" type=\"integer\" source=\"CPUID\" unit=\"KB\">%d</data>", level2_));
  report.Add(Format("<data name=\"Level3\" type=\"integer\" source=\"CPUID\" unit=\"KB\">%d</data>", level3_));
  for (const std::string& line : cacheDescriptions_)
    report.Add(Format("<data name=\"CacheDescriptions\" type=\"string\" source=\"CPUID\">%s</data>", ReportText(line)));
  report.Add("</CPUCache>");
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
