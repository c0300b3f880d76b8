// Dialog units and fonts: the template's face names mapped to installed
// fonts, point sizes to pixels at 96 dpi, and the base units Windows derives
// from a dialog font (x: mean width of the alphabet, y: the font height).
// The mean width keeps its fraction, where Windows rounds it, and the height
// is the laid-out line's, rounded up: the templates were drawn for bitmap
// fonts, and the scalable fonts standing in for them lose a pixel or two of
// every label to rounding down.
#pragma once
#include <QFont>
#include <cmath>
#include <string>

namespace kit {
struct BaseUnits {
  double x;
  int y;
};
QString mappedFamily(const std::string& face);  // "Helv", "Arial" -> an installed family
int pointsToPixels(int points);
QFont templateFont(const std::string& face, int points);
BaseUnits baseUnits(const QFont& f);
inline int dluToPixelsX(int dlu, BaseUnits b) { return static_cast<int>(std::lround(dlu * b.x / 4)); }
inline int dluToPixelsY(int dlu, BaseUnits b) { return (dlu * b.y + 4) / 8; }
}  // namespace kit
