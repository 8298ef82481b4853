// The About box of setup and the background window's small system menu that offers it.
#pragma once

class QWidget;

// Shows the About text in an information box.
void ShowAboutBox();

// Pops up the system menu with the About entry at (x, y) of the widget; true when the user
// chose the entry.
bool PopUpSystemMenu(QWidget* widget, int x, int y);
