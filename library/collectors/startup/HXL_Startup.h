// TStartup: the programs Windows starts by itself, from the run keys of both registry roots, the
// session manager, the logon values, the user's "Load" value, the shortcuts of the two startup
// folders and the run and load lines of the two initialisation files. Reading values into
// entries and the report are pure (HXL_StartupData); this unit asks Windows.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "HXL_StartupData.h"

namespace hxl {

class TStartup : public TCollector {
 public:
  TStartup();
  ~TStartup() override;

  // Empties every list, then reads all sources. A source that cannot be read contributes no
  // entries and the others are still read.
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  int32_t GetEntryCount(TStartupSource source) const;
  // Empty for an index outside the list.
  std::string GetEntryName(TStartupSource source, int32_t index) const;
  std::string GetEntryCommand(TStartupSource source, int32_t index) const;
  // The number of entries of all sources together.
  int32_t RunsCount() const;

  // The single sources, for tests that fill them on their own.
  void ReadRegistrySources();
  void ReadStartupFolders();
  void ReadIniFiles();

 private:
  const TStartupEntries* List(TStartupSource source) const;
  TStartupEntries lists_[kStartupSourceCount];
};

// Reads a shortcut file's target and arguments through the shell's link object, without
// searching for a moved target, without user interface, within about a second and without
// writing to the file; a file without the shell-link layout throughout is not handed to the shell
// at all (E_FAIL). Returns the result code of the last step taken (S_OK when target and
// arguments were read); target and arguments are empty unless every step succeeded. The
// component library is initialised for the calling thread for the call and left as it was; a
// thread that holds it in another apartment model is served as well.
int32_t ResolveShellLink(const std::wstring& fileName, std::string& target, std::string& arguments);
int32_t ResolveShellLink(const std::string& fileName, std::string& target, std::string& arguments);

}  // namespace hxl
