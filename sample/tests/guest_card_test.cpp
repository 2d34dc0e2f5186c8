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

// The card's page with that caption brought to the front, as a click on its tab does.
gui::Control::Ref showPage(const gui::Control::Ref& card, const std::string& caption) {
  auto pages = t::findAll(card, [&](const gui::Control::Ref& c) {
    return c->kind() == gui::Kind::TabPage && c->caption() == caption;
  });
  if (pages.empty()) return nullptr;
  auto page = std::static_pointer_cast<gui::TabPage>(pages.front());
  page->postEvent(gui::ev::kTabActivate);
  return t::waitUntil([&] { return !page->isMinimized(); }) ? page : nullptr;
}

// Everything in an edit or a combo box's entry marked, so that typing replaces it.
void markAll(const gui::Control::Ref& f) {
  if (auto* e = dynamic_cast<gui::SingleLineEdit*>(f.get()))
    e->setMarked(1, 1000);
  else if (f->kind() == gui::Kind::ComboBox)
    t::pressKey(f, kToolkitA, kToolkitCtrl, "\x01");
}

// The raw bytes of a record as they stand in the table file.
std::string recordBytes(const std::filesystem::path& dbf, std::uint32_t rec) {
  dbf::Table t(dbf, {.readOnly = true});
  const auto& h = t.header();
  std::ifstream in(dbf, std::ios::binary);
  std::string bytes(h.recordLength, '\0');
  in.seekg(static_cast<std::streamoff>(h.headerLength + (rec - 1) * h.recordLength));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The keys the operator types into the card, field by field, one of every kind that takes
// keys; and the clicks for the kinds that take none.
struct Typed {
  const char* field;
  const char* keys;
};
const Typed kGuestPageKeys[] = {
    {"GAST->NAME", "huber"},        // C, its first letter made a capital
    {"GAST->LAND", "Schweiz"},      // editable combo box
    {"GAST->ZIMMER", "201"},        // P, typed as well as picked
    {"GAST->NAECHTE", "5"},         // S, typed as well as spun
    {"GAST->UMSATZ", "12345,6"},    // N with grouping and comma
    {"GAST->KINDER", "2"},          // N1
    {"GAST->ERSTBES", "2015"},      // N2
    {"GAST->ANK_STD", "18"},        // N3
    {"GAST->ANREISE", "24122026"},  // D
    {"GAST->ABREISE", "27122026"},  // D1
    {"GAST->GEBURT", "12051960"},   // D2
    {"GAST->JAHRTAG", "1205"},      // D3
    {"GAST->NOTIZ", "Allergie"},    // M
};
const Typed kMorePageKeys[] = {
    {"GAST->KENNZ", "oa-zv 77"},     // capitals "A"
    {"GAST->TELEFON", "0831 2233"},  // "V": its own check on every key
    {"GAST->RABATT", "10"},          // S with a step of 5
};

// Every kind of field typed into with the keys piled up, as when the operator types on while
// the program is busy, then saved: each field ends as if typed slowly, and the table holds the
// same bytes as after slow typing.
TEST_F(GuestCardTest, KeysTypedAheadIntoEveryKindOfFieldAreAllSaved) {
  struct Result {
    std::map<std::string, std::string> shown;
    std::string record, note;
  };
  auto fill = [&](bool typedAhead) -> Result {
    Result r;
    t::resetProgram();
    for (const char* file : {"gast.dbf", "gast.dbt", "gast.ntx", "gast_nr.ntx"})
      platform::fs::deleteFile(kDir + file);
    sample::writeDemoData(kDir);
    sample::startRegister(kDir);
    gui::Control::Ref card = openCard();
    if (!card) return r;
    auto type = [&](const Typed* begin, const Typed* end) {
      auto keys = [&] {
        for (const Typed* k = begin; k != end; ++k) {
          gui::Control::Ref f = field(card, k->field);
          if (!f) {
            ADD_FAILURE() << "the card has no field " << k->field;
            continue;
          }
          markAll(f);
          t::typeText(f, k->keys);
        }
      };
      if (typedAhead) {
        t::inOneTurn(keys);
      } else {
        // Slowly: one key, then time for the program thread to take it, then the next.
        for (const Typed* k = begin; k != end; ++k) {
          gui::Control::Ref f = field(card, k->field);
          if (!f) continue;
          markAll(f);
          for (const char c : std::string(k->keys)) {
            t::typeText(f, std::string(1, c));
            std::this_thread::sleep_for(60ms);
          }
        }
      }
      // Read once the window layer holds none of the keys back any more.
      EXPECT_TRUE(t::waitUntil([] { return t::inputHeldBack() == 0; }));
      for (const Typed* k = begin; k != end; ++k) {
        std::string text;
        t::waitUntil([&] { return !(text = shown(field(card, k->field))).empty(); }, 2s);
        r.shown[k->field] = text;
      }
    };
    type(std::begin(kGuestPageKeys), std::end(kGuestPageKeys));
    if (!showPage(card, "Weitere Angaben")) return r;
    type(std::begin(kMorePageKeys), std::end(kMorePageKeys));
    t::clickRadioRow(field(card, "GAST->ANREDE"), 2);   // R0
    t::clickRadioRow(field(card, "GAST->VERPFL"), 3);   // R2
    t::clickRadioRow(field(card, "GAST->SPRACHE"), 3);  // R3
    t::click(field(card, "GAST->MELDEQ"));              // J with "hoch" / "quer"
    t::click(t::findByCaption(card, "Sichern"));
    const t::Outcome end = run->wait(20s);
    if (end.how != t::Outcome::How::Returned || !saved) return r;
    r.record = recordBytes(dbf::hostPath(kDir + "gast", ".dbf"), 1);
    dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
    gast.goTo(1);
    r.note = gast.get("NOTIZ").textOr("");
    return r;
  };
  const Result slowly = fill(false);
  ASSERT_FALSE(slowly.record.empty()) << "typed slowly and saved";
  {
    // What slow typing gives, as the operator expects it.
    dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
    gast.goTo(1);
    const std::pair<const char*, std::string> texts[] = {
        {"NAME", "Huber"},   {"LAND", "CH"},        {"ZIMMER", "201"},        {"GEBURT", "12051960"},
        {"JAHRTAG", "1205"}, {"KENNZ", "OA-ZV 77"}, {"TELEFON", "0831 2233"}, {"ANREDE", "F"},
        {"VERPFL", "H"},     {"SPRACHE", "I"},      {"ZAHLART", "2"},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(core::rtrim(gast.get(name).text()), text) << name;
    const std::pair<const char*, double> numbers[] = {{"NAECHTE", 5},    {"UMSATZ", 12345.6}, {"KINDER", 2},
                                                      {"ERSTBES", 2015}, {"ANK_STD", 18},     {"RABATT", 10}};
    for (const auto& [name, number] : numbers) EXPECT_EQ(gast.get(name).number(), number) << name;
    EXPECT_TRUE(gast.get("ANREISE").date() == core::Date::fromYmd(2026, 12, 24));
    EXPECT_TRUE(gast.get("ABREISE").date() == core::Date::fromYmd(2026, 12, 27));
    EXPECT_TRUE(gast.get("MELDEQ").logical()) << "switched over";
  }
  const Result ahead = fill(true);
  for (const auto& [name, text] : slowly.shown) EXPECT_EQ(ahead.shown.at(name), text) << name;
  EXPECT_EQ(ahead.record, slowly.record) << "the same bytes in the table";
  EXPECT_EQ(ahead.note, slowly.note);
}

// A guest of the last century opened and saved without a change: not one byte of the record
// changes (no year moved into this century, no list text written over its key).
TEST_F(GuestCardTest, AnOldGuestSavedUnchangedKeepsEveryByte) {
  const auto file = dbf::hostPath(kDir + "gast", ".dbf");
  const std::string before = recordBytes(file, sample::kOldGuest);
  core::globals().set("yGast", Value(static_cast<double>(sample::kOldGuest)));
  gui::Control::Ref card = openCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(t::shownText(field(card, "GAST->NAME")), "Neumann");
  EXPECT_EQ(t::shownText(field(card, "GAST->ERSTBES")), "1995");
  EXPECT_EQ(t::shownText(field(card, "GAST->GEBURT")), "17.04.1938");
  t::click(t::findByCaption(card, "Sichern"));
  const t::Outcome end = run->wait(20s);
  ASSERT_EQ(end.how, t::Outcome::How::Returned) << end.describe();
  EXPECT_EQ(recordBytes(file, sample::kOldGuest), before);
  dbf::Table gast(file, {.readOnly = true});
  gast.goTo(sample::kOldGuest);
  EXPECT_TRUE(gast.get("ANREISE").date() == core::Date::fromYmd(1998, 12, 28));
  EXPECT_TRUE(gast.get("ABREISE").date() == core::Date::fromYmd(1999, 1, 2));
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
