// The setup child form base: owned by the background window (the application's main form)
// and answering its palette; without a background window neither.
#include "install/childform.h"

#include <gtest/gtest.h>

#include "forms/app/application.h"
#include "testsupport/golden.h"

namespace {

class TBackground : public forms::TForm {
 public:
  using forms::TForm::TForm;
  forms::HPALETTE GetPalette() const override { return 0x1234; }
};

class TChild : public TSetupChildForm {
 public:
  using TSetupChildForm::TSetupChildForm;
};

class ChildFormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  void TearDown() override {
    while (!forms::Application->AllForms().empty())
      forms::Application->AllForms().back()->Free();
    forms::Application->SetMainForm(nullptr);
  }
};

TEST_F(ChildFormTest, IsOwnedByTheBackgroundWindowAndSharesItsPalette) {
  auto* background = new TBackground(forms::Application);
  forms::Application->SetMainForm(background);
  auto* child = forms::Application->CreateForm<TChild>();
  child->HandleNeeded();
  EXPECT_EQ(child->OwnerWindow(), background);
  EXPECT_EQ(child->Palette(), 0x1234u);
  EXPECT_EQ(BackgroundWindow(child), background);
  EXPECT_FALSE(child->KeepHidden);
}

TEST_F(ChildFormTest, WithoutABackgroundWindowItHasNoOwnerAndNoPalette) {
  auto* child = forms::Application->CreateForm<TChild>();  // becomes the main form itself
  child->HandleNeeded();
  EXPECT_EQ(child->OwnerWindow(), nullptr);
  EXPECT_EQ(child->Palette(), 0u);
  EXPECT_EQ(BackgroundWindow(child), nullptr);
}

}  // namespace
