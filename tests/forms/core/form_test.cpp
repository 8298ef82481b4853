#include "forms/core/form.h"

#include <gtest/gtest.h>

#include <QWindow>

#include "forms/app/application.h"
#include "forms/core/keys.h"
#include "forms/graphics/qtext.h"
#include "forms/testutil.h"
#include "forms/widgets/button.h"
#include "forms/widgets/edit.h"

namespace {

using namespace forms;

class TTestForm : public TForm {
 public:
  explicit TTestForm(TApplication* owner) : TForm(owner) {
    SetClientWidth(200);
    SetClientHeight(100);
    Edit = new TEdit(this);
    Edit->SetName("DirEdit");
    Edit->SetBounds(8, 8, 100, 20);
    OkButton = new TButton(this);
    OkButton->SetName("OKButton");
    OkButton->SetBounds(8, 40, 75, 23);
    OkButton->SetDefault(true);
    OkButton->OnClick = [this](TObject*) { ++okClicks; };
    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetBounds(90, 40, 75, 23);
    CancelButton->SetCancel(true);
    CancelButton->OnClick = [this](TObject*) { ++cancelClicks; };
    OnCreate = [this](TObject*) { ++creates; };
  }
  TEdit* Edit;
  TButton* OkButton;
  TButton* CancelButton;
  int okClicks = 0, cancelClicks = 0, creates = 0;
};

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
};

TEST_F(FormTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  auto* form = Application->CreateForm<TTestForm>();
  Application->SetMainForm(nullptr);
  form->Show();
  form->Edit->SetFocus();
  PressKey(form->Edit, Qt::Key_Return);  // the edit does not want Enter: the form takes it
  EXPECT_EQ(form->okClicks, 1);
  PressKey(form->Edit, Qt::Key_Escape);
  EXPECT_EQ(form->cancelClicks, 1);
  // Enter on a focused button presses that button.
  form->CancelButton->SetFocus();
  PressKey(form->CancelButton, Qt::Key_Enter);
  EXPECT_EQ(form->cancelClicks, 2);
  EXPECT_EQ(form->okClicks, 1);
  // A hidden or disabled default button is not pressed.
  form->OkButton->SetEnabled(false);
  form->Edit->SetFocus();
  PressKey(form->Edit, Qt::Key_Return);
  EXPECT_EQ(form->okClicks, 1);
  // OnKeyDown sees the key first and may swallow it.
  form->OkButton->SetEnabled(true);
  form->OnKeyDown = [](TObject*, unsigned short& key, TShiftState) {
    if (key == VK_RETURN) key = 0;
  };
  PressKey(form, Qt::Key_Return);
  EXPECT_EQ(form->okClicks, 1);
  EXPECT_EQ(form->creates, 1);
  form->Free();
}

TEST_F(FormTest, ShowModalEndsWithTheButtonsModalResultUnlessCloseQueryRefuses) {
  auto* form = new TTestForm(nullptr);
  form->OkButton->SetModalResult(mrOk);
  form->CancelButton->SetModalResult(mrCancel);
  int queries = 0;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  // The user: OK first (refused by the close query), then Esc once the refusal is through.
  QTimer user;
  user.setInterval(1);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (!form->isVisible()) return;
    if (queries == 0 && form->ModalResult() == mrNone) {
      form->OkButton->click();
    } else if (queries == 1 && form->ModalResult() == mrNone) {
      user.stop();
      PressKey(form, Qt::Key_Escape);  // Esc presses Cancel: allowed now
    }
  });
  user.start();
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->creates, 1);  // OnCreate ran at the first show
  form->Free();
}

TEST_F(FormTest, CloseHidesOrKeepsTheFormAsOnCloseSays) {
  auto* form = new TTestForm(nullptr);
  form->Show();
  TCloseAction wanted = caNone;
  form->OnClose = [&](TObject*, TCloseAction& a) {
    EXPECT_EQ(a, caHide);
    a = wanted;
  };
  form->Close();
  EXPECT_TRUE(form->isVisible());
  wanted = caHide;
  form->Close();
  EXPECT_FALSE(form->isVisible());
  form->Free();
}

TEST_F(FormTest, OwnedWindowIsHiddenWithItsMinimisedOwnerAndComesBack) {
  auto* owner = new TTestForm(nullptr);
  auto* child = new TTestForm(nullptr);
  auto* hiddenChild = new TTestForm(nullptr);
  child->SetOwnerWindow(owner);
  hiddenChild->SetOwnerWindow(owner);
  owner->Show();
  child->Show();
  EXPECT_EQ(child->parentWidget(), owner);
  owner->SetWindowState(wsMinimized);
  EXPECT_FALSE(child->isVisible());
  EXPECT_FALSE(hiddenChild->isVisible());
  owner->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(hiddenChild->isVisible());  // only the windows hidden with the owner return
  // A window that the program hides while its owner is minimised stays hidden.
  owner->SetWindowState(wsMinimized);
  child->Hide();
  owner->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(child->isVisible());
  owner->Free();  // frees the owned windows first
  SUCCEED();
}

// An owned window is a dialog of its owner for the window manager (its transient parent is
// the owner's window); one that the window manager minimised together with its owner comes
// back in its normal state, not iconic.
TEST_F(FormTest, OwnedWindowIsADialogOfItsOwnerAndComesBackNotMinimised) {
  auto* owner = new TTestForm(nullptr);
  auto* child = new TTestForm(nullptr);
  child->SetOwnerWindow(owner);
  owner->Show();
  child->Show();
  EXPECT_EQ(child->windowType(), Qt::Dialog);
  EXPECT_EQ(owner->windowType(), Qt::Window);
  ASSERT_NE(child->windowHandle(), nullptr);
  EXPECT_EQ(child->windowHandle()->transientParent(), owner->windowHandle());
  child->setWindowState(Qt::WindowMinimized);  // as the window manager does
  owner->SetWindowState(wsMinimized);
  owner->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(child->isMinimized());
  child->Hide();
  child->setWindowState(Qt::WindowMinimized);
  child->Show();
  EXPECT_FALSE(child->isMinimized());
  owner->Free();
}

TEST_F(FormTest, PostedMessagesArriveThroughTheLoopAndSentOnesAtOnce) {
  auto* form = new TTestForm(nullptr);
  std::vector<std::pair<WPARAM, LPARAM>> seen;
  form->SetMessageHandler(0x133C, [&](TMessage& m) {
    seen.push_back({m.WParam, m.LParam});
    m.Result = 7;
  });
  PostMessage(form, 0x133C);
  PostMessage(form, 0x133C, 1, 2);
  PostMessage(form, 0x1234);  // no handler: ignored
  EXPECT_TRUE(seen.empty());
  Application->ProcessMessages();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (std::pair<WPARAM, LPARAM>(1, 2)));
  EXPECT_EQ(SendMessage(form, 0x133C, 3, 4), 7);
  EXPECT_EQ(seen.size(), 3u);
  // A message to a form freed before it arrives is dropped.
  PostMessage(form, 0x133C);
  form->Free();
  Application->ProcessMessages();
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FormTest, ShownAndHiddenFormsAreReported) {
  formstest::TRecordingListener heard;
  auto* form = new TTestForm(nullptr);
  form->SetCaption(FromQString(QString::fromUtf8("欢迎")));
  form->Show();
  form->Hide();
  form->Free();
  ASSERT_EQ(heard.Forms.size(), 2u);
  EXPECT_EQ(heard.Forms[0].FormClass, "TTestForm");
  EXPECT_EQ(heard.Forms[0].Caption, FromQString(QString::fromUtf8("欢迎")));
  EXPECT_TRUE(heard.Forms[0].Visible);
  EXPECT_FALSE(heard.Forms[1].Visible);
}

// The main window starts the program's steps on its first activation; the offscreen
// platform activates a window that is shown, as a window manager does.
TEST_F(FormTest, ShowingAFormActivatesIt) {
  auto* form = new TTestForm(nullptr);
  int activations = 0, shows = 0;
  form->OnActivate = [&](TObject*) { ++activations; };
  form->OnShow = [&](TObject*) { ++shows; };
  form->Show();
  EXPECT_EQ(shows, 1);
  formstest::ProcessUntil([&] { return activations > 0; }, 500);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(Application->ActiveForm(), form);
  form->Free();
}

TEST_F(FormTest, StayOnTopMovesInAndOutOfTheTopmostBand) {
  auto* form = new TTestForm(nullptr);
  form->SetFormStyle(fsStayOnTop);
  form->Show();
  EXPECT_TRUE(form->Topmost());
  EXPECT_TRUE(form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  form->SetTopmost(false);
  EXPECT_FALSE(form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->isVisible());  // changing the band does not hide the window
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  form->Free();
}

}  // namespace
