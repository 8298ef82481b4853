// The table of the installation engine's texts and their conversion to code page 936.
#include "install/enginemessages.h"

#include <array>

#include "common/msgbox.h"
#include "platform/base/codepage.h"

namespace {

constexpr std::array<const char*, engineMessageCount> kTexts = {
    "安装",
    "取消",
    "退出安装",
    "安装尚未完成。如果您现在退出，程序将不会被安装。\r\n\r\n"
    "您可以在其它时候再次运行安装程序以完成安装。\r\n\r\n退出安装？",
    "正在建立目录...",
    "正在释放文件...",
    "正在创建程序图标...",
    "正在建立INI文件...",
    "正在建立注册表项目...",
    "正在保存卸载信息...",
    "安装程序没有完成。\r\n\r\n请纠正错误后再运行安装程序。",
    "安装程序无法建立目录“%s”",
    "在INI文件 %s 建立项目时发生错误。",
    "建立注册表键 %s 出错",
    "写入注册表键 %s 出错",
    "单击“重试”再次尝试，单击“忽略”会继续进行，单击“中止”则取消安装。",
    "这个版本的安装程序还不能安装文件。",
    "卸载 %s",
    "程序管理器项目“%s”的命令太长（%d 个字符，最多 %d 个），无法创建这个图标。",
};

}  // namespace

const std::string& EngineMessage(TEngineMessage id) {
  static const std::array<std::string, engineMessageCount> converted = win::Utf8TableToAnsi(kTexts);
  return converted.at(id);
}

std::string FormatEngineMessage(TEngineMessage id, const std::string& s) {
  return FormatMessageText(EngineMessage(id), {s});
}
