// Message boxes: the text form on real streams (answers, defaults, end of
// input) and the scripted responder (queue, records, restoring the form).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win32/msgbox.h"

namespace {
struct TextRun {
  int answer;
  std::string shown;
};

TextRun runText(const std::string& input, const std::string& text, const std::string& caption, UINT flags) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fputs(input.c_str(), in);
  std::rewind(in);
  TextRun r{win32::textMessageBoxOn(in, out, text, caption, flags), {}};
  std::rewind(out);
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) r.shown += buf;
  std::fclose(in);
  std::fclose(out);
  return r;
}

TEST(TextMessageBox, AnswersTable) {
  struct Case {
    const char* input;
    UINT flags;
    int answer;
  };
  const Case cases[] = {
      {"", MB_OK, IDOK},                                  // end of input at once
      {"", MB_YESNO, IDNO},                               // end of input: never the default Yes
      {"", MB_OKCANCEL, IDCANCEL},
      {"", MB_YESNOCANCEL, IDCANCEL},
      {"\n", MB_YESNO, IDYES},                            // Enter: the default
      {"n\n", MB_YESNO, IDNO},
      {"  YES \n", MB_YESNO | MB_DEFBUTTON2, IDYES},
      {"cancel\n", MB_OKCANCEL, IDCANCEL},
      {"maybe\nq\nc\n", MB_YESNOCANCEL, IDCANCEL},        // asks again until it understands
      {"maybe\n", MB_YESNOCANCEL, IDCANCEL},              // then end of input
      {"y\n", MB_OKCANCEL, IDCANCEL},                     // not a button here: asked again, then EOF
  };
  for (const auto& c : cases) EXPECT_EQ(runText(c.input, "t", "c", c.flags).answer, c.answer) << c.input;
}

TEST(TextMessageBox, ShowsCaptionTextIconAndButtons) {
  auto r = runText("\n", "Do You Want To Enable atm Mib", " Corventine ATM SNMP Configuration ",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(r.answer, IDNO);
  EXPECT_EQ(r.shown,
            "==  Corventine ATM SNMP Configuration  == (Question)\n"
            "Do You Want To Enable atm Mib\n"
            "Yes / [No]? ");
}

// A long answer is one answer: its tail is never taken as the next box's.
TEST(TextMessageBox, ALongAnswerIsOneAnswer) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fputs((std::string(255, ' ') + "n\n" + std::string(300, 'x') + "\ny\n").c_str(), in);
  std::rewind(in);
  EXPECT_EQ(win32::textMessageBoxOn(in, out, "t", "c", MB_YESNO), IDNO);   // not Enter's Yes
  EXPECT_EQ(win32::textMessageBoxOn(in, out, "t", "c", MB_YESNO), IDYES);  // 300 x: asked again
  EXPECT_EQ(std::fgetc(in), EOF);
  std::fclose(in);
  std::fclose(out);
}

// An answer that is no button is met with what the box takes before it asks
// again; an OK box says Enter is what it wants.
TEST(TextMessageBox, AsksAgainSayingWhatItTakes) {
  EXPECT_EQ(runText("y\n\n", "Done", "c", MB_OK).shown,
            "== c ==\nDone\n[OK]? (press Enter for OK)\n[OK]? ");
  EXPECT_EQ(runText("maybe\n", "t", "c", MB_YESNOCANCEL | MB_DEFBUTTON2).shown,
            "== c ==\nt\nYes / [No] / Cancel? (answer Yes, No or Cancel, or its first letter, or press Enter for No)\n"
            "Yes / [No] / Cancel? \n");
}

TEST(ScriptedMessageBoxes, AnswersFromQueueThenDefaultsAndRecords) {
  {
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "Cap", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "Cap", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "third", nullptr, MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "first");
    EXPECT_EQ(boxes.shown()[1].flags, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(boxes.shown()[2].caption, "Error");  // Windows' caption when none is given
    {
      win32::ScriptedMessageBoxes inner;
      MessageBoxA(nullptr, "inner", "Cap", MB_OK);
      EXPECT_EQ(inner.shown().size(), 1u);
    }
    MessageBoxA(nullptr, "outer again", "Cap", MB_OK);
    EXPECT_EQ(boxes.shown().size(), 4u);
  }
  // An installed form takes the calls; setMessageBoxForm hands back the one
  // it replaced.
  int calls = 0;
  auto old = win32::setMessageBoxForm([&](HWND, const std::string&, const std::string&, UINT) {
    ++calls;
    return IDCANCEL;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(calls, 1);
  win32::setMessageBoxForm(std::move(old));
}

TEST(DefaultButton, FollowsDefButtonFlags) {
  EXPECT_EQ(win32::defaultButton(MB_OK), IDOK);
  EXPECT_EQ(win32::defaultButton(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(win32::defaultButton(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(win32::defaultButton(MB_YESNO | MB_DEFBUTTON3), IDYES);  // no third button
}
}  // namespace
