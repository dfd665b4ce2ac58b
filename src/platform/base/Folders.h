// The folders the program works in. Every result ends with "/".
#pragma once

#include <QString>

// The folder of the running program; the program folders (Data, Presets, Resources ...) sit in it.
QString GetProgramDir();
// The per-user data folder: the generic data location + "VLM Software/TessaroMEDIA/".
// Not created here; "" when the system names no data location.
QString GetUserAppDataDir();
// The system's temporary folder (TMPDIR, else /tmp).
QString GetSystemTempDir();
