// A bare MDI frame that hosts report windows for the benchmark and the Windows tests: the report
// window as the program uses it, without the frame's menus, tab bar and settings.
#pragma once
#include <windows.h>

#include <string>

class Tmdi_rv_Viewer;

class TTestHost {
 public:
  TTestHost() = default;
  TTestHost(const TTestHost&) = delete;
  TTestHost& operator=(const TTestHost&) = delete;
  ~TTestHost();

  bool Create(bool visible);
  HWND Frame() const { return frame_; }
  HWND Client() const { return client_; }
  // Creates a report window and loads the file into it; `error` gets the load error. With
  // waitForSource the editor holds the whole text on return.
  Tmdi_rv_Viewer* Open(const std::string& path, std::string& error, bool& loaded, bool waitForSource = true);
  // Handles every pending message, then repaints everything that waits for it.
  void Pump();

 private:
  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND frame_ = nullptr;
  HWND client_ = nullptr;
};

// A report as the library writes it, of about `bytes` bytes: header, collectors with sections and
// data lines from the report writer's templates, footer.
std::string GenerateReport(unsigned languageId, size_t bytes);
