// Platform tests: NT or not, new shell or not, administrative rights.
#pragma once

// Sets the new-shell flag from GetVersion (major version above 3). The program entry calls it
// once before any other start-up code; HasNewShell computes it on first use otherwise.
void InitNewShellFlag();

// Windows 4.0 or later: shell links and Start menu folders instead of Program Manager.
bool HasNewShell();

// The platform id is VER_PLATFORM_WIN32_NT.
bool RunningOnNT();

// True outside NT; on NT whether the service manager opens with full generic access.
bool HasAdminRights();
