// The video-layer lane on an offscreen control: layout, volume points, hit tests, trims within the
// source, volume edits, drops on 74-pixel rows, the release over the clip lane, the magnet's lanes
// and the pictures (thumbnails, waveform, volume line, mute icon, veil). After every gesture the
// host's snapshot at the opening event is compared with the state before the gesture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

struct TVlTestTrack {
  int64_t Id;
  int32_t Level;
  int64_t Begin, End;
  std::vector<TVolumePoint> Points;
  friend bool operator==(const TVlTestTrack&, const TVlTestTrack&) = default;
};
using TVlState = std::vector<TVlTestTrack>;

// Zoom 50: 100 pixels a second, so time t (ms) lies at x = 90 + t / 10. One clip (20 s unless
// asked otherwise) keeps the clip lane's edges away from the bars; the magnet is on.
struct TVlRig {
  std::unique_ptr<TTimeLineEx> C;
  std::vector<QString> Log;
  std::vector<TVlState> Snapshots;

  explicit TVlRig(int64_t ClipMs = 20000) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(800, 600);
    C->SetMode(tlmTimeLine);
    C->SetAddSlidesHintVisible(false);
    TFrame* f = C->AddEmptyFrame();
    f->SetCutRight(static_cast<int32_t>(ClipMs));
    f->SetDuration(static_cast<int32_t>(ClipMs));
    C->TimeLineBlock->SetScale(50);
    V().HintPointVolumeShow = false;
    C->OnBeforeChangeLayers = [this](TObject*) {
      Snapshots.push_back(State());
      Log.push_back(QStringLiteral("before"));
    };
    C->OnChangeLayers = [this](TObject* S) {
      Log.push_back(S == &V() ? QStringLiteral("change") : QStringLiteral("change?"));
    };
    C->OnDblClickVideoLayer = [this](TObject*, int32_t I) { Log.push_back(QStringLiteral("dbl %1").arg(I)); };
    C->OnDblClickLayer = [this](TObject*, int32_t I) { Log.push_back(QStringLiteral("overlay dbl %1").arg(I)); };
    C->OnLayerAddVolumePoint = [this](TlayersList* L, int32_t I, int32_t P, int64_t T) {
      Log.push_back(QStringLiteral("point %1 %2 %3 %4").arg(L == &List()).arg(I).arg(P).arg(T));
    };
    C->Resize();
  }
  TTimeLineLayerVideoLayers& V() { return *C->TimeLineBlock->LayerVideoLayers; }
  TlayersList& List() { return *C->VideoLayersList; }
  TVideoLayerTrack* Track(int32_t I) { return List().GetVideoLayer(I); }
  // A video layer at Begin .. End ms showing the source from SrcMs on for as long (or to SrcEndMs),
  // from a source of MaxMs (-1: 60 s).
  TVideoLayerTrack* Add(int64_t Begin, int64_t End, int32_t Level, int64_t SrcMs = 0, int64_t SrcEndMs = -1,
                        int64_t MaxMs = 60000) {
    auto t = std::make_unique<TVideoLayerTrack>(&List());
    t->CutBegin = Begin;
    t->CutEnd = End;
    t->Level = Level;
    t->VideoCutBgn = SrcMs * 1000;
    t->VideoCutEnd = (SrcEndMs < 0 ? SrcMs + End - Begin : SrcEndMs) * 1000;
    t->VideoMaxDuration = MaxMs * 1000;
    TVideoLayerTrack* p = t.get();
    List().AddLayerKeepLevel(std::move(t), true);
    p->SetSelect(false);
    C->Resize();
    return p;
  }
  TVlState State() {
    TVlState s;
    for (int i = 0; i < List().Count(); ++i) {
      const TVideoLayerTrack* t = Track(i);
      std::vector<TVolumePoint> points;
      for (int k = 0; k < t->VolumeMapControl->Count(); ++k) points.push_back(t->VolumeMapControl->GetPoint(k));
      s.push_back({t->ID, t->Level, t->CutBegin, t->CutEnd, points});
    }
    return s;
  }
  TRect Bar(const TLayerTrack* T) {
    for (const TLayerDrawInfo& e : V().VisibleLayers())
      if (List().GetLayer(e.Index) == T) return e.Rect;
    return TRect();
  }
  const TLayerDrawInfo* Entry(const TLayerTrack* T) {
    for (const TLayerDrawInfo& e : V().VisibleLayers())
      if (List().GetLayer(e.Index) == T) return &e;
    return nullptr;
  }
  void Mouse(QEvent::Type Type, QPoint P) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(C.get(), &e);
  }
  void Press(QPoint P) { Mouse(QEvent::MouseButtonPress, P); }
  void Move(QPoint P) { Mouse(QEvent::MouseMove, P); }
  void Release(QPoint P) { Mouse(QEvent::MouseButtonRelease, P); }
  void Drag(QPoint From, std::initializer_list<QPoint> Steps) {
    Press(From);
    QPoint last = From;
    for (QPoint s : Steps) Move(last = s);
    Release(last);
  }
  // The first click's events are left out of the log.
  void DoubleClick(QPoint P) {
    Press(P);
    Release(P);
    Log.clear();
    Mouse(QEvent::MouseButtonDblClick, P);
    Release(P);
  }
  TBitmap32 Buffer;
  const TBitmap32& Paint() {
    Buffer.SetSize(800, 600);
    C->TimeLineBlock->Paint(Buffer);
    return Buffer;
  }
};

TPicture VlSolidPicture(int W, int H, QRgb Color) {
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(Color);
  return TPicture(img);
}

void VlAddPoints(TVideoLayerTrack* T, std::initializer_list<TVolumePoint> Points) {
  for (const TVolumePoint& p : Points) T->VolumeMapControl->AddPoint(p, true);
}

bool VlPumpUntil(const std::function<bool()>& Done) { return WaitFor(Done, 120); }

}  // namespace

// ---- Layout ----

TEST(TimeLineVideoLane, RowsOf74PixelsAndTheLaneGrowsWithItsLevels) {
  TTimeLineLayerVideoLayers lone(nullptr, 0);
  EXPECT_EQ(lone.Height(), 74);
  TVlRig r;
  TVideoLayerTrack* a = r.Add(1000, 2000, 0);
  TVideoLayerTrack* b = r.Add(3000, 4000, 2);
  const int32_t top = r.V().Top;
  EXPECT_EQ(r.Bar(a), TRect(190, top, 290, top + 74));
  EXPECT_EQ(r.Bar(b), TRect(390, top + 148, 490, top + 222));
  EXPECT_EQ(r.V().LevelsHeight(), 222);
  EXPECT_GE(r.V().Height(), 222);
  // A track that ends before it starts is not listed, and nothing divides by its width.
  TVideoLayerTrack* reversed = r.Add(6000, 5000, 1, 0, 0);
  EXPECT_TRUE(r.Bar(reversed).IsEmpty());
  r.Paint();
}

TEST(TimeLineVideoLane, VolumePointsLieInTheRowsLast30Pixels) {
  TVlRig r;
  const TRect band(100, 200, 300, 230);  // c = Round(30 / 100 x 80) - 4 = 20
  struct Case {
    int64_t SrcBgnUs, SrcEndUs;
    TVolumePoint Point;
    TPoint Want;
  } cases[] = {
      {1000000, 3000000, {2000, 50}, {200, 217}},   // the middle of the source, half volume
      {1000000, 3000000, {1000, 100}, {100, 207}},  // the source start, full volume
      {1000000, 3000000, {3000, 0}, {300, 227}},    // the source end, silent
      {1000999, 3000999, {2000, 50}, {200, 217}},   // microseconds truncate to ms
      {2000000, 2000000, {2000, 50}, {100, 217}},   // an empty source range puts points at the left
      {3000000, 1000000, {2000, 50}, {200, 217}},   // a reversed range draws without dividing by 0
  };
  for (const Case& k : cases) {
    TVideoLayerTrack* t = r.Add(0, 2000, 0);
    t->VideoCutBgn = k.SrcBgnUs;
    t->VideoCutEnd = k.SrcEndUs;
    VlAddPoints(t, {k.Point});
    TArraySoundMarkerInfo m;
    r.V().CalcSoundMarkers(r.List().IndexOf(t), band, m);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].P, k.Want) << k.SrcBgnUs << " " << k.SrcEndUs << " " << k.Point.Time;
    EXPECT_EQ(m[0].IndexTrack, r.List().IndexOf(t));
    EXPECT_EQ(m[0].IndexMarker, 0);
    r.List().DelLayer(r.List().IndexOf(t));
  }
  // An index outside the list leaves the array alone.
  TArraySoundMarkerInfo kept(2);
  r.V().CalcSoundMarkers(5, band, kept);
  EXPECT_EQ(kept.size(), 2u);
}

TEST(TimeLineVideoLane, SourceTimeUnderThePointerIncludingAZeroWidthBar) {
  TVlRig r;
  r.Add(1000, 3000, 0, 5000);        // source 5000 .. 7000 ms
  TVideoLayerTrack* zero = r.Add(4000, 4000, 1, 8000, 9000);  // drawn 0 pixels wide
  r.Add(5000, 6000, 1, 0, 4000);     // source range longer than the bar
  const int32_t top = r.V().Top;
  struct Case {
    TPoint P;
    int32_t Index;
    int64_t Time;
  } cases[] = {{{190, top + 5}, 0, 5000}, {{290, top + 70}, 0, 6000}, {{390, top + 74}, 0, 7000},
               {{490, top + 80}, 1, 8000}, {{640, top + 90}, 2, 2000}, {{640, top + 5}, -1, 0}};
  for (const Case& k : cases) {
    int32_t index = 7;
    int64_t time = 7;
    r.V().GetLayerFromPos(k.P, index, time);
    EXPECT_EQ(index, k.Index) << k.P.X << "," << k.P.Y;
    EXPECT_EQ(time, k.Time) << k.P.X << "," << k.P.Y;
  }
  EXPECT_EQ(r.Bar(zero).Width(), 0);
}

// ---- Hit tests ----

TEST(TimeLineVideoLane, HitTestsTryTheVolumeLineFirstThenHandlesBodyAndBand) {
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 5000, 0);  // x 190 .. 590, source 0 .. 4000 ms
  VlAddPoints(t, {{1000, 100}, {3000, 0}});    // (290, b - 23) and (490, b - 3)
  r.C->Resize();
  const TRect R = r.Bar(t);
  const int32_t b = R.Bottom;
  struct Case {
    TPoint P;
    char Want;  // m marker, l line, L left handle, R right handle, b body, B body in the band, - nothing
    int32_t A, Z;  // marker index, or the line's two ends
  } cases[] = {
      {{290, b - 23}, 'm', 0, 0}, {{286, b - 27}, 'm', 0, 0}, {{293, b - 20}, 'm', 0, 0},
      {{294, b - 23}, 'l', 0, 1},  // right of the point's box: the line beside it
      {{200, b - 23}, 'l', -1, 0}, {{550, b - 3}, 'l', 1, -1}, {{390, b - 13}, 'l', 0, 1},
      {{390, b - 40}, 'b', 0, 0},  {{390, b - 20}, 'B', 0, 0}, {{191, R.Top + 10}, 'L', 0, 0},
      {{585, R.Top + 10}, 'R', 0, 0}, {{600, b - 23}, '-', 0, 0},
  };
  for (const Case& k : cases) {
    const THitTestInfoLayer h = r.V().HitTestClient(k.P, -1);
    const char got = h.IsSoundMarker ? 'm'
                     : h.IsSoundLine ? 'l'
                     : h.IsLeftCut   ? 'L'
                     : h.IsRigthCut  ? 'R'
                     : h.IsLayer     ? (h.IsSoundBlock ? 'B' : 'b')
                                     : '-';
    EXPECT_EQ(got, k.Want) << k.P.X << "," << k.P.Y - b;
    if (got == 'm') {
      EXPECT_EQ(h.SoundMarkerIndex, k.A);
      EXPECT_EQ(h.Cursor, crHandPoint);
    }
    if (got == 'l') {
      EXPECT_EQ(h.SMLeftIndex, k.A);
      EXPECT_EQ(h.SMRightIndex, k.Z);
      EXPECT_EQ(h.Cursor, crSizeNS);
    }
    if (got != '-') {
      EXPECT_EQ(h.LayerIndex, 0);
    }
  }
  // The screen-point search reports the same.
  const QPoint g = r.C->mapToGlobal(QPoint(290, b - 23));
  EXPECT_TRUE(r.V().HitTestInfoAtPos(g.x(), g.y()).IsSoundMarker);
  // Only the selected track shows and hits its line when asked so.
  r.C->SetDrawVolumePointOnlySelectTrack(true);
  EXPECT_TRUE(r.V().HitTestClient(TPoint(290, b - 23), -1).IsLayer);
  t->SetSelect(true);
  EXPECT_TRUE(r.V().HitTestClient(TPoint(290, b - 23), -1).IsSoundMarker);
  // No hit while the clip lane is selected, unless this lane is too.
  r.C->TimeLineBlock->LayerSlides->SetSelected(true);
  EXPECT_EQ(r.V().HitTestClient(TPoint(390, b - 40), -1).LayerIndex, -1);
  r.V().SetSelected(true);
  EXPECT_EQ(r.V().HitTestClient(TPoint(390, b - 40), -1).LayerIndex, 0);
}

TEST(TimeLineVideoLane, TheMuteButtonNeedsItsIconAndTheMuteSwitch) {
  TVlRig r;
  r.C->SetIcon(iiMute, VlSolidPicture(16, 16, 0xFF00C000));
  TVideoLayerTrack* t = r.Add(1000, 5000, 0);
  t->SetMuteIconVisible(true);
  const TRect R = r.Bar(t);
  const int32_t top = R.Bottom + (27 - 16) / 2 - 30;  // b - 25
  struct Case {
    TPoint P;
    bool Mute;
  } cases[] = {{{R.Left + 9, top}, true},       {{R.Left + 20, top + 16}, true}, {{R.Left + 21, top + 5}, false},
               {{R.Left + 10, top - 1}, false}, {{R.Left + 10, top + 17}, false}};
  for (const Case& k : cases) {
    const THitTestInfoLayer h = r.V().HitTestClient(k.P, -1);
    EXPECT_EQ(h.IsBtnEffect == btnMute, k.Mute) << k.P.X - R.Left << "," << k.P.Y - top;
    EXPECT_TRUE(h.IsLayer);
  }
  // The cut handle (9 pixels here) comes first.
  EXPECT_TRUE(r.V().HitTestClient(TPoint(R.Left + 4, top + 5), -1).IsLeftCut);
  r.C->BtnEffectsEnable &= ~(1u << beMute);
  EXPECT_EQ(r.V().HitTestClient(TPoint(R.Left + 10, top + 5), -1).IsBtnEffect, btnNone);
}

// ---- Trims ----

TEST(TimeLineVideoLane, TrimsStayWithinTheSourceAndKeep300Ms) {
  struct Case {
    const char* Name;
    int64_t SrcMs, MaxMs;
    bool Left;
    int32_t Dx;
    int64_t WantBegin, WantEnd;
  } cases[] = {
      {"left stops at the source start", 500, 3000, true, -300, 1500, 4000},
      {"left stops at time 0", 5000, 9000, true, -300, 0, 4000},
      {"left keeps 300 ms", 500, 3000, true, 300, 3700, 4000},
      {"right stops at the source end", 500, 3000, false, 300, 2000, 4500},
      {"right keeps 300 ms", 500, 3000, false, -300, 2000, 2300},
      // A source of unknown length (0, or not above the used start) only lets the end come nearer.
      {"unknown length, longer", 500, 0, false, 50, 2000, 4000},
      {"unknown length, shorter", 500, 0, false, -500, 2000, 2300},
      {"length below the start, longer", 500, 100, false, 50, 2000, 4000},
      {"length below the start, shorter", 500, 100, false, -500, 2000, 2300},
  };
  for (const Case& k : cases) {
    TVlRig r;
    TVideoLayerTrack* t = r.Add(2000, 4000, 0, k.SrcMs, -1, k.MaxMs);
    const int64_t bgn = t->VideoCutBgn, end = t->VideoCutEnd;
    const TVlState before = r.State();
    const TRect R = r.Bar(t);
    const QPoint p(k.Left ? R.Left + 1 : R.Right - 2, R.Top + 10);
    r.Press(p);
    EXPECT_EQ(t->FOldCutLeft, 2000) << k.Name;
    EXPECT_EQ(t->FOldCutRight, 4000) << k.Name;
    r.Move(QPoint(p.x() + k.Dx / 2, p.y()));
    r.Move(QPoint(p.x() + k.Dx, p.y()));
    r.Release(QPoint(p.x() + k.Dx, p.y()));
    EXPECT_EQ(t->CutBegin, k.WantBegin) << k.Name;
    EXPECT_EQ(t->CutEnd, k.WantEnd) << k.Name;
    EXPECT_EQ(r.Log, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("change")})) << k.Name;
    ASSERT_EQ(r.Snapshots.size(), 1u);
    EXPECT_EQ(r.Snapshots[0], before) << k.Name;
    // The lane leaves the source range to the host.
    EXPECT_EQ(t->VideoCutBgn, bgn);
    EXPECT_EQ(t->VideoCutEnd, end);
    // The layer is still drawn and hit.
    const TRect after = r.Bar(t);
    EXPECT_GT(after.Width(), 0) << k.Name;
    EXPECT_TRUE(r.V().HitTestClient(TPoint((after.Left + after.Right) / 2, after.Top + 30), -1).IsLayer) << k.Name;
  }
}

TEST(TimeLineVideoLane, VolumePointsKeepTheirPlacesWhileAnEdgeIsDragged) {
  TVlRig r;
  TVideoLayerTrack* t = r.Add(2000, 6000, 0, 1000);  // source 1000 .. 5000 ms
  VlAddPoints(t, {{3000, 50}, {4000, 50}});
  r.C->Resize();
  const std::vector<int32_t> xs = {r.Entry(t)->SoundMarkers[0].P.X, r.Entry(t)->SoundMarkers[1].P.X};
  EXPECT_EQ(xs, (std::vector<int32_t>{490, 590}));
  const TRect R = r.Bar(t);
  r.Press(QPoint(R.Left + 1, R.Top + 10));
  r.Move(QPoint(R.Left + 51, R.Top + 10));
  EXPECT_EQ(t->CutBegin, 2500);
  EXPECT_EQ(r.Entry(t)->SoundMarkers[0].P.X, 490);
  EXPECT_EQ(r.Entry(t)->SoundMarkers[1].P.X, 590);
  r.Release(QPoint(R.Left + 51, R.Top + 10));
}

// ---- Volume edits ----

TEST(TimeLineVideoLane, DraggingAPointChangesItsVolumeAndTimeWithinItsLimits) {
  struct Case {
    const char* Name;
    int32_t Dx, Dy;
    TVolumePoint Want;
  } cases[] = {
      {"9 px up: half", 0, -9, {2000, 50}},
      {"18 px up: 100 % more, at most 100", 0, -40, {2000, 100}},
      {"down to silence", 0, 40, {2000, 0}},
      {"not past the next point", 500, 0, {3000, 0}},
      {"not past the previous point", -500, 0, {1500, 0}},
  };
  for (const Case& k : cases) {
    TVlRig r;
    TVideoLayerTrack* t = r.Add(1000, 5000, 0);  // source 0 .. 4000 ms
    VlAddPoints(t, {{1500, 0}, {2000, 0}, {3000, 0}});
    r.C->Resize();
    const TVlState before = r.State();
    const TPoint p = r.Entry(t)->SoundMarkers[1].P;
    r.Drag(QPoint(p.X, p.Y), {QPoint(p.X + k.Dx / 2, p.Y + k.Dy / 2), QPoint(p.X + k.Dx, p.Y + k.Dy)});
    EXPECT_EQ(t->VolumeMapControl->GetPoint(1), k.Want) << k.Name;
    EXPECT_EQ(r.Log, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("change")})) << k.Name;
    ASSERT_EQ(r.Snapshots.size(), 1u);
    EXPECT_EQ(r.Snapshots[0], before);
    EXPECT_EQ(r.V().FLastSoundMarkerIndex, 1);
    EXPECT_EQ(r.V().FLastSoundMarkerLayer, 0);
  }
  // A lone point stops at the start of the used source.
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 5000, 0, 1000);  // source 1000 .. 5000 ms
  VlAddPoints(t, {{1500, 0}});
  r.C->Resize();
  const TPoint p = r.Entry(t)->SoundMarkers[0].P;
  r.Drag(QPoint(p.X, p.Y), {QPoint(p.X - 300, p.Y)});
  EXPECT_EQ(t->VolumeMapControl->GetPoint(0).Time, 1000);
}

TEST(TimeLineVideoLane, DraggingTheLineMovesBothEndsAndKeepsTheirTimes) {
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 5000, 0);
  VlAddPoints(t, {{1000, 20}, {3000, 40}});
  r.C->Resize();
  const TRect R = r.Bar(t);
  const QPoint mid(390, R.Bottom - 3 - 6);  // (290, b - 7) .. (490, b - 11): b - 9 at x 390
  ASSERT_TRUE(r.V().HitTestClient(TPoint(mid.x(), mid.y()), -1).IsSoundLine);
  r.Drag(mid, {QPoint(mid.x(), mid.y() - 9)});
  EXPECT_EQ(t->VolumeMapControl->GetPoint(0), (TVolumePoint{1000, 70}));
  EXPECT_EQ(t->VolumeMapControl->GetPoint(1), (TVolumePoint{3000, 90}));
  EXPECT_EQ(r.Log, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("change")}));
  // The open end at the left: only the first point changes.
  r.Log.clear();
  const QPoint left(200, r.Entry(t)->SoundMarkers[0].P.Y);
  r.Drag(left, {QPoint(left.x(), left.y() + 18)});
  EXPECT_EQ(t->VolumeMapControl->GetPoint(0).Volume, 0);
  EXPECT_EQ(t->VolumeMapControl->GetPoint(1).Volume, 90);
}

TEST(TimeLineVideoLane, TheVolumeHintFollowsTheEditAndHidesAtTheRelease) {
  TVlRig r;
  r.V().HintPointVolumeShow = true;
  TVideoLayerTrack* t = r.Add(1000, 5000, 0);
  VlAddPoints(t, {{1000, 0}, {3000, 40}});
  r.C->Resize();
  const TPoint p = r.Entry(t)->SoundMarkers[0].P;
  r.Press(QPoint(p.X, p.Y));
  TFormHintPointVolume* hint = FormHintPointVolumeIfAny();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->LabelVolume->text(), QStringLiteral("0%"));
  r.Move(QPoint(p.X, p.Y - 9));
  EXPECT_EQ(hint->LabelVolume->text(), QStringLiteral("50%"));
  r.Release(QPoint(p.X, p.Y - 9));
  EXPECT_FALSE(hint->isVisible());
  // On the line between two volumes: the volume under the pointer (50 and 40 at x 290 and 490).
  const int32_t y = r.Entry(t)->SoundMarkers[0].P.Y + (r.Entry(t)->SoundMarkers[1].P.Y - r.Entry(t)->SoundMarkers[0].P.Y) / 2;
  r.Press(QPoint(390, y));
  EXPECT_EQ(hint->LabelVolume->text(), QStringLiteral("45%"));
  r.Release(QPoint(390, y));
  EXPECT_FALSE(hint->isVisible());
}

TEST(TimeLineVideoLane, DoubleClicksAddAPointOnTheLineOrOpenTheLayer) {
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 5000, 0, 2000);  // source 2000 .. 6000 ms
  VlAddPoints(t, {{3000, 50}});
  TVideoLayerTrack* empty = r.Add(6000, 7000, 0);
  r.C->Resize();
  const int32_t y = r.Entry(t)->SoundMarkers[0].P.Y;
  r.DoubleClick(QPoint(490, y));  // source time 2000 + 3000 x 300 / 400
  ASSERT_EQ(t->VolumeMapControl->Count(), 2);
  EXPECT_EQ(t->VolumeMapControl->GetPoint(1).Time, 5000);
  EXPECT_EQ(t->VolumeMapControl->GetPoint(1).Volume, 50);
  EXPECT_EQ(r.Log, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("point 1 0 1 5000")}));
  EXPECT_TRUE(r.V().LastHitTestInfo().IsSoundMarker);
  // A layer without points: the layer's own double-click event.
  r.Log.clear();
  const TRect E = r.Bar(empty);
  r.DoubleClick(QPoint(E.Left + 40, E.Bottom - 10));
  EXPECT_EQ(r.Log, std::vector<QString>{QStringLiteral("dbl 1")});
  EXPECT_EQ(empty->VolumeMapControl->Count(), 0);
}

// ---- Moves and drops ----

TEST(TimeLineVideoLane, DropsChangeLevelsBy74PixelRows) {
  struct Case {
    int32_t Dy;
    int32_t WantLevel;
  } cases[] = {{38, 0}, {39, 1}, {-39, 0}};
  for (const Case& k : cases) {
    TVlRig r;
    r.Add(0, 2000, 0);
    r.Add(0, 2000, 1);
    TVideoLayerTrack* l = r.Add(5000, 6000, 0);
    const TVlState before = r.State();
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x(), p.y() + k.Dy / 2), QPoint(p.x(), p.y() + k.Dy)});
    EXPECT_EQ(l->Level, k.WantLevel) << k.Dy;
    EXPECT_EQ(l->CutBegin, 5000) << k.Dy;
    EXPECT_EQ(r.V().Height() >= r.V().LevelsHeight(), true);
    const bool changed = r.State() != before;
    EXPECT_EQ(r.Snapshots.size(), changed ? 1u : 0u) << k.Dy;
    if (changed) {
      EXPECT_EQ(r.Snapshots[0], before);
    }
    EXPECT_EQ(r.Log.back(), QStringLiteral("change"));
    EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
  }
}

TEST(TimeLineVideoLane, AReleaseOverTheClipLaneAsksTheHostAndDropsNothing) {
  struct Case {
    const char* Name;
    bool Handler;
    bool Magnet;
  } cases[] = {{"handler, pointer time", true, false}, {"handler, magnet time", true, true}, {"no handler", false, false}};
  for (const Case& k : cases) {
    TVlRig r(3000);  // the clip ends at x = 390
    r.C->TimeLineBlock->UseMagneticLayers = k.Magnet;
    std::vector<int64_t> asked;
    if (k.Handler)
      r.C->OnMoveLayerToLayerSlides = [&](TObject* S, int64_t T) {
        EXPECT_EQ(S, &r.V());
        asked.push_back(T);
      };
    TVideoLayerTrack* l = r.Add(5000, 6000, 0);
    const TVlState before = r.State();
    const TRect R = r.Bar(l);
    const int32_t dy = r.C->TimeLineBlock->LayerSlides->Top - R.Top + 5;
    const QPoint p(R.Left + 20, R.Top + 10);
    // The bar's left goes to x 393: 3 pixels from the clip's end.
    const QPoint to(p.x() - 197, p.y() + dy);
    r.Drag(p, {QPoint(p.x() - 100, p.y() + dy / 2), to});
    if (k.Handler) {
      EXPECT_EQ(r.State(), before) << k.Name;
      ASSERT_EQ(asked.size(), 1u) << k.Name;
      EXPECT_EQ(asked[0], k.Magnet ? 3000 : (to.x() - 90) * 10) << k.Name;
      EXPECT_TRUE(r.Log.empty()) << k.Name;
    } else {
      EXPECT_NE(r.State(), before) << k.Name;
      EXPECT_EQ(r.Log.back(), QStringLiteral("change")) << k.Name;
    }
    EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
    if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
      EXPECT_FALSE(form->isVisible());
    }
  }
}

TEST(TimeLineVideoLane, TheMagnetLooksAtThisLaneAndTheClipLaneNeverAtOverlays) {
  struct Case {
    const char* Name;
    char Neighbour;  // v video layer, o overlay layer, c the clip's end
    int64_t WantBegin;
  } cases[] = {{"video neighbour", 'v', 3000}, {"overlay neighbour", 'o', 3050}, {"clip end", 'c', 3000}};
  for (const Case& k : cases) {
    TVlRig r(k.Neighbour == 'c' ? 3000 : 20000);
    if (k.Neighbour == 'v') r.Add(1000, 3000, 1);  // right edge at x 390
    if (k.Neighbour == 'o') {
      auto o = std::make_unique<TLayerTrack>(r.C->LayersList.get());
      o->CutBegin = 1000;
      o->CutEnd = 3000;
      r.C->LayersList->AddLayerKeepLevel(std::move(o), true);
      r.C->Resize();
    }
    TVideoLayerTrack* l = r.Add(5000, 6000, 0);
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x() - 100, p.y()), QPoint(p.x() - 195, p.y())});  // the left edge at x 395
    EXPECT_EQ(l->CutBegin, k.WantBegin) << k.Name;
  }
}

TEST(TimeLineVideoLane, TheMusicLanesMagnetCatchesVideoLayerEdges) {
  TVlRig r;
  r.Add(1000, 3000, 0);  // right edge at x 390
  auto m = std::make_unique<TMusicTrack>(r.C->TrackList.get());
  m->CutBegin = 0;
  m->CutEnd = 1000;
  m->SilenceDuration = 5000;
  r.C->TrackList->AddTrack(std::move(m), true);
  r.C->Resize();
  TTimeLineLayerTracks& music = *r.C->TimeLineBlock->LayerMusic;
  ASSERT_EQ(music.VisibleTracks().size(), 1u);
  const TRect R = music.VisibleTracks()[0].Rect;
  ASSERT_EQ(R.Left, 590);
  const QPoint p(R.Left + 50, R.Top + 5);
  r.Drag(p, {QPoint(p.x() - 100, p.y()), QPoint(p.x() - 195, p.y())});  // the left edge at x 395
  EXPECT_EQ(r.C->TrackList->GetTrack(0)->SilenceDuration, 3000);
}

// ---- Pictures ----

TEST(TimeLineVideoLane, ThumbnailsSixPixelsApartOnlyTheFirstWhenSingle) {
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 6000, 0);  // x 190 .. 690
  t->BitmapPreview = std::make_unique<TBitmap32>();
  t->BitmapPreview->SetSize(20, 15);
  t->BitmapPreview->Clear(0xFF0000FF);
  const TRect R = r.Bar(t);
  // Inner area from x 194, y top + 3; thumbnails from x 196, centred in top + 4 .. bottom - 34.
  const int32_t y = R.Top + 4 + (36 - 15) / 2 + 7;
  const int32_t cells[] = {200, 226, 252};
  const TBitmap32& b = r.Paint();
  EXPECT_EQ(b.Pixel(cells[0], y), 0xFF0000FFu);
  EXPECT_NE(b.Pixel(cells[1], y), 0xFF0000FFu);
  r.V().SingleImagePreview = false;
  r.Paint();
  for (int32_t x : cells) EXPECT_EQ(b.Pixel(x, y), 0xFF0000FFu) << x;
  EXPECT_NE(b.Pixel(219, y), 0xFF0000FFu);  // the 6-pixel gap
  // The frame round each cell.
  r.V().FColorBorderPreview = 0xFF00FF00;
  r.Paint();
  EXPECT_EQ(b.Pixel(195, y), 0xFF00FF00u);
}

TEST(TimeLineVideoLane, WaveformBandVolumeLineMuteIconAndVeil) {
  TVlRig r;
  r.C->SetIcon(iiMute, VlSolidPicture(16, 16, 0xFF00C000));
  TVideoLayerTrack* t = r.Add(1000, 5000, 0);  // x 190 .. 590, source 0 .. 4000 ms
  TWavePaintData& w = *t->WavePaintData;
  w.FileName = QStringLiteral("a.wav");
  w.WaveData.assign(441 * 4, 255);  // full scale over the whole source
  w.WaveDataPos = 441 * 4;
  w.EndTime = 4000;
  t->AudioVolume = 255;
  r.V().ColorTrackWaveNormal = 0xFF112233;
  r.V().ColorTrackWaveMute = 0xFF445566;
  r.C->Resize();
  const TRect R = r.Bar(t);
  const int32_t mid = R.Bottom - 16;  // the middle of the band b - 30 .. b - 3
  const TBitmap32& b = r.Paint();
  EXPECT_EQ(b.Pixel(300, mid), 0xFF112233u);
  EXPECT_EQ(b.Pixel(500, mid), 0xFF112233u);
  EXPECT_NE(b.Pixel(300, R.Bottom - 40), 0xFF112233u);  // above the band
  EXPECT_NE(b.Pixel(620, mid), 0xFF112233u);            // right of the bar
  // The colour follows the shown mute icon, not the mute flag.
  t->Mute = true;
  r.Paint();
  EXPECT_EQ(b.Pixel(300, mid), 0xFF112233u);
  t->SetMuteIconVisible(true);
  r.Paint();
  EXPECT_EQ(b.Pixel(300, mid), 0xFF445566u);
  // The mute icon at the band's left, tinted when the pointer is on it.
  const TPoint icon(R.Left + 1 + 4 + 8, R.Bottom - 30 + (27 - 16) / 2 + 8);
  EXPECT_EQ(b.Pixel(icon.X, icon.Y), 0xFF00C000u);
  r.C->FLastMouseMove = icon;
  r.Paint();
  EXPECT_EQ(b.Pixel(icon.X, icon.Y), 0xFF00AC00u);
  r.C->FLastMouseMove = TPoint(-10, -10);
  // A speed of 0 is repaired at the paint.
  t->SetSpeed(0);
  r.Paint();
  EXPECT_EQ(t->Speed(), 1.0f);
  // The volume line: its corners are collected afresh at every paint.
  t->WavePaintData->Clear();
  VlAddPoints(t, {{2000, 50}});
  r.C->Resize();
  r.Paint();
  r.Paint();
  const std::vector<TPoint> corners = {{190, R.Bottom - 13}, {390, R.Bottom - 13}, {590, R.Bottom - 13}};
  EXPECT_EQ(r.Entry(t)->VolumeLinePoints, corners);
  // Only the selected track's line when asked so.
  r.C->SetDrawVolumePointOnlySelectTrack(true);
  r.Paint();
  EXPECT_TRUE(r.Entry(t)->VolumeLinePoints.empty());
  t->SetSelect(true);
  r.Paint();
  EXPECT_EQ(r.Entry(t)->VolumeLinePoints, corners);
  t->SetSelect(false);
  r.C->SetDrawVolumePointOnlySelectTrack(false);
  r.V().FColorSoundLineNormal = 0xFF0000FF;
  r.Paint();
  EXPECT_EQ(b.Pixel(400, R.Bottom - 13) & 0xFF, 0xFFu);
  // The veil of an inactive layer.
  const TColor32 plain = b.Pixel(400, R.Top + 20);
  t->Inactive = true;
  r.Paint();
  EXPECT_NE(b.Pixel(400, R.Top + 20), plain);
}

TEST(TimeLineVideoLane, TheEmptyLaneShowsItsHintAndTheNewIcon) {
  TVlRig r;
  r.C->HintVideoLayers = QStringLiteral("Drop videos here");
  r.C->SetIcon(iiNew, VlSolidPicture(10, 10, 0xFFFF00FF));
  auto count = [&](const TBitmap32& b, TColor32 Colour) {
    int n = 0;
    for (int x = 90; x < 800; ++x)
      for (int y = r.V().Top - 10; y < r.V().Top + r.V().Height(); ++y) n += b.PixelS(x, y) == Colour;
    return n;
  };
  EXPECT_EQ(count(r.Paint(), 0xFFFF00FFu), 0);
  r.V().IconNewVisible = true;
  EXPECT_EQ(count(r.Paint(), 0xFFFF00FFu), 100);
}

TEST(TimeLineVideoLane, TheClipsDragPictureCarriesItsLinkedVideoLayers) {
  TVlRig r(3000);  // the clip spans x 90 .. 390
  r.C->SetLaneLinks(false, true, false, false);
  TVideoLayerTrack* t = r.Add(1000, 2000, 0);
  t->BitmapPreview = std::make_unique<TBitmap32>();
  t->BitmapPreview->SetSize(20, 15);
  t->BitmapPreview->Clear(0xFF0000FF);
  r.C->Resize();
  TTimeLineLayerSlides& slides = *r.C->TimeLineBlock->LayerSlides;
  ASSERT_FALSE(slides.SlidesVisible().empty());
  const TRect clip = slides.SlidesVisible()[0].Rect;
  const QPoint p(200, clip.Top + clip.Height() / 2);
  r.Press(p);
  r.Move(p + QPoint(10, 0));
  r.Move(p + QPoint(30, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  const TBitmap32& pic = form->Image32;
  // The picture reaches up to the video layer and shows its thumbnail.
  EXPECT_GE(pic.Height(), clip.Bottom - r.Bar(t).Top);
  int blue = 0;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) blue += (pic.Pixel(x, y) & 0x00FFFFFFu) == 0x0000FFu;
  EXPECT_GT(blue, 100);
  r.Release(p + QPoint(30, 0));
}

// ---- The real waveform ----

TEST(TimeLineVideoLane, AVideoWithAToneThenSilenceShowsTheToneInItsFirstSecondOnly) {
  const QString file = MakeMediaFile(
      QStringLiteral("vl-tone-silence.mp4"),
      {"-f", "lavfi", "-i", "color=c=blue:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
       "aevalsrc=0.5*sin(2*PI*440*t)*lt(t\\,1):s=48000:d=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
  ASSERT_FALSE(file.isEmpty());
  TVlRig r;
  TVideoLayerTrack* t = r.Add(1000, 3000, 0, 0, 2000, 2000);  // x 190 .. 390
  t->VideoFileName = file;
  t->WavePaintData->FileName = file;
  r.V().ColorTrackWaveNormal = 0xFF112233;
  ASSERT_TRUE(VlPumpUntil([&] { return t->WavePaintData->EqualsTrack(t) && t->WavePaintData->WaveDataPos > 0; }));
  r.C->Resize();
  const TBitmap32& b = r.Paint();
  const TRect R = r.Bar(t);
  auto waveIn = [&](int32_t X1, int32_t X2) {
    int n = 0;
    for (int x = X1; x < X2; ++x)
      for (int y = R.Bottom - 30; y < R.Bottom - 3; ++y) n += b.Pixel(x, y) == 0xFF112233u;
    return n;
  };
  EXPECT_GT(waveIn(200, 280), 200);  // the tone
  EXPECT_EQ(waveIn(300, 385), 0);    // the silence
}

// ---- Drop marker and failing drops ----

TEST(TimeLineVideoLane, TheDropMarkerFollowsTheDragWindowOrFillsTheLane) {
  TVlRig r;
  r.C->TimeLineBlock->UseMagneticLayers = false;
  r.C->TimeLineBlock->UseMagneticTracks = false;
  TVideoLayerTrack* l = r.Add(5000, 6000, 0);
  TBitmap32 marker;
  marker.SetSize(4, 48);
  marker.Clear(0xFFFF0000);
  r.V().SeparatorMoveDrawer.SetBitmapCenter(&marker);
  r.V().SeparatorMoveDrawer.ResizeBitmaps(87, 12, 12);  // as the block does
  // A drag of the lane's own bar: the separator's picture as it is (87 high), centred on the 71
  // pixels under the drag window's top.
  const TRect R = r.Bar(l);
  const QPoint p(R.Left + 20, R.Top + 10);
  r.Press(p);
  r.Move(p + QPoint(-60, 0));
  r.Move(p + QPoint(-120, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->isVisible());
  const QPoint corner = r.C->mapFromGlobal(form->pos());
  const TBitmap32& b = r.Paint();
  const int32_t y = corner.y() + (71 - 87) / 2;
  EXPECT_EQ(b.Pixel(corner.x(), y + 1), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(corner.x(), y + 85), 0xFFFF0000u);
  EXPECT_NE(b.Pixel(corner.x(), y - 2), 0xFFFF0000u);
  EXPECT_NE(b.Pixel(corner.x(), y + 89), 0xFFFF0000u);
  r.Release(p + QPoint(-120, 0));
  // Something dragged in from another control: only when the host says the selection is video, as
  // a marker over the whole lane.
  TTimeLineBlock& block = *r.C->TimeLineBlock;
  const int32_t x = 300;
  const int32_t mid = r.V().Top + r.V().Height() / 2;
  block.MovingMode = mmFrameFromComponent;
  block.MovingPos = TPoint(x, mid);
  r.C->FLastMouseMove = TPoint(x, mid);
  struct Case {
    int Host;  // 0 none, 1 no, 2 yes
    bool Want;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& k : cases) {
    r.C->SelectedSlidesIsVideo = nullptr;
    if (k.Host) r.C->SelectedSlidesIsVideo = [&] { return k.Host == 2; };
    r.Paint();
    EXPECT_EQ(r.Buffer.Pixel(x, mid) == 0xFFFF0000u, k.Want) << k.Host;
    EXPECT_EQ(r.Buffer.Pixel(x, r.V().Top + 2) == 0xFFFF0000u, k.Want) << k.Host;
  }
  block.MovingMode = mmNone;
}

TEST(TimeLineVideoLane, AFailingDropLeavesTheListAsItWas) {
  TVlRig r;
  r.Add(0, 2000, 0);
  TVideoLayerTrack* l = r.Add(5000, 6000, 1);
  r.Add(3000, 4000, 1);
  r.List().OnInvalidateComponent = [](TObject*) { throw std::runtime_error("host failed"); };
  const TVlState before = r.State();
  const TRect R = r.Bar(l);
  const QPoint p(R.Left + 20, R.Top + 10);
  r.Drag(p, {QPoint(p.x() - 300, p.y() - 80)});
  EXPECT_EQ(r.State(), before);
  EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
  EXPECT_FALSE(r.V().IsMoving);
  r.List().OnInvalidateComponent = nullptr;
}
