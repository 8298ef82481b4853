// Font registration of the file step.
#include "install/fontreg.h"

#include "common/inifunc.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/regkey.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "platform/base/lasterror.h"
#include "platform/gdi32/fonts.h"
#include "platform/user32/messages.h"
#include "setup/state.h"

namespace {

// Works out the value a font is listed under, stores it by a route that depends on the platform,
// and on request passes that same value to a loading loop that ends on success, Ignore or a raised
// abort.
const char* const kFontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

std::string FileNamePart(const std::string& path) {
  return path.substr(ExtractFilePath(path).size());
}

}  // namespace

void RegisterFontFile(const std::string& fontFile, const std::string& fontName, bool addNow,
                      std::string& fontValue) {
  const TSetupState& state = SetupState();
  // With FontsDir C:\WINDOWS\FONTS, C:\WINDOWS\FONTS\a.ttf becomes a.ttf, while a file in a
  // subfolder of it keeps its full path.
  fontValue = ExtractFilePath(fontFile) == AppendPathSep(state.FontsDir) ? FileNamePart(fontFile)
                                                                         : fontFile;
  if (state.IsNTPlatform) {
    PutIniValue("Fonts", fontName, fontValue, "");
  } else {
    TRegKey key;
    if (key.Open(win::HKEY_LOCAL_MACHINE, kFontsKey, win::KEY_SET_VALUE) == win::ERROR_SUCCESS)
      win::RegSetValueExA(key.Get(), fontName, 0, win::REG_SZ,
                          reinterpret_cast<const win::BYTE*>(fontValue.c_str()),
                          static_cast<win::DWORD>(fontValue.size() + 1));
  }
  // Reached even when the key could not be opened, since neither route above stops on failure.
  if (addNow) LoadFontFile(fontValue);
}

void LoadFontFile(const std::string& fontValue) {
  for (;;) {
    if (win::AddFontResourceA(fontValue.c_str()) != 0) {
      // Does not wait for other programs' windows to handle the message, so a hung one cannot
      // stall the step.
      win::SendNotifyMessageA(win::HWND_BROADCAST, win::WM_FONTCHANGE, 0, 0);
      return;
    }
    const std::string text = FormatMessageText(
        EngineMessage(msgCallFailed),
        {std::string("AddFontResource"), static_cast<long long>(win::GetLastError())});
    // True means Ignore and leaves the font unloaded; false means Retry and goes round again.
    if (AskAbortRetryIgnore(text, EngineMessage(msgRetryInstruction))) return;
  }
}
