#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "platform/widgets/Shape.h"
#include "support/MediaFixtures.h"
#include "program/MainOverlaySupport.h"

namespace {

// ---- Placement over the player ----

struct TPlacedWindow : TOverlayWindow {
  TPlacedWindow() {
    B.AddPhoto(PreviewPicture(QStringLiteral("placed.png"), 160, 90, 0xFF204060u), TPoint(1600, 900));
    B.Board.SetFrameIndex(0);
  }
  void Relayout(int32_t W, int32_t H) {
    Main.PanelPLX->resize(W, H);
    Main.PlxProjectViewRealign();
  }
  // The window's frame size, the canvas, the player set's frame size and the page format agree.
  void ExpectAgree(int32_t W, int32_t H) {
    EXPECT_EQ(Main.FrameWidth(), W);
    EXPECT_EQ(Main.FrameHeight(), H);
    EXPECT_EQ(Main.PlxProjectView->width(), W);
    EXPECT_EQ(Main.PlxProjectView->height(), H);
    EXPECT_FLOAT_EQ(View()->Format()->Size().X, float(W));
    EXPECT_FLOAT_EQ(View()->Format()->Size().Y, float(H));
    if (Main.FFPlayers) {
      EXPECT_EQ(Main.FFPlayers->FrameWidth(), W);
      EXPECT_EQ(Main.FFPlayers->FrameHeight(), H);
    }
  }
};

TEST(MainOverlayPlacement, RelayoutSizesFrameCanvasPlayersAndPage) {
  TPlacedWindow W;
  std::unique_ptr<TPlayers> Players = PreviewPlayers(W.B);
  // The window's layer-visibility worker reads the players: it ends before they are swapped.
  W.Main.StopVisibleLayerWorker();
  W.Main.FFPlayers = Players.get();
  W.B.Project.SetRatio(16, 9);
  W.Relayout(1000, 500);
  EXPECT_EQ(W.Main.PlxProjectView->x(), 56);
  W.ExpectAgree(888, 500);
  W.Relayout(600, 500);
  EXPECT_EQ(W.Main.PlxProjectView->y(), 81);
  W.ExpectAgree(600, 338);
  // The preview was not playing: it is not held, and the frame is sought again at the new size.
  EXPECT_EQ(Players->Tag(), 0);
  EXPECT_TRUE(Players->ForcedSeek);
  EXPECT_FALSE(W.Main.fPlxUpdating);
  // The ratio query: the project's ratio, else the fallback size, else 16:9.
  EXPECT_DOUBLE_EQ(W.Main.GetAspect(), 16.0 / 9.0);
  W.B.Project.SetRatio(0, 0);
  EXPECT_DOUBLE_EQ(W.Main.GetAspect(), 16.0 / 9.0);
  W.Main.SetVideoWidth(4);
  W.Main.SetVideoHeigth(3);
  EXPECT_DOUBLE_EQ(W.Main.GetAspect(), 4.0 / 3.0);
  W.Main.FFPlayers = nullptr;
}

TEST(MainOverlayPlacement, AZeroSizedPanelChangesNothing) {
  TPlacedWindow W;
  W.B.Project.SetRatio(16, 9);
  TPlxLayerText* T = W.AddText(1, QStringLiteral("kept"), TFloatRect(80, 40, 400, 200));
  TPlxLayerPicture* P = W.AddPicture(2, PreviewPicture(QStringLiteral("kept.png"), 64, 48, 0xFF00FF00u));
  W.AddTrack(false, 10, {T, P});
  W.Relayout(800, 450);
  W.ExpectAgree(800, 450);
  const TFloatRect TextAt = T->Location(), PictureAt = P->Location();
  W.Relayout(0, 0);
  W.ExpectAgree(800, 450);
  W.Relayout(800, 450);
  W.ExpectAgree(800, 450);
  EXPECT_EQ(T->Location(), TextAt);
  EXPECT_EQ(P->Location(), PictureAt);
}

TEST(MainOverlayPlacement, PanelResizeRestartsTheRealignTimer) {
  TPlacedWindow W;
  W.Main.TimerPlxProjectViewRealign->SetEnabled(false);
  W.Main.PanelPLX->resize(640, 360);
  W.Main.PanelPLXResize();
  EXPECT_TRUE(W.Main.TimerPlxProjectViewRealign->Enabled());
  W.Main.TimerPlxProjectViewRealignTimer();
  EXPECT_FALSE(W.Main.TimerPlxProjectViewRealign->Enabled());
  EXPECT_EQ(W.Main.FrameWidth(), W.Main.PlxProjectView->width());
}

// ---- The pages' controls ----

TEST(MainOverlayControls, AppliedToTheNamedControlsPresent) {
  TOverlayWindow W;
  QWidget Side;
  QWidget Options(&Side);
  QWidget TextOptions(&Options);
  TextOptions.setObjectName(QStringLiteral("PanelTextOptions"));
  QPlainTextEdit Memo(&Side);
  Memo.setObjectName(QStringLiteral("MemoText"));
  Memo.setPlainText(QStringLiteral("old"));
  QComboBox Fonts(&Side);
  Fonts.setObjectName(QStringLiteral("ComboBoxFonts"));
  QCheckBox Shadow(&Side);
  Shadow.setObjectName(QStringLiteral("CheckBoxTextShadow"));
  Shadow.setChecked(true);
  int Clicks = 0;
  QObject::connect(&Shadow, &QCheckBox::toggled, [&] { ++Clicks; });
  TShape Solid(&Side);
  Solid.setObjectName(QStringLiteral("ShapeTextSolid"));
  Solid.Brush().SetColor(0x0000FF);
  W.Main.SidePanel = &Side;
  W.Main.PanelContainerOptions = &Options;

  // A picture layer selected: the text controls off, the memo emptied, the check box cleared without
  // its handler, the colour grey. Controls the tree lacks are skipped.
  TPlxLayerPicture* P = W.AddPicture(1, PreviewPicture(QStringLiteral("ctl.png"), 32, 32, 0xFFFF0000u));
  W.View()->SelectLayer(P, false);
  W.Main.UpdateLayerComponents();
  EXPECT_FALSE(Memo.isEnabled());
  EXPECT_TRUE(Memo.toPlainText().isEmpty());
  EXPECT_FALSE(Fonts.isEnabled());
  EXPECT_FALSE(Shadow.isChecked());
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Solid.Brush().Color(), TColor(0x808080));
  EXPECT_FALSE(W.Main.FUpdatingLayerComponents);

  // A text layer: the controls on again.
  TPlxLayerText* T = W.AddText(2, QStringLiteral("t"));
  W.View()->SelectLayer(T, false);
  W.Main.UpdateLayerComponents();
  EXPECT_TRUE(Memo.isEnabled());
  EXPECT_TRUE(Fonts.isEnabled());

  // Neither the layers page nor the options container: nothing runs.
  Options.hide();
  W.View()->SelectLayer(P, false);
  W.Main.UpdateLayerComponents();
  EXPECT_TRUE(Memo.isEnabled());
  W.Main.SidePanel = nullptr;
  W.Main.PanelContainerOptions = nullptr;
}

// ---- Previews ----

TEST(MainOverlayPreviews, PictureAndVideoPreviewSizes) {
  TOverlayWindow W;
  // A portrait picture 10 wide and 1000 high: 1 x 34.
  TPlxLayerPicture* Tall =
      W.AddPicture(1, PreviewPicture(QStringLiteral("tall.png"), 10, 1000, 0xFF0000FFu), false, TFloatRect(0, 0, 10, 1000));
  TLayerTrack* TallTrack = W.AddTrack(false, 10, {Tall});
  TBitmap32 Frame(800, 450);
  W.View()->Paint(&Frame, pf_Bitmap);
  W.Main.UppadePreviewLayer(Tall, TallTrack);
  ASSERT_TRUE(TallTrack->BitmapPreview);
  EXPECT_EQ(TallTrack->BitmapPreview->Width(), 1);
  EXPECT_EQ(TallTrack->BitmapPreview->Height(), 34);
  EXPECT_EQ(TallTrack->BitmapPreview->MasterAlpha(), 180);
  // A wide one: within 28 x 28.
  TPlxLayerPicture* Wide =
      W.AddPicture(2, PreviewPicture(QStringLiteral("wide.png"), 200, 100, 0xFF0000FFu), false, TFloatRect(0, 0, 200, 100));
  TLayerTrack* WideTrack = W.AddTrack(false, 11, {Wide});
  W.View()->Paint(&Frame, pf_Bitmap);
  W.Main.UppadePreviewLayer(Wide, WideTrack);
  EXPECT_EQ(WideTrack->BitmapPreview->Width(), 28);
  EXPECT_EQ(WideTrack->BitmapPreview->Height(), 14);

  // A video picture on an overlay track: no track fields and no new frame, but its preview is built
  // when asked; -90 turns like 270.
  auto MakeVideo = [&](int64_t ID, int32_t Angle) {
    TPlxLayerPicture* V = W.AddPicture(ID, MediaFixture(QStringLiteral("gray.mp4")), true);
    TBitmap32 F(40, 20);
    F.Clear(0xFF000000u);
    F.SetPixel(0, 0, 0xFFFF0000u);
    V->Image()->VideoFrameChange(F);
    V->Image()->MetaAngle = Angle;
    return V;
  };
  TPlxLayerPicture* Minus = MakeVideo(3, -90);
  TPlxLayerPicture* Plus = MakeVideo(4, 270);
  TLayerTrack* MinusTrack = W.AddTrack(false, 12, {Minus});
  TLayerTrack* PlusTrack = W.AddTrack(false, 13, {Plus});
  W.Main.UpdateVideoLayers(W.B.Board.LayerLayers(), 0, true);
  ASSERT_TRUE(MinusTrack->BitmapPreview && PlusTrack->BitmapPreview);
  EXPECT_EQ(MinusTrack->BitmapPreview->Height(), 34);
  EXPECT_EQ(MinusTrack->BitmapPreview->Width(), 17);
  EXPECT_EQ(MinusTrack->BitmapPreview->ToImage(), PlusTrack->BitmapPreview->ToImage());
  EXPECT_EQ(Minus->Image()->Bitmap()->Width(), 40);  // no frame decoded on an overlay track

  // Zero sizes: an empty frame gives an empty preview, a layer without a width divides nothing.
  TPlxLayerPicture* Blank = W.AddPicture(5, MediaFixture(QStringLiteral("gray.mp4")), true, TFloatRect(0, 0, 0, 0));
  Blank->Image()->VideoFrameChange(TBitmap32());
  TLayerTrack* BlankTrack = W.AddTrack(false, 14, {Blank});
  W.Main.UpdateVideoLayers(W.B.Board.LayerLayers(), 0, true);
  ASSERT_TRUE(BlankTrack->BitmapPreview);
  EXPECT_TRUE(BlankTrack->BitmapPreview->Empty());
  W.Main.UppadePreviewLayer(Blank, BlankTrack);
}

TEST(MainOverlayPreviews, VideoTracksTakeTheirLayersState) {
  TOverlayWindow W;
  TPlxLayerPicture* V = W.AddPicture(1, MediaFixture(QStringLiteral("gray.mp4")), true);
  V->Image()->SetVideoDuration(2000000);
  V->Image()->SetVideoCutBgn(1000000);
  V->Image()->SetVideoCutEnd(1800000);
  auto* Track = static_cast<TVideoLayerTrack*>(W.AddTrack(true, 10, {V}));
  W.Main.UpdateVideoLayers();
  EXPECT_EQ(Track->VideoFileName, V->Image()->FileName());
  EXPECT_EQ(Track->VideoMaxDuration, 2000000);
  EXPECT_EQ(Track->VideoCutBgn, 1000000);
  EXPECT_EQ(Track->VideoCutEnd, 1800000);
  EXPECT_EQ(Track->AudioStreamCount, 1);
  EXPECT_EQ(V->Image()->VideoCurrentTime(), 1000000);
  ASSERT_FALSE(V->Image()->Bitmap()->Empty());
  EXPECT_EQ(GrayFrameNumber(V->Image()->Bitmap()->ToImage()), 25);
  // The track's own preview from the first frame of the used part.
  W.Main.UppadePreviewVideoLayer(V, Track);
  ASSERT_TRUE(Track->BitmapPreview);
  EXPECT_EQ(Track->BitmapPreview->Height(), 34);
}

// After an undo or redo the video tracks keep the previews they were read back with: their layers
// hold the frame at the playhead, not the one a preview shows. A picture track's preview is made
// again from its layer, and a load (true) makes the video tracks' previews again too.
TEST(MainOverlayPreviews, AnUndoLeavesTheVideoTracksPreviewsAsReadBack) {
  TOverlayWindow W;
  TPlxLayerPicture* V = W.AddPicture(1, MediaFixture(QStringLiteral("gray.mp4")), true);
  V->Image()->SetVideoDuration(2000000);
  V->Image()->SetVideoCutEnd(2000000);
  TPlxLayerPicture* P = W.AddPicture(2, PreviewPicture(QStringLiteral("undo-preview.png"), 64, 48, 0xFF3080C0u));
  auto* VideoTrack = static_cast<TVideoLayerTrack*>(W.AddTrack(true, 10, {V}));
  TLayerTrack* PictureTrack = W.AddTrack(false, 11, {P});
  W.Main.UpdateVideoLayers();
  ASSERT_FALSE(V->Image()->Bitmap()->Empty());
  // The preview as the lane's text gave it back: not the frame the layer holds.
  TBitmap32 Stored(20, 12);
  Stored.Clear(0xFF10E010u);
  VideoTrack->BitmapPreview->Assign(Stored);
  PictureTrack->BitmapPreview->SetSize(0, 0);
  const auto Same = [](const TBitmap32& A, const TBitmap32& B) { return A.ToImage() == B.ToImage(); };
  // An edit that moves the video track, undone: the track comes back as the record holds it.
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  THistorySPManager H;
  H.SetSPContainer(&W.B.Project);
  H.SetOwnerForm(&W.Main);
  H.AddRecord(thssrtStandard);
  H.Lock();
  VideoTrack->CutBegin += 100;
  VideoTrack->CutEnd += 100;
  H.Unlock();
  H.Undo();
  ASSERT_EQ(W.B.Board.LayerVideoLayers().Count(), 1);
  VideoTrack = static_cast<TVideoLayerTrack*>(W.B.Board.LayerVideoLayers().GetLayer(0));
  EXPECT_EQ(VideoTrack->CutBegin, 0);
  EXPECT_TRUE(Same(*VideoTrack->BitmapPreview, Stored));
  PictureTrack = W.B.Board.LayerLayers().GetLayer(0);
  PictureTrack->BitmapPreview->SetSize(0, 0);
  W.Main.InitTimeLineLayersPreview(false);
  EXPECT_TRUE(Same(*VideoTrack->BitmapPreview, Stored));
  EXPECT_FALSE(PictureTrack->BitmapPreview->Empty());
  W.Main.InitTimeLineLayersPreview(true);
  EXPECT_FALSE(Same(*VideoTrack->BitmapPreview, Stored));
  EXPECT_FALSE(VideoTrack->BitmapPreview->Empty());
}

}  // namespace
