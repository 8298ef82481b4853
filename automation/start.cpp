#include "automation/start.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/driver.h"
#include "automation/script.h"
#include "automation/transcript.h"

namespace automation {

bool Start() {
  const char* transcript = std::getenv("SETUP_TRANSCRIPT");
  if (transcript && *transcript) OpenTranscript(transcript);
  const char* script = std::getenv("SETUP_SCRIPT");
  if (!script || !*script) return false;
  const std::chrono::milliseconds timeout =
      ScriptTimeoutFromText(std::getenv("SETUP_SCRIPT_TIMEOUT"));
  std::ifstream in(script, std::ios::binary);
  if (!in) throw EScriptError(0, std::string("Cannot read the script file ") + script);
  std::stringstream text;
  text << in.rdbuf();
  StartScript(text.str())->SetCommandTimeout(timeout);
  return true;
}

}  // namespace automation
