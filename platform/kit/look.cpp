// The classic look: a style that etches greyed text, the palette of the
// greyed colour group, and labels condensed until their words fit.
#include "platform/kit/look.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <algorithm>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace kit {
namespace {
class ClassicStyle : public QProxyStyle {
 public:
  ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override {
    if (hint == SH_EtchDisabledText) return 1;
    if (hint == SH_DitherDisabledText) return 0;
    return QProxyStyle::styleHint(hint, opt, w, ret);
  }
  // Greyed text: its etch in the light colour one pixel below and right,
  // then the text itself in the greyed text colour over it.
  void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& text,
                    QPalette::ColorRole role) const override {
    if (!enabled && !text.isEmpty()) {
      const QPen pen = p->pen();
      p->setPen(pal.color(QPalette::Disabled, QPalette::Light));
      p->drawText(r.translated(1, 1), flags, text);
      p->setPen(pen);
    }
    QProxyStyle::drawItemText(p, r, flags, pal, enabled, text, role);
  }
  // A group box's frame runs through the middle of its title, as the
  // templates were laid out for: their first row stands a line below the
  // box's top, where a frame drawn under the title would cross it.
  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    if (pe != PE_FrameGroupBox) return QProxyStyle::drawPrimitive(pe, opt, p, w);
    const QRect r = opt->rect.adjusted(0, opt->fontMetrics.height() / 2, -1, -1);
    const QColor dark = opt->palette.color(QPalette::Dark), light = opt->palette.color(QPalette::Light);
    p->save();
    p->setPen(dark);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setPen(light);
    p->drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
    p->drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    p->restore();
  }
  // A scroll bar's parts. On a short bar (a grid a row or two high) the
  // arrows take no more than a quarter of it each and the thumb may shrink
  // to a few pixels, so that the thumb's size and travel still follow the
  // rows instead of filling the trough.
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w) const override {
    if (cc == CC_GroupBox && sc == SC_GroupBoxLabel) return groupTitleRect(opt, w);
    const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(opt);
    if (cc != CC_ScrollBar || !sb) return QProxyStyle::subControlRect(cc, opt, sc, w);
    constexpr int kThumbMin = 8;
    const bool vertical = sb->orientation == Qt::Vertical;
    const QRect r = sb->rect;
    const int length = vertical ? r.height() : r.width();
    const int extent = vertical ? r.width() : r.height();
    const int button = std::min(extent, length / 4);
    const int groove = std::max(0, length - 2 * button);
    const qint64 range = qint64(sb->maximum) - sb->minimum;
    int thumb = groove;
    if (range > 0)
      thumb = std::clamp(int(qint64(sb->pageStep) * groove / (range + sb->pageStep)), std::min(kThumbMin, groove),
                         groove);
    const int travel = groove - thumb;
    const int at = range > 0 ? sliderPositionFromValue(sb->minimum, sb->maximum, sb->sliderPosition, travel,
                                                       sb->upsideDown)
                             : 0;
    auto along = [&](int start, int len) {
      const QRect part = vertical ? QRect(r.x(), r.y() + start, extent, len) : QRect(r.x() + start, r.y(), len, extent);
      return visualRect(sb->direction, r, part);
    };
    switch (sc) {
      case SC_ScrollBarSubLine: return along(0, button);
      case SC_ScrollBarAddLine: return along(length - button, button);
      case SC_ScrollBarGroove: return along(button, groove);
      case SC_ScrollBarSlider: return along(button + at, thumb);
      case SC_ScrollBarSubPage: return along(button, at);
      case SC_ScrollBarAddPage: return along(button + at + thumb, travel - at);
      default: return QProxyStyle::subControlRect(cc, opt, sc, w);
    }
  }
  // A group box's title stands a little in from the frame's left corner, as
  // classic group boxes draw it, never past the right corner's inset.
  QRect groupTitleRect(const QStyleOptionComplex* opt, const QWidget* w) const {
    constexpr int kInset = 8;
    QRect label = QProxyStyle::subControlRect(CC_GroupBox, opt, SC_GroupBoxLabel, w);
    const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (!g || (g->textAlignment & (Qt::AlignHCenter | Qt::AlignRight))) return label;
    label.moveLeft(std::max(label.left(), opt->rect.left() + kInset));
    label.setRight(std::min(label.right(), opt->rect.right() - kInset));
    return label;
  }
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !g || g->text.isEmpty()) return QProxyStyle::drawComplexControl(cc, opt, p, w);
    // The frame with a gap where the title stands, then the title.
    QStyleOptionGroupBox frame = *g;
    frame.subControls &= SC_GroupBoxFrame;
    const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w).adjusted(-2, 0, 2, 0);
    p->save();
    p->setClipRegion(QRegion(g->rect) - QRegion(label));
    QProxyStyle::drawComplexControl(cc, &frame, p, w);
    p->restore();
    QStyleOptionGroupBox rest = *g;
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(cc, &rest, p, w);
  }
};
}  // namespace

void ensureClassicLook() {
  static QPointer<QApplication> done;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || done == app) return;
  done = app;
  QApplication::setStyle(new ClassicStyle);
  QPalette p = QApplication::style()->standardPalette();
  // One face for every window, dialog, message box and button, whether or
  // not its owner sets a colour of its own.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (auto role : {QPalette::Window, QPalette::Button}) p.setColor(group, role, kFaceGrey);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, kGreyText);
  p.setColor(QPalette::Disabled, QPalette::Light, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::Base, kFaceGrey);
  QApplication::setPalette(p);
}
}  // namespace kit

namespace kit {
namespace {
QString plain(QString t) { return t.remove(QLatin1Char('&')); }

bool fitsIn(const QWidget* w, const QFont& f) {
  const QFontMetrics m(f);
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty()) return true;
    const QRect r = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect need = m.boundingRect(r, flags, l->text());
    return need.width() <= r.width() && need.height() <= r.height();
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().isEmpty()) return true;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.fontMetrics = m;
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return g->rect().contains(label) && m.horizontalAdvance(plain(g->title())) <= label.width();
  }
  auto* b = qobject_cast<const QAbstractButton*>(w);
  const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
  if (!b || !(radio || qobject_cast<const QCheckBox*>(w)) || b->text().isEmpty()) return true;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  const QRect r = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
  return m.horizontalAdvance(plain(b->text())) <= r.width() && m.height() <= r.height();
}
}  // namespace

bool textFits(const QWidget* w) { return fitsIn(w, w->font()); }

void fitText(QWidget* w) {
  if (!w) return;
  QFont f = w->font();
  if (f.stretch() != QFont::Unstretched && f.stretch() != QFont::AnyStretch) {
    f.setStretch(QFont::Unstretched);
    w->setFont(f);
  }
  if (fitsIn(w, f)) return;
  for (int stretch = 98; stretch >= 80; stretch -= 2) {
    f.setStretch(stretch);
    if (fitsIn(w, f)) {
      w->setFont(f);
      return;
    }
  }
}
}  // namespace kit
