// Shell links (.lnk files) made through the shell's link object, and COM's lifetime in the
// program.
#pragma once

#include <string>

#include "platform/ole32/com.h"

// Initialises COM for the program's thread while it lives (S_FALSE, COM already initialised,
// counts as success). Raises "CoInitialize 失败" when CoInitialize fails.
class TComInitialization {
 public:
  TComInitialization();
  ~TComInitialization();
  TComInitialization(const TComInitialization&) = delete;
  TComInitialization& operator=(const TComInitialization&) = delete;
};

// The system's text for a COM error code.
std::string ComErrorText(win::HRESULT code);

// Writes the link file: target, arguments (set also when empty), the working directory and
// the icon location only when they are given, and the description. The link is saved under
// linkFile (code page 936), which becomes the object's current file. Raises the system's text
// when the link object cannot be created or lacks an interface; the setters' and the save's
// results are not examined. runMinimized sets the link's show command (minimized without
// activation), as Program Manager's minimize flag does for an item.
void SaveShellLink(const std::string& linkFile, const std::string& description,
                   const std::string& target, const std::string& parameters,
                   const std::string& workingDir, const std::string& iconFile, int iconIndex,
                   bool runMinimized);
