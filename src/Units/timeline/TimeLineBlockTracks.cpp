/*
 * Computes where music pieces lie when each follows the one before it after its own silence.
 * Starts are summed from the front of the list on each call, and the rectangles build on those
 * sums.
 */
#include "Units/timeline/TimeLineBlockTracks.h"

#include <algorithm>

#include "platform/base/MathUtils.h"

TTimeLineLayerTracks::TTimeLineLayerTracks(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(40);
  LineLinkWidth = 2;
  LineLinkColor = 0xFFA0B9A6;
  LineLinkOffset = 4;
}

int32_t TTimeLineLayerTracks::GetWidth() {
  if (!Tracks || Tracks->Count() == 0) return TTimeLineLayer::GetWidth();
  return SaturateToInt32(static_cast<int64_t>(TimeToContentPixels(Tracks->GetAllTimeLength(true), Scale())) + 130);
}

int64_t TTimeLineLayerTracks::GetDurationToTrack(int32_t TrackIndex) const {
  if (!Tracks || Tracks->Count() == 0 || TrackIndex < 0) return 0;
  const int32_t n = Tracks->Count();
  int64_t t = 0;
  // The asked piece's silence counts but its length does not. With silences 100 and 200 and cut
  // lengths 1000 and 500, index 1 gives 1300, while index 5 adds both lengths and gives 1800, the
  // end of the list.
  for (int32_t i = 0; i <= std::min(TrackIndex, n - 1); ++i) {
    const TMusicTrack* tr = Tracks->GetTrack(i);
    t = SatAdd(t, tr->SilenceDuration);
    if (i < TrackIndex) t = SatAdd(t, tr->GetCutDuration());
  }
  return t;
}

TTrackDrawInfo TTimeLineLayerTracks::GetTrackDrawInfo(int32_t Index) const {
  TTrackDrawInfo info;
  if (!Tracks || Tracks->Count() == 0 || Index < 0) return info;
  // Must come before the start is computed, or an index past the end would yield the list's end
  // instead of the last piece's start.
  Index = std::min(Index, Tracks->Count() - 1);
  const double scale = Parent() ? Parent()->Scale() : 1.0;
  info.Index = Index;
  info.TrackTimeBegin = GetDurationToTrack(Index);
  info.Rect.Left = TimeToContentPixels(info.TrackTimeBegin, scale);
  info.Rect.Right = SaturateToInt32(static_cast<int64_t>(info.Rect.Left) +
                                    TimeToContentPixels(Tracks->GetTrack(Index)->GetCutDuration(), scale));
  info.Rect.Top = Top;
  info.Rect.Bottom = Top + Height();
  return info;
}

void TTimeLineLayerTracks::PaintLinks(TBitmap32& Buffer) {
  const TRect saved = Buffer.ClipRect();
  // Keeps the background off the buffer's lowest 11 rows; the caller's clip is put back
  // afterwards.
  Buffer.SetClipRect(TRect(saved.Left, saved.Top, saved.Right, std::min(saved.Bottom, Buffer.Height() - 11)));
  TTimeLineLayer::Paint(Buffer);
  Buffer.SetClipRect(saved);
}
