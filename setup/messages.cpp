// The table of the setup folder's texts and their conversion to code page 936.
#include "setup/messages.h"

#include <array>

#include "platform/base/codepage.h"

namespace {

// A row's position is its TStartupMessage value, so both lists must change together and in the
// same order. A missing row would still compile and leave a null pointer at the end.
constexpr std::array<const char*, startupMessageCount> kTexts = {
    "这个程序不能在Win32s上运行。",
    "在安装目录中找不到文件SETUP.0，请纠正此错误或索取一个新的安装程序拷贝。",
    "安装程序文件已经破损，或与这个安装程序版本不兼容。请纠正此错误或索取一个新的安装程序拷贝。",
    "安装程序文件已经破损。请索取一个新的安装程序拷贝。",
    "这个程序不能在Windows NT上运行。",
    "这个程序必须在Windows NT上运行。",
    "这个程序需要在Windows NT %s或更高版本上才能运行。",
    "这个程序需要在Windows %s或更高版本上才能运行。",
    "这个程序不能在Windows NT %s或更高版本上运行。",
    "这个程序不能在Windows %s或更高版本上运行。",
    "错误",
    "Setup",
    "安装",
    "'%s'不是一个有效的整数值",
    "内部错误 C100",
    "安装程序无法建立目录“%s”",
    "安装程序无法重新启动您的计算机。请您自行重新启动。",
    "无法读取安装程序文件“%s”：%s",
};

}  // namespace

const std::string& StartupMessage(TStartupMessage id) {
  // The whole table is converted once, on the first call, and the returned references stay valid
  // until the program exits.
  static const std::array<std::string, startupMessageCount> converted =
      win::Utf8TableToAnsi(kTexts);
  return converted.at(id);
}
