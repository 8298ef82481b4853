// The table of the user interface's texts and their conversion to code page 936.
#include "ui/messages.h"

#include <array>

#include "platform/base/codepage.h"

namespace {

// Holds the texts in an array indexed by TUiMessage, so the rows must stand in the order of the
// enumerators. Neighbouring literals without a comma between them form one row. The assertion
// below stops the build when a row is missing, but it cannot notice two swapped rows. Marks such
// as %s and %d are filled by position, so a reworded text must keep their order: msgRunFileError
// takes file name, error code, error text.
constexpr std::array<const char*, uiMessageCount> kTexts = {
    "安装 - %s",
    "关于安装程序(&A)...",
    "关于安装程序",
    "安装程序 1.0\r\n\r\n"
    "这个安装程序读取安装数据文件，把产品安装到计算机上，并在安装失败或被取消时撤销全部更改。"
    "\r\n\r\n安装程序项目 anzhuang",
    "无法运行文件：\r\n%s\r\n\r\n错误 #%d: %s",
    "试图打开 Readme 时发生错误。",
    "要完成“[name]”的安装，安装程序必须重新启动您的计算机。您是否愿意现在立即重新启动？",
    "选择目录",
    "请指定下一张盘的路径。",
    "确认",
    "取消",
    // The wizard.
    "欢迎",
    "使用许可协议",
    "产品信息",
    "选择目的路径",
    "选择程序组",
    "准备开始安装",
    "安装完成",
    "下一步(&N)>>",
    "是(&Y)",
    "否(&N)",
    "安装(&I)",
    "完成(&F)",
    "取消",
    "<<返回(&B)",
    "单击“下一步”继续, 或“取消”退出安装。",
    "欢迎使用“[name]”安装程序。本程序会安装“[name/ver]”到您的计算机上。\r\n\r\n"
    "强烈建议您在继续前关闭所有您正在运行的其它程序。这将有助于避免安装过程中出现冲突。\r\n\r\n"
    "单击“下一步”继续, 或“取消”退出安装。",
    "请认真阅读以下使用许可协议。使用滚动条或按翻页键浏览协议的其余部分。",
    "您接受上述使用许可协议的所有条款吗？如果您选择“否”，安装程序将会关闭。"
    "要安装“[name]”，您必须接受这份协议。",
    "请在继续之前阅读以下重要信息.",
    "当您准备好继续安装，请击“下一步”。",
    "这个程序要求至少 [mb] MB 的磁盘空间。",
    "不要建立任何图标",
    "安装程序现在准备将“[name]”安装到您的计算机中。",
    "单击“安装”以继续安装程序。",
    "单击“安装”以继续安装程序。如果您想复查或改变某些设置，请单击“返回”。",
    "安装程序已经把“[name]”安装到您的计算机上。",
    "您可以选择已建立的图标来运行本程序。",
    "单击“完成”退出安装。",
    "是的，我想现在浏览 Readme 文件",
    "(&Y)是的, 现在立即重新启动计算机",
    "(&N)不, 稍侯我会自行重新启动计算机",
    "安装程序会把“[name]”安装到您选择的%s中：",
    "文件夹",
    "目录",
    "安装程序会把程序的图标加入到 %s 组。",
    "开始菜单",
    "程序管理器",
    "安装程序不能安装到通用命名标准(UNC)目录。如果您希望安装到网络目录，您需要映射一个网络驱动器。",
    "您必须输入包括盘符在内的完整路径。例如：\r\nC:\\APP",
    "目录名不能包括任何的以下字符在冒号后面:\r\n\r\n%s",
    "您选择的驱动器不存在。请再选择一个。",
    "没有足够的磁盘空间",
    "安装程序需要至少 %dKB 可用磁盘空间, 但选择的驱动器只有 %dKB 可用空间。\r\n\r\n"
    "您还是要继续吗？",
    "目录已经存在",
    "目录 %s 已经存在。\r\n\r\n您还是要安装到该目录吗？",
    "您必须输入一个组名。",
    "组名不能包括以下字符：\r\n\r\n%s",
};
// Every message has its text (a missing one would be a null entry at the end).
static_assert(kTexts[uiMessageCount - 1] != nullptr, "a text is missing in the table");

}  // namespace

const std::string& UiMessage(TUiMessage id) {
  // A local static is initialised once, on the first call, and converts the whole table; the
  // returned references stay valid until the program ends.
  static const std::array<std::string, uiMessageCount> converted = win::Utf8TableToAnsi(kTexts);
  // at() throws for an id outside the table, uiMessageCount included.
  return converted.at(id);
}
