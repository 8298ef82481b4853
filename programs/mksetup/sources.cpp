// Reads what a description names on the host: files' bytes and times, and text files.
#include "programs/mksetup/sources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "programs/mksetup/filesource.h"
#include "programs/mksetup/textfile.h"

namespace mksetup {

// Fetches bytes, times and texts from host files. ReadTextSource resolves a path with HostPath,
// loads it with ReadHostFile and hands the bytes to DecodeTextFile. ReadHostFile sizes its buffer
// from stat, then demands exactly that many bytes followed by end of file, so a file that grows or
// shrinks in between raises an exception.
std::string ReadHostFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    throw Exception("cannot read \"" + path + "\": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw Exception("\"" + path + "\" is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("cannot read \"" + path + "\": " + std::strerror(errno));
  std::string data(static_cast<size_t>(st.st_size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.gcount() != static_cast<std::streamsize>(data.size()) || in.peek() != EOF)
    throw Exception("cannot read \"" + path + "\": it changed while being read");
  return data;
}

void CheckHostFile(const std::string& path) {
  const TFileSource source = TFileSource::HostFile(path);
  TSourceReader opened(source);
}

win::FILETIME HostFileTime(const std::string& path) {
  struct stat st;
  // A failed stat gives a zero time instead of an exception.
  if (stat(path.c_str(), &st) != 0) return win::FILETIME{};
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
  return MakeFileTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

std::string HostPath(const std::string& baseDir, const std::string& path) {
  // An empty path stays empty instead of turning into the base directory with a slash.
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

std::string ReadTextSource(const TNode& node, const TEntryContext& context) {
  if (node.Value().is_string()) return ReadText(node);
  node.ExpectObject({"file", "encoding"});
  if (!node.Has("file")) node.Fail("expected a string or an object with \"file\"");
  TNode file = node["file"];
  if (!file.Value().is_string()) file.Fail("expected a path");
  TTextEncoding encoding = TTextEncoding::Detect;
  if (node.Has("encoding")) {
    TNode enc = node["encoding"];
    if (!enc.Value().is_string() || !EncodingNamed(enc.Value().get<std::string>(), encoding))
      enc.Fail("expected \"utf-8\" or \"gbk\"");
  }
  const std::string path = HostPath(context.BaseDir, file.Value().get<std::string>());
  try {
    TTextFile text = DecodeTextFile(ReadHostFile(path), encoding, path);
    // Assumed is set only when no encoding was given and the bytes failed as UTF-8 but passed as
    // GBK; without a Notes list the remark is dropped.
    if (text.Assumed && context.Notes)
      context.Notes->push_back(file.Pointer() + ": \"" + ValidUtf8(path) + "\" was read as " +
                               EncodingText(text.ReadAs) + ": " + text.WhyNotUtf8 +
                               " is not UTF-8");
    return text.Text;
  } catch (const EDescriptionError&) {
    // Passed on unchanged instead of being reported again through file.Fail.
    throw;
  } catch (const Exception& e) {
    // Ties a read or decoding failure to the "file" value. Fail must not return, as no text
    // follows.
    file.Fail(e.Message());
  }
}

}  // namespace mksetup
