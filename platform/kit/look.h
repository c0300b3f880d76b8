// The classic look every kit window is drawn with: the 3-D face grey, greyed
// text in dark grey with a white etch below and right of it, and greyed
// edit and list backgrounds in the face grey, so a disabled label stays
// readable on a grey page. Installed once per application, before the
// first kit window is built.
#pragma once
#include <QColor>

#include "platform/kit/window.h"

namespace kit {
inline const QColor kFaceGrey{kFaceColor.r, kFaceColor.g, kFaceColor.b};
inline const QColor kGreyText{128, 128, 128};

void ensureClassicLook();
}  // namespace kit

class QWidget;
namespace kit {
// A label, check box, radio button or group box whose text does not fit its
// rectangle in its font is drawn condensed, as little as fits (down to 80%
// of the width): the templates were drawn for narrower bitmap fonts than
// the scalable ones standing in for them.
void fitText(QWidget* w);
// Whether every word of w's text lies inside the rectangle the style gives
// that text, in w's present font (true for widgets without a text).
bool textFits(const QWidget* w);
}  // namespace kit
