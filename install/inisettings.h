// The INI step of the install sequence.
#pragma once

// Writes every INI entry in list order (file, section, key and value with their constants
// expanded; an empty file is WIN.INI): an entry with nxWriteValue and a key writes its value
// unless nxOnlyNewKey finds the key present; a failed write asks Abort/Retry/Ignore. Then,
// written or not, the entry's uninstall records are made (section, section if empty, key)
// and the cancel check follows. Advances the gauge by 1000 at the end.
void WriteIniSettings();
