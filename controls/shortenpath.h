// Shortening of a file path with "..." so that it fits a width, as the path label shows it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The width in pixels of a text as it would be drawn.
using TTextWidthFunc = std::function<int(std::string_view text)>;

// Drops leading directories of path S, replacing them with "...", until the text is at most
// maxWidth pixels wide or nothing is left to drop; then also the drive and the "..." go. A path
// without directory is never shortened. The result may still be wider than maxWidth.
std::string ShortenPath(const std::string& S, const TTextWidthFunc& textWidth, int maxWidth);

namespace forms {
class TCanvas;
}

// The same, measuring the text with the canvas's font.
std::string ShortenPath(const std::string& S, forms::TCanvas& canvas, int maxWidth);
