/*
 * Looks up a Windows error code in a fixed table and returns its Chinese text. The table holds
 * UTF-8 literals, and SystemErrorText converts the one it finds with Utf8ToAnsi at each call. A
 * code without an entry gives an empty string, which callers must be ready for.
 */
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/hostrun.h"

#include <map>

#include "platform/base/codepage.h"

namespace win {

namespace {

// Built once, on first use, and returned by reference, so that the iterator and the end() compared
// in SystemErrorText belong to the same map. Codes must be unique: of two entries with the same
// code the map keeps only one, without any error.
const std::map<DWORD, const char*>& Texts() {
  static const std::map<DWORD, const char*> texts = {
      {0, "操作成功完成。"},
      {1, "函数不正确。"},
      {2, "系统找不到指定的文件。"},
      {3, "系统找不到指定的路径。"},
      {4, "系统无法打开文件。"},
      {5, "拒绝访问。"},
      {6, "句柄无效。"},
      {8, "存储空间不足，无法处理此命令。"},
      {14, "存储空间不足，无法完成此操作。"},
      {15, "系统找不到指定的驱动器。"},
      {16, "无法删除目录。"},
      {17, "系统无法将文件移到不同的磁盘驱动器。"},
      {18, "没有更多文件。"},
      {19, "介质受写入保护。"},
      {21, "设备未就绪。"},
      {24, "程序发出命令，但命令长度不正确。"},
      {29, "系统无法写入指定的设备。"},
      {30, "系统无法从指定的设备上读取。"},
      {32, "另一个程序正在使用此文件，进程无法访问。"},
      {33, "另一个程序已锁定文件的一部分，进程无法访问。"},
      {38, "已到文件结尾。"},
      {39, "磁盘已满。"},
      {50, "不支持该请求。"},
      {53, "找不到网络路径。"},
      {80, "文件存在。"},
      {87, "参数错误。"},
      {112, "磁盘空间不足。"},
      {120, "这个系统不支持该功能。"},
      {122, "传递给系统调用的数据区域太小。"},
      {123, "文件名、目录名或卷标语法不正确。"},
      {126, "找不到指定的模块。"},
      {127, "找不到指定的程序。"},
      {131, "试图将文件指针移到文件开头之前。"},
      {145, "目录不是空的。"},
      {161, "指定的路径无效。"},
      {183, "当文件已存在时，无法创建该文件。"},
      {193, "%1 不是有效的 Win32 应用程序。"},
      {203, "系统找不到输入的环境选项。"},
      {206, "文件名或扩展名太长。"},
      {234, "更多数据可用。"},
      {259, "没有可用的数据了。"},
      {267, "目录名称无效。"},
      {998, "内存位置访问无效。"},
      {1009, "配置注册表数据库损坏。"},
      {1010, "配置注册表项无效。"},
      {1011, "无法打开配置注册表项。"},
      {1012, "无法读取配置注册表项。"},
      {1013, "无法写入配置注册表项。"},
      {1018, "试图在标记为删除的注册表项上进行非法操作。"},
      {1200, "指定的设备名无效。"},
      {1223, "操作已被用户取消。"},
      {1300, "并非所有被引用的特权或组都分配给呼叫方。"},
      {1314, "客户端没有所需的特权。"},
      {2250, "这个网络连接不存在。"},
      // The machine's own codes: a package's programs that cannot run in their sandbox. The
      // texts are broken into lines, since a message box does not wrap them.
      {ERROR_SANDBOX_MISSING,
       "找不到 bubblewrap（bwrap），无法在沙箱中运行安装包的程序。\r\n"
       "请安装 bubblewrap；若信任此安装包，可设置 WINSIM_HOST_PROGRAMS=trusted，\r\n"
       "让它的程序不经沙箱运行。"},
      {ERROR_SANDBOX_FAILED,
       "无法建立运行安装包程序的沙箱（bubblewrap 需要用户命名空间）。\r\n"
       "若信任此安装包，可设置 WINSIM_HOST_PROGRAMS=trusted，让它的程序不经沙箱运行。"},
      {ERROR_RUNNER_MISSING, "找不到运行安装包程序的辅助程序 winsim-runner（应在本程序旁边）。"},
  };
  return texts;
}

}  // namespace

std::string SystemErrorText(DWORD code) {
  auto it = Texts().find(code);
  // Placeholders are not filled in: the text for 193 is returned with its %1 as it stands.
  return it == Texts().end() ? std::string() : Utf8ToAnsi(it->second);
}

}  // namespace win
