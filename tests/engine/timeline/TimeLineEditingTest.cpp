// The list-level edits of the timeline: clip starts, moving the selection, removing, shifting and
// re-timing layers, and clearing an interval of a music list.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/VolumeEnvelope.h"

namespace {

// Level is taken over as it stands when the track goes in through AppendLayer, so the tests pick
// levels that do not collide unless a collision is wanted.
std::unique_ptr<TLayerTrack> TleLayer(TlayersList& L, int64_t B, int64_t E, int32_t Level) {
  auto T = std::make_unique<TLayerTrack>(&L);
  T->CutBegin = B;
  T->CutEnd = E;
  T->Level = Level;
  return T;
}

// Each pair is a clip's duration and the length of its transition into the following clip. Speed
// stays at its default, so a clip lasts exactly its duration.
void TleClips(TFrameList& F, const std::vector<std::pair<int32_t, int32_t>>& DurEff) {
  for (auto [D, E] : DurEff) {
    TFrame& Fr = *F.GetFrame(F.AddEmptyFrame());
    Fr.SetCutRight(D);
    Fr.SetDuration(D);
    Fr.SetEffectDuration(E);
  }
}

// What plays at timeline time T: the piece's file and the source time, or nothing.
std::optional<std::pair<QString, int64_t>> TleAudioAt(const TTrackList& L, int64_t T) {
  // Walks the pieces and adds up silence and cut length, independently of the list's own time
  // methods. A piece with 1000 ms of silence and CutBegin 100 gives source time 300 at T = 1200.
  // Its end is exclusive, so touching pieces never both match.
  int64_t Pos = 0;
  for (int32_t I = 0; I < L.Count(); ++I) {
    const TMusicTrack& P = *L.GetTrack(I);
    const int64_t S = Pos + P.SilenceDuration;
    if (T >= S && T < S + P.GetCutDuration()) return std::make_pair(P.FileName, P.CutBegin + (T - S));
    Pos = S + P.GetCutDuration();
  }
  return std::nullopt;
}

}  // namespace

TEST(TimeLineEditing, ClipStarts) {
  TFrameList F;
  TleClips(F, {{5000, 1000}, {5000, 1000}, {5000, 2000}});
  EXPECT_EQ(GetPreviusDuration(F, F.GetFrame(0)), 0);
  // A start lies in the middle of the transition before it: 5000 - 1000 / 2 = 4500. For the third
  // clip the first transition counts in full and the second by half: 10000 - 1000 - 500 = 8500.
  // The last clip's own 2000 plays no part.
  EXPECT_EQ(GetPreviusDuration(F, F.GetFrame(1)), 4500);
  EXPECT_EQ(GetPreviusDuration(F, F.GetFrame(2)), 8500);
  EXPECT_EQ(GetPreviusDuration(F, nullptr), 0);

  // A fixed seed repeats the same generator sequence on every run, so a failing round can be
  // reproduced.
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 20; ++Round) {
    TFrameList R;
    const int N = 1 + static_cast<int>(Rng() % 40);
    for (int I = 0; I < N; ++I) {
      TFrame& Fr = *R.GetFrame(R.AddEmptyFrame());
      Fr.SetDuration(100 + Rng() % 100000);
      Fr.SetEffectDuration(Rng() % 3001);
      Fr.SetSpeed(std::uniform_real_distribution<float>(0.0f, 4.0f)(Rng));
    }
    const std::vector<double> Prev = GetPreviusDurations(R);
    const std::vector<double> Lane = GetClipLaneStarts(R);
    for (int I = 0; I < N; ++I) {
      // The comparison is exact although these are doubles. The batch version has to add in the
      // same order as the single call, or rounding would make them differ.
      EXPECT_EQ(Prev[I], GetPreviusDuration(R, R.GetFrame(I)));
      // The lane subtracts whole transitions where the function above takes half of the last one.
      // For clips of 5000 ms with a transition of 1000 the second clip starts at 4000 here and at
      // 4500 there.
      double Sum = 0;  // the lane's own per-clip sum
      for (int J = 0; J < I; ++J)
        Sum += R.GetFrame(J)->Duration() / EffectiveSpeed(R.GetFrame(J)->Speed()) - R.GetFrame(J)->EffectDuration();
      EXPECT_EQ(Lane[I], Sum);
    }
  }
  // Zero, negative, infinite and NaN speeds count as 1, so dividing a duration by the result gives
  // a finite time.
  EXPECT_EQ(EffectiveSpeed(0), 1);
  EXPECT_EQ(EffectiveSpeed(-2), 1);
  EXPECT_EQ(EffectiveSpeed(std::numeric_limits<double>::infinity()), 1);
  EXPECT_EQ(EffectiveSpeed(std::nan("")), 1);
  EXPECT_EQ(EffectiveSpeed(0.5), 0.5);
}

TEST(TimeLineEditing, MoveSelection) {
  struct Case {
    std::vector<int> Selected;
    int Old, New;
    std::vector<int> Want;  // former indexes in their new order
  };
  // The selected clips are gathered around the clip at Old and the run is then moved. Going right
  // it lands behind the clip at New, so 1, 3, 5 end up after 6; going left it lands before it, so
  // 4 goes in front of 1. Targets outside the list are clamped to its ends.
  const Case Cases[] = {
      {{1, 3, 5}, 3, 6, {0, 2, 4, 6, 1, 3, 5, 7}},
      {{1, 3, 5}, 3, -4, {1, 3, 5, 0, 2, 4, 6, 7}},
      {{1, 3, 5}, 3, 20, {0, 2, 4, 6, 7, 1, 3, 5}},
      {{1, 3, 5}, 3, 3, {0, 2, 1, 3, 5, 4, 6, 7}},  // inside the run: gathered only
      {{4}, 4, 1, {0, 4, 1, 2, 3, 5, 6, 7}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, 2, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.New);
    TFrameList F;
    std::vector<TFrame*> Orig;
    for (int I = 0; I < 8; ++I) Orig.push_back(F.GetFrame(F.AddEmptyFrame()));
    // The field is set directly, so several clips are marked without going through SetSelect and
    // its events.
    for (int S : C.Selected) Orig[S]->FSelect = true;
    int Moves = 0;
    EXPECT_FALSE(MoveSelection(F, C.Old, C.New, [&](int32_t, int32_t) { ++Moves; }));
    // Pointers are compared, so the frames must be the same objects in a new order and not copies.
    for (int I = 0; I < 8; ++I) EXPECT_EQ(F.GetFrame(I), Orig[C.Want[I]]) << I;
    if (C.Selected.size() == 8) {
      // With every clip selected there is nothing to move past, so the callback must stay silent
      // too.
      EXPECT_EQ(Moves, 0);
    }
  }
}

TEST(TimeLineEditing, DelLayersToFrameItem) {
  // Clips 5000 ms each; transitions 1001 after clip 0 and 1003 after clip 1.
  TFrameList F;
  TleClips(F, {{5000, 1001}, {5000, 1003}, {5000, 1000}});
  // Clip 1: a = round(5000 - 500.5) = 4500 (half to even), b = 5000, d = 500, c = 502, e = 9500.
  TlayersList L;
  L.AppendLayer(TleLayer(L, 4600, 8000, 0));   // on the clip: removed
  L.AppendLayer(TleLayer(L, 5000, 12000, 1));  // starts on it, ends after: 5000-5000+502+500
  L.AppendLayer(TleLayer(L, 1000, 6000, 2));   // starts before, ends on it: 4500 + 500
  L.AppendLayer(TleLayer(L, 1000, 12000, 3));  // spans its end
  L.AppendLayer(TleLayer(L, 10000, 11000, 4)); // after it: -5000 + 1004
  L.AppendLayer(TleLayer(L, 9100, 9400, 5));   // in its last c ms: unchanged
  std::vector<int64_t> Removed;
  // The callback still reads CutBegin, so it has to run before the layer is destroyed.
  DelLayersToFrameItem(L, F, F.GetFrame(1), [&](TLayerTrack* T) { Removed.push_back(T->CutBegin); });
  EXPECT_EQ(Removed, std::vector<int64_t>{4600});
  ASSERT_EQ(L.Count(), 5);
  // The odd transitions make the two roundings visible. An end beyond the clip moves by -5000 +
  // 500 + 502 = -3998, so 12000 becomes 8002. A layer wholly behind the clip moves by -5000 + 2 *
  // 502 = -3996, so 10000 becomes 6004. Merging the two formulas would shift one group by 2 ms.
  const std::vector<std::pair<int64_t, int64_t>> Want = {
      {1002, 8002}, {1000, 5000}, {1000, 8002}, {6004, 7004}, {9100, 9400}};
  for (int I = 0; I < 5; ++I) {
    EXPECT_EQ(L.GetLayer(I)->CutBegin, Want[I].first) << I;
    EXPECT_EQ(L.GetLayer(I)->CutEnd, Want[I].second) << I;
  }

  // Speed 0 counts as 1; a layer pushed before 0 is clipped or removed.
  TFrameList G;
  TleClips(G, {{3000, 0}, {3000, 0}});
  G.GetFrame(0)->SetSpeed(0);
  TlayersList M;
  M.AppendLayer(TleLayer(M, 4000, 5000, 0));
  M.AppendLayer(TleLayer(M, 1000, 2000, 1));
  // Clip 0 lasts 3000 / 1 ms, so the layer at 4000 moves to 1000 and the one at 1000..2000 goes
  // with its clip. An empty callback is accepted.
  DelLayersToFrameItem(M, G, G.GetFrame(0), nullptr);
  ASSERT_EQ(M.Count(), 1);
  EXPECT_EQ(M.GetLayer(0)->CutBegin, 1000);

  // A single clip removes every layer.
  TFrameList One;
  TleClips(One, {{3000, 0}});
  TlayersList N;
  N.AppendLayer(TleLayer(N, 50000, 60000, 0));
  DelLayersToFrameItem(N, One, One.GetFrame(0), nullptr);
  EXPECT_EQ(N.Count(), 0);
}

TEST(TimeLineEditing, LayersInIntervalsAndSpeed) {
  TlayersList L;
  L.AppendLayer(TleLayer(L, 1000, 2000, 0));  // removed
  auto V = std::make_unique<TVideoLayerTrack>(&L);
  V->CutBegin = 0;
  V->CutEnd = 1500;
  V->VideoCutBgn = 7000000;
  L.AppendLayer(std::move(V));
  L.AppendLayer(TleLayer(L, 500, 5000, 1));  // shortened by the interval
  L.AppendLayer(TleLayer(L, 4000, 4500, 2)); // moved left by 2000 + 501
  int Events = 0;
  // The interval is 2000 ms long, and 1003 adds 1003 / 2 = 501, cut off and not rounded, to the
  // shift of later layers: 4000 - 2000 - 501 = 1499. The bar around the interval only loses the
  // 2000 and ends at 3000. The event fires for the removed layer, not for shortened ones.
  DelLayersToTimeInterval(L, 1000, 3000, true, 1003, [&](TLayerTrack*) { ++Events; });
  EXPECT_EQ(Events, 1);
  ASSERT_EQ(L.Count(), 3);
  EXPECT_EQ(L.GetLayer(0)->CutEnd, 1000);
  // Layer times are in milliseconds and video cuts in microseconds, so trimming the bar to 1000 ms
  // has to set the video end 1000 * 1000 behind its start.
  EXPECT_EQ(L.GetVideoLayer(0)->VideoCutEnd, 7000000 + 1000 * 1000);
  EXPECT_EQ(L.GetLayer(1)->CutEnd, 3000);
  EXPECT_EQ(L.GetLayer(2)->CutBegin, 1499);
  // The video layer starts inside 0..100 and is removed, so the bar at 1499 is found at index 1
  // afterwards.
  DelLayersToTimeInterval(L, 0, 100, false, 0, nullptr);
  EXPECT_EQ(L.GetLayer(1)->CutBegin, 1499);  // without FlagMove later layers stay

  struct SpeedCase {
    double Old, New;
    int64_t B, E;
  };
  const SpeedCase Speeds[] = {{1, 2, 1500, 3000}, {2, 1, 3000, 6000}, {0, 1, 2000, 4000}, {1, 0, 2000, 4000}, {0, 2, 1500, 3000}};
  for (const SpeedCase& S : Speeds) {
    TlayersList K;
    K.AppendLayer(TleLayer(K, 1000, 2000, 0));
    K.AppendLayer(TleLayer(K, 2000, 4000, 0));  // rest past 3000 keeps its length
    K.AppendLayer(TleLayer(K, 3000, 3500, 0));  // outside: untouched
    // Times inside 1000..3000 scale by Old / New around 1000. From 1 to 2 the start 2000 becomes
    // 1000 + 1000 / 2 = 1500; the end is the scaled border 2000 plus the 1000 ms that lay past it,
    // 3000. A speed of 0 counts as 1, so 0 to 1 changes nothing.
    MoveLayersForSpeed(K, 1000, 3000, S.Old, S.New);
    EXPECT_EQ(K.GetLayer(0)->CutBegin, 1000);
    EXPECT_EQ(K.GetLayer(1)->CutBegin, S.B);
    EXPECT_EQ(K.GetLayer(1)->CutEnd, S.E);
    EXPECT_EQ(K.GetLayer(2)->CutBegin, 3000);
  }

  TlayersList I;
  I.AppendLayer(TleLayer(I, 100, 200, 0));
  I.AppendLayer(TleLayer(I, 300, 400, 0));
  // The interval picks layers by their start and excludes its end, so a width of 1 ms selects
  // exactly those that begin at 300. Both edges move by 50.
  MoveLayersInInterval(I, 300, 301, 50);
  EXPECT_EQ(I.GetLayer(0)->CutBegin, 100);
  EXPECT_EQ(I.GetLayer(1)->CutEnd, 450);
}

TEST(TimeLineEditing, MoveLayersOntoFullLevels) {
  for (bool WithCallback : {false, true}) {
    SCOPED_TRACE(WithCallback);
    TlayersList L;
    L.AppendLayer(TleLayer(L, 5000, 9000, 0));
    L.AppendLayer(TleLayer(L, 5000, 9000, 1));
    L.AppendLayer(TleLayer(L, 0, 1000, 0));
    std::vector<int32_t> Calls;
    // Stays empty in the first pass: the callback is optional, and the levels must come out the
    // same with or without it.
    TLayersIncLevelProc Inc;
    if (WithCallback) Inc = [&](int32_t Level) { Calls.push_back(Level); };
    MoveLayers(L, 0, 6000, Inc);  // every layer moves; the first two stay apart
    // Layer 2 now 6000..7000 meets both full levels: it goes to the new top level 2.
    EXPECT_EQ(L.GetLayer(2)->Level, 2);
    if (WithCallback) {
      // One call for the one level opened; the value passed is 3, one above the new top level 2.
      EXPECT_EQ(Calls, std::vector<int32_t>{3});
    }
    for (int I = 0; I < L.Count(); ++I)
      for (int J = I + 1; J < L.Count(); ++J)
        if (L.GetLayer(I)->Level == L.GetLayer(J)->Level) {
          EXPECT_TRUE(L.GetLayer(I)->CutEnd <= L.GetLayer(J)->CutBegin || L.GetLayer(J)->CutEnd <= L.GetLayer(I)->CutBegin);
        }
  }

  // Extracted layers come back on free levels.
  TlayersList L;
  L.AppendLayer(TleLayer(L, 0, 5000, 0));
  L.AppendLayer(TleLayer(L, 6000, 7000, 0));
  std::vector<std::unique_ptr<TLayerTrack>> Taken;
  ExtractLayersToInterval(L, &Taken, 6000, 6500);
  // Without a vector to receive the layers nothing is extracted, even though the interval covers
  // the remaining bar. Otherwise that bar would have no owner.
  ExtractLayersToInterval(L, nullptr, 0, 10000);
  ASSERT_EQ(Taken.size(), 1u);
  EXPECT_EQ(L.Count(), 1);
  Taken[0]->CutBegin = 1000;
  Taken[0]->CutEnd = 2000;
  bool Changed = false;
  // The vector is moved in, so the list owns the layers again. The edited bar 1000..2000 now
  // collides with 0..5000 on its old level 0 and comes back on level 1, which Changed reports.
  BackMoveLayers(L, std::move(Taken), Changed, nullptr);
  EXPECT_TRUE(Changed);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.GetLayer(1)->Level, 1);
}

TEST(TimeLineEditing, MoveTracksAndSplit) {
  TTrackList L;
  for (int I = 0; I < 3; ++I) {
    auto T = std::make_unique<TMusicTrack>(&L);
    T->FileName = QStringLiteral("f%1").arg(I);
    T->SilenceDuration = 1000;
    T->CutEnd = 2000;
    T->FaderIn = T->FaderOut = 300;
    L.AddTrack(std::move(T), true);
  }
  // 2500 lies inside piece 0 (1000..3000), so the shift goes into the silence of the next piece:
  // 1000 + 500 = 1500. A time behind the last piece has no silence to extend and changes nothing.
  MoveTracks(L, 2500, 500);
  EXPECT_EQ(L.GetTrack(1)->SilenceDuration, 1500);
  MoveTracks(L, 99999, 500);
  EXPECT_EQ(L.GetTrack(2)->SilenceDuration, 1000);

  L.GetTrack(0)->VolumeMapControl->AddDefPoint(0);
  DelTracksToTimeInterval(L, 1500, 2000, true);  // inside piece 0 (1000..3000)
  // The split adds a piece, and the references below are only valid if it exists, so a wrong count
  // must end the test here.
  ASSERT_EQ(L.Count(), 4);
  const TMusicTrack& A = *L.GetTrack(0);
  const TMusicTrack& B = *L.GetTrack(1);
  EXPECT_EQ(A.CutEnd, 500);
  // The fades at the new edges are cleared, since a fade belongs to an outer end: the left half
  // keeps its start, the right half its 300 ms fade out.
  EXPECT_EQ(A.FaderOut, 0);
  EXPECT_EQ(B.FileName, A.FileName);
  EXPECT_EQ(B.CutBegin, 1000);
  EXPECT_EQ(B.CutEnd, 2000);
  EXPECT_EQ(B.SilenceDuration, 0);
  EXPECT_EQ(B.FaderIn, 0);
  EXPECT_EQ(B.FaderOut, 300);
  EXPECT_TRUE(B.VolumeMapControl->IsEqual(*A.VolumeMapControl));
  EXPECT_NE(B.ID, A.ID);
  // The right half starts directly behind the left one, at 1000 + 500, so the cleared 500 ms leave
  // no gap.
  EXPECT_EQ(L.GetOffsetTimeTrack(1), 1500);
}

TEST(TimeLineEditing, DelTracksToTimeIntervalKeepsTheRest) {
  std::mt19937 Rng(11);
  for (int Round = 0; Round < 300; ++Round) {
    TTrackList L;
    const int N = static_cast<int>(Rng() % 6);
    for (int I = 0; I < N; ++I) {
      auto T = std::make_unique<TMusicTrack>(&L);
      T->FileName = QStringLiteral("f%1").arg(I);
      T->SilenceDuration = Rng() % 3 == 0 ? 0 : Rng() % 2000;
      T->CutBegin = Rng() % 500;
      // The added 1 keeps every piece at least 1 ms long, and the file name carries the index, so
      // a sound can be traced to its piece.
      T->CutEnd = T->CutBegin + 1 + Rng() % 3000;
      L.AddTrack(std::move(T), true);
    }
    // The deletion edits L in place, so a full copy is needed as the reference for what played
    // before.
    TTrackList Before;
    Before.Assign(&L, false);
    // The extra 500 lets the interval reach past the last piece. It also keeps Total above 0 when
    // there are no pieces, which the modulo below needs.
    const int64_t Total = L.GetAllTimeLength(true) + 500;
    int64_t S = Rng() % Total, E = Rng() % Total;
    if (S > E) std::swap(S, E);
    // The interval must not be empty, and S and E may be drawn equal.
    if (S == E) ++E;
    // One piece around the whole interval is split, the rest trimmed or removed.
    DelTracksToTimeInterval(L, S, E, true);
    for (int64_t T = 0; T < Total; T += 7) {
      // Before S nothing may change; from E on everything must play E - S earlier. Times inside
      // S..E are skipped because their sound is meant to be gone.
      if (T < S) {
        ASSERT_EQ(TleAudioAt(L, T), TleAudioAt(Before, T)) << "round " << Round << " t " << T;
      } else if (T >= E) {
        ASSERT_EQ(TleAudioAt(L, T - (E - S)), TleAudioAt(Before, T)) << "round " << Round << " t " << T;
      }
    }
  }
}
