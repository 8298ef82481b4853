// The About box and the system menu: a separator and "关于安装程序(&A)..." in a popup menu,
// standing in for the entries setup appends to the window's system menu.
#include "ui/about.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "common/msgbox.h"
#include "forms/graphics/qtext.h"
#include "ui/messages.h"

void ShowAboutBox() {
  ShowMessageBox(UiMessage(msgAboutText), UiMessage(msgAboutCaption), mkInfo, MB_OK);
}

bool PopUpSystemMenu(QWidget* widget, int x, int y) {
  QMenu menu(widget);
  menu.addSeparator();
  QAction* about = menu.addAction(forms::ToQString(UiMessage(msgAboutMenuItem)));
  bool chosen = false;
  QObject::connect(about, &QAction::triggered, [&chosen] { chosen = true; });
  menu.exec(widget->mapToGlobal(QPoint(x, y)));
  return chosen;
}
