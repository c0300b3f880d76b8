// Face-name mapping and dialog-unit arithmetic, as Windows does it for a
// dialog template's font.
#include "platform/kit/dlu.h"

#include <QFontMetrics>
#include <cctype>
#include <cmath>

namespace kit {
namespace {
struct FaceMap {
  const char* face;
  const char* family;
};
// The faces the templates and the applet name, on fonts-liberation, whose
// metrics match the originals'.
constexpr FaceMap kFaces[] = {
    {"helv", "Liberation Sans"},        {"arial", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"}, {"ms shell dlg", "Liberation Sans"},
    {"system", "Liberation Sans"},      {"times new roman", "Liberation Serif"},
    {"tms rmn", "Liberation Serif"},    {"courier", "Liberation Mono"},
    {"courier new", "Liberation Mono"}, {"arial narrow", "Liberation Sans Narrow"},
};
}  // namespace

QString mappedFamily(const std::string& face) {
  std::string lower;
  for (char c : face) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& f : kFaces)
    if (lower == f.face) return QString::fromLatin1(f.family);
  return QString::fromStdString(face);
}

int pointsToPixels(int points) { return (points * 96 + 36) / 72; }

QFont templateFont(const std::string& face, int points) {
  QFont f(mappedFamily(face));
  f.setPixelSize(pointsToPixels(points > 0 ? points : 8));
  f.setStyleStrategy(QFont::PreferMatch);
  return f;
}

BaseUnits baseUnits(const QFont& f) {
  QFontMetrics m(f);
  int w = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A line of text as laid out takes the unrounded height, rounded up.
  return {w / 52.0, static_cast<int>(std::ceil(QFontMetricsF(f).height()))};
}
}  // namespace kit
