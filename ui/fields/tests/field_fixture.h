// Entry fields made by hand as the entry-field builder makes them: a single-line edit in a
// framework dialog with a zFeld cargo, the validation member bValid, and the key and focus
// handlers (key -> XSLE_KEY, focus lost -> XSLE_VAL, focus gained -> XSLE_FOC). The test runs
// as the program thread: it handles the fields' events itself.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/classes.h"
#include "ui/fields/field_functions.h"
#include "ui/fields/field_keys.h"
#include "ui/fields/field_validation.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/failed_field.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/tests/framework_fixture.h"

namespace fieldtest {

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;

// What the builder takes from a field description.
struct FieldDescription {
  std::string typ = "C";
  int length = 10;
  int decim = 0;
  Value format;  // Capital for C, P1000 for N
  Value range;   // NIL: the cargo's default
  Value bValid;  // callback, 0 (required) or NIL
};

class FieldTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    auto& g = core::globals();
    g.declare("yClickDate", false);
    g.declare("yinit", false);
    Value trace = Value::arrayOf(50);
    for (auto& line : trace.elements()) line = Value("");
    g.declare("yTrace", trace);
    ui::fields::registerFieldFunctions();
    ui::framework::clearFailedField();
    platform::clock::setFixedToday(core::Date::fromYmd(2024, 6, 15));
    mainWindowWithStatusLine();
  }
  void TearDown() override {
    platform::clock::setFixedToday(core::Date());
    FrameworkTest::TearDown();
  }

  // The host's main window (yMDI) with its status line.
  void mainWindowWithStatusLine() {
    framework_test::HostMainWindow host({0, 0}, {900, 700});
    main = host.main;
    status = host.status;
    statusIcon = host.icon;
    statusText = host.text;
  }
  // The status line's message, "" while it is hidden.
  std::string statusMessage() const { return status->isVisible() ? t::shownText(statusText) : ""; }
  int statusIconShown() const { return statusIcon->bitmapCaption(); }

  // A framework dialog with key entries; its drawing area takes the fields.
  void openDialog(const Value& keys = Value::array()) {
    dlg = ui::framework::XDLG({}, "Felder", core::arr(500, 300, "F"), Value(), keys);
    area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  }

  gui::Control::Ref field(const FieldDescription& desc, int row = 0) {
    if (!area) openDialog();
    auto edit = gui::SingleLineEdit::make(area);
    Value cargo(ui::classes::ZFELD().create());
    // Master (the control itself) is left out: the validation does not read it, and a cargo
    // that holds its own control would keep both alive after the test.
    core::setMember(cargo, "Typ", desc.typ);
    core::setMember(cargo, "Length", desc.length);
    core::setMember(cargo, "Decim", desc.decim);
    core::setMember(cargo, desc.typ.starts_with("N") ? "P1000" : "Capital", desc.format);
    if (!desc.range.isNil()) core::setMember(cargo, "Range", desc.range);
    edit->setCargo(cargo);
    edit->declareMember("bValid", desc.bValid);
    edit->setTabStop(true);
    edit->setHandler(gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& a) {
                       ui::fields::XSLE_KEY(static_cast<int>(a[0].integer()), a[2], true);
                       return Value();
                     })));
    edit->setHandler(gui::ev::kKillFocus, Value(core::Callback([this](const std::vector<Value>& a) {
                       lastValidation = ui::fields::XSLE_VAL(a[2]);
                       return Value();
                     })));
    edit->setHandler(gui::ev::kSetFocus, Value(core::Callback([](const std::vector<Value>& a) {
                       ui::fields::XSLE_FOC(a[2]);
                       return Value();
                     })));
    edit->create({10, 250 - 30 * row}, {150, 20});
    return edit;
  }

  static std::string textOf(const gui::Control::Ref& c) { return c->value().textOr(""); }

  // Handles the program thread's events until one of that code for that control has been
  // handled (and whatever came with it); false when none came.
  bool handleUntil(int code, const gui::Control::Ref& c) {
    for (int i = 0; i < 200; ++i) {
      const gui::Event e = gui::nextEvent(100);
      if (e.code == gui::ev::kNone) return false;
      gui::handleEvent(e);
      if (e.code == code && e.obj == c) {
        gui::drainEvents(1);
        return true;
      }
    }
    return false;
  }

  // The operator types the text one key after another; each key is handled before the next.
  void typeKeys(const gui::Control::Ref& c, const std::string& keys) {
    for (char ch : keys) {
      t::typeText(c, std::string(1, ch));
      ASSERT_TRUE(handleUntil(gui::ev::kKeyboard, c)) << "key " << ch;
    }
  }

  void pressKey(const gui::Control::Ref& c, int keyCode) {
    t::pressProgramKey(c, keyCode);
    ASSERT_TRUE(handleUntil(gui::ev::kKeyboard, c));
  }

  // Validation as the field is left, on a thread of its own, so that a message box it shows
  // can be read and answered here.
  struct Outcome {
    bool ok = false;
    std::string box;  // the text of the message box, "" when none
  };
  Outcome validate(const gui::Control::Ref& c) {
    auto run = std::async(std::launch::async, [c] { return ui::fields::XSLE_VAL(Value(c)); });
    Outcome out;
    while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (auto box = t::openBox()) {
        out.box = box->text;
        t::pressBoxButton("OK");
      }
    }
    out.ok = run.get();
    return out;
  }

  Value dlg;
  gui::Control::Ref area;
  std::optional<bool> lastValidation;
  std::shared_ptr<gui::Dialog> main;
  gui::Control::Ref status, statusIcon, statusText;
};

}  // namespace fieldtest
