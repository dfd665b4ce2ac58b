#include <gtest/gtest.h>

#include <QImage>

#include "RenderTestSupport.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineClasses.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class TMarginsRenderForm : public TfrmMain {
public:
  explicit TMarginsRenderForm(TProjectSplicer* P) : TfrmMain(P, nullptr) {
    ShowMessage = [](const QString&, uint32_t) {};
  }
  ~TMarginsRenderForm() override { Shutdown(); }
};

// The frames of a 64 x 48 lossless render of one portrait photo (80 x 120, orange) zooming from the
// whole picture to its middle half, with or without blurred margins.
std::vector<QImage> RenderPortraitPhoto(bool Blur, bool NoOpenGL) {
  QImage I(80, 120, QImage::Format_RGB32);
  I.fill(qRgb(240, 160, 40));
  const QString Dir = MakeTestDir(QStringLiteral("photo-margins"));
  const QString Photo = Dir + QStringLiteral("portrait.png");
  EXPECT_TRUE(I.save(Photo, "PNG"));
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  auto Item = std::make_unique<TVideoItemPhoto>();
  Item->PhotoFile = Photo;
  Item->PhotoSize = Item->OrigSize = Item->Size = TPoint(80, 120);
  Item->Duration = 400;
  Item->Transition.Duration = 0;
  Item->PanZoomInfo.Apply = true;
  Item->PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
  Item->PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  Item->PanZoomInfo.FilterMode = fmBiLine;
  Item->BlurInfo.UseBackgroundBlur = Blur;
  const int32_t Index = P.AddItem(std::move(Item), false, true, -1, false, nullptr);
  EXPECT_GE(Index, 0);
  Board.FrameList().GetFrame(Index)->SetMinEffectDuration(0);
  Board.FrameList().GetFrame(Index)->SetEffectDuration(0);

  TRenderOpenGL::SetOpenGLForbidden(NoOpenGL);
  TRecordingRenderDialog D;
  TMarginsRenderForm F(&P);
  F.Dialog = &D;
  const TRenderJobRequest R =
      LosslessRenderRequest(Dir + QStringLiteral("out-%1-%2.mkv").arg(Blur).arg(NoOpenGL), QStringLiteral("64x48"));
  const TRenderJobResult J = BuildProjectRenderJob(F, R);
  EXPECT_EQ(J.Status, TRenderJobStart::rjsStarted) << J.Message.toStdString();
  const bool Ended = J.Status == TRenderJobStart::rjsStarted && WaitForRenderEnd(F);
  RenderTestProcessEvents();
  TRenderOpenGL::SetOpenGLForbidden(false);
  EXPECT_TRUE(Ended);
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  return F.Verdict() == TRenderVerdict::rvSuccess ? DecodeForward(R.EndFileName).Pictures : std::vector<QImage>{};
}

}  // namespace

// A zoomed photo narrower than the frame keeps the margins its item asks for: blurred copies of its
// edges, or black; the picture itself lies in the middle either way.
TEST(RenderPhotoMargins, ZoomedPortraitKeepsItsBlurredOrBlackMargins) {
  TWatchdog Watchdog(240);
  for (const bool NoOpenGL : {false, true})
    for (const bool Blur : {true, false}) {
      SCOPED_TRACE(testing::Message() << "blur " << Blur << " cpu " << NoOpenGL);
      const std::vector<QImage> Frames = RenderPortraitPhoto(Blur, NoOpenGL);
      ASSERT_EQ(Frames.size(), 10u);
      for (const size_t k : {size_t(0), size_t(5), size_t(9)}) {
        SCOPED_TRACE(k);
        const QImage& I = Frames[k];
        // The picture: 32 x 48 in the middle, orange.
        EXPECT_GT(qRed(I.pixel(32, 24)), 200);
        EXPECT_GT(qGreen(I.pixel(32, 24)), 120);
        // The margins: 16 columns each side.
        for (const int X : {2, 61}) {
          const QRgb M = I.pixel(X, 24);
          if (Blur) {
            EXPECT_GT(qRed(M), 60) << X;
            EXPECT_GT(qGreen(M), 30) << X;
          } else {
            EXPECT_LT(qRed(M) + qGreen(M) + qBlue(M), 30) << X;
          }
        }
      }
    }
}
