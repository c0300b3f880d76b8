// Font descriptions to Qt fonts, and the font selection form.
#include "platform/kit/font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "platform/kit/app.h"
#include "platform/kit/dlu.h"
#include "platform/kit/widgets_p.h"

// The face is copied into the fixed 32-byte faceName, keeping the last byte for the terminator, so
// a longer name is cut at 31 characters. pointSize stays 0, meaning the size is given by height.
zFontSpec::zFontSpec(const std::string& face, int h, int w, int wt, int pf)
    : height(h), width(w), weight(wt), pitchAndFamily(static_cast<std::uint8_t>(pf)) {
  std::strncpy(faceName, face.c_str(), sizeof faceName - 1);
}

zFontSpec zFontSpec::fromPoints(const std::string& face, int points, int wt, int pf) {
  // Height is the negative character height in pixels at 96 dpi, and pointSize is kept in tenths.
  // For example, 9 points gives -(9*96+36)/72 = -12 and pointSize 90.
  zFontSpec f(face, -kit::pointsToPixels(points), 0, wt, pf);
  f.pointSize = points * 10;
  return f;
}

QFont zFontSpec::font() const {
  QFont f(kit::mappedFamily(face()));
  // A negative height is used as it is. A positive cell height is scaled by 3/4 plus one, so 16
  // gives 13. Zero falls back to 8 points, which is 11 pixels.
  int px = height < 0 ? -height : height > 0 ? height * 3 / 4 + 1 : kit::pointsToPixels(8);
  f.setPixelSize(std::max(1, px));
  // A weight of 0 counts as 400. Any other value is clamped to 1..1000 before the cast.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight ? weight : 400, 1, 1000)));
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeOut);
  return f;
}

namespace {
// The form's item ids, which the test harness clicks by.
constexpr int kFaceId = 1001, kSizeId = 1002, kBoldId = 1003, kItalicId = 1004;
}

// The whole chooser lives in the constructor. It builds the widgets, runs modally, and writes
// *desc only when the run ends with 1 (OK, Return or Enter).
zFontSelForm::zFontSelForm(zWindow* owner, zFontSpec* desc) : zWindow(owner) {
  QWidget* ownerWidget = owner && owner->widget() ? owner->widget()->window() : nullptr;
  auto* frame = new kit::Frame(ownerWidget, Qt::Dialog);
  attach(frame, 0, true);
  frame->setWindowTitle("Font");
  auto* layout = new QVBoxLayout(frame);
  auto* face = new QComboBox(frame);
  kit::setItemId(face, kFaceId);
  face->addItems(QFontDatabase::families());
  // The lookup uses the mapped family, so "Helv" selects Liberation Sans. An unknown family falls
  // back to the first entry.
  int at = face->findText(kit::mappedFamily(desc->face()));
  face->setCurrentIndex(at >= 0 ? at : 0);
  auto* size = new QSpinBox(frame);
  kit::setItemId(size, kSizeId);
  size->setRange(4, kit::kLargestFontPoints);
  // The size comes from pointSize in tenths when it is set. Otherwise |height| is rounded to
  // points at 96 dpi, with at least 4: -12 gives (864+48)/96 = 9.
  size->setValue(desc->pointSize ? desc->pointSize / 10 : std::max(4, (std::abs(desc->height) * 72 + 48) / 96));
  auto* bold = new QCheckBox("Bold", frame);
  kit::setItemId(bold, kBoldId);
  bold->setChecked(desc->weight >= 600);
  auto* italic = new QCheckBox("Italic", frame);
  kit::setItemId(italic, kItalicId);
  italic->setChecked(desc->italic);
  auto* sample = new QLabel("AaBbYyZz 0123", frame);
  for (auto* w : std::initializer_list<QWidget*>{new QLabel("Font:", frame), face, new QLabel("Size:", frame), size,
                                                  bold, italic, sample})
    layout->addWidget(w);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton("OK", frame);
  auto* cancel = new QPushButton("Cancel", frame);
  kit::setItemId(ok, 1);
  kit::setItemId(cancel, 2);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  auto preview = [=] {
    QFont f(face->currentText());
    f.setPixelSize(kit::pointsToPixels(size->value()));
    f.setBold(bold->isChecked());
    f.setItalic(italic->isChecked());
    sample->setFont(f);
  };
  QObject::connect(face, &QComboBox::currentIndexChanged, frame, preview);
  QObject::connect(size, &QSpinBox::valueChanged, frame, preview);
  QObject::connect(ok, &QPushButton::clicked, frame, [frame] { kit::endModal(frame, 1); });
  QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { kit::endModal(frame, 0); });
  // Escape cancels and Return or Enter accepts, wherever the focus is. Other keys answer false and
  // pass on.
  frame->onKey = [frame](QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) kit::endModal(frame, 0);
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) kit::endModal(frame, 1);
    else return false;
    return true;
  };
  frame->onCloseRequest = [frame] {
    // A close request ends the run with 0, as Cancel does.
    kit::endModal(frame, 0);
    return false;
  };
  // The initial choice is applied to the sample here, because the signals fire only on later
  // changes.
  preview();
  accepted_ = kit::runModal(frame, ownerWidget) == 1;
  if (accepted_) {
    zFontSpec f = *desc;
    // The buffer is zeroed first, so no bytes of a longer old name survive behind a shorter new
    // one. This matters because the record is copied as a 64-byte block.
    std::memset(f.faceName, 0, sizeof f.faceName);
    std::strncpy(f.faceName, face->currentText().toLatin1().constData(), sizeof f.faceName - 1);
    f.pointSize = size->value() * 10;
    // Height and pointSize are set as fromPoints sets them. Weight becomes exactly 700 or 400,
    // while underline, charSet and the other fields are kept from *desc.
    f.height = -kit::pointsToPixels(size->value());
    f.width = 0;
    f.weight = bold->isChecked() ? 700 : 400;
    f.italic = italic->isChecked();
    *desc = f;
  }
}
