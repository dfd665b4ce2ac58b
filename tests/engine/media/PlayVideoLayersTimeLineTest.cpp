// The video-layer players driven by the timeline control's own lanes through its adapter.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/PlayVideoLayers.h"
#include "engine/media/PlayVideoLayersTimeLine.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "platform/media/PlayerTestSupport.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "support/MediaFixtures.h"
#include "VideoLayerTestTracks.h"

namespace {

// Picture layers made for the tracks, freed after the control and the players.
struct TTlvLayers {
  // Made is declared before the control in the test, so it is destroyed last: the layers are still
  // alive while the tracks and players go, even when a failed ASSERT leaves the test early.
  ~TTlvLayers() {
    for (TPlxLayerPicture* L : Layers) L->Free();
  }
  template <class TTrack>
  TTrack* Add(TlayersList& List, int32_t Level, int64_t Begin, int64_t End, const QString& File) {
    // The number passed is one more than the layers made so far, so the three tracks of the test
    // get 1, 2 and 3 across both lanes.
    TTrack* Track = AddVideoLayerTestTrack<TTrack>(List, int64_t(Layers.size()) + 1, Level, Begin, End, File);
    Layers.push_back(VideoLayerTestLayerOf(Track));
    return Track;
  }
  std::vector<TPlxLayerPicture*> Layers;
};

}  // namespace

TEST(VideoLayersOnTheTimeLine, PlayersPlayTheControlsVideoLayerLane) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TTlvLayers Made;
  auto TimeLine = std::make_unique<TTimeLineEx>();
  TTimeLineVideoLayers Adapter(TimeLine.get());
  TLayerTrack* Overlay = Made.Add<TLayerTrack>(*TimeLine->LayersList, 0, 0, 1000, File);
  // Added before First although it starts later, so the order {First, Second} expected below can't
  // come from the order of adding.
  TVideoLayerTrack* Second = Made.Add<TVideoLayerTrack>(*TimeLine->VideoLayersList, 0, 1000, 3000, File);
  TVideoLayerTrack* First = Made.Add<TVideoLayerTrack>(*TimeLine->VideoLayersList, 0, 0, 1000, File);

  EXPECT_EQ(Adapter.VideoLayersList(), TimeLine->VideoLayersList.get());
  // Both lanes are searched, the overlay lane first.
  EXPECT_EQ(Adapter.FindLayerTrack(Made.Layers[0]), Overlay);
  // Layers follows the order of adding: 0 is Overlay, 1 is Second, 2 is First.
  EXPECT_EQ(Adapter.FindLayerTrack(Made.Layers[2]), First);
  EXPECT_EQ(Adapter.FindLayerTrack(nullptr), nullptr);

  {
    // The inner scope ends the players before the control they reach through Adapter is reset.
    TPlayerVideoLayers Players(nullptr, &Adapter, nullptr);
    Players.PreparePlayers(0);
    ASSERT_EQ(Players.LevelCount(), 1);
    // Overlay has level 0 too, but it lies in the other lane and must not appear here.
    EXPECT_EQ(Players.LevelsLayers(0), (TLevelLayerTrack{First, Second}));
    TPlxLayerPicture* FirstLayer = VideoLayerTestLayerOf(First);
    EXPECT_EQ(Players.Level(0)->CurrentContext()->PlxLayer(), FirstLayer);
    EXPECT_TRUE(WaitFor([&] {
      // Taken anew at each poll and released in between, so the picture can be filled while the
      // test waits; until then the bitmap may be null or empty.
      std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
      const TBitmap32* B = FirstLayer->Image()->Bitmap();
      return B && !B->Empty();
    }));
    Players.PlayersStop(true);
  }
  TimeLine.reset();
}
