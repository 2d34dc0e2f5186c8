// Choosing the installation when the updater does not sit inside one: the real dialogs,
// driven by pressing their buttons, with installations on the temporary drives.
#include <gtest/gtest.h>

#include <thread>
#include "app/tests/update_fixture.h"

#include "platform/gui/browse.h"

using namespace core::literals;
using namespace e2e;
namespace gui = platform::gui;

namespace {

// The nothing-found, confirmation and list dialogs all carry this title, so dialogWith tells them
// apart only by a caption inside the window.
const std::string kTitle = "Update einer früheren ZOV-Version"_w;

// The open selection dialog once it shows a control with that caption.
gui::Control::Ref dialogWith(const std::string& caption) {
  gui::Control::Ref found;
  // Each poll waits up to 200 ms for a window with the title and accepts it only when it is
  // visible and shows the caption. A dialog that is still closing, or one of the other selection
  // dialogs, keeps the poll going. If waitUntil gives up, a null Ref is returned, so every caller
  // asserts on it.
  gt::waitUntil([&] {
    auto window = gt::waitForWindow(kTitle, std::chrono::milliseconds(200));
    if (window && window->isVisible() && gt::findByCaption(window, caption)) found = window;
    return found != nullptr;
  });
  return found;
}

void press(const gui::Control::Ref& dialog, const std::string& caption) {
  auto button = gt::findByCaption(dialog, caption);
  // A failing ASSERT in a void helper leaves only this helper, and the test goes on. The streamed
  // caption names the missing button.
  ASSERT_TRUE(button) << caption;
  gt::click(button);
}

// The values of the read-only lines of the confirmation dialog, top to bottom.
std::vector<std::string> infoValues(const gui::Control::Ref& dialog) {
  std::vector<std::string> values;
  // The tests compare the result against a fixed order, so they rely on findAll yielding the
  // read-only lines as the dialog lays them out.
  for (const auto& c :
       gt::findAll(dialog, [](const auto& c) { return c->kind() == gui::Kind::SingleLineEdit; }))
    values.push_back(core::toDisplayText(c->value()));
  return values;
}

class Selection : public UpdateRun {
 public:
  void SetUp() override {
    UpdateRun::SetUp();
    // Every test here has the default offer on the server, so each confirmation dialog can show
    // the offered 4.3G.
    publish(Offer{});
    // The updater lives outside any installation.
    platform::fs::setProgramPath("G:\\Werkzeug\\zovupd.exe");
  }
  // Moves the fixture's installation out of the usual places.
  void moveInstallation(const std::string& hostDrive, const std::string& folder) {
    // Only the first character of hostDrive is used, so "E" becomes drive 'E'. The host folder of
    // that drive is created first, because rename needs an existing parent.
    stdfs::create_directories(drives.host(hostDrive[0]));
    stdfs::rename(install(), drives.host(hostDrive[0]) / folder);
  }
};

TEST_F(Selection, NothingFoundThenASearchByHandThatMissesAndOneThatFinds) {
  moveInstallation("E", "Hotel");
  writeHostFile(drives.host('E') / "Leer" / "ini.dbf", "not a table");
  // ini.dbf and zov.exe are present but gast.dbf is not, so choosing this folder leads to the
  // "Erneut suchen ?" box and not to the confirmation dialog.
  writeHostFile(drives.host('E') / "Leer" / "zov.exe", "x");  // no gast.dbf: no installation
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto a = dialogWith("Selbst suchen");
  ASSERT_TRUE(a);
  EXPECT_TRUE(gt::findByCaption(a, "Die ZOV-Daten konnten in den üblichen Verzeichnissen"_w));
  // These are the size of the long form of the nothing-found dialog, the one that carries the
  // explanation text.
  EXPECT_EQ(a->size().width, 430);
  EXPECT_EQ(a->size().height, 215);
  auto main = gui::asControl(core::globals().get("oDlg"));
  EXPECT_FALSE(main->isVisible()) << "the main window is hidden while a selection dialog is open";
  press(a, "Selbst suchen");

  // Two passes through hint, file dialog and choice. The first pick, E:\Leer, has no ZOV data, so
  // it asks "Erneut suchen ?" and Ja starts the second pass. The second pick is readme.txt, not
  // INI.DBF, in E:\Hotel, and it still leads to the confirmation dialog.
  for (const char* pick : {"E:\\Leer\\zov.exe", "E:\\Hotel\\readme.txt"}) {
    auto hint = gt::waitForBox();
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->text,
              "Bitte wählen Sie im nachfolgendem Fenster das richtige Verzeichnis aus\r\nund machen Sie "
              "einen Doppelklick auf die Datei INI.DBF."_w);
    gt::pressBoxButton("OK");
    auto title = gt::waitForFileDialog();
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(*title, "Bitte ZOV-Verzeichnis suchen und dann \"INI.DBF\" doppelklicken");
    ASSERT_TRUE(gt::chooseInFileDialog(drives.host(pick).string()));
    // Only the miss in E:\Leer is followed by the question box. The hit in E:\Hotel goes straight
    // on to dialog B.
    if (std::string(pick) == "E:\\Leer\\zov.exe") {
      auto again = gt::waitForBox();
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(again->title, "Erneut suchen ?");
      EXPECT_EQ(
          again->text,
          "In dem ausgewählten Verzeichnis befinden sich keine ZOV-Daten\r\n\r\nMöchten Sie erneut suchen ?"_w);
      gt::pressBoxButton("Ja");
    }
  }

  auto b = dialogWith("Weiter");
  ASSERT_TRUE(b);
  // The five lines are the chosen directory, the installed version, the first name, the last logon
  // and the offered version.
  EXPECT_EQ(infoValues(b),
            (std::vector<std::string>{"E:\\Hotel\\", "4.3F", "Hotel Alpenhof", "01.12.2026", "4.3G"}));
  press(b, "Weiter");
  gt::Outcome outcome = run.wait();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_TRUE(main->isVisible()) << "the main window comes back";
  EXPECT_EQ(readHostFile(drives.host('E') / "Hotel" / "readme.txt"), "new readme\r\n");
}

TEST_F(Selection, TwoInstallationsAreListedInSearchOrderAndTheSecondIsChosen) {
  testing_support::InstallationLayout second;
  second.dir = "D:\\Programme\\ZOV\\";
  second.name1 = "Pension Sonne";
  // An empty second name still lets the installation be listed. The row shows only the first name.
  second.name2 = "";
  second.lastLogon = "24.12.2025";
  testing_support::writeInstallation(second);
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto c = dialogWith("Markiertes Verzeichnis auswählen"_w);
  ASSERT_TRUE(c);
  EXPECT_TRUE(
      gt::findByCaption(c, "Bitte wählen Sie aus, bei welchem der Update durchgeführt werden soll."_w));
  auto lists = gt::findAll(c, [](const auto& x) { return x->kind() == gui::Kind::Browse; });
  ASSERT_EQ(lists.size(), 1u);
  auto list = std::dynamic_pointer_cast<gui::Browse>(lists[0]);
  auto rows = list->shownRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"C:\\ZOV\\", "4.3F", "Hotel Alpenhof", "01.12.2026"}));
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"D:\\Programme\\ZOV\\", "4.3F", "Pension Sonne", "24.12.2025"}));
  // markRow counts from 1, so row 2 is rows[1], the installation on D:.
  gt::markRow(list, 2);
  press(c, "Markiertes Verzeichnis auswählen"_w);

  auto b = dialogWith("Weiter");
  ASSERT_TRUE(b);
  EXPECT_EQ(infoValues(b), (std::vector<std::string>{"D:\\Programme\\ZOV\\", "4.3F", "Pension Sonne",
                                                     "24.12.2025", "4.3G"}));
  press(b, "Weiter");
  gt::Outcome outcome = run.wait();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(drives.host("D:\\Programme\\ZOV\\readme.txt")), "new readme\r\n");
  // Only the marked installation is updated; the fixture's installation in C:\ZOV keeps its old
  // readme.
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n") << "the other installation is left alone";
}

TEST_F(Selection, EndingInADialogChangesNothing) {
  struct Case {
    const char* name;
    bool moveAway;  // no installation in the usual places: dialog A, else B
    bool closeButton;
  };
  for (const Case& c : {Case{"Beenden in A", true, false}, Case{"close button of B", false, true},
                        Case{"Beenden in B", false, false}}) {
    SCOPED_TRACE(c.name);
    // The box count is process-wide, so only the difference over this run is checked.
    const int boxesBefore = gt::boxesShown();
    if (c.moveAway && stdfs::exists(install())) moveInstallation("E", "Hotel");
    if (!c.moveAway && !stdfs::exists(install())) stdfs::rename(drives.host('E') / "Hotel", install());
    gt::MainRun run([] {
      app::APPSYS();
      app::MAIN();
    });
    auto dialog = dialogWith(c.moveAway ? "Selbst suchen" : "Weiter");
    ASSERT_TRUE(dialog);
    if (c.closeButton) {
      gt::closeWindow(dialog);
    } else {
      press(dialog, "Beenden");
    }
    gt::Outcome outcome = run.wait();
    EXPECT_EQ(outcome.how, gt::Outcome::How::Ended);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(gt::boxesShown() - boxesBefore, 0) << "no box on the way out";
    gt::resetProgram();
  }
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n");
  // The folder must not be empty, or the loop below would check nothing.
  EXPECT_TRUE(stdfs::directory_iterator(install()) != stdfs::directory_iterator());
  for (const auto& entry : stdfs::directory_iterator(install()))
    EXPECT_FALSE(core::startsWith(entry.path().filename().string(), "ZOV_SICH")) << "no backup was made";
}

TEST_F(Selection, LeavingTheFileDialogWithoutAChoiceEndsWithAMessage) {
  moveInstallation("E", "Hotel");
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto a = dialogWith("Selbst suchen");
  ASSERT_TRUE(a);
  press(a, "Selbst suchen");
  ASSERT_TRUE(gt::waitForBox().has_value());
  gt::pressBoxButton("OK");
  ASSERT_TRUE(gt::waitForFileDialog().has_value());
  // Cancelling the file dialog is the missing choice that ends the run with "Abbruch".
  gt::cancelFileDialog();
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_TRUE(
      core::startsWith(box->text, "Sie haben keine Auswahl vorgenommen\r\n\r\nDer Update muss abgebrochen"));
  gt::pressBoxButton("OK");
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
}

TEST_F(Selection, ADoubleClickOnSelbstSuchenSearchesOnce) {
  moveInstallation("E", "Hotel");
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto a = dialogWith("Selbst suchen");
  ASSERT_TRUE(a);
  const int boxesBefore = gt::boxesShown();
  gt::doubleClick(gt::findByCaption(a, "Selbst suchen"));
  ASSERT_TRUE(gt::waitForBox().has_value());
  gt::pressBoxButton("OK");
  ASSERT_TRUE(gt::waitForFileDialog().has_value());
  ASSERT_TRUE(gt::chooseInFileDialog(drives.host("E:\\Hotel\\ini.dbf").string()));
  auto b = dialogWith("Weiter");
  ASSERT_TRUE(b);
  // The second click belonged to the dialog that is gone: no second hint, no second file dialog.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(gt::openBox().has_value());
  EXPECT_FALSE(gt::waitForFileDialog(std::chrono::milliseconds(10)).has_value());
  // Exactly one box was shown: the hint before the single file dialog.
  EXPECT_EQ(gt::boxesShown() - boxesBefore, 1);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(infoValues(b).at(0), "E:\\Hotel\\");
  press(b, "Weiter");
  gt::Outcome outcome = run.wait();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
}

TEST_F(Selection, WhileTheHintIsOpenTheDialogBehindItTakesNoClick) {
  moveInstallation("E", "Hotel");
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto a = dialogWith("Selbst suchen");
  ASSERT_TRUE(a);
  press(a, "Selbst suchen");
  auto hint = gt::waitForBox();
  ASSERT_TRUE(hint.has_value());
  // The hint is owned by the selection dialog yet titled like the main window.
  EXPECT_EQ(hint->ownerTitle, kTitle) << "the hint stands over the selection dialog";
  EXPECT_EQ(hint->title, "Neue ZOV-Version einspielen") << "no title of its own: the main window's";
  // This click comes while the hint box is open. The run must still be alive 300 ms later, and it
  // ends only through the cancelled file dialog.
  press(a, "Beenden");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(run.running()) << "Beenden behind the box did nothing";
  gt::pressBoxButton("OK");
  ASSERT_TRUE(gt::waitForFileDialog().has_value());
  gt::cancelFileDialog();
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(core::startsWith(box->text, "Sie haben keine Auswahl vorgenommen")) << box->text;
  gt::pressBoxButton("OK");
  gt::Outcome outcome = run.wait();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended);
  EXPECT_EQ(outcome.exitCode, 1) << "ended by the missing choice, not by the click behind the box";
}

TEST_F(Selection, TabLeavesTheListForTheButtons) {
  // A second installation, with the default layout but on D:\ZOV, makes two candidates, so the
  // list dialog opens instead of dialog B.
  testing_support::writeInstallation([] {
    testing_support::InstallationLayout second;
    second.dir = "D:\\ZOV\\";
    return second;
  }());
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto c = dialogWith("Markiertes Verzeichnis auswählen"_w);
  ASSERT_TRUE(c);
  auto list = gt::findAll(c, [](const auto& x) { return x->kind() == gui::Kind::Browse; }).at(0);
  struct Case {
    const char* name;
    bool backwards;
    std::string reaches;
  };
  for (const Case& k :
       {Case{"Tab", false, "Markiertes Verzeichnis auswählen"_w}, Case{"Shift+Tab", true, "Beenden"}}) {
    SCOPED_TRACE(k.name);
    // Marking row 1 puts the focus back into the list before each key press, so the second case
    // starts like the first.
    gt::markRow(list, 1);
    ASSERT_TRUE(gt::waitUntil([&] { return list->hasFocus(); }));
    gt::pressTab(list, k.backwards);
    ASSERT_TRUE(gt::waitUntil([&] { return !list->hasFocus(); })) << "the focus stayed in the list";
    auto focused = gui::focusedControl();
    ASSERT_TRUE(focused);
    EXPECT_EQ(gt::shownText(focused), k.reaches);
  }
  press(c, "Beenden");
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
}

TEST_F(Selection, AnderesVerzeichnisOpensTheShortFormOfTheNothingFoundDialog) {
  // The installation stays in C:\ZOV, so it is found and dialog B opens. "Anderes Verzeichnis"
  // then leads to the short form of dialog A.
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto b = dialogWith("Weiter");
  ASSERT_TRUE(b);
  press(b, "Anderes Verzeichnis");
  auto a = dialogWith("Selbst suchen");
  ASSERT_TRUE(a);
  const std::string question = "Bitte wählen Sie, wie Sie das passende Verzeichnis finden möchten:"_w;
  auto line = gt::findByCaption(a, question);
  ASSERT_TRUE(line);
  // In the short form the question sits at y 110, below two empty lines, because the two lines of
  // the nothing-found text checked next are left out.
  EXPECT_EQ(line->position().y, 110) << "below two empty lines";
  EXPECT_FALSE(gt::findByCaption(a, "Die ZOV-Daten konnten in den üblichen Verzeichnissen"_w));
  EXPECT_FALSE(gt::findByCaption(a, "nicht gefunden werden."));
  press(a, "Beenden");
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
}

}  // namespace
