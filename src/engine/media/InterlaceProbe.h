// The engine's small utility library: whether a video is interlaced. Its functions are our own,
// linked in; LoadFFLibUtils binds them once (Path is logged, nothing is opened).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Binds "GetLevelVF", "GetReframes" and "IsInterlaced" unless they are bound already.
void LoadFFLibUtils(const QString& Path);
// 1 when more than half of the first FrameCount frames of the first video stream are interlaced, 0
// otherwise, -1 when the file cannot be read or the library is not bound.
int32_t IsVideoInterlaced(const QByteArray& FileName, int32_t FrameCount);
// Unbinds; True unless that raised.
bool UnloadFFLibUtils();

// The bound functions, null until LoadFFLibUtils.
using TFFLibIsInterlaced = int32_t (*)(const char* FileName, int32_t FrameCount);
using TFFLibLevelFunc = int32_t (*)(const char* FileName);  // GetLevelVF, GetReframes: always -1
struct TFFLibUtilsProcs {
  TFFLibLevelFunc GetLevelVF = nullptr;
  TFFLibLevelFunc GetReframes = nullptr;
  TFFLibIsInterlaced IsInterlaced = nullptr;
};
extern TFFLibUtilsProcs FFLibUtilsProcs;
