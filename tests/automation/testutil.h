// Helpers of the automation tests: a transcript in a temporary file and its lines.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/transcript.h"

namespace automationtest {

// A transcript in a temporary file for the life of the object.
class TTempTranscript {
 public:
  TTempTranscript() {
    char name[] = "/tmp/anzhuang-transcript-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    automation::OpenTranscript(path_);
  }
  ~TTempTranscript() {
    automation::OpenTranscript("");
    std::remove(path_.c_str());
  }
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
      out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<nlohmann::json> Events(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& j : Lines())
      if (j["event"] == kind) out.push_back(j);
    return out;
  }
  // The lines as written (the field order shows).
  std::vector<std::string> RawLines() const {
    std::vector<std::string> out;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
      out.push_back(line);
    return out;
  }
  std::string RawText() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace automationtest
