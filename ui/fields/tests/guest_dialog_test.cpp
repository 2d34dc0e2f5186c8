// A dialog as the hotel's programs build it, run by its own program thread: a main window
// (yMDI) with its status line, and in it a framework dialog of XSLE fields whose Escape and
// close button ask the save question (XCP_BACK) and whose Enter saves. The operator's hands
// (keys, the close buttons, the answers in the boxes) come from the test, as the window system
// delivers them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "fields_fixture.h"
#include "platform/gui/codes.h"
#include "platform/gui/events.h"
#include "ui/fields/entry_field.h"
#include "ui/fields/write_back.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/focus.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace fw = ui::framework;
using namespace core::literals;
using core::Value;
using namespace std::chrono_literals;

namespace {

Value action(std::function<Value(const Value& obj)> fn) {
  return Value(core::Callback(
      [fn = std::move(fn)](const std::vector<Value>& a) { return fn(a.size() > 2 ? a[2] : Value()); }));
}

// What the program thread built, for the operator's hands.
struct Card {
  std::shared_ptr<gui::Dialog> main;
  gui::Control::Ref status;
  Value dialog;
  gui::Control::Ref name, amount, arrival, note, hour;
  std::atomic<bool> ready{false};
  std::atomic<int> saves{0};
  std::atomic<int> hourRuleRuns{0};  // the hour field's own validation
  std::string savedNote;             // the note as the save action read it
};

class GuestDialogTest : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    auto& g = core::globals();
    g.declare("cName", "Meier");
    g.declare("nUmsatz", 100.0);
    g.declare("dAnreise", Value(core::Date::fromYmd(2026, 12, 20)));
    g.declare("mNotiz", "");
    g.declare("nStunde", 12);
  }

  // Runs the program: the main window, the card in it, the card's loop, then the main
  // window's loop until it is closed.
  std::unique_ptr<t::MainRun> runCard(gui::Size mainSize = {800, 560}) {
    auto card = card_;
    auto run = std::make_unique<t::MainRun>([card, mainSize] {
      framework_test::HostMainWindow host({0, 0}, mainSize);
      card->main = host.main;
      card->status = host.text;
      // The card's actions stay in its dialog's cargo, which the card holds: they hold the card
      // weakly, or the two would keep each other alive.
      const std::weak_ptr<Card> weakCard = card;
      const Value save = action([weakCard](const Value& obj) {
        const Value bound = fw::XP_CHILD(obj, "HAT_VAR");
        for (const Value& f : bound.elements()) ui::fields::XP_GET(f);
        auto card = weakCard.lock();
        if (!card) return Value(false);
        card->savedNote = fw::XP_GETDATA(obj, "mNotiz").textOr("");
        ++card->saves;
        return Value(true);
      });
      const Value back = action([save](const Value& obj) {
        fw::XCP_BACK(obj, Value(), Value(), save);
        return Value();
      });
      const Value ok = action([save](const Value& obj) {
        save.call({obj, Value(), obj});
        fw::XCP_BACK(obj, Value(""));  // closed without a question: saved just now
        return Value();
      });
      card->dialog = fw::XDLG(
          Value(), "Gast", core::arr(500, 300, "F"), "C",
          core::arr(core::arr(Value(), back, gui::key::kEscape), core::arr(Value(), ok, gui::key::kEnter)));
      const Value area(static_cast<gui::Dialog&>(*gui::requireControl(card->dialog)).drawingArea());
      card->name = gui::requireControl(ui::fields::XSLE(area, "Name", core::arr("cName", "C", 20)));
      card->amount =
          gui::requireControl(ui::fields::XSLE(area, "Umsatz", core::arr("nUmsatz", "N", 7, 2, true)));
      card->arrival = gui::requireControl(ui::fields::XSLE(area, "Anreise", core::arr("dAnreise", "D", 8)));
      card->note = gui::requireControl(ui::fields::XSLE(area, "Notiz", core::arr("mNotiz", "M", 80)));
      const Value hourRule = action([weakCard](const Value&) {
        if (auto card = weakCard.lock()) ++card->hourRuleRuns;
        return Value(true);
      });
      card->hour = gui::requireControl(ui::fields::XSLE(area, "Stunde", core::arr("nStunde", "N3", 2),
                                                        Value(), Value(), Value(), hourRule));
      card->ready = true;
      fw::XP_LOOP(card->dialog);
      while (host.main->isCreated()) gui::handleEvent(gui::nextEvent(10));
    });
    EXPECT_TRUE(t::waitUntil([card] { return card->ready.load(); }));
    return run;
  }

  gui::Control::Ref dialog() const { return gui::requireControl(card_->dialog); }
  // The operator clicks into a field: it has the focus once the program has marked it.
  void focus(const gui::Control::Ref& field) {
    field->setFocus();
    ASSERT_TRUE(t::waitUntil([&] { return field->hasFocus(); }));
  }
  std::string answerBox(const std::string& button) {
    auto box = t::waitForBox();
    if (!box) return "(no box)";
    EXPECT_TRUE(t::pressBoxButton(button)) << button;
    return box->text;
  }
  // The program ends as the operator closes the main window.
  void endProgram(t::MainRun& run) {
    t::closeWindow(card_->main);
    if (t::waitUntil([&] { return !run.running(); }, 3s)) return;
    answerBox("Nein");  // the card was still open and asks
  }

  std::shared_ptr<Card> card_ = std::make_shared<Card>();
};

struct RefusedCase {
  const char* name;
  gui::Control::Ref Card::*field;
  std::string typed;
  std::string box;     // the message box the field shows, "" for none
  std::string status;  // the status line's message, "" for none
};

class SaveQuestionTest : public GuestDialogTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaveQuestionTest, YesChecksEveryFieldAsOkDoesAndARefusalKeepsTheCardAndTheFocus) {
  const RefusedCase& c = GetParam();
  auto run = runCard();
  const gui::Control::Ref field = (*card_).*c.field;
  focus(field);
  t::typeText(field, c.typed);
  t::pressProgramKey(field, gui::key::kEscape);
  EXPECT_EQ(answerBox("Ja"), "Möchten Sie die Änderungen sichern ?"_w);
  if (!c.box.empty()) {
    EXPECT_EQ(answerBox("OK"), c.box);
  }
  if (!c.status.empty()) {
    EXPECT_TRUE(t::waitUntil([&] { return t::shownText(card_->status) == c.status; }));
  }
  EXPECT_TRUE(t::waitUntil([&] { return field->hasFocus(); })) << "the focus is back in the field";
  EXPECT_TRUE(dialog()->isCreated());
  EXPECT_EQ(card_->saves, 0);
  EXPECT_EQ(core::globals().get("nUmsatz").number(), 100.0);
  EXPECT_EQ(core::globals().get("dAnreise").date(), core::Date::fromYmd(2026, 12, 20));

  // Corrected, the same answer saves and closes.
  static_cast<gui::SingleLineEdit&>(*field).setMarked(1, 100);
  t::typeText(field, field == card_->amount ? "12,5" : "24122026");
  t::pressProgramKey(field, gui::key::kEscape);
  answerBox("Ja");
  EXPECT_TRUE(t::waitUntil([&] { return !dialog()->isCreated(); }));
  EXPECT_EQ(card_->saves, 1);
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
  if (field == card_->amount) {
    EXPECT_EQ(core::globals().get("nUmsatz").number(), 12.5);
  } else {
    EXPECT_EQ(core::globals().get("dAnreise").date(), core::Date::fromYmd(2026, 12, 24));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SaveQuestionTest,
    ::testing::Values(RefusedCase{"NumberTooLarge", &Card::amount, "123456789",
                                  "Die eingegebene Zahl ist zu groß. Bitte korrigieren."_w, ""},
                      RefusedCase{"NoSuchDate", &Card::arrival, "31022026", "",
                                  "Das angegebene Datum ist ungütig. - Bitte korrigieren !"_w}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuestDialogTest, AfterCancelInTheSaveQuestionTheFieldHasTheFocusAgain) {
  auto run = runCard();
  focus(card_->name);
  t::typeText(card_->name, "Huber");
  t::pressProgramKey(card_->name, gui::key::kEscape);
  EXPECT_EQ(answerBox("Abbrechen"), "Möchten Sie die Änderungen sichern ?"_w);
  EXPECT_TRUE(t::waitUntil([&] { return card_->name->hasFocus(); }));
  EXPECT_TRUE(dialog()->isCreated());
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
  EXPECT_EQ(core::globals().get("cName").text(), "Meier");
}

TEST_F(GuestDialogTest, ClosingTheMainWindowAsksForTheOpenCardFirstAndCancelKeepsTheProgram) {
  auto run = runCard();
  focus(card_->name);
  t::typeText(card_->name, "Huber");
  t::closeWindow(card_->main);
  EXPECT_EQ(answerBox("Abbrechen"), "Möchten Sie die Änderungen sichern ?"_w);
  std::this_thread::sleep_for(300ms);  // time to end, were it ending
  EXPECT_TRUE(run->running());
  EXPECT_TRUE(dialog()->isCreated());
  EXPECT_TRUE(card_->main->isCreated());

  t::closeWindow(card_->main);
  EXPECT_EQ(answerBox("Ja"), "Möchten Sie die Änderungen sichern ?"_w);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
  EXPECT_EQ(card_->saves, 1);
  EXPECT_EQ(core::rtrim(core::globals().get("cName").text()), "Huber");
}

TEST_F(GuestDialogTest, EnterChecksTheFieldOnceBeforeOkEvenInAHostThatRegisteredNothing) {
  // A host that never registered the fields' functions by name: the first field does.
  for (const char* name : {"XSLE_KEY", "XSLE_VAL", "XSLE_FOC", "XSLE_EXEC_VAL", "XSLE_VALCHK"})
    core::unregisterFunction(name);
  auto run = runCard();
  focus(card_->hour);
  t::typeText(card_->hour, "24");
  t::pressProgramKey(card_->hour, gui::key::kEnter);
  EXPECT_EQ(answerBox("OK"), "Diese Stundenangabe muss zwischen 0 und 23 liegen. Bitte korrigieren.");
  EXPECT_TRUE(t::waitUntil([&] { return card_->hour->hasFocus(); }));
  EXPECT_TRUE(dialog()->isCreated());
  EXPECT_EQ(card_->saves, 0);

  static_cast<gui::SingleLineEdit&>(*card_->hour).setMarked(1, 100);
  t::typeText(card_->hour, "7");
  card_->hourRuleRuns = 0;
  t::pressProgramKey(card_->hour, gui::key::kEnter);
  EXPECT_TRUE(t::waitUntil([&] { return !dialog()->isCreated(); }));
  EXPECT_EQ(card_->saves, 1);
  EXPECT_EQ(card_->hourRuleRuns, 1) << "the field's own rule ran once for one Enter";
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
  EXPECT_EQ(core::globals().get("nStunde").number(), 7);
}

TEST_F(GuestDialogTest, ATypedNoteWithoutAStartingTextIsAChange) {
  core::globals().set("mNotiz", Value());  // a note never written: no text to compare with, none
                                           // to write back; the save action reads the field
  auto run = runCard();
  focus(card_->note);
  t::typeText(card_->note, "Allergie");
  t::pressProgramKey(card_->note, gui::key::kEscape);
  EXPECT_EQ(answerBox("Ja"), "Möchten Sie die Änderungen sichern ?"_w);
  EXPECT_TRUE(t::waitUntil([&] { return !dialog()->isCreated(); }));
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
  EXPECT_EQ(card_->saves, 1);
  EXPECT_EQ(card_->savedNote, "Allergie");
}

TEST_F(GuestDialogTest, EnterInTheNoteIsANewLineAndNeverTheCardsOk) {
  auto run = runCard();
  focus(card_->note);
  t::typeText(card_->note, "Zimmer");
  t::pressProgramKey(card_->note, gui::key::kEnter);
  t::typeText(card_->note, "ruhig");
  EXPECT_TRUE(t::waitUntil([&] { return card_->note->value().textOr("") == "Zimmer\r\nruhig"; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(dialog()->isCreated());
  EXPECT_EQ(card_->saves, 0);
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
}

TEST_F(GuestDialogTest, ResizingTheMainWindowLeavesTheCardsLayoutAndKeepsItInside) {
  auto run = runCard();
  std::vector<gui::Point> before;
  const std::vector<gui::Control::Ref> fields{card_->name, card_->amount, card_->arrival, card_->note};
  for (const auto& f : fields) before.push_back(f->position());
  card_->main->setSize({900, 710});
  // Smaller than the card needs above it: the card is placed again as XDLG places it.
  card_->main->setSize({560, 380});
  EXPECT_TRUE(t::waitUntil([&] {
    const gui::Point p = dialog()->position();
    return p.x <= 560 - 500 && p.y <= 380 - 55 - 300 && p.x >= 0 && p.y >= 0;
  })) << dialog()->position().x
      << "," << dialog()->position().y;
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(fields[i]->position(), before[i]) << "field " << i;
  EXPECT_EQ(dialog()->size(), (gui::Size{500, 300}));
  endProgram(*run);
  EXPECT_EQ(run->wait().how, t::Outcome::How::Returned);
}

}  // namespace
