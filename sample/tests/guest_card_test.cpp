// The guest card driven through its real widgets: every kind of field filled as the operator
// fills it, "Sichern", then the guest table opened again and read.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_card.h"
#include "sample/guest_register.h"
#include "sample/guest_tables.h"
#include "sample/tests/sample_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drives.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/classes.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using core::Value;
using namespace std::chrono_literals;

namespace {

// The toolkit's numbers of the keys and the Ctrl modifier (t::pressKey takes them).
constexpr int kToolkitA = 0x41, kToolkitUUmlaut = 0xDC, kToolkitDown = 0x01000015, kToolkitCtrl = 0x04000000;

class GuestCardTest : public sample_testing::SampleProgramTest {
 protected:
  // The card's field bound to a table field.
  static gui::Control::Ref field(const gui::Control::Ref& card, const std::string& name) {
    auto found = t::findAll(card, [&](const gui::Control::Ref& c) {
      const Value cargo = c->cargo();
      return cargo.isObject() && cargo.object()->hasMember("Name") &&
             core::memberOf(cargo, "Name").textOr("") == name;
    });
    return found.empty() ? nullptr : found.front();
  }
  // What a field shows: the text of an edit, the entry of a combo box, a note's lines.
  static std::string shown(const gui::Control::Ref& f) {
    if (!f) return "<kein Feld>";
    return f->kind() == gui::Kind::SingleLineEdit ? t::shownText(f) : f->value().textOr("");
  }
  // The card is built, both pages, and waits for the operator: the name has the focus.
  static bool cardBuilt(const gui::Control::Ref& card) {
    return t::waitUntil([&] {
      const gui::Control::Ref name = field(card, "GAST->NAME");
      return name && name->hasFocus();
    });
  }
  // The main window opens the guest card on the program thread, as the operator does; the card
  // once its last row is built (nullptr when it never comes). saved: what the card returned.
  gui::Control::Ref openCard() {
    run = std::make_unique<t::MainRun>([this] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      sample::openMainWindow();
      saved = sample::openGuestCard();
    });
    gui::Control::Ref card = t::waitForWindow("Gast bearbeiten");
    return card && cardBuilt(card) ? card : nullptr;
  }
  std::atomic<bool> saved{false};
  std::unique_ptr<t::MainRun> run;

  // Replaces the text of an edit as the operator does: everything marked, then typed over.
  static void typeOver(const gui::Control::Ref& edit, const std::string& text) {
    ASSERT_TRUE(edit);
    if (auto* e = dynamic_cast<gui::SingleLineEdit*>(edit.get()))
      e->setMarked(1, 1000);
    else
      t::pressKey(edit, kToolkitA, kToolkitCtrl, "\x01");
    t::typeText(edit, text);
  }
};

TEST_F(GuestCardTest, TheOperatorFillsEveryFieldSavesAndTheTableHoldsIt) {
  gui::Control::Ref card = openCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(t::shownText(field(card, "GAST->NAME")), "Meier");
  EXPECT_EQ(t::shownText(field(card, "GAST->UMSATZ")), "412,50");

  typeOver(field(card, "GAST->NAME"), "Huber");
  typeOver(field(card, "GAST->VORNAME"), "Franz");
  typeOver(field(card, "GAST->UMSATZ"), "12.345,60");
  typeOver(field(card, "GAST->KINDER"), "2");
  typeOver(field(card, "GAST->ERSTBES"), "2015");
  typeOver(field(card, "GAST->ANK_STD"), "18");
  typeOver(field(card, "GAST->ANK_MIN"), "30");
  typeOver(field(card, "GAST->ANREISE"), "24.12.2026");
  typeOver(field(card, "GAST->ABREISE"), "27.12.2026");
  typeOver(field(card, "GAST->GEBURT"), "12.05.1960");
  typeOver(field(card, "GAST->JAHRTAG"), "12.05.");
  // An umlaut comes as the key's text (the test keyboard types plain letters only).
  typeOver(field(card, "GAST->NOTIZ"), "Allergie: N");
  t::pressKey(field(card, "GAST->NOTIZ"), kToolkitUUmlaut, 0, "\xFC");
  t::typeText(field(card, "GAST->NOTIZ"), "sse");
  // The country from the list: the next row down from "Österreich".
  t::pressKey(field(card, "GAST->LAND"), kToolkitDown);
  EXPECT_EQ(field(card, "GAST->LAND")->value().text(), "Schweiz");
  // One more night with the spin button, the yes/no and the check box switched, a room type.
  t::click(iconButton(card, 164));
  ASSERT_TRUE(t::waitUntil([&] { return t::shownText(field(card, "GAST->NAECHTE")) == "3"; }));
  t::click(field(card, "GAST->STAMMG"));
  t::click(field(card, "GAST->RAUCHER"));
  t::clickRadioRow(field(card, "GAST->ZIMMART"), 3);
  // The room from the picker.
  t::click(iconButton(card, 131));
  gui::Control::Ref picker = t::waitForWindow("Zimmer w\xE4hlen");
  ASSERT_TRUE(picker);
  gui::Control::Ref rooms;
  ASSERT_TRUE(t::waitUntil([&] {
    auto found =
        t::findAll(picker, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::Browse; });
    if (!found.empty()) rooms = found.front();
    // Ready once its double-click handler is in place (the picker sets it last).
    return rooms != nullptr && !rooms->handler(gui::ev::kItemSelected).isNil();
  }));
  auto roomList = std::dynamic_pointer_cast<ui::browse::ZBrowse>(rooms);
  ASSERT_TRUE(roomList);
  EXPECT_EQ(core::rtrim(roomList->shownRows().at(0).at(2)), "68,00 EUR") << "prices in the German form";
  t::doubleClickRow(rooms, 6);
  ASSERT_TRUE(t::waitUntil([&] { return t::shownText(field(card, "GAST->ZIMMER")) == "201"; }));

  t::click(t::findByCaption(card, "Sichern"));
  const t::Outcome end = run->wait(20s);
  ASSERT_EQ(end.how, t::Outcome::How::Returned) << end.describe();
  EXPECT_TRUE(saved);
  EXPECT_FALSE(card->isCreated());

  dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
  gast.goTo(1);
  EXPECT_EQ(core::rtrim(gast.get("NAME").text()), "Huber");
  EXPECT_EQ(core::rtrim(gast.get("VORNAME").text()), "Franz");
  EXPECT_EQ(gast.get("UMSATZ").number(), 12345.6);
  EXPECT_EQ(core::rtrim(gast.get("LAND").text()), "CH");
  EXPECT_EQ(core::rtrim(gast.get("ZIMMER").text()), "201");
  EXPECT_EQ(gast.get("NAECHTE").number(), 3);
  EXPECT_EQ(gast.get("KINDER").number(), 2);
  EXPECT_EQ(gast.get("ERSTBES").number(), 2015);
  EXPECT_EQ(gast.get("ANK_STD").number(), 18);
  EXPECT_EQ(gast.get("ANK_MIN").number(), 30);
  EXPECT_TRUE(gast.get("ANREISE").date() == core::Date::fromYmd(2026, 12, 24));
  EXPECT_TRUE(gast.get("ABREISE").date() == core::Date::fromYmd(2026, 12, 27));
  EXPECT_EQ(gast.get("GEBURT").text(), "12051960");
  EXPECT_EQ(gast.get("JAHRTAG").text(), "1205");
  EXPECT_EQ(core::rtrim(gast.get("NOTIZ").text()),
            "Allergie: N\xFC"
            "sse");
  EXPECT_FALSE(gast.get("STAMMG").logical());
  EXPECT_TRUE(gast.get("RAUCHER").logical());
  EXPECT_EQ(gast.get("ZIMMART").text(), "S");
  // The other guests are untouched.
  gast.goTo(2);
  EXPECT_EQ(core::rtrim(gast.get("NAME").text()), "Schmidt");
}

TEST_F(GuestCardTest, ARecordHeldByAnotherWorkstationIsNotWritten) {
  gui::Control::Ref card = openCard();
  ASSERT_TRUE(card);
  // Another workstation holds the record (an open file of its own with the lock).
  dbf::Table other(dbf::hostPath(kDir + "gast", ".dbf"));
  ASSERT_TRUE(other.lockRecord(1));
  typeOver(field(card, "GAST->NAME"), "Huber");
  t::click(t::findByCaption(card, "Sichern"));
  auto box = t::waitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Der Gast wird gerade an einem anderen Arbeitsplatz bearbeitet.");
  t::pressBoxButton("OK");
  EXPECT_TRUE(card->isCreated());  // the card stays open with the input
  other.unlockAll();
  t::click(t::findByCaption(card, "Sichern"));
  ASSERT_EQ(run->wait(20s).how, t::Outcome::How::Returned);
  EXPECT_TRUE(saved);
  other.goTo(1);
  EXPECT_EQ(core::rtrim(other.get("NAME").text()), "Huber");
}

// A rename through the card moves the guest's key in the name order: the index stays sound and
// finds the new name.
TEST_F(GuestCardTest, ARenamedGuestKeepsTheNameIndexCurrent) {
  gui::Control::Ref card = openCard();
  ASSERT_TRUE(card);
  typeOver(field(card, "GAST->NAME"), "Zander");
  t::click(t::findByCaption(card, "Sichern"));
  const t::Outcome end = run->wait(20s);
  ASSERT_EQ(end.how, t::Outcome::How::Returned) << end.describe();
  ASSERT_TRUE(saved);

  dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
  for (const char* index : {"gast", "gast_nr"})
    EXPECT_NO_THROW(gast.orderListAdd(dbf::hostPath(kDir + index, ".ntx"))) << index;
  ASSERT_EQ(gast.orderCount(), 2);
  gast.setOrder(1);
  EXPECT_TRUE(gast.seek(Value("ZANDER")));
  EXPECT_EQ(gast.recNo(), 1u);
  EXPECT_FALSE(gast.seek(Value("MEIER"))) << "no stale key of the old name";
}

// Another workstation saves the guest while the card is open here: what it changed and this
// operator left alone stays; where both changed a field, the operator is told both values and
// decides whose stays.
struct TwoWorkstationsCase {
  const char* what;
  const char* theirField;  // changed by the other workstation: field and value
  const char* theirValue;
  const char* answer;  // the button pressed in the box
  std::string boxText;
  bool closed;
  std::string name, ort, vorname;  // stored afterwards
};

TEST_F(GuestCardTest, AGuestSavedAtAnotherWorkstationMeanwhile) {
  const std::string changed =
      "Der Gast wurde ge\xE4ndert, seit Sie ihn ge\xF6"
      "ffnet haben (anderer Arbeitsplatz).";
  const std::string clash = changed +
                            "\r\n\r\nHier und dort ge\xE4ndert:\r\n  Name: dort Schulze, hier Huber\r\n\r\n"
                            "Ja: Ihre Eingaben gelten.  Nein: die Werte des anderen Arbeitsplatzes bleiben.  "
                            "Abbrechen: nichts sichern.";
  const TwoWorkstationsCase cases[] = {
      {"another field", "ORT", "Koblenz", "OK",
       changed + "\r\n\r\nDort ge\xE4ndert, bleibt so: Ort: Koblenz\r\n\r\nIhre \xC4nderungen werden dazu "
                 "gesichert.",
       true, "Huber", "Koblenz", "Franz"},
      {"the same field, mine stays", "NAME", "Schulze", "Ja", clash, true, "Huber", "Bonn", "Franz"},
      {"the same field, theirs stays", "NAME", "Schulze", "Nein", clash, true, "Schulze", "Bonn", "Franz"},
      {"the same field, nothing saved", "NAME", "Schulze", "Abbrechen", clash, false, "Schulze", "Bonn",
       "Anna"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t::resetProgram();  // the run of the case before ended with its card
    sample::startRegister(kDir);
    {
      dbf::Table fresh(dbf::hostPath(kDir + "gast", ".dbf"), {.exclusive = true});
      fresh.goTo(1);
      fresh.put("NAME", Value("Meier"));
      fresh.put("ORT", Value("Bonn"));
      fresh.put("VORNAME", Value("Anna"));
      fresh.commit();
    }
    sample::buildGuestIndexes(kDir);
    gui::Control::Ref card = openCard();
    ASSERT_TRUE(card);
    typeOver(field(card, "GAST->NAME"), "Huber");
    typeOver(field(card, "GAST->VORNAME"), "Franz");
    testing_support::ChildProcess other(
        ZOV_OTHER_WORKSTATION, {drives.host(kDir).string(), "write", "1", c.theirField, c.theirValue});
    ASSERT_EQ(other.firstLine(), "saved");
    t::click(t::findByCaption(card, "Sichern"));
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.boxText);
    ASSERT_TRUE(t::pressBoxButton(c.answer));
    if (!c.closed) {
      ASSERT_TRUE(t::waitUntil([&] { return !t::openBox().has_value(); }));
      EXPECT_TRUE(card->isCreated()) << "the input stays for the operator";
      t::pressProgramKey(field(card, "GAST->NAME"), gui::key::kEscape);
      ASSERT_TRUE(t::waitForBox().has_value());  // the save question: leave without saving
      ASSERT_TRUE(t::pressBoxButton("Nein"));
    }
    ASSERT_EQ(run->wait(20s).how, t::Outcome::How::Returned);
    dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
    gast.goTo(1);
    EXPECT_EQ(core::rtrim(gast.get("NAME").text()), c.name);
    EXPECT_EQ(core::rtrim(gast.get("ORT").text()), c.ort);
    EXPECT_EQ(core::rtrim(gast.get("VORNAME").text()), c.vorname);
  }
}

// "Datum" beside the note puts today's date into it at the cursor; the card then counts as
// changed and asks before it is left.
TEST_F(GuestCardTest, TheDateButtonWritesTodayIntoTheNote) {
  gui::Control::Ref card = openCard();
  ASSERT_TRUE(card);
  const std::string before = shown(field(card, "GAST->NOTIZ"));
  t::click(t::findByCaption(card, "Datum"));
  const std::string today = platform::clock::today().toText() + ": ";
  ASSERT_TRUE(t::waitUntil([&] { return shown(field(card, "GAST->NOTIZ")).size() > before.size(); }));
  const std::string after = shown(field(card, "GAST->NOTIZ"));
  EXPECT_NE(after.find(today), std::string::npos) << after;
  EXPECT_TRUE(field(card, "GAST->NOTIZ")->hasFocus());
  t::pressProgramKey(field(card, "GAST->NOTIZ"), gui::key::kEscape);
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value()) << "the date is a change";
  ASSERT_TRUE(t::pressBoxButton("Nein"));
  ASSERT_EQ(run->wait(20s).how, t::Outcome::How::Returned);
  EXPECT_FALSE(saved);
}

}  // namespace
