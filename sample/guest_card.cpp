#include "sample/guest_card.h"

#include <memory>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "masks/number_mask.h"
#include "platform/clock/clock.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/guest_tables.h"
#include "sample/runtime_errors.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/ztabpage.h"
#include "ui/fields/entry_field.h"
#include "ui/fields/field_description.h"
#include "ui/fields/named_lists.h"
#include "ui/fields/write_back.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/layout.h"
#include "ui/framework/modal.h"
#include "ui/framework/push_bar.h"

namespace sample {

namespace gui = platform::gui;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using core::Value;
using ui::fields::XSLE;

namespace {

constexpr const char* kTitle = "Gast bearbeiten";

// The rooms of the house, as the room picker lists them.
Value rooms() {
  const auto& cls = core::defineClass("zZimmer", {"Nr", "Art", "Preis"});
  struct Room {
    const char* nr;
    const char* art;
    double preis;
  };
  const Room all[] = {{"101", "Einzelzimmer", 68}, {"102", "Einzelzimmer", 68},  {"103", "Doppelzimmer", 96},
                      {"104", "Doppelzimmer", 96}, {"105", "Doppelzimmer", 104}, {"201", "Suite", 180},
                      {"202", "Doppelzimmer", 99}, {"203", "Einzelzimmer", 72}};
  Value list = Value::array();
  for (const Room& r : all) {
    auto room = cls.create();
    room->set("Nr", r.nr);
    room->set("Art", r.art);
    room->set("Preis", core::alltrim(masks::YSTR(r.preis, 7, 2)) + " EUR");  // 68,00 EUR
    list.elements().push_back(Value(room));
  }
  return list;
}

// The room picker: a list of the rooms; a double click or "Übernehmen" takes the marked one.
Value pickRoom(const Value& button) {
  gui::Control::Ref field = gui::asControl(button) ? gui::asControl(button)->owner() : nullptr;
  auto chosen = std::make_shared<Value>();
  auto dialogRef = std::make_shared<Value>();
  auto browseRef = std::make_shared<std::shared_ptr<ui::browse::ZBrowse>>();
  auto take = [chosen, browseRef, dialogRef] {
    if (auto b = *browseRef) {
      const Value list = b->get("Array");
      const long pos = b->get("Pos").integer();
      if (pos >= 1 && static_cast<std::size_t>(pos) <= list.size()) *chosen = core::memberOf(list[pos], "Nr");
    }
    fw::XMODAL_CL(*dialogRef);
  };
  const Value dlg = fw::XMODAL(fw::XP_MAINWIN(Value(field)), "Zimmer w\xE4hlen", core::arr(330, 300, "F"),
                               "C", Value(), action([take]() { take(); }));
  *dialogRef = dlg;
  gui::Control::Ref area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  auto list = ui::browse::ZBROWSE().New(area);
  list->set("Spalten", core::arr(core::arr("Zimmer", "Nr", 6), core::arr("Art", "Art", 14, Value()),
                                 core::arr("Preis", "Preis", 10, Value())));
  list->set("Array", rooms());
  list->set("lSort", false);
  list->Create();
  list->PosSize(core::arr(10, 45), core::arr(310, 235));
  list->setHandler(gui::ev::kItemSelected, action([take]() { take(); }));
  *browseRef = list;
  fw::XP_FOCUS(Value(std::static_pointer_cast<gui::Control>(list)));
  runWindow(dlg);
  *dialogRef = Value();
  *browseRef = nullptr;
  return *chosen;
}

// The table field a card field is bound to ("GAST->NAME" gives NAME).
std::string tableField(const Value& field) {
  const std::string name = core::memberOf(gui::requireControl(field)->cargo(), "Name").textOr("");
  const auto arrow = name.find("->");
  return arrow == std::string::npos ? name : name.substr(arrow + 2);
}

// What the operator reads as the field's name: its label.
std::string fieldLabel(const Value& field) {
  gui::Control::Ref label = gui::asControl(core::memberOf(gui::requireControl(field)->cargo(), "Bezeich"));
  return label ? label->caption() : tableField(field);
}

std::string shown(const Value& field, const Value& value) {
  const std::string text = core::alltrim(core::toDisplayText(fw::XP_SETCONV(field, value)));
  return text.empty() ? "(leer)" : text;
}

// The card's bound fields with the values their table fields held when it was opened.
struct Card {
  std::vector<std::pair<Value, Value>> opened;
};

// A field the operator changed and another workstation changed too since the card was opened.
struct Clash {
  Value field;
  Value theirs;
};

// Writes the fields the operator changed into the record, under its lock. Fields left alone
// are not written, so what another workstation saved meanwhile stays; when the record changed
// since the card was opened, the operator is told first and decides where both changed a field.
bool saveCard(const Value& dlg, const std::string& alias, long recNo, const Card& card) {
  const Value nameField = fw::XP_GETOBJECT(dlg, alias + "->NAME");
  if (core::isBlank(fw::XP_GETCONV(nameField).textOr(""))) {
    gui::messageBox("Bitte geben Sie den Namen des Gastes ein.", kTitle, dlg);
    fw::XP_FOCUS(nameField);
    return false;
  }
  dbf::selectAlias(alias);
  dbf::Table& gast = dbf::current();
  if (!gast.lockRecord(static_cast<std::uint32_t>(recNo))) {
    gui::messageBox("Der Gast wird gerade an einem anderen Arbeitsplatz bearbeitet.", kTitle, dlg);
    return false;
  }
  gast.goTo(static_cast<std::uint32_t>(recNo));  // read again under the lock
  std::vector<Value> mine;
  std::vector<Clash> clashes;
  std::string keptThere;
  for (const auto& [field, atOpen] : card.opened) {
    const Value now = gast.get(tableField(field));
    const bool changedHere = !ui::fields::sameFieldValue(fw::XP_GETCONV(field), atOpen);
    const bool changedThere = !ui::fields::sameFieldValue(now, atOpen);
    if (changedHere && changedThere && !ui::fields::sameFieldValue(fw::XP_GETCONV(field), now))
      clashes.push_back({field, now});
    else if (changedHere)
      mine.push_back(field);
    else if (changedThere)
      keptThere += (keptThere.empty() ? "" : ", ") + fieldLabel(field) + ": " + shown(field, now);
  }
  if (!clashes.empty() || !keptThere.empty()) {
    std::string text =
        "Der Gast wurde ge\xE4ndert, seit Sie ihn ge\xF6"
        "ffnet haben (anderer Arbeitsplatz).";
    if (!keptThere.empty()) text += "\r\n\r\nDort ge\xE4ndert, bleibt so: " + keptThere;
    if (clashes.empty()) {
      gui::messageBox(text + "\r\n\r\nIhre \xC4nderungen werden dazu gesichert.", kTitle, dlg);
    } else {
      text += "\r\n\r\nHier und dort ge\xE4ndert:";
      for (const Clash& c : clashes)
        text += "\r\n  " + fieldLabel(c.field) + ": dort " + shown(c.field, c.theirs) + ", hier " +
                shown(c.field, fw::XP_GETCONV(c.field));
      text +=
          "\r\n\r\nJa: Ihre Eingaben gelten.  Nein: die Werte des anderen Arbeitsplatzes bleiben.  "
          "Abbrechen: nichts sichern.";
      const int answer = gui::confirmBox(text, kTitle, true, dlg, gui::kCancel);
      if (answer == gui::kCancel) {
        gast.unlockRecord(static_cast<std::uint32_t>(recNo));
        return false;
      }
      if (answer == gui::kYes)
        for (const Clash& c : clashes) mine.push_back(c.field);
    }
  }
  for (const Value& field : mine) ui::fields::XP_GET(field, nullptr, true);
  gast.commit();
  gast.unlockRecord(static_cast<std::uint32_t>(recNo));
  return true;
}

// A page of the card with the standard layout cursor of a tab page.
Value cardPage(const gui::Control::Ref& area, const std::string& caption) {
  auto page = ui::classes::ZTabPage::make(area);
  page->setCaption(caption);
  page->create({5, 40}, {area->size().width - 10, area->size().height - 45});
  page->setCargo(fw::XSTDCARGO(Value(page)));
  return Value(page);
}

// The telephone number takes digits, blanks and + - / ( ): a hint while it is typed ("V"
// calls this on every key with the key), a refusal when the field is left.
Value checkPhone(const std::vector<Value>& a) {
  const gui::Control::Ref field = gui::asControl(a.empty() ? Value() : a[0]);
  if (!field) return Value();
  const std::string text = field->value().textOr("");
  const bool valid = text.find_first_not_of("0123456789 +-/()") == std::string::npos;
  const bool typing = a.size() > 1 && !a[1].isNil();
  if (valid) return Value(true);
  if (typing) {
    showStatus("Telefon: nur Ziffern, Leerzeichen und + - / ( )", "W");
    return Value();
  }
  showStatus("Die Telefonnummer darf nur Ziffern, Leerzeichen und + - / ( ) enthalten.", "E");
  return Value(false);
}

// The company's name comes from the company register of the hotel application; the sample
// shows it and has no register to choose from.
Value noCompanyRegister(const std::vector<Value>&) {
  return Value();
}

// Page "Gast": the guest's address, stay and turnover, one field of each basic kind.
void buildGuestPage(const Value& page, const std::string& alias) {
  auto f = [&alias](const char* field) { return alias + "->" + field; };
  const Value frameSize = core::arr(360, 11);
  const Value top = core::memberOf(gui::requireControl(page)->cargo(), "oben");
  fw::XCARGOSET(page, 20, top, 95, 170);
  core::setMember(gui::requireControl(page)->cargo(), "Len3", 40);
  fw::XCP_RAHMEN(page, "Gast", frameSize);
  XSLE(page, "Name", core::arr(f("NAME"), "C", 30, 0, true), Value(), Value(), Value(), 0);
  XSLE(page, "Vorname", core::arr(f("VORNAME"), "C", 20, 0, true));
  XSLE(page, "Ort", core::arr(f("ORT"), "C", 30));
  XSLE(page, "Land", core::arr(f("LAND"), "C", 3), true, "LAENDER", true);
  XSLE(
      page, "Zimmer", core::arr(f("ZIMMER"), "C", 4), true,
      Value(core::Callback([](const std::vector<Value>& a) { return pickRoom(a.empty() ? Value() : a[0]); })),
      true);
  XSLE(page,
       "N\xE4"
       "chte",
       core::arr(f("NAECHTE"), "N", 2), true, core::arr(1, 30), true);
  XSLE(page, core::arr("Umsatz", "EUR"), core::arr(f("UMSATZ"), "N", 7, 2, true, Value(), "R"));
  XSLE(page, "Kinder", core::arr(f("KINDER"), "N1", 1));
  XSLE(page, "Erster Besuch", core::arr(f("ERSTBES"), "N2", 4));
  XSLE(page, core::arr("Ankunft", "Uhr"), core::arr(f("ANK_STD"), "N3", 2));
  XSLE(page, core::arr("Minute", "min"), core::arr(f("ANK_MIN"), "N4", 2));

  fw::XCARGOSET(page, 400, top, 95, 170);
  XSLE(page, "Anreise", core::arr(f("ANREISE"), "D"));
  XSLE(page, "Abreise", core::arr(f("ABREISE"), "D1"));
  XSLE(page, "Geboren", core::arr(f("GEBURT"), "D2", 8));
  XSLE(page, "Jahrestag", core::arr(f("JAHRTAG"), "D3", 4));
  XSLE(page, "Stammgast", core::arr(f("STAMMG"), "L", 1), true, true);
  XSLE(page, "Raucher", core::arr(f("RAUCHER"), "L", 1), true, Value(), Value(), Value(), "X");
  XSLE(page, "Zimmerart", core::arr(f("ZIMMART"), "C", 1), true,
       core::arr(core::arr("E", "Einzelzimmer"), core::arr("D", "Doppelzimmer"), core::arr("S", "Suite")),
       Value(), Value(), "R1");
  const Value note = XSLE(page, "Notiz", core::arr(f("NOTIZ"), "M", 80));
  // Beside the note: today's date into it at the cursor, as a dated remark begins.
  fw::XPUSH0(page, core::arr(400, 60), 90, "Datum", actionOn([note](const Value& button) {
               fw::XMLE_INSERT(note, fw::XP_MAINWIN(button), platform::clock::today().toText() + ": ");
             }),
             "Das heutige Datum in die Notiz einf\xFCgen");
}

// Page "Weitere Angaben": registration, payment and wishes, the remaining kinds.
void buildMorePage(const Value& page, const std::string& alias) {
  auto f = [&alias](const char* field) { return alias + "->" + field; };
  const Value top = core::memberOf(gui::requireControl(page)->cargo(), "oben");
  fw::XCARGOSET(page, 20, top, 200, 170);
  XSLE(page, "Anmeldung und Zahlung", Value());  // a heading row, as wide as it needs
  fw::XCARGOSET(page, Value(), Value(), 95, Value());
  XSLE(page, "Anrede", core::arr(f("ANREDE"), "C", 1), true,
       core::arr(core::arr("H", "Herr"), core::arr("F", "Frau")), Value(), Value(), "R0");
  XSLE(page, "Firma", core::arr(f("FIRMA"), "C", 30), false, Value(core::Callback(noCompanyRegister)));
  XSLE(page, "Zahlart", core::arr(f("ZAHLART"), "C", 1), false,
       core::arr(core::arr("1", "Bar"), core::arr("2", "Karte"), core::arr("3", "Rechnung")));
  XSLE(page, "Kennzeichen", core::arr(f("KENNZ"), "C", 10, 0, "A"));
  XSLE(page, "Telefon", core::arr(f("TELEFON"), "C", 20, 0, "V"), Value(), Value(), Value(),
       Value(core::Callback(checkPhone)));
  XSLE(page, core::arr("Rabatt", "%"), core::arr(f("RABATT"), "N", 2), true, core::arr(0, 30, 5), true);
  XSLE(page, "Meldeschein", core::arr(f("MELDEQ"), "L1", 1), true, true);
  XSLE(page, "Rundbrief", core::arr(f("RUNDBR"), "L2", 1), true, true);

  fw::XCARGOSET(page, 380, top, 90, 260);
  XSLE(page, "Verpflegung", core::arr(f("VERPFL"), "C", 1), true,
       core::arr(core::arr("U",
                           "\xDC"
                           "bernachtung"),
                 core::arr("F",
                           "Fr\xFC"
                           "hst\xFC"
                           "ck"),
                 core::arr("H", "Halbpension")),
       Value(), Value(), "R2");
  XSLE(page, "Sprache", core::arr(f("SPRACHE"), "C", 1), true,
       core::arr(core::arr("D", "Deutsch"), core::arr("E", "Englisch"), core::arr("I", "Italienisch")),
       Value(), Value(), "R3");
}

}  // namespace

void registerCountries() {
  if (ui::fields::XT_HASARR("LAENDER")) return;
  ui::fields::XT_SETARR("LAENDER",
                        core::arr("D ^~ Deutschland", "A ^~ \xD6sterreich", "CH ^~ Schweiz", "I ^~ Italien",
                                  core::arr("LAENDER", ui::fields::kEditEntriesText)));
}

bool openGuestCard() {
  registerCountries();
  // The current guest: the record the guest list stood on when it was closed (yGast).
  const long recNo = static_cast<long>(core::globals().getOr("yGast", Value(1)).numberOr(1));
  const int previous = dbf::selected();
  // Through the catalogue, with every index: a rename moves the name's key in the name order.
  const std::string alias = core::upper(openGuestTable());
  dbf::current().goTo(static_cast<std::uint32_t>(recNo));
  auto saved = std::make_shared<bool>(false);
  auto dialogRef = std::make_shared<Value>();
  auto card = std::make_shared<Card>();
  // "Sichern" and Enter save and close; Escape and the close button ask first when something
  // was changed (XCP_BACK), and save when the operator says so.
  auto save = [dialogRef, alias, recNo, saved, card]() -> bool {
    if (!saveCard(*dialogRef, alias, recNo, *card)) return false;
    *saved = true;
    return true;
  };
  const Value saveAndClose = action([save, dialogRef]() {
    if (save()) fw::XMODAL_CL(*dialogRef);
  });
  const Value saveOnly(core::Callback([save](const std::vector<Value>&) { return Value(save()); }));
  const Value back =
      action([dialogRef, saveOnly]() { fw::XCP_BACK(*dialogRef, Value(), Value(), saveOnly); });
  const Value keys = core::arr(core::arr("Sichern", saveAndClose, gui::key::kF1 + 1, "Den Gast sichern"));
  const Value dlg =
      fw::XMODAL(Value(mainWindow()), kTitle, core::arr(760, 520, "F"), "C", keys, saveAndClose, back);
  *dialogRef = dlg;
  gui::Control::Ref area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  const Value guestPage = cardPage(area, "Gast");
  const Value morePage = cardPage(area, "Weitere Angaben");
  buildGuestPage(guestPage, alias);
  buildMorePage(morePage, alias);
  std::static_pointer_cast<gui::TabPage>(gui::requireControl(guestPage))
      ->maximize();  // the first page in front
  dbf::selectAlias(alias);
  const Value fields = fw::XP_CHILD(dlg, "HAT_VAR");
  for (const Value& field : fields.elements())
    card->opened.emplace_back(field, dbf::current().get(tableField(field)));
  // F1: the help of the page in front.
  fw::XHELP(dlg, kHelpCard);
  const Value pageHelp(core::Callback([](const std::vector<Value>& a) {
    const Value front = fw::XP_CHILD(a.size() > 2 ? a[2] : Value(), "ACTTAB");
    gui::Control::Ref page = front.size() > 0 ? gui::asControl(front[1]) : nullptr;
    showHelpTopic(page && page->caption() == "Weitere Angaben" ? kHelpCardMore : kHelpCard);
    return Value();
  }));
  for (const gui::Control::Ref& c : {gui::requireControl(dlg), area}) c->set("helpRequest", pageHelp);
  fw::XP_FOCUS(fw::XP_GETOBJECT(dlg, alias + "->NAME"));
  runWindow(dlg);
  *dialogRef = Value();
  dbf::selectAlias(alias);
  dbf::closeArea();
  dbf::select(previous);
  showStatus(*saved ? "Gast gesichert" : "Gast nicht ge\xE4ndert");
  return *saved;
}

}  // namespace sample
