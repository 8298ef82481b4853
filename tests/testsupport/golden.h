// Golden images for drawing tests, and the offscreen application they render in.
//
// A test renders a widget offscreen and compares it pixel by pixel with the reference
// tests/data/golden/NAME.png:
//
//   EnsureTestApplication();
//   ...
//   EXPECT_TRUE(MatchesGolden(RenderWidget(&gauge), "gauge_half"));
//
// After a deliberate change of the drawing, regenerate the references and review them
// before committing:
//
//   ANZHUANG_UPDATE_GOLDEN=1 ctest --test-dir build -R Gauge
//
// A mismatch writes the rendered picture to $TMPDIR/anzhuang-golden/NAME.png for a look.
// Offscreen and a real X11 window render the same pixels, so the references hold for both.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>

class QWidget;

// Creates the program's application object once (offscreen platform unless one is set,
// the program's font configuration, classic style). Safe to call from every test.
void EnsureTestApplication();

// The widget as it looks, rendered without showing it on a screen.
QImage RenderWidget(QWidget* widget);

// Compares with tests/data/golden/NAME.png; with ANZHUANG_UPDATE_GOLDEN=1 writes it instead.
testing::AssertionResult MatchesGolden(const QImage& image, const std::string& name);
