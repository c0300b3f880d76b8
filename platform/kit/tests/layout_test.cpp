// Dialog-unit layout of a known template, the face mapping, resources by id,
// and a rendered dialog and notebook that are not blank.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <cmath>
#include <cstring>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/kit/dlu.h"
#include "platform/kit/font.h"
#include "platform/kit/harness.h"
#include "platform/kit/notebook.h"
#include "platform/kit/resources.h"
#include "platform/kit/table.h"

namespace {
using kit::test::Harness;

// The expected sizes below are computed from the measured base units, not fixed pixels, so they
// hold for whatever metrics the substituted font gives within the checked ranges.
TEST(Layout, ItemsSitAtTheirDialogUnitsInTheTemplateFont) {
  // The harness is obtained only so it exists before any font or widget is made; the cast keeps
  // the unused reference from drawing a warning.
  Harness& h = Harness::instance();
  (void)h;
  QFont f = kit::templateFont("Arial", 8);
  EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");
  // 8 × 96 / 72 gives about 10.67 pixels, which rounds to the 11 checked here.
  EXPECT_EQ(f.pixelSize(), 11);  // 8 points at 96 dpi
  kit::BaseUnits b = kit::baseUnits(f);
  // Liberation Sans carries Arial's metrics: about 5 by 13 pixels, as Windows
  // gives Arial 8 (base units 5 and 13... 14 depending on rounding).
  EXPECT_GE(b.x, 5);
  EXPECT_LE(b.x, 7);
  EXPECT_GE(b.y, 12);
  EXPECT_LE(b.y, 14);

  // The dialog is built from template 200, and its items are then looked up by the ids 201 to 203.
  zFormDialog dlg(nullptr, 200);
  // x keeps the fraction of the mean width: 52 letters of 333 pixels make 6.4.
  auto px = [&](int dlu) { return static_cast<int>(std::lround(dlu * b.x / 4)); };
  // Heights round to the nearest pixel by adding half the divisor before dividing: with b.y = 13,
  // 50 units give (650 + 4) / 8 = 81 pixels.
  EXPECT_EQ(dlg.widget()->size(), QSize(px(100), (50 * b.y + 4) / 8));
  // find answers null when no item has the id, so the ASSERT stops the test before the pointer is
  // used.
  QWidget* label = Harness::find(&dlg, 201);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->geometry(), QRect(px(7), (9 * b.y + 4) / 8, px(40), (8 * b.y + 4) / 8));
  auto* right = qobject_cast<QLabel*>(Harness::find(&dlg, 202));
  ASSERT_NE(right, nullptr);
  // This is a flag test because alignment() can also carry a vertical flag next to AlignRight.
  EXPECT_TRUE(right->alignment() & Qt::AlignRight);
  auto* edit = qobject_cast<QLineEdit*>(Harness::find(&dlg, 203));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->width(), px(86));
  EXPECT_EQ(dlg.caption(), "Layout");
}

TEST(Layout, FacesMapToInstalledFonts) {
  struct Case {
    const char* face;
    const char* family;
  };
  const Case cases[] = {{"Helv", "Liberation Sans"}, {"Arial", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
                        {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"}};
  // Streaming the face after the check names the failing case, since all cases share one loop
  // line.
  for (const auto& c : cases) EXPECT_EQ(kit::mappedFamily(c.face).toStdString(), c.family) << c.face;
}

// The ids name entries in the kit's resources, which the harness instance makes available.
TEST(Layout, ResourcesLoadById) {
  Harness::instance();
  EXPECT_EQ(kit::loadString(800), "Sample");
  EXPECT_EQ(kit::loadString(801), "Sample Applet\tfor the kit");
  EXPECT_EQ(kit::loadStringList(400), (std::vector<std::string>{"250", "500", "1000", "16000"}));
  EXPECT_EQ(kit::loadBitmap(500).size(), QSize(16, 16));
  EXPECT_FALSE(kit::loadIcon(100).isNull());
  EXPECT_EQ(kit::findDialog(999), nullptr);
  // Id 999 has no template, so lookup answers null and the constructor throws instead of building
  // an empty dialog.
  EXPECT_THROW(zFormDialog(nullptr, 999), std::runtime_error);
}

TEST(Layout, RenderedDialogAndNotebookAreNotBlank) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, 100);
  zTableSmallModel model(3, 4);
  zTable grid(&dlg, 106, &model);
  model.setColTitle(1, "Adapter");
  model.setText({1, 1}, "1");
  // The attribute is a unique_ptr, so the model takes ownership of it once it is added.
  model.add(std::make_unique<zTableBackColorAttr>(zTableRange{1, 1, 3, 1}, zColor{0, 255, 0}));
  dlg.show();
  // Pending paint and layout events are run so the grab sees the drawn dialog.
  h.processEvents();
  QImage shot = Harness::grab(dlg.widget());
  EXPECT_FALSE(Harness::isBlank(shot));
  // The green row is painted inside the grid.
  QRect cell = grid.cellRect({2, 1});
  // The cell rectangle is in the grid's coordinates, so it is mapped into the dialog's, the widget
  // the shot was taken of.
  QPoint at = grid.widget()->mapTo(dlg.widget(), cell.center() + QPoint(cell.width() / 3, 0));
  EXPECT_EQ(shot.pixelColor(at), QColor(0, 255, 0));

  zNotebookDialog nb(nullptr, "Book", 300);
  new zDialogPage(&nb, 300);
  new zDialogPage(&nb, 310);
  nb.show();
  h.processEvents();
  EXPECT_FALSE(Harness::isBlank(Harness::grab(nb.widget())));
  // Screenshots are written only when this variable names a directory; otherwise nothing goes to
  // disk.
  if (const char* dir = std::getenv("KIT_SCREENSHOT_DIR")) {
    Harness::savePng(dlg.widget(), std::string(dir) + "/controls.png");
    Harness::savePng(nb.widget(), std::string(dir) + "/notebook.png");
  }
}
}  // namespace


namespace {
// After the form, pointSize holds tenths of a point (12 becomes 120), height holds negative pixels
// (12 points at 96 dpi make 16), and the bold box gives weight 700.
TEST(FontSelection, AcceptedFormChangesTheSpecCancelledLeavesIt) {
  Harness& h = Harness::instance();
  zFontSpec font("Arial", -11, 0, 400, 2);
  EXPECT_EQ(font.font().pixelSize(), 11);
  zFontSpec copy = font;
  // The script is queued before the form is built because the form's constructor runs it modally;
  // it sets size 1002 and bold 1003, then presses id 1.
  h.onNextModal([&](QWidget* w) {
    static_cast<QSpinBox*>(Harness::find(w, 1002))->setValue(12);
    static_cast<QCheckBox*>(Harness::find(w, 1003))->setChecked(true);
    h.clickId(w, 1);
  });
  zFontSelForm accepted(nullptr, &copy);
  EXPECT_TRUE(accepted.completed());
  EXPECT_EQ(copy.pointSize, 120);
  EXPECT_EQ(copy.height, -16);
  EXPECT_EQ(copy.weight, 700);
  EXPECT_EQ(copy.pitchAndFamily, 2);  // untouched fields are kept
  EXPECT_TRUE(copy.font().bold());

  zFontSpec other = font;
  h.onNextModal([&](QWidget* w) {
    static_cast<QSpinBox*>(Harness::find(w, 1002))->setValue(20);
    // Id 2 ends the form without writing the 20 back.
    h.clickId(w, 2);
  });
  zFontSelForm cancelled(nullptr, &other);
  EXPECT_FALSE(cancelled.completed());
  // The bytes are compared so that a change to any field the cancelled form might write would
  // show, not only a change to the size.
  EXPECT_EQ(std::memcmp(&other, &font, sizeof font), 0);
}
}  // namespace
