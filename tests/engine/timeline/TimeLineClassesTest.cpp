// The timeline model: clip setters, selection events and list bounds; music pieces with their
// times, ids and interval clearing; layer tracks with their level placement and copies.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
#include <climits>
#include <random>
#include <thread>
#include <vector>

#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineFramesPaint.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Each pair is compared once, since J starts behind I. Levels are independent of each other, so
// two bars may share time as long as their Level differs.
void TlcExpectNoOverlap(const TlayersList& L) {
  for (int32_t I = 0; I < L.Count(); ++I)
    for (int32_t J = I + 1; J < L.Count(); ++J) {
      const TLayerTrack* A = L.GetLayer(I);
      const TLayerTrack* B = L.GetLayer(J);
      if (A->Level != B->Level) continue;
      // The ranges are half-open: 0..5000 and 5000..8000 may share a level because 5000 <= 5000,
      // while 0..5000 and 4999..8000 fail.
      EXPECT_TRUE(A->CutEnd <= B->CutBegin || B->CutEnd <= A->CutBegin)
          << "tracks " << I << " and " << J << " overlap on level " << A->Level;
    }
}

// The track already points to L as its list but is not in it yet: the caller owns it until the
// unique_ptr is moved into AddLayer, InsertLayer or AddLayerKeepLevel. Level is only a request for
// AddLayer, which may place the track higher.
std::unique_ptr<TLayerTrack> TlcLayer(TlayersList& L, int64_t B, int64_t E, int32_t Level) {
  auto T = std::make_unique<TLayerTrack>(&L);
  T->CutBegin = B;
  T->CutEnd = E;
  T->Level = Level;
  return T;
}

// A piece stores no start time, only the silence before it and its cut within the source. Where it
// plays follows from the pieces in front of it, so the order of the AddTrack calls decides the
// times expected later.
std::unique_ptr<TMusicTrack> TlcPiece(TTrackList& L, int64_t Silence, int64_t CutBegin, int64_t CutEnd) {
  auto T = std::make_unique<TMusicTrack>(&L);
  T->SilenceDuration = Silence;
  T->CutBegin = CutBegin;
  T->CutEnd = CutEnd;
  return T;
}

}  // namespace

TEST(TimeLineFrame, DefaultsAndSetters) {
  TFrameList L;
  TFrame& F = *L.GetFrame(L.AddEmptyFrame());
  EXPECT_EQ(F.Duration(), 4000);
  EXPECT_EQ(F.CutLeft(), 0);
  EXPECT_EQ(F.CutRight(), 4000);
  EXPECT_EQ(F.EffectDuration(), 2000);
  EXPECT_EQ(F.MinDuration(), -1);
  EXPECT_EQ(F.MaxDuration(), -1);
  EXPECT_EQ(F.CutMode, CuttingBit(ctRight));
  EXPECT_EQ(F.Speed(), 1.0f);
  EXPECT_EQ(F.IconsVisible, TIconsVisible{});
  EXPECT_FALSE(F.FramesPaintData);

  // The two limits contradict each other on purpose. 4500 is above the maximum 3000 and below the
  // minimum 5000, so the result shows which limit has the last word.
  F.SetMaxDuration(3000);
  F.SetMinDuration(5000);
  F.SetDuration(4500);
  EXPECT_EQ(F.Duration(), 5000);  // the minimum wins

  TFrame G(&L);
  G.SetMinDuration(40);
  // The right edge goes first because the left one is bounded by it. With a minimum of 40 the left
  // cut stays within 40..1000 - 40, so 0 becomes 40 and 990 becomes 960.
  G.SetCutRight(1000);
  G.SetCutLeft(500);
  G.SetCutLeft(0);
  EXPECT_EQ(G.CutLeft(), 40);
  G.SetCutLeft(990);
  EXPECT_EQ(G.CutLeft(), 960);

  TFrame P(&L);
  // The floor of the left cut is MinDuration itself, here still the default -1, so -300 stops at
  // -1 and not at 0.
  P.SetCutLeft(-300);
  EXPECT_EQ(P.CutLeft(), -1);
  // The photo trim: CutLeft 0, CutRight the duration, minimum CutRight - 600000.
  P.SetCutLeft(0);
  P.SetCutRight(4000);
  P.SetMinDuration(4000 - 600000);
  P.SetCutLeft(-300);
  EXPECT_EQ(P.CutLeft(), -300);
  // The floor is now 4000 - 600000 = -596000. That leaves -300 untouched above and stops -700000
  // here.
  P.SetCutLeft(-700000);
  EXPECT_EQ(P.CutLeft(), -596000);

  TFrame E(&L);
  // Raising the minimum corrects the stored value at once: the default 2000 becomes 2500 without a
  // call of SetEffectDuration.
  E.SetMinEffectDuration(2500);
  EXPECT_EQ(E.EffectDuration(), 2500);
  E.SetEffectDuration(1000);
  EXPECT_EQ(E.EffectDuration(), 2500);

  // The speed icon follows the value: any speed set here other than 1 shows it, and going back to
  // exactly 1 hides it again.
  E.SetSpeed(1.5f);
  EXPECT_TRUE(E.IconsVisible[iiSpeed]);
  E.SetSpeed(1.0f);
  EXPECT_FALSE(E.IconsVisible[iiSpeed]);
  E.SetCutIconVisible(true);
  EXPECT_TRUE(E.IconsVisible[iiCut]);

  E.SetIsVideo(true);
  ASSERT_TRUE(E.FramesPaintData);
  TFramesPaintData* Record = E.FramesPaintData.get();
  // Switching video off keeps the paint record, and switching it on again reuses it. Code that
  // holds the raw pointer therefore survives the toggle, which a newly allocated record would
  // break.
  E.SetIsVideo(false);
  E.SetIsVideo(true);
  EXPECT_EQ(E.FramesPaintData.get(), Record);
  EXPECT_EQ(Record->Owner(), &E);
}

// The setters take 64-bit times but keep 32-bit ones, so they have to clamp and not truncate. Cut
// to its low 32 bits, INT32_MAX + 1 would turn into INT32_MIN, a huge time into a negative one.
TEST(TimeLineFrame, TimeSettersSaturateTo32Bits) {
  struct Case {
    int64_t In;
    int32_t Out;
  };
  const Case Cases[] = {{INT32_MAX, INT32_MAX},
                        {int64_t{INT32_MAX} + 1, INT32_MAX},
                        {3599999000LL, INT32_MAX},
                        {int64_t{INT32_MIN} - 1, INT32_MIN}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.In);
    // Every setter that depends on another limit gets its own frame, so that a value saturated by
    // one check does not become the bound of the next.
    TFrame F(nullptr);
    F.SetDuration(C.In);
    EXPECT_EQ(F.Duration(), C.Out);
    F.SetEffectDuration(C.In);
    // An effect duration does not go below 0 here, so the INT32_MIN case ends at 0. The minimum
    // checked below has no such floor and keeps INT32_MIN.
    EXPECT_EQ(F.EffectDuration(), std::max(C.Out, 0));
    TFrame M(nullptr);
    M.SetMinEffectDuration(C.In);
    EXPECT_EQ(M.MinEffectDuration(), C.Out);
    TFrame R(nullptr);
    R.SetCutRight(C.In);
    EXPECT_EQ(R.CutRight(), std::max(C.Out, 0));  // never before CutLeft
    TFrame Lf(nullptr);
    // The right edge is moved out of the way first. Left at its default of 4000, it would limit
    // the left cut long before the 32-bit range does.
    Lf.SetCutRight(INT32_MAX);
    Lf.SetCutLeft(C.In);
    EXPECT_EQ(Lf.CutLeft(), C.In < 0 ? -1 : INT32_MAX);
    // Widened before subtracting: with the left cut at -1 the difference is INT32_MAX + 1, which
    // overflows 32-bit arithmetic.
    EXPECT_GE(int64_t{Lf.CutRight()} - Lf.CutLeft(), 0);
  }
}

TEST(TimeLineFrame, ActualFadesAndListBounds) {
  TFrameList L;
  for (int I = 0; I < 5; ++I) L.AddEmptyFrame();
  TFrame& F = *L.GetFrame(0);
  F.SetCutRight(1000);
  // The fades ask for 800 + 400 = 1200 ms of a cut that is 1000 ms long. Both come back as half
  // the cut, so the fade out even grows from 400 to 500. The stored fields are only requests;
  // callers need the GetActual methods.
  F.AudioFaderIn = 800;
  F.AudioFaderOut = 400;
  EXPECT_EQ(F.GetActualAudioFaderIn(), 500);
  EXPECT_EQ(F.GetActualAudioFaderOut(), 500);

  TFrame* Second = L.GetFrame(2);
  // A target past the end is clamped to the last index, so 9 becomes 4. A source out of range, or
  // equal to the target, is refused with false.
  EXPECT_TRUE(L.MoveFrame(2, 9));
  EXPECT_EQ(L.GetFrame(4), Second);
  EXPECT_FALSE(L.MoveFrame(2, 2));
  EXPECT_FALSE(L.MoveFrame(5, 0));
  EXPECT_FALSE(L.DelFrame(5));
  EXPECT_EQ(L.GetFrame(5), nullptr);
  EXPECT_EQ(L.GetFrame(-1), nullptr);
  // An insertion past the end appends and returns the real index, 5. A null frame is refused with
  // -1, while a negative index throws, so callers meet three different outcomes.
  EXPECT_EQ(L.InsertFrame(10, std::make_unique<TFrame>(&L)), 5);
  EXPECT_EQ(L.InsertFrame(1, nullptr), -1);
  EXPECT_THROW(L.InsertFrame(-1, std::make_unique<TFrame>(&L)), EListError);
  EXPECT_TRUE(L.DelFrame(Second));
  EXPECT_EQ(L.IndexOf(Second), -1);
  // Hands the frames over to the caller as owning pointers and leaves the list empty. Five are
  // left: five added, one inserted, one deleted.
  auto Taken = L.ClearWithoutFree();
  EXPECT_EQ(Taken.size(), 5u);
  EXPECT_EQ(L.Count(), 0);
}

TEST(TimeLineFrame, SelectionEvents) {
  TFrameList L;
  L.AddEmptyFrame();
  L.AddEmptyFrame();
  std::vector<QString> Log;
  // The sender arrives as a TObject, so it is cast back to look up its index. Logging indexes and
  // not pointers lets the whole order of events be compared with plain strings.
  L.OnSelect = [&](TObject* S) { Log.push_back(QStringLiteral("select %1").arg(L.IndexOf(static_cast<TFrame*>(S)))); };
  L.OnUnSelect = [&](TObject* S) { Log.push_back(QStringLiteral("unselect %1").arg(L.IndexOf(static_cast<TFrame*>(S)))); };
  L.OnChangeSelectIndex = [&](TObject*) { Log.push_back(QStringLiteral("index %1").arg(L.LastSelectIndex())); };
  L.OnChangeEffectIndex = [&](TObject*) { Log.push_back(QStringLiteral("effect")); };
  TFrame& A = *L.GetFrame(0);
  TFrame& B = *L.GetFrame(1);
  A.SetSelect(true);
  A.SetSelect(true);  // reselect: only the index again
  // Selecting the effect of a clip reports index 1 and select 1, just as selecting the clip does.
  // Taking both selections back then yields a single unselect and one more index event.
  B.SetSelectEffect(true);
  B.SetSelect(false);
  B.SetSelectEffect(false);
  A.SetEffectIndex(3);
  // Setting the same effect index again is silent, so the log holds only one effect entry.
  A.SetEffectIndex(3);
  const std::vector<QString> Want = {"index 0", "select 0", "index 0", "index 1", "select 1",
                                     "unselect 1", "index 1", "effect"};
  EXPECT_EQ(Log, Want);
  EXPECT_TRUE(A.Select());  // clips allow several
  EXPECT_FALSE(B.SelectEffect());
}

TEST(TimeLineTexts, TimesAndAspect) {
  // Without the flag trailing zeros are dropped down to one decimal, so 4000 gives 4.0 and 4150
  // gives 4.15. With the flag there are two decimals, as in 4.00.
  EXPECT_EQ(MsToSecondsText(4000, false), "4.0");
  EXPECT_EQ(MsToSecondsText(4100, false), "4.1");
  EXPECT_EQ(MsToSecondsText(4150, false), "4.15");
  EXPECT_EQ(MsToSecondsText(4000, true), "4.00");
  EXPECT_EQ(MsToSecondsTextFixed(1234, 3), "1.234");
  // 3723250 ms is 3600 + 120 + 3 seconds and 250 ms. Without milliseconds the empty leading parts
  // are left out, and a time below one minute is a bare, unpadded number.
  EXPECT_EQ(MsToClockText(3723250, true), "01:02:03.250");
  EXPECT_EQ(MsToClockText(65000, false), "01:05");
  EXPECT_EQ(MsToClockText(7000, false), "7");
  EXPECT_EQ(MsToClockText(-1500, true), "-1.-500");  // div and mod toward zero
  // The flags are independent: the first adds milliseconds, the second the hours, the third the
  // leading zero of the first part.
  EXPECT_EQ(MsToRulerText(65000, false, false, false), "1:05");
  EXPECT_EQ(MsToRulerText(65000, false, false, true), "01:05");
  EXPECT_EQ(MsToRulerText(65000, false, true, true), "00:01:05");
  EXPECT_EQ(MsToRulerText(65123, true, false, false), "1:05.123");

  const QChar Old = DecimalSeparator();
  // The separator is global state shared with other tests, so it is saved and put back. EXPECT_EQ
  // does not leave the test on failure, which means the restoring line is still reached. The text
  // keeps its point whatever the separator is.
  SetDecimalSeparator(QLatin1Char(','));
  EXPECT_EQ(MsToSecondsText(4150, false), "4.15");
  SetDecimalSeparator(Old);

  // The last two arguments align horizontally and vertically: 0 is left, 1 is right or bottom, 2
  // is centered. A square in 160x90 is 90 wide, leaving 70 spare: centered it starts at 70 / 2 =
  // 35, right-aligned at 70. A zero in the ratio returns the rectangle unchanged.
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 160, 90), 1, 1, 2, 2), TRect(35, 0, 125, 90));
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 160, 90), 1, 1, 0, 2), TRect(0, 0, 90, 90));
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 160, 90), 1, 1, 1, 2), TRect(70, 0, 160, 90));
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 160, 90), 0, 1, 2, 2), TRect(0, 0, 160, 90));
  // 100 wide for 16:9 is 56.25 high -> 56; (91 - 56) / 2 = 17.5 -> 18 (half to even).
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 100, 91), 16, 9, 2, 2), TRect(0, 18, 100, 74));
  EXPECT_EQ(FitRectToAspect(TRect(0, 0, 100, 91), 16, 9, 2, 1), TRect(0, 35, 100, 91));
}

TEST(TimeLineTexts, DrawTextVCenteredAlignments) {
  TBitmap32 B;
  B.SetSize(120, 30);
  B.Clear(0);
  // Alignment 3 draws nothing at all. The bitmap was cleared to 0, so a single non-zero pixel
  // would give a drawn glyph away.
  DrawTextVCentered(B, TRect(0, 0, 120, 30), QStringLiteral("Ab"), 3, 0xFFFFFFFF);
  bool Any = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) Any |= B.PixelS(x, y) != 0;
  EXPECT_FALSE(Any);
  DrawTextVCentered(B, TRect(0, 0, 120, 30), QStringLiteral("Ab"), 1, 0xFFFFFFFF);
  int MinX = 120, MaxX = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      if (B.PixelS(x, y) != 0) {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
      }
  // Only the right half is required, not an exact column, because the width of the glyphs depends
  // on the font installed.
  EXPECT_GT(MinX, 60);
  EXPECT_LE(MaxX, 119);
}

TEST(TimeLineTracks, TimesAndSearches) {
  TTrackList L;
  L.AddTrack(TlcPiece(L, 1000, 0, 4000), true);
  L.AddTrack(TlcPiece(L, 500, 100, 2100), true);
  // Piece 0 plays at 1000..5000. Piece 1 follows after 500 ms of silence and plays its 2000 ms at
  // 5500..7500. The index just past the last piece gives the end of the list, which is where a new
  // piece would be attached.
  EXPECT_EQ(L.GetOffsetTimeTrack(0), 1000);
  EXPECT_EQ(L.GetOffsetTimeTrack(1), 5500);
  EXPECT_EQ(L.GetOffsetTimeTrack(2), 7500);
  EXPECT_THROW(L.GetOffsetTimeTrack(-1), EListError);
  // The flag decides whether silences count: 4000 + 2000 = 6000 without them, 7500 with 1000 + 500
  // added.
  EXPECT_EQ(L.GetAllTimeLength(false), 6000);
  EXPECT_EQ(L.GetAllTimeLength(true), 7500);
  // Finds the last piece that has ended by the given time: at 6000 piece 1 is still playing, so
  // the answer is 0, and at 500 nothing has ended yet.
  EXPECT_EQ(L.GetLastIndex(6000), 0);
  EXPECT_EQ(L.GetLastIndex(7500), 1);
  EXPECT_EQ(L.GetLastIndex(500), -1);
  EXPECT_EQ(L.GetTrackIndexToInterval(4000, 4500), 0);
  // Piece 0 ends at 5000 and no longer counts there, so 5000..5600 finds piece 1. The interval
  // 5000..5400 lies wholly in the silence and finds nothing.
  EXPECT_EQ(L.GetTrackIndexToInterval(5000, 5600), 1);
  EXPECT_EQ(L.GetTrackIndexToInterval(5000, 5400), -1);
  EXPECT_EQ(L.GetTrack(2), nullptr);
  EXPECT_FALSE(L.DelTrack(2, false));
  EXPECT_FALSE(L.MoveTrack(-1, 0));
  // A bad source index is answered with false but a bad target throws. The clip list differs here,
  // as it clamps the target.
  EXPECT_THROW(L.MoveTrack(0, 2), EListError);
}

TEST(TimeLineTracks, IdsSelectionAndClear) {
  TTrackList L;
  auto A = std::make_unique<TMusicTrack>(&L);
  A->ID = 5;
  // With false the piece keeps its own id, and the counter moves past it: after id 5 the next
  // generated id is 7.
  L.AddTrack(std::move(A), false);
  L.AddTrack(std::make_unique<TMusicTrack>(&L), true);
  EXPECT_EQ(L.GetTrack(1)->ID, 7);
  EXPECT_EQ(L.FindTrack(7), L.GetTrack(1));
  L.AddTrack(std::make_unique<TMusicTrack>(&L), true);
  // FadersEnabled after Clear is the opposite of the second argument: true switches it off, false
  // switches it on.
  L.Clear(true, true);
  EXPECT_FALSE(L.FadersEnabled);
  L.AddTrack(std::make_unique<TMusicTrack>(&L), true);
  EXPECT_EQ(L.GetTrack(0)->ID, 9);  // Clear keeps the counter
  L.Clear(true, false);
  EXPECT_TRUE(L.FadersEnabled);

  for (int I = 0; I < 3; ++I) L.AddTrack(std::make_unique<TMusicTrack>(&L), true);
  std::vector<QString> Log;
  L.OnSelect = [&](TObject* S) { Log.push_back(QStringLiteral("select %1").arg(L.IndexOf(static_cast<TMusicTrack*>(S)))); };
  L.OnUnSelect = [&](TObject* S) { Log.push_back(QStringLiteral("unselect %1").arg(L.IndexOf(static_cast<TMusicTrack*>(S)))); };
  L.GetTrack(0)->SetSelect(true);
  // Music pieces allow one selection at a time, unlike clips, so selecting piece 2 first unselects
  // piece 0.
  L.GetTrack(2)->SetSelect(true);
  EXPECT_FALSE(L.GetTrack(0)->Select());
  EXPECT_EQ(L.LastSelectIndex(), 2);
  // Deleting the selected last piece passes the selection to its new last neighbour. That fires a
  // select event for index 1 but no unselect for the piece that went.
  EXPECT_TRUE(L.DelTrack(2, true));
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.LastSelectIndex(), 1);
  EXPECT_TRUE(L.GetTrack(1)->Select());
  const std::vector<QString> Want = {"select 0", "unselect 0", "select 2", "select 1"};
  EXPECT_EQ(Log, Want);
}

TEST(TimeLineTracks, DeleteTracksToInterval) {
  struct Case {
    int64_t Bgn, End;
    std::vector<std::array<int64_t, 3>> Want;  // silence, cut begin, cut end of every piece left
  };
  const Case Cases[] = {
      {5500, 15500, {{0, 0, 5000}}},
      {3000, 7000, {{0, 0, 3000}, {0, 1000, 2000}, {1000, 0, 1000}}},
      {5000, 6000, {{0, 0, 5000}, {0, 0, 2000}, {1000, 0, 1000}}},
      {1000, 4000, {{0, 0, 5000}, {1000, 0, 2000}, {1000, 0, 1000}}},  // one piece around it: unchanged
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Bgn);
    TTrackList L;
    // The pieces play at 0..5000, 6000..8000 and 9000..10000. Clearing 3000..7000 cuts the first
    // to 3000 and drops the first 1000 ms of the second, whose silence becomes 0, so what is left
    // closes up. The third keeps its silence and moves along.
    L.AddTrack(TlcPiece(L, 0, 0, 5000), true);
    L.AddTrack(TlcPiece(L, 1000, 0, 2000), true);
    L.AddTrack(TlcPiece(L, 1000, 0, 1000), true);
    L.DeleteTracksToInterval(C.Bgn, C.End);
    // Has to stop the test on a mismatch, because the loop below indexes Want by the number of
    // pieces in the list.
    ASSERT_EQ(L.Count(), static_cast<int32_t>(C.Want.size()));
    for (int32_t I = 0; I < L.Count(); ++I) {
      EXPECT_EQ(L.GetTrack(I)->SilenceDuration, C.Want[I][0]);
      EXPECT_EQ(L.GetTrack(I)->CutBegin, C.Want[I][1]);
      EXPECT_EQ(L.GetTrack(I)->CutEnd, C.Want[I][2]);
    }
  }
}

TEST(TimeLineTracks, EmptinessCopiesAndEquality) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("a.wav"));
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("x");
  F.close();
  TTrackList L;
  TMusicTrack T(&L);
  T.FileName = File;
  // A piece shorter than 4 ms counts as empty, and so does one whose file does not exist. IsEmpty
  // therefore depends on the disk, which is why a real file is written first; one byte is enough.
  T.CutEnd = 3;
  EXPECT_TRUE(T.IsEmpty());
  T.CutEnd = 4;
  EXPECT_FALSE(T.IsEmpty());
  T.FileName = File + QStringLiteral("x");
  EXPECT_TRUE(T.IsEmpty());
  T.FileName = File;
  T.VolumeMapControl->AddDefPoint(0);
  // NumberToReplace is left out of both the copy and the comparison: U stays at 0 while T has 4,
  // and the two still count as equal.
  T.NumberToReplace = 4;
  TMusicTrack U(nullptr);
  U.Assign(&T);
  EXPECT_TRUE(U.EqualsTrack(&T));
  EXPECT_TRUE(U.VolumeMapControl->IsEqual(*T.VolumeMapControl));
  EXPECT_EQ(U.NumberToReplace, 0);
  U.FileName = File.toUpper();
  EXPECT_FALSE(U.EqualsTrack(&T));  // exact comparison
  EXPECT_FALSE(U.EqualsTrack(nullptr));
}

TEST(TimeLineLayers, PlacementAndIds) {
  // The id counter is shared by the layer lists and not kept in one of them. It has to be reset
  // for the exact ids below to hold whatever ran before.
  ResetLayerIdCounter();
  TlayersList L;
  EXPECT_EQ(L.GetNextID(), 1);
  EXPECT_EQ(L.GetMaxLevel(), 0);
  int32_t Ov = 0;
  L.AddLayer(TlcLayer(L, 0, 5000, 0), true, Ov);
  EXPECT_EQ(Ov, -1);
  L.AddLayer(TlcLayer(L, 1000, 3000, 0), true, Ov);
  EXPECT_EQ(L.GetLayer(1)->Level, 1);
  // Ov names the bar in the way when a new level had to be opened. In the next list the colliding
  // bar finds room on the existing level 1, so Ov is -1 there.
  EXPECT_EQ(Ov, 0);
  TlcExpectNoOverlap(L);

  TlayersList K;
  K.AddLayer(TlcLayer(K, 0, 5000, 0), true, Ov);
  K.AddLayer(TlcLayer(K, 6000, 7000, 1), true, Ov);
  K.AddLayer(TlcLayer(K, 1000, 3000, 0), true, Ov);
  EXPECT_EQ(K.GetLayer(2)->Level, 1);
  EXPECT_EQ(Ov, -1);
  EXPECT_TRUE(K.GetLayer(2)->Select());
  EXPECT_EQ(K.LastSelectIndex(), 2);
  TlcExpectNoOverlap(K);

  // Touching bars are free for placement but meet for an insertion.
  TlayersList T;
  T.AddLayer(TlcLayer(T, 0, 5000, 0), true, Ov);
  T.AddLayer(TlcLayer(T, 5000, 8000, 0), true, Ov);
  EXPECT_EQ(T.GetLayer(1)->Level, 0);
  T.AddLayer(TlcLayer(T, 9000, 9500, 1), true, Ov);
  // An insertion does not look for a gap. 8000..8500 would fit beside 9000..9500 on level 1, yet
  // that bar is pushed up to level 2 to make room.
  EXPECT_TRUE(T.InsertLayer(0, TlcLayer(T, 8000, 8500, 0), false, Ov));
  EXPECT_EQ(Ov, 1);  // meets the 5000..8000 bar (index before insertion)
  EXPECT_EQ(T.GetLayer(0)->Level, 1);
  EXPECT_EQ(T.GetLayer(3)->Level, 2);  // the level above opened
  EXPECT_FALSE(T.GetLayer(0)->Select());
  TlcExpectNoOverlap(T);

  ResetLayerIdCounter();
  auto A = TlcLayer(L, 0, 1, 5);
  A->ID = 41;
  L.AddLayer(std::move(A), false, Ov);
  // Each GetNextID call consumes an id, so the expected numbers depend on the order of the calls.
  // A kept id of 41 makes the next one 43.
  EXPECT_EQ(L.GetNextID(), 43);
  auto Complex = TlcLayer(L, 0, 1, 6);
  Complex->ID = 1;
  // With two records the track is complex and its highest record id feeds the counter, not the
  // last one added or the track's own ID of 1: 100 leads to 102.
  Complex->AddPlxLayer(100, nullptr);
  Complex->AddPlxLayer(50, nullptr);
  L.AddLayer(std::move(Complex), false, Ov);
  EXPECT_EQ(L.GetNextID(), 102);
  auto Single = TlcLayer(L, 0, 1, 7);
  Single->ID = 1;
  Single->AddPlxLayer(500, nullptr);
  L.AddLayer(std::move(Single), false, Ov);
  EXPECT_EQ(L.GetNextID(), 103);  // a single record does not feed the counter
  auto Gen = TlcLayer(L, 0, 1, 8);
  // Adding with a newly generated id also drops the records the track brought along, so its count
  // ends at 0.
  Gen->AddPlxLayer(7, nullptr);
  L.AddLayer(std::move(Gen), true, Ov);
  EXPECT_EQ(L.GetLayer(L.Count() - 1)->PlxCount(), 0);

  EXPECT_FALSE(L.MoveLayer(-1, 0));
  EXPECT_THROW(L.MoveLayer(0, L.Count()), EListError);
  EXPECT_FALSE(L.DelLayer(L.Count()));
}

TEST(TimeLineLayers, AutoCorrectAndRecords) {
  TlayersList L;
  int32_t Ov = 0;
  L.AddLayerKeepLevel(TlcLayer(L, 0, 5000, 0), false);
  L.AddLayerKeepLevel(TlcLayer(L, 0, 5000, 1), false);
  // Keeping the level lets this bar overlap the first one on purpose. The correction then finds
  // levels 0 and 1 taken at 1000..2000 and moves it to 2, while a bar without a collision stays
  // where it is.
  L.AddLayerKeepLevel(TlcLayer(L, 1000, 2000, 0), false);
  L.LayerLevelAutoCorrect(L.GetLayer(2));
  EXPECT_EQ(L.GetLayer(2)->Level, 2);
  TlcExpectNoOverlap(L);
  L.AddLayer(TlcLayer(L, 6000, 7000, 0), false, Ov);
  L.LayerLevelAutoCorrect(L.GetLayer(3));
  EXPECT_EQ(L.GetLayer(3)->Level, 0);
  EXPECT_EQ(L.GetAllTimeLength(), 7000);

  TLayerTrack T(nullptr);
  // Made-up addresses that are only compared. The track must neither dereference nor free the
  // layers it records, or this test would crash.
  auto* P1 = reinterpret_cast<TPlxLayer*>(0x10);
  auto* P2 = reinterpret_cast<TPlxLayer*>(0x20);
  EXPECT_EQ(T.AddPlxLayer(11, P1), 0);
  EXPECT_FALSE(T.IsComplex());
  EXPECT_EQ(T.AddPlxLayer(12, P2), 1);
  EXPECT_TRUE(T.IsComplex());
  EXPECT_EQ(T.FirtsPlxRec()->RunLineHorizDirection, hRightToLeft);
  EXPECT_EQ(T.GetPlxLayerFromID(12), P2);
  EXPECT_EQ(T.GetPlxIDFromIndex(2), -1);
  EXPECT_EQ(T.DelPlxLayer(reinterpret_cast<TPlxLayer*>(0x30)), -1);
  // Deleting returns the index the record had, or -1 if it is unknown. Later records move down, so
  // id 12 is now at index 0 and saved indexes become stale.
  EXPECT_EQ(T.DelPlxLayer(P1), 0);
  EXPECT_EQ(T.GetPlxLayerIndexFromID(12), 0);
  EXPECT_EQ(T.GetPlxRecFromIndex(1), nullptr);
}

TEST(TimeLineLayers, CopyKeepsVideoLayers) {
  TlayersList Src;
  int32_t Ov = 0;
  for (int I = 0; I < 2; ++I) {
    auto V = std::make_unique<TVideoLayerTrack>(&Src);
    V->CutBegin = 1000 * I;
    V->CutEnd = 1000 * I + 500;
    V->VideoFileName = QStringLiteral("/v/%1.mp4").arg(I);
    V->VideoCutBgn = 2000000 + I;
    V->VideoCutEnd = 5000000 + I;
    V->VideoMaxDuration = 9000000;
    V->AudioFaderIn = 100 + I;
    V->AudioFaderOut = 200 + I;
    V->SetSpeed(2.0f);
    V->VolumeMapControl->AddDefPoint(0);
    V->VolumeMapControl->AddPoint({3000, 40 + I}, true);
    Src.AddLayer(std::move(V), true, Ov);
  }
  Src.AddLayer(TlcLayer(Src, 0, 100, 3), true, Ov);
  TlayersList Dst;
  // The copy has to create each track in its own class. Building plain layer tracks would lose the
  // video fields, and GetVideoLayer would then return null, as it does for the plain third layer
  // and past the end.
  Dst.Assign(&Src, false);
  ASSERT_EQ(Dst.Count(), 3);
  for (int I = 0; I < 2; ++I) {
    const TVideoLayerTrack* S = Src.GetVideoLayer(I);
    const TVideoLayerTrack* D = Dst.GetVideoLayer(I);
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->ClassName(), "TVideoLayerTrack");
    EXPECT_EQ(D->VideoFileName, S->VideoFileName);
    EXPECT_EQ(D->VideoCutBgn, S->VideoCutBgn);
    EXPECT_EQ(D->VideoCutEnd, S->VideoCutEnd);
    EXPECT_EQ(D->Speed(), 2.0f);
    EXPECT_TRUE(D->VolumeMapControl->IsEqual(*S->VolumeMapControl));
    EXPECT_EQ(D->AudioFaderIn, S->AudioFaderIn);
    EXPECT_EQ(D->AudioFaderOut, S->AudioFaderOut);
    EXPECT_EQ(D->CutBegin, S->CutBegin);
  }
  EXPECT_EQ(Dst.GetVideoLayer(2), nullptr);
  EXPECT_NE(Dst.GetLayer(2), nullptr);
  EXPECT_EQ(Dst.GetVideoLayer(3), nullptr);

  // The track's own Assign leaves the video to its owner.
  TVideoLayerTrack Own(nullptr);
  // Called on the track itself, Assign brings the faders but not the video file. Code that copies
  // single tracks must set the video fields itself; the list's Assign does that.
  Own.Assign(Src.GetVideoLayer(0));
  EXPECT_TRUE(Own.VideoFileName.isEmpty());
  EXPECT_EQ(Own.AudioFaderIn, 100);
}

TEST(TimeLineModel, BuiltEditedAndPaintedOnAWorkerThread) {
  bool Ok = false;
  // The worker only computes a flag, and the check runs after join, which also makes the write to
  // Ok visible here without a lock.
  std::thread Worker([&] {
    TFrameList Frames;
    for (int I = 0; I < 20; ++I) Frames.AddEmptyFrame();
    Frames.GetFrame(3)->SetSelect(true);
    Frames.MoveFrame(3, 10);
    TTrackList Music;
    for (int I = 0; I < 5; ++I) Music.AddTrack(TlcPiece(Music, 100, 0, 1000), true);
    // The pieces play at 100..1100, 1200..2200, 2300..3300 and so on. Clearing 500..2500 trims the
    // first and third and removes the second, which leaves the 4 expected below.
    Music.DeleteTracksToInterval(500, 2500);
    TlayersList Layers;
    int32_t Ov = 0;
    // Each bar is 1000 ms long and starts 100 ms after the one before, so all ten overlap and have
    // to spread over several levels.
    for (int I = 0; I < 10; ++I) Layers.AddLayer(TlcLayer(Layers, I * 100, I * 100 + 1000, 0), true, Ov);
    TWavePaintData W;
    W.FileName = QStringLiteral("a");
    W.EndTime = 1000;
    W.Init();
    std::fill(W.WaveData.begin(), W.WaveData.end(), 200);
    // Marks the whole buffer as filled; the samples were written directly and not by a reader that
    // would advance the position.
    W.WaveDataPos = static_cast<int32_t>(W.WaveData.size());
    TBitmap32 B;
    B.SetSize(50, 20);
    B.Clear(0);
    W.PaintWaveData(B, 0xFF00FF00, 0, 1000, 0, 0, 50, 19, true, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 50, 1);
    Ok = Frames.GetFrame(10)->Select() && Music.Count() == 4 && Layers.GetMaxLevel() > 0 && B.PixelS(10, 9) != 0;
  });
  Worker.join();
  EXPECT_TRUE(Ok);
}
