// The background window's picture: colour scaling, the 64-colour logical palette and the
// rendered window against reference images (gradient, solid, a title that wraps, a system
// colour).
#include "ui/gradient.h"

#include <gtest/gtest.h>

#include "forms/app/application.h"
#include "platform/base/codepage.h"
#include "setup/state.h"
#include "testsupport/golden.h"
#include "ui/mainform.h"

namespace {

using namespace forms;

TEST(GradientColors, ScalesEachByteAndKeepsTheFourth) {
  struct Case {
    TColor rgb;
    int factor;
    TColor scaled;
  };
  const Case cases[] = {
      {RGB(0, 0, 255), 255, RGB(0, 0, 255)},
      {RGB(0, 0, 255), 3, RGB(0, 0, 3)},
      {RGB(255, 128, 1), 128, RGB(128, 64, 0)},  // integer division: 1 * 128 / 255 = 0
      {RGB(200, 100, 50), 0, RGB(0, 0, 0)},
      {static_cast<TColor>(0x02FF00FF), 127, static_cast<TColor>(0x027F007F)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleColor(c.rgb, c.factor), c.scaled) << c.rgb;

  // White shows the factors themselves: they fall by 4 per entry, from 255 to 255 - 63 * 4 = 3.
  const TGradientPalette palette = MakeGradientPalette(RGB(255, 255, 255));
  EXPECT_EQ(palette[0], RGB(255, 255, 255));
  EXPECT_EQ(palette[1], RGB(251, 251, 251));
  EXPECT_EQ(palette[63], RGB(3, 3, 3));
}

struct PictureCase {
  const char* golden;
  // Laid out as 0x00BBGGRR, so 0x00FF0000 is blue; with the high bit set it is a system colour
  // index.
  std::uint32_t backColor;
  std::uint16_t options;
  const char* title;
  const char* corner;
};

class BackgroundWindow : public ::testing::TestWithParam<PictureCase> {};

TEST_P(BackgroundWindow, LooksAsTheReference) {
  EnsureTestApplication();
  const PictureCase& c = GetParam();
  TSetupState& state = SetupState();
  // A fresh header keeps fields of the previous case from leaking into this one.
  state.SetupHeader = TSetupDataHeader();
  state.SetupHeader.ProductName = "Demo";
  state.SetupHeader.ProductTitle = win::Utf8ToAnsi(c.title);
  state.SetupHeader.CornerText = win::Utf8ToAnsi(c.corner);
  state.SetupHeader.BackColor = c.backColor;
  state.SetupHeader.Options = c.options;
  auto* form = new TMainForm(Application);
  // The form class's palette query answers the logical palette of the gradient.
  const HPALETTE palette = static_cast<TForm*>(form)->GetPalette();
  EXPECT_EQ(palette, form->Palette());
  // A solid background needs no palette, so exactly those cases must answer 0.
  EXPECT_EQ(palette == 0, (c.options & hoSolidBackground) != 0);
  if (palette) {
    // One entry more than expected is asked for, so that a palette larger than 64 would show.
    PALETTEENTRY entries[65];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 65, entries), 64u);
    // ColorToRGB resolves a system colour before the shades are computed.
    const TGradientPalette colors = MakeGradientPalette(ColorToRGB(c.backColor));
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), colors[i]) << i;
      EXPECT_EQ(entries[i].peFlags, 0);
    }
  }
  form->SetWindowState(wsNormal);
  // A fixed size, since the wrapping of the title and the picture's dimensions depend on it.
  form->SetBounds(0, 0, 480, 320);
  EXPECT_TRUE(MatchesGolden(RenderWidget(form), c.golden));
  // Freed here rather than left to its owner, so that the palette handle can be checked
  // afterwards.
  form->Free();
  // Without a buffer the call returns the number of entries, and 0 for a handle that no longer
  // exists. In the solid cases the handle was 0 from the start.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u);  // deleted with the window
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BackgroundWindow,
    ::testing::Values(
        PictureCase{"mainform_gradient", 0x00FF0000, 0, "星光记事本 1.0", "版权所有 (C) 星光软件"},
        PictureCase{"mainform_solid", 0x00008000, hoSolidBackground, "Solid Product", "corner"},
        PictureCase{"mainform_wrapping_title", 0x000000C0, 0,
                    "一个很长很长的产品标题，长得在窗口里放不下，所以要换行显示 Version 2.0",
                    "第一行\r\n第二行比较长的角落文字"},
        PictureCase{"mainform_system_color", 0x8000000F, hoSolidBackground, "clBtnFace", ""}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
      // The reference name also names the test, so it must be unique and hold only letters, digits
      // and underscores.
      return std::string(info.param.golden);
    });

}  // namespace
