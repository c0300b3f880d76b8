// The bitmap button over the kit's drawn button widget.
#include "platform/kit/bitmapbutton.h"

#include <stdexcept>

#include "platform/kit/resources.h"
#include "platform/kit/widgets_p.h"

// The constructor throws std::runtime_error when the template item with this id is not a
// kit::BitmapButton, so a wrong item fails here rather than on first use.
zBitmapButton::zBitmapButton(zWindow* parent, int id, int bitmapResourceId)
    : zControl(parent, id), bitmap_(bitmapResourceId) {
  kit::BitmapButton* b = button();
  if (!b) throw std::runtime_error("item " + std::to_string(id) + " is not a bitmap button");
  b->setBitmap(kit::loadBitmap(bitmapResourceId));
  // The press handlers hold a weak alive token rather than trusting this alone. Once the token
  // can't be locked, or its flag is false, the press is not swallowed and the virtual
  // onMouseDown/onMouseUp is never reached.
  std::weak_ptr<bool> token = aliveToken();
  b->onMouseDown = [this, token](QMouseEvent*) {
    auto a = token.lock();
    return a && *a && onMouseDown() != 0;
  };
  b->onMouseUp = [this, token](QMouseEvent*) {
    auto a = token.lock();
    return a && *a && onMouseUp() != 0;
  };
}
kit::BitmapButton* zBitmapButton::button() const { return dynamic_cast<kit::BitmapButton*>(widget()); }
// bitmap_ records the id even when there is no button widget, so bitmapId() still answers the last
// request.
void zBitmapButton::setBitmap(int bitmapResourceId) {
  bitmap_ = bitmapResourceId;
  if (auto* b = button()) b->setBitmap(kit::loadBitmap(bitmapResourceId));
}
void zBitmapButton::setText(const std::string& t) {
  if (auto* b = button()) b->setText(QString::fromLatin1(t.c_str()));
}
std::string zBitmapButton::text() const { return button() ? button()->text().toLatin1().toStdString() : ""; }
void zBitmapButton::setCheck(bool on) {
  if (auto* b = button()) b->setPressedLook(on);
}
bool zBitmapButton::check() const { return button() && button()->pressedLook(); }
