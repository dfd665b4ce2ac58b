// The preview engine's answers about the storyboard: times and items, the slots' lookups, the filter
// text and decode limits of an item, and stored numbers outside their range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/preview/Players.h"
#include "foundation/Consts.h"
#include "platform/base/FormatSettings.h"
#include "support/CraftedJpeg.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Items laid out from 0 (µs):
//   0 video 1000..5000 ms, transition 1000: 0 .. 4.0 s, its closing transition from 3.0 s
//   1 photo 3000 ms, transition 500:        3.0 .. 6.0 s, from 5.5 s
//   2 video 0..2000 ms at speed 2, none:    5.5 .. 6.5 s
//   3 photo 1000 ms at speed 0 (as 1):      6.5 .. 7.5 s
//   4 photo 1000 ms:                        7.5 .. 8.5 s
struct TTimeBoard {
  // The body runs after both members exist, so the players are built over an empty board and see
  // these items through their pointer to it. Each item starts at the previous end less the
  // previous transition: item 1 at 4.0 - 1.0 = 3.0 s, item 2 at 6.0 - 0.5 = 5.5 s.
  TTimeBoard() {
    B.Add(PreviewTimedVideo(1000, 5000, 1, 1000));
    B.Add(PreviewTimedPhoto(3000, 1, 500));
    B.Add(PreviewTimedVideo(0, 2000, 2, 0));
    B.Add(PreviewTimedPhoto(1000, 0, 0));
    B.Add(PreviewTimedPhoto(1000, 1, 0));
  }
  TPreviewBoard B;
  // Points into B, so it must stay declared after it: members are built in declaration order and
  // destroyed in reverse, which keeps the board alive as long as the players.
  TPlayers P{nullptr, &B.Board};
};

}  // namespace

// Asks both lookups about the same times. Inside a closing transition, where two items overlap,
// GetFrameIndexFromPTS answers -1 while TimeToCurrentPTS still names the outgoing item.
TEST(PlayersTime, ItemsAndSourceTimesOfProjectTimes) {
  TTimeBoard T;
  struct Row {
    // Goes into FrameCutIndex; -1 means that no item is being trimmed.
    int32_t CutIndex;
    int64_t Time;
    int32_t Index;       // GetFrameIndexFromPTS
    int32_t TimeIndex;   // TimeToCurrentPTS
    // Microseconds in the source: the time since the item's start times its speed, plus the cut
    // start of a video. Negative for a time before a trimmed item.
    int64_t PTS;
  };
  // At 3.2 s item 0 gives 1.0 + 3.2 = 4.2 s. With item 2 trimmed, 7.0 s gives (7.0 - 5.5) * 2 =
  // 3.0 s, held to its end of 2.0 s. Photos are not held: at 9.0 s item 4 answers 9.0 - 7.5 = 1.5
  // s although it lasts 1 s.
  const Row Rows[] = {
      {-1, 0, 0, 0, 1000000},
      {-1, 1500000, 0, 0, 2500000},
      {-1, 3200000, -1, 0, 4200000},  // inside item 0's closing transition
      {-1, 4500000, 1, 1, 1500000},
      {-1, 5600000, -1, 1, 2600000},
      {-1, 6000000, 2, 2, 1000000},  // speed 2: half a second of the project is a second of the source
      {-1, 7000000, 3, 3, 500000},   // speed 0 counts as 1
      {-1, 9000000, 4, 4, 1500000},  // past the end: the last item
      {3, 7000000, 3, 3, 500000},
      {3, 8000000, 4, 3, 1500000},    // a trim in progress: the trimmed item answers for later times
      {3, 1000000, 3, 3, -5500000},   // neither looks at the items before it
      {2, 7000000, 3, 2, 2000000},    // never past a video's CutEnd
      {9, 1000000, -1, -1, -1},       // a trim index past the end
  };
  for (const Row& R : Rows) {
    T.P.FrameCutIndex = R.CutIndex;
    // Both start at 0, so the row that expects -1 passes only if the call writes its outputs even
    // when it finds no item.
    int32_t Index = 0;
    int64_t PTS = 0;
    T.P.TimeToCurrentPTS(R.Time, Index, PTS);
    EXPECT_EQ(T.P.GetFrameIndexFromPTS(R.Time), R.Index) << R.CutIndex << " " << R.Time;
    EXPECT_EQ(Index, R.TimeIndex) << R.CutIndex << " " << R.Time;
    EXPECT_EQ(PTS, R.PTS) << R.CutIndex << " " << R.Time;
  }
}

TEST(PlayersTime, EmptyAndSingleStoryboardsAndLookups) {
  TPreviewBoard B;
  TPlayers P(nullptr, &B.Board);
  EXPECT_EQ(P.GetFrameIndexFromPTS(0), -1);
  EXPECT_EQ(P.GetPlayerContext(3), nullptr);
  EXPECT_EQ(P.GetPlayerContext(-1), nullptr);
  EXPECT_EQ(P.Position(), 0);
  B.Add(PreviewTimedPhoto(2000, 1, 0));
  P.StoryboardChanged();
  EXPECT_EQ(P.GetFrameIndexFromPTS(0), 0);
  // The only item is the last: there is no next slot, nor a next player.
  P.SetFilePlayIndex(0);
  // Item 0 is current and also the last, so both lookups must give null; callers have to check for
  // it.
  EXPECT_EQ(P.GetNextPlayerContext(), nullptr);
  EXPECT_EQ(P.GetNextPlayer(), nullptr);
  B.Add(PreviewTimedPhoto(2000, 1, 0));
  P.StoryboardChanged();
  // The current item is still 0, but it now has a successor, so the same call yields slot 1.
  EXPECT_EQ(P.GetNextPlayerContext(), P.GetPlayerContext(1));
  // A slot has two players that can be the sender of an event, one for video and one for pictures.
  // Both must lead back to the same slot, and the tag must equal the slot's index.
  for (int32_t i = 0; i < 3; ++i) {
    TPlayerContext* S = P.GetPlayerContext(i);
    EXPECT_EQ(P.SlotOfSender(S->PlayerNew()->Pack()), S);
    EXPECT_EQ(P.SlotOfSender(S->PlayerImage()), S);
    EXPECT_EQ(P.GetPlayerIndex(S->PlayerNew()->Pack()), i);
    EXPECT_EQ(S->PlayerNew()->Tag(), i);
  }
}

TEST(PlayersTime, PositionOfTheMainPlayer) {
  TWatchdog Dog;
  TPreviewBoard B;
  B.Add(PreviewTimedPhoto(2000, 1, 500));
  TVideoItemFile* V = B.AddVideo(MediaFixture(QStringLiteral("gray.mp4")), 200, 1000);
  ASSERT_NE(V, nullptr);
  // The speed must be set before LayOut, which places the items. The clip's 800 ms of source then
  // take 400 ms of the project.
  V->UpdateVideo.SpeedVideo = 2;
  B.LayOut();
  TPlayers P(nullptr, &B.Board);
  P.SetFrameWidth(160);
  P.SetFrameHeight(90);
  P.SetFilePlayIndex(1);
  // The current item and the main slot have to agree with the OpenFile call below, which opens
  // item 1 in slot 1; Position combines the item's start with that slot's player time.
  P.SetMainPlayerIndex(1);
  // No player time yet: the item's start.
  EXPECT_EQ(P.Position(), V->time_offset_us);
  ASSERT_TRUE(P.GetPlayerContext(1)->OpenFile(V, 1, 120, 90));
  TPlayerCustom* Main = P.MainPlayer();
  Main->Seek(600000, TSeekFlags{sfBackward}, true);
  ASSERT_TRUE(WaitFor([&] { return Main->CurrentPTS() == 600000; }, 30));
  // (600 - 200) ms of source at speed 2 are 200 ms of the project, written here as 300 - 100.
  EXPECT_EQ(P.Position(), V->time_offset_us + 300000 - 100000);
  // Past the cut: the item's end.
  Main->Seek(1500000, TSeekFlags{sfBackward}, true);
  // Frames are 40 ms apart, so a seek to 1500 ms shows the frame that holds it, at 37 * 40 = 1480
  // ms.
  ASSERT_TRUE(WaitFor([&] { return Main->CurrentPTS() == 1480000; }, 30));
  // Unlimited, the answer would be (1480 - 200) / 2 = 640 ms; it stops at the cut's (1000 - 200) /
  // 2 = 400 ms.
  EXPECT_EQ(P.Position(), V->time_offset_us + 400000);
}

TEST(PlayersFilters, FilterTextUnderACommaDecimalSeparator) {
  const QChar Saved = DecimalSeparator();
  // The separator is global state. The filter text uses commas between filters, so its numbers
  // must keep a point whatever the user's locale says.
  SetDecimalSeparator(QLatin1Char(','));
  const int32_t SavedM = MaxFrameFilterHeight.load();
  const auto Video = [](int32_t W, int32_t H) {
    TThumbnailClipCopy C;
    C.TypeItem = tiVideo;
    C.OrigSize = TPoint(W, H);
    return C;
  };
  const QString Neutral = QStringLiteral("eq=1:0:1, hue=b=0.00:s=1.00:H=0.00");
  struct Row {
    const char* Case;
    TThumbnailClipCopy Item;
    bool DVD, Deinterlace;
    // Stored in the global height limit before the call; 0 also picks the taller slot below.
    int32_t M;
    QString Text;
  };
  TThumbnailClipCopy Interlaced = Video(1920, 1080);
  Interlaced.Interlaced = 1;
  TThumbnailClipCopy Stabilised = Video(1920, 1080);
  Stabilised.UpdateVideo.VideoStabFilter = 1;
  TThumbnailClipCopy Auto = Video(1920, 1080);
  Auto.UpdateVideo.AutoContrastAndSatur = true;
  Auto.UpdateVideo.Contrast = 10;
  Auto.UpdateVideo.Saturation = 5;
  TThumbnailClipCopy Disc = Video(720, 576);
  Disc.UpdateVideo.Brightness = 10;
  Disc.UpdateVideo.Hue = 50;
  // The scale width follows from the lower of slot height and limit: 450 * 1920 / 1080 = 800. In
  // the last row the slot has 1080 lines and a stored 0 reads as 630, so 630 * 1920 / 1080 = 1120.
  // The portrait picture's 253.125 comes out as 256.
  const Row Rows[] = {
      {"1920 x 1080 into 450 lines", Video(1920, 1080), false, false, 630, Neutral + ", scale=w=800:h=-1"},
      {"portrait 1080 x 1920", Video(1080, 1920), false, false, 630, Neutral + ", scale=w=256:h=-1"},
      {"a width that is no multiple of 4", Video(1922, 1080), false, false, 630, Neutral},
      {"interlaced with deinterlacing", Interlaced, false, true, 630, "yadif, " + Neutral + ", scale=w=800:h=-1"},
      {"interlaced without", Interlaced, false, false, 630, Neutral + ", scale=w=800:h=-1"},
      {"stabilised", Stabilised, false, false, 630, Neutral + ", scale=w=800:h=-1, deshake"},
      {"automatic contrast", Auto, false, false, 630, "eq=1.3:0:1, hue=b=0.00:s=1.25:H=0.00, scale=w=800:h=-1"},
      {"DVD", Disc, true, false, 630, "nativeeq=100:100:0:0, nativehue=157:0:0:0, scale=120:90"},
      {"no height limit stored", Video(1920, 1080), false, false, 0, Neutral + ", scale=w=1120:h=-1"},
  };
  for (const Row& R : Rows) {
    MaxFrameFilterHeight = R.M;
    const int32_t Height = R.M == 0 ? 1080 : 450;
    EXPECT_EQ(PlayerContextVideoFilters(R.Item, R.DVD, R.Deinterlace, R.DVD ? 120 : 800, R.DVD ? 90 : Height,
                                        MaxFrameFilterHeightValue()),
              R.Text)
        << R.Case;
  }
  // Reached even after a mismatch, because EXPECT does not leave the test; an ASSERT in the loop
  // would leak both globals into later tests.
  MaxFrameFilterHeight = SavedM;
  SetDecimalSeparator(Saved);
}

TEST(PlayersFilters, PhotoDecodeLimits) {
  const QString Folder = MakeTestDir(QStringLiteral("photo-limits"));
  // Makes a photo whose size comes from a real file, or, for a width of 0, one whose file does not
  // exist, so that the sizes stored in the item have to serve.
  const auto Photo = [&](uint16_t W, uint16_t H, TPoint Orig) {
    TThumbnailClipCopy C;
    C.TypeItem = tiPhoto;
    C.OrigSize = Orig;
    if (W > 0) {
      C.PictureFile = Folder + QStringLiteral("p%1x%2.jpg").arg(W).arg(H);
      // EXPECT rather than ASSERT: gtest's ASSERT returns without a value, which does not compile
      // in a lambda that returns one.
      EXPECT_TRUE(WriteTestFile(C.PictureFile, SolidGrayJpeg(W, H)));
    } else {
      C.PictureFile = Folder + QStringLiteral("missing.jpg");
    }
    return C;
  };
  // Readable files are reduced by whole factors here: 8000 x 6000 by 2, 16000 x 9000 by 4, and
  // 7680 x 4320 not at all.
  EXPECT_EQ(PlayerContextPhotoLimit(Photo(8000, 6000, {})), TPoint(4000, 3000));
  EXPECT_EQ(PlayerContextPhotoLimit(Photo(16000, 9000, {})), TPoint(4000, 2250));
  EXPECT_EQ(PlayerContextPhotoLimit(Photo(7680, 4320, {})), TPoint(7680, 4320));
  // Without a file the original size is fitted into 3840 x 2160, keeping its proportions: 2160 /
  // 4000 = 0.54, and 3000 * 0.54 = 1620.
  EXPECT_EQ(PlayerContextPhotoLimit(Photo(0, 0, TPoint(3000, 4000))), TPoint(1620, 2160));
  TThumbnailClipCopy Stored = Photo(0, 0, {});
  // With no file and no original size, PhotoSize is the next source: 2160 / 3000 = 0.72 gives 2880
  // x 2160.
  Stored.PhotoSize = TPoint(4000, 3000);
  EXPECT_EQ(PlayerContextPhotoLimit(Stored), TPoint(2880, 2160));
}

// Numbers read from a project go through the same limits as the setters: nothing below divides by
// zero, reads outside a picture or allocates by a stored size.
TEST(PlayersFilters, StoredNumbersOutsideTheirRange) {
  TWatchdog Dog;
  TPreviewBoard B;
  TVideoItemPhoto* Item = B.AddPhoto(PreviewPicture(QStringLiteral("range.png"), 64, 48, 0xFF336699u), {64, 48});
  TPlayers P(nullptr, &B.Board);
  P.SetFrameWidth(160);
  P.SetFrameHeight(90);
  TPlayerContext* S = P.GetPlayerContext(0);
  ASSERT_TRUE(S->OpenFile(Item, 0, 160, 90));
  // True when the index is refused before any picture is read. The changed item must be announced
  // with StoryboardChanged before the mask is updated.
  const auto MaskFor = [&](int32_t Index) {
    Item->Transition.Index = Index;
    P.StoryboardChanged();
    S->UpdateTransitionMask();
    return S->TransitionIndex() == -1 && !S->TransitionMask() && S->MaskPictureReads() == 0;
  };
  const auto NoScale = [](TPoint Orig) {
    TThumbnailClipCopy C;
    C.TypeItem = tiVideo;
    C.OrigSize = Orig;
    return !PlayerContextVideoFilters(C, false, false, 160, 90, 630).contains(QStringLiteral("scale"));
  };
  // Src is the picture size the crop was drawn on, PW x PH the size of the picture being cropped.
  // From 640 x 480 to 320 x 240 everything halves: left 160 becomes 80 and the right edge 320
  // becomes 160, since TRect holds edges, not a width.
  const auto Crop = [](int32_t X, int32_t Y, int32_t W, int32_t H, TPoint Src, int32_t PW, int32_t PH) {
    TCropInfo C;
    C.FApply = true;
    C.SrcSize = Src;
    C.X = X;
    C.Y = Y;
    C.W = W;
    C.H = H;
    return PlayerContextCropRect(C, PW, PH);
  };
  TThumbnailClipCopy NoSize;
  NoSize.TypeItem = tiPhoto;
  NoSize.PictureFile = QStringLiteral("/nowhere/none.jpg");
  // Two rows below overwrite this global, so it is put back after the loop.
  const int32_t SavedM = MaxFrameFilterHeight.load();
  struct Row {
    const char* Case;
    // Run in the loop, not while the table is built, so each row's changes to the item or the
    // global take effect in table order.
    std::function<bool()> Holds;
  };
  const Row Rows[] = {
      {"transition index -1: no mask", [&] { return MaskFor(-1); }},
      {"transition index 500: no mask", [&] { return MaskFor(500); }},
      {"transition index 119: no mask", [&] { return MaskFor(119); }},
      {"original size 0 x 0: no scale part", [&] { return NoScale(TPoint(0, 0)); }},
      {"original size 1920 x 0: no scale part", [&] { return NoScale(TPoint(1920, 0)); }},
      {"original size -1920 x -1080: no scale part", [&] { return NoScale(TPoint(-1920, -1080)); }},
      {"photo without any size: 3840 x 2160", [&] { return PlayerContextPhotoLimit(NoSize) == TPoint(3840, 2160); }},
      {"image height of no size: the slot's", [&] { return PlayerContextImageFilterHeight(NoSize, {160, 90}, 90, 90) == 90; }},
      {"height limit 0 reads as 630", [&] { MaxFrameFilterHeight = 0; return MaxFrameFilterHeightValue() == 630; }},
      {"height limit 5000 reads as 1080", [&] { MaxFrameFilterHeight = 5000; return MaxFrameFilterHeightValue() == 1080; }},
      {"crop past the width is clipped", [&] { return Crop(200, 0, 300, 240, {320, 240}, 320, 240) == TRect(200, 0, 320, 240); }},
      {"crop outside the picture is none", [&] { return Crop(400, 0, 100, 240, {320, 240}, 320, 240).IsEmpty(); }},
      {"crop of source 0 x 0 is none", [&] { return Crop(0, 0, 100, 100, {0, 0}, 320, 240).IsEmpty(); }},
      {"crop of no area is none", [&] { return Crop(10, 10, 0, -5, {320, 240}, 320, 240).IsEmpty(); }},
      {"crop scaled to the picture", [&] { return Crop(160, 120, 160, 120, {640, 480}, 320, 240) == TRect(80, 60, 160, 120); }},
  };
  for (const Row& R : Rows) EXPECT_TRUE(R.Holds()) << R.Case;
  MaxFrameFilterHeight = SavedM;
  // A clip whose speed is 0 or not finite plays at speed 1.
  for (const float Speed : {0.0f, -2.0f, std::nanf("")}) {
    Item->UpdateVideo.SpeedVideo = Speed;
    // Item times are computed here, so the new speed has to be laid out before the lookup.
    B.LayOut();
    EXPECT_EQ(P.GetFrameIndexFromPTS(2999999), 0) << Speed;
  }
}
