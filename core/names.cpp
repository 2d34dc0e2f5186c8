/*
 * Resolves a name, "ALIAS->FIELD" or plain "NAME", first through the installed field-access
 * callbacks and then, for plain names only, through the program-wide variables. Each call parses
 * the name and copies the callbacks under the mutex, then calls them unlocked. A setFieldAccess
 * running at the same time therefore leaves a call in progress with the callbacks it started with.
 * The read-side functions share lookUp, and writeName keeps the same order.
 */
#include "core/names.h"

#include <mutex>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"

namespace core {

namespace {

std::mutex accessMutex;
FieldAccess installed;

FieldAccess fieldAccess() {
  std::lock_guard lock(accessMutex);
  return installed;
}

struct Parsed {
  std::string alias;  // "" = no alias given
  std::string field;
  bool qualified = false;
};

Parsed parse(std::string_view name) {
  std::string n = alltrim(name);
  auto arrow = n.find("->");
  if (arrow == std::string::npos) return {"", n, false};
  // Splits at the first "->" and trims both sides, so "GAST -> NAME" gives alias "GAST" and field
  // "NAME".
  return {alltrim(n.substr(0, arrow)), alltrim(n.substr(arrow + 2)), true};
}

std::optional<Value> lookUp(std::string_view name) {
  Parsed p = parse(name);
  FieldAccess access = fieldAccess();
  if (p.qualified) {
    if (!access.read || p.alias.empty()) return std::nullopt;
    return access.read(p.alias, p.field);
  }
  if (p.field.empty()) return std::nullopt;
  // A field of the current work area is tried before a variable, so it hides a variable of the
  // same name.
  if (access.read) {
    if (auto v = access.read("", p.field)) return v;
  }
  if (globals().exists(p.field)) return globals().get(p.field);
  return std::nullopt;
}

[[noreturn]] void undefined(std::string_view name) {
  throw RuntimeFailure("undefined name: " + std::string(name));
}

}  // namespace

void setFieldAccess(FieldAccess access) {
  std::lock_guard lock(accessMutex);
  installed = std::move(access);
}

Value readName(std::string_view name) {
  auto v = lookUp(name);
  if (!v) undefined(name);
  return *v;
}

void writeName(std::string_view name, const Value& v) {
  Parsed p = parse(name);
  FieldAccess access = fieldAccess();
  if (p.qualified) {
    if (access.write && !p.alias.empty() && access.write(p.alias, p.field, v)) return;
    undefined(name);
  }
  if (p.field.empty()) undefined(name);
  if (access.write && access.write("", p.field, v)) return;
  // Only an existing variable is overwritten; an unknown name raises instead of creating one.
  if (globals().exists(p.field)) {
    globals().set(p.field, v);
    return;
  }
  undefined(name);
}

std::string typeOfName(std::string_view name) {
  auto v = lookUp(name);
  return v ? v->typeLetter() : "U";
}

bool nameExists(std::string_view name) {
  return lookUp(name).has_value();
}

}  // namespace core
