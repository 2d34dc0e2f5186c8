// Writes the program's icon (number 174, as the window layer draws it) into a Windows icon file
// for the Windows program's resources: one PNG image per size in the icon container.
//   zov_icon_file OUTFILE
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"

namespace {

// Appends the low bytes of v, lowest first; e.g. v = 0x0120 with bytes = 2 appends 0x20, then
// 0x01.
void putLittle(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zov_icon_file OUTFILE\n");
    return 2;
  }
  const std::filesystem::path outFile = argv[1];
  // All drawing happens inside the window-system callback, and its return value becomes the exit
  // code.
  return platform::gui::runWithWindowSystem(argc, argv, [&] {
    namespace gui = platform::gui;
    auto window = gui::Dialog::make();
    window->setIcon(gui::bitmap::kProgramIcon);
    // The dialog is created so that its icon can be drawn at each size.
    window->create({0, 0}, {100, 100}, false);
    const std::vector<int> sides{16, 24, 32, 48, 256};
    std::vector<std::string> images;
    // One scratch file is reused for every size; each image is read back before the next one
    // overwrites it.
    const auto scratch = std::filesystem::temp_directory_path() / "zov_icon_side.png";
    for (int side : sides) {
      // On a failed save the tool exits with 1 and leaves the scratch file in place.
      if (!gui::testing::saveIconPng(window, side, scratch.string())) return 1;
      images.push_back(readAll(scratch));
    }
    std::filesystem::remove(scratch);
    window->destroy();
    std::string ico;
    putLittle(ico, 0, 2);  // reserved
    putLittle(ico, 1, 2);  // an icon
    putLittle(ico, static_cast<std::uint32_t>(sides.size()), 2);
    // The image data begins after the 6-byte header and one 16-byte entry per image; for 5 sizes
    // that is 6 + 80 = 86.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
      // Width and height each take one byte, so 256 cannot be stored and is written as 0.
      putLittle(ico, sides[i] >= 256 ? 0 : static_cast<std::uint32_t>(sides[i]), 1);  // 0 means 256
      putLittle(ico, sides[i] >= 256 ? 0 : static_cast<std::uint32_t>(sides[i]), 1);
      putLittle(ico, 0, 1);   // no palette
      putLittle(ico, 0, 1);   // reserved
      putLittle(ico, 1, 2);   // colour planes
      putLittle(ico, 32, 2);  // bits per pixel
      putLittle(ico, static_cast<std::uint32_t>(images[i].size()), 4);
      putLittle(ico, offset, 4);
      // Each entry's offset grows by the previous image's length, so the images follow in the same
      // order as their entries.
      offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) ico += image;
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    out.write(ico.data(), static_cast<std::streamsize>(ico.size()));
    std::printf("%s\n", outFile.string().c_str());
    // The exit code is 0 only if the stream is still good after the write.
    return out ? 0 : 1;
  });
}
