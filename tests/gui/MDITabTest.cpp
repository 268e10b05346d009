// TMDITab inside the test process: construction rules, tabs that follow their windows, chained
// handlers, image indexes, the hit tab, the window-text messages, close-all and minimize-all.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MDIFrame.h"
#include "MDITab.h"

using hxl::gui::TForm;
using hxl::gui::TMDIChildForm;
using hxl::gui::TMDIFrameForm;
using hxl::gui::TWindow;

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

class TestFrame : public TMDIFrameForm {
 public:
  bool Create() {
    if (!RegisterWindowClass(Instance(), "HxlTestFrame", nullptr, nullptr)) return false;
    if (!CreateWindowExA(0, "HxlTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 10, 10, 640,
                         480, nullptr, nullptr, Instance(), this))
      return false;
    return CreateClient(nullptr, 0xFF00);
  }
  ~TestFrame() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }
};

class TestChild : public TMDIChildForm {
 public:
  static TestChild* Create(HWND client, const std::string& caption) {
    if (!RegisterWindowClass(Instance(), "HxlTestChild", nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
      return nullptr;
    auto* child = new TestChild;
    if (!child->CreateMDIChild(client, "HxlTestChild", caption, WS_VISIBLE)) {
      delete child;
      return nullptr;
    }
    child->SetOwnedByWindow();
    return child;
  }
};

class TestForm : public TForm {
 public:
  bool Create() {
    if (!RegisterWindowClass(Instance(), "HxlTestForm", nullptr, nullptr)) return false;
    return CreateWindowExA(0, "HxlTestForm", "form", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, Instance(),
                           this) != nullptr;
  }
  ~TestForm() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }
};

class PlainWindow : public TWindow {};

std::string ErrorOf(TWindow* owner, HWND parent) {
  try {
    TMDITab tab(owner, parent);
  } catch (const EMDITabError& e) {
    return e.what();
  }
  return "";
}

int ImageOfTab(HWND tabs, int index) {
  TCITEMA item{};
  item.mask = TCIF_IMAGE;
  SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

class MDITabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    ASSERT_TRUE(frame_.Create());
    tab_.reset(new TMDITab(&frame_, frame_.Handle()));
    MoveWindow(tab_->Handle(), 0, 0, 600, 22, TRUE);
  }
  void TearDown() override {
    tab_->CloseAll();
    tab_.reset();
  }
  TestChild* NewChild(const std::string& caption, int image) {
    TestChild* child = TestChild::Create(frame_.ClientHandle(), caption);
    EXPECT_NE(child, nullptr);
    tab_->AddTab(child, image);
    return child;
  }
  void NewChildWithoutBar() { ASSERT_NE(TestChild::Create(frame_.ClientHandle(), "plain"), nullptr); }
  HWND Active() const {
    return reinterpret_cast<HWND>(SendMessageA(frame_.ClientHandle(), WM_MDIGETACTIVE, 0, 0));
  }
  POINT TabCenter(int index) const {
    RECT rc{};
    SendMessageA(tab_->TabHandle(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void Press(POINT pt, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    SendMessageA(tab_->TabHandle(), down, 0, MAKELPARAM(pt.x, pt.y));
    if (up) SendMessageA(tab_->TabHandle(), up, 0, MAKELPARAM(pt.x, pt.y));
  }

  TestFrame frame_;
  std::unique_ptr<TMDITab> tab_;
};

TEST(MDITabConstruction, RefusesUnsuitableOwners) {
  InitCommonControls();
  PlainWindow plain;
  TestForm form;
  ASSERT_TRUE(form.Create());
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(ErrorOf(nullptr, nullptr), "MDITab can be put only on Form.");
  EXPECT_EQ(ErrorOf(&plain, nullptr), "MDITab can be put only on Form.");
  EXPECT_EQ(ErrorOf(&form, form.Handle()), "MDITab can be put only on MDIForm.");
  {
    TMDITab first(&frame, frame.Handle());
    EXPECT_EQ(ErrorOf(&frame, frame.Handle()), "Only one MDITab can be put on MDIForm.");
    EXPECT_FALSE(first.About().empty());
    std::string about = first.About();
    first.SetAbout("changed");
    EXPECT_EQ(first.About(), about);
  }
  // Once the first bar is gone, the frame may get another.
  EXPECT_EQ(ErrorOf(&frame, frame.Handle()), "");
}

TEST_F(MDITabTest, OneTabPerWindowFollowingActivationBothWays) {
  TestChild* a = NewChild("alpha", 5);
  tab_->AddTab(a, 5);  // already there
  tab_->AddTab(nullptr, 5);
  TestChild* b = NewChild("beta", 5);
  ASSERT_EQ(tab_->TabCount(), 2);
  EXPECT_EQ(tab_->TabCaption(0), "alpha");
  EXPECT_EQ(tab_->TabCaption(1), "beta");
  EXPECT_EQ(tab_->FormOfTab(0), a);
  EXPECT_EQ(tab_->FormOfTab(1), b);
  EXPECT_EQ(tab_->FormOfTab(2), nullptr);
  EXPECT_EQ(tab_->FormOfTab(-1), nullptr);
  EXPECT_EQ(tab_->TabIndex(), 1);
  EXPECT_EQ(Active(), b->Handle());

  // Window -> tab
  SendMessageA(frame_.ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_EQ(tab_->TabIndex(), 0);
  // Tab -> window, restoring a minimized one
  ShowWindow(b->Handle(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(b->Handle()));
  Press(TabCenter(1));
  EXPECT_EQ(tab_->TabIndex(), 1);
  EXPECT_EQ(Active(), b->Handle());
  EXPECT_FALSE(IsIconic(b->Handle()));
}

TEST_F(MDITabTest, ChainsTheHandlersThatWereInPlace) {
  TestChild* child = TestChild::Create(frame_.ClientHandle(), "chained");
  ASSERT_NE(child, nullptr);
  int activated = 0, destroyed = 0;
  TForm* activatedSender = nullptr;
  child->OnActivate = [&](TForm* sender) {
    ++activated;
    activatedSender = sender;
  };
  child->OnDestroy = [&](TForm*) {
    ++destroyed;
    EXPECT_EQ(tab_->TabCount(), 2);  // called before the tab goes
  };
  tab_->AddTab(child, 5);
  TestChild* other = NewChild("other", 5);
  SendMessageA(frame_.ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  EXPECT_GE(activated, 1);
  EXPECT_EQ(activatedSender, child);
  EXPECT_EQ(tab_->TabIndex(), 0);
  (void)other;
  SendMessageA(frame_.ClientHandle(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(child->Handle()), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(tab_->TabCount(), 1);
  EXPECT_EQ(tab_->TabCaption(0), "other");
}

TEST_F(MDITabTest, WindowsThatOutliveTheBarGetTheirHandlersBack) {
  TestChild* child = TestChild::Create(frame_.ClientHandle(), "survivor");
  ASSERT_NE(child, nullptr);
  int activated = 0;
  child->OnActivate = [&](TForm*) { ++activated; };
  tab_->AddTab(child, 5);
  tab_.reset();
  NewChildWithoutBar();
  SendMessageA(frame_.ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  EXPECT_GE(activated, 1);
  SendMessageA(child->Handle(), WM_CLOSE, 0, 0);  // no bar left to call
  tab_.reset(new TMDITab(&frame_, frame_.Handle()));
}

TEST_F(MDITabTest, ClosingAWindowRemovesExactlyItsTabAndImagesStayWithTheirTabs) {
  TestChild* a = NewChild("a", 1);
  TestChild* b = NewChild("b", 2);
  TestChild* c = NewChild("c", 3);
  SendMessageA(b->Handle(), WM_CLOSE, 0, 0);
  ASSERT_EQ(tab_->TabCount(), 2);
  EXPECT_EQ(tab_->FormOfTab(0), a);
  EXPECT_EQ(tab_->FormOfTab(1), c);
  EXPECT_EQ(tab_->ImageIndexes(), (std::vector<int>{1, 3}));
  EXPECT_EQ(ImageOfTab(tab_->TabHandle(), 0), 1);
  EXPECT_EQ(ImageOfTab(tab_->TabHandle(), 1), 3);
}

TEST_F(MDITabTest, ImageIndexMayBeReplacedByTheEvent) {
  tab_->OnGetImageIndex = [](TMDITab*, int index, int& image) { image = 10 + index; };
  NewChild("a", 5);
  NewChild("b", 5);
  EXPECT_EQ(ImageOfTab(tab_->TabHandle(), 0), 10);
  EXPECT_EQ(ImageOfTab(tab_->TabHandle(), 1), 11);
  EXPECT_EQ(tab_->ImageIndexes(), (std::vector<int>{5, 5}));
}

TEST_F(MDITabTest, MousePressRecordsTheHitTab) {
  NewChild("a", 5);
  NewChild("b", 5);
  int pressed = 0, button = -1;
  tab_->OnMouseDown = [&](TMDITab*, int b, WPARAM, int, int) {
    ++pressed;
    button = b;
  };
  Press(TabCenter(1), WM_RBUTTONDOWN, 0);
  EXPECT_EQ(HitTabIndex, 1);
  EXPECT_EQ(button, 1);
  Press(TabCenter(0), WM_LBUTTONDOWN, WM_LBUTTONUP);
  EXPECT_EQ(HitTabIndex, 0);
  EXPECT_EQ(button, 0);
  RECT rc{};
  GetClientRect(tab_->TabHandle(), &rc);
  Press(POINT{rc.right - 3, (rc.top + rc.bottom) / 2}, WM_RBUTTONDOWN, 0);
  EXPECT_EQ(HitTabIndex, -1);
  EXPECT_EQ(pressed, 3);
}

TEST_F(MDITabTest, WindowTextMessagesServeTheCaption) {
  HWND bar = tab_->Handle();
  EXPECT_EQ(GetWindowTextLengthA(bar), 0);
  SetWindowTextA(bar, "Windows");
  EXPECT_EQ(tab_->Caption, "Windows");
  EXPECT_EQ(SendMessageA(bar, WM_GETTEXTLENGTH, 0, 0), 7);
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(SendMessageA(bar, WM_GETTEXT, sizeof(small), reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_STREQ(small, "Win");
  char none[1] = {'x'};
  EXPECT_EQ(SendMessageA(bar, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(none)), 0);
  EXPECT_EQ(none[0], 'x');
}

TEST_F(MDITabTest, ShowOnChangeShowsTheBar) {
  tab_->ShowOnChange = true;
  int changes = 0;
  tab_->OnChange = [&](TMDITab*) { ++changes; };
  ShowWindow(tab_->Handle(), SW_HIDE);
  NewChild("a", 5);
  EXPECT_TRUE(IsWindowVisible(tab_->Handle()));
  EXPECT_GE(changes, 1);
}

TEST_F(MDITabTest, MinimizeAllAndCloseAll) {
  TestChild* a = NewChild("a", 5);
  TestChild* b = NewChild("b", 5);
  tab_->MinimizeAll();
  EXPECT_TRUE(IsIconic(a->Handle()));
  EXPECT_TRUE(IsIconic(b->Handle()));
  tab_->CloseAll();
  EXPECT_EQ(tab_->TabCount(), 0);
  EXPECT_TRUE(frame_.MDIChildren().empty());
  EXPECT_TRUE(tab_->ImageIndexes().empty());
}

TEST_F(MDITabTest, StyleSwitchesBetweenButtonsAndFlatButtons) {
  EXPECT_EQ(tab_->Style(), tsButtons);
  tab_->SetStyle(tsFlatButtons);
  LONG style = GetWindowLongA(tab_->TabHandle(), GWL_STYLE);
  EXPECT_TRUE((style & TCS_BUTTONS) && (style & TCS_FLATBUTTONS));
  tab_->SetStyle(tsTabs);
  style = GetWindowLongA(tab_->TabHandle(), GWL_STYLE);
  EXPECT_FALSE(style & (TCS_BUTTONS | TCS_FLATBUTTONS));
  tab_->SetMultiLine(true);
  EXPECT_TRUE(tab_->MultiLine());
  tab_->SetMultiLine(false);
  EXPECT_FALSE(tab_->MultiLine());
}

}  // namespace
