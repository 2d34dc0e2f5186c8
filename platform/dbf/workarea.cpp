/*
 * Keeps, for each program thread, a registry of numbered work areas, each owning one open Table
 * and its alias, plus the current area number and the thread's settings. `use` resolves a name to
 * a host file, frees the target area, picks an alias and opens the table there; `select`,
 * `selectAlias` and `current()` move and read the current area, and the close functions release
 * tables. Filter and locate conditions are wrapped so they run with their own area current.
 */
#include "platform/dbf/workarea.h"

#include <functional>
#include <map>
#include <memory>

#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/fs.h"

namespace platform::dbf {

namespace {

struct Area {
  std::unique_ptr<Table> table;
  std::string alias;
};

// Work areas belong to the program thread, as in the xBase runtimes.
struct Registry {
  std::map<int, Area> areas;
  // Starts at 1 and may name an area that holds no table; `current()` raises in that case.
  int current = 1;
  Settings settings;

  // Walks the map's ascending keys and returns the first gap, e.g. areas {1, 2, 4} give 3 and an
  // empty map gives 1.
  int lowestFree() const {
    int n = 1;
    for (const auto& [number, area] : areas) {
      if (number != n) break;
      ++n;
    }
    return n;
  }
};

// thread_local, so areas opened on one thread are invisible to every other thread.
Registry& registry() {
  thread_local Registry r;
  return r;
}

// Drops everything from the last dot of the file name, e.g. "user.dbf" gives "user"; a name
// without a dot is kept whole.
std::string stemOf(const std::string& winPath) {
  std::string file = platform::fs::fileName(winPath);
  auto dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

std::filesystem::path hostPath(const std::string& name, const char* defaultExtension) {
  if (core::isBlank(name)) throw core::RuntimeFailure("kein Dateiname angegeben");
  std::string win = platform::fs::absolute(name);
  // The extension is added only when the file name has no dot at all, so "user." keeps its empty
  // extension.
  if (platform::fs::fileName(win).find('.') == std::string::npos) win += defaultExtension;
  auto host = platform::fs::toHost(win);
  if (!host) throw core::RuntimeFailure("Pfad nicht gefunden: " + win);
  return *host;
}

int use(const std::string& name, int area, const UseOptions& options) {
  Registry& r = registry();
  // kCurrentArea is resolved before the negative check, since its value -1 would otherwise be
  // refused.
  if (area == kCurrentArea) area = r.current;
  if (area < 0) throw core::RuntimeFailure("Arbeitsbereich " + std::to_string(area) + " existiert nicht");
  if (area == 0) area = r.lowestFree();
  // Closing first frees the old table's alias, so reopening the same table in the same area keeps
  // its plain alias.
  closeArea(area);
  // Selected before opening: if the Table constructor throws, the area stays current and empty.
  r.current = area;
  std::string alias = options.alias.empty() ? stemOf(platform::fs::absolute(name)) : options.alias;
  // E.g. "user" open in area 1 and use("user", 0) opens it again in area 2 as "user_2".
  if (int other = areaOf(alias); other != 0) {
    if (!options.alias.empty()) throw core::RuntimeFailure("Alias schon vergeben: " + alias);
    alias += '_';
    alias += std::to_string(area);
  }
  OpenOptions open{options.exclusive, options.readOnly, &r.settings, options.safeWrites};
  auto table = std::make_unique<Table>(hostPath(name, ".dbf"), open);
  r.areas[area] = Area{std::move(table), alias};
  return area;
}

void closeArea() {
  closeArea(registry().current);
}

void closeArea(int area) {
  Registry& r = registry();
  auto it = r.areas.find(area);
  if (it == r.areas.end()) return;
  // Moved out and erased before closing, so a close that throws still leaves the area free.
  std::unique_ptr<Table> table = std::move(it->second.table);
  r.areas.erase(it);
  table->close();  // errors reach the caller; the area is free either way
}

void closeAll() {
  Registry& r = registry();
  // Numbers are copied first because each closeArea erases from the map; later areas are still
  // closed after a failure, and the first message is raised at the end.
  std::vector<int> numbers = usedAreas();
  std::string firstError;
  for (int n : numbers) {
    try {
      closeArea(n);
    } catch (const core::RuntimeFailure& e) {
      if (firstError.empty()) firstError = e.what();
    }
  }
  r.current = 1;
  if (!firstError.empty()) throw core::RuntimeFailure(firstError);
}

void select(int area) {
  Registry& r = registry();
  if (area < 0) throw core::RuntimeFailure("Arbeitsbereich " + std::to_string(area) + " existiert nicht");
  // The area need not hold a table; only negative numbers raise.
  r.current = area == 0 ? r.lowestFree() : area;
}

bool selectAlias(const std::string& alias) {
  int n = areaOf(alias);
  if (n == 0) return false;
  registry().current = n;
  return true;
}

int selected() {
  return registry().current;
}

std::string aliasOf(int area) {
  const Registry& r = registry();
  auto it = r.areas.find(area);
  return it == r.areas.end() ? std::string() : it->second.alias;
}

std::string alias() {
  return aliasOf(registry().current);
}

int areaOf(const std::string& alias) {
  // The asked alias is trimmed and uppercased, stored ones only uppercased; a blank alias finds
  // nothing.
  const std::string want = core::upper(core::alltrim(alias));
  if (want.empty()) return 0;
  for (const auto& [number, area] : registry().areas)
    if (core::upper(area.alias) == want) return number;
  return 0;
}

bool used() {
  return used(registry().current);
}

bool used(int area) {
  return registry().areas.count(area) != 0;
}

Table* tableIn(int area) {
  Registry& r = registry();
  auto it = r.areas.find(area);
  return it == r.areas.end() ? nullptr : it->second.table.get();
}

Table& current() {
  Table* t = tableIn(registry().current);
  if (t == nullptr)
    throw core::RuntimeFailure("Arbeitsbereich " + std::to_string(registry().current) + " ist nicht belegt");
  return *t;
}

std::vector<int> usedAreas() {
  std::vector<int> out;
  for (const auto& [number, area] : registry().areas) out.push_back(number);
  return out;
}

Settings& settings() {
  return registry().settings;
}

namespace {

std::function<bool()> inOwnArea(int area, std::function<bool()> condition) {
  return [area, condition = std::move(condition)] {
    Registry& r = registry();
    const int previous = r.current;
    r.current = area;
    // The destructor puts the previous area back even when the condition throws.
    struct Restore {
      Registry& r;
      int previous;
      ~Restore() { r.current = previous; }
    } restore{r, previous};
    return condition();
  };
}

}  // namespace

void setFilter(std::function<bool()> condition) {
  // An empty condition is passed on unwrapped, since the wrapper would never be empty and so never
  // clear the filter.
  if (!condition) return current().setFilter(std::function<bool()>{});
  // The area is captured when the filter is set, not when the table later moves.
  current().setFilter(inOwnArea(selected(), std::move(condition)));
}

bool locate(std::function<bool()> condition, bool fromCurrent) {
  return current().locate(inOwnArea(selected(), std::move(condition)), fromCurrent);
}

void orderListAdd(const std::string& indexName) {
  current().orderListAdd(hostPath(indexName, ".ntx"));
}

void createIndex(const std::string& indexName, const std::string& keyExpression, bool unique,
                 bool descending) {
  current().createIndex(hostPath(indexName, ".ntx"), keyExpression, unique, descending);
}

void createTable(const std::string& name, const std::vector<FieldInfo>& fields) {
  Table::create(hostPath(name, ".dbf"), fields);
}

}  // namespace platform::dbf
