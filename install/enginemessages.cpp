// The table of the installation engine's texts and their conversion to code page 936.
#include "install/enginemessages.h"

#include <array>

#include "common/msgbox.h"
#include "platform/base/codepage.h"

namespace {

// Holds the engine's texts in a table indexed by TEngineMessage, converts them to code page 936
// once and hands them out by id. The order here must match the enum exactly. Neighbouring literals
// without a comma form one text, so a lost comma shifts the texts after it and leaves a null
// pointer at the end, which still compiles.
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
    "源文件已破损",
    "安装程序需要下一张盘",
    "路径(&P)：",
    "浏览(&B)...",
    "确认",
    "取消",
    "请插入%d号盘然后单击“确认”。\r\n\r\n如果文件在这张盘上可以在 %s 找到,而不是在以下的显示,"
    "输入正确的路径或单击\".浏览\".",
    "文件 \"%s\" 不能在 \"%s\" 找到. 请插入正确的盘或选择其它 %s.",
    "文件夹",
    "目录",
    "%s\r\n文件已存在。\r\n\r\n您希望安装程序覆盖它吗？",
    "已存在的文件比安装程序尝试安装的文件新。推荐您保留已存在的文件。\r\n\r\n"
    "您想保留已存在的文件吗？",
    "已存在的文件被标记为只读.\r\n\r\n单击“重试”会将只读标记去掉并重新尝试，"
    "单击“忽略”会跳过这个文件，单击“中止”则取消安装。",
    "当尝试读取已存在的文件时发生错误。",
    "当尝试更改已存在文件的属性时发生错误。",
    "当尝试在目的目录中建立文件时发生错误。",
    "当尝试读取源文件时发生错。",
    "当尝试拷贝文件时发生错误。",
    "当尝试删除已存在文件时发生错误。",
    "重启替换失败。",
    "当尝试更改目的目录中文件名时发生错误。",
    "单击“重试”再次尝试，单击“忽略”会放弃这个文件（不推荐），单击“中止”则取消安装。",
    "%s 失败。代码 %d",
    "DllRegisterServer 函数找不到",
    "%s\r\n无法注册 DLL/OCX。 (%s)",
    "单击“重试”再次尝试, 单击“忽略”会继续进行（不推荐），单击“中止”则取消安装。",
    "卸载 %s",
    "程序管理器项目“%s”的命令太长（%d 个字符，最多 %d 个），无法创建这个图标。",
    "另一个安装程序正在运行。请等它结束后再运行安装程序。",
    "安装程序发现上一次安装“%s”没有完成，它被中断了。\r\n\r\n"
    "安装程序将先撤消那次安装所做的更改，然后照常开始。",
    "安装程序未能撤消上一次安装所做的全部更改。\r\n\r\n请纠正错误后再运行安装程序。",
};

}  // namespace

const std::string& EngineMessage(TEngineMessage id) {
  // The whole table is converted at the first call, and the strings then stay in place, so callers
  // may hold on to the returned reference.
  static const std::array<std::string, engineMessageCount> converted = win::Utf8TableToAnsi(kTexts);
  // An id outside the table, such as engineMessageCount itself, raises std::out_of_range.
  return converted.at(id);
}

std::string FormatEngineMessage(TEngineMessage id, const std::string& s) {
  // Texts with a %d or several fields, such as msgCallFailed, need FormatMessageText with all
  // their arguments.
  return FormatMessageText(EngineMessage(id), {s});
}
