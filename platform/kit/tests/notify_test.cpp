// Which setters notify: an edit's text (at once, re-entrantly) and a grid's
// current cell do; every other setter is silent while user actions notify.
// Also the edit line's hooks, the typing limit, the bitmap button's
// swallowed presses, tool tips and focus-change fan-out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

#include "kit_test.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/harness.h"
#include "platform/kit/table.h"
#include "platform/kit/tooltip.h"

namespace {
using kit::test::Harness;

// Each test gets a fresh dialog built from IDD_CONTROLS, while the Harness singleton is shared by
// all tests.
struct Controls : ::testing::Test {
  Harness& h = Harness::instance();
  zFormDialog dlg{nullptr, IDD_CONTROLS};
};

// Controls are heap-allocated with the dialog as their parent and are never deleted here. The
// hooks count notifications, which separates code setters from simulated user actions.
TEST_F(Controls, CodeSettersAreSilentExceptEditTextAndCurrentCell) {
  int edits = 0, checks = 0, combos = 0, lists = 0, tabs = 0, cells = 0, ranges = 0, radios = 0;
  auto* edit = new zEditLine(&dlg, IDC_EDIT);
  auto* check = new zCheckBox(&dlg, IDC_CHECK);
  auto* combo = new zComboBoxStatic(&dlg, IDC_COMBO);
  auto* list = new zListBox(&dlg, IDC_LIST);
  auto* tab = new zTabCtrl(&dlg, IDC_TABS);
  auto* radio = new zRadioController(&dlg, {IDC_RADIO1, IDC_RADIO2});
  // The dialog outlives this body, so the grid owns its model.
  auto* grid = new zTable(&dlg, IDC_GRID, new zTableSmallModel(2, 2), true);
  edit->on_change = [&] { ++edits; };
  check->on_click = [&] { ++checks; };
  combo->on_select = [&] { ++combos; };
  list->on_select = [&] { ++lists; };
  tab->on_select = [&] { ++tabs; };
  radio->on_change = [&] { ++radios; };
  grid->on_select = [&] { ++cells; };
  grid->on_range_select = [&] { ++ranges; };

  // The combo is filled from resource strings. Inserting "300" at index 1 and then removing index
  // 0 moves "300" to index 0. select(2) then picks the item the test expects to read "1000". None
  // of these calls reach on_select.
  combo->addResStrings(400);
  combo->insert(1, "300");
  combo->remove(0);
  combo->select(2);
  list->add("a");
  list->add("b");
  list->select(1);
  check->setCheck(true);
  tab->addTab("LEC 1", 1);
  tab->addTab("LEC 2", 2);
  tab->selectId(2);
  radio->select(IDC_RADIO2);
  // None of the five setters above fired its hook, even though each one changed the state checked
  // below.
  EXPECT_EQ(combos + lists + checks + tabs + radios, 0);
  EXPECT_EQ(combo->itemText(0), "300");
  EXPECT_EQ(combo->text(), "1000");
  EXPECT_EQ(tab->selectedId(), 2);
  EXPECT_EQ(radio->selected(), IDC_RADIO2);

  // setText runs on_change before it returns, so the count is already 1 with no event-loop pass.
  edit->setText("x");
  EXPECT_EQ(edits, 1);  // at once, not on the next event
  // Positions are {column, row}. Row 9 in the 2x2 grid is clamped to row 2. Both the single-cell
  // and range hooks fire exactly once.
  grid->setCurrentCell({2, 9});
  EXPECT_EQ(cells, 1);
  EXPECT_EQ(ranges, 1);
  EXPECT_EQ(grid->currentCell(), (zTableCellPos{2, 2}));  // clamped

  // User actions notify.
  h.click(Harness::find(&dlg, IDC_CHECK));
  // Clicking toggles the check set to true by setCheck, so it reads false afterwards and on_click
  // fires once.
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(check->check());
  h.clickId(dlg.widget(), IDC_RADIO1);
  EXPECT_EQ(radios, 1);
  // Changing the tab bar's index directly makes it emit currentChanged, the same as a user click
  // would, so on_select counts it.
  static_cast<QTabBar*>(tab->widget())->setCurrentIndex(0);  // as a click does
  EXPECT_EQ(tabs, 1);
  // activated is emitted only for a user's pick, unlike the silent select() above.
  emit static_cast<QComboBox*>(combo->widget())->activated(0);
  EXPECT_EQ(combos, 1);
  // The harness selects the cell as a user would, so the count goes from 1 to 2.
  h.selectCell(grid, 1, 1);
  EXPECT_EQ(cells, 2);
  EXPECT_EQ(grid->currentCell(), (zTableCellPos{1, 1}));
}

// Because setText notifies at once, calling it inside on_change re-enters the hook with "12"
// before the outer call returns. The check for "1" stops the recursion.
TEST_F(Controls, EditChangeIsReentrant) {
  auto* edit = new zEditLine(&dlg, IDC_EDIT);
  std::vector<std::string> seen;
  edit->on_change = [&] {
    seen.push_back(edit->text());
    if (edit->text() == "1") edit->setText("12");  // a field correcting itself
  };
  h.type(edit->widget(), "1");
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "12"}));
  EXPECT_EQ(edit->text(), "12");
}

// A nonzero return from onKeyDown or onChar consumes the event, so the edit never applies it.
struct HookedEdit : zEditLine {
  using zEditLine::zEditLine;
  std::vector<zKeyEvt> keys, chars;
  int onKeyDown(const zKeyEvt& k) override {
    keys.push_back(k);
    return k.key == kit::VK_DELETE;  // swallow Delete
  }
  int onChar(const zKeyEvt& k) override {
    chars.push_back(k);
    return k.ch == 'x';  // refuse 'x'
  }
};

TEST_F(Controls, EditLineHooksSeeKeysCharactersAndModifiers) {
  auto* e = new HookedEdit(&dlg, IDC_EDIT);
  // onChar sees all three characters, including the refused 'x', but only "ab" reaches the text.
  h.type(e->widget(), "axb");
  EXPECT_EQ(e->text(), "ab");
  ASSERT_EQ(e->chars.size(), 3u);
  EXPECT_EQ(e->chars[1].ch, 'x');
  // With the caret at 0, an unswallowed Delete would remove 'a'.
  e->setCaret(0);
  h.key(e->widget(), Qt::Key_Delete);
  EXPECT_EQ(e->text(), "ab");  // swallowed
  // The key event carries control character 3 as its text. onKeyDown reports the key as uppercase
  // 'C' with its modifiers, and onChar gets the 3 as ch.
  h.key(e->widget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(3)));
  ASSERT_FALSE(e->keys.empty());
  const zKeyEvt& k = e->keys.back();
  EXPECT_EQ(k.key, 'C');
  EXPECT_TRUE(k.ctrl);
  EXPECT_TRUE(k.shift);
  EXPECT_FALSE(k.alt);
  EXPECT_EQ(e->chars.back().ch, 3);

  // Selecting [0,1) covers "a". Copy puts it on the system clipboard, cut leaves "b", and pasting
  // at caret 1 gives "ba".
  e->setSelection(0, 1);
  int s = -1, end = -1;
  e->selection(s, end);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(end, 1);
  e->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "a");
  e->cut();
  EXPECT_EQ(e->text(), "b");
  e->setCaret(1);
  e->paste();
  EXPECT_EQ(e->text(), "ba");
}

// Binding the std::string loads "init" at construction. The limit of 5 lets typing add only "a" (4
// + 1). setText ignores the limit, and store() writes the text back into the string.
TEST_F(Controls, TextLimitBindsTypingOnlyAndBoundEditLoadsAndStores) {
  std::string bound = "init";
  auto* e = new zEditBase(&dlg, IDC_EDIT, &bound);
  EXPECT_EQ(e->text(), "init");
  e->setTextLimit(5);
  h.type(e->widget(), "abc");
  EXPECT_EQ(e->text(), "inita");
  e->setText("much longer than five");
  EXPECT_EQ(e->text(), "much longer than five");
  e->setText("typed");
  EXPECT_TRUE(e->store());
  EXPECT_EQ(bound, "typed");
}

// Returning 1 from both mouse hooks swallows the press, so no command reaches the dialog.
struct Lamp : zBitmapButton {
  using zBitmapButton::zBitmapButton;
  int onMouseDown() override { return 1; }
  int onMouseUp() override { return 1; }
};

TEST_F(Controls, BitmapButtonCommandsUnlessItSwallowsThePress) {
  int commands = 0;
  // The comma expression counts the command and returns 0.
  dlg.setCommandHandler(IDC_LAMP, [&] { return ++commands, 0; });
  auto* plain = new zBitmapButton(&dlg, IDC_LAMP, 500);
  EXPECT_EQ(plain->text(), " Lamp");
  h.click(plain->widget());
  EXPECT_EQ(commands, 1);
  // The plain button is deleted so that only one control holds IDC_LAMP.
  delete plain;
  auto* lamp = new Lamp(&dlg, IDC_LAMP, 500);
  h.click(lamp->widget());
  EXPECT_EQ(commands, 1);
  lamp->setCheck(true);
  EXPECT_TRUE(lamp->check());
  lamp->disable();
  EXPECT_FALSE(lamp->isEnabled());
  // The button still paints while it is checked and disabled.
  EXPECT_FALSE(Harness::isBlank(Harness::grab(lamp->widget())));
}

// Every tip query for a hook-driven tool calls getTipText, which returns the next count.
struct CountingTips : zToolTipCtrl {
  using zToolTipCtrl::zToolTipCtrl;
  int n = 0;
  void getTipText(zWindow*, std::string& answer) override { answer = std::to_string(++n); }
};

TEST_F(Controls, ToolTipsTakeTheTableTextOrAskTheHook) {
  auto* tips = new CountingTips(&dlg);
  // IDC_PUSH gets fixed text from the table. IDC_GRID is added without text, so its tips come from
  // getTipText ("1", then "2"). IDC_LIST is registered neither way and gets an empty string.
  tips->setTips({{IDC_PUSH, "Push it"}});
  tips->addTool(IDC_GRID);
  EXPECT_EQ(tips->tipFor(Harness::find(&dlg, IDC_PUSH)), "Push it");
  EXPECT_EQ(tips->tipFor(Harness::find(&dlg, IDC_GRID)), "1");
  EXPECT_EQ(tips->tipFor(Harness::find(&dlg, IDC_GRID)), "2");
  EXPECT_EQ(tips->tipFor(Harness::find(&dlg, IDC_LIST)), "");  // not a tool
}

struct FocusWatcher : zFormDialog {
  using zFormDialog::zFormDialog;
  std::vector<int> ids;
  int onFocusChange(const zFocusEvt& e) override {
    ids.push_back(e.id);
    return 0;
  }
};

// A plain TEST is used here because the dialog must be the FocusWatcher subclass rather than the
// fixture's dialog.
TEST(Focus, ChangesReachTheDialogOfTheFocusedControl) {
  Harness& h = Harness::instance();
  FocusWatcher dlg(nullptr, IDD_CONTROLS);
  auto* edit = new zEditLine(&dlg, IDC_EDIT);
  int lost = 0;
  edit->on_focus_lost = [&] { ++lost; };
  dlg.show();
  h.focus(Harness::find(&dlg, IDC_EDIT));
  EXPECT_EQ(lost, 0);
  h.focus(Harness::find(&dlg, IDC_LIST));
  EXPECT_EQ(lost, 1);
  // Both the edit gaining focus and the list gaining focus reach the dialog, and the list is
  // reported last.
  ASSERT_GE(dlg.ids.size(), 2u);
  EXPECT_EQ(dlg.ids.back(), IDC_LIST);
  EXPECT_NE(std::find(dlg.ids.begin(), dlg.ids.end(), IDC_EDIT), dlg.ids.end());
}
}  // namespace

namespace {
// The bound value starts at the largest 32-bit unsigned number to show that the full range loads.
// One above it, empty text, letters and a minus sign all fail validation.
TEST_F(Controls, UnsignedEditValidatesAndStoresDecimalNumbers) {
  unsigned value = 4294967295u;
  auto* e = new zEditBase(&dlg, IDC_EDIT, &value);
  EXPECT_EQ(e->text(), "4294967295");
  const std::pair<const char*, bool> cases[] = {{"0", true}, {"1024", true}, {"4294967296", false},
                                                {"", false}, {"12a", false}, {"-1", false}};
  for (const auto& [text, valid] : cases) {
    e->setText(text);
    EXPECT_EQ(e->validate(), valid) << text;
  }
  e->setText("24");
  // storeData stores through the dialog's bound controls. On invalid text it returns false and
  // leaves the value at 24.
  EXPECT_TRUE(dlg.storeData());
  EXPECT_EQ(value, 24u);
  e->setText("x");
  EXPECT_FALSE(dlg.storeData());
  EXPECT_EQ(value, 24u);
}

// Adding the status line makes the dialog taller and places the line at or below the old height.
TEST_F(Controls, StatusLineItemsSitBelowTheTemplate) {
  int before = dlg.widget()->height();
  auto* line = new zStatusLineEZ(&dlg, 256, 1);
  line->setItemText(0, "Adapter 1: Active, no backup.");
  EXPECT_EQ(line->itemText(0), "Adapter 1: Active, no backup.");
  EXPECT_GT(dlg.widget()->height(), before);
  EXPECT_GE(line->widget()->y(), before);
}
}  // namespace
