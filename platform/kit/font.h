// zFontSpec, a font described as Windows does (height in pixels, negative
// for the character height, weight, italic, pitch and family, face name; 64
// bytes, copied as a block), and zFontSelForm, the modal font chooser that
// edits one.
// Usage: zFontSpec f("Arial", -11, 0, 400); QFont q = f.font();
//        zFontSelForm form(page, &copy); if (form.completed()) gridFont = copy;
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/kit/window.h"

namespace kit {
// The largest size the font form offers. A window of four grids, each with
// its title row and one row in view, still fits a screen 768 pixels high
// at this size; at 36 points it no longer would.
inline constexpr int kLargestFontPoints = 28;
}  // namespace kit

struct zFontSpec {
  std::int32_t height = 0;  // negative: character height in pixels; positive: cell height
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 400;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  char faceName[32] = {};
  std::int32_t pointSize = 0;  // tenths of a point, 0 when given by height

  zFontSpec() = default;
  zFontSpec(const std::string& face, int height, int width, int weight, int pitchAndFamily = 0);
  static zFontSpec fromPoints(const std::string& face, int points, int weight, int pitchAndFamily = 0);
  std::string face() const { return std::string(faceName, strnlen(faceName, sizeof faceName)); }
  QFont font() const;
};
static_assert(sizeof(zFontSpec) == 64, "the applet copies font records as 64-byte blocks");

class zFontSelForm : public zWindow {
 public:
  // Runs modally at once on the given font, which changes only when accepted.
  zFontSelForm(zWindow* owner, zFontSpec* desc);
  bool completed() const { return accepted_; }

 private:
  bool accepted_ = false;
};
