// The edit's colours: window white inside, whatever the colour of its form.
#include "forms/widgets/edit.h"

#include <gtest/gtest.h>

#include "forms/core/form.h"
#include "testsupport/golden.h"

namespace {

using namespace forms;

TEST(Edit, PaintsTheWindowColourOnAFaceColouredForm) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  form->SetClientWidth(120);
  form->SetClientHeight(40);
  auto* edit = new TEdit(form);
  edit->SetBounds(8, 8, 100, 20);
  EXPECT_EQ(edit->Color(), clWindow);
  QImage image = RenderWidget(edit);
  // Inside the two-pixel sunken frame, right of any text.
  EXPECT_EQ(image.pixelColor(90, 10), ToQColor(clWindow));
  // The form around it keeps its face colour.
  EXPECT_EQ(RenderWidget(form).pixelColor(2, 2), ToQColor(clBtnFace));
  form->Free();
}

}  // namespace
