// What the sources of the preview engine share among themselves: rounding as the engine rounds, the
// log, and the sizes and times of an item.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/media/OldBackend.h"
#include "engine/project/StoryboardThumbnails.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/Types.h"

// Round half to even, kept within the 32-bit range (0 for a value that is not finite).
inline int32_t PlayersRound(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, -2.0e9, 2.0e9)));
}
// Toward zero, kept within the 32-bit range (0 for a value that is not finite).
inline int32_t PlayersTrunc(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<int32_t>(std::trunc(std::clamp(V, -2.0e9, 2.0e9)));
}
// Toward zero, 64 bits (0 for a value that is not finite).
inline int64_t PlayersTrunc64(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(V, -9.0e18, 9.0e18)));
}
// A point in one 64-bit word (X in the high half), for atomics.
inline int64_t PlayersPackPoint(const TPoint& P) { return (int64_t(P.X) << 32) | uint32_t(P.Y); }
inline TPoint PlayersUnpackPoint(int64_t V) { return TPoint(int32_t(V >> 32), int32_t(uint32_t(V & 0xFFFFFFFFu))); }
inline bool PlayersPositive(const TPoint& P) { return P.X > 0 && P.Y > 0; }

inline void PlayersLogI(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}
inline void PlayersLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}
inline void PlayersLogE(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

// The pack inside a new-back-end player (the object its events come from); null for other players.
inline TObject* PlayersPackOf(TPlayerCustom* Player) {
  auto* New = dynamic_cast<TPlayerNew*>(Player);
  return New ? static_cast<TObject*>(New->Pack()) : nullptr;
}
// Whether Sender is Player or the pack inside it.
inline bool PlayersIsPlayer(const TObject* Sender, TPlayerCustom* Player) {
  return Player && Sender && (Sender == Player || Sender == PlayersPackOf(Player));
}

// The end of an item in its own source time, ms: CutEnd for a video, Duration otherwise.
inline int64_t PlayersItemEnd(const TVideoItem& Item) {
  if (Item.TypeItem == tiVideo) return static_cast<const TVideoItemFile&>(Item).CutEnd;
  return Item.Duration;
}
inline int64_t PlayersItemEnd(const TThumbnailClipCopy& Item) {
  return Item.TypeItem == tiVideo ? Item.CutEnd : Item.Duration;
}

// The folder of the transition masks beside the program.
inline QString PlayersDefaultMaskFolder() { return AppPath + QStringLiteral("Transitions/Mask/"); }

// The frame lead of an item: one frame less one millisecond, microseconds (a video with a frame
// rate); 0 otherwise.
int64_t PlayersFrameLead(const TVideoItem& Item);

// The file a slot's player holds for an item.
QString PlayersItemFile(const TVideoItem& Item);
// The start of an item in its own source time, ms: CutBegin for a video, 0 otherwise.
inline int64_t PlayersItemStart(const TVideoItem& Item) { return Item.TypeItem == tiVideo ? Item.CutBegin : 0; }
