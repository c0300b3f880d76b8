// The classic look: greyed texts in dark grey with their white etch and
// greyed fields in the face grey, whatever colours code gave them; a lamp's
// three looks; a modal run's owner that takes no input yet keeps its texts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <map>

#include "kit_test.h"
#include "platform/kit/app.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/harness.h"

namespace {
using kit::test::Harness;

constexpr zColor kGrey{192, 192, 192}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// How often each colour occurs inside r of w as drawn.
std::map<QRgb, int> colours(QWidget* w, QRect r) {
  const QImage img = Harness::grab(w).convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> n;
  r &= img.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++n[img.pixel(x, y) & 0xffffff];
  return n;
}
int darkest(const std::map<QRgb, int>& n) {
  int d = 255;
  for (const auto& [c, k] : n) d = std::min(d, qGray(c));
  return d;
}
int lightest(const std::map<QRgb, int>& n) {
  int d = 0;
  for (const auto& [c, k] : n) d = std::max(d, qGray(c));
  return d;
}

TEST(Look, GreyedTextsAreDarkGreyWithAWhiteEtchAndGreyedFieldsFaceGrey) {
  Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  dlg.setBackColor(kGrey);
  auto* check = new zCheckBox(&dlg, IDC_CHECK);
  check->setTextColor(kBlack);  // code's text colour holds while enabled only
  auto* edit = new zEditBase(&dlg, IDC_EDIT, static_cast<std::string*>(nullptr));
  edit->setBackColor(kWhite);
  edit->setText("Text");
  dlg.show();
  auto* box = static_cast<QCheckBox*>(check->widget());
  QStyleOptionButton opt;
  opt.initFrom(box);
  const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
  const QRect inside = edit->widget()->rect().adjusted(3, 3, -3, -3);

  EXPECT_LT(darkest(colours(box, label)), 40);
  EXPECT_GT(colours(edit->widget(), inside)[0xffffff], inside.width() * inside.height() / 2);

  check->disable();
  edit->disable();
  const auto greyed = colours(box, label);
  EXPECT_GE(darkest(greyed), 120);  // dark grey, not black...
  EXPECT_LE(darkest(greyed), 136);
  EXPECT_GT(lightest(greyed), 235);  // ...with its white etch
  const auto field = colours(edit->widget(), inside);
  EXPECT_EQ(field.count(0xffffff), 0u);
  EXPECT_GT(field.at(0xc0c0c0), inside.width() * inside.height() / 2);
  EXPECT_LE(darkest(field), 136);  // its text greyed too
}

TEST(Look, ALampIsLitUnlitOrGreyed) {
  Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zBitmapButton lamp(&dlg, IDC_LAMP, 500);
  dlg.show();
  struct Look {
    double brightness = 0, colour = 0;  // mean grey level; mean of max - min channel
  };
  auto look = [&] {
    const QImage img = Harness::grab(lamp.widget()).convertToFormat(QImage::Format_RGB32);
    const QRect bitmap(3 + 4, (img.height() - 16) / 2 + 4, 8, 8);  // the middle of the 16-pixel picture
    Look l;
    for (int y = bitmap.top(); y <= bitmap.bottom(); ++y)
      for (int x = bitmap.left(); x <= bitmap.right(); ++x) {
        const QRgb c = img.pixel(x, y);
        l.brightness += qGray(c);
        l.colour += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
      }
    l.brightness /= 64;
    l.colour /= 64;
    return l;
  };
  const Look plain = look();  // never given a check state: a push button's picture
  lamp.setCheck(true);
  const Look lit = look();
  lamp.setCheck(false);
  const Look unlit = look();
  lamp.disable();
  const Look greyed = look();
  lamp.setCheck(true);
  const Look greyedChecked = look();

  EXPECT_GT(plain.colour, 100);  // a push button's picture is not darkened
  EXPECT_GT(lit.colour, 100);
  EXPECT_LT(unlit.brightness, lit.brightness / 2);
  EXPECT_GT(unlit.colour, 20);  // still the lamp's hue, dark
  EXPECT_LT(greyed.colour, 2);  // no colour at all
  EXPECT_GT(greyed.brightness, unlit.brightness * 2);
  EXPECT_LT(greyedChecked.colour, 2);  // greyed whatever its check state
  EXPECT_GT(greyedChecked.brightness, unlit.brightness * 2);
}

TEST(Look, AModalRunsOwnerTakesNoInputYetKeepsItsTexts) {
  Harness& h = Harness::instance();
  zFormDialog main(nullptr, IDD_CONTROLS);
  main.setBackColor(kGrey);
  main.show();
  QWidget* check = Harness::find(&main, IDC_CHECK);
  zFormDialog inner(&main, 200);
  int darkestInside = -1;
  bool checkedInside = true;
  h.onNextModal([&](QWidget*) {
    h.click(check);
    h.key(check, Qt::Key_Space, Qt::NoModifier, " ");
    checkedInside = static_cast<QCheckBox*>(check)->isChecked();
    QStyleOptionButton opt;
    opt.initFrom(check);
    darkestInside = darkest(colours(check, check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check)));
    inner.endDlg(0);
  });
  inner.modal();
  EXPECT_FALSE(checkedInside);
  EXPECT_LT(darkestInside, 40);  // black, as enabled
  h.click(check);
  EXPECT_TRUE(static_cast<QCheckBox*>(check)->isChecked());  // input comes back with the run's end
}

}  // namespace
