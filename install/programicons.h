// The icon step of the install sequence: the program group and its icons, as shell links on
// the new shell or as Program Manager items, and the uninstall icon.
#pragma once

// Creates the program group, one icon per icon entry and, for an uninstallable installation
// without a listing (or with hoForceUninstallIcon), the uninstall icon. Each icon advances
// the gauge by 1000 and is recorded in the progress window's UndoLog. Errors are shown in the
// standard error box and end the step without failing the installation; the silent abort
// passes on. No cancel check is made inside the step.
void MakeProgramIcons();
