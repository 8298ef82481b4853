/*
 * Exercises the edit, memo, radio button, list box and notebook controls on a form made anew for
 * each test. The tests change them through setters or through key events sent straight to the
 * control, then read back text, state and click counts. Control text is in code page 936, so
 * Chinese literals go through Ansi first. The tests delete no control themselves; TearDown frees
 * only the form.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "forms/app/application.h"
#include "forms/graphics/qtext.h"
#include "forms/testutil.h"
#include "forms/widgets/button.h"
#include "forms/widgets/edit.h"
#include "forms/widgets/listbox.h"
#include "forms/widgets/memo.h"
#include "forms/widgets/notebook.h"
#include "forms/widgets/radiobutton.h"

namespace {

using namespace forms;

std::string Ansi(const char* utf8) {
  return FromQString(QString::fromUtf8(utf8));
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TForm(nullptr);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
  }
  void TearDown() override { form->Free(); }
  TForm* form;
};

// The license memo: read-only, Enter not accepted, so Enter presses the default button.
TEST_F(ControlsTest, ReadOnlyMemoPassesEnterToTheDefaultButton) {
  auto* memo = new TMemo(form);
  memo->SetReadOnly(true);
  memo->SetWantReturns(false);
  memo->SetText(Ansi("第一行\r\n第二行"));
  EXPECT_EQ(memo->Text(), Ansi("第一行\r\n第二行"));
  EXPECT_EQ(memo->LineCount(), 2);
  auto* next = new TButton(form);
  next->SetDefault(true);
  int clicks = 0;
  next->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  memo->SetFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the click can be counted at once.
  QCoreApplication::sendEvent(memo, &enter);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(memo->Text(), Ansi("第一行\r\n第二行"));
}

// MaxLength counts code page 936 bytes: a Chinese character takes two.
TEST_F(ControlsTest, EditMaxLengthCountsBytes) {
  auto* edit = new TEdit(form);
  edit->SetMaxLength(5);
  // 2 + 2 + 1 = 5 bytes, exactly the limit.
  EXPECT_TRUE(edit->AutomationSetText(Ansi("安装a")));
  EXPECT_EQ(edit->Text(), Ansi("安装a"));
  EXPECT_FALSE(edit->AutomationSetText(Ansi("安装程")));  // six bytes
  // A text that is too long is refused whole, not cut to the part that fits.
  EXPECT_EQ(edit->Text(), Ansi("安装a"));
  edit->SetFocus();
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  // Moves the cursor to the end without selecting. With the text selected, the typed letter would
  // replace it and fit the limit.
  edit->end(false);
  QCoreApplication::sendEvent(edit, &typed);  // a sixth byte is refused
  EXPECT_EQ(edit->Text(), Ansi("安装a"));
}

TEST_F(ControlsTest, RadioButtonsOfOneParentExcludeEachOther) {
  auto* yes = new TRadioButton(form);
  auto* no = new TRadioButton(form);
  int yesClicks = 0;
  yes->OnClick = [&](TObject*) { ++yesClicks; };
  yes->SetChecked(true);
  // Unlike a list selection, checking a radio button in code does raise its click.
  EXPECT_EQ(yesClicks, 1);
  no->SetChecked(true);
  EXPECT_FALSE(yes->Checked());
  // Unchecking in code may leave the group with no button checked; the earlier choice does not
  // come back.
  no->SetChecked(false);
  EXPECT_FALSE(no->Checked());
  EXPECT_FALSE(yes->Checked());
}

TEST_F(ControlsTest, SortedListAndItemIndexSetInCode) {
  auto* list = new TListBox(form);
  list->SetSorted(true);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  for (const char* s : {"beta", "Alpha", "gamma", "ALPHA2"})
    list->Items().Add(s);
  // The order ignores case: compared by bytes, "ALPHA2" would come before "Alpha".
  EXPECT_EQ(list->Items().Text(), "Alpha\r\nALPHA2\r\nbeta\r\ngamma\r\n");
  EXPECT_EQ(list->Items().IndexOf("GAMMA"), 3);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  EXPECT_EQ(list->ItemIndex(), 2);
  list->SetItemIndex(-1);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(clicks, 0);  // selections made in code raise no click
  list->Items().SetObject(1, 42);
  EXPECT_EQ(list->Items().Object(1), 42);
  // Four items, so 3 is the last valid index.
  EXPECT_THROW(list->Items().Get(4), std::out_of_range);
}

TEST_F(ControlsTest, NotebookShowsOnePageAtATime) {
  auto* book = new TNotebook(form);
  TPage* main = book->AddPage("main");
  TPage* license = book->AddPage("license");
  auto* onLicense = new TButton(license);
  form->Show();
  book->SetPageIndex(0);
  EXPECT_EQ(book->ActivePage(), main);
  // The form is already shown, so only the inactive page can be hiding this button.
  EXPECT_FALSE(onLicense->isVisible());
  book->SetActivePage(license);
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_TRUE(onLicense->isVisible());
  EXPECT_THROW(book->SetPageIndex(2), std::out_of_range);
}

}  // namespace
