// The main window's handling of the timeline's edit gestures on the generator's small project, in
// the real window offscreen with the lanes linked: each gesture sent as mouse input to the control
// leaves one undo step of its lane's kind whose undo and redo give the projects before and after;
// the same gesture put back leaves none; a gesture whose closing never comes or fails leaves the
// history unlocked; the cursor follows the control's own pointer position; the linked lanes follow
// clip trims.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/NumberEdits.h"
#include "foundation/Consts.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The generated project, saved once for every test of the program.
const QString& TlcProjectFile() {
  static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("timeline-change/"),
                                                  TProjectShape::Small(), QStringLiteral("small.prjnsp"));
  return File;
}

// Which lane a gesture starts on.
enum TLane { lnSlides, lnOverlay, lnVideo, lnMusic, lnVoice };

// The window with the project open in timeline mode, every lane linked.
struct TTlcWindow {
  std::unique_ptr<TMainForm> W;

  TTlcWindow() {
    ProgramClosing = false;
    W = std::make_unique<TMainForm>();
    W->resize(1400, 1000);
    W->show();
    // Every lane in view without scrolling.
    W->TimeLineEx->setMinimumHeight(460);
    OpenSharedProject(*W, TlcProjectFile());
    C().SetMode(tlmTimeLine);
    C().SetLaneLinks(true, true, true, true);
    C().TimeLineBlock->SetScale(40);
    // Bars follow the pointer alone, without snapping to the borders near it.
    C().TimeLineBlock->UseMagneticLayers = false;
    C().Resize();
    QApplication::processEvents();
    // The overlay document as the window writes it back after a layer edit.
    W->SaveTemplateToString();
    W->HistoryManager->Clear();
  }
  ~TTlcWindow() {
    W->FormClose();
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& C() const { return *W->TimeLineEx; }
  TTimeLineBlock& B() const { return *C().TimeLineBlock; }
  THistorySPManager& H() const { return *W->HistoryManager; }

  void Mouse(QEvent::Type Type, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    const Qt::MouseButtons held =
        Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C().mapToGlobal(P)), Qt::LeftButton, held, Mods);
    QApplication::sendEvent(&C(), &e);
  }
  // Press at From, move in steps to To and, when Back, to From again, then release there.
  void Drag(QPoint From, QPoint To, bool Back = false, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, From, Mods);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) Mouse(QEvent::MouseMove, From + (To - From) * i / steps, Mods);
    if (Back)
      for (int i = steps - 1; i >= 0; --i) Mouse(QEvent::MouseMove, From + (To - From) * i / steps, Mods);
    Mouse(QEvent::MouseButtonRelease, Back ? From : To, Mods);
    QApplication::processEvents();
  }

  // The first client point of the lane whose hit test satisfies Want; (-1, -1) when none.
  template <class Lane, class Hit>
  QPoint Find(const Lane& L, const std::function<bool(const Hit&)>& Want) const {
    const int top = std::max(L.Top, B().LayerTime->Height());
    const int bottom = std::min(L.Top + L.Height(), C().height());
    for (int y = top; y < bottom; ++y)
      for (int x = 92; x < C().width() - 20; ++x)
        if (Want(L.HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
    return QPoint(-1, -1);
  }
  QPoint FindSlide(const std::function<bool(const THitTestInfoSlide&)>& Want) const {
    return Find<TTimeLineLayerSlides, THitTestInfoSlide>(*B().LayerSlides, Want);
  }
  QPoint FindLayer(TLane Lane, const std::function<bool(const THitTestInfoLayer&)>& Want) const {
    const TTimeLineLayerLayers& L = Lane == lnVideo ? *B().LayerVideoLayers : *B().LayerLayers;
    return Find<TTimeLineLayerLayers, THitTestInfoLayer>(L, Want);
  }
  QPoint FindTrack(TLane Lane, const std::function<bool(const THitTestInfoTrack&)>& Want) const {
    const TTimeLineLayerTracks& L = Lane == lnVoice ? *B().LayerRecords : *B().LayerMusic;
    return Find<TTimeLineLayerTracks, THitTestInfoTrack>(L, Want);
  }
};

// One gesture of the table: where it starts, how far it goes, and the kind of step it leaves.
struct TTlcGesture {
  const char* Name;
  std::function<QPoint(TTlcWindow&)> Start;
  QPoint Offset;
  THistorySPRecordType Kind;
  // Whether dragging out and back to the start gives the same times again (the trims of clips and
  // layers follow the pointer through their magnets and re-sort at a drop, so for them the press and
  // release in place is the gesture that changes nothing).
  bool OutAndBack = false;
};

std::vector<TTlcGesture> TlcGestures() {
  using S = THitTestInfoSlide;
  using L = THitTestInfoLayer;
  using T = THitTestInfoTrack;
  const auto slide = [](std::function<bool(const S&)> Want) {
    return [Want](TTlcWindow& R) { return R.FindSlide(Want); };
  };
  const auto layer = [](TLane Lane, std::function<bool(const L&)> Want) {
    return [Lane, Want](TTlcWindow& R) { return R.FindLayer(Lane, Want); };
  };
  const auto track = [](std::function<bool(const T&)> Want) {
    return [Want](TTlcWindow& R) { return R.FindTrack(lnMusic, Want); };
  };
  return {
      {"envelope point of a clip",
       slide([](const S& h) { return h.IsSoundMarker && h.SlideIndex == 0 && h.SoundMarkerIndex == 1; }),
       QPoint(0, 8), hssrtOnlyFrameTrack, true},
      {"music track right trim", track([](const T& h) { return h.IsRigthCut && h.TrackIndex == 0; }), QPoint(-30, 0),
       hssrtOnlyTracks, true},
      {"music track move", track([](const T& h) { return h.IsTrack && h.TrackIndex == 0; }), QPoint(60, 0),
       hssrtOnlyTracks, true},
      {"overlay layer move", layer(lnOverlay, [](const L& h) { return h.IsLayer && !h.IsLeftCut && !h.IsRigthCut; }),
       QPoint(40, 0), hssrtOnlyLayers},
      {"overlay layer right trim", layer(lnOverlay, [](const L& h) { return h.IsRigthCut; }), QPoint(-20, 0),
       hssrtOnlyLayers},
      {"video layer right trim", layer(lnVideo, [](const L& h) { return h.IsRigthCut; }), QPoint(-20, 0),
       hssrtOnlyLayers},
      {"clip right edge inward", slide([](const S& h) { return h.IsSeparatorRight && h.SlideIndex == 0; }),
       QPoint(-15, 0), thssrtStandard},
      {"clip right edge outward", slide([](const S& h) { return h.IsSeparatorRight && h.SlideIndex == 0; }),
       QPoint(15, 0), thssrtStandard},
      {"clip left edge inward", slide([](const S& h) { return h.IsSeparatorLeft && h.SlideIndex == 1; }),
       QPoint(15, 0), thssrtStandard},
      {"clip left edge outward", slide([](const S& h) { return h.IsSeparatorLeft && h.SlideIndex == 3; }),
       QPoint(-15, 0), thssrtStandard},
  };
}

// The project's model with the canvas layers' "Transparent" mark and the video layers' current time
// taken out of its overlay document: the layer-visibility pass sets them for the cursor's time and
// the window writes them with the document, so they follow the cursor rather than the edit.
QStringList TlcModel(const TProjectSplicer& P) {
  QStringList M = ProjectModel(P);
  static const QRegularExpression CurrentTime(QStringLiteral(" VideoCurrentTime=\"[0-9]*\""));
  for (QString& L : M) {
    L.remove(QStringLiteral(" Transparent=\"1\""));
    L.remove(CurrentTime);
  }
  return M;
}
::testing::AssertionResult TlcSame(const TProjectSplicer& P, const QStringList& Expected) {
  const QStringList M = TlcModel(P);
  if (M == Expected) return ::testing::AssertionSuccess();
  for (qsizetype i = 0; i < std::min(M.size(), Expected.size()); ++i)
    if (M[i] != Expected[i])
      return ::testing::AssertionFailure() << "line " << i << ": got \"" << M[i].left(400).toStdString()
                                           << "\", expected \"" << Expected[i].left(400).toStdString() << "\"";
  return ::testing::AssertionFailure() << M.size() << " lines, expected " << Expected.size();
}

// The kind of the step the last AddRecord left.
int TlcLastKind(const THistorySPManager& H) { return int(H.LastRecordType()); }

// The history is open for the next edit.
::testing::AssertionResult TlcHistoryOpen(const TMainForm& W) {
  if (W.HistoryManager->Locked()) return ::testing::AssertionFailure() << "the history is locked";
  if (W.FEditRunsOpen != 0) return ::testing::AssertionFailure() << "edit runs open: " << W.FEditRunsOpen;
  if (W.EditBracketOpen()) return ::testing::AssertionFailure() << "a bracket is open";
  return ::testing::AssertionSuccess();
}

// After an edit from the project A: the history open, exactly one new step of Kind, the project
// changed, undo gives A and redo the project after the edit.
void TlcExpectOneStep(TTlcWindow& R, const QStringList& A, THistorySPRecordType Kind) {
  EXPECT_TRUE(TlcHistoryOpen(*R.W));
  ASSERT_EQ(R.H().Count(), 1);
  EXPECT_EQ(TlcLastKind(R.H()), int(Kind));
  const QStringList B = TlcModel(*R.W->Editor);
  EXPECT_NE(A, B);
  R.H().Undo();
  EXPECT_TRUE(TlcSame(*R.W->Editor, A)) << "undo";
  R.H().Redo();
  EXPECT_TRUE(TlcSame(*R.W->Editor, B)) << "redo";
}

// One edit through the clip lane's events: clip 0's right cut 300 ms earlier, or later when the
// clip is short already. It must add one step.
void TlcTrimByEvents(TTlcWindow& R) {
  TFrame* F = R.C().FrameList().GetFrame(0);
  F->FOldCutLeft = F->CutLeft();
  F->FOldCutRight = F->CutRight();
  R.C().OnBeginChangeFrame(&R.C(), 0);
  F->SetCutRight(F->CutRight() + (F->CutRight() - F->CutLeft() > 1000 ? -300 : 300));
  R.C().OnEndChangeFrame(&R.C(), 0);
}

class MainTimeLineChange : public ::testing::Test {
protected:
  void SetUp() override {
    if (TlcProjectFile().isEmpty()) GTEST_SKIP() << "the ffmpeg tool made no media";
  }
};

}  // namespace

// Every gesture: one step of its lane's kind whose undo gives the project before and redo the one
// after; the same gesture put back where it started leaves the history as it was.
TEST_F(MainTimeLineChange, EachGestureIsOneUndoStepAndPutBackIsNone) {
  TWatchdog Watchdog;
  for (const TTlcGesture& G : TlcGestures()) {
    SCOPED_TRACE(G.Name);
    TTlcWindow R;
    const QPoint From = G.Start(R);
    ASSERT_NE(From, QPoint(-1, -1)) << "no place to start";
    const QStringList A = TlcModel(*R.W->Editor);

    R.Drag(From, From);
    if (G.OutAndBack) R.Drag(From, From + G.Offset, true);
    EXPECT_TRUE(TlcHistoryOpen(*R.W));
    EXPECT_EQ(R.H().Count(), 0) << "put back";
    EXPECT_TRUE(TlcSame(*R.W->Editor, A));

    R.Drag(From, From + G.Offset);
    TlcExpectOneStep(R, A, G.Kind);
  }
}

// Typed lengths through the control's inline editor: a transition's length in the clip lane and a
// clip's duration in the storyboard, each one whole-project step; the same value again none.
TEST_F(MainTimeLineChange, TypedLengthsAreOneStepAndTheSameValueNone) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    bool Storyboard;
    int64_t Delta;
  };
  TTlcWindow R;
  for (const TCase& K : {TCase{"transition length", false, -200}, TCase{"clip duration", true, -700},
                         TCase{"the same transition", false, 0}, TCase{"the same duration", true, 0}}) {
    SCOPED_TRACE(K.Name);
    R.H().Clear();
    R.C().SetMode(K.Storyboard ? tlmStoryBoard : tlmTimeLine);
    R.C().Resize();
    R.C().Paint();
    const QStringList A = TlcModel(*R.W->Editor);
    TFrame* F = R.C().FrameList().GetFrame(0);
    if (K.Storyboard) {
      ASSERT_FALSE(R.C().CurrentFrames.empty());
      R.C().ShowFrameEditor(R.C().CurrentFrames.front(), false);
      R.C().Editor->SetValue(F->Duration() + K.Delta);
    } else {
      R.B().LayerSlides->EditorIndexSlide = 0;
      R.C().ShowTransitionEditor(0, TRect(100, 100, 160, 120));
      R.C().Editor->SetValue(F->EffectDuration() + K.Delta);
    }
    R.C().ApplyEditor();
    EXPECT_TRUE(TlcHistoryOpen(*R.W));
    if (K.Delta == 0) {
      EXPECT_EQ(R.H().Count(), 0);
      continue;
    }
    TlcExpectOneStep(R, A, thssrtStandard);
  }
}

// Clip moves by the clip lane's drop events (the drag window of a real drag is a top-level window
// the offscreen platform does not place): towards the end and back, lanes linked and not. One step
// each; undo and redo give the projects before and after; unlinked layers stay where they were.
TEST_F(MainTimeLineChange, ClipMovesAreOneStepWithAndWithoutLinks) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    int32_t From, To;
    bool Linked;
  };
  TTlcWindow R;
  for (const TCase& K : {TCase{"to the end, linked", 0, 2, true}, TCase{"to the start, linked", 3, 1, true},
                         TCase{"to the end, unlinked", 1, 3, false}, TCase{"to the start, unlinked", 2, 0, false}}) {
    SCOPED_TRACE(K.Name);
    R.H().Clear();
    R.C().SetLaneLinks(K.Linked, K.Linked, K.Linked, K.Linked);
    TlayersList& Layers = R.C().LayerLayers();
    std::vector<std::pair<int64_t, int64_t>> Spans;
    for (int32_t i = 0; i < Layers.Count(); ++i) Spans.emplace_back(Layers.GetLayer(i)->CutBegin, Layers.GetLayer(i)->CutEnd);
    const QStringList A = TlcModel(*R.W->Editor);
    const TVideoItem* Moved = R.C().FrameList().GetFrame(K.From)->DataPointer;
    R.C().OnStartMoveFrames(&R.C());
    R.C().OnBeforeMoveFrames(&R.C(), K.To);
    R.C().SelectFrame(K.From, false, false);
    R.C().MoveSelection(K.From, K.To);
    R.C().OnMoveFrames(&R.C(), K.To, true);
    EXPECT_EQ(R.C().FrameList().GetFrame(K.To)->DataPointer, Moved);
    EXPECT_FALSE(R.W->FMoveTimeLineElements);
    if (!K.Linked) {
      for (int32_t i = 0; i < Layers.Count(); ++i) {
        EXPECT_EQ(std::make_pair(Layers.GetLayer(i)->CutBegin, Layers.GetLayer(i)->CutEnd), Spans[size_t(i)]) << i;
      }
    }
    TlcExpectOneStep(R, A, thssrtStandard);
  }
}

// A bracket of each kind whose closing fails or never comes: the history ends unlocked with the
// snapshot kept, and the next edit takes exactly one step.
TEST_F(MainTimeLineChange, ABracketLeftOpenNeverLocksTheHistory) {
  TWatchdog Watchdog;
  struct TKind {
    const char* Name;
    std::function<void(TTimeLineEx&)> Open, Close;
  };
  const std::vector<TKind> Kinds = {
      {"clip envelope", [](TTimeLineEx& C) { C.OnBeforeChangeFrameTrack(&C); },
       [](TTimeLineEx& C) { C.OnChangeSlideTrack(&C); }},
      {"tracks", [](TTimeLineEx& C) { C.OnBeforeChangeTracks(&C); }, [](TTimeLineEx& C) { C.OnChangeTracks(&C); }},
      {"layers", [](TTimeLineEx& C) { C.OnBeforeChangeLayers(&C); },
       [](TTimeLineEx& C) { C.OnChangeLayers(C.TimeLineBlock->LayerLayers.get()); }},
      {"clip trim", [](TTimeLineEx& C) { C.OnBeginChangeFrame(&C, 0); },
       [](TTimeLineEx& C) { C.OnEndChangeFrame(&C, 0); }},
      {"clip move", [](TTimeLineEx& C) { C.OnBeforeMoveFrames(&C, 1); },
       [](TTimeLineEx& C) { C.OnMoveFrames(&C, 1, true); }},
  };
  enum TEnd { enThrows, enMissing, enFocusLost, enHandlerFails };
  TTlcWindow R;
  QLineEdit* Other = new QLineEdit(R.W.get());
  Other->show();
  R.W->activateWindow();
  QApplication::setActiveWindow(R.W.get());
  for (const TKind& K : Kinds)
    for (TEnd E : {enThrows, enMissing, enFocusLost, enHandlerFails}) {
      SCOPED_TRACE(std::string(K.Name) + " / " + std::to_string(int(E)));
      R.H().Clear();
      const QPoint Empty(R.C().width() - 30, R.C().height() - 30);
      switch (E) {
        case enThrows:
          R.W->OnTimeLineChangeStep = [] { throw std::runtime_error("injected"); };
          K.Open(R.C());
          K.Close(R.C());
          R.W->OnTimeLineChangeStep = nullptr;
          break;
        case enMissing:
          // The mouse release closes what its closing event left open.
          K.Open(R.C());
          R.W->CloseOpenEditBracket();
          break;
        case enFocusLost:
          R.Mouse(QEvent::MouseButtonPress, Empty);
          K.Open(R.C());
          R.C().setFocus();
          Other->setFocus();
          QApplication::processEvents();
          break;
        case enHandlerFails: {
          R.C().OnMouseMove = [](TObject*, TShiftState, int32_t, int32_t) { throw std::runtime_error("injected"); };
          R.Mouse(QEvent::MouseButtonPress, Empty);
          K.Open(R.C());
          R.Mouse(QEvent::MouseMove, Empty + QPoint(-5, 0));
          R.C().OnMouseMove = nullptr;
          break;
        }
      }
      EXPECT_TRUE(TlcHistoryOpen(*R.W));
      EXPECT_FALSE(R.C().IsMouseDown());
      EXPECT_EQ(R.W->LayerVisibilityPauses(), 0) << "a press's pause ends with its gesture";
      const int32_t Count = R.H().Count();
      EXPECT_LE(Count, 1);
      TlcTrimByEvents(R);
      EXPECT_TRUE(TlcHistoryOpen(*R.W));
      EXPECT_EQ(R.H().Count(), Count + 1) << "the next edit";
    }
}

// An opening while a bracket is open closes the first (its snapshot kept); a closing with none open
// leaves the history alone.
TEST_F(MainTimeLineChange, BracketsOpenAndCloseInPairsOnly) {
  TWatchdog Watchdog;
  TTlcWindow R;
  R.C().OnBeforeChangeTracks(&R.C());
  R.C().OnBeforeChangeLayers(&R.C());
  EXPECT_EQ(R.W->FEditRunsOpen, 1);
  EXPECT_EQ(R.H().Count(), 2);
  R.C().OnChangeLayers(R.C().TimeLineBlock->LayerLayers.get());
  EXPECT_TRUE(TlcHistoryOpen(*R.W));
  const int32_t Count = R.H().Count();
  R.C().OnChangeTracks(&R.C());
  R.C().OnEndChangeFrame(&R.C(), 0);
  R.C().OnChangeSlideTrack(&R.C());
  EXPECT_EQ(R.H().Count(), Count);
  EXPECT_TRUE(TlcHistoryOpen(*R.W));
  // Undo does nothing while a bracket is open.
  R.C().OnBeginChangeFrame(&R.C(), 0);
  EXPECT_TRUE(R.H().Locked());
  R.C().OnEndChangeFrame(&R.C(), 0);
  EXPECT_TRUE(TlcHistoryOpen(*R.W));
}

// After a track drag the cursor stands at the time under the pointer inside the control, wherever
// the window is on the screen.
TEST_F(MainTimeLineChange, TheCursorFollowsTheControlsPointerNotTheScreens) {
  TWatchdog Watchdog;
  TTlcWindow R;
  R.W->move(300, 200);
  QApplication::processEvents();
  const QPoint From = R.FindTrack(lnMusic, [](const THitTestInfoTrack& h) { return h.IsTrack && h.TrackIndex == 0; });
  ASSERT_NE(From, QPoint(-1, -1));
  const QPoint To(400, From.y());
  R.Drag(From, To);
  EXPECT_EQ(R.C().TimePosition(), R.B().GetTimeFromMousePos(400, To.y()));
}

// The linked lanes after clip trims: the overlay, video-layer and music items over the removed
// part go, the later ones move by the trim, the earlier ones stay; lanes unlinked stay as they were.
TEST_F(MainTimeLineChange, LinkedLanesFollowClipTrims) {
  TWatchdog Watchdog;
  struct TSpan {
    int64_t Begin, End;
    bool operator==(const TSpan&) const = default;
  };
  struct TCase {
    const char* Name;
    int32_t Clip;
    int32_t CutRightDelta;  // ms, on the frame
    bool Linked;
  };
  for (const TCase& K : {TCase{"right edge 600 ms inward, linked", 0, -600, true},
                         TCase{"right edge 400 ms outward, linked", 1, 400, true},
                         TCase{"right edge 600 ms inward, unlinked", 0, -600, false}}) {
    SCOPED_TRACE(K.Name);
    TTlcWindow R;
    R.C().SetLaneLinks(K.Linked, K.Linked, K.Linked, K.Linked);
    TFrame* F = R.C().FrameList().GetFrame(K.Clip);
    const TVideoItem& I = *F->DataPointer;
    const bool last = K.Clip == R.C().FrameList().Count() - 1;
    const int64_t End = I.time_offset_us / 1000 + int64_t(double(I.CutDuration()) / I.UpdateVideo.SpeedVideo);
    // The removed interval [From, To) and the shift of what follows.
    const int64_t Shift = K.CutRightDelta;
    const int64_t From = Shift < 0 ? End + Shift : End - I.Transition.Duration / 2;
    const int64_t To = Shift < 0 ? End - (last ? 0 : I.Transition.Duration / 2) : From;
    // Outward: the items from From on move by the trim. Inward: the removed interval is cut out of
    // the items across it, those starting inside it go, the later ones move by the trim.
    const auto Expected = [&](TSpan S) -> std::optional<TSpan> {
      if (!K.Linked) return S;
      if (Shift > 0) return S.Begin >= From ? TSpan{S.Begin + Shift, S.End + Shift} : S;
      if (S.Begin < From) return TSpan{S.Begin, S.End - std::max<int64_t>(0, std::min(S.End, To) - From)};
      if (S.Begin < To) return std::nullopt;
      return TSpan{S.Begin + Shift, S.End + Shift};
    };
    std::vector<TSpan> Overlay, Video;
    for (int32_t i = 0; i < R.C().LayerLayers().Count(); ++i)
      Overlay.push_back({R.C().LayerLayers().GetLayer(i)->CutBegin, R.C().LayerLayers().GetLayer(i)->CutEnd});
    for (int32_t i = 0; i < R.C().LayerVideoLayers().Count(); ++i)
      Video.push_back({R.C().LayerVideoLayers().GetLayer(i)->CutBegin, R.C().LayerVideoLayers().GetLayer(i)->CutEnd});
    F->FOldCutLeft = F->CutLeft();
    F->FOldCutRight = F->CutRight();
    R.C().OnBeginChangeFrame(&R.C(), K.Clip);
    F->SetCutRight(F->CutRight() + K.CutRightDelta);
    R.C().OnEndChangeFrame(&R.C(), K.Clip);
    EXPECT_TRUE(TlcHistoryOpen(*R.W));
    EXPECT_EQ(R.H().Count(), 1);
    const auto Check = [&](TlayersList& List, const std::vector<TSpan>& Before) {
      std::vector<TSpan> Want, Got;
      for (const TSpan& S : Before)
        if (auto E = Expected(S)) Want.push_back(*E);
      for (int32_t i = 0; i < List.Count(); ++i) Got.push_back({List.GetLayer(i)->CutBegin, List.GetLayer(i)->CutEnd});
      const auto Less = [](const TSpan& a, const TSpan& b) { return a.Begin != b.Begin ? a.Begin < b.Begin : a.End < b.End; };
      std::sort(Want.begin(), Want.end(), Less);
      std::sort(Got.begin(), Got.end(), Less);
      EXPECT_EQ(Got.size(), Want.size());
      for (size_t i = 0; i < std::min(Got.size(), Want.size()); ++i)
        EXPECT_TRUE(Got[i] == Want[i]) << i << ": " << Got[i].Begin << ".." << Got[i].End << " want "
                                       << Want[i].Begin << ".." << Want[i].End;
    };
    {
      SCOPED_TRACE("overlay");
      Check(R.C().LayerLayers(), Overlay);
    }
    {
      SCOPED_TRACE("video layers");
      Check(R.C().LayerVideoLayers(), Video);
    }
  }
}





// A storyboard picture that comes in after the idle window wrote the clips' records makes its clip's
// record stale; the idle window writes it again, so that the next command's record need not.
TEST_F(MainTimeLineChange, APictureThatComesInIsWrittenForTheHistoryWhileTheWindowIsIdle) {
  TWatchdog Watchdog;
  TTlcWindow R;
  const auto Idle = [] { return ThumbnailPicturesSettled(); };
  // Every clip known, whatever came in while the window opened the project.
  ASSERT_TRUE(WaitFor(Idle));
  ASSERT_EQ(R.H().PrepareClipRecords(1e9), 0);
  TFrame* F = R.C().FrameList().GetFrame(0);
  ASSERT_TRUE(F && F->Bitmap32);
  const uint64_t Before = F->Bitmap32->ContentGeneration();
  ThumbnailQueuePush(0);
  ASSERT_TRUE(WaitFor([&] { return Idle() && F->Bitmap32->ContentGeneration() != Before; }));
  EXPECT_TRUE(WaitFor([&] { return R.H().PrepareClipRecords(0) == 0; }))
      << "the clip whose picture came in is not known to the history";
}

// The history keeps a clip's record while its frame and its edit mark stay the same, for the
// commands that say they keep to that: after each of them (every gesture of the clip lane, typed
// lengths, a move, a split, a delete) no kept record differs from its clip written afresh.
TEST_F(MainTimeLineChange, CommandsThatKeepClipRecordsChangeClipsOnlyWhereTheHistorySees) {
  TWatchdog Watchdog;
  // The records of every clip known before the command, as the idle window writes them.
  const auto Known = [](TTlcWindow& R) {
    R.H().Clear();
    ASSERT_EQ(R.H().PrepareClipRecords(1e9), 0);
  };
  const auto Fresh = [](TTlcWindow& R) { EXPECT_TRUE(R.H().StaleKnownClips().empty()); };
  for (const TTlcGesture& G : TlcGestures()) {
    if (G.Kind != thssrtStandard) continue;
    SCOPED_TRACE(G.Name);
    TTlcWindow R;
    const QPoint From = G.Start(R);
    ASSERT_NE(From, QPoint(-1, -1)) << "no place to start";
    Known(R);
    R.Drag(From, From + G.Offset);
    ASSERT_GE(R.H().Count(), 1);
    ASSERT_NE(R.H().GetItem(R.H().Count() - 1)->Parts, nullptr) << "the gesture's record was written whole";
    Fresh(R);
  }
  TTlcWindow R;
  {
    SCOPED_TRACE("typed transition length");
    Known(R);
    R.B().LayerSlides->EditorIndexSlide = 0;
    R.C().ShowTransitionEditor(0, TRect(100, 100, 160, 120));
    R.C().Editor->SetValue(R.C().FrameList().GetFrame(0)->EffectDuration() - 200);
    R.C().ApplyEditor();
    Fresh(R);
  }
  {
    SCOPED_TRACE("move");
    Known(R);
    R.C().OnStartMoveFrames(&R.C());
    R.C().OnBeforeMoveFrames(&R.C(), 2);
    R.C().SelectFrame(0, false, false);
    R.C().MoveSelection(0, 2);
    R.C().OnMoveFrames(&R.C(), 2, true);
    Fresh(R);
  }
  {
    SCOPED_TRACE("split");
    Known(R);
    const int32_t Before = R.C().FrameList().Count();
    R.C().DeselectAll(-1);
    R.C().SelectFrame(0, true, true);
    R.W->InitTimesOffset();
    const TVideoItem* V = R.C().FrameList().GetFrame(0)->DataPointer;
    R.C().SetTimePosition(V->time_offset_us / 1000 + V->CutDuration() / 2);
    R.W->SetProgressBarPosition(R.C().TimePosition());
    R.W->SpeedButtonToolsDivideClick();
    EXPECT_EQ(R.C().FrameList().Count(), Before + 1);
    Fresh(R);
  }
  {
    SCOPED_TRACE("delete");
    Known(R);
    const int32_t Before = R.C().FrameList().Count();
    R.C().DeselectAll(-1);
    R.C().SelectFrame(1, true, true);
    R.W->TimeLineDeleteSelectedFrames();
    EXPECT_EQ(R.C().FrameList().Count(), Before - 1);
    Fresh(R);
  }
  for (const bool Move : {true, false}) {
    // A volume point moved, or one added, on a clip's sound strip: the clip's record is not kept.
    SCOPED_TRACE(Move ? "volume point moved" : "volume point added");
    Known(R);
    TFrame* F = nullptr;
    for (int32_t i = 0; i < R.C().FrameList().Count() && !F; ++i)
      if (TFrame* G = R.C().FrameList().GetFrame(i); G->VolumeMapControl && G->VolumeMapControl->Count() > 0) F = G;
    ASSERT_NE(F, nullptr) << "no clip with a volume envelope";
    TVolumePoint P = F->VolumeMapControl->GetPoint(0);
    P.Volume = P.Volume > 50 ? 20 : 80;
    if (Move)
      F->VolumeMapControl->SetPoint(0, P);
    else
      F->VolumeMapControl->AddPoint({P.Time + 1, P.Volume}, true);
    Fresh(R);
  }
}

// A clip dragged to another place with the mouse, on the clip lane and on the storyboard: the moved
// clip is the selected and current one afterwards, at its new place; an undo puts it back and it stays
// the selected one there, and a redo selects it at its new place again.
TEST_F(MainTimeLineChange, AMovedClipStaysSelected) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    TTimeLineMode Mode;
    int32_t From, Over;  // the clip pressed and the one it is released over
    int32_t To;          // where it goes
  };
  const TCase Cases[] = {
      {"timeline, to the end", tlmTimeLine, 0, 2, 2},
      {"storyboard, to the end", tlmStoryBoard, 0, 1, 1},
      {"storyboard, to the start", tlmStoryBoard, 1, 0, 0},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TTlcWindow R;
    R.C().SetMode(K.Mode);
    R.C().Resize();
    R.C().Paint();
    QApplication::processEvents();
    TFrameList& Frames = R.C().FrameList();
    // A point of a clip's picture on the lane or the board, its width times Along from the left.
    const auto Inside = [&](int32_t Index, double Along) {
      TRect Box;
      if (K.Mode == tlmTimeLine) {
        for (const TSlideDrawInfo& e : R.B().LayerSlides->SlidesVisible())
          if (e.Index == Index) Box = e.Rect;
      } else {
        for (const TFrameImageInfo& e : R.C().CurrentFrames)
          if (e.Index == Index) Box = e.FrameRect;
      }
      if (Box.IsEmpty()) return QPoint(-1, -1);
      return QPoint(Box.Left + int(Along * (Box.Right - Box.Left)), (Box.Top + Box.Bottom) / 2);
    };
    const QPoint From = Inside(K.From, 0.5), To = Inside(K.Over, K.To > K.From ? 0.9 : 0.1);
    ASSERT_NE(From, QPoint(-1, -1));
    ASSERT_NE(To, QPoint(-1, -1));
    const TVideoItem* Moved = Frames.GetFrame(K.From)->DataPointer;
    R.Drag(From, To);
    ASSERT_EQ(Frames.GetFrame(K.To)->DataPointer, Moved) << "the clip moved";
    const auto ExpectSelected = [&](int32_t Index, const char* When) {
      SCOPED_TRACE(When);
      // The preview's seek to the clip and its report of the clip it shows are over.
      ASSERT_TRUE(WaitFor([&] { return !R.W->FFPlayers->Seeking(true) && !R.W->FFPlayers->TimerSeekEnabled(); }));
      QCoreApplication::processEvents();
      EXPECT_EQ(R.C().FrameIndex(), Index);
      EXPECT_EQ(Frames.GetFrame(Index)->DataPointer, Moved);
      for (int32_t i = 0; i < Frames.Count(); ++i) EXPECT_EQ(Frames.GetFrame(i)->Select(), i == Index) << "clip " << i;
    };
    ExpectSelected(K.To, "moved");
    ASSERT_EQ(R.H().Count(), 1);
    R.H().Undo();
    ExpectSelected(K.From, "undone");
    R.H().Redo();
    ExpectSelected(K.To, "redone");
  }
}
