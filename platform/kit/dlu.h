// Dialog units and fonts: the template's face names mapped to installed
// fonts, point sizes to pixels at 96 dpi, and the base units Windows derives
// from a dialog font (x: mean width of the alphabet, y: the font height).
#pragma once
#include <QFont>
#include <string>

namespace kit {
struct BaseUnits {
  int x;
  int y;
};
QString mappedFamily(const std::string& face);  // "Helv", "Arial" -> an installed family
int pointsToPixels(int points);
QFont templateFont(const std::string& face, int points);
BaseUnits baseUnits(const QFont& f);
inline int dluToPixelsX(int dlu, BaseUnits b) { return (dlu * b.x + 2) / 4; }
inline int dluToPixelsY(int dlu, BaseUnits b) { return (dlu * b.y + 4) / 8; }
}  // namespace kit
