#include "forms/app/application.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <stdexcept>

#include "forms/graphics/qtext.h"
#include "forms/testutil.h"

namespace {

using namespace forms;

// The standard error box appends "." when the last byte sorts after "." (0x2E), except after a
// full-width sentence end.
TEST(Application, ExceptionBoxTextTable) {
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"Disk full", "Disk full."},
      {"Done.", "Done."},
      {"Really!", "Really!"},  // '!' is 0x21
      {"(a)", "(a)"},          // ')' is 0x29
      {"trailing ", "trailing "},
      {"x-", "x-"},   // '-' is 0x2D
      {"x/", "x/."},  // '/' is 0x2F
      {"Error 5", "Error 5."},
      {"\xB0\xB2\xD7\xB0", "\xB0\xB2\xD7\xB0."},  // a Chinese text gets one
      // ... unless it ends in a full-width stop, "！" or "？" (code page 936 bytes).
      {"\xD2\xD1\xB5\xBD\xCE\xC4\xBC\xFE\xBD\xE1\xCE\xB2\xA1\xA3",
       "\xD2\xD1\xB5\xBD\xCE\xC4\xBC\xFE\xBD\xE1\xCE\xB2\xA1\xA3"},  // 已到文件结尾。
      {"\xCD\xCB\xB3\xF6\xA3\xBF", "\xCD\xCB\xB3\xF6\xA3\xBF"},      // 退出？
      {"\xBE\xAF\xB8\xE6\xA3\xA1", "\xBE\xAF\xB8\xE6\xA3\xA1"},      // 警告！
      // The same bytes that are not that character: "\xA1" ends "A1 A1", then "A3" alone.
      {"\xA1\xA1\xA3", "\xA1\xA1\xA3."},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExceptionBoxText(c.message), c.shown) << c.message;
}

TEST(Application, ShowExceptionUsesTitleErrorIconAndOk) {
  EnsureTestApplication();
  formstest::TRecordingListener heard;
  Application->SetTitle(FromQString(QString::fromUtf8("安装")));
  formstest::PressWhenBoxShows(IDOK, [](TMessageBoxDialog* box) {
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("安装"));
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("Text"))->text(),
              QString::fromUtf8("无法建立目录."));
  });
  Application->ShowException(std::runtime_error(FromQString(QString::fromUtf8("无法建立目录"))));
  ASSERT_EQ(heard.Boxes.size(), 1u);
  EXPECT_EQ(heard.Boxes[0].Icon, "stop");
  EXPECT_EQ(heard.Boxes[0].Buttons, "ok");
  EXPECT_EQ(heard.Boxes[0].Kind, "");
  Application->SetTitle("Setup");
}

TEST(Application, SilentExceptionsAreNotShown) {
  EnsureTestApplication();
  struct Silent : std::runtime_error {
    Silent() : std::runtime_error("silent") {}
  };
  SetSilentExceptionTest(
      [](const std::exception& e) { return dynamic_cast<const Silent*>(&e) != nullptr; });
  formstest::TRecordingListener heard;
  CallSafely([] { throw Silent(); });
  EXPECT_TRUE(heard.Boxes.empty());
  std::string seen;
  Application->OnException = [&](const std::exception& e) { seen = e.what(); };
  CallSafely([] { throw std::runtime_error("loud"); });
  EXPECT_EQ(seen, "loud");
  Application->OnException = nullptr;
  SetSilentExceptionTest(nullptr);
}

// Minimising the program minimises the main form, hides the windows it owns and raises
// OnMinimize; restoring brings them back and raises OnRestore.
TEST(Application, MinimiseAndRestore) {
  EnsureTestApplication();
  auto* main = new TForm(Application);
  auto* child = new TForm(Application);
  child->SetOwnerWindow(main);
  Application->SetMainForm(main);
  main->Show();
  child->Show();
  int minimised = 0, restored = 0;
  Application->OnMinimize = [&](TObject*) { ++minimised; };
  Application->OnRestore = [&](TObject*) { ++restored; };
  Application->Minimize();
  EXPECT_TRUE(Application->IsMinimized());
  EXPECT_EQ(minimised, 1);
  EXPECT_FALSE(child->isVisible());
  Application->Minimize();  // already minimised: nothing more
  EXPECT_EQ(minimised, 1);
  Application->Restore();
  EXPECT_FALSE(Application->IsMinimized());
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(main->isMinimized());
  Application->OnMinimize = nullptr;
  Application->OnRestore = nullptr;
  Application->SetMainForm(nullptr);
  std::vector<TForm*> owned = Application->Forms();
  EXPECT_NE(std::find(owned.begin(), owned.end(), child), owned.end());
  main->Free();  // takes the child along
  owned = Application->Forms();
  EXPECT_EQ(std::find(owned.begin(), owned.end(), child), owned.end());
}

TEST(Application, ActiveFormIsTheLastShownVisibleOne) {
  EnsureTestApplication();
  auto* a = new TForm(nullptr);
  auto* b = new TForm(nullptr);
  a->Show();
  b->Show();
  EXPECT_EQ(Application->ActiveForm(), b);
  b->Hide();
  EXPECT_EQ(Application->ActiveForm(), a);
  a->Free();
  b->Free();
}

}  // namespace
