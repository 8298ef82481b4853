// Undoing a font installation: the font's registration (the registry's Fonts key on the
// Windows 95 family, WIN.INI [Fonts] otherwise) and the loaded font resource.
#include "common/regkey.h"
#include "platform/gdi32/fonts.h"
#include "platform/kernel32/profile.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/user32/messages.h"
#include "undo/replaycontext.h"

namespace {

const char* const kFontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

bool OnWindows95Family() {
  win::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return win::GetVersionExA(&info) && info.dwPlatformId == win::VER_PLATFORM_WIN32_WINDOWS;
}

}  // namespace

void RemoveInstalledFont(TReplayContext& context, const std::string& valueName,
                         const std::string& fontFile) {
  if (OnWindows95Family()) {
    TRegKey key;
    if (key.Open(win::HKEY_LOCAL_MACHINE, kFontsKey, win::KEY_SET_VALUE) == win::ERROR_SUCCESS)
      win::RegDeleteValueA(key.Get(), valueName);
    else
      context.Result = false;
  } else {
    win::WriteProfileStringA("Fonts", valueName.c_str(), nullptr);
  }
  if (win::RemoveFontResourceA(fontFile.c_str()))
    win::SendNotifyMessageA(win::HWND_BROADCAST, win::WM_FONTCHANGE, 0, 0);
}
