#include "Viewer.h"

namespace {
const char* const kClassName = "Tmdi_rv_Viewer";
}

struct Tmdi_rv_Viewer::Impl {
  std::string fileName;
};

Tmdi_rv_Viewer::Tmdi_rv_Viewer() : impl_(new Impl) {}
Tmdi_rv_Viewer::~Tmdi_rv_Viewer() = default;

bool Tmdi_rv_Viewer::RegisterClasses(HINSTANCE instance) {
  return RegisterWindowClass(instance, kClassName, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

Tmdi_rv_Viewer* Tmdi_rv_Viewer::Create(HWND mdiClient, const std::string& caption, HICON icon) {
  auto* w = new Tmdi_rv_Viewer;
  if (!w->CreateMDIChild(mdiClient, kClassName, caption, WS_MAXIMIZE)) {
    delete w;
    return nullptr;
  }
  w->SetOwnedByWindow();
  if (icon) SendMessageA(w->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return w;
}

Tmdi_rv_Viewer* Tmdi_rv_Viewer::FromHandle(HWND hwnd) {
  return dynamic_cast<Tmdi_rv_Viewer*>(hxl::gui::TWindow::FromHandle(hwnd));
}

bool Tmdi_rv_Viewer::LoadReport(const std::string& fileName, std::string& error) {
  impl_->fileName = fileName;
  error = "Report loading is not available yet.";
  return false;
}

const std::string& Tmdi_rv_Viewer::FileName() const { return impl_->fileName; }

LRESULT Tmdi_rv_Viewer::WndProc(UINT msg, WPARAM wp, LPARAM lp) { return TMDIChildForm::WndProc(msg, wp, lp); }
