// A framework dialog with the program-wide variables the entry fields read, for the window
// tests of the entry fields. The layout cursor starts at links 10, oben 400 with the standard
// widths (Len1 150, Len2 200, Len3 50, Abstand 25).
#pragma once

#include <gtest/gtest.h>

#include "core/framework_globals.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/fields/named_lists.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/tests/framework_fixture.h"

class FieldsTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    dlg = ui::framework::XDLG({}, "Felder", core::arr(620, 520, "F"));
    area = static_cast<platform::gui::Dialog&>(*platform::gui::requireControl(dlg)).drawingArea();
    ui::framework::XCARGOSET(core::Value(area), 10, 400, core::Value(), core::Value());
  }
  void TearDown() override {
    for (const char* name : registered_) core::unregisterFunction(name);
    ui::fields::XT_CLEAR();
    FrameworkTest::TearDown();
  }
  int oben() const { return static_cast<int>(core::memberOf(area->cargo(), "oben").number()); }
  // Lets this thread handle the events the window system sent it.
  static void settle() { platform::gui::drainEvents(15); }
  // The same until the window system holds no typed key (nor a click behind one) back either.
  static void settleTyping() {
    for (int i = 0; i < 1000; ++i)
      if (platform::gui::drainEvents(5) == 0 && platform::gui::testing::inputHeldBack() == 0) return;
  }
  void registerFunction(const char* name, core::Callback fn) {
    core::registerFunction(name, std::move(fn));
    registered_.push_back(name);
  }

  core::Value dlg;
  platform::gui::Control::Ref area;

 private:
  std::vector<const char*> registered_;
};
