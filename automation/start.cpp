#include "automation/start.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/driver.h"
#include "automation/script.h"
#include "automation/transcript.h"
#include "automation/waitnotice.h"

namespace automation {

namespace {

// Line n (from 1) of a text, without its line end; "" when there is none.
std::string ScriptLine(const std::string& text, int n) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < n; ++i)
    if (!std::getline(in, line)) return std::string();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool Start() {
  const char* transcript = std::getenv("SETUP_TRANSCRIPT");
  if (transcript && *transcript) OpenTranscript(transcript);
  const char* script = std::getenv("SETUP_SCRIPT");
  if (!script || !*script) {
    StartOffscreenWaitNotice();
    return false;
  }
  const std::chrono::milliseconds timeout =
      ScriptTimeoutFromText(std::getenv("SETUP_SCRIPT_TIMEOUT"));
  std::ifstream in(script, std::ios::binary);
  if (!in) throw EScriptError(0, std::string("Cannot read the script file ") + script);
  std::stringstream text;
  text << in.rdbuf();
  try {
    StartScript(text.str())->SetCommandTimeout(timeout);
  } catch (const EScriptError& e) {
    // Every bad line goes into the transcript too, with the line as written.
    for (const TScriptFault& fault : e.Faults)
      RecordScriptError(fault.Line, ScriptLine(text.str(), fault.Line), fault.Message);
    throw;
  }
  return true;
}

}  // namespace automation
