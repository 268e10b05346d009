// The operating-system collector TOperatingSystem and two of its sub-collectors: TNTSpecific
// (NT product type, suites, service pack, hot fixes) and TInternet (default programs,
// connection type, proxy setting). TOperatingSystem also owns TTimeZone and TLocaleInfo; it
// gathers its four sub-collectors first and reports them after its own element.
//
// The decoders and report lines are pure (HXL_OSText); the classes here only ask the system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HXL_Common.h"
#include "HXL_LocaleInfo.h"
#include "HXL_OSText.h"
#include "HXL_TimeZone.h"

namespace hxl {

// True when the Q246009 hot fix (the "6a" update of the sixth NT 4 service pack) is installed:
// its "Installed" value reads as the integer 1 (a value of another kind is not the marker).
bool Q246009Installed();

class TNTSpecific : public TCollector {
 public:
  TNTSpecific();

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  // The edition name of `type` for this Windows version and the installed suites.
  std::string GetProductTypeStr(TNtProductType type) const;
  // Appends one line per suite: label "=" 0 or 1.
  void GetSuitesList(TStringList& list) const;

  // Published properties.
  uint16_t ServicePackMinorVersion() const { return data_.ServicePackMinorVersion; }
  uint16_t ServicePackMajorVersion() const { return data_.ServicePackMajorVersion; }
  TNtProductType ProductType() const { return data_.ProductType; }
  TNTSuites InstalledSuites() const { return data_.InstalledSuites; }
  const std::string& HotFixes() const { return data_.HotFixes; }

  const TNTSpecificData& Data() const { return data_; }

 private:
  TNTSpecificData data_;
};

class TInternet : public TCollector {
 public:
  TInternet();

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  static std::string GetConnectionTypeStr(TConnectionType type) { return ConnectionTypeText(type); }

  // Published properties.
  const std::string& DefaultBrowser() const { return data_.DefaultBrowser; }
  const TStringList& ProxyServer() const { return data_.ProxyServer; }
  const std::string& DefaultMailClient() const { return data_.DefaultMailClient; }
  TConnectionType ConnectionType() const { return data_.ConnectionType; }

  const TInternetData& Data() const { return data_; }

 private:
  TInternetData data_;
};

class TOperatingSystem : public TCollector {
 public:
  TOperatingSystem();
  ~TOperatingSystem() override;

  // Gathers the sub-collectors (the locale of the user's default), then version, registration,
  // folders, environment and language. A wrongly typed registration or folder value raises
  // ERegistryError, as does an error of a sub-collector.
  void GetInfo();
  // The OperatingSystem element, then NTSpecific (NT family only), TimeZone, Internet and
  // LocaleInfo as its siblings.
  void Report(TStringList& report, bool Standalone = true) override;

  // Published properties.
  int32_t BuildNumber() const { return data_.BuildNumber; }
  int32_t MajorVersion() const { return data_.MajorVersion; }
  int32_t MinorVersion() const { return data_.MinorVersion; }
  TOSPlatform Platform() const { return data_.Platform; }
  const std::string& CSD() const { return data_.CSD; }
  const std::string& Version() const { return data_.Version; }
  const std::string& RegisteredUser() const { return data_.RegisteredUser; }
  const std::string& ProductID() const { return data_.ProductID; }
  const std::string& RegisteredOrg() const { return data_.RegisteredOrg; }
  const TStringList& Environment() const { return data_.Environment; }
  const TStringList& Folders() const { return data_.Folders; }
  TTimeZone* TimeZone() const { return timeZone_.get(); }
  TNTSpecific* NTSpecific() const { return ntSpecific_.get(); }
  const std::string& ProductKey() const { return data_.ProductKey; }
  const std::string& DVDRegion() const { return data_.DVDRegion; }
  TInternet* Internet() const { return internet_.get(); }
  TLocaleInfo* LocaleInfo() const { return localeInfo_.get(); }
  const std::string& LanguageID() const { return data_.LanguageID; }

  const TOSData& Data() const { return data_; }

 private:
  void ReadVersion();
  void ReadRegistration();
  void ReadFolders();

  TOSData data_;
  std::unique_ptr<TTimeZone> timeZone_;
  std::unique_ptr<TNTSpecific> ntSpecific_;
  std::unique_ptr<TInternet> internet_;
  std::unique_ptr<TLocaleInfo> localeInfo_;
};

}  // namespace hxl
