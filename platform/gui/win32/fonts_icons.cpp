// Texts, fonts, colours and the program's icon on Win32.
#include <algorithm>
#include <map>
#include <mutex>

#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui {

namespace detail {

// The program's texts are Windows-1252 whatever code page the system runs under, so the
// conversion names it rather than taking the system's ANSI code page.
constexpr UINT kProgramCodePage = 1252;

// Converts program text to UTF-16 with every line end as CR LF. The order matters: "\r\n" becomes
// "\n", then a lone "\r" does, and only then every "\n" becomes "\r\n", so "a\rb\r\nc" ends as
// "a\r\nb\r\nc" with no doubled CR. The first conversion call sizes the buffer, the second fills
// it.
std::wstring wide(const std::string& cp1252) {
  std::string text = core::replaceAll(cp1252, "\r\n", "\n");
  text = core::replaceAll(text, "\r", "\n");
  text = core::replaceAll(text, "\n", "\r\n");
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The reverse of wide, leaving line ends as they are; characters outside the code page become '?'.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(kProgramCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, "?",
                      nullptr);
  return out;
}

std::string windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra place for the terminating null GetWindowTextW writes, dropped again by the resize.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return narrow(text);
}

// "10.Arial": 10 points of Arial; "Fett" makes it bold, "Kursiv" italic. Points become pixels at
// the screen's resolution, as the system's own dialogs do.
HFONT fontOf(const std::string& name) {
  // Fonts are cached by their full name string, so each name is built once and then reused.
  static std::map<std::string, HFONT> fonts;
  auto it = fonts.find(name);
  if (it != fonts.end()) return it->second;
  int points = 10;
  std::string face = name;
  if (auto dot = name.find('.'); dot != std::string::npos) {
    // Without a dot the size is 10 points and the whole name is the face; a count of 0 or
    // unreadable digits becomes 1 point.
    points = std::max(1, std::atoi(name.substr(0, dot).c_str()));
    face = name.substr(dot + 1);
  }
  const bool bold = face.find("Fett") != std::string::npos;
  const bool italic = face.find("Kursiv") != std::string::npos;
  for (const char* word : {" Fett", " Kursiv"}) face = core::replaceAll(face, word, "");
  // "12.Arial Fett" gives 12-point bold Arial once " Fett" is removed; a face of only "Fett" or
  // "Kursiv" keeps its word, as no leading space matched, and falls back to Arial.
  if (face.empty() || face == "Fett" || face == "Kursiv") face = "Arial";
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height in pixels: at 96 dots per inch, 10 points
  // gives -MulDiv(10, 96, 72) = -13.
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, wide(face).c_str());
  fonts[name] = font;
  return font;
}

// Icons from the module's resources, cached per resource number and side length, so each size is
// loaded once.
HICON iconOf(int number, int side) {
  static std::map<std::pair<int, int>, HICON> icons;
  auto key = std::make_pair(number, side);
  auto it = icons.find(key);
  if (it != icons.end()) return it->second;
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number), IMAGE_ICON,
                                            side, side, LR_DEFAULTCOLOR));
  icons[key] = icon;
  return icon;
}

COLORREF colourRef(int code, COLORREF fallback) {
  auto rgb = colourRgb(code);
  if (!rgb) return fallback;
  // colourRgb gives 0xRRGGBB while COLORREF keeps red in its low byte, so the bytes are taken
  // apart: 0x336699 becomes RGB(0x33, 0x66, 0x99).
  return RGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
}

// Brushes are cached per colour code; a code without an RGB value gets the button-face colour.
HBRUSH brushOf(int code) {
  static std::map<int, HBRUSH> brushes;
  auto it = brushes.find(code);
  if (it != brushes.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(colourRef(code, GetSysColor(COLOR_BTNFACE)));
  brushes[code] = brush;
  return brush;
}

}  // namespace detail

Size textSize(const std::string& font, const std::string& text) {
  return detail::onGui([&] {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, detail::fontOf(font));
    const std::wstring shown = detail::wide(text);
    RECT r{0, 0, 0, 0};
    // An empty text is measured as one space, so its height is still one line, while the width
    // reported is 0.
    DrawTextW(dc, shown.empty() ? L" " : shown.c_str(), shown.empty() ? 1 : static_cast<int>(shown.size()),
              &r, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return Size{shown.empty() ? 0 : r.right, r.bottom};
  });
}

}  // namespace platform::gui
