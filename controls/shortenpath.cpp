// Shortening of a file path with "..." so that it fits a width.
#include "controls/shortenpath.h"

#include "common/pathstr.h"
#include "forms/graphics/canvas.h"
#include "platform/base/charwalk.h"

namespace {

// Removes the first directory of Dir and puts "...\" in its place, keeping a leading
// backslash.
void CutFirstDirectory(std::string& Dir) {
  if (Dir == "\\") {
    Dir.clear();
    return;
  }
  const bool root = !Dir.empty() && Dir[0] == '\\';
  if (root) Dir.erase(0, 1);
  // A leading "." is taken for the "...\" of an earlier pass: its 4 characters go, also when
  // a directory's own name starts with a dot.
  if (!Dir.empty() && Dir[0] == '.') Dir.erase(0, 4);
  const auto slash = win::FindChar936(Dir, '\\');
  if (slash != std::string::npos)
    Dir = "...\\" + Dir.substr(slash + 1);
  else
    Dir.clear();
  if (root) Dir.insert(0, "\\");
}

}  // namespace

std::string ShortenPath(const std::string& S, const TTextWidthFunc& textWidth, int maxWidth) {
  std::string R = S;
  std::string Dir = ExtractFilePath(S);
  const std::string Name = S.substr(Dir.size());
  std::string Drive;
  if (Dir.size() >= 2 && Dir[1] == ':') {
    Drive = Dir.substr(0, 2);
    Dir.erase(0, 2);
  }
  while ((!Dir.empty() || !Drive.empty()) && textWidth(R) > maxWidth) {
    if (Dir == "\\...\\") {
      Drive.clear();
      Dir = "...\\";
    } else if (Dir.empty()) {
      Drive.clear();
    } else {
      CutFirstDirectory(Dir);
    }
    R = Drive + Dir + Name;
  }
  return R;
}

std::string ShortenPath(const std::string& S, forms::TCanvas& canvas, int maxWidth) {
  return ShortenPath(
      S, [&canvas](std::string_view text) { return canvas.TextWidth(std::string(text)); },
      maxWidth);
}
