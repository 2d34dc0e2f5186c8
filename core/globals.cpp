/*
 * Implements one lazily built table of named values behind one mutex. Every member holds the lock
 * for its whole body, so the batch calls read or write several names as one step.
 */
#include "core/globals.h"

#include "core/failure.h"
#include "core/text.h"

namespace core {

Globals& Globals::instance() {
  static Globals g;
  return g;
}

void Globals::declare(std::string_view name, Value initial) {
  std::lock_guard lock(mutex_);
  // Same effect as set: an existing entry is overwritten.
  vars_[upper(name)] = std::move(initial);
}

bool Globals::exists(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return vars_.count(upper(name)) > 0;
}

Value Globals::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = vars_.find(upper(name));
  // Unlike getOr, a missing name is an error rather than a default.
  if (it == vars_.end()) throw RuntimeFailure("variable does not exist: " + std::string(name));
  return it->second;
}

Value Globals::getOr(std::string_view name, Value dflt) const {
  std::lock_guard lock(mutex_);
  auto it = vars_.find(upper(name));
  return it == vars_.end() ? dflt : it->second;
}

void Globals::set(std::string_view name, Value v) {
  std::lock_guard lock(mutex_);
  vars_[upper(name)] = std::move(v);
}

void Globals::setTogether(std::initializer_list<std::pair<std::string_view, Value>> vars) {
  std::lock_guard lock(mutex_);
  // Copies v, since elements of an initializer_list are const and cannot be moved from.
  for (const auto& [name, v] : vars) vars_[upper(name)] = v;
}

std::vector<Value> Globals::getTogether(std::initializer_list<std::string_view> names,
                                        const Value& dflt) const {
  std::lock_guard lock(mutex_);
  std::vector<Value> out;
  for (auto name : names) {
    auto it = vars_.find(upper(name));
    // One result per name, in the given order, with dflt for each missing one.
    out.push_back(it == vars_.end() ? dflt : it->second);
  }
  return out;
}

void Globals::clear() {
  std::lock_guard lock(mutex_);
  vars_.clear();
}

}  // namespace core
