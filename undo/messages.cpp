// The table of the undo texts and their conversion to code page 936.
#include "undo/messages.h"

#include <array>

#include "platform/base/codepage.h"

namespace {

// Entries stand in TUndoMessage order, because the id is the index; one left out shifts those
// after it and still compiles, with a null pointer last.
constexpr std::array<const char*, undoMessageCount> kTexts = {
    "卸载",
    "删除共享文件吗？",
    "系统显示以下共享文件没有被其它任何程序所使用。您愿意卸载程序删除这个文件吗？\r\n\r\n%s\r\n\r\n"
    "如果还有程序仍然使用这个文件而它被删除了，那些程序可能不能正常运行。如果您不能确定，请选择"
    "“否”。把这个文件留在您的系统中不会造成任何伤害。",
    "卸载日志文件 %s 已损坏：%s",
    "文件标识不符",
    "文件比文件头短",
    "文件头的字段无效",
    "记录数 %d 超出了文件的大小",
    "第 %d 条记录超出了文件末尾",
    "最后一条记录之后还有多余的数据",
    "安装程序无法记下它将要做的更改，安装不能继续",
};

}  // namespace

const std::string& UndoMessage(TUndoMessage id) {
  // The first call converts the whole table; every call returns a reference into it, not a copy.
  static const std::array<std::string, undoMessageCount> converted = win::Utf8TableToAnsi(kTexts);
  return converted[id];
}
