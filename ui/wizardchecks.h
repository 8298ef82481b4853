// The wizard's input checks: the directory page's and the program group page's, and the
// routines they use (free space of a drive, a character set spelt out for a message).
// A check normalises the text of its edit box, writes it back (also when a later step
// fails) and either lets the wizard go on or shows one message and keeps the page.
#pragma once

#include <cstdint>
#include <string>

#include "forms/widgets/edit.h"

// The characters that may not follow "X:\" in a directory, and those a group name may not
// hold, on Windows 4.0 and later (newShell) or before.
std::string DirectoryForbiddenChars(bool newShell);
std::string GroupForbiddenChars(bool newShell);

// The set's characters, spaces left out, separated by single spaces ('/:*?' gives '/ : * ?').
std::string SpacedCharList(const std::string& set);

// The free bytes of the drive with this letter (bytes per sector x sectors per cluster x
// free clusters, without overflow). False, freeBytes untouched, when the drive cannot be
// queried: no such drive, or no medium in it.
bool GetDriveFreeSpace(char drive, std::uint64_t& freeBytes);

// The directory page's check of dirEdit's text; true when the wizard may go on. Questions
// about too little free space and an existing directory are asked here.
bool ValidateDirectory(forms::TEdit& dirEdit);

// The group page's check of groupEdit's text; with noIconsChecked the text is left alone and
// the check passes at once.
bool ValidateGroupName(forms::TEdit& groupEdit, bool noIconsChecked);
