// zTabPage behaves as a platform tab page under its own class name, with its tabActivate hook.
#include <gtest/gtest.h>

#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/ztabpage.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;

namespace {

class CountingPage : public ui::classes::ZTabPage {
 public:
  static std::shared_ptr<CountingPage> make(const Ref& parent) {
    return std::shared_ptr<CountingPage>(new CountingPage(parent));
  }
  void tabActivate() override { ++activations; }
  int activations = 0;

 private:
  explicit CountingPage(const Ref& parent) : ZTabPage(parent, nullptr) {}
};

TEST(ZTabPageTest, ActsAsAPlatformTabPageAndCallsItsHookOnATabClick) {
  auto dialog = gui::Dialog::make();
  dialog->create({0, 0}, {400, 300});
  auto first = ui::classes::ZTabPage::make(dialog);
  first->setCaption("Adresse");
  first->create({0, 0}, {380, 260});
  auto second = CountingPage::make(dialog);
  second->setCaption("Rechnung");
  second->create({0, 0}, {380, 260});
  second->minimize();
  EXPECT_EQ(first->className(), "zTabPage");
  EXPECT_EQ(first->kind(), gui::Kind::TabPage);
  EXPECT_EQ(first->parent(), dialog->drawingArea());
  EXPECT_EQ(first->size(), (gui::Size{380, 260}));
  EXPECT_FALSE(first->isMinimized());
  // The tab click: the hook, then the page comes to the front as a platform page does.
  second->postEvent(gui::ev::kTabActivate);
  gui::drainEvents(5);
  EXPECT_EQ(second->activations, 1);
  EXPECT_FALSE(second->isMinimized());
  EXPECT_TRUE(first->isMinimized());
  t::resetProgram();
}

}  // namespace
