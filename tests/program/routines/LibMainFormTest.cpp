/*
 * Checks the helper routines behind the main window on small documents built in memory: lookups by
 * ID, resizing a view's format, reading video frames, saving a layer as XML, gathering file lists
 * and caching previews. The layer tests start from a fresh one-view document, while the frame
 * tests read generated videos whose frame number can be recovered from the picture. Saved XML is
 * flattened into name=value lines, so a comparison covers both content and order. Several tests
 * carry state from one call to the next, such as a bitmap that must keep the size left by the
 * previous step, so their steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <thread>

#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "foundation/MemoryDataFileClass.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/Conversions.h"
#include "program/routines/LibMainForm.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGradient.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

namespace {

// A document for one test: an emptied view of 1600 x 900 that still has a page at index 0, which
// Page() returns. The view is freed by the destructor, so layers and pages taken from it must not
// be used after the TLibDoc leaves its scope.
struct TLibDoc {
  TPlxView* View = TPlxView::Create(nullptr);
  TLibDoc() {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(1600, 900));
  }
  ~TLibDoc() { View->Free(); }
  TPlxPage* Page() const { return dynamic_cast<TPlxPage*>(View->Pages()->Item(0)); }
};

// IDs are looked up across pages, and a track is found either by its own ID or by the ID of a
// layer it carries. An unknown ID and a null view both give nullptr.
TEST(LibMainFormLayers, FindLayersAndTracksById) {
  TLibDoc D;
  TPlxLayerText* A = TPlxLayerText::Create(D.Page());
  // Larger than 32 bits can hold: an ID cut to 32 bits anywhere on the way would become 705032704
  // and the lookup would miss.
  A->SetID(5000000000LL);
  TPlxPage* Second = TPlxPage::Create(D.View);
  TPlxLayerText* B = TPlxLayerText::Create(Second);
  B->SetID(2);
  EXPECT_EQ(FindLayerByID(D.View, 5000000000LL), A);
  EXPECT_EQ(FindLayerByID(D.View, 2), B);
  EXPECT_EQ(FindLayerByID(D.View, 3), nullptr);
  EXPECT_EQ(FindLayerByID(nullptr, 2), nullptr);

  TStoryboardModel Board;
  auto T1 = std::make_unique<TLayerTrack>(&Board.LayerLayers());
  T1->ID = 10;
  // The track stores the ID beside the layer pointer, so the lookup by number works without a real
  // layer.
  T1->AddPlxLayer(20, nullptr);
  T1->AddPlxLayer(21, nullptr);
  // Taken before the move, because T1 is null once the lane owns the track.
  TLayerTrack* Overlay = T1.get();
  Board.LayerLayers().AppendLayer(std::move(T1));
  auto T2 = std::make_unique<TVideoLayerTrack>(&Board.LayerVideoLayers());
  T2->ID = 21;
  TLayerTrack* Video = T2.get();
  Board.LayerVideoLayers().AppendLayer(std::move(T2));
  // Through the ID of an overlay track's second layer; the overlay lane is walked first.
  EXPECT_EQ(FindLayerTrackByID(&Board, 21), Overlay);
  EXPECT_EQ(FindLayerTrackByID(&Board, 10), Overlay);
  // Until here 21 named both the overlay's second layer and the video track itself. With the layer
  // renumbered to 22, the search passes the overlay lane and reaches the video track by its own
  // ID.
  Overlay->FArrPlxData[1].PlxID = 22;
  EXPECT_EQ(FindLayerTrackByID(&Board, 21), Video);
  EXPECT_EQ(FindLayerTrackByID(&Board, 99), nullptr);
}

TEST(LibMainFormLayers, FormatSizeKeepsProportions) {
  TLibDoc D;
  TPlxLayerText* T = TPlxLayerText::Create(D.Page());
  T->SetLocation(TFloatRect(100, 100, 500, 300));
  TPlxLayerPicture* Empty = TPlxLayerPicture::Create(D.Page());
  Empty->Image()->SetIsVideo(true);
  Empty->SetLocation(TFloatRect(0, 0, 0, 50));  // a layer of zero width
  // The same size: every plain layer keeps its size.
  SetViewFormatSize(D.View, TFloatPoint(1600, 900), 800, 450);
  // Layer sizes are in format units, so showing 1600 units in 800 pixels changes the view scale to
  // 0.5 and leaves the layer at 400 x 200.
  EXPECT_FLOAT_EQ(T->LocationSize().X, 400);
  EXPECT_FLOAT_EQ(T->LocationSize().Y, 200);
  EXPECT_FLOAT_EQ(D.View->ViewScale().X, 0.5f);
  // 16:9 to 4:3: the text keeps its width-to-height ratio; the layer of zero width keeps its height.
  SetViewFormatSize(D.View, TFloatPoint(1200, 900), 0, 0);
  EXPECT_FLOAT_EQ(D.View->Format()->Size().X, 1200);
  // The ratio is checked rather than the exact size: 400 / 200 = 2 must survive the change of
  // format.
  EXPECT_FLOAT_EQ(T->LocationSize().X / T->LocationSize().Y, 2.0f);
  // A width of 0 gives no usable ratio to rebuild the height from, so the height of 50 has to come
  // through unchanged.
  EXPECT_FLOAT_EQ(Empty->LocationSize().Y, 50);
  // A shown size of 0 x 0 means a scale of 1, not 0.
  EXPECT_FLOAT_EQ(D.View->ViewScale().X, 1);
}

TEST(LibMainFormLayers, FormatSizeDrawsEveryLayerAtItsNewPlace) {
  // A layer moved by the page's new size and then sized again holds the picture of a layer made at
  // that place in that format.
  const auto MakeText = [](TLibDoc& D, const TFloatRect& Where) {
    TPlxLayerText* T = TPlxLayerText::Create(D.Page());
    T->Text()->SetText(QStringLiteral("Ab"));
    T->Text()->SetFont(QStringLiteral("DejaVu Sans"));
    T->SetLocation(Where);
    return T;
  };
  TLibDoc Resized;
  TPlxLayerText* Moved = MakeText(Resized, TFloatRect(100, 100, 500, 300));
  // Changes format and scale in one call: 600 / 1200 and 450 / 900 both give the 0.5 that the
  // second document sets by hand.
  SetViewFormatSize(Resized.View, TFloatPoint(1200, 900), 600, 450);
  TLibDoc Made;
  // Format and scale are set before the layer exists, so its picture is made for them from the
  // start and can serve as the reference.
  Made.View->Format()->SetSize(TFloatPoint(1200, 900));
  Made.View->SetViewScale(TFloatPoint(0.5f, 0.5f));
  // Placed where the moved layer ended up, so the test compares the drawn pictures and does not
  // depend on how the new place is computed.
  TPlxLayerText* There = MakeText(Made, Moved->Location());
  ASSERT_NE(Moved->Buffer(), nullptr);
  ASSERT_NE(There->Buffer(), nullptr);
  // Two empty buffers would pass the pixel loop without comparing anything.
  ASSERT_FALSE(There->Buffer()->Empty());
  ASSERT_EQ(Moved->Buffer()->Width(), There->Buffer()->Width());
  ASSERT_EQ(Moved->Buffer()->Height(), There->Buffer()->Height());
  for (int32_t y = 0; y < There->Buffer()->Height(); ++y)
    for (int32_t x = 0; x < There->Buffer()->Width(); ++x)
      ASSERT_EQ(Moved->Buffer()->Pixel(x, y), There->Buffer()->Pixel(x, y)) << x << "," << y;
}

// One image, bitmap and pair of counters go through all the calls, so each step also shows what a
// call replaces and what it leaves from the step before.
TEST(LibMainFormLayers, VideoLayerFrames) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  TPlxImage* Image = TPlxImage::Create(nullptr);
  Image->SetIsVideo(true);
  TVLCropInfo NoCrop;
  TBitmap32 B;
  // Start values that differ from the expected 1 and 0, so the checks fail if the call does not
  // write them.
  int32_t Audio = 7, Rotation = 9;
  // At time 0: the first frame, whole; the image learns the video's length and size.
  LoadVideoLayerFrame(Image, Gray, 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(Audio, 1);
  EXPECT_EQ(Rotation, 0);
  ASSERT_EQ(B.Width(), 320);
  ASSERT_EQ(B.Height(), 240);
  EXPECT_EQ(GrayFrameNumber(B.ToImage()), 0);
  EXPECT_GT(Image->VideoDuration(), 1900000);
  // The image had no length of its own yet, so the cut end is set to the whole length.
  EXPECT_EQ(Image->VideoCutEnd(), Image->VideoDuration());
  EXPECT_EQ(Image->VideoSize.X, 320);
  // Later: the frame at that time.
  LoadVideoLayerFrame(Image, Gray, 1000000, NoCrop, QString(), B, Audio, Rotation);
  // Times are in microseconds and the fixture runs at 25 frames a second: 1000000 is frame 25.
  EXPECT_EQ(GrayFrameNumber(B.ToImage()), 25);
  // A crop covering its own source size leaves the frame whole; a smaller one cuts it (scaled from its
  // source size); one outside the frame leaves the bitmap as it was.
  TVLCropInfo Crop;
  Crop.FApply = true;
  // The crop is stated for a source of 640 x 480 while the frame is 320 x 240, so its numbers are
  // halved before cutting.
  Crop.SrcSize = TPoint(640, 480);
  Crop.W = 640;
  Crop.H = 480;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 320);
  // Halved, this is the rectangle at 50, 20 with a size of 100 x 50.
  Crop.X = 100;
  Crop.Y = 40;
  Crop.W = 200;
  Crop.H = 100;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 100);
  EXPECT_EQ(B.Height(), 50);
  // Halved to 2500, far right of the 320 columns. The bitmap keeps the 100 columns of the previous
  // crop.
  Crop.X = 5000;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 100);
  // Square pixels when the file states none; non-square pixels give the displayed height.
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("sar0.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 320);
  EXPECT_EQ(B.Height(), 240);
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("sar64x45.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  // The width stays as stored and the pixel shape is applied to the height alone.
  EXPECT_EQ(B.Width(), 720);
  EXPECT_EQ(B.Height(), 405);
  // The rotation as the file's information states it (a quarter turn counter-clockwise: 270).
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("rotated.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(Rotation, 270);
  Image->Free();
}

// A frame read again (a video layer made again by an undo) is the frame read before, whole or
// cropped; a file replaced under the same name is read anew.
TEST(LibMainFormLayers, AVideoLayerFrameReadAgainFollowsItsFile) {
  const QString Dir = MakeTestDir(QStringLiteral("lib-frame-again"));
  const QString File = Dir + QStringLiteral("v.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), File));
  // The source size equals the frame size, so this crop is taken one to one: exactly 100 x 50.
  const TVLCropInfo Crop{.FApply = true, .SrcSize = TPoint(320, 240), .X = 10, .Y = 20, .W = 100, .H = 50};
  for (const TVLCropInfo& C : {TVLCropInfo(), Crop}) {
    TBitmap32 First, Again;
    const TVideoLayerFrameRead A = ReadVideoLayerFrame(File, 200000, C, QString(), First);
    const TVideoLayerFrameRead B = ReadVideoLayerFrame(File, 200000, C, QString(), Again);
    ASSERT_FALSE(First.Empty());
    EXPECT_EQ(Again.ToImage(), First.ToImage());
    EXPECT_EQ(Again.Width(), C.FApply ? 100 : 320);
    // 200000 microseconds at 25 frames a second is frame 5.
    EXPECT_EQ(GrayFrameNumber(Again.ToImage()), 5);
    EXPECT_EQ(B.Duration, A.Duration);
    EXPECT_EQ(B.AudioStreamCount, A.AudioStreamCount);
    // The reported size is that of the whole video, also when the bitmap holds a crop.
    EXPECT_EQ(B.Size.X, 320);
  }
  // QFile::copy does not overwrite, so the old file has to go first. Name, time and crop then
  // match the first read above, and the new width of 720 can come only from the new content.
  ASSERT_TRUE(QFile::remove(File));
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("sar64x45.mp4")), File));
  TBitmap32 Replaced;
  EXPECT_EQ(ReadVideoLayerFrame(File, 200000, TVLCropInfo(), QString(), Replaced).Size.X, 720);
  EXPECT_EQ(Replaced.Width(), 720);
}

// A missing file, a truncated one and one without a picture must all report -1 audio streams and
// leave the bitmap as it was. Image may be null here.
TEST(LibMainFormLayers, VideoLayerFrameOfBadFiles) {
  const QString Dir = MakeTestDir(QStringLiteral("lib-bad-video"));
  QFile Gray(MediaFixture(QStringLiteral("gray.mp4")));
  ASSERT_TRUE(Gray.open(QIODevice::ReadOnly));
  QFile Cut(Dir + QStringLiteral("cut.mp4"));
  ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
  // The first 600 bytes give a file that exists and opens but holds too little to read a frame
  // from.
  Cut.write(Gray.read(600));
  Cut.close();
  struct Row {
    QString File;
  };
  const Row Rows[] = {{Dir + QStringLiteral("missing.mp4")}, {Cut.fileName()}, {MediaFixture(QStringLiteral("audio.m4a"))}};
  for (const Row& R : Rows) {
    // A size that none of the fixtures has, so a width of 7 afterwards proves that nothing was
    // drawn into it.
    TBitmap32 B(7, 5);
    int32_t Audio = 3, Rotation = 0;
    LoadVideoLayerFrame(nullptr, R.File, 0, TVLCropInfo(), QString(), B, Audio, Rotation);
    EXPECT_EQ(Audio, -1) << R.File.toStdString();
    EXPECT_EQ(B.Width(), 7) << R.File.toStdString();
  }
  // A picture that is not marked as video is left alone.
  TPlxImage* Still = TPlxImage::Create(nullptr);
  TBitmap32 B(7, 5);
  int32_t Audio = 3, Rotation = 0;
  LoadVideoLayerFrame(Still, MediaFixture(QStringLiteral("gray.mp4")), 0, TVLCropInfo(), QString(), B, Audio, Rotation);
  // 0 says that there was no video to read, unlike the -1 of a file that failed.
  EXPECT_EQ(Audio, 0);
  EXPECT_EQ(B.Width(), 7);
  Still->Free();
}

}  // namespace

namespace {

// The children of a layer text's root, each as "name=value", nested ones as "parent.name=value".
QStringList LayerXmlValues(const QString& Xml) {
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Xml);
  QStringList Out;
  // A std::function because the walk calls itself for nested elements. An element with children
  // gives no line of its own but passes its name down: Enable inside Shadow becomes
  // "Shadow/Enable=-1". Document order is kept.
  std::function<void(TElementDocXML*, const QString&)> Walk = [&](TElementDocXML* E, const QString& Prefix) {
    for (TElementDocXML* C : E->Elements()) {
      if (C->Elements().empty())
        Out << Prefix + C->Name() + QLatin1Char('=') + C->Text();
      else
        Walk(C, Prefix + C->Name() + QLatin1Char('/'));
    }
  };
  // Text without a root gives an empty list, which no expected list here matches.
  if (TElementDocXML* Root = Doc.GetRoot()) {
    Out << QStringLiteral("root=") + Root->Name();
    Walk(Root, QString());
  }
  return Out;
}

}  // namespace

// A text layer: the solid colour signed, the gradient's colours unsigned as numbers, only the fill
// mode's own elements, shadow and outline; a picture layer: its outline only with a contour effect.
TEST(LibMainFormLayers, SaveLayerToXMLWritesEachKindsValues) {
  TLibDoc D;
  TPlxLayerText* T = TPlxLayerText::Create(D.Page());
  T->Text()->SetText(QStringLiteral("Привет <b>"));
  T->Text()->SetFont(QStringLiteral("DejaVu Sans"));
  T->Text()->SetHAlign(tah_Center);
  T->Text()->SetHeight(48);
  T->Text()->SetStyle(TFontStyles(fsBold) | fsStrikeOut);
  T->Fill()->SetMode(fm_Gradient);
  T->Fill()->SetSolid(0xFF0000FFu);
  T->Fill()->Gradient()->SetColors({0xFF112233u, 0x80FFFFFFu});
  T->SetTransparent(0.25f);
  T->SetProp(true);
  T->SetLocation(TFloatRect(10, 20, 210, 120));
  // New layers bring effects of their own: the test's shadow is the only effect.
  T->Effects()->Clear(true);
  auto* Shadow = TPlxEffectShadow::Create(T->Effects());
  Shadow->SetEnable(true);
  Shadow->SetColor(0xFF204060u);
  T->Stroke()->SetEnable(true);
  T->Stroke()->SetSolid(0xFFFFFFFFu);
  T->Stroke()->SetWidth(3);
  const QString TextXml = SaveLayerToXML(T);
  const QStringList Text = LayerXmlValues(TextXml);
  // The solid colour 0xFF0000FF is written as signed 32 bits, 4278190335 - 4294967296 = -16776961,
  // while the gradient's 0xFF112233 stays unsigned as 4279312947. True is written as -1, and the
  // location becomes a corner and a size: 210 - 10 = 200 wide. Values that the test does not set
  // itself, such as the shadow's angle, are read back from the objects.
  const QStringList WantText{
      "root=LayerData", "LayerType=Text", "Text.Text=Привет <b>", "Text.Font=DejaVu Sans", "Text.HAlign=1",
      "Fill.Mode=1", "Fill.Solid=-16776961", "Transparent=0.25", "Fill.Gradient.Style=" +
      QString::number(int(T->Fill()->Gradient()->Style())), "Fill.Gradient.Colors=2",
      "Fill.Gradient.Colors_0=4279312947", "Fill.Gradient.Colors_1=2164260863", "Prop=-1", "Text.Height=" + FloatToStr(T->Text()->Height()),
      "fsBold=-1", "fsItalic=0", "fsUnderline=0", "fsStrikeOut=-1", "X=10", "Y=20", "LocationWidth=200",
      "LocationHeight=100", "Shadow/Enable=-1", "Shadow/Color=4280303712",
      "Shadow/Transparent=0", "Shadow/Smooth=0.5", "Shadow/Angle=" + FloatToStr(Shadow->Angle()),
      "Shadow/Size=" + FloatToStr(Shadow->Size()), "Stroke/Enable=-1", "Stroke/Color=4294967295",
      "Stroke/Size=" + FloatToStr(T->Stroke()->Width())};
  EXPECT_EQ(Text, WantText) << TextXml.toStdString();
  // Looks at the raw text, since the parser undoes the escaping and the list above could not show
  // it.
  EXPECT_TRUE(TextXml.contains(QStringLiteral("<Text.Text>Привет &lt;b&gt;</Text.Text>")));

  // A texture fill writes its texture's stored text and scale and no gradient.
  const QString Dir = MakeTestDir(QStringLiteral("lib-layer-xml"));
  QFile Wood(Dir + QStringLiteral("wood.png"));
  ASSERT_TRUE(Wood.open(QIODevice::WriteOnly));
  // Not a real picture: saving needs the file to exist, not to be decodable.
  Wood.write("texture bytes");
  Wood.close();
  // The gradient colours set earlier are still in the fill, so their absence below shows that the
  // mode decides what is written.
  T->Fill()->SetMode(fm_Texture);
  T->Fill()->Texture()->SetFileName(Wood.fileName());
  T->Fill()->Texture()->SetScale(2);
  const QStringList Textured = LayerXmlValues(SaveLayerToXML(T));
  // value(0) gives an empty string when the element is absent, so the next check fails instead of
  // reading past the list.
  const QString Stored = Textured.filter(QStringLiteral("Fill.Texture.FileName=")).value(0).section('=', 1);
  EXPECT_TRUE(Stored.startsWith(QStringLiteral("Data/Textures/"))) << Stored.toStdString();
  EXPECT_FALSE(ResolveTextureFile(Stored).isEmpty());
  EXPECT_TRUE(Textured.contains(QStringLiteral("Fill.Texture.Scale=2")));
  EXPECT_TRUE(Textured.filter(QStringLiteral("Fill.Gradient")).isEmpty());
  // Removes the stored texture, which lies outside this test's own directory.
  QFile::remove(ResolveTextureFile(Stored));

  TPlxLayerPicture* P = TPlxLayerPicture::Create(D.Page());
  P->SetSticker(true);
  P->SetLocation(TFloatRect(0, 0, 320, 180));
  P->Effects()->Clear(true);
  const QStringList Picture = LayerXmlValues(SaveLayerToXML(P));
  const QStringList WantPicture{"root=LayerData", "LayerType=Picture", "Sticker=-1",    "Prop=" + QString(P->Prop() ? "-1" : "0"),
                                "Transparent=0",  "X=0",               "Y=0",           "LocationWidth=320",
                                "LocationHeight=180"};
  EXPECT_EQ(Picture, WantPicture);
  auto* Contour = TPlxEffectConture::Create(P->Effects());
  // Four different widths, one for each side, so that swapped sides would show.
  Contour->SetSize(TFloatRect(1, 2, 3, 4));
  const QStringList Outlined = LayerXmlValues(SaveLayerToXML(P));
  const QStringList WantOutline{"Stroke/Enable=" + QString(Contour->Enable() ? "-1" : "0"), "Stroke/Color=4294967295",
                                "Stroke/Size.Left=1", "Stroke/Size.Top=2", "Stroke/Size.Right=3",
                                "Stroke/Size.Bottom=4"};
  // The contour's elements come after the unchanged picture values, and skipping those leaves
  // exactly the outline.
  EXPECT_EQ(Outlined.mid(WantPicture.size()), WantOutline);

  EXPECT_EQ(SaveLayerToXML(nullptr), QString());
  // A page is neither a text nor a picture layer, so the root stays empty.
  EXPECT_EQ(LayerXmlValues(SaveLayerToXML(D.Page())), QStringList{QStringLiteral("root=LayerData")});
}

// Layer pictures are listed once each without stickers; clearing empties every page.
TEST(LibMainFormLayers, CollectsPicturesAndClearsTheView) {
  TLibDoc D;
  TPlxPage* Second = TPlxPage::Create(D.View);
  const QString Dir = MakeTestDir(QStringLiteral("lib-layer-pictures"));
  auto Picture = [&](TPlxPage* Page, const QString& Name, bool Sticker) {
    TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
    L->Image()->SetFileName(Dir + Name);
    L->SetSticker(Sticker);
    return L;
  };
  Picture(D.Page(), QStringLiteral("a.png"), false);
  Picture(D.Page(), QStringLiteral("star.png"), true);
  Picture(Second, QStringLiteral("b.png"), false);
  Picture(Second, QStringLiteral("a.png"), false);
  TPlxLayerText::Create(Second);
  // A leftover entry, which must be gone afterwards: the call replaces the list instead of adding
  // to it.
  TTaggedFileList Files{{QStringLiteral("old"), 0}};
  CollectLayerImageFiles(D.View, Files);
  // Of five layers two files remain: the sticker and the text layer are passed over, and the
  // second a.png is already listed from the first page.
  ASSERT_EQ(Files.size(), 2u);
  EXPECT_EQ(Files[0].FileName, Dir + QStringLiteral("a.png"));
  EXPECT_EQ(Files[1].FileName, Dir + QStringLiteral("b.png"));
  EXPECT_EQ(Files[0].Tag, FileTagLayerPicture);
  // Clearing must also cope with a layer that is selected at that moment.
  D.View->SelectLayer(Second->Layers()->Item(0), false);
  ClearViewLayers(D.View);
  EXPECT_EQ(D.Page()->Layers()->Count(), 0);
  EXPECT_EQ(Second->Layers()->Count(), 0);
  ClearViewLayers(nullptr);
  CollectLayerImageFiles(D.View, Files);
  EXPECT_TRUE(Files.empty());
}

// Every media file of a project once, clips first in their order, then the audio lists and lanes;
// a music file used twice is listed once.
TEST(LibMainFormLayers, CollectsTheProjectsMediaFilesOnce) {
  TProjectSplicer Editor;
  TStoryboardModel Board;
  auto Video = std::make_unique<TVideoItemFile>();
  Video->VideoFile = QStringLiteral("/m/clip.mp4");
  Video->AudioList = std::make_unique<TAudioList>();
  Video->AudioList->AudioFiles.push_back(TAudioFile{});
  Video->AudioList->AudioFiles.back().FileName = QStringLiteral("/m/voice.wav");
  auto Photo = std::make_unique<TVideoItemPhoto>();
  Photo->PhotoFile = QStringLiteral("/m/photo.jpg");
  auto Again = std::make_unique<TVideoItemFile>();
  Again->VideoFile = QStringLiteral("/m/clip.mp4");
  Editor.List.push_back(std::move(Video));
  Editor.List.push_back(std::move(Photo));
  Editor.List.push_back(std::move(Again));
  if (!Editor.AudioList) Editor.AudioList = std::make_unique<TAudioList>();
  Editor.AudioList->AudioFiles.push_back(TAudioFile{});
  Editor.AudioList->AudioFiles.back().FileName = QStringLiteral("/m/song.mp3");
  // The music lane comes twice on purpose: two tracks with the same file have to give one entry.
  for (TTrackList* Lane : {&Board.LayerMusic(), &Board.LayerMusic(), &Board.LayerRecords()}) {
    auto T = std::make_unique<TMusicTrack>(Lane);
    T->FileName = Lane == &Board.LayerRecords() ? QStringLiteral("/m/rec.wav") : QStringLiteral("/m/music.mp3");
    Lane->AddTrack(std::move(T), true);
  }
  TTaggedFileList Files{{QStringLiteral("old"), 5}};
  CollectProjectMediaFiles(&Editor, &Board, &Files);
  std::vector<std::pair<QString, int32_t>> Got;
  for (const TTaggedFile& F : Files) Got.emplace_back(F.FileName, F.Tag);
  // A clip's own audio follows that clip directly, so voice.wav stands before the photo, and the
  // repeated clip.mp4 keeps its first place.
  const std::vector<std::pair<QString, int32_t>> Want{{"/m/clip.mp4", FileTagVideo},   {"/m/voice.wav", FileTagAudio},
                                                      {"/m/photo.jpg", FileTagPhoto},  {"/m/song.mp3", FileTagAudio},
                                                      {"/m/music.mp3", FileTagAudio}, {"/m/rec.wav", FileTagAudio}};
  EXPECT_EQ(Got, Want);
  CollectProjectMediaFiles(&Editor, &Board, nullptr);
}

// The caches work on the user-interface thread only and keep their entry while index and position
// stay; a video-layer preview whose player is not ready asks for a later attempt.
TEST(LibMainFormLayers, PreviewCachesRefuseWorkersAndReuseTheirEntry) {
  TProjectHostRecorder Host;
  TStoryboardModel Board;
  // Declared after the host and the board it points to, so it is destroyed before them.
  TProjectSplicer Editor(&Host);
  Editor.StoryBoard = &Board;
  Editor.NewProject();
  Board.SetFrameSize(160, 120);
  TPreviewCurFrameRec Cache;
  // Joined at once, so nothing runs in parallel: the thread differs, and that alone makes the call
  // refuse. An index of -1 means that the cache has no entry.
  std::thread([&] { GetCachedMiniPreview(Cache, &Editor, 0, 5); }).join();
  EXPECT_EQ(Cache.FIndex, -1);
  std::thread([&] { GetCachedVideoLayerPreview(Cache, &Editor, &Board, nullptr, 0, 5, {}); }).join();
  EXPECT_EQ(Cache.FIndex, -1);

  auto Photo = std::make_unique<TVideoItemPhoto>();
  TVideoItemPhoto* Added = Photo.get();
  Editor.AddItem(std::move(Photo), false, true, -1, false, nullptr);
  // The small preview is filled by hand, so the cache has a picture to take without loading a
  // photo file.
  Added->PreviewMini().SetSize(16, 9);
  Added->PreviewMini().Clear(0xFF00FF00u);
  GetCachedMiniPreview(Cache, &Editor, 0, 5);
  ASSERT_NE(Cache.FPreview, nullptr);
  EXPECT_TRUE(Cache.IsSlide);
  EXPECT_EQ(Cache.FIndex, 0);
  EXPECT_EQ(Cache.FPTS, 5);
  // The same address after the next call shows that the bitmap was kept and not built again.
  const TBitmap32* Kept = Cache.FPreview.get();
  GetCachedMiniPreview(Cache, &Editor, 0, 5);
  EXPECT_EQ(Cache.FPreview.get(), Kept);
  GetCachedMiniPreview(Cache, &Editor, 0, 6);
  EXPECT_EQ(Cache.FPTS, 6);

  // A video-layer track whose picture has a frame but no player context: a retry, an empty cache.
  auto Track = std::make_unique<TVideoLayerTrack>(&Board.LayerVideoLayers());
  TLibDoc D;
  TPlxLayerPicture* L = TPlxLayerPicture::Create(D.Page());
  L->Image()->SetIsVideo(true);
  TBitmap32 Frame;
  Frame.SetSize(8, 8);
  L->Image()->VideoFrameChange(Frame);
  Track->AddPlxLayer(1, L);
  Board.LayerVideoLayers().AppendLayer(std::move(Track));
  int32_t Retries = 0;
  // Index and position equal those of the entry left by the clip's preview, yet that picture must
  // not be kept for the layer: the cache ends empty. The callback runs inside the call, as no
  // events are processed before the count is checked.
  GetCachedVideoLayerPreview(Cache, &Editor, &Board, nullptr, 0, 6, [&] { ++Retries; });
  EXPECT_EQ(Retries, 1);
  EXPECT_EQ(Cache.FPreview, nullptr);
}
