// Every window of the applet read as a user reads it, on the demo machine
// through the main dialog's buttons: each static text, group title, check
// box and radio label of every dialog and page template shows all its words
// inside its rectangle and stands out from its background, enabled (4.5:1)
// and with every control greyed (2:1); the main dialog keeps its texts
// while a modal window is over it; the AAL5 page's alarm lamps go dark
// when the link goes down; an editable field's background is not a greyed
// one's; every window, dialog and message box wears the one face colour,
// and a group box's title stands inset from its frame's corner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/setup_ids.h"
#include "applet/base/globals.h"
#include "applet/stats/mpoa_ids.h"
// Setup's and the statistics' ids both name a signalling prefix label, each
// its own; this test uses neither.
#undef IDC_SIG_PREFIX_LABEL
#include "applet/stats/stats_ids.h"
#include "platform/kit/notebook.h"
#include "platform/kit/resources.h"
#include "platform/kit/widgets_p.h"
#include "platform/kit/window.h"
#include "platform/win32/msgbox.h"
#include "applet/tests/shell/applet_fixture.h"

namespace {
using kit::test::Harness;

double luminance(QRgb c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString plain(QString t) { return t.remove(QLatin1Char('&')); }

// Where w draws its text, in w's coordinates, and whether all of its words
// are inside that rectangle; an empty rectangle for a widget without text.
struct TextPlace {
  QRect area;
  bool whole = true;
  QString text;
};
TextPlace placeOf(const QWidget* w) {
  const QFontMetrics m(w->font());
  TextPlace p;
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || !l->pixmap().isNull()) return p;
    p.text = l->text();
    const QRect r = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect need = m.boundingRect(QRect(r.left(), r.top(), r.width(), 10000), flags, l->text());
    p.whole = need.width() <= r.width() && need.height() <= r.height();
    p.area = need & r;
  } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().isEmpty()) return p;
    p.text = g->title();
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    p.whole = g->rect().contains(label) && m.horizontalAdvance(plain(g->title())) <= label.width();
    p.area = label & g->rect();
  } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    auto* b = static_cast<const QAbstractButton*>(w);
    if (b->text().isEmpty()) return p;
    p.text = b->text();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(w);
    const QRect r =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    p.whole = m.horizontalAdvance(plain(b->text())) <= r.width() && m.height() <= r.height();
    p.area = r & b->rect();
  }
  return p;
}

// The contrast of the text against the most common colour of its area: the
// pixel that stands out most is the text's own colour.
double textContrast(const QImage& img, const QRect& area) {
  std::map<QRgb, int> count;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++count[img.pixel(x, y) | 0xff000000u];
  if (count.empty()) return 0;
  const QRgb back = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  double best = 1;
  for (const auto& [c, n] : count) best = std::max(best, contrast(c, back));
  return best;
}

struct Walk {
  std::set<int> templates;
  std::vector<std::string> faults;
  int texts = 0;
  // PELORA_SCREENSHOTS=folder keeps a picture of every form checked, to look at.
  const char* shots = std::getenv("PELORA_SCREENSHOTS");
  int shot = 0;

  // Checks the texts of one form as shown, then with every item greyed.
  void form(QWidget* host, int resourceId) {
    templates.insert(resourceId);
    face(host->window(), "template " + std::to_string(resourceId));
    check(host, resourceId, "as shown");
    editablesStandOut(host, resourceId);
    offTheFrames(host, resourceId);
    titlesInset(host, resourceId);
    std::vector<std::pair<QWidget*, bool>> items;
    for (QWidget* w : host->findChildren<QWidget*>())
      if (kit::itemId(w) != 0) items.emplace_back(w, w->isEnabled());
    for (auto& [w, on] : items) w->setEnabled(false);
    check(host, resourceId, "greyed");
    for (auto& [w, on] : items) w->setEnabled(on);
  }

  void check(QWidget* host, int resourceId, const char* how, bool asEnabled = false) {
    QApplication::processEvents();
    const QImage img = Harness::grab(host).convertToFormat(QImage::Format_RGB32);
    if (shots) {
      std::string name = std::string(how);
      std::replace(name.begin(), name.end(), ' ', '-');
      img.save(QString::fromStdString(std::string(shots) + "/" + std::to_string(++shot) + "-" +
                                      std::to_string(resourceId) + "-" + name + ".png"));
    }
    for (QWidget* w : host->findChildren<QWidget*>()) {
      if (kit::itemId(w) == 0 || !w->isVisibleTo(host) || w->window() != host->window()) continue;
      const TextPlace p = placeOf(w);
      if (p.text.trimmed().isEmpty()) continue;
      ++texts;
      std::ostringstream where;
      where << "template " << resourceId << " item " << kit::itemId(w) << " \"" << p.text.toStdString() << "\" ("
            << how << ")";
      if (!p.whole) faults.push_back(where.str() + ": words outside its rectangle");
      const QRect area = p.area.translated(w->mapTo(host, QPoint(0, 0))) & img.rect();
      // The WCAG figure for text; greyed text as classic greyed text with its etch.
      const double least = asEnabled || w->isEnabled() ? 4.5 : 2.0;
      const double c = textContrast(img, area);
      if (c < least) {
        std::ostringstream s;
        s << where.str() << ": contrast " << c << " < " << least;
        faults.push_back(s.str());
      }
    }
  }

  // An editable field's background is not a greyed field's: greying each
  // enabled, writable edit must change what is behind its text.
  void editablesStandOut(QWidget* host, int resourceId) {
    for (auto* e : host->findChildren<QLineEdit*>()) {
      if (kit::itemId(e) == 0 || !e->isVisibleTo(host) || !e->isEnabled() || e->isReadOnly()) continue;
      const QRgb editable = background(e);
      e->setEnabled(false);
      const QRgb greyed = background(e);
      e->setEnabled(true);
      if (editable == greyed) {
        std::ostringstream s;
        s << "template " << resourceId << " item " << kit::itemId(e) << ": an editable field looks greyed (#"
          << std::hex << (editable & 0xffffffu) << ")";
        faults.push_back(s.str());
      }
    }
  }
  // No item lies across the frame line of a group box it overlaps: the
  // line is where the picture first leaves the page's colour, going down
  // near the box's right edge.
  void offTheFrames(QWidget* host, int resourceId) {
    QApplication::processEvents();
    const QImage img = Harness::grab(host).convertToFormat(QImage::Format_RGB32);
    for (auto* g : host->findChildren<QGroupBox*>()) {
      if (!g->isVisibleTo(host) || g->title().isEmpty()) continue;
      const QRect box = QRect(g->mapTo(host, QPoint(0, 0)), g->size()) & img.rect();
      const int x = box.right() - 12;
      const QRgb page = img.pixel(x, box.top());
      int line = -1;
      for (int y = box.top(); y <= box.bottom() && line < 0; ++y)
        if (img.pixel(x, y) != page) line = y;
      if (line < 0) continue;
      for (QWidget* w : host->findChildren<QWidget*>()) {
        if (w == g || kit::itemId(w) == 0 || qobject_cast<QGroupBox*>(w) || !w->isVisibleTo(host) ||
            w->parentWidget() != g->parentWidget())
          continue;
        const QRect r(w->mapTo(host, QPoint(0, 0)), w->size());
        if (r.left() < box.right() && r.right() > box.left() && r.top() <= line && r.bottom() >= line) {
          std::ostringstream s;
          s << "template " << resourceId << " item " << kit::itemId(w) << " lies on the frame of \""
            << g->title().toStdString() << "\"";
          faults.push_back(s.str());
        }
      }
    }
  }
  // A group box's title stands inset from the frame's corner: along the
  // frame's top line, the line runs from the left corner before the gap the
  // title leaves, and the title's first ink is further right still.
  void titlesInset(QWidget* host, int resourceId) {
    QApplication::processEvents();
    for (auto* g : host->findChildren<QGroupBox*>()) {
      if (!g->isVisibleTo(host) || g->title().isEmpty()) continue;
      const QImage img = Harness::grab(g).convertToFormat(QImage::Format_RGB32);
      const QRgb page = img.pixel(img.width() - 12, 0);
      int line = -1;
      for (int y = 0; y < img.height() && line < 0; ++y)
        if (img.pixel(img.width() - 12, y) != page) line = y;
      if (line < 0) continue;
      int run = 0;
      while (run < img.width() && img.pixel(run, line) != page) ++run;
      int ink = img.width();
      for (int y = 0; y < 2 * line - 1 && y < img.height(); ++y)
        for (int x = run; x < ink; ++x)
          if (img.pixel(x, y) != page) ink = x;
      if (run < 4 || ink < 6) {
        std::ostringstream s;
        s << "template " << resourceId << " group \"" << g->title().toStdString() << "\": frame line " << run
          << " px before its title, title at " << ink << " px";
        faults.push_back(s.str());
      }
    }
  }
  // The colour along a window's edge, inside its frame, is the face colour.
  void face(QWidget* window, const std::string& what) {
    QApplication::processEvents();
    const QImage img = Harness::grab(window).convertToFormat(QImage::Format_RGB32);
    if (shots) img.save(QString::fromStdString(std::string(shots) + "/" + std::to_string(++shot) + "-face.png"));
    std::map<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (std::min({x, y, img.width() - 1 - x, img.height() - 1 - y}) < 3) ++count[img.pixel(x, y)];
    if (count.empty()) return faults.push_back(what + ": no picture");
    const QRgb edge =
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    if (edge != qRgb(kit::kFaceColor.r, kit::kFaceColor.g, kit::kFaceColor.b)) {
      std::ostringstream s;
      s << what << " (" << Harness::caption(window) << "): face #" << std::hex << (edge & 0xffffffu);
      faults.push_back(s.str());
    }
  }
  // The most common colour inside a field's frame.
  static QRgb background(QWidget* w) {
    QApplication::processEvents();
    const QImage img = Harness::grab(w).convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> count;
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = 3; x < img.width() - 3; ++x) ++count[img.pixel(x, y)];
    if (count.empty()) return 0;
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
  }

  void notebook(zNotebookDialog* nb) {
    for (size_t i = 0; i < nb->pages().size(); ++i) {
      nb->tabBar()->setCurrentIndex(static_cast<int>(i));  // as a click on the tab
      form(nb->pages()[i]->widget(), nb->pages()[i]->resourceId());
    }
  }
};

zNotebookDialog* notebookOf(QWidget* w) { return dynamic_cast<zNotebookDialog*>(zWindow::of(w)); }
zForm* formOf(QWidget* w) { return dynamic_cast<zForm*>(zWindow::of(w)); }

zDialogPage* pageWith(zNotebookDialog* nb, int resourceId, int* index) {
  for (size_t i = 0; i < nb->pages().size(); ++i)
    if (nb->pages()[i]->resourceId() == resourceId) {
      *index = static_cast<int>(i);
      return nb->pages()[i];
    }
  return nullptr;
}

// A dialog that a button of the form opens: walked, then cancelled; inner
// buttons of that dialog open theirs the same way.
struct Opening {
  int button;
  std::vector<Opening> inner;
};
void openAndWalk(Harness& h, Walk& walk, QWidget* form, const Opening& o) {
  QWidget* b = Harness::find(form, o.button);
  ASSERT_NE(b, nullptr) << o.button;
  ASSERT_TRUE(b->isEnabled()) << o.button;
  h.onNextModal([&h, &walk, o](QWidget* w) {
    if (zForm* f = formOf(w)) walk.form(w, f->resourceId());
    for (const Opening& in : o.inner) openAndWalk(h, walk, w, in);
    h.key(w, Qt::Key_Escape);
    if (kit::isModal(w)) {
      ADD_FAILURE() << "Esc left dialog " << o.button << "'s dialog open";
      kit::endModal(w, 0);
    }
  });
  h.click(b);
}

class Legibility : public AppletMachine {
 protected:
  void SetUp() override {
    AppletMachine::SetUp();
    advancedSettingsFlag = 1;  // the LES and LECS pages too
  }
};

TEST_F(Legibility, EveryTemplateShowsWholeReadableTextsEnabledAndGreyed) {
  startDriver();
  auto d = openMainDialog();
  Walk walk;
  walk.form(d->widget(), IDD_MAIN);

  // Statistics: every page, and the MPOA page's counters dialog.
  h.click(h.find(d.get(), IDC_MAIN_STATS));
  h.processEvents();
  QWidget* stats = AppletMachine::openStatistics();
  ASSERT_NE(stats, nullptr);
  zNotebookDialog* nb = notebookOf(stats);
  ASSERT_NE(nb, nullptr);
  walk.notebook(nb);
  int mpoa = 0;
  ASSERT_NE(pageWith(nb, IDD_STATS_MPOA, &mpoa), nullptr);
  nb->tabBar()->setCurrentIndex(mpoa);
  h.processEvents();
  openAndWalk(h, walk, nb->pages()[mpoa]->widget(), {IDC_MPOA_COUNTERS, {}});
  nb->pressButton(zNotebookDialog::CancelId);  // Close
  h.processEvents();

  // Each client or server page of Setup switched on by its own Enable box,
  // with the dialogs its buttons open, and switched off, greyed by itself.
  auto walkSwitches = [&](zNotebookDialog* setup) {
    struct PageButtons {
      int page;
      int enable;
      std::vector<Opening> openings;
      int alsoOff = 0;  // a box the buttons need cleared (the client as its own ATMARP server)
    };
    const PageButtons pages[] = {
        {IDD_SETUP_LEC, IDC_LECPG_ENABLE, {{IDC_LECPG_SVC_DEFAULTS, {}}}},
        {IDD_SETUP_LES, IDC_SRV_ENABLE, {{IDC_LES_ADD, {}}, {IDC_LES_INSERT, {}}}},
        {IDD_SETUP_LECS, IDC_SRV_ENABLE, {}},
        {IDD_I1577_PAGE, IDC_I1577_ENABLE,
         {{IDC_I1577_ADD, {}},
          {IDC_I1577_MORE_SERVERS, {{IDC_DLG_ADD, {}}}},
          {IDC_I1577_MORE_CLIENTS, {{IDC_DLG_ADD, {}}}}},
         IDC_I1577_ARP_ENABLE},
    };
    for (const PageButtons& pb : pages) {
      int index = 0;
      zDialogPage* page = pageWith(setup, pb.page, &index);
      ASSERT_NE(page, nullptr) << pb.page;
      setup->tabBar()->setCurrentIndex(index);
      h.processEvents();
      auto* enable = qobject_cast<QCheckBox*>(h.find(page, pb.enable));
      ASSERT_NE(enable, nullptr) << pb.page;
      const bool wasOn = enable->isChecked();
      if (!wasOn) {
        h.click(enable);
        walk.check(page->widget(), pb.page, "switched on");
      }
      auto* also = pb.alsoOff ? qobject_cast<QCheckBox*>(h.find(page, pb.alsoOff)) : nullptr;
      const bool flip = also && also->isChecked();
      if (flip) h.click(also);
      for (const Opening& o : pb.openings) openAndWalk(h, walk, page->widget(), o);
      if (flip) h.click(also);
      h.click(enable);
      walk.check(page->widget(), pb.page, "switched off");
      if (wasOn) h.click(enable);
    }
  };

  // Setup: every page, and the main dialog under it keeping its texts.
  h.onNextModal([&](QWidget* w) {
    walk.check(d->widget(), IDD_MAIN, "under a modal window", true);
    zNotebookDialog* setup = notebookOf(w);
    ASSERT_NE(setup, nullptr);
    walk.notebook(setup);
    walkSwitches(setup);  // its failures still let the notebook close
    setup->pressButton(zNotebookDialog::CancelId);
  });
  h.click(h.find(d.get(), IDC_MAIN_SETUP));

  // Global settings.
  h.onNextModal([&](QWidget* w) {
    zNotebookDialog* global = notebookOf(w);
    ASSERT_NE(global, nullptr);
    walk.notebook(global);
    global->pressButton(zNotebookDialog::CancelId);
  });
  h.click(h.find(d.get(), IDC_MAIN_GLOBAL));

  // A message box over the main dialog.
  h.onNextModal([&](QWidget* box) {
    walk.face(box, "a message box");
    h.key(box, Qt::Key_Escape);
  });
  MessageBoxA(d->handle(), "Notice", "Pelora", MB_OK | MB_ICONEXCLAMATION);

  // Every template the applet compiles was walked.
  std::set<int> compiled;
  for (int id = 1; id < 0x8000; ++id)
    if (kit::findDialog(id)) compiled.insert(id);
  std::vector<int> missed;
  std::set_difference(compiled.begin(), compiled.end(), walk.templates.begin(), walk.templates.end(),
                      std::back_inserter(missed));
  EXPECT_TRUE(missed.empty()) << "not walked: " << ::testing::PrintToString(missed);
  EXPECT_GT(walk.texts, 300);
  std::ostringstream all;
  for (const std::string& f : walk.faults) all << f << "\n";
  EXPECT_TRUE(walk.faults.empty()) << walk.faults.size() << " faults:\n" << all.str();
  EXPECT_EQ(strayModals(), 0);
  EXPECT_EQ(h.pendingScripts(), 0);
}

// Mean brightness of the middle half of a lamp as drawn.
double lampBrightness(QWidget* lamp) {
  const QImage img = Harness::grab(lamp).convertToFormat(QImage::Format_RGB32);
  const QRect mid(img.width() / 4, img.height() / 4, img.width() / 2, img.height() / 2);
  double sum = 0;
  for (int y = mid.top(); y <= mid.bottom(); ++y)
    for (int x = mid.left(); x <= mid.right(); ++x) sum += qGray(img.pixel(x, y));
  return sum / (mid.width() * mid.height());
}

TEST_F(Legibility, AalAlarmLampsGoDarkWhileTheLinkIsDown) {
  startDriver();
  auto d = openMainDialog();
  h.click(h.find(d.get(), IDC_MAIN_STATS));
  h.processEvents();
  zNotebookDialog* nb = notebookOf(openStatistics());
  ASSERT_NE(nb, nullptr);
  int aal5 = 0;
  zDialogPage* page = pageWith(nb, IDD_STATS_AAL5, &aal5);
  ASSERT_NE(page, nullptr);
  nb->tabBar()->setCurrentIndex(aal5);
  h.step(10);
  auto lamps = [&](const char* link) {
    if (const char* shots = std::getenv("PELORA_SCREENSHOTS"))
      Harness::savePng(page->widget(), std::string(shots) + "/aal5-link-" + link + ".png");
    std::vector<double> b;
    for (int id = IDC_AAL5_LED_FIRST; id < IDC_AAL5_LED_FIRST + 6; ++id) b.push_back(lampBrightness(h.find(page, id)));
    return b;
  };
  const std::vector<double> up = lamps("up");
  ASSERT_EQ(driver_->setLink(0, false), "");
  h.step(10);
  const std::vector<double> down = lamps("down");
  if (const char* shots = std::getenv("PELORA_SCREENSHOTS")) {  // every page while the link is down
    for (size_t i = 0; i < nb->pages().size(); ++i) {
      nb->tabBar()->setCurrentIndex(static_cast<int>(i));
      h.step(10);
      Harness::savePng(nb->pages()[i]->widget(), std::string(shots) + "/link-down-" +
                                                     std::to_string(nb->pages()[i]->resourceId()) + ".png");
    }
    nb->tabBar()->setCurrentIndex(aal5);
  }
  ASSERT_EQ(driver_->setLink(0, true), "");
  h.step(10);
  const std::vector<double> again = lamps("up-again");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("lamp " + std::to_string(i));
    EXPECT_LT(down[i], up[i] / 2);
    EXPECT_NEAR(again[i], up[i], 1);
  }
  nb->pressButton(zNotebookDialog::CancelId);
  h.processEvents();
}

}  // namespace
