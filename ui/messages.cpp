// The table of the user interface's texts and their conversion to code page 936.
#include "ui/messages.h"

#include <array>

#include "platform/base/codepage.h"

namespace {

constexpr std::array<const char*, uiMessageCount> kTexts = {
    "安装 - %s",
    "关于安装程序(&A)...",
    "关于安装程序",
    "安装程序 1.0\r\n\r\n"
    "这个安装程序读取安装数据文件，把产品安装到计算机上，并在安装失败或被取消时撤销全部更改。"
    "\r\n\r\n安装程序项目 anzhuang",
    "退出安装",
    "安装尚未完成。如果您现在退出，程序将不会被安装。\r\n\r\n"
    "您可以在其它时候再次运行安装程序以完成安装。\r\n\r\n退出安装？",
    "无法运行文件：\r\n%s\r\n\r\n错误 #%d: %s",
    "试图打开 Readme 时发生错误。",
    "要完成“[name]”的安装，安装程序必须重新启动您的计算机。您是否愿意现在立即重新启动？",
    "选择目录",
    "请指定下一张盘的路径。",
    "确认",
    "取消",
};

}  // namespace

const std::string& UiMessage(TUiMessage id) {
  static const std::array<std::string, uiMessageCount> converted = win::Utf8TableToAnsi(kTexts);
  return converted.at(id);
}
