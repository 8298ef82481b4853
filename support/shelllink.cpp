#include "support/shelllink.h"

#include <cstdint>
#include <cstdio>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/errortext.h"
#include "platform/shell32/shelllink.h"
#include "support/messages.h"

namespace {

// Raises the system's text for a failed COM call.
void Check(win::HRESULT code) {
  if (win::FAILED(code)) throw Exception(ComErrorText(code));
}

}  // namespace

TComInitialization::TComInitialization() {
  if (win::FAILED(win::CoInitialize(nullptr)))
    throw Exception(InstallMessage(msgCoInitializeFailed));
}

TComInitialization::~TComInitialization() {
  win::CoUninitialize();
}

std::string ComErrorText(win::HRESULT code) {
  const auto bits = static_cast<std::uint32_t>(code);
  if ((bits & 0xFFFF0000u) == 0x80070000u) {  // a Win32 error as an HRESULT
    const std::string text = win::SystemErrorText(bits & 0xFFFFu);
    if (!text.empty()) return text;
  }
  switch (code) {
    case win::E_NOINTERFACE:
      return InstallMessage(msgComNoInterface);
    case win::REGDB_E_CLASSNOTREG:
      return InstallMessage(msgComClassNotRegistered);
    case win::CO_E_NOTINITIALIZED:
      return InstallMessage(msgComNotInitialized);
    case win::CLASS_E_NOAGGREGATION:
      return InstallMessage(msgComNoAggregation);
    default:
      break;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(bits));
  return InstallMessage(msgComUnspecified) + " (" + hex + ")";
}

void SaveShellLink(const std::string& linkFile, const std::string& description,
                   const std::string& target, const std::string& parameters,
                   const std::string& workingDir, const std::string& iconFile, int iconIndex,
                   bool runMinimized) {
  // The interfaces are released on every path by their owners.
  win::ComPtr<win::IUnknown> object;
  Check(win::CoCreateInstance(win::CLSID_ShellLink, nullptr,
                              win::CLSCTX_INPROC_SERVER | win::CLSCTX_LOCAL_SERVER,
                              win::IID_IUnknown, object.PutVoid()));
  win::ComPtr<win::IShellLinkA> link;
  Check(object.As(win::IID_IShellLinkA, link));
  // A setter or the save failing would leave a link without its target or no link at all, so
  // each result is checked and reported.
  Check(link->SetPath(target.c_str()));
  Check(link->SetArguments(parameters.c_str()));
  if (!workingDir.empty()) Check(link->SetWorkingDirectory(workingDir.c_str()));
  if (!iconFile.empty()) Check(link->SetIconLocation(iconFile.c_str(), iconIndex));
  Check(link->SetDescription(description.c_str()));
  if (runMinimized) Check(link->SetShowCmd(win::SW_SHOWMINNOACTIVE));
  win::ComPtr<win::IPersistFile> file;
  Check(object.As(win::IID_IPersistFile, file));
  Check(file->Save(win::AnsiToUtf16(linkFile).c_str(), win::TRUE));
}
