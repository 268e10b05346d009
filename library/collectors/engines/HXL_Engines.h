// TEngines: the data-access engines and system libraries installed and their versions (ODBC,
// BDE, DAO, ADO, OpenGL, the web browser, .NET), with the DirectX components (TDirectX) and the
// SCSI devices of the ASPI layer (TASPI32). Decoding and report lines: HXL_EnginesData.
#pragma once

#include <memory>
#include <string>

#include "HXL_Common.h"
#include "HXL_EnginesData.h"

namespace hxl {

class TDirectX : public TCollector {
 public:
  TDirectX();
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const std::string& Version() const { return data_.Version; }
  const TStringList& Direct3D() const { return data_.Direct3D; }
  const TStringList& DirectPlay() const { return data_.DirectPlay; }
  const TStringList& DirectMusic() const { return data_.DirectMusic; }

 private:
  TDirectXData data_;
};

class TASPI32 : public TCollector {
 public:
  TASPI32();
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const std::string& ASPI() const { return data_.ASPI; }
  int32_t HostAdapterCount() const { return data_.Devices.HostAdapterCount; }
  const TASPIDevices& Devices() const { return data_.Devices; }

 private:
  TASPIData data_;
};

class TEngines : public TCollector {
 public:
  TEngines();
  ~TEngines() override;
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const std::string& BDE() const { return data_.BDE; }
  const std::string& ODBC() const { return data_.ODBC; }
  const std::string& DAO() const { return data_.DAO; }
  const std::string& ADO() const { return data_.ADO; }
  TASPI32* ASPI32() const { return aspi32_.get(); }
  TDirectX* DirectX() const { return directX_.get(); }
  const std::string& NET() const { return data_.NET; }
  const std::string& OpenGL() const { return data_.OpenGL; }
  const std::string& IE() const { return data_.IE; }

  // The longest wait for one component object's answer (DAO, ADO).
  static constexpr unsigned kComTimeoutMs = 5000;

 private:
  TEnginesData data_;
  std::unique_ptr<TDirectX> directX_;
  std::unique_ptr<TASPI32> aspi32_;
};

}  // namespace hxl
