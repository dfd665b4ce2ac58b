// The wizards' file records: editing the list, clamping a crop, turning records into clips and the
// thumbnails of video records, on media made at test time.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <functional>

#include "engine/effects/EffectsManager.h"
#include "engine/project/SplicerClass.h"
#include "engine/wizards/WizardFileItems.h"
#include "foundation/UtilsPicture.h"
#include "platform/raster/Bitmap32.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// A list of Count records named "0", "1", ...
TWizardFileItems NamedItems(int32_t Count) {
  TWizardFileItems Items;
  for (int32_t i = 0; i < Count; ++i) Items[size_t(AddWizardFileItem(Items))].FileName = QString::number(i);
  return Items;
}

QString Names(const TWizardFileItems& Items) {
  QStringList L;
  for (const TWizardFileItem& I : Items) L << (I.FileName.isEmpty() ? QStringLiteral("-") : I.FileName);
  return L.join(QLatin1Char(' '));
}

// A picture file of the given kind and colour.
QString WizardPicture(const QString& Name, int32_t W, int32_t H, QRgb Colour, const char* Format = "png") {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Colour);
  const QString File = MakeTestDir(QStringLiteral("wizpic")) + Name;
  EXPECT_TRUE(WriteTestFile(File, EncodedPicture(I, Format)));
  return File;
}

TWizardFileItem VideoRecord(const QString& File) {
  TWizardFileItem Item;
  InitWizardFileItem(Item);
  Item.FileName = File;
  Item.IsVideoFile = true;
  return Item;
}

}  // namespace

TEST(WizardFileItems, DefaultsAndResettingTheCrop) {
  TWizardFileItem Item;
  Item.FileName = QStringLiteral("x");
  Item.IsVideoFile = true;
  Item.Duration = 5;
  Item.Volume = 3;
  Item.RotateAngle = 90;
  Item.CropInfo.FApply = true;
  Item.CropInfo.W = 10;
  Item.MetaInfo.AngleRotate = 90;
  TWizardFileItem Crop = Item;
  ResetWizardItemCrop(Crop);
  EXPECT_EQ(Crop.RotateAngle, 0);
  EXPECT_EQ(Crop.CropInfo, TCropInfo());
  // Only the crop part goes.
  EXPECT_EQ(Crop.Duration, 5);
  EXPECT_EQ(Crop.MetaInfo.AngleRotate, 90);
  InitWizardFileItem(Item);
  EXPECT_FALSE(Item.IsVideoFile);
  EXPECT_TRUE(Item.FileName.isEmpty());
  EXPECT_EQ(Item.Duration, 0);
  EXPECT_EQ(Item.Volume, 100);
  EXPECT_EQ(Item.RotateAngle, 0);
  EXPECT_EQ(Item.MetaInfo.AngleRotate, 0);
  EXPECT_EQ(Item.CropInfo, TCropInfo());
}

TEST(WizardFileItems, EditingTheList) {
  struct TRow {
    const char* Name;
    std::function<bool(TWizardFileItems&)> Edit;
    bool Result;
    const char* After;
  };
  const std::vector<TRow> Rows = {
      {"insert at -1 appends", [](TWizardFileItems& I) { return InsertWizardFileItem(I, -1) == 5; }, true, "0 1 2 3 4 -"},
      {"insert at the length appends", [](TWizardFileItems& I) { return InsertWizardFileItem(I, 5) == 5; }, true,
       "0 1 2 3 4 -"},
      {"insert at 0", [](TWizardFileItems& I) { return InsertWizardFileItem(I, 0) == 0; }, true, "- 0 1 2 3 4"},
      {"insert at 2", [](TWizardFileItems& I) { return InsertWizardFileItem(I, 2) == 2; }, true, "0 1 - 2 3 4"},
      {"delete 0", [](TWizardFileItems& I) { return DeleteWizardFileItem(I, 0); }, true, "1 2 3 4"},
      {"delete the last", [](TWizardFileItems& I) { return DeleteWizardFileItem(I, 4); }, true, "0 1 2 3"},
      {"delete outside", [](TWizardFileItems& I) { return DeleteWizardFileItem(I, 5); }, false, "0 1 2 3 4"},
      {"delete -1", [](TWizardFileItems& I) { return DeleteWizardFileItem(I, -1); }, false, "0 1 2 3 4"},
      {"move 3 to 9 goes to the end", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 3, 9); }, true,
       "0 1 2 4 3"},
      {"move 7 to 0 is refused", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 7, 0); }, false, "0 1 2 3 4"},
      {"move left neighbour", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 2, 1); }, true, "0 2 1 3 4"},
      {"move right neighbour", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 2, 3); }, true, "0 1 3 2 4"},
      {"move 4 to 0", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 4, 0); }, true, "4 0 1 2 3"},
      {"move 0 to the last", [](TWizardFileItems& I) { return MoveWizardFileItem(I, 0, 4); }, true, "1 2 3 4 0"},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TWizardFileItems Items = NamedItems(5);
    EXPECT_EQ(R.Edit(Items), R.Result);
    EXPECT_EQ(Names(Items), QString::fromLatin1(R.After));
  }
  // A record moved keeps everything it holds; an inserted one has the defaults.
  TWizardFileItems Items = NamedItems(3);
  Items[0].Duration = 1234;
  Items[0].IsVideoMute = true;
  ASSERT_TRUE(MoveWizardFileItem(Items, 0, 2));
  EXPECT_EQ(Items[2].Duration, 1234);
  EXPECT_TRUE(Items[2].IsVideoMute);
  EXPECT_EQ(Items[InsertWizardFileItem(Items, 1)].Volume, 100);
}

TEST(WizardFileItems, ClampingACropToTheFrame) {
  struct TRow {
    int32_t X, Y, W, H;
    int32_t FrameW, FrameH;
    int32_t WantX, WantY, WantW, WantH;
  };
  const std::vector<TRow> Rows = {
      {0, 0, 0, 0, 1920, 1080, 0, 0, 1920, 1080},           // no rectangle: the whole frame
      {100, 0, 1820, 1080, 1920, 1080, 99, 0, 1820, 1080},  // X at w - W steps back by one
      {50, 40, 1000, 500, 1920, 1080, 50, 40, 1000, 500},   // inside: unchanged
      {-5, -7, 100, 100, 1920, 1080, 0, 0, 100, 100},       // negative corners to 0
      {5, 5, 1919, 1079, 1920, 1080, 0, 0, 1919, 1079},     // the largest rectangle short of the frame
      {5, 5, 1920, 1080, 1920, 1080, 0, 0, 1920, 1080},     // the whole frame: X and Y to 0
      {5, 5, 5000, -3, 320, 240, 0, 0, 320, 240},           // too wide, too low
      {300, 230, 30, 20, 320, 240, 289, 219, 30, 20},       // past the far edges
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(testing::Message() << R.X << "," << R.Y << " " << R.W << "x" << R.H);
    TCropInfo C;
    C.FApply = true;
    C.ProportionsIndex = 3;
    C.X = R.X;
    C.Y = R.Y;
    C.W = R.W;
    C.H = R.H;
    ClampWizardCrop(C, R.FrameW, R.FrameH);
    EXPECT_EQ(C.X, R.WantX);
    EXPECT_EQ(C.Y, R.WantY);
    EXPECT_EQ(C.W, R.WantW);
    EXPECT_EQ(C.H, R.WantH);
    EXPECT_TRUE(C.FApply);
    EXPECT_EQ(C.ProportionsIndex, 3);
  }
}

TEST(WizardFileItems, RecordsBecomeClips) {
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Video.isEmpty());
  const QString Photo = WizardPicture(QStringLiteral("photo.png"), 400, 300, qRgb(200, 30, 30));
  TVideoEffectsManager Effects;

  // A video: its cut, mute, turn and crop.
  TWizardFileItem V = VideoRecord(Video);
  V.CutBegin = 400;
  V.Duration = 1200;
  V.IsVideoMute = true;
  V.Volume = 20;
  V.RotateAngle = 90;
  V.CropInfo.FApply = true;
  V.CropInfo.SrcSize = TPoint(320, 240);
  V.CropInfo.X = 100;
  V.CropInfo.W = 220;
  V.CropInfo.H = 0;
  std::unique_ptr<TVideoItemFile> Clip = WizardFileItemToVideoItem(V, Effects);
  ASSERT_NE(Clip, nullptr);
  EXPECT_EQ(Clip->CutBegin, 400);
  EXPECT_EQ(Clip->CutEnd, 1600);
  EXPECT_TRUE(Clip->Mute);
  EXPECT_EQ(Clip->Volume, 128);  // the record's volume is not the clip's
  EXPECT_EQ(Clip->GetAngleRotate(), 90);
  EXPECT_EQ(Effects.AngleRotate(), 90);
  EXPECT_TRUE(Clip->CropInfo.FApply);
  EXPECT_EQ(Clip->CropInfo.X, 99);
  EXPECT_EQ(Clip->CropInfo.W, 220);
  EXPECT_EQ(Clip->CropInfo.H, 240);

  // Unturned and without effects the clip keeps the chain it was made with.
  TWizardFileItem Plain = VideoRecord(Video);
  Plain.Duration = 2000;
  Clip = WizardFileItemToVideoItem(Plain, Effects);
  ASSERT_NE(Clip, nullptr);
  EXPECT_EQ(Clip->EffectsData, TVideoItemFile().EffectsData);
  EXPECT_EQ(Effects.AngleRotate(), 0);
  EXPECT_FALSE(Clip->Mute);

  // A photo: its file, time, size, turn and crop.
  TWizardFileItem P;
  InitWizardFileItem(P);
  P.FileName = Photo;
  P.Duration = 7000;
  P.RotateAngle = 270;
  P.CropInfo.FApply = true;
  P.CropInfo.X = 390;
  P.CropInfo.W = 20;
  P.CropInfo.H = 300;
  std::unique_ptr<TVideoItemPhoto> Pic = WizardFileItemToPhotoItem(P, Effects);
  ASSERT_NE(Pic, nullptr);
  EXPECT_EQ(Pic->PhotoFile, Photo);
  EXPECT_EQ(Pic->Duration, 7000);
  EXPECT_EQ(Pic->PhotoSize, TPoint(400, 300));
  EXPECT_EQ(Pic->OrigSize, TPoint(400, 300));
  EXPECT_EQ(Pic->GetAngleRotate(), -90);
  EXPECT_EQ(Pic->CropInfo.X, 379);
  EXPECT_EQ(Pic->CropInfo.H, 300);

  // Crossed kinds, a missing picture, a file that is no picture and a video that does not open.
  TWizardFileItem Missing = P;
  Missing.FileName = MakeTestDir(QStringLiteral("gone")) + QStringLiteral("gone.png");
  const QString Text = MakeTestDir(QStringLiteral("text")) + QStringLiteral("text.jpg");
  ASSERT_TRUE(WriteTestFile(Text, "this is no picture"));
  TWizardFileItem NoPicture = P;
  NoPicture.FileName = Text;
  TWizardFileItem NoVideo = VideoRecord(MakeTestDir(QStringLiteral("gone")) + QStringLiteral("gone.mp4"));
  EXPECT_EQ(WizardFileItemToPhotoItem(V, Effects), nullptr);
  EXPECT_EQ(WizardFileItemToVideoItem(P, Effects), nullptr);
  EXPECT_EQ(WizardFileItemToPhotoItem(Missing, Effects), nullptr);
  EXPECT_EQ(WizardFileItemToPhotoItem(NoPicture, Effects), nullptr);
  EXPECT_EQ(WizardFileItemToVideoItem(NoVideo, Effects), nullptr);

  // A video shorter than 20 ms keeps no crop.
  const QString Short = MakeMediaFile(QStringLiteral("wizard-10ms.mp4"),
                                      {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=100:d=0.01", "-frames:v", "1",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(Short.isEmpty());
  TWizardFileItem S = VideoRecord(Short);
  S.CropInfo = V.CropInfo;
  Clip = WizardFileItemToVideoItem(S, Effects);
  ASSERT_NE(Clip, nullptr);
  ASSERT_LT(Clip->FileDuration() / 1000, 20);
  EXPECT_EQ(Clip->CropInfo, TVideoItemFile().CropInfo);
  EXPECT_FALSE(Clip->CropInfo.FApply);
}

TEST(WizardFileItems, PictureSizesAsTheyLoad) {
  const QString Wide = WizardPicture(QStringLiteral("wide.jpg"), 640, 360, qRgb(10, 200, 10), "jpeg");
  QImage Img(640, 360, QImage::Format_RGB32);
  Img.fill(qRgb(10, 10, 200));
  const QString Turned = MakeTestDir(QStringLiteral("exif")) + QStringLiteral("turned.jpg");
  ASSERT_TRUE(WriteTestFile(Turned, JpegWithOrientation(EncodedPicture(Img, "jpeg"), 6)));
  QByteArray Whole = EncodedPicture(Img, "jpeg");
  const QString Truncated = MakeTestDir(QStringLiteral("cut")) + QStringLiteral("cut.jpg");
  ASSERT_TRUE(WriteTestFile(Truncated, Whole.left(Whole.size() / 3)));
  EXPECT_EQ(WizardPictureSize(Wide), TPoint(640, 360));
  EXPECT_EQ(WizardPictureSize(Turned), TPoint(360, 640));
  EXPECT_EQ(WizardPictureSize(QStringLiteral("/nonexistent/x.jpg")), TPoint(0, 0));
  // A truncated JPEG reads (its missing rows grey) at its declared size, as the loader gives it.
  TBitmap32 B;
  LoadPictureToBitmap32Ex(&B, Truncated, 7680, 4320, true);
  EXPECT_EQ(WizardPictureSize(Truncated), TPoint(B.Width(), B.Height()));
}

TEST(WizardFileItems, CropAndTurnOfAPicture) {
  // Left half red, right half blue; the crop takes the right half of a 200 x 100 source.
  auto Make = [](int32_t W, int32_t H) {
    auto B = std::make_unique<TBitmap32>(W, H);
    B->FillRect(0, 0, W / 2, H, 0xFFFF0000u);
    B->FillRect(W / 2, 0, W, H, 0xFF0000FFu);
    return B;
  };
  TCropInfo Right;
  Right.FApply = true;
  Right.SrcSize = TPoint(200, 100);
  Right.X = 100;
  Right.W = 100;
  Right.H = 100;
  for (int32_t Scale : {1, 2}) {
    SCOPED_TRACE(Scale);
    std::unique_ptr<TBitmap32> P = Make(200 * Scale, 100 * Scale);
    TBitmap32& B = *P;
    CropAndRotateBitmap32(B, Right, 0);
    EXPECT_EQ(B.Width(), 100 * Scale);
    EXPECT_EQ(B.Height(), 100 * Scale);
    EXPECT_EQ(B.Pixel(0, 0), 0xFF0000FFu);
  }
  struct TRow {
    int32_t Angle, W, H;
    TColor32 TopLeft;
  };
  for (const TRow& R : {TRow{0, 200, 100, 0xFFFF0000u}, TRow{90, 100, 200, 0xFFFF0000u},
                        TRow{180, 200, 100, 0xFF0000FFu}, TRow{270, 100, 200, 0xFF0000FFu},
                        TRow{-90, 200, 100, 0xFFFF0000u}, TRow{45, 200, 100, 0xFFFF0000u}}) {
    SCOPED_TRACE(R.Angle);
    std::unique_ptr<TBitmap32> P = Make(200, 100);
    TBitmap32& B = *P;
    CropAndRotateBitmap32(B, TCropInfo(), R.Angle);
    EXPECT_EQ(B.Width(), R.W);
    EXPECT_EQ(B.Height(), R.H);
    EXPECT_EQ(B.Pixel(0, 0), R.TopLeft);
  }
}

TEST(WizardFileItems, TurnsAndAspectsReadFromAVideo) {
  struct TTurn {
    int32_t Meta, Current, Want;
  };
  for (const TTurn& T : {TTurn{90, 0, 90}, TTurn{180, 0, 180}, TTurn{270, 0, 270}, TTurn{-90, 0, 270},
                         TTurn{45, 180, 180}, TTurn{0, 90, 90}}) {
    SCOPED_TRACE(T.Meta);
    EXPECT_EQ(WizardRotateFromMeta(T.Meta, T.Current), T.Want);
  }
  EXPECT_EQ(WizardDisplayAspect(720, 576, 64, 45), TPoint(16, 9));
  EXPECT_EQ(WizardDisplayAspect(320, 240, 0, 1), TPoint(4, 3));
  EXPECT_EQ(WizardDisplayAspect(320, 240, -1, 1), TPoint(4, 3));
  EXPECT_EQ(WizardDisplayAspect(1920, 1080, 1, 1), TPoint(16, 9));
  EXPECT_EQ(WizardDisplayAspect(0, 1080, 1, 1), TPoint(0, 0));
}

TEST(WizardFileItems, ThumbnailsOfVideoRecords) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Rotated = MediaFixture(QStringLiteral("rotated.mp4"));
  const QString Anamorphic = MediaFixture(QStringLiteral("sar64x45.mp4"));
  const QString Sound = MakeMediaFile(QStringLiteral("wizard-sound.mp4"),
                                      {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a", "aac"});
  ASSERT_FALSE(Gray.isEmpty() || Rotated.isEmpty() || Anamorphic.isEmpty() || Sound.isEmpty());

  // The whole file: its length is read, the middle frame (1 s, frame 25) shows.
  TWizardFileItem Whole = VideoRecord(Gray);
  std::unique_ptr<TBitmap32> T = LoadWizardVideoThumbnail(Whole, 320, 240, true);
  EXPECT_NEAR(Whole.Duration, 2000, 50);
  EXPECT_EQ(Whole.MaxDuration, Whole.Duration);
  EXPECT_EQ(T->Width(), 320);
  EXPECT_EQ(T->Height(), 240);
  EXPECT_EQ(GrayFrameNumber(T->ToImage()), int(Whole.Duration / 2 / 40));
  EXPECT_EQ(Whole.RotateAngle, 0);

  // A trimmed record keeps its cut and shows its own middle: 0.4 .. 1.2 s gives 0.8 s, frame 20.
  TWizardFileItem Cut = VideoRecord(Gray);
  Cut.CutBegin = 400;
  Cut.Duration = 800;
  T = LoadWizardVideoThumbnail(Cut, 160, 160, false);
  EXPECT_EQ(Cut.Duration, 800);
  EXPECT_EQ(Cut.MaxDuration, 0);
  EXPECT_EQ(T->Width(), 160);
  EXPECT_EQ(T->Height(), 120);
  EXPECT_EQ(GrayFrameNumber(T->ToImage()), 20);

  // The metadata's turn is read and shown (the file is to be shown a quarter turn anticlockwise).
  TWizardFileItem Turn = VideoRecord(Rotated);
  T = LoadWizardVideoThumbnail(Turn, 300, 300, true);
  EXPECT_EQ(Turn.MetaInfo.AngleRotate, 270);
  EXPECT_EQ(Turn.RotateAngle, 270);
  EXPECT_EQ(T->Width(), 225);
  EXPECT_EQ(T->Height(), 300);
  // Without reading it, the record's own turn stays.
  TWizardFileItem Kept = VideoRecord(Rotated);
  T = LoadWizardVideoThumbnail(Kept, 300, 300, false);
  EXPECT_EQ(Kept.RotateAngle, 0);
  EXPECT_EQ(Kept.MetaInfo.AngleRotate, 0);
  EXPECT_EQ(T->Width(), 300);

  // An anamorphic frame shows at its display aspect: 720 x 576 at 64:45 is 720 x 405.
  TWizardFileItem Pal = VideoRecord(Anamorphic);
  T = LoadWizardVideoThumbnail(Pal, 720, 720, false);
  EXPECT_EQ(T->Width(), 720);
  EXPECT_EQ(T->Height(), 405);

  // A crop cuts the thumbnail as the clip: the left half of the frame.
  TWizardFileItem Half = VideoRecord(Gray);
  Half.CropInfo.FApply = true;
  Half.CropInfo.SrcSize = TPoint(320, 240);
  Half.CropInfo.W = 160;
  Half.CropInfo.H = 240;
  T = LoadWizardVideoThumbnail(Half, 320, 240, false);
  EXPECT_EQ(T->Width(), 160);
  EXPECT_EQ(T->Height(), 240);

  // Nothing decoded: grey at the full size, the record as it was.
  const QString Text = MakeTestDir(QStringLiteral("novideo")) + QStringLiteral("novideo.mp4");
  ASSERT_TRUE(WriteTestFile(Text, "not a video"));
  for (const QString& File : {Sound, Text, QStringLiteral("/nonexistent/none.mp4")}) {
    SCOPED_TRACE(File.toStdString());
    TWizardFileItem None = VideoRecord(File);
    T = LoadWizardVideoThumbnail(None, 116, 90, true);
    EXPECT_EQ(T->Width(), 116);
    EXPECT_EQ(T->Height(), 90);
    EXPECT_EQ(T->Pixel(10, 10), 0xFF7F7F7Fu);
    EXPECT_EQ(T->Pixel(115, 89), 0xFF7F7F7Fu);
    EXPECT_EQ(None.Duration, 0);
  }
}
