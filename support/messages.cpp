// The table of the install support texts and their conversion to code page 936.
#include "support/messages.h"

#include <array>

#include "common/pathstr.h"
#include "platform/base/codepage.h"

namespace {

// InstallMessage indexes this table by TInstallMessage, so the texts must keep the order of the
// enumeration; a new text goes in at the same place in both.
constexpr std::array<const char*, installMessageCount> kTexts = {
    "无法在目的目录建立文件，因为它包含了太多的文件",
    "打开注册表键 %s 出错",
    "%s 失败。代码 %d",
    "DDE: 不能初始化 DDE (代码: %d)",
    "DDE: 不能建立字符串句柄",
    "DDE: 不能建立 DDE 连接 (代码: %d)",
    "DDE: 命令不能成功",
    "DDE: 执行处理事务期间出错 (代码: %d)",
    "DDE: 请求处理事务期间出错 (代码: %d)",
    "DDE: 访问数据出错 (代码: %d)",
    "CoInitialize 失败",
    "不支持此接口",
    "没有注册类",
    "尚未调用 CoInitialize。",
    "类不支持聚合(或类对象是远程的)",
    "未指定的错误",
};

}  // namespace

const std::string& InstallMessage(TInstallMessage id) {
  // The whole table is converted once, on the first call, and lives until the program ends, so the
  // returned references stay valid.
  static const std::array<std::string, installMessageCount> converted =
      win::Utf8TableToAnsi(kTexts);
  return converted[id];
}

std::string FormatInstallMessage(TInstallMessage id, const std::string& s, long d) {
  std::string text = InstallMessage(id);
  // The number is filled in before the string, so a "%d" inside s, such as in a key name, is left
  // as it is.
  ReplaceAllText(text, "%d", std::to_string(d));
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, s);
  return text;
}
