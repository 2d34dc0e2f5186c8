// The program's own icons: every number the framework names has a drawing of its own, each
// one different, shown by bitmap statics and push buttons at any size; other numbers show the
// placeholder.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <set>

#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;

namespace {

// The numbers of the button bar (100 to 161 where they have a text), the search button (131),
// the status line (150 to 152) and the spin buttons (164, 165).
const std::vector<int> kDrawn = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 121,
                                 122, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
                                 144, 145, 146, 147, 148, 149, 150, 151, 152, 160, 161, 164, 165};

class IconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = gui::Dialog::make();
    dialog->setCaption("Symbole");
    dialog->create({10, 10}, {600, 400});
    dir = std::filesystem::temp_directory_path() / ("zov_icons_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    t::resetProgram();
  }

  // What a control shows, as an image.
  QImage shown(const gui::Control::Ref& c, const std::string& name) {
    const std::string file = (dir / (name + ".png")).string();
    EXPECT_TRUE(t::savePng(c, file));
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  }
  gui::Control::Ref picture(int number, gui::Size size, gui::Point at = {10, 10}) {
    auto s = gui::Static::make(dialog);
    s->setType(gui::stype::kBitmap);
    s->setBitmapCaption(number);
    s->create(at, size);
    return s;
  }

  std::shared_ptr<gui::Dialog> dialog;
  std::filesystem::path dir;
};

// Pixels that are not the background of the corner.
int drawnPixels(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
  return n;
}

TEST_F(IconsTest, EveryNamedNumberHasADrawingOfItsOwnAndNoTwoAreAlike) {
  const QImage placeholder = shown(picture(120, {48, 48}), "120");
  std::map<int, QImage> images;
  for (int number : kDrawn) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(gui::hasOwnBitmap(number));
    auto p = picture(number, {48, 48});
    const QImage image = shown(p, std::to_string(number));
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_NE(image, placeholder);
    // Something is drawn, and it is an icon, not a filled square.
    EXPECT_GT(drawnPixels(image), 48 * 48 / 25);
    EXPECT_LT(drawnPixels(image), 48 * 48 * 9 / 10);
    images[number] = image;
    p->destroy();
  }
  std::set<int> alike;
  for (auto a = images.begin(); a != images.end(); ++a)
    for (auto b = std::next(a); b != images.end(); ++b)
      if (a->second == b->second) alike.insert(a->first * 1000 + b->first);
  EXPECT_TRUE(alike.empty()) << "pairs drawn alike: " << alike.size();
  for (int other : {99, 114, 120, 153, 162, 170, 175}) EXPECT_FALSE(gui::hasOwnBitmap(other)) << other;
  EXPECT_TRUE(gui::hasOwnBitmap(gui::bitmap::kProgramIcon));
}

TEST_F(IconsTest, ButtonsShowTheIconAtTheirSizeAndTheStatusIconsDifferInColour) {
  // A button of the bar (23 x 23) and a spin button (15 x 10) draw inside their frame.
  for (const auto& [number, size] :
       std::vector<std::pair<int, gui::Size>>{{105, {23, 23}}, {164, {15, 10}}, {165, {15, 10}}}) {
    SCOPED_TRACE(number);
    auto icon = gui::PushButton::make(dialog);
    icon->setBitmapCaption(number);
    icon->create({100, 100}, size);
    auto empty = gui::PushButton::make(dialog);
    empty->create({200, 100}, size);
    EXPECT_NE(shown(icon, "b" + std::to_string(number)), shown(empty, "e" + std::to_string(number)));
  }
  // Error red, warning yellow, information blue, as the status line shows them (20 x 20).
  auto hue = [&](int number) {
    const QImage image = shown(picture(number, {20, 20}, {300, 10}), "s" + std::to_string(number));
    long r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c(image.pixel(x, y));
        r += c.red();
        g += c.green();
        b += c.blue();
      }
    return std::array<long, 3>{r, g, b};
  };
  const auto error = hue(150), warning = hue(151), information = hue(152);
  EXPECT_GT(error[0], error[2]);
  EXPECT_GT(warning[0] + warning[1], 2 * warning[2]);
  EXPECT_GT(information[2], information[0]);
}

}  // namespace
