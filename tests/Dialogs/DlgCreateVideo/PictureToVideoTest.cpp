// The slides' pre-render: names, options, the stills and the files made from them, parts of five,
// and a failed set-up that ends like a failed encode.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "support/MediaFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A picture whose left half is red and right half blue.
QString SlidePicture(const QString& Dir, const QString& Name, int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) I.setPixel(x, y, x < W / 2 ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
  const QString Path = Dir + Name;
  EXPECT_TRUE(I.save(Path, "PNG"));
  return Path;
}

TPictureToVideoSlide SlideOf(const QString& Picture) {
  TPictureToVideoSlide S;
  S.Picture = Picture;
  return S;
}

// A pre-render of lossless files at Size and 25 frames a second into Dir.
void LosslessSetUp(TPictureToVideo& P, const QString& Dir, const QString& Size) {
  InitOldOutputOptions(P.VideoOO);
  P.VideoOO.VideoCodec = QStringLiteral("ffv1");
  P.VideoOO.FrameRate = QStringLiteral("25");
  P.FrameRate = QStringLiteral("25");
  P.FrameSize = Size;
  P.TempFolder = Dir;
}

void AddSlide(TPictureToVideo& P, const TPictureToVideoSlide& S, int64_t Ms) {
  P.Slides.push_back(S);
  P.PicDurration.push_back(Ms * 1000);
  P.Durration.push_back(Ms * 1000);
}

enum class TEnd { None, Done, Failed };

TEnd RunToEnd(TPictureToVideo& P, std::vector<int32_t>* Gauges = nullptr) {
  TEnd End = TEnd::None;
  P.OnDone = [&] { End = TEnd::Done; };
  P.OnFailed = [&] { End = TEnd::Failed; };
  P.OnGauge = [&](int32_t G) {
    if (Gauges) Gauges->push_back(G);
  };
  P.Convert();
  EXPECT_TRUE(WaitFor([&] { return End != TEnd::None; }, 300));
  return End;
}

// A still's pixel by its place in the frame.
TColor32 At(const TBitmap32& B, int X, int Y) { return B.ScanLine(Y)[X]; }

int Channel(TColor32 C, int Shift) { return int((C >> Shift) & 0xFF); }

}  // namespace

TEST(PictureToVideo, CodecsNamesAndOptions) {
  struct TCodec {
    const char* Codec;
    bool Nvidia, Intel;
    const char* Used;
  };
  const TCodec Codecs[] = {{"libx264", true, true, "h264_nvenc"},  {"libx265", true, false, "h264_nvenc"},
                           {"mjpeg", true, true, "mjpeg"},         {"libx264", false, true, "h264_qsv"},
                           {"mjpeg", false, true, "mjpeg_qsv"},    {"mpeg2video", false, true, "mpeg2_qsv"},
                           {"mpeg4", false, true, "mpeg4"},        {"libx265", false, false, "libx265"}};
  for (const TCodec& C : Codecs) {
    SCOPED_TRACE(C.Codec);
    EXPECT_EQ(PictureToVideoCodec(QLatin1String(C.Codec), C.Nvidia, C.Intel), QLatin1String(C.Used));
  }

  // Three slides of one picture name in an empty folder, named while their files are still being
  // written (no file yet), then a fourth once they are there.
  const QString Dir = MakeTestDir(QStringLiteral("p2v-names"));
  QStringList Names;
  for (int i = 0; i < 3; ++i) Names << PictureToVideoFileName(Dir, QStringLiteral("/some/where/ClearTemplate.png"), Names);
  for (const QString& Name : Names) ASSERT_TRUE(WriteTestFile(Name, "made"));
  Names << PictureToVideoFileName(Dir, QStringLiteral("/some/where/ClearTemplate.png"));
  EXPECT_EQ(Names, (QStringList{Dir + QStringLiteral("ClearTemplate.png.mkv"), Dir + QStringLiteral("ClearTemplate.png1.mkv"),
                                Dir + QStringLiteral("ClearTemplate.png2.mkv"), Dir + QStringLiteral("ClearTemplate.png3.mkv")}));
  // A name longer than 250 characters is a unique one.
  const QString Long = Dir + QString(240, QLatin1Char('d')) + QLatin1Char('/');
  const QString Guid = PictureToVideoFileName(Long, QStringLiteral("ClearTemplate.png"));
  EXPECT_TRUE(Guid.startsWith(Long));
  EXPECT_EQ(Guid.size(), Long.size() + 36 + 4) << Guid.toStdString();

  EXPECT_EQ(TPictureToVideo::InputOptions(QStringLiteral("30000:1001"), 1280, 720),
            QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgr24 -r 30000/1001 -s 1280x720"));

  // The output: the export's codec (or its counterpart), the pixel format by the export's codec,
  // at least 0.1 s.
  struct TOut {
    const char* Codec;
    bool Nvidia;
    const char* Has;
    bool Yuv;
  };
  const TOut Outs[] = {{"h264", false, "h264", true}, {"libx265", true, "h264_nvenc", false}, {"libx264", true, "h264_nvenc", true}};
  for (const TOut& O : Outs) {
    SCOPED_TRACE(O.Codec);
    TPictureToVideo P;
    InitOldOutputOptions(P.VideoOO);
    P.VideoOO.VideoCodec = QLatin1String(O.Codec);
    P.VideoOO.VideoBitrate = 4000000;
    P.GPU_Nvidia = O.Nvidia;
    P.PicDurration = {50000};
    const TOutputOptions Out = P.OutputOptions(0, Dir + QStringLiteral("x.mkv"));
    EXPECT_TRUE(Out.Options.contains(QLatin1String(O.Has))) << Out.Options.toStdString();
    EXPECT_EQ(Out.Options.contains(QStringLiteral("-pix_fmt yuv420p")), O.Yuv) << Out.Options.toStdString();
    EXPECT_TRUE(Out.Options.contains(QStringLiteral("00:00:00.100"))) << Out.Options.toStdString();
    EXPECT_EQ(Out.FileName, Dir + QStringLiteral("x.mkv"));
  }
}

// A slide turned right, brighter by 30 and colour-corrected: its still shows the turn and the
// corrections once, and its video's frames are that still.
TEST(PictureToVideo, AStillCarriesItsCorrectionsOnceAndTheVideoShowsIt) {
  TWatchdog Watchdog(600);
  const QString Dir = MakeTestDir(QStringLiteral("p2v-still"));
  const QString Picture = SlidePicture(Dir, QStringLiteral("turn.png"), 160, 90);
  TPictureToVideoSlide Plain = SlideOf(Picture);
  TPictureToVideoSlide Turned = Plain;
  TVideoEffectsManager Turn;
  Turn.SetAngleRotate(90);
  Turned.EffectsData = Turn.SaveToString();
  TVlmQtEffects Q;
  Q.Saturation = 40;
  Turned.EffectsQtData = Q.SaveToString();
  Turned.Update.Brightness = 30;

  TPictureToVideoStill A, B;
  PreparePictureToVideoStill(Plain, 160, 120, TPoint(0, 0), QStringLiteral("25"), A);
  PreparePictureToVideoStill(Turned, 160, 120, TPoint(0, 0), QStringLiteral("25"), B);
  ASSERT_EQ(A.BitMap.Width(), 160);
  ASSERT_EQ(B.BitMap.Height(), 120);
  // The plain one: red left, blue right, black bars above and below.
  EXPECT_GT(Channel(At(A.BitMap, 20, 60), 16), 150);
  EXPECT_GT(Channel(At(A.BitMap, 140, 60), 0), 150);
  EXPECT_EQ(At(A.BitMap, 80, 2), 0xFF000000u);
  // Turned right: the red half on top, the blue below, bars left and right.
  EXPECT_GT(Channel(At(B.BitMap, 80, 20), 16), Channel(At(B.BitMap, 80, 20), 0));
  EXPECT_GT(Channel(At(B.BitMap, 80, 100), 0), Channel(At(B.BitMap, 80, 100), 16));
  EXPECT_EQ(At(B.BitMap, 2, 60), 0xFF000000u);
  // Brighter than the plain picture, but not twice corrected (not washed out).
  const int PlainBlue = Channel(At(A.BitMap, 140, 60), 8);
  const int TurnedBlue = Channel(At(B.BitMap, 80, 100), 8);
  EXPECT_GT(TurnedBlue, PlainBlue);
  EXPECT_LT(TurnedBlue, 200);
  EXPECT_EQ(B.Frame, nullptr);  // nothing changes with time

  TPictureToVideo P;
  LosslessSetUp(P, Dir, QStringLiteral("160x120"));
  AddSlide(P, Turned, 400);
  ASSERT_EQ(RunToEnd(P), TEnd::Done) << P.Errors.toStdString();
  ASSERT_EQ(P.ListPicVideo.size(), 1);
  const TForwardPass Frames = DecodeForward(P.ListPicVideo[0]);
  ASSERT_EQ(Frames.Pictures.size(), 10u);
  QImage Still(reinterpret_cast<const uchar*>(B.BitMap.ScanLine(0)), 160, 120, 160 * 4, QImage::Format_RGB32);
  for (const QImage& F : Frames.Pictures) EXPECT_GE(ImagePsnr(F.convertToFormat(QImage::Format_RGB32), Still), 40.0);
}

// Six slides make a part of five and a part of one; each file lasts as long as its slide (at least
// 0.1 s), in slide order; the gauge only rises, to 100.
TEST(PictureToVideo, PartsOfFiveInSlideOrder) {
  TWatchdog Watchdog(600);
  const QString Dir = MakeTestDir(QStringLiteral("p2v-parts"));
  TPictureToVideo P;
  LosslessSetUp(P, Dir, QStringLiteral("64x48"));
  const int64_t Ms[] = {200, 280, 40, 120, 200, 160};
  // The fourth slide shows the first one's picture again: in the same part, a file of its own.
  QStringList Pictures;
  for (int i = 0; i < 6; ++i)
    Pictures << (i == 3 ? Pictures[0] : SlidePicture(Dir, QStringLiteral("s%1.png").arg(i), 32, 24));
  for (int i = 0; i < 6; ++i) AddSlide(P, SlideOf(Pictures[i]), Ms[i]);
  std::vector<int32_t> Gauges;
  ASSERT_EQ(RunToEnd(P, &Gauges), TEnd::Done) << P.Errors.toStdString();
  ASSERT_EQ(P.ListPicVideo.size(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(P.ListPicVideo[i], Dir + (i == 3 ? QStringLiteral("s0.png1.mkv") : QStringLiteral("s%1.png.mkv").arg(i)));
    const size_t Want = size_t((std::max<int64_t>(Ms[i], 100) + 39) / 40);  // frames starting before the end
    EXPECT_EQ(DecodeForward(P.ListPicVideo[i]).Pictures.size(), Want);
  }
  EXPECT_EQ(P.W, 64);
  EXPECT_EQ(P.H, 48);
  ASSERT_FALSE(Gauges.empty());
  EXPECT_TRUE(std::is_sorted(Gauges.begin(), Gauges.end()));
  EXPECT_EQ(Gauges.back(), 100);
}

// A part whose set-up fails (a folder nobody can write to) ends as a failed encode: OnFailed with a
// reason, no OnDone, no file left.
TEST(PictureToVideo, AFailedSetUpEndsAsAFailedEncode) {
  TWatchdog Watchdog(300);
  const QString Dir = MakeTestDir(QStringLiteral("p2v-fail"));
  QFile Plain(Dir + QStringLiteral("plain"));
  ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
  Plain.close();
  TPictureToVideo P;
  LosslessSetUp(P, Dir + QStringLiteral("plain/tmp/"), QStringLiteral("64x48"));
  for (int i = 0; i < 2; ++i) AddSlide(P, SlideOf(SlidePicture(Dir, QStringLiteral("f%1.png").arg(i), 32, 24)), 200);
  EXPECT_EQ(RunToEnd(P), TEnd::Failed);
  EXPECT_FALSE(P.Errors.isEmpty());
  EXPECT_TRUE(P.ListPicVideo.isEmpty());
  EXPECT_EQ(QDir(Dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            (QStringList{QStringLiteral("f0.png"), QStringLiteral("f1.png"), QStringLiteral("plain")}));

  // A codec that does not exist: the same end, nothing left in the folder.
  TPictureToVideo Q;
  LosslessSetUp(Q, Dir + QStringLiteral("out/"), QStringLiteral("64x48"));
  QDir().mkpath(Dir + QStringLiteral("out"));
  Q.VideoOO.VideoCodec = QStringLiteral("no-such-codec");
  AddSlide(Q, SlideOf(SlidePicture(Dir, QStringLiteral("g.png"), 32, 24)), 200);
  EXPECT_EQ(RunToEnd(Q), TEnd::Failed);
  EXPECT_TRUE(QDir(Dir + QStringLiteral("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A slide's crop as a photo's: a crop chosen on another size is scaled; a source size of 0 reads as
// the picture's own; a crop outside the picture leaves it whole.
TEST(PictureToVideo, CropsScaleAndNeverDivideByZero) {
  const QString Dir = MakeTestDir(QStringLiteral("p2v-crop"));
  const QString Picture = SlidePicture(Dir, QStringLiteral("crop.png"), 160, 90);
  struct TCase {
    const char* Name;
    TCropInfo Crop;
    bool Red, Blue;  // what the still shows
  };
  const auto Crop = [](int SX, int SY, int X, int Y, int W, int H) {
    TCropInfo C;
    C.FApply = true;
    C.SrcSize = TPoint(SX, SY);
    C.X = X, C.Y = Y, C.W = W, C.H = H;
    return C;
  };
  const TCase Cases[] = {{"left half, chosen at twice the size", Crop(320, 180, 0, 0, 160, 180), true, false},
                         {"right half, no source size", Crop(0, 0, 80, 0, 80, 90), false, true},
                         {"outside the picture", Crop(160, 90, 400, 400, 50, 50), true, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPictureToVideoSlide S = SlideOf(Picture);
    S.Pos.CropInfo = C.Crop;
    TPictureToVideoStill Still;
    PreparePictureToVideoStill(S, 160, 120, TPoint(0, 0), QStringLiteral("25"), Still);
    bool Red = false, Blue = false;
    for (int x = 0; x < 160; x += 4) {
      const TColor32 P = At(Still.BitMap, x, 60);
      Red = Red || Channel(P, 16) > 150;
      Blue = Blue || Channel(P, 0) > 150;
    }
    EXPECT_EQ(Red, C.Red);
    EXPECT_EQ(Blue, C.Blue);
  }
}

// Stopped while it encodes (the dialog closes): no event of the run comes after.
TEST(PictureToVideo, AStopEndsTheRunWithoutAnEvent) {
  TWatchdog Watchdog(300);
  const QString Dir = MakeTestDir(QStringLiteral("p2v-stop"));
  TPictureToVideo P;
  LosslessSetUp(P, Dir, QStringLiteral("320x240"));
  for (int i = 0; i < 3; ++i) AddSlide(P, SlideOf(SlidePicture(Dir, QStringLiteral("t%1.png").arg(i), 64, 48)), 60000);
  int Events = 0;
  P.OnDone = [&] { ++Events; };
  P.OnFailed = [&] { ++Events; };
  P.Convert();
  ASSERT_TRUE(WaitFor([&] { return P.Encoder() && P.Encoder()->Working(); }, 60));
  P.StopAll();
  EXPECT_TRUE(P.Finished());
  WaitFor([] { return false; }, 0.5);
  EXPECT_EQ(Events, 0);
}
