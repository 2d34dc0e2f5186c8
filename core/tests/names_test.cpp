// Names resolved to variables (fields of tables are resolved in the table layer's tests), the
// table of functions by name, and the framework's variables.
#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/framework_globals.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/names.h"

namespace {

// Each test starts and ends with no variables. TearDown also removes any installed field access,
// so no callbacks carry over into another test.
class Names : public ::testing::Test {
 protected:
  void SetUp() override { core::globals().clear(); }
  void TearDown() override {
    core::globals().clear();
    core::setFieldAccess({});
  }
};

TEST_F(Names, VariablesAreReadAndWrittenWithoutRegardToCase) {
  core::globals().declare("cName", "Meier");
  EXPECT_EQ(core::readName("CNAME").text(), "Meier");
  // Blanks around the name are trimmed before the lookup.
  EXPECT_EQ(core::typeOfName(" cname "), "C");
  // Writing a number over a text variable changes its type too.
  core::writeName("cname", 12);
  EXPECT_EQ(core::globals().get("cName").number(), 12);
  EXPECT_EQ(core::typeOfName("cName"), "N");
}

TEST_F(Names, ANameThatDenotesNothing) {
  EXPECT_EQ(core::typeOfName("nNirgends"), "U");
  EXPECT_EQ(core::typeOfName(""), "U");
  EXPECT_EQ(core::typeOfName("GAST->NAME"), "U");  // no table layer installed
  EXPECT_FALSE(core::nameExists("nNirgends"));
  EXPECT_THROW(core::readName("nNirgends"), core::RuntimeFailure);
  EXPECT_THROW(core::writeName("nNirgends", 1), core::RuntimeFailure);
  // Because writeName raises rather than declaring, the failed write above leaves no variable
  // behind.
  EXPECT_FALSE(core::globals().exists("nNirgends"));  // a typing error creates no variable
}

TEST_F(Names, AFieldOfTheCurrentAreaHidesAVariableOfTheSameName) {
  core::globals().declare("NAME", "variable");
  core::Value field = "field";
  // The callbacks capture the local field by reference, so they must not be called after this
  // test; TearDown uninstalls them. They compare alias and field exactly, so the names below are
  // written in upper case.
  core::setFieldAccess({[&](std::string_view alias, std::string_view f) -> std::optional<core::Value> {
                          if ((alias.empty() || alias == "GAST") && f == "NAME") return field;
                          return std::nullopt;
                        },
                        [&](std::string_view alias, std::string_view f, const core::Value& v) {
                          if ((alias.empty() || alias == "GAST") && f == "NAME") {
                            field = v;
                            return true;
                          }
                          return false;
                        }});
  EXPECT_EQ(core::readName("NAME").text(), "field");
  EXPECT_EQ(core::readName("GAST->NAME").text(), "field");
  // The blanks around "->" are trimmed, so the callback sees alias "GAST" and field "NAME".
  core::writeName("GAST -> NAME", "new");
  EXPECT_EQ(field.text(), "new");
  // The field took the write, and the variable of the same name kept its value.
  EXPECT_EQ(core::globals().get("NAME").text(), "variable");
  EXPECT_EQ(core::typeOfName("OTHER->NAME"), "U");  // a qualified name never falls back
}

// This is not a fixture test, so it unregisters its function itself at the end.
TEST(FunctionTable, FunctionsAreFoundByName) {
  core::registerFunction("Druck_Gast", [](const std::vector<core::Value>& args) {
    return core::Value("printed " + args.at(0).text());
  });
  // Lookup ignores case: the function is registered as "Druck_Gast", found as "DRUCK_GAST" and
  // called as "druck_gast".
  EXPECT_TRUE(core::findFunction("DRUCK_GAST").isCallback());
  EXPECT_EQ(core::callFunction("druck_gast", {core::Value("Meier")}).text(), "printed Meier");
  EXPECT_TRUE(core::findFunction("Druck_Zimmer").isNil());
  // An unknown function gives NIL from findFunction but raises when it is called.
  EXPECT_THROW(core::callFunction("Druck_Zimmer"), core::RuntimeFailure);
  core::unregisterFunction("Druck_Gast");
  EXPECT_TRUE(core::findFunction("Druck_Gast").isNil());
}

TEST_F(Names, TheFrameworkVariablesHaveTheirStartValues) {
  core::declareFrameworkGlobals({"C:\\ZOV\\DATEN\\", true});
  auto& g = core::globals();
  EXPECT_TRUE(g.get("yDate0").isDate());
  EXPECT_TRUE(g.get("yDate0").date().empty());
  EXPECT_TRUE(g.get("yFocus").isNil());
  EXPECT_TRUE(g.get("yFixKey").isArray());
  EXPECT_EQ(g.get("yFixKey").size(), 0u);
  EXPECT_TRUE(g.get("oStatus").isNil());
  EXPECT_TRUE(g.get("oHelp").isNil());
  EXPECT_EQ(g.get("yTmBusy").number(), 0);
  EXPECT_EQ(g.get("yBusy").number(), 0);
  EXPECT_TRUE(g.get("p2HTTPlog").logical());
  // The trailing backslash of the directory is dropped before the value is stored.
  EXPECT_EQ(g.get("yDir_Sv").text(), "C:\\ZOV\\DATEN");
  // A second call sets the variables again, overwriting the earlier directory and flag.
  core::declareFrameworkGlobals({"C:\\", false});
  EXPECT_EQ(g.get("yDir_Sv").text(), "C:");
  EXPECT_FALSE(g.get("p2HTTPlog").logical());
}

}  // namespace
