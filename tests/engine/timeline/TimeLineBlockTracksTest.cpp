// The music and voice lanes on an 800 x 400 control in timeline mode: layout, hit tests, pictures,
// and the mouse gestures through simulated input (trims, volume points and line, drags within and
// across the lanes, drops, the magnet). An undo host snapshots both lists at every opening event:
// the snapshot must equal the lists before the gesture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// Times are in milliseconds. Silence is the gap before the piece and CutBegin..CutEnd the part of
// its file that is used, so a piece takes up Silence + (CutEnd - CutBegin) of its lane. Duration
// is the length of the whole file, which bounds the right cut.
struct TTrkPiece {
  int64_t Silence, CutBegin, CutEnd, Duration;
};

// What the host keeps for undo of one piece.
struct TTrkSaved {
  // The ID is saved too, so a restored list that holds the right times in replaced pieces still
  // counts as different.
  int32_t ID;
  int64_t Silence, CutBegin, CutEnd;
  std::vector<TVolumePoint> Points;
  // The defaulted comparison covers the members and the point vectors in order, which lets a whole
  // pair of lists be compared with one EXPECT_EQ.
  friend bool operator==(const TTrkSaved&, const TTrkSaved&) = default;
};
using TTrkLists = std::pair<std::vector<TTrkSaved>, std::vector<TTrkSaved>>;

// Copies values and keeps no pointer into the list, so a snapshot stays as it was while the
// gesture goes on changing, moving or removing pieces.
std::vector<TTrkSaved> TrkSave(const TTrackList& L) {
  std::vector<TTrkSaved> s;
  for (int i = 0; i < L.Count(); ++i) {
    const TMusicTrack& t = *L.GetTrack(i);
    TTrkSaved e{t.ID, t.SilenceDuration, t.CutBegin, t.CutEnd, {}};
    for (int p = 0; p < t.VolumeMapControl->Count(); ++p) e.Points.push_back(t.VolumeMapControl->GetPoint(p));
    s.push_back(e);
  }
  return s;
}

// Zoom 50: 100 pixels a second, 10 ms a pixel; content starts at x = 90.
struct TTrkRig {
  // The handlers set in the constructor capture this, so a rig has to stay where it was built;
  // moving one would leave them writing into the old object.
  std::unique_ptr<TTimeLineEx> C;
  std::vector<QString> Log;
  std::vector<TTrkLists> Snapshots;

  explicit TTrkRig(const std::vector<TTrkPiece>& Music, const std::vector<TTrkPiece>& Voice = {}) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(800, 400);
    C->SetMode(tlmTimeLine);
    C->SetAddSlidesHintVisible(false);
    // The pieces name files that are not created here, so waveform extraction stays paused. The
    // test that needs a real waveform resumes it itself.
    C->WavesPauseExtract();
    // One second of clip gives the clip lane content; the voice lane's hint, for one, is looked
    // for with a clip present.
    TFrame* f = C->AddEmptyFrame();
    f->SetCutRight(1000);
    f->SetDuration(1000);
    auto fill = [](TTrackList& L, const std::vector<TTrkPiece>& Pieces) {
      for (size_t i = 0; i < Pieces.size(); ++i) {
        // The fields are set while the piece is still owned here; afterwards the list owns it and
        // tests reach it by index.
        auto t = std::make_unique<TMusicTrack>(&L);
        t->FileName = QStringLiteral("C:\\music\\piece%1.wav").arg(i);
        t->SilenceDuration = Pieces[i].Silence;
        t->CutBegin = Pieces[i].CutBegin;
        t->CutEnd = Pieces[i].CutEnd;
        t->Duration = Pieces[i].Duration;
        L.AddTrack(std::move(t), true);
      }
    };
    fill(*C->TrackList, Music);
    fill(*C->RecordsTrackList, Voice);
    // The ruler draws 2 x Scale pixels a second, so 50 gives the 100 pixels on which the tests'
    // coordinates are built: a time t lies at x = 90 + t / 10 while the view is not scrolled.
    B().SetScale(50);
    // With the magnet off a drop lands exactly where the pointer puts it. The magnet's own test
    // switches it back on after construction.
    B().UseMagneticTracks = false;
    M().HintPointVolumeShow = false;
    V().HintPointVolumeShow = false;
    // Lays the pieces out, as Rect() and the hit tests read the visible list. A test that changes
    // points or pieces directly calls it again for the same reason.
    C->Resize();
    // Set after the lanes are filled, so the log starts empty and holds what the gestures raise.
    // The snapshot is taken inside the event, which is what proves that nothing had changed by
    // then.
    C->OnBeforeChangeTracks = [this](TObject*) {
      Snapshots.push_back(Lists());
      Log.push_back(QStringLiteral("before"));
    };
    // The sender tells the two kinds of change apart: a drop reports from the block and is logged
    // as "change-block", while a trim or a volume drag is logged as "change".
    C->OnChangeTracks = [this](TObject* S) {
      Log.push_back(S == static_cast<TObject*>(&B()) ? QStringLiteral("change-block") : QStringLiteral("change"));
    };
    C->OnAddVolumePoint = [this](TTrackList*, int32_t I, int32_t P, int64_t T) {
      Log.push_back(QStringLiteral("add %1 %2 %3").arg(I).arg(P).arg(T));
    };
    C->OnDblClickTrack = [this](TObject* S, int32_t I) {
      Log.push_back(QStringLiteral("dbl %1 %2").arg(S == static_cast<TObject*>(&M()) ? "music" : "other").arg(I));
    };
    C->OnAddTrackClick = [this](TObject*, TTrackList* L) {
      Log.push_back(L == C->TrackList.get() ? QStringLiteral("add-music") : QStringLiteral("add-voice"));
    };
  }
  TTimeLineBlock& B() { return *C->TimeLineBlock; }
  TTimeLineLayerTracks& M() { return *B().LayerMusic; }
  TTimeLineLayerTracks& V() { return *B().LayerRecords; }
  TMusicTrack& T(int I) { return *C->TrackList->GetTrack(I); }
  TTrkLists Lists() { return {TrkSave(*C->TrackList), TrkSave(*C->RecordsTrackList)}; }
  // A piece that is not laid out gives an empty rectangle, so a test that presses on it would
  // press near the control's corner. The visible list can skip pieces, hence the lookup from track
  // index to visible index.
  TRect Rect(TTimeLineLayerTracks& L, int I) {
    const int v = L.VisibleIndexOfTrack(I);
    return v < 0 ? TRect() : L.VisibleTracks()[static_cast<size_t>(v)].Rect;
  }
  // Scans row by row from the top and returns the first hit, so the result is the topmost match
  // and then its leftmost pixel, not the middle of the target. The 6 pixel margin takes in point
  // squares that reach past the piece. A miss records a failure but lets the test run on with (-1,
  // -1).
  QPoint Find(TTimeLineLayerTracks& L, const TRect& R, const std::function<bool(const THitTestInfoTrack&)>& Want) {
    for (int y = R.Top - 6; y <= R.Bottom + 6; ++y)
      for (int x = R.Left - 6; x <= R.Right + 6; ++x)
        if (Want(L.HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
    ADD_FAILURE() << "no point found";
    return QPoint(-1, -1);
  }
  // A release reports no button held and the other events report the left one, as Qt does.
  // sendEvent delivers synchronously, so the effects of the event can be checked as soon as it
  // returns.
  void Mouse(QEvent::Type Type, QPoint P) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(C.get(), &e);
  }
  void Press(QPoint P) { Mouse(QEvent::MouseButtonPress, P); }
  void Move(QPoint P) { Mouse(QEvent::MouseMove, P); }
  void Release(QPoint P) { Mouse(QEvent::MouseButtonRelease, P); }
  // Via needs at least one point: the button is released at its last one, after a move to that
  // same place.
  void Drag(QPoint From, const std::vector<QPoint>& Via) {
    Press(From);
    for (const QPoint& p : Via) Move(p);
    Release(Via.back());
  }
  // Every opening event saw the lists as they were before the gesture.
  void ExpectSnapshotsEqual(const TTrkLists& Before) {
    // With no opening event this loop checks nothing, so tests that depend on the event look at
    // the log as well.
    for (const TTrkLists& s : Snapshots) EXPECT_EQ(s, Before);
  }
  std::vector<int64_t> Silences() {
    std::vector<int64_t> s;
    for (int i = 0; i < C->TrackList->Count(); ++i) s.push_back(T(i).SilenceDuration);
    return s;
  }
  std::vector<int32_t> Ids(TTrackList& L) {
    std::vector<int32_t> s;
    for (int i = 0; i < L.Count(); ++i) s.push_back(L.GetTrack(i)->ID);
    return s;
  }
};


}  // namespace

// ---- Layout and hit tests ----

TEST(TimeLineTracksLayout, PiecesNearTheViewAreLaidOutWithTheirPoints) {
  // Five pieces of 3 s (300 px) without silences, the second after a 1 s silence.
  TTrkRig r({{0, 0, 3000, 9000}, {1000, 500, 3500, 9000}, {0, 0, 3000, 9000}, {0, 0, 3000, 9000}, {0, 0, 3000, 9000}});
  // Point times are times in the file, not in the project. The piece begins at 500 of its file, so
  // this point lies on its left edge at x = 490, and the one at 2000 lies (2000 - 500) / 10 = 150
  // pixels further right, at 640.
  r.T(1).VolumeMapControl->AddPoint(TVolumePoint{500, 100}, true);
  r.T(1).VolumeMapControl->AddPoint(TVolumePoint{2000, 50}, true);
  r.C->Resize();
  const auto& drawn = r.M().VisibleTracks();
  // The fourth piece starts at 1000 > 800 and is listed; the fifth is not.
  ASSERT_EQ(drawn.size(), 4u);
  const int top = r.M().Top;
  // The left edge is 90 + (3000 + 1000) / 10 = 490, and 3000 ms of cut make it 300 wide. One pixel
  // of the lane is left free above the piece.
  EXPECT_EQ(drawn[1].Rect, TRect(490, top + 1, 790, top + 39));
  EXPECT_EQ(drawn[1].TrackTimeBegin, 4000);
  ASSERT_EQ(drawn[1].SoundMarkers.size(), 2u);
  // h = Round(40 / 100 x 80) - 4 = 28; y = Bottom - 3 - Volume / 100 x h.
  EXPECT_EQ(drawn[1].SoundMarkers[0].P, TPoint(490, top + 39 - 3 - 28));
  EXPECT_EQ(drawn[1].SoundMarkers[1].P, TPoint(640, top + 39 - 3 - 14));
  // The time counts the piece's own silence: 3000 of the first piece plus 1000. An index past the
  // end gives the end of the lane, 3000 + 4000 + 3 x 3000 = 16000.
  EXPECT_EQ(r.M().GetDurationToTrack(1), 4000);
  EXPECT_EQ(r.M().GetDurationToTrack(9), 16000);

  struct TCase {
    int Scroll;
    std::vector<int> Indexes;
  };
  // Its left edge 500 px left of the view: less than twice its 300 px, listed; 700 px: left out.
  for (const TCase& t : {TCase{500, {0, 1, 2, 3, 4}}, TCase{700, {1, 2, 3, 4}}}) {
    // A new scroll position takes effect on the visible list through the layout that follows.
    r.C->ScrollBar->SetPosition(t.Scroll);
    r.C->Resize();
    std::vector<int> got;
    for (const auto& e : r.M().VisibleTracks()) got.push_back(e.Index);
    EXPECT_EQ(got, t.Indexes) << t.Scroll;
  }
}

TEST(TimeLineTracksLayout, HitTestsFindPointsLineCutZonesAndBody) {
  // At 10 ms a pixel the pieces span 90..390 and 390..450, and the points of the first lie at x =
  // 190 and x = 290.
  TTrkRig r({{0, 0, 3000, 9000}, {0, 0, 600, 9000}});
  TVolumeMapControl& vm = *r.T(0).VolumeMapControl;
  vm.AddPoint(TVolumePoint{1000, 100}, true);
  vm.AddPoint(TVolumePoint{2000, 0}, true);
  r.C->Resize();
  const TRect R = r.Rect(r.M(), 0);  // 90..390
  const int b = R.Bottom;
  struct TCase {
    const char* Name;
    TPoint P;
    THitTestInfoTrack Want;
  };
  // Starts from a default hit and sets the named fields. The whole structure is compared later, so
  // a stray flag or index in the result fails the case too.
  auto H = [](std::function<void(THitTestInfoTrack&)> F) {
    THitTestInfoTrack h;
    F(h);
    return h;
  };
  // The heights of 100 % and 0 % volume, by the same 28 pixel scale as in the layout test.
  const int y100 = b - 3 - 28, y0 = b - 3;
  const TCase cases[] = {
      {"a point's square, top-left inclusive", TPoint(190 - 4, y100 - 4), H([&](auto& h) {
         h.IsSoundMarker = true, h.SoundMarkerIndex = 0, h.TrackIndex = 0, h.VisibleIndex = 0, h.DxDy = TPoint(0, 0);
         h.Cursor = crHandPoint;
       })},
      {"the line from the left edge", TPoint(120, y100 + 2), H([&](auto& h) {
         // Left of the first point the line runs level at that point's volume, and -1 stands for
         // the missing left neighbour. The probe is 2 pixels below the line and still hits it.
         h.IsSoundLine = true, h.SMLeftIndex = -1, h.SMRightIndex = 0, h.TrackIndex = 0, h.VisibleIndex = 0;
         h.Cursor = crSizeNS;
       })},
      {"the line between the points", TPoint(240, (y100 + y0) / 2), H([&](auto& h) {
         // Halfway between the points, x = 240, the line is also halfway between the two heights.
         h.IsSoundLine = true, h.SMLeftIndex = 0, h.SMRightIndex = 1, h.TrackIndex = 0, h.VisibleIndex = 0;
         h.Cursor = crSizeNS;
       })},
      {"the left cut zone is 28 wide", TPoint(90 + 27, R.Top + 2), H([&](auto& h) {
         h.IsLeftCut = true, h.TrackIndex = 0, h.VisibleIndex = 0, h.Cursor = crSizeWE;
       })},
      {"right of it the body", TPoint(90 + 28, R.Top + 2), H([&](auto& h) {
         h.IsTrack = true, h.TrackIndex = 0, h.VisibleIndex = 0, h.DxDy = TPoint(28, 2);
       })},
      {"the right cut zone", TPoint(390 - 28, R.Top + 2), H([&](auto& h) {
         h.IsRigthCut = true, h.TrackIndex = 0, h.VisibleIndex = 0, h.Cursor = crSizeWE;
       })},
      {"a 60 px piece has 20 px zones", TPoint(390 + 20, R.Top + 2), H([&](auto& h) {
         // The second piece begins at x = 390, so x = 410 is the first pixel of its body; with
         // zones of 28 pixels the same place would still belong to the left cut.
         h.IsTrack = true, h.TrackIndex = 1, h.VisibleIndex = 1, h.DxDy = TPoint(20, 2);
       })},
      {"below the piece", TPoint(200, b + 1), THitTestInfoTrack()},
  };
  for (const TCase& t : cases) EXPECT_EQ(r.M().HitTestClient(t.P, -1), t.Want) << t.Name;

  // Only the selected piece shows its envelope when the control asks so.
  r.C->SetDrawVolumePointOnlySelectTrack(true);
  // No piece is selected, so the envelope takes no part in the hit test and the same pixel, at x =
  // 186 between the cut zones, falls through to the body.
  EXPECT_TRUE(r.M().HitTestClient(cases[0].P, -1).IsTrack);
  // A selected clip lane hits nothing of the track lanes.
  r.C->SetDrawVolumePointOnlySelectTrack(false);
  r.B().LayerSlides->SetSelected(true);
  EXPECT_EQ(r.M().HitTestClient(cases[0].P, -1), THitTestInfoTrack());
}

TEST(TimeLineTracksLayout, AZeroWidthPieceIsFoundAtItsXAndGivesItsStart) {
  // 4 ms at 100 px/s is 0.4 px: drawn 0 wide at x = 190.
  TTrkRig r({{1000, 700, 704, 9000}});
  r.C->Resize();
  // The piece starts at 90 + 1000 / 10 = 190, and with no width there is no interior to hit, so
  // the lookup has to accept the edge itself.
  ASSERT_EQ(r.Rect(r.M(), 0).Width(), 0);
  for (int x : {189, 190, 191}) {
    int32_t index = -1;
    // Starts at a value that cannot be the answer, so the 0 expected on a miss must have been
    // written by the call.
    int64_t time = -5;
    // y = 0 still finds the piece, so the lookup goes by x. The time returned is a file time: 700,
    // the start of the cut.
    r.M().GetTrackFromPos(TPoint(x, 0), index, time);
    EXPECT_EQ(index, x == 190 ? 0 : -1) << x;
    EXPECT_EQ(time, x == 190 ? 700 : 0) << x;
  }
}

// ---- Trims ----

TEST(TimeLineTracksMouse, TrimsStopAtTheirLimitsAndKeepTheOtherPiecesInPlace) {
  // A: 0..2000 (90..290), B: after 1000 of silence, 3000..5000 of its file (390..590), then C at 6000.
  struct TCase {
    const char* Name;
    bool Left;  // the left cut of B, else its right cut
    int Dx;
    int64_t CutBegin, CutEnd, SilenceB, SilenceC;
  };
  // One pixel is 10 ms. Left by -150 asks for 1500 ms earlier, but 1000 of silence is all there
  // is: CutBegin stops at 2000 and the silence at 0. Left by 190 asks for 4900 and stops at 5000 -
  // 300 = 4700, which adds 1700 to the silence. Right by -190 asks for 3100 and stops at 3000 +
  // 300 = 3300, and C's silence grows by the 1700 given up.
  const TCase cases[] = {
      {"left, 50 px earlier", true, -50, 2500, 5000, 500, 1000},
      {"left, stops at the previous end", true, -150, 2000, 5000, 0, 1000},
      {"left, stops 300 ms before the end", true, 190, 4700, 5000, 2700, 1000},
      {"right, 50 px later", false, 50, 3000, 5500, 1000, 500},
      {"right, stops at the next start", false, 150, 3000, 6000, 1000, 0},
      {"right, stops 300 ms after the start", false, -190, 3000, 3300, 1000, 2700},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TTrkRig r({{0, 0, 2000, 9000}, {1000, 3000, 5000, 9000}, {1000, 0, 1000, 9000}});
    const auto before = r.Lists();
    // B is drawn at 390..590 with cut zones 28 wide, so x = 395 grabs its left cut and x = 585 its
    // right one.
    const QPoint at = t.Left ? QPoint(395, r.Rect(r.M(), 1).Top + 5) : QPoint(585, r.Rect(r.M(), 1).Top + 5);
    r.Press(at);
    // A purely vertical move leaves the cut alone, and so the host gets no undo step for it.
    r.Move(at + QPoint(0, 3));
    EXPECT_TRUE(r.Log.empty()) << "no opening event without a horizontal move";
    r.Move(at + QPoint(t.Dx, 3));
    r.Release(at + QPoint(t.Dx, 3));
    EXPECT_EQ(r.T(1).CutBegin, t.CutBegin);
    EXPECT_EQ(r.T(1).CutEnd, t.CutEnd);
    EXPECT_EQ(r.T(1).SilenceDuration, t.SilenceB);
    EXPECT_EQ(r.T(2).SilenceDuration, t.SilenceC);
    // What the cut gives or takes is made up by B's own silence for the left cut and by C's for
    // the right one, so the sum up to C stays 6000 in all six cases.
    EXPECT_EQ(r.M().GetDurationToTrack(2), 6000) << "the next piece stays where it was";
    // Several moves still make one undo step: a single opening event before the first change and a
    // single change event at the end.
    EXPECT_EQ(r.Log, (std::vector<QString>{"before", "change"}));
    r.ExpectSnapshotsEqual(before);
  }
  // The file's start and its length bound the cuts too.
  TTrkRig r({{3000, 200, 2000, 2500}});
  // The drag asks for 95 pixels, 950 ms, but only 200 ms of the file lie before the cut. CutBegin
  // stops at 0 and the silence shrinks by the same 200 to 2800.
  r.Drag(QPoint(395, r.Rect(r.M(), 0).Top + 5), {QPoint(300, r.Rect(r.M(), 0).Top + 5)});
  EXPECT_EQ(r.T(0).CutBegin, 0);
  EXPECT_EQ(r.T(0).SilenceDuration, 2800);
  // Read again because the trim moved the left edge; the right edge is unchanged. The next drag
  // asks for 2030 ms more and is stopped by the file's length of 2500.
  const TRect R = r.Rect(r.M(), 0);
  r.Drag(QPoint(R.Right - 3, R.Top + 5), {QPoint(R.Right + 200, R.Top + 5)});
  EXPECT_EQ(r.T(0).CutEnd, 2500);
}

TEST(TimeLineTracksMouse, ADamagedLengthNeverLetsARightCutGrowOrTurnNegative) {
  // The file length is 0 although the cut ends at 2000. Used as a plain upper limit, it would pull
  // the cut down to 0 on the first move.
  TTrkRig r({{0, 0, 2000, 0}});
  const TRect R = r.Rect(r.M(), 0);
  r.Drag(QPoint(R.Right - 3, R.Top + 5), {QPoint(R.Right + 100, R.Top + 5)});
  EXPECT_EQ(r.T(0).CutEnd, 2000);
  // R still holds, since the first drag changed nothing. This one asks for 2000 - 3970 = -1970 and
  // stops at the 300 ms minimum.
  r.Drag(QPoint(R.Right - 3, R.Top + 5), {QPoint(R.Right - 400, R.Top + 5)});
  EXPECT_EQ(r.T(0).CutEnd, 300);
}

// ---- Volume points and line ----

TEST(TimeLineTracksMouse, PointAndLineDragsStayInTheirBoundsAndShowTheVolume) {
  struct TCase {
    const char* Name;
    QPoint D;
    TVolumePoint Want;
    const char* Hint;
  };
  // h = 28 pixels are 100 %.
  const TCase cases[] = {
      {"up 7 px is +25 %", QPoint(0, -7), {1000, 75}, "75%"},
      {"far up stops at 100", QPoint(0, -60), {1000, 100}, "100%"},
      {"right 50 px is +500 ms", QPoint(50, 0), {1500, 50}, "50%"},
      {"not past the next point", QPoint(300, 0), {2000, 50}, "50%"},
      {"not before the cut", QPoint(-300, 0), {500, 50}, "50%"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TTrkRig r({{0, 500, 3000, 9000}});
    r.M().HintPointVolumeShow = true;
    TVolumeMapControl& vm = *r.T(0).VolumeMapControl;
    vm.AddPoint(TVolumePoint{1000, 50}, true);
    vm.AddPoint(TVolumePoint{2000, 50}, true);
    r.C->Resize();
    // Taken after the points are added and before the press, so it is the state that undo has to
    // bring back.
    const auto before = r.Lists();
    // Find returns the first pixel of the square that hits, not the point's centre. The exact
    // results below therefore need the drag to count the distance from the press and not the
    // pointer's own position.
    const QPoint p = r.Find(r.M(), r.Rect(r.M(), 0), [](const THitTestInfoTrack& h) {
      return h.IsSoundMarker && h.SoundMarkerIndex == 0;
    });
    r.Press(p);
    r.Move(p + t.D);
    ASSERT_NE(FormHintPointVolumeIfAny(), nullptr);
    // Read before the release, which hides the hint.
    EXPECT_EQ(FormHintPointVolumeIfAny()->LabelVolume->text(), QString::fromLatin1(t.Hint));
    r.Release(p + t.D);
    EXPECT_EQ(vm.GetPoint(0), t.Want);
    EXPECT_FALSE(FormHintPointVolumeIfAny()->isVisible());
    EXPECT_EQ(r.Log, (std::vector<QString>{"before", "change"}));
    r.ExpectSnapshotsEqual(before);
    // The dragged point stays remembered after the gesture has ended.
    EXPECT_EQ(r.M().LastSoundMarkerIndex, 0);
  }
  // The line between two points of different volume shows the volume under the pointer.
  TTrkRig r({{0, 0, 3000, 9000}});
  r.M().HintPointVolumeShow = true;
  TVolumeMapControl& vm = *r.T(0).VolumeMapControl;
  vm.AddPoint(TVolumePoint{1000, 100}, true);
  vm.AddPoint(TVolumePoint{2000, 0}, true);
  r.C->Resize();
  // The line falls from 100 % at x = 190 to 0 % at x = 290, one percent a pixel.
  const QPoint line = r.Find(r.M(), TRect(230, 0, 250, 400), [](const THitTestInfoTrack& h) {
    return h.IsSoundLine && h.SMLeftIndex == 0 && h.SMRightIndex == 1;
  });
  r.Press(line);
  // The label is right at the press already, before any move: pressed at x = 240 it would read
  // 50%.
  EXPECT_EQ(FormHintPointVolumeIfAny()->LabelVolume->text(), QStringLiteral("%1%").arg(100 - (line.x() - 190)));
  r.Move(line + QPoint(0, 14));
  r.Release(line + QPoint(0, 14));
  // 14 pixels down are -50 %. Both ends of the line are lowered, but the second is at 0 already
  // and stays there, and neither time changes.
  EXPECT_EQ(vm.GetPoint(0), (TVolumePoint{1000, 50}));
  EXPECT_EQ(vm.GetPoint(1), (TVolumePoint{2000, 0}));
  EXPECT_EQ(r.Log, (std::vector<QString>{"before", "change"}));
}

TEST(TimeLineTracksMouse, DoubleClicksAddAPointOpenAPieceOrAskForOne) {
  TTrkRig r({{0, 0, 3000, 9000}});
  TVolumeMapControl& vm = *r.T(0).VolumeMapControl;
  vm.AddPoint(TVolumePoint{1000, 100}, true);
  vm.AddPoint(TVolumePoint{2000, 0}, true);
  r.C->Resize();
  const QPoint line = r.Find(r.M(), TRect(240, 0, 260, 400), [](const THitTestInfoTrack& h) {
    return h.IsSoundLine && h.SMLeftIndex == 0 && h.SMRightIndex == 1;
  });
  r.Mouse(QEvent::MouseButtonDblClick, line);
  r.Release(line);
  ASSERT_EQ(vm.Count(), 3);
  // Turns the pixel back into a file time, as the piece begins at x = 90 with no cut and no
  // silence. At x = 240 that is 1500, where the line gives 100 - 500 / 10 = 50 %.
  const int64_t time = (line.x() - 90) * 10;
  EXPECT_EQ(vm.GetPoint(1).Time, time);
  EXPECT_EQ(vm.GetPoint(1).Volume, 100 - (time - 1000) / 10);
  // Further events may follow, so the first two are checked by place: the undo snapshot has to
  // come before the point is added.
  ASSERT_GE(r.Log.size(), 2u);
  EXPECT_EQ(r.Log[0], QStringLiteral("before"));
  EXPECT_EQ(r.Log[1], QStringLiteral("add 0 1 %1").arg(time));
  // The new point went in between the two old ones as number 1, and the remembered hit names it
  // although the press was on the line.
  EXPECT_EQ(r.M().LastHitTestInfo().SoundMarkerIndex, 1);

  r.Log.clear();
  // 40 pixels in is past the 28 pixel cut zone, and 3 pixels down is above the volume line, which
  // runs at Top + 7 there.
  const QPoint body(r.Rect(r.M(), 0).Left + 40, r.Rect(r.M(), 0).Top + 3);
  r.Mouse(QEvent::MouseButtonDblClick, body);
  r.Release(body);
  EXPECT_NE(std::find(r.Log.begin(), r.Log.end(), QStringLiteral("dbl music 0")), r.Log.end());

  // An empty place asks for a piece only when the host also handles the clip lane's empty double click.
  r.Log.clear();
  const QPoint empty(600, r.Rect(r.M(), 0).Top + 5);
  r.Mouse(QEvent::MouseButtonDblClick, empty);
  r.Release(empty);
  EXPECT_EQ(std::count(r.Log.begin(), r.Log.end(), QStringLiteral("add-music")), 0);
  // The handler does nothing; its being set is what changes the outcome of the same double click.
  r.C->OnDblClickHintFrame = [](TObject*) {};
  r.Mouse(QEvent::MouseButtonDblClick, empty);
  r.Release(empty);
  EXPECT_EQ(std::count(r.Log.begin(), r.Log.end(), QStringLiteral("add-music")), 1);
}

// ---- Drags and drops ----

TEST(TimeLineTracksMouse, DropsPlacePiecesByTheRulesAndAnnounceOnlyChanges) {
  // A 0..2000 (90..290), B after 1000 of silence 3000..4000 (390..490), C 4000..5000 (490..590).
  struct TCase {
    const char* Name;
    int From;    // the pressed piece
    int GrabDx;  // press this far right of its left edge
    QPoint To;   // release point relative to the lane's top-left content corner (x absolute)
    std::vector<int> Order;
    std::vector<int64_t> Silences;
    bool Opened;
  };
  // Worked through: A is grabbed 100 in and released at 700, so it starts at x = 600, time 5100.
  // That is 100 after C's end, and B's silence grows to 3000 to keep its place. In the second case
  // C starts at x = 300, time 2100, and ends at 3100, beyond B's old start of 3000, so B follows
  // it directly with no silence left.
  const TCase cases[] = {
      {"past the last piece: appended after the gap", 0, 100, QPoint(700, 20), {1, 2, 0}, {3000, 0, 100}, true},
      {"into the gap before an earlier piece, without a silence", 2, 50, QPoint(350, 20), {0, 2, 1}, {0, 100, 0},
       true},
      {"on its own place: nothing", 1, 50, QPoint(440, 20), {0, 1, 2}, {0, 1000, 0}, false},
      {"the left half of the first piece", 2, 50, QPoint(120, 20), {2, 0, 1}, {0, 0, 1000}, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TTrkRig r({{0, 0, 2000, 9000}, {1000, 3000, 4000, 9000}, {0, 0, 1000, 9000}});
    const auto before = r.Lists();
    // The IDs are taken before the drop: a move within the lane keeps them, so the new order can
    // be told by them.
    const std::vector<int32_t> ids = r.Ids(*r.C->TrackList);
    const TRect R = r.Rect(r.M(), t.From);
    const QPoint from(R.Left + t.GrabDx, R.Top + 20);
    const QPoint to(t.To.x(), r.M().Top + t.To.y());
    // The first step of 2 pixels is too short to begin a drag, the second of 6 begins it, and the
    // last goes to the drop place.
    r.Drag(from, {from + QPoint(2, 0), from + QPoint(6, 0), to});
    std::vector<int32_t> want;
    for (int i : t.Order) want.push_back(ids[static_cast<size_t>(i)]);
    EXPECT_EQ(r.Ids(*r.C->TrackList), want);
    EXPECT_EQ(r.Silences(), t.Silences);
    // The block's change event is raised for the drop that changes nothing too, so the log is not
    // empty here, and its first entry shows whether an undo step was opened.
    EXPECT_EQ(r.Log.front() == QStringLiteral("before"), t.Opened);
    EXPECT_EQ(r.Log.back(), QStringLiteral("change-block"));
    r.ExpectSnapshotsEqual(before);
    EXPECT_EQ(r.B().MovingMode, mmNone);
  }
}

TEST(TimeLineTracksMouse, ASmallMoveIsNoDragAndAHostsStopGivesTheTrackIndex) {
  TTrkRig r({{0, 0, 2000, 9000}, {0, 0, 2000, 9000}});
  const QPoint from(150, r.Rect(r.M(), 0).Top + 20);
  r.Press(from);
  // 3 pixels on both axes do not start a drag; 4 pixels from the press on one axis do.
  r.Move(from + QPoint(3, 3));
  EXPECT_EQ(r.B().MovingMode, mmNone);
  r.Move(from + QPoint(4, 0));
  EXPECT_EQ(r.B().MovingMode, mmTrack);
  r.Move(QPoint(450, from.y()));
  EXPECT_EQ(r.C->StopMoving(), 1);
  // The host has already ended the gesture, so this release reaches a control that is no longer
  // dragging.
  r.Release(QPoint(450, from.y()));
}

TEST(TimeLineTracksMouse, APieceDroppedOnTheVoiceLaneMovesThereWithANewIdAndTheRestStays) {
  TTrkRig r({{0, 0, 2000, 9000}, {1000, 0, 1000, 9000}}, {{500, 0, 1000, 9000}});
  const auto before = r.Lists();
  const int32_t oldId = r.T(0).ID;
  const QPoint from(140, r.Rect(r.M(), 0).Top + 20);  // grabbed 50 px (500 ms) in
  const QPoint to(500, r.V().Top + 20);                // start at (500 - 90) x 10 - 500 = 3600
  r.Drag(from, {from + QPoint(10, 0), to});
  ASSERT_EQ(r.C->TrackList->Count(), 1);
  // The piece began at 2000 + 1000 = 3000. With the first piece gone its silence has to cover all
  // of that.
  EXPECT_EQ(r.T(0).SilenceDuration, 3000) << "the next piece keeps its time";
  TTrackList& voice = *r.C->RecordsTrackList;
  ASSERT_EQ(voice.Count(), 2);
  EXPECT_NE(voice.GetTrack(1)->ID, oldId);
  // The voice piece ends at 500 + 1000 = 1500, so the silence is what remains up to the new start:
  // 2100.
  EXPECT_EQ(voice.GetTrack(1)->SilenceDuration, 3600 - 1500);
  // Two lists change, but the host sees one opening and one closing event, hence one undo step.
  EXPECT_EQ(r.Log, (std::vector<QString>{"before", "change-block"}));
  r.ExpectSnapshotsEqual(before);
}

TEST(TimeLineTracksMouse, TheMagnetCatchesEdgesOfBothLanesAndLetsGoFarAway) {
  TTrkRig r({{0, 0, 2000, 9000}, {3000, 0, 1000, 9000}}, {{4000, 0, 1000, 9000}});
  r.B().UseMagneticTracks = true;
  // The voice piece spans 490..590; B starts at 590: grabbed at its left edge + 50.
  const QPoint from(640, r.Rect(r.M(), 1).Top + 20);
  r.Press(from);
  // B's left already lies on the voice piece's end: the press starts released, so that edge does
  // not catch while the pointer stays within 50.4 px.
  EXPECT_EQ(r.B().FMagneticState, 2);
  // 10 pixels are still within the distance that keeps the touching edge from catching.
  r.Move(from + QPoint(-10, 0));
  EXPECT_EQ(r.B().FMagneticState, 2);
  r.Move(from + QPoint(-90, 0));  // B's left at 500: the voice start at 490
  EXPECT_EQ(r.B().FMagneticState, 1);
  EXPECT_EQ(r.B().FMagneticPosOld, 490);
  EXPECT_EQ(r.B().FMagneticTime, 4000);
  r.Release(from + QPoint(-90, 0));
  // The pointer alone would give (550 - 50 - 90) x 10 = 4100; the caught edge takes precedence and
  // gives 4000.
  EXPECT_EQ(r.M().GetDurationToTrack(1), 4000) << "dropped on the caught edge";
  EXPECT_EQ(r.B().FMagneticState, 0);
}

// ---- Failures ----

TEST(TimeLineTracksMouse, AThrowingHandlerLeavesBothListsAsTheyWereBeforeTheDrop) {
  // Names the list event that throws. Between them the cases fail the drop at different stages,
  // with one list or both already involved.
  enum TWhere { OwnSelectIndex, OtherSelectIndex, OtherInvalidate, OwnInvalidate, OtherSelect };
  struct TCase {
    const char* Name;
    TWhere Where;
    bool Across;
  };
  const TCase cases[] = {
      {"in the lane, the select index", OwnSelectIndex, false},
      {"across, the target's select index", OtherSelectIndex, true},
      {"across, the target's invalidate", OtherInvalidate, true},
      {"across, the target's select", OtherSelect, true},
      {"across, the source's invalidate", OwnInvalidate, true},
      {"across, the source's select index", OwnSelectIndex, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TTrkRig r({{0, 0, 2000, 9000}, {0, 0, 1000, 9000}, {0, 0, 1000, 9000}}, {{0, 0, 1000, 9000}});
    // Keeps the handler quiet during the setup, the press and the moves, so that the failure falls
    // in the drop itself.
    bool armed = false;
    auto thrower = [&armed](TObject*) {
      if (armed) throw std::runtime_error("host failure");
    };
    TTrackList& own = *r.C->TrackList;
    TTrackList& other = *r.C->RecordsTrackList;
    switch (t.Where) {
      case OwnSelectIndex: own.OnChangeSelectIndex = thrower; break;
      case OtherSelectIndex: other.OnChangeSelectIndex = thrower; break;
      case OtherInvalidate: other.OnInvalidateComponent = thrower; break;
      case OwnInvalidate: own.OnInvalidateComponent = thrower; break;
      case OtherSelect: other.OnSelect = thrower; break;
    }
    const QPoint from(150, r.Rect(r.M(), 0).Top + 20);
    // C spans 390..490: its right half moves A by the list's move.
    const QPoint to = t.Across ? QPoint(700, r.V().Top + 20) : QPoint(470, from.y());
    r.Press(from);
    r.Move(from + QPoint(10, 0));
    r.Move(to);
    // Taken during the drag, immediately before the drop, together with the select indexes, which
    // the list snapshot does not cover.
    const auto before = r.Lists();
    const auto selectIndex = std::make_pair(own.LastSelectIndex(), other.LastSelectIndex());
    armed = true;
    // The exception does not come out of sendEvent; the control deals with it, and what the drop
    // had done so far must be undone in both lists.
    r.Release(to);
    armed = false;
    EXPECT_EQ(r.Lists(), before);
    EXPECT_EQ(std::make_pair(own.LastSelectIndex(), other.LastSelectIndex()), selectIndex);
    EXPECT_EQ(r.B().MovingMode, mmNone);
  }
}

TEST(TimeLineTracksMouse, AHostRemovingThePressedPieceInTheOpeningEventEndsTheGestureUntouched) {
  for (bool drag : {false, true}) {
    SCOPED_TRACE(drag ? "drag" : "trim");
    TTrkRig r({{0, 0, 2000, 9000}, {0, 0, 2000, 9000}, {0, 0, 2000, 9000}});
    // Replaces the rig's handler, so nothing is logged here. The trim raises the event on its
    // first horizontal move, the drag not before the drop.
    r.C->OnBeforeChangeTracks = [&r](TObject*) { r.C->TrackList->DelTrack(1, false); };
    const TRect R = r.Rect(r.M(), 1);
    const QPoint from = drag ? QPoint(R.Left + 60, R.Top + 20) : QPoint(R.Right - 3, R.Top + 5);
    const QPoint to = drag ? QPoint(750, R.Top + 20) : QPoint(R.Right + 40, R.Top + 5);
    const auto left = TrkSave(*r.C->TrackList);
    // The move after the target reaches a trim whose piece is already gone, and must not carry on
    // with the piece that took over its index.
    r.Drag(from, {from + QPoint(10, 0), to, to + QPoint(5, 0)});
    const auto after = TrkSave(*r.C->TrackList);
    // A second opening event would remove one more piece and leave one, so the count also shows
    // that the event came once.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], left[0]);
    EXPECT_EQ(after[1], left[2]);
    EXPECT_EQ(r.B().MovingMode, mmNone);
  }
}

// ---- Pictures ----

TEST(TimeLineTracksPaint, PiecesShowTheirWaveformVolumeLineIntervalAndHint) {
  TTrkRig r({{0, 0, 2000, 9000}, {1000, 0, 2000, 9000}});
  r.C->HintForRecords = QStringLiteral("Запишите голос");
  r.C->Paint();  // the first paint hands the control's skin to the lanes
  TMusicTrack& t = r.T(0);
  // The waveform is filled in by hand, since extraction is paused: 441 values a second, 882 for
  // the 2 s, all at full scale.
  t.WavePaintData->FileName = t.FileName;
  t.WavePaintData->WaveData.assign(2000 * 441 / 1000, 255);
  t.WavePaintData->WaveDataPos = static_cast<int32_t>(t.WavePaintData->WaveData.size());
  t.WavePaintData->EndTime = 2000;
  r.M().ColorTrackWaveNormal = 0xFF00FF00;
  r.M().ColorSoundLineNormal = 0xFFFF0000;
  r.T(1).VolumeMapControl->AddPoint(TVolumePoint{500, 50}, true);
  TSelectInterval interval;
  interval.isSelect = true;
  interval.TimeBgn = 5000;
  interval.TimeEnd = 6000;
  r.M().TrackDrawer.DownDrawer.SetBitmapCenter(nullptr);
  TBitmap32 down;
  down.SetSize(4, 38);
  down.Clear(0xFF0000FF);
  // The same bitmap serves as both ends and as the centre, so the whole interval shows one colour
  // that can be counted.
  r.M().TrackDrawer.DownDrawer.SetBitmapLeft(&down);
  r.M().TrackDrawer.DownDrawer.SetBitmapCenter(&down);
  r.M().TrackDrawer.DownDrawer.SetBitmapRight(&down);
  r.M().SetSelectInterval(interval);
  r.C->Resize();
  r.C->Paint();
  const TBitmap32& buf = r.C->TimeLineBuffer;
  const TRect A = r.Rect(r.M(), 0);
  auto count = [&](const TRect& Q, TColor32 Colour) {
    int n = 0;
    for (int y = Q.Top; y < Q.Bottom; ++y)
      for (int x = Q.Left; x < Q.Right; ++x) n += buf.PixelS(x, y) == Colour ? 1 : 0;
    return n;
  };
  // 20 columns with more than 10 green pixels each on average; a thin line at the middle of the
  // piece would not be enough.
  EXPECT_GT(count(TRect(A.Left + 40, A.Top, A.Left + 60, A.Bottom), 0xFF00FF00), 20 * 10) << "a full-scale band";
  const TRect B = r.Rect(r.M(), 1);
  int red = 0;
  // Accepts shades as well as the pure colour: red at its full value and green below half, so that
  // smoothed pixels of the line count.
  for (int x = B.Left + 5; x < B.Right - 5; ++x)
    for (int y = B.Top; y < B.Bottom; ++y) red += (buf.PixelS(x, y) & 0x00FF0000) == 0x00FF0000 && (buf.PixelS(x, y) & 0xFF00) < 0x8000;
  EXPECT_GT(red, B.Width() * 2 / 3) << "the volume line runs across the piece, under its title";
  // 5000..6000 ms lie at x = 590..690. Two pixels are left out at each side, which leaves 96 x 25
  // = 2400 pixels, of which more than 1800 have to show the colour.
  EXPECT_GT(count(TRect(90 + 500 + 2, r.M().Top + 5, 90 + 600 - 2, r.M().Top + 30), 0xFF0000FF), 90 * 20)
      << "the marked interval 5..6 s";
  // The empty voice lane shows its hint while the clip lane has a clip.
  int dark = 0;
  for (int y = r.V().Top; y < r.V().Top + r.V().Height(); ++y)
    for (int x = 100; x < 790; ++x) dark += (buf.PixelS(x, y) & 0xFF) < 0xC0 ? 1 : 0;
  EXPECT_GT(dark, 20);
  r.M().SetSelectInterval(TSelectInterval());
}

TEST(TimeLineTracksPaint, TheDragPictureFadesItsCutOffSideAndTheMarkerShowsTheDropPlace) {
  TTrkRig r({{0, 0, 12000, 20000}, {0, 0, 1000, 9000}});  // A: 1200 px wide, wider than the control
  r.C->Paint();  // the first paint hands the control's skin to the lanes
  TBitmap32 mask;
  mask.SetSize(20, 38);
  mask.Clear(0xFF000000);  // fully faded
  r.B().LayerSlides->MaskForMovingPreview = &mask;
  TBitmap32 marker;
  marker.SetSize(6, 30);
  marker.Clear(0xFFFF00FF);
  r.M().SeparatorMoveDrawer.SetBitmapCenter(&marker);
  const TRect A = r.Rect(r.M(), 0);
  const QPoint from(A.Left + 100, A.Top + 20);
  r.Press(from);
  r.Move(from + QPoint(10, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  const TBitmap32& pic = form->Image32;
  // The picture is limited to the control's width of 800, although the piece is 1200 wide.
  ASSERT_EQ(pic.Width(), 800);
  // The grab lies 100 pixels into the piece and keeps that offset, so the part cut off is on the
  // right and the fade belongs there.
  EXPECT_EQ(r.B().MovingPoint.X, 100);
  EXPECT_EQ(pic.PixelS(pic.Width() - 1, 10) >> 24, 0u) << "the cut-off right side is faded";
  EXPECT_GT(pic.PixelS(400, 10) >> 24, 0u);
  r.C->Paint();
  // Over nothing of the lane the marker follows the window's left edge.
  const int x = r.C->mapFromGlobal(form->pos()).x();
  EXPECT_EQ(r.C->TimeLineBuffer.PixelS(x, r.M().Top + 20), 0xFFFF00FFu);
  r.Release(from + QPoint(10, 0));
  // The mask and the marker are locals handed over by address and are destroyed before the rig, so
  // they are detached first.
  r.B().LayerSlides->MaskForMovingPreview = nullptr;
  r.M().SeparatorMoveDrawer.SetBitmapCenter(nullptr);
}

TEST(TimeLineTracksPaint, AnExtractedFileShowsItsToneAndNotItsSilence) {
  // 1 s of a tone, then 1 s of silence.
  const QString wav = MakeMediaFile(QStringLiteral("trk-tone-silence.wav"),
                                    {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)*lt(t\\,1):s=48000:d=2",
                                     "-c:a", "pcm_s16le"});
  TTrkRig r({});
  r.C->Paint();  // the first paint hands the control's skin to the lanes
  r.M().ColorTrackWaveNormal = 0xFF00FF00;
  auto t = std::make_unique<TMusicTrack>(r.C->TrackList.get());
  t->FileName = wav;
  t->Duration = t->CutEnd = 2000;
  // The pointer is taken before ownership passes to the list. Moving the unique_ptr does not move
  // the piece, so it stays valid as long as the list keeps the piece.
  TMusicTrack* track = t.get();
  r.C->TrackList->AddTrack(std::move(t), true);
  r.C->Resize();
  r.C->WavesResumeExtract();
  // Extraction runs in the background, so the picture is painted after the waveform matches the
  // piece. Without it there would be nothing to count.
  ASSERT_TRUE(WaitFor([&] { return track->WavePaintData->EqualsTrack(track); }, 120))
      << "the workers handed the waveform over";
  r.C->Paint();
  const TBitmap32& buf = r.C->TimeLineBuffer;
  const TRect R = r.Rect(r.M(), 0);  // 90..290: the tone over 90..190
  auto green = [&](int From, int To) {
    int n = 0;
    for (int x = From; x < To; ++x)
      for (int y = R.Top; y < R.Bottom; ++y) n += buf.PixelS(x, y) == 0xFF00FF00u ? 1 : 0;
    return n;
  };
  // Both counted ranges keep 10 pixels away from the piece's edges and from the border between
  // tone and silence at x = 190.
  EXPECT_GT(green(100, 180), 80 * 4);
  EXPECT_EQ(green(200, 280), 0);
}

TEST(TimeLineTracksMouse, HoverRaisesEnterAndLeaveOnceAndShowsTheCursors) {
  TTrkRig r({{0, 0, 3000, 9000}, {0, 0, 3000, 9000}});
  std::vector<QString> log;
  r.C->OnTrackMouseEnter = [&](TObject*, TTimeLineLayerTracks*, int32_t I) { log.push_back(QStringLiteral("enter %1").arg(I)); };
  r.C->OnTrackMouseLeave = [&](TObject*, TTimeLineLayerTracks*, int32_t I) { log.push_back(QStringLiteral("leave %1").arg(I)); };
  const int y = r.Rect(r.M(), 0).Top + 5;
  auto hover = [&](int X) {
    // No button is held, which makes this a hover and not a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(X, y), QPointF(r.C->mapToGlobal(QPoint(X, y))), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(r.C.get(), &e);
  };
  hover(200);
  // A second move over the same piece must not raise the enter event again.
  hover(201);
  EXPECT_EQ(r.C->ScreenCursor(), crDefault);
  // The tag follows what is under the pointer: 8 over a body, 6 over a left cut zone, 0 away from
  // the pieces.
  EXPECT_EQ(r.C->CursorDragTag, 8);
  // The cut zone is still part of piece 0, so the cursor changes but no leave event is raised.
  hover(95);  // the left cut zone of piece 0
  EXPECT_EQ(r.C->ScreenCursor(), crSizeWE);
  EXPECT_EQ(r.C->CursorDragTag, 6);
  hover(500);
  hover(750);  // past the pieces
  EXPECT_EQ(log, (std::vector<QString>{"enter 0", "leave 0", "enter 1", "leave 1"}));
  EXPECT_EQ(r.C->CursorDragTag, 0);
}

TEST(TimeLineTracksLayout, DropPlacesForPointsAndTheDragWindow) {
  TTrkRig r({{0, 0, 2000, 9000}, {1000, 0, 1000, 9000}});  // 90..290, 390..490
  const int y = r.M().Top + 20;
  struct TCase {
    int X;
    int Index, NearIndex;
    bool FromRigth;
  };
  // The middle of a piece decides the side: piece 0 spans 90..290, so 150 is in its left half and
  // 250 in its right. In the gap at 330 no piece is hit and the one after the gap is named as
  // near. The right edge, 490, still counts as piece 1.
  for (const TCase& t : {TCase{150, 0, -1, false}, TCase{250, 0, -1, true}, TCase{330, -1, 1, false},
                         TCase{490, 1, -1, true}, TCase{600, -1, -1, false}}) {
    const TTrackMovingInfo info = r.M().GetIndexTrackForPointPos(TPoint(t.X, y), false);
    EXPECT_EQ(info.Index, t.Index) << t.X;
    EXPECT_EQ(info.NearIndex, t.NearIndex) << t.X;
    EXPECT_EQ(info.FromRigth, t.FromRigth) << t.X;
  }
  EXPECT_EQ(r.M().GetIndexTrackForPointPos(TPoint(150, -1), false).Index, -1);
  // While piece 0 is dragged, the drag window's corner over piece 1 names that piece.
  const QPoint from(150, y);
  r.Press(from);
  r.Move(from + QPoint(10, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  // The window is placed by hand, because the lookup goes by its corner and not by the pointer.
  form->move(r.C->mapToGlobal(QPoint(420, r.M().Top + 2)));
  EXPECT_EQ(r.M().GetIndexTrackUnderCurrent(), 1);
  form->move(r.C->mapToGlobal(QPoint(100, r.M().Top + 2)));
  EXPECT_EQ(r.M().GetIndexTrackUnderCurrent(), -1) << "the grabbed piece's own place";
  r.Release(from + QPoint(10, 0));
  EXPECT_EQ(r.M().GetIndexTrackUnderCurrent(), -1);
}

TEST(TimeLineTracksMouse, AHandlerFailingInAGestureEndsItAndTheControlGoesOn) {
  TTrkRig r({{0, 0, 2000, 9000}, {0, 0, 2000, 9000}});
  r.C->OnBeforeChangeTracks = [](TObject*) { throw std::runtime_error("host failure"); };
  const TRect R = r.Rect(r.M(), 0);
  const QPoint from(R.Right - 3, R.Top + 5);
  r.Press(from);
  // The press starts the timer, so a gesture that breaks off has to stop it as well as clear its
  // state.
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  // The first horizontal move raises the opening event, whose handler throws before the cut has
  // been touched.
  r.Move(from + QPoint(30, 0));
  EXPECT_FALSE(r.C->TimerHelper->isActive());
  EXPECT_FALSE(r.M().IsMoving);
  EXPECT_EQ(r.B().MovingMode, mmNone);
  r.Release(from + QPoint(30, 0));
  EXPECT_EQ(r.T(0).CutEnd, 2000) << "nothing changed after the failed opening";
  // The voice lane's marked interval is the project's to reset.
  TSelectInterval i;
  i.isSelect = true;
  i.TimeEnd = 500;
  r.V().SetSelectInterval(i);
  r.C->ResetRecordsSelectInterval();
  EXPECT_FALSE(r.V().SelectInterval().isSelect);
}

TEST(TimeLineTracksPaint, CutArrowsAndLinkMarksShowWhereTheyBelong) {
  // A: 1000 of silence, then 500..2000 of its file (190..340); B after another 1000 (440..540).
  TTrkRig r({{1000, 500, 2000, 9000}, {1000, 0, 1000, 9000}});
  r.C->Paint();  // the first paint hands the control's skin to the lanes
  TBitmap32 left, right;
  // The two arrows get different colours, so a single pixel tells which one was drawn where.
  left.SetSize(5, 9);
  left.Clear(0xFFFF0000);
  right.SetSize(5, 9);
  right.Clear(0xFF0000FF);
  r.M().ArrowLeft = &left;
  r.M().ArrowRight = &right;
  const TRect A = r.Rect(r.M(), 0);
  const int y = A.Top + 20;
  // The pointer hovers at Top + 5 while the pixels are read at Top + 20, so it is the zone, not
  // the pointer's exact place, that brings up the arrows.
  auto paintHovering = [&](int X) {
    QMouseEvent e(QEvent::MouseMove, QPointF(X, A.Top + 5), QPointF(r.C->mapToGlobal(QPoint(X, A.Top + 5))),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(r.C.get(), &e);
    r.C->Paint();
  };
  auto px = [&](int Px) { return r.C->TimeLineBuffer.PixelS(Px, y); };
  // The right cut: its arrow inside the right edge, and one outside as the piece can grow.
  paintHovering(A.Right - 3);
  EXPECT_EQ(px(A.Right - 7), 0xFF0000FFu);
  // The cut ends at 2000 of 9000 and 1000 of silence follow, so there is room to grow. The arrow
  // outside the right edge is the left bitmap, and the reverse holds at the left edge.
  EXPECT_EQ(px(A.Right + 4), 0xFFFF0000u);
  // The left cut: inside the left edge, and outside as the file starts earlier.
  paintHovering(A.Left + 3);
  EXPECT_EQ(px(A.Left + 6), 0xFFFF0000u);
  EXPECT_EQ(px(A.Left - 5), 0xFF0000FFu);
  // A linked lane marks every piece from the clip lane down into it.
  r.M().SetLink(true);
  r.C->Paint();
  // The mark reaches the lane's top rows but not its bottom ones, which the next check makes sure
  // of.
  EXPECT_EQ(r.C->TimeLineBuffer.PixelS(A.Left + 4, r.M().Top + 2), r.M().LineLinkColor);
  EXPECT_NE(r.C->TimeLineBuffer.PixelS(A.Left + 4, r.M().Top + 36), r.M().LineLinkColor);
  r.M().ArrowLeft = nullptr;
  r.M().ArrowRight = nullptr;
}

TEST(TimeLineTracksLayout, DamagedPiecesDrawNothingAndFarTimesStayIn32Bits) {
  // A piece without length, one whose cut ends before it begins, then one after a silence far
  // beyond any project.
  TTrkRig r({{0, 1000, 1000, 9000}, {0, 3000, 1000, 9000}, {int64_t(1) << 50, 0, 1000, 9000}});
  r.T(0).VolumeMapControl->AddPoint(TVolumePoint{1000, 50}, true);
  r.T(1).VolumeMapControl->AddPoint(TVolumePoint{2000, 50}, true);
  r.C->Resize();
  r.C->Paint();
  std::vector<int> drawn;
  for (const auto& e : r.M().VisibleTracks()) drawn.push_back(e.Index);
  ASSERT_EQ(drawn, (std::vector<int>{0, 2})) << "the negative piece is not drawn";
  // The point's time equals both cut ends of this piece, yet a piece without length gets no
  // markers.
  EXPECT_TRUE(r.M().VisibleTracks()[0].SoundMarkers.empty());
  // 2^50 ms at 10 ms a pixel is about 1.1 x 10^14 pixels, far beyond 32 bits. The coordinate stops
  // at the largest value; wrapping round could put the piece back into the view.
  EXPECT_EQ(r.M().VisibleTracks()[1].Rect.Left, INT32_MAX);
  // The zero-width piece lies at x = 90, but this hit test does not find it, unlike
  // GetTrackFromPos, which accepts a piece at its exact x.
  EXPECT_EQ(r.M().HitTestClient(TPoint(90, r.M().Top + 20), -1), THitTestInfoTrack());
  // Starts as a valid index, so the -1 below has to come from the call.
  int32_t index = 0;
  int64_t time = 1;
  r.M().GetTrackFromPos(TPoint(80, 0), index, time);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(r.M().GetWidth(), INT32_MAX);
}
