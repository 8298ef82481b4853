// The program's built-in files: the bitmap resources and the application icon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

// The bytes of a 16-colour BMP file for a bitmap resource name such as "WIZARDIMAGE",
// "DISKIMAGE" or "NFC_HARD95", compared without regard to case as Windows compares resource
// names. An empty view when the program has no such bitmap.
std::string_view FindBitmapResource(std::string_view name);

// The names of all bitmap resources, in upper case.
std::vector<std::string> BitmapResourceNames();

// The application icon file (.ico) with its 32 x 32 and 16 x 16 pictures.
std::string_view ApplicationIconFile();

// Any built-in file by its file name ("DISKIMAGE.bmp", "MAINICON.ico"); empty when there is none.
std::string_view FindEmbeddedFile(std::string_view fileName);

namespace detail {
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;
}  // namespace detail

}  // namespace resources
