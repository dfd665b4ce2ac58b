// The thumbnail of a file as a file manager would show it: a picture fitted into Width x Height, a
// video's first frame fitted likewise. A null image for a file without a picture (a sound, a file
// that does not read); nothing is reported.
#pragma once

#include <QImage>
#include <QString>

#include "platform/base/Types.h"

QImage GetShellThumbnail(const QString& FileName, int32_t Width, int32_t Height);
