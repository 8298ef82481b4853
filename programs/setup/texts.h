// The setup program's own texts for the terminal (UTF-8).
#pragma once

constexpr const char kTextCompleted[] = "安装完成";
constexpr const char kTextCancelled[] = "已取消";
constexpr const char kTextRestartRequired[] = "安装完成，需要重新启动 Windows";
