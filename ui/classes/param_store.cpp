#include "ui/classes/param_store.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/names.h"
#include "core/object.h"
#include "core/text.h"
#include "data/open.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"

namespace ui::classes {

namespace dbf = platform::dbf;
using core::Value;

namespace {

std::function<void(const std::string&)>& claimStepHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void claimStep(const std::string& step) {
  if (claimStepHook()) claimStepHook()(step);
}

std::string textMember(const Value& cargo, std::string_view name) {
  const Value v = core::memberOf(cargo, name);
  return v.isText() ? v.text() : std::string();
}

// The claim area is open under its alias.
bool claimOpen(const std::string& alias) {
  return !alias.empty() && dbf::areaOf(alias) != 0;
}

void closeAlias(const std::string& alias) {
  dbf::selectAlias(alias);
  dbf::closeArea();
  dbf::select(1);
}

// The settings table's own area for XINI_GET / XINI_UPD: its catalogue area "ini", opened
// there when it is not open yet.
dbf::Table& settingsTable() {
  if (!dbf::selectAlias("INI")) data::XOPEN1("INI");
  return dbf::current();
}

// The row of exactly this name. The index finds the first row whose name begins with the key,
// so "ENQ_ABC" lands on "ENQ_ABCD" when there is no row of its own: the row found is checked.
bool seekName(dbf::Table& table, const std::string& name) {
  const std::string wanted = core::upper(core::rtrim(name));
  const auto isTheRow = [&] {
    const Value f = table.get("FNAME");
    return f.isText() && core::upper(core::rtrim(f.text())) == wanted;
  };
  if (table.order() > 0)
    return (table.seek(Value(wanted)) && isTheRow()) || (table.seek(Value(name)) && isTheRow());
  return table.locate(isTheRow);
}

std::string storedText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return core::toDisplayText(v);
  if (v.isLogical()) return v.logical() ? ".T." : ".F.";
  if (v.isDate()) return core::dateText(v.date());
  return "";
}

}  // namespace

bool Par_Enq(const Value& cargo, const std::string& id) {
  if (!core::isBlank(id)) core::setMember(cargo, "cPar_QID", id);
  const std::string qid = textMember(cargo, "cPar_QID");
  if (core::isBlank(qid)) return false;
  const std::string key = "ENQ_" + core::upper(core::alltrim(qid));
  // A claim made before is given up first: its area would otherwise stay open, holding the
  // marker lock at every station until the program ends.
  if (const std::string earlier = textMember(cargo, "cEnq_WA"); claimOpen(earlier)) closeAlias(earlier);
  core::setMember(cargo, "cEnq_WA", Value());
  const std::string alias = data::XOPEN1("INI", 0);
  if (alias.empty()) return false;
  core::setMember(cargo, "cEnq_WA", alias);
  dbf::Table& table = dbf::current();
  if (seekName(table, key)) return table.lockRecord();
  claimStep("missing");
  // Two stations may find a new set's marker row missing at once. They add it one after the
  // other, and the adder claims its row before giving up the turn: the later one finds that
  // row and is refused. Each adding a row of its own would give both a claim.
  const auto turn = table.takeAddTurn();
  if (!seekName(table, key)) {
    table.append();
    table.put("FNAME", Value(key));
    table.commit();
    table.unlockAll();
    claimStep("appended");
  }
  return table.lockRecord();
}

bool Par_Deq(const Value& cargo) {
  const std::string alias = textMember(cargo, "cEnq_WA");
  if (core::isBlank(textMember(cargo, "cPar_QID")) || alias.empty()) return false;
  if (!claimOpen(alias)) return false;
  closeAlias(alias);
  core::setMember(cargo, "cEnq_WA", Value());
  return true;
}

bool Par_Read(const Value& cargo) {
  const Value names = core::memberOf(cargo, "aPar_Nam");
  if (!names.isArray() || names.size() == 0) return false;
  for (const Value& name : names.elements())
    if (name.isText()) XINI_GET(name.text());
  return true;
}

bool Par_Upd(const Value& cargo) {
  const Value names = core::memberOf(cargo, "aPar_Nam");
  if (!names.isArray() || names.size() == 0) return false;
  for (const Value& name : names.elements())
    if (name.isText()) XINI_UPD(name.text());
  if (dbf::selectAlias("ini")) dbf::current().commit();
  return true;
}

void setClaimStepHook(std::function<void(const std::string& step)> hook) {
  claimStepHook() = std::move(hook);
}

void XINI_GET(const std::string& name) {
  dbf::Table& table = settingsTable();
  if (!seekName(table, name)) return;
  const std::string stored = core::rtrim(table.get("DATA").textOr(""));
  const Value now = core::nameExists(name) ? core::readName(name) : Value();
  Value v(stored);
  if (now.isNumber()) v = Value(core::val(stored));
  if (now.isLogical()) v = Value(stored == ".T.");
  if (now.isDate()) v = Value(core::Date::fromText(stored));
  core::writeName(name, v);
}

void XINI_UPD(const std::string& name) {
  dbf::Table& table = settingsTable();
  const Value v = core::nameExists(name) ? core::readName(name) : Value();
  if (!seekName(table, name)) {
    table.append();
    table.put("FNAME", Value(core::upper(name)));
  } else if (!table.lockRecord()) {
    return;  // another station writes the row now; its value stands
  }
  table.put("DATA", Value(storedText(v)));
  table.commit();
  table.unlockRecord(table.recNo());
}

}  // namespace ui::classes
