// Index keys of every shape an expression gives: keys that are empty on a blank record,
// computed numbers with decimals, numbers and dates out of range, and the byte order of the
// keys. Each case creates the index over three records, opens it again and checks the order,
// or expects the engine's failure.
#include <gtest/gtest.h>

#include "core/failure.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/test_util.h"

using namespace platform::dbf;
using dbf_test::TempDir;

namespace {

struct Row {
  std::string id;
  double nr;
};

}  // namespace

TEST(IndexKeys, ExpressionsGiveKeysOrAClearFailure) {
  struct Case {
    const char* expression;
    std::vector<Row> rows;
    std::vector<std::uint32_t> order;  // records in key order; empty: creating the index fails
    const char* failure = "";          // part of the failure's text
  } cases[] = {
      {"TRIM(ID)", {{"", 0}, {"b", 0}, {"a", 0}}, {1, 3, 2}},
      {"ALLTRIM(ID)", {{"", 0}, {"  b", 0}, {"a", 0}}, {1, 3, 2}},
      {"LTRIM(ID)", {{"", 0}, {"  b", 0}, {" a", 0}}, {1, 3, 2}},
      {"SUBSTR(ID,20)", {{"c", 0}, {"b", 0}, {"a", 0}}, {1, 2, 3}},
      {"NR*2", {{"x", 1.40}, {"y", 1.25}, {"z", 1.30}}, {2, 3, 1}},
      {"NR/4", {{"x", 1.40}, {"y", 1.20}, {"z", 1.30}}, {2, 3, 1}},
      {"ID", {{"Zebra", 0}, {"\xC4pfel", 0}, {"Apfel", 0}}, {3, 1, 2}},  // raw bytes: Ä after Z
      {"NR*100000000000",
       {{"x", 1.5}, {"y", 2}, {"z", 3}},
       {},
       "Numerischer \xDC"
       "berlauf"},
      {"DTOS(D+10000000000000000000)", {{"x", 1}, {"y", 2}, {"z", 3}}, {}, "date"},
      {"DTOS(D+99999999999999999999)+ID", {{"x", 1}, {"y", 2}, {"z", 3}}, {}, "date"},
      {"DTOS(D-4000000)", {{"x", 1}, {"y", 2}, {"z", 3}}, {}, "date"},
      {"CHR(10000000000000000000)+ID", {{"x", 1}, {"y", 2}, {"z", 3}}, {}, "CHR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    TempDir dir;
    Table::create(dir / "t.dbf", {{"ID", 'C', 10, 0}, {"NR", 'N', 6, 2}, {"D", 'D', 8, 0}});
    {
      Table t(dir / "t.dbf", OpenOptions{true});
      for (const auto& r : c.rows) {
        t.append();
        t.put("ID", core::Value(r.id));
        t.put("NR", core::Value(r.nr));
        t.put("D", core::Value(core::Date::fromYmd(2024, 5, 6)));
      }
      t.commit();
      if (c.order.empty()) {
        try {
          t.createIndex(dir / "t.ntx", c.expression);
          ADD_FAILURE() << "no failure";
        } catch (const core::RuntimeFailure& e) {
          EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }
        continue;
      }
      t.createIndex(dir / "t.ntx", c.expression);
    }
    for (bool exclusive : {true, false}) {  // opened again, both ways
      Table t(dir / "t.dbf", OpenOptions{exclusive});
      ASSERT_NO_THROW(t.orderListAdd(dir / "t.ntx"));
      std::vector<std::uint32_t> order;
      for (t.goTop(); !t.eof(); t.skip(1)) order.push_back(t.recNo());
      EXPECT_EQ(order, c.order);
      for (std::uint32_t r = 1; r <= 3; ++r) {  // every key is found again
        t.goTo(r);
        ASSERT_TRUE(t.seek(t.keyValue())) << "record " << r;
      }
    }
  }
}

TEST(IndexKeys, AKeyThatDoesNotFitFailsTheWriteAndARepeatedWriteAddsNoEntryTwice) {
  TempDir dir;
  Table::create(dir / "t.dbf", {{"ID", 'C', 10, 0}, {"NR", 'N', 6, 2}});
  Table t(dir / "t.dbf", OpenOptions{true});
  dbf_test::addRows(t, {{"a", 1}, {"b", 2}});
  t.createIndex(dir / "id.ntx", "ID");
  t.createIndex(dir / "nr.ntx", "NR*100000000");  // ten digits before the point
  t.goTo(1);
  t.put("ID", core::Value("c"));
  t.put("NR", core::Value(999.99));
  EXPECT_THROW(t.commit(), core::RuntimeFailure);  // numeric overflow in the second index
  t.put("NR", core::Value(5));
  EXPECT_NO_THROW(t.commit());  // written again, with both indexes
  for (int order : {1, 2}) {
    t.setOrder(order);
    std::vector<std::uint32_t> seen;
    for (t.goTop(); !t.eof(); t.skip(1)) seen.push_back(t.recNo());
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 1})) << "order " << order;
  }
  EXPECT_FALSE(t.seek(core::Value(1e20)));  // a seek beyond every key finds nothing
  EXPECT_TRUE(t.eof());
  EXPECT_FALSE(t.seek(core::Value(-1e20), true));
  EXPECT_FALSE(t.eof());  // a soft seek below every key stops at the first
  EXPECT_EQ(t.recNo(), 2u);
}
