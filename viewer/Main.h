// The viewer's frame window: an MDI frame with a menu bar, a band bar holding the tab bar of the
// report windows, the recent-files list, the stored placement, and the hand-over of file names
// from a second start. WinMain lives in Main.cpp.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "MDIFrame.h"
#include "MDITab.h"
#include "MainParams.h"

class Tmdi_rv_Viewer;

class Twnd_rv_Main : public hxl::gui::TMDIFrameForm {
 public:
  // Registers the class, creates the frame (hidden) and its components.
  static Twnd_rv_Main* Create(HINSTANCE instance);
  ~Twnd_rv_Main() override;

  // Shows the frame in its stored placement, then opens the reports named by `params`.
  void FormShow(int showCommand, const std::vector<std::string>& params);

  void OpenReport(const std::string& path);
  Tmdi_rv_Viewer* OpenChildWindow(const std::string& caption, int imageIndex, bool reuse);

  TMDITab* MDITab() const { return mdiTab_.get(); }
  HACCEL Accelerators() const { return accelerators_; }
  HICON ApplicationIcon() const { return appIcon_; }
  // The modeless find dialog while it is open (the message loop hands it its keys).
  HWND FindDialog() const { return findDialog_; }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Twnd_rv_Main() = default;
  bool FormCreate();
  void FormClose();
  void FormResize();
  void HideClientScrollBars();
  void CreateMenus();
  void CreateCoolBar();

  // Commands
  void mmOpenClick();
  void MRUManItemClick(int index);
  void OneInstance1InstanceStarted(const std::string& senderFolder, const std::vector<std::string>& params);
  void MDITabMouseDown(TMDITab* sender, int button, WPARAM shift, int x, int y);
  void WinBarMenuPopup();
  void cmExit();
  void cmCascade();
  void cmTileHor();
  void cmTileVer();
  void cmAbout();
  void cmTitle();
  void cmRestore();
  void cmMinimize();
  void cmMaximize();
  void cmMinimizeAll();
  void cmCloseAllMDIs();
  void cmClose();
  void cmFlat();
  void pmMultilineClick();
  void cmCloseReport();
  void cmReload();
  void cmFind();
  void cmFindNext();
  void FindInActiveReport(HWND messageOwner);
  void OnFindMessage(const FINDREPLACEA* fr);
  Tmdi_rv_Viewer* ActiveReport() const;
  bool OnCommand(unsigned id);
  bool OnCopyData(const COPYDATASTRUCT* data);

  // Recent files (registry)
  void LoadRecentFiles();
  void SaveRecentFiles();
  void UpdateRecentMenu();
  // Placement (registry)
  void RestorePlacement(int showCommand);
  void SavePlacement();

  HWND HitWindow() const;

  HINSTANCE instance_ = nullptr;
  HMENU editMenu_ = nullptr;
  int fileMenuFixedItems_ = 0;
  // The find dialog's request: it points at findWhat_ while the dialog is open.
  FINDREPLACEA findReplace_{};
  char findWhat_[256] = {};
  DWORD findFlags_ = FR_DOWN;
  HWND findDialog_ = nullptr;
  HMENU mainMenu_ = nullptr, fileMenu_ = nullptr, windowsMenu_ = nullptr, helpMenu_ = nullptr;
  HMENU winBarMenu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND coolBar_ = nullptr;
  std::unique_ptr<TMDITab> mdiTab_;
  HIMAGELIST ilWin_ = nullptr;
  HICON appIcon_ = nullptr, appIconSmall_ = nullptr, reportIcon_ = nullptr;
  HFONT tabFont_ = nullptr;
  std::vector<HBITMAP> menuBitmaps_;
  hxl::viewer::TRecentList recent_;
  // Hand-overs received from second starts, opened once the sender has been answered.
  struct THandOver {
    std::string folder;
    std::vector<std::string> params;
  };
  std::deque<THandOver> handOvers_;
  bool closing_ = false;
};
