/*
 * Picks the file that FONTCONFIG_FILE will name. PrepareFontConfiguration finds the folder of the
 * running program and asks FontConfigurationPath for a path, which is either the fonts.conf there
 * or a TempConfig holding the built-in text, then exports it. When neither can be had the path is
 * empty and the environment stays as it was.
 */
#include "forms/graphics/fontconfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace forms {

extern const char kFontsConf[];  // generated from resources/fonts.conf

namespace {

// stat follows links, so a link to a regular file counts, while a folder of that name does not.
bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealProgramDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  // readlink adds no terminating null, so the length has to come from n.
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The temporary copy of the built-in configuration, removed when the program ends.
class TempConfig {
 public:
  explicit TempConfig(const std::string& text) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/anzhuang-fonts-XXXXXX";
    // mkstemp replaces the XXXXXX inside templ, which then holds the real name.
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return;
    ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write, as on a full disk, leaves path_ empty and removes the partial file.
    if (written == static_cast<ssize_t>(text.size()))
      path_ = templ;
    else
      ::unlink(templ.c_str());
  }
  ~TempConfig() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& BuiltInFontConfiguration() {
  static const std::string text(kFontsConf);
  return text;
}

std::string FontConfigurationPath(const std::string& programDir) {
  if (!programDir.empty() && IsFile(programDir + "/fonts.conf")) return programDir + "/fonts.conf";
  // Built on the first call that needs it; later calls return the same path.
  static TempConfig temp(BuiltInFontConfiguration());
  return temp.Path();
}

std::string PrepareFontConfiguration() {
  // The real binary's folder: /proc/self/exe has every link resolved.
  std::string path = FontConfigurationPath(RealProgramDir());
  if (!path.empty()) ::setenv("FONTCONFIG_FILE", path.c_str(), 1);
  return path;
}

}  // namespace forms
