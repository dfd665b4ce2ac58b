// Sections of the overlay and video-layer lanes, the layers part of containers and snapshots, and
// the storyboard's look-up of layer tracks by id.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "platform/base/FormatSettings.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "support/SectionTextCases.h"
#include "support/TestSupport.h"

namespace {

// Picture layers made for the tracks, freed after the lanes.
struct TLayerSectionsPictures {
  // The tracks hold plain pointers to these layers, so the lanes must go first. Locals are
  // destroyed in reverse order of declaration, which is why a test declares its
  // TLayerSectionsPictures before its TlayersList or storyboard objects.
  ~TLayerSectionsPictures() {
    for (TPlxLayerPicture* L : Layers) L->Free();
  }
  // Builds a picture layer and keeps it for the destructor; the caller gets a pointer it must not
  // free. For a video it also sets a duration of 9000000 and a cut from 1000000 to 6000000. Later
  // checks expect these very numbers in the tracks after a save and a read, so a change here has
  // to be made there too.
  TPlxLayerPicture* Make(const QString& File, bool Video) {
    TPlxLayerPicture* L = TPlxLayerPicture::Create(nullptr);
    L->Image()->SetFileName(File);
    L->Image()->SetIsVideo(Video);
    if (Video) {
      L->Image()->SetVideoDuration(9000000);
      L->Image()->SetVideoCutBgn(1000000);
      L->Image()->SetVideoCutEnd(6000000);
    }
    Layers.push_back(L);
    return L;
  }
  std::vector<TPlxLayerPicture*> Layers;
};

// Puts a new track of the given class at the end of the lane and returns it for further set-up.
// The lane owns the track, so the pointer lasts while the track stays in the lane.
template <class TTrack>
TTrack* LayerSectionsAdd(TlayersList& Lane, int64_t Id, int32_t Level, int64_t Begin, int64_t End) {
  auto T = std::make_unique<TTrack>(&Lane);
  T->ID = Id;
  T->Level = Level;
  T->CutBegin = Begin;
  T->CutEnd = End;
  // Greek, Chinese, a character outside the basic plane and angle brackets in the title: a track
  // written by these tests takes them through the escaping of markup and the UTF-16 text.
  T->Title = QStringLiteral("Τίτλος <标题> 🎬");
  // Taken before the move, as T is empty once AppendLayer has been given the track.
  TTrack* Raw = T.get();
  Lane.AppendLayer(std::move(T));
  return Raw;
}

// Writes a section by hand, as the reader would meet it. Count is a text of its own and isn't
// derived from Items, so a test can give a count that is wrong, zero or far too large. The three
// values go in with one arg call, which replaces them in a single pass; a percent sign with a
// digit inside Items is therefore left alone.
QString LayerSectionsText(const QString& Root, const QString& Items, const QString& Count) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<%1><LayersCount>%2</LayersCount>%3</%1>")
      .arg(Root, Count, Items);
}

// The number goes in first and brings no percent sign with it, so the second arg finds just %2 to
// replace, whatever the order in the pattern.
QString LayerSectionsItem(int N, const QString& Children) {
  return QStringLiteral("<Item_%1>%2</Item_%1>").arg(N).arg(Children);
}

// Ids in the order of the lane; comparing this list checks which tracks are there and how they are
// ordered in one step.
std::vector<int64_t> LayerSectionsIds(const TlayersList& Lane) {
  std::vector<int64_t> Ids;
  for (int32_t i = 0; i < Lane.Count(); ++i) Ids.push_back(Lane.GetLayer(i)->ID);
  return Ids;
}

}  // namespace

TEST(SplicerClassLayerSections, LanesRoundTripUnderBothSeparators) {
  for (const QChar Separator : {QLatin1Char('.'), QLatin1Char(',')}) {
    // A copy of the settings, since the next line changes them for the rest of the program; it is
    // put back at the end of the round.
    const TFormatSettings Saved = FormatSettings();
    SetDecimalSeparator(Separator);
    TScopedNumericLocale Locale(Separator == QLatin1Char(',') ? "ru_RU.UTF-8" : "C");
    TLayerSectionsPictures Pictures;
    TlayersList Overlay, Video;
    // An overlay track of two layers with animations, and an overlay track showing a video.
    TLayerTrack* Text = LayerSectionsAdd<TLayerTrack>(Overlay, 7, 2, 1000, 6000);
    Text->IsFullShow = true;
    Text->TotalTitleDuration = 5000;
    // A null layer is accepted: the record then carries just its id, 40 here. The two records get
    // different settings below, an entrance for the first and an exit for the second, so records
    // swapped on the way would show.
    Text->AddPlxLayer(40, nullptr);
    Text->AddPlxLayer(41, nullptr);
    Text->FArrPlxData[0].Transparent = 0.25;
    Text->FArrPlxData[0].AnimationIn = LayerAnimationBit(atZoomIn);
    Text->FArrPlxData[0].AnimTimeIn = 700;
    Text->FArrPlxData[1].AnimationOut = LayerAnimationBit(atMoveToCorner);
    Text->FArrPlxData[1].CornerDirectionOut = scdRightTop;
    TLayerTrack* Clip = LayerSectionsAdd<TLayerTrack>(Overlay, 9, 0, 0, 3000);
    // A plain TLayerTrack holding a video picture. What it shows, not its C++ class, decides how
    // it is read back, as the check of the second overlay track further down proves.
    Clip->AddPlxLayer(42, Pictures.Make(QStringLiteral("/v/overlay.mp4"), true));
    // A video-layer track with sound settings, an envelope, a crop and a preview.
    TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Video, 3, 1, 2000, 8000);
    V->AddPlxLayer(43, Pictures.Make(QStringLiteral("/v/pip.mp4"), true));
    V->VideoPostcard = true;
    V->AudioVolume = 90;
    V->GainVolume = 2.5;
    V->Mute = true;
    V->AudioStreamCount = 2;
    // The effects are markup themselves but must travel as one text value, so they have to be
    // escaped on writing and restored character for character.
    V->EffectsData = QStringLiteral("<Effects><E>1</E></Effects>");
    V->SetEffectIconVisible(true);
    // The later point goes in first, so the test doesn't lean on points being added in order of
    // time.
    V->VolumeMapControl->AddPoint({1500, 40}, true);
    V->VolumeMapControl->AddPoint({500, 80}, true);
    // After the apply flag come the source size, the angle, X, Y, W, H and the proportions index,
    // as the checks below name them. The rectangle fits its source (10 + 300 is under 640, 20 +
    // 200 under 480); otherwise the reader would cut it down and the values would not come back as
    // given.
    V->CropInfo = {true, TPoint(640, 480), 90, 10, 20, 300, 200, 3};
    // Width and height differ, so a picture read back with the two exchanged would fail the size
    // checks.
    V->BitmapPreview->SetSize(3, 2);
    V->BitmapPreview->Clear(0xFF102030);

    // The second argument chooses the kind of section: false writes the root TimeLineLayers, true
    // writes TimeLineVideoLayers. The reader has to be given the same choice.
    const QString OverlayText = SaveLayersToString(Overlay, false);
    const QString VideoText = SaveLayersToString(Video, true);
    EXPECT_TRUE(OverlayText.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TimeLineLayers>")));
    EXPECT_TRUE(VideoText.contains(QStringLiteral("<TimeLineVideoLayers><LayersCount>1<")));
    // Saving refreshes the video track's own copy of its picture's source.
    EXPECT_EQ(V->VideoFileName, QStringLiteral("/v/pip.mp4"));
    // The test sets neither the file name nor the cut on the track itself; 6000000 is what Make
    // gave the picture. Saving therefore writes into the tracks of the lane it is given, and is no
    // pure read.
    EXPECT_EQ(V->VideoCutEnd, 6000000);

    TlayersList OverlayBack, VideoBack;
    // Without a fourth argument there is no video lane to send video tracks to, so tracks 7 and 9
    // both stay in this one, in their order.
    LoadLayersFromString(OverlayText, OverlayBack, false, nullptr);
    LoadLayersFromString(VideoText, VideoBack, true, nullptr);
    ASSERT_EQ(LayerSectionsIds(OverlayBack), (std::vector<int64_t>{7, 9}));
    const TLayerTrack* T = OverlayBack.GetLayer(0);
    EXPECT_EQ(T->ClassName(), QStringLiteral("TLayerTrack"));
    EXPECT_EQ(T->Level, 2);
    EXPECT_EQ(T->Title, Text->Title);
    EXPECT_EQ(T->CutBegin, 1000);
    EXPECT_EQ(T->CutEnd, 6000);
    EXPECT_TRUE(T->IsFullShow);
    EXPECT_EQ(T->TotalTitleDuration, 5000);
    ASSERT_EQ(T->PlxCount(), 2);
    EXPECT_EQ(T->FArrPlxData[0].PlxID, 40);
    EXPECT_DOUBLE_EQ(T->FArrPlxData[0].Transparent, 0.25);
    EXPECT_EQ(T->FArrPlxData[0].AnimationIn, LayerAnimationBit(atZoomIn));
    EXPECT_EQ(T->FArrPlxData[0].AnimTimeIn, 700);
    EXPECT_EQ(T->FArrPlxData[1].AnimationOut, LayerAnimationBit(atMoveToCorner));
    EXPECT_EQ(T->FArrPlxData[1].CornerDirectionOut, scdRightTop);
    // A read restores the id of a layer but not the pointer. Binding the records to live layers is
    // a separate step for the caller.
    EXPECT_EQ(T->FArrPlxData[1].PlxLayer, nullptr);
    // The overlay track with a video picture comes back as a video track.
    const TVideoLayerTrack* C = OverlayBack.GetVideoLayer(1);
    // GetVideoLayer gives null for a track that is no video track, so this line is the actual
    // check of the class; it also guards the uses of C below.
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->VideoFileName, QStringLiteral("/v/overlay.mp4"));
    EXPECT_EQ(C->VideoMaxDuration, 9000000);
    EXPECT_EQ(C->VideoCutBgn, 1000000);

    ASSERT_EQ(VideoBack.Count(), 1);
    const TVideoLayerTrack* B = VideoBack.GetVideoLayer(0);
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(B->VideoPostcard);
    EXPECT_EQ(B->AudioVolume, 90);
    EXPECT_DOUBLE_EQ(B->GainVolume, 2.5);
    EXPECT_TRUE(B->Mute);
    // The test sets Mute on the source track and doesn't touch this icon, so the icon being shown
    // has to come with the flag. The effect icon, in contrast, was switched on by hand.
    EXPECT_TRUE(B->IconsVisible[iiMute]);
    EXPECT_TRUE(B->IconsVisible[iiEffect]);
    EXPECT_EQ(B->AudioStreamCount, 2);
    EXPECT_EQ(B->EffectsData, V->EffectsData);
    // The wave data isn't set up by the test: the file name in it must follow the source video of
    // the track.
    EXPECT_EQ(B->WavePaintData->FileName, QStringLiteral("/v/pip.mp4"));
    EXPECT_TRUE(B->VolumeMapControl->IsEqual(*V->VolumeMapControl));
    EXPECT_TRUE(B->CropInfo.FApply);
    EXPECT_EQ(B->CropInfo.SrcSize, TPoint(640, 480));
    EXPECT_EQ(B->CropInfo.AngleRotate, 90);
    EXPECT_EQ(B->CropInfo.X, 10);
    EXPECT_EQ(B->CropInfo.Y, 20);
    EXPECT_EQ(B->CropInfo.W, 300);
    EXPECT_EQ(B->CropInfo.H, 200);
    EXPECT_EQ(B->CropInfo.ProportionsIndex, 3);
    ASSERT_EQ(B->BitmapPreview->Width(), 3);
    ASSERT_EQ(B->BitmapPreview->Height(), 2);
    // The last pixel of the 3 by 2 picture, which is wrong or absent if the pixel data ended
    // early.
    EXPECT_EQ(B->BitmapPreview->Pixel(2, 1), 0xFF102030u);
    // Written again (its layer bound as the parameters document would), the video lane gives the same text.
    VideoBack.GetLayer(0)->FArrPlxData[0].PlxLayer = V->FArrPlxData[0].PlxLayer;
    // Comparing whole texts also covers what the field checks leave out, such as the order of the
    // elements and the form of the numbers. The layer had to be bound first because the writer
    // takes the source of a video from its picture.
    EXPECT_EQ(SaveLayersToString(VideoBack, true), VideoText);
    // Put back before the next separator is tried, so that the copy made at the start of that
    // round is again the original one.
    SetFormatSettings(Saved);
  }
}

// Pins down the exact list and order of the elements for three kinds of track: one with no layers,
// one with a still picture and one with a video.
TEST(SplicerClassLayerSections, WriterLeavesOutWhatATrackDoesNotHave) {
  TLayerSectionsPictures Pictures;
  TlayersList Lane;
  // An empty lane gives an empty text, not a section with a count of 0. The difference matters on
  // reading: an empty text empties the lane, while a count of 0 leaves the lane as it is.
  EXPECT_TRUE(SaveLayersToString(Lane, false).isEmpty());
  TLayerTrack* Bare = LayerSectionsAdd<TLayerTrack>(Lane, 1, 0, 0, 1000);
  Bare->Censors = std::make_unique<TCensors>();
  // One area is enough to make the writer add CensorsData, which comes last in the list expected
  // below.
  Bare->Censors->AddCensorship();
  TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Lane, 2, 0, 0, 1000);
  V->AddPlxLayer(5, Pictures.Make(QStringLiteral("/p/still.png"), false));
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(SaveLayersToString(Lane, false));
  TElementDocXML* First = Doc.GetElementXML(QStringLiteral("Item_0"));
  TElementDocXML* Second = Doc.GetElementXML(QStringLiteral("Item_1"));
  // Both pointers are followed below, so the test has to stop here if an item is absent.
  ASSERT_TRUE(First && Second);
  QStringList Names;
  for (const TElementDocXML* E : First->Elements()) Names << E->Name();
  // The comparison depends on order. PLXCount is written although the track has no layer records,
  // while PlxData is left out.
  EXPECT_EQ(Names, QStringList({"ClassName", "ID", "Level", "Title", "CutBegin", "CutEnd", "IsFullShow", "PaintX",
                                "PaintW", "TotalTitleDuration", "PLXCount", "CensorsData"}));
  // A still picture: its crop and records, no video elements, and the track object's class.
  Names.clear();
  for (const TElementDocXML* E : Second->Elements()) Names << E->Name();
  EXPECT_EQ(Names, QStringList({"ClassName", "ID", "Level", "Title", "CutBegin", "CutEnd", "IsFullShow", "PaintX",
                                "PaintW", "TotalTitleDuration", "PLXCount", "VLCropInfo", "PlxData"}));
  EXPECT_EQ(Doc.ReadString(Second, QStringLiteral("ClassName"), QString()), QStringLiteral("TVideoLayerTrack"));
  // A video picture with an empty effect text: no "EffectsData", read back as empty.
  V->FArrPlxData[0].PlxLayer = Pictures.Make(QStringLiteral("/p/clip.mp4"), true);
  V->EffectsData = QStringLiteral("x");
  V->EffectsData.clear();
  const QString Text = SaveLayersToString(Lane, true);
  EXPECT_FALSE(Text.contains(QStringLiteral("EffectsData")));
  // No size was given to the preview of the track, and an empty preview is left out of the
  // section.
  EXPECT_FALSE(Text.contains(QStringLiteral("PreviewMini")));
  TlayersList Back;
  LoadLayersFromString(Text, Back, true, nullptr);
  // Read as a video section, the lane makes video tracks of both items; the second is the one with
  // the video picture.
  ASSERT_NE(Back.GetVideoLayer(1), nullptr);
  EXPECT_TRUE(Back.GetVideoLayer(1)->EffectsData.isEmpty());
}

// A video track bound to a layer that is no picture (a shape of the canvas) writes the source, crop
// and sound it holds itself, and reads them back.
TEST(SplicerClassLayerSections, VideoTrackOnAnotherLayerKindKeepsItsOwnSource) {
  TlayersList Lane;
  TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Lane, 3, 0, 0, 1800);
  TPlxLayerBitmap* Shape = TPlxLayerBitmap::Create(nullptr);
  // The shape is no picture and has no source to copy from, so the save must leave the values set
  // on the track below as they are.
  V->AddPlxLayer(7, Shape);
  V->VideoFileName = QStringLiteral("/v/own.mp4");
  V->VideoMaxDuration = 2000000;
  V->VideoCutBgn = 100000;
  V->VideoCutEnd = 1900000;
  V->AudioVolume = 90;
  V->AudioStreamCount = 1;
  V->CropInfo.FApply = true;
  // The source size has to travel with the crop, because the reader limits the rectangle by it; a
  // width of 200 lies within 320 and stays.
  V->CropInfo.SrcSize = TPoint(320, 240);
  V->CropInfo.W = 200;
  const QString Text = SaveLayersToString(Lane, true);
  TlayersList Back;
  LoadLayersFromString(Text, Back, true, nullptr);
  const TVideoLayerTrack* B = Back.GetVideoLayer(0);
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->VideoFileName, V->VideoFileName);
  EXPECT_EQ(B->VideoMaxDuration, V->VideoMaxDuration);
  EXPECT_EQ(B->VideoCutBgn, V->VideoCutBgn);
  EXPECT_EQ(B->VideoCutEnd, V->VideoCutEnd);
  EXPECT_EQ(B->AudioVolume, 90);
  EXPECT_TRUE(B->CropInfo.FApply);
  EXPECT_EQ(B->CropInfo.W, 200);
  // The track still points to the shape, so the lane is emptied before the shape is freed. The
  // shape isn't in the list of pictures, which is why the test frees it by hand.
  Lane.Clear();
  Shape->Free();
}

TEST(SplicerClassLayerSections, ReaderEdgeCases) {
  // Empty text empties the lane; a count of 0 leaves it.
  TlayersList Lane;
  // Track 4 is there to tell three outcomes apart: a section with a count of 0 keeps it, a text
  // without a root keeps it, and an empty text removes it.
  LayerSectionsAdd<TLayerTrack>(Lane, 4, 0, 0, 100);
  // The item with id 1 is there, but the count of 0 rules: the item isn't read, and track 4 isn't
  // dropped for being absent from the section.
  LoadLayersFromString(LayerSectionsText(QStringLiteral("TimeLineLayers"), LayerSectionsItem(0, "<ID>1</ID>"), "0"), Lane,
                       false, nullptr);
  EXPECT_EQ(LayerSectionsIds(Lane), (std::vector<int64_t>{4}));
  LoadLayersFromString(QStringLiteral("no root here"), Lane, false, nullptr);
  EXPECT_EQ(Lane.Count(), 1);
  LoadLayersFromString(QString(), Lane, false, nullptr);
  EXPECT_EQ(Lane.Count(), 0);

  // Class names in any case: video tracks go to the video lane when given, stay otherwise; the
  // overlay lane keeps the items' order of its own tracks. In a video section the name is ignored.
  const QString Mixed = LayerSectionsText(
      QStringLiteral("TimeLineLayers"),
      LayerSectionsItem(0, "<ClassName>TLayerTrack</ClassName><ID>5</ID>") +
          LayerSectionsItem(1, "<ClassName>tvideolayertrack</ClassName><ID>6</ID>") +
          LayerSectionsItem(2, "<ClassName>TLayerTrack</ClassName><ID>2</ID>"),
      "3");
  TlayersList Overlay, Video;
  // With a video lane given, the mixed section is split: id 6 moves to that lane, and 5 and 2 stay
  // here with the gap closed. The ids are not in rising order, so a lane sorted by id would fail.
  LoadLayersFromString(Mixed, Overlay, false, &Video);
  EXPECT_EQ(LayerSectionsIds(Overlay), (std::vector<int64_t>{5, 2}));
  ASSERT_EQ(LayerSectionsIds(Video), (std::vector<int64_t>{6}));
  EXPECT_NE(Video.GetVideoLayer(0), nullptr);
  TlayersList Alone;
  LoadLayersFromString(Mixed, Alone, false, nullptr);
  EXPECT_EQ(LayerSectionsIds(Alone), (std::vector<int64_t>{5, 6, 2}));
  EXPECT_NE(Alone.GetVideoLayer(1), nullptr);
  TlayersList VideoOnly;
  // With true as the third argument the section counts as a video section, so the items named
  // TLayerTrack become video tracks too.
  LoadLayersFromString(Mixed, VideoOnly, true, nullptr);
  for (int32_t i = 0; i < VideoOnly.Count(); ++i) EXPECT_NE(VideoOnly.GetVideoLayer(i), nullptr);

  // Transparency defaults, record defaults, legacy animation times.
  const QString Records = LayerSectionsText(
      QStringLiteral("TimeLineLayers"),
      LayerSectionsItem(0, "<ID>1</ID><CutEnd>9000</CutEnd><Transparent>0.5</Transparent><PLXCount>2</PLXCount>"
                           "<PlxData><PLX_ID_0>10</PLX_ID_0><PLX_ID_1>11</PLX_ID_1><Transparent_1>0,75</Transparent_1>"
                           "</PlxData><Animation><atArrival>-1</atArrival><atDeparture>-1</atDeparture></Animation>") +
          LayerSectionsItem(1, "<ID>2</ID><CutBegin>1000</CutBegin><CutEnd>10000</CutEnd><PLXCount>1</PLXCount>"
                               "<PlxData><PLX_ID_0>12</PLX_ID_0></PlxData><Animation><atArrival>1</atArrival></Animation>") +
          LayerSectionsItem(2, "<ID>3</ID><PLXCount>1</PLXCount><PlxData><PLX_ID_0>13</PLX_ID_0></PlxData>"
                               "<AnimationIn><atZoomIn>-1</atZoomIn><atMoveFromCorner>-1</atMoveFromCorner>"
                               "<RunLineHorizDirection>0</RunLineHorizDirection><TimeIn>400</TimeIn></AnimationIn>"
                               "<AnimationOut><atZoomOut>-1</atZoomOut><TimeOut>300</TimeOut></AnimationOut>"),
      "3");
  TlayersList R;
  // In the first item the common Transparent of 0.5 serves the record that has no value of its
  // own, and the second record has 0,75, written with a comma. That track runs from 0, as it has
  // no CutBegin, to 9000.
  LoadLayersFromString(Records, R, false, nullptr);
  ASSERT_EQ(R.Count(), 3);
  const TLayerTrack* A = R.GetLayer(0);
  ASSERT_EQ(A->PlxCount(), 2);
  EXPECT_DOUBLE_EQ(A->FArrPlxData[0].Transparent, 0.5);
  EXPECT_DOUBLE_EQ(A->FArrPlxData[1].Transparent, 0.75);
  // The older Animation group belongs to the track as a whole, so what it says is handed on to the
  // layer records.
  EXPECT_EQ(A->FArrPlxData[0].AnimationIn, LayerAnimationBit(atArrival));
  EXPECT_EQ(A->FArrPlxData[0].AnimationOut, LayerAnimationBit(atDeparture));
  // The older group has no times, so they come from the length of the track. With an entrance and
  // an exit each gets a third: 9000 / 3 = 3000.
  EXPECT_EQ(A->FArrPlxData[1].AnimTimeIn, 3000);
  EXPECT_EQ(A->FArrPlxData[1].AnimTimeOut, 3000);
  // The at call throws if the record is absent, where plain indexing would read past the end.
  const TPlxRec& B = R.GetLayer(1)->FArrPlxData.at(0);
  EXPECT_DOUBLE_EQ(B.Transparent, 0.0);
  // This track lasts 10000 - 1000 = 9000 and has an entrance but no exit, so the entrance takes
  // half of it: 4500.
  EXPECT_EQ(B.AnimTimeIn, 4500);
  EXPECT_EQ(B.AnimationOut, 0u);
  // Without an element the direction is right to left, which isn't the value 0: the third item
  // writes 0 and gets left to right. A reader that fell back to zero would turn the text round.
  EXPECT_EQ(B.RunLineHorizDirection, hRightToLeft);
  EXPECT_EQ(B.RunLineVertDirection, vBottomToTop);
  EXPECT_EQ(B.TypeAnimationIn, tadLinear);
  const TPlxRec& C = R.GetLayer(2)->FArrPlxData.at(0);
  EXPECT_EQ(C.AnimationIn, LayerAnimationBit(atZoomIn));  // the older group knows nine entry kinds
  EXPECT_EQ(C.RunLineHorizDirection, hLeftToRight);
  // The newer groups bring their own times, so 400 and 300 are taken as written and nothing is
  // worked out from the length of the track.
  EXPECT_EQ(C.AnimTimeIn, 400);
  EXPECT_EQ(C.AnimationOut, LayerAnimationBit(atZoomOut));
  EXPECT_EQ(C.AnimTimeOut, 300);
}

// Sections may hold a video track with sound but no envelope. The reader then adds two points, one
// at each end of the cut, both at volume 100; with no audio stream it adds none.
TEST(SplicerClassLayerSections, VideoTracksWithoutPointsGetThemWhenTheyHaveSound) {
  struct {
    int StreamCount;
    size_t Points;
  } const Cases[] = {{2, 2}, {0, 0}};
  for (const auto& Case : Cases) {
    const QString Text = LayerSectionsText(
        QStringLiteral("TimeLineVideoLayers"),
        LayerSectionsItem(0, QStringLiteral("<ID>1</ID><PLXCount>1</PLXCount><AudioStreamCount>%1</AudioStreamCount>"
                                            "<VideoCutBgn>2000000</VideoCutBgn><VideoCutEnd>7000000</VideoCutEnd>"
                                            "<PlxData><PLX_ID_0>1</PLX_ID_0></PlxData>")
                                 .arg(Case.StreamCount)),
        "1");
    TlayersList Lane;
    LoadLayersFromString(Text, Lane, true, nullptr);
    const TVideoLayerTrack* V = Lane.GetVideoLayer(0);
    ASSERT_NE(V, nullptr);
    ASSERT_EQ(size_t(V->VolumeMapControl->Count()), Case.Points);
    if (Case.Points == 2) {
      // Points are timed in units a thousand times larger than those of the cut: 2000000 becomes
      // 2000 and 7000000 becomes 7000.
      EXPECT_EQ(V->VolumeMapControl->GetPoint(0).Time, 2000);
      EXPECT_EQ(V->VolumeMapControl->GetPoint(1).Time, 7000);
      EXPECT_EQ(V->VolumeMapControl->GetPoint(0).Volume, 100);
      EXPECT_EQ(V->VolumeMapControl->GetPoint(1).Volume, 100);
    }
  }
}

// Reading into a lane that has tracks is a merge by id. Here the lane 1, 2 meets a section with 3,
// 1, 1, -4 and an item without an id. Track 3 is made, track 1 is updated and moved to second
// place, and track 2 goes because the section lacks it. The repeated item and the two without a
// usable id are passed over, which leaves 3, 1.
TEST(SplicerClassLayerSections, MergeKeepsObjectsPrunesAndSkipsRepeatedIds) {
  TlayersList Lane, Video;
  TLayerTrack* Kept = LayerSectionsAdd<TLayerTrack>(Lane, 1, 0, 0, 100);
  LayerSectionsAdd<TLayerTrack>(Lane, 2, 0, 0, 100);
  Kept->Censors = std::make_unique<TCensors>();
  Kept->Censors->AddCensorship();
  // Kept to compare addresses after the read, as other code may hold a pointer to the track or its
  // censorship.
  TCensors* KeptCensors = Kept->Censors.get();
  // Item 1 repeats id 1: read twice it would be moved past the lane's end.
  const QString Text = LayerSectionsText(QStringLiteral("TimeLineLayers"),
                                         LayerSectionsItem(0, "<ID>3</ID><Title>new</Title>") +
                                             LayerSectionsItem(1, "<ID>1</ID><Title>kept</Title>") +
                                             LayerSectionsItem(2, "<ID>1</ID><Title>again</Title>") +
                                             LayerSectionsItem(3, "<ID>-4</ID>") + LayerSectionsItem(4, "<Title>no id</Title>"),
                                         "5");
  LoadLayersFromString(Text, Lane, false, &Video);
  ASSERT_EQ(LayerSectionsIds(Lane), (std::vector<int64_t>{3, 1}));
  // The very object from before, not a copy with the same id.
  EXPECT_EQ(Lane.GetLayer(1), Kept);
  // The first item with an id wins; the title from the repeated one must not get through.
  EXPECT_EQ(Kept->Title, QStringLiteral("kept"));
  // The censorship object stays, without its areas.
  EXPECT_EQ(Kept->Censors.get(), KeptCensors);
  EXPECT_EQ(KeptCensors->Count(), 0);
  // The items carry no class name, so none of them is taken for a video track, although a video
  // lane was given.
  EXPECT_EQ(Video.Count(), 0);
}

// Feeds the reader values out of range, counts far above what is present, and damaged pictures. In
// each case one track must still come out, with the bad parts replaced or left out.
TEST(SplicerClassLayerSections, CraftedSectionsStayWithinTheirLimits) {
  // A bitmap that is nothing but a header. It claims 100000 by 100000 pixels of 32 bits, which
  // would take 40000000000 bytes, so a reader that reserved the memory before looking at the data
  // length would fail.
  const QByteArray Huge = [] {
    QByteArray B(kBmpStreamHeaderSize, '\0');
    B[0] = 'B';
    B[1] = 'M';
    // Writes a 32-bit number with its lowest byte first, the byte order of the BMP format. The
    // shift is done on the unsigned value, so the sign bit isn't dragged along.
    auto Put = [&B](int At, int32_t V) {
      for (int i = 0; i < 4; ++i) B[At + i] = char((uint32_t(V) >> (8 * i)) & 0xFF);
    };
    // Standard BMP header fields: the size of the info header at 14, width at 18, height at 22,
    // planes at 26 and bits per pixel at 28.
    Put(14, 40);
    Put(18, 100000);
    Put(22, 100000);
    B[26] = 1;
    B[28] = 32;
    return B;
  }();
  TBitmap32 Small;
  Small.SetSize(4, 4);
  // A picture of 4 by 4 pixels at 4 bytes each has 64 bytes of pixels alone, so its first 60 bytes
  // cannot hold it whole.
  const QByteArray Short = EncodeBmp32(Small, false).left(60);
  // This is 2 to the power of 62: it fits a 64-bit integer but not a 32-bit one, and multiplying
  // it by the size of a record would overflow.
  const QString Many = QStringLiteral("4611686018427387904");
  struct {
    const char* Name;
    QString Children;
  } const Cases[] = {
      {"bad values",
       QStringLiteral("<ID>1</ID><Level>999</Level><CutBegin>-5</CutBegin><CutEnd>99999999999999999</CutEnd>"
                      "<NumberToReplace>70000</NumberToReplace><PLXCount>1</PLXCount><AudioVolume>500</AudioVolume>"
                      "<GainVolume>nan</GainVolume><AudioStreamCount>-9</AudioStreamCount>"
                      "<VLCropInfo><SrcSizeX>100</SrcSizeX><SrcSizeY>99999</SrcSizeY><X>90</X><W>50</W><H>-7</H>"
                      "<PropIndex>9999</PropIndex></VLCropInfo><PlxData><PLX_ID_0>8</PLX_ID_0>"
                      "<Transparent_0>7</Transparent_0></PlxData>")},
      {"huge counts", QStringLiteral("<ID>1</ID><PLXCount>%1</PLXCount><PlxData><PLX_ID_0>1</PLX_ID_0></PlxData>"
                                     "<VolumeMapControl><Count>%1</Count><Point_0><Time>5</Time></Point_0>"
                                     "</VolumeMapControl>")
                          .arg(Many)},
      {"huge picture", QStringLiteral("<ID>1</ID><PLXCount>1</PLXCount><PreviewMini><Bitmap32>54<StreamData>%1"
                                      "</StreamData></Bitmap32></PreviewMini>")
                           .arg(QString::fromLatin1(Huge.toHex().toUpper()))},
      {"short picture", QStringLiteral("<ID>1</ID><PLXCount>1</PLXCount><PreviewMini><Bitmap32>60<StreamData>%1"
                                       "</StreamData></Bitmap32></PreviewMini>")
                            .arg(QString::fromLatin1(Short.toHex().toUpper()))},
      {"broken hex", QStringLiteral("<ID>1</ID><PLXCount>1</PLXCount><PreviewMini><Bitmap32>2<StreamData>ZZ"
                                    "</StreamData></Bitmap32></PreviewMini>")},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TlayersList Lane;
    // The section itself claims the huge count as well while holding a single item, so the loop
    // over items must be bounded by what exists.
    LoadLayersFromString(LayerSectionsText(QStringLiteral("TimeLineVideoLayers"), LayerSectionsItem(0, Case.Children), Many),
                         Lane, true, nullptr);
    ASSERT_EQ(Lane.Count(), 1);
    const TVideoLayerTrack* V = Lane.GetVideoLayer(0);
    ASSERT_NE(V, nullptr);
    // True for the whole table: the three damaged pictures are refused, and the other two cases
    // have no preview.
    EXPECT_EQ(V->BitmapPreview->Width(), 0);
    // The counts claim far more, but records and envelope points are not made up for entries that
    // are absent.
    EXPECT_LE(V->PlxCount(), 1);
    EXPECT_LE(V->VolumeMapControl->Count(), 1);
    // Wrapped so that the text is compared; two plain char pointers would be compared by address.
    if (QByteArray(Case.Name) == "bad values") {
      // Bad values are treated in two ways. Some are dropped for a default, such as the level 999,
      // which becomes 0, or a gain that is no number, which becomes 1.0. Others are brought to the
      // nearest limit, such as the volume 500, which becomes 128.
      EXPECT_EQ(V->Level, 0);
      EXPECT_EQ(V->CutBegin, 0);
      EXPECT_EQ(V->CutEnd, 0);
      EXPECT_EQ(V->NumberToReplace, 0);
      EXPECT_EQ(V->AudioVolume, 128);
      EXPECT_DOUBLE_EQ(V->GainVolume, 1.0);
      EXPECT_EQ(V->AudioStreamCount, 0);
      // The two sides are judged apart: 99999 is refused and becomes 0, while the 100 beside it
      // stays.
      EXPECT_EQ(V->CropInfo.SrcSize, TPoint(100, 0));
      EXPECT_EQ(V->CropInfo.X, 90);
      // The crop starts at 90 in a source 100 wide, so 10 of the asked 50 are left.
      EXPECT_EQ(V->CropInfo.W, 10);
      EXPECT_EQ(V->CropInfo.H, 0);
      EXPECT_EQ(V->CropInfo.ProportionsIndex, 0);
      EXPECT_DOUBLE_EQ(V->FArrPlxData.at(0).Transparent, 0.0);
    }
  }
  // An id beyond 32 bits is no id.
  TlayersList Lane;
  // The id is 2 to the power of 32, whose low 32 bits are all zero. Cut down to 32 bits it would
  // pass as id 0, so the range has to be checked on the wide value.
  LoadLayersFromString(
      LayerSectionsText(QStringLiteral("TimeLineLayers"), LayerSectionsItem(0, "<ID>4294967296</ID>"), "1"), Lane, false,
      nullptr);
  EXPECT_EQ(Lane.Count(), 0);
}

// The repair looks at where the first question mark stands. At position 14, the length of the
// head, the text is left alone. Elsewhere, everything before the mark is replaced by the head,
// whose last part is the character reference for the opening bracket. A text without a mark gets
// the head in front, unless it begins with it.
TEST(SplicerClassLayerSections, HeadRepair) {
  const QString Head = QString::fromUtf16(u"&\u043F;&\u00BB;&\u0457;&#60;");
  // Three references of 3 characters and one of 5 make 14. The cases with digits below depend on
  // this length.
  ASSERT_EQ(Head.size(), 14);
  struct {
    QString In;
    QString Out;
  } const Cases[] = {
      {QStringLiteral("<?xml version=\"1.0\"?><A/>"), Head + QStringLiteral("?xml version=\"1.0\"?><A/>")},
      {Head + QStringLiteral("?xml?><A/>"), Head + QStringLiteral("?xml?><A/>")},
      {QStringLiteral("<A>no mark</A>"), Head + QStringLiteral("<A>no mark</A>")},
      {Head + QStringLiteral("<A>no mark</A>"), Head + QStringLiteral("<A>no mark</A>")},  // repaired once only
      {QStringLiteral("0123456789abcd?x"), QStringLiteral("0123456789abcd?x")},
      {QStringLiteral("0123456789abc?x"), Head + QStringLiteral("?x")},
  };
  for (const auto& Case : Cases) EXPECT_EQ(RepairLayersDataHead(Case.In), Case.Out) << Case.In.toStdString();
}

TEST(SplicerClassLayerSections, LayersPartOfContainersAndSnapshots) {
  TLayerSectionsPictures Pictures;
  TStoryboardModel Source;
  LayerSectionsAdd<TLayerTrack>(Source.LayerLayers(), 1, 0, 0, 1000);
  TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Source.LayerVideoLayers(), 2, 0, 0, 1000);
  V->AddPlxLayer(9, Pictures.Make(QStringLiteral("/v/a.mp4"), true));
  const QString Params = QStringLiteral("<PlxParams>Σ 层 🎞</PlxParams>");
  const QString Document = QStringLiteral("<?xml version=\"1.0\"?><Doc/>");

  TProjectStream Stream;
  TElementDocXML* Root = Stream.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Layers = Stream.AddElementXML(QStringLiteral("Layers"), Root);
  // The document is written by the caller, before the call that adds the parameters and the two
  // lane sections. That order is the one the list of names below expects.
  WriteTextStream(Stream, Layers, QStringLiteral("StreamLayersData"), Document);
  SaveLayersDataInfo(Stream, Layers, Source.LayerLayers(), Source.LayerVideoLayers(), Params);
  QStringList Names;
  for (const TElementDocXML* E : Layers->Elements()) Names << E->Name();
  EXPECT_EQ(Names, QStringList({"StreamLayersData", "PLXParamsLayers", "StreamLayersDataInfo", "StreamVideoLayersDataInfo"}));
  // Nothing at all for empty lanes and parameters.
  TStoryboardModel Empty;
  // Several elements named Layers now hang under the same root. The calls below are given the
  // element itself, so they don't depend on a look-up by name.
  TElementDocXML* None = Stream.AddElementXML(QStringLiteral("Layers"), Root);
  SaveLayersDataInfo(Stream, None, Empty.LayerLayers(), Empty.LayerVideoLayers(), QString());
  EXPECT_TRUE(None->Elements().empty());

  // The snapshot part: parameters and lanes, the layer document left alone.
  TStoryboardModel Target;
  TProjectSplicer Project;
  Project.StoryBoard = &Target;
  // A marker value: the paste of the snapshot part must not touch the layer document.
  Project.SetLayersData(QStringLiteral("kept"));
  // Track 77 isn't in the snapshot, so its absence afterwards shows that the lane was brought to
  // the section and not added to.
  LayerSectionsAdd<TLayerTrack>(Target.LayerLayers(), 77, 0, 0, 10);
  QString ParamsBack;
  Project.PastePartParamsLayersData(Stream, Layers, ParamsBack);
  EXPECT_EQ(ParamsBack, Params);
  EXPECT_EQ(Project.LayersData(), QStringLiteral("kept"));
  EXPECT_EQ(LayerSectionsIds(Target.LayerLayers()), (std::vector<int64_t>{1}));
  EXPECT_EQ(LayerSectionsIds(Target.LayerVideoLayers()), (std::vector<int64_t>{2}));
  EXPECT_EQ(Target.FindLayerTrackByID(true, 2), Target.LayerVideoLayers().GetLayer(0));
  // The first argument picks the lane, and the search doesn't go on to the other one: video track
  // 2 isn't found as an overlay track.
  EXPECT_EQ(Target.FindLayerTrackByID(false, 2), nullptr);
  // Another name does nothing; no element empties both lanes.
  TElementDocXML* Wrong = Stream.AddElementXML(QStringLiteral("layers"), Root);
  Project.PastePartParamsLayersData(Stream, Wrong, ParamsBack);
  EXPECT_TRUE(ParamsBack.isEmpty());
  EXPECT_EQ(Target.LayerLayers().Count(), 1);
  // No element stands for a snapshot without layers, so going back to it must empty both lanes; a
  // sum of 0 proves it for the two at once.
  Project.PastePartParamsLayersData(Stream, nullptr, ParamsBack);
  EXPECT_EQ(Target.LayerLayers().Count() + Target.LayerVideoLayers().Count(), 0);

  // The whole "Layers" element: document with its head repaired, both lanes.
  Project.SetLayersData(QString());
  Project.PasteLayersData(Stream, Layers);
  EXPECT_TRUE(Project.LayersData().endsWith(QStringLiteral("?xml version=\"1.0\"?><Doc/>")));
  // The repair drops the opening bracket and puts the 14 characters of the head in its place: 27 -
  // 1 + 14 = 40.
  EXPECT_EQ(Project.LayersData().size(), Document.size() - 1 + 14);
  EXPECT_EQ(Target.LayerLayers().Count(), 1);
  EXPECT_EQ(Target.LayerVideoLayers().Count(), 1);
  // Without a document nothing is read; with a document and no sections the document is dropped.
  TElementDocXML* Bare = Stream.AddElementXML(QStringLiteral("Layers"), Root);
  Project.SetLayersData(QString());
  // The element has no document yet, so the call ends before it reaches the lanes, and they keep
  // what the paste before left in them.
  Project.PasteLayersData(Stream, Bare);
  EXPECT_EQ(Target.LayerLayers().Count(), 1);
  // Here the document is a plain value named LayersData instead of a stream; both forms are
  // accepted. With no lane section beside it, the document is given up and the lanes are emptied.
  Stream.WriteString(Bare, QStringLiteral("LayersData"), Document);
  Project.PasteLayersData(Stream, Bare);
  EXPECT_TRUE(Project.LayersData().isEmpty());
  EXPECT_EQ(Target.LayerLayers().Count(), 0);
  EXPECT_EQ(Target.LayerVideoLayers().Count(), 0);
  // Earlier files: the overlay section as the value "LayersDataInfo", no video section.
  TElementDocXML* Old = Stream.AddElementXML(QStringLiteral("Layers"), Root);
  Stream.WriteString(Old, QStringLiteral("LayersData"), Document);
  Stream.WriteString(Old, QStringLiteral("LayersDataInfo"), SaveLayersToString(Source.LayerLayers(), false));
  Project.PasteLayersData(Stream, Old);
  // One section is enough for the document to be kept; the absent video section doesn't count
  // against it.
  EXPECT_EQ(LayerSectionsIds(Target.LayerLayers()), (std::vector<int64_t>{1}));
  EXPECT_FALSE(Project.LayersData().isEmpty());
}

TEST(SplicerClassLayerSections, TimeLineControlFindsTracksOfBothLanes) {
  TTimeLineEx TimeLine;
  // Used through the interface, as code that knows just a storyboard would do; the control must
  // answer like the model, lane by lane.
  IStoryboard& Board = TimeLine;
  LayerSectionsAdd<TLayerTrack>(Board.LayerLayers(), 4, 0, 0, 10);
  TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Board.LayerVideoLayers(), 5, 0, 0, 10);
  EXPECT_EQ(Board.FindLayerTrackByID(true, 5), V);
  EXPECT_EQ(Board.FindLayerTrackByID(false, 5), nullptr);
  EXPECT_EQ(Board.FindLayerTrackByID(false, 4), Board.LayerLayers().GetLayer(0));
}

// The same path as with the stream in memory, but through a file on disk that is closed and opened
// again, so nothing can survive except what was really written.
TEST(SplicerClassLayerSections, LayersPartRoundTripsThroughAProjectFile) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("p.prjsp"));
  TStoryboardModel Source;
  LayerSectionsAdd<TLayerTrack>(Source.LayerLayers(), 6, 1, 0, 500)->AddPlxLayer(60, nullptr);
  // A video track without any layer record must survive the file as well.
  LayerSectionsAdd<TVideoLayerTrack>(Source.LayerVideoLayers(), 8, 0, 0, 500);
  const QString Document = QStringLiteral("<?xml version=\"1.0\"?><Doc>Ω</Doc>");
  {
    TProjectFile File;
    File.SetFileName(Path);
    File.OpenFile(false, 0, false);
    TElementDocXML* Layers = File.AddElementXML(QStringLiteral("Layers"), File.AddElementXML(QStringLiteral("Project")));
    WriteTextStream(File, Layers, QStringLiteral("StreamLayersData"), Document);
    SaveLayersDataInfo(File, Layers, Source.LayerLayers(), Source.LayerVideoLayers(), QStringLiteral("<P/>"));
    // The element tree is built in memory, so it is flushed before the file is closed; the block
    // then ends the life of the writer before the reader opens the same path.
    File.FlushXML();
    File.CloseFile();
  }
  TProjectFile File;
  File.SetFileName(Path);
  File.OpenFile(true, 0, false);
  TElementDocXML* Layers = File.GetElementXML(QStringLiteral("Layers"), File.GetRoot());
  ASSERT_NE(Layers, nullptr);
  TStoryboardModel Target;
  TProjectSplicer Project;
  Project.StoryBoard = &Target;
  Project.PasteLayersData(File, Layers);
  // Compared with the repaired text, since reading a document repairs its head; the raw document
  // would not match.
  EXPECT_EQ(Project.LayersData(), RepairLayersDataHead(Document));
  // Writing both lanes again and comparing the texts covers every field the writer knows, with no
  // list to keep up to date here.
  EXPECT_EQ(SaveLayersToString(Target.LayerLayers(), false), SaveLayersToString(Source.LayerLayers(), false));
  EXPECT_EQ(SaveLayersToString(Target.LayerVideoLayers(), true), SaveLayersToString(Source.LayerVideoLayers(), true));
  QString Params;
  // Reading a section doesn't use it up: the same element serves a second call, this time for the
  // parameters.
  Project.PastePartParamsLayersData(File, Layers, Params);
  EXPECT_EQ(Params, QStringLiteral("<P/>"));
}

TEST(SplicerClassLayerSections, CensorshipAreasTravelWithTheirTrack) {
  TlayersList Lane;
  TLayerTrack* T = LayerSectionsAdd<TLayerTrack>(Lane, 3, 1, 0, 4000);
  T->Censors = std::make_unique<TCensors>();
  T->Censors->SrcSize = TPoint(640, 360);
  T->Censors->HFlip = true;
  // AddCensorship returns the index of the new area. The area comes with a first key point, which
  // is why point 0 can be set below without being added.
  TCensorArea* A = T->Censors->GetCensorArea(T->Censors->AddCensorship());
  A->Pixelization = 7;
  A->GetCensorKeyPoint(0)->Time = 500;
  A->GetCensorKeyPoint(A->AddKeyPointDefault())->Time = 2500;
  const QString Text = SaveLayersToString(Lane, false);
  // The layer order: the source size before the area count.
  EXPECT_LT(Text.indexOf(QStringLiteral("<SrcSizeY>")), Text.indexOf(QStringLiteral("<AreaCount>")));

  TlayersList Back;
  LoadLayersFromString(Text, Back, false, nullptr);
  ASSERT_EQ(Back.Count(), 1);
  const TCensors* C = Back.GetLayer(0)->Censors.get();
  ASSERT_NE(C, nullptr);
  ASSERT_EQ(C->Count(), 1);
  EXPECT_TRUE(C->HFlip);
  EXPECT_EQ(C->SrcSize.X, 640);
  EXPECT_EQ(C->SrcSize.Y, 360);
  EXPECT_EQ(C->GetCensorArea(0)->Pixelization, 7);
  ASSERT_EQ(C->GetCensorArea(0)->Count(), 2);
  const int64_t SecondTime = C->GetCensorArea(0)->GetCensorKeyPoint(1)->Time;  // a packed record: read by value
  EXPECT_EQ(SecondTime, 2500);

  // A section without the group empties the areas of the track it merges into; the object stays.
  T->Censors->Clear();
  LoadLayersFromString(SaveLayersToString(Lane, false), Back, false, nullptr);
  ASSERT_NE(Back.GetLayer(0)->Censors, nullptr);
  EXPECT_EQ(Back.GetLayer(0)->Censors->Count(), 0);
}

// A lane written again gives the text it was last written to only while nothing it writes has
// changed: each change of a track (its place, layer records, crop, censorship, a video track's sound,
// envelope, source and preview picture) gives the text a fresh writer makes of the lane.
TEST(SplicerClassLayerSections, ALaneWrittenAgainFollowsEveryChange) {
  TLayerSectionsPictures Pictures;
  TlayersList Lane;
  TLayerTrack* Overlay = LayerSectionsAdd<TLayerTrack>(Lane, 1, 0, 0, 1000);
  Overlay->AddPlxLayer(4, Pictures.Make(QStringLiteral("/p/still.png"), false));
  Overlay->Censors = std::make_unique<TCensors>();
  TCensorArea* Area = Overlay->Censors->GetCensorArea(Overlay->Censors->AddCensorship());
  TVideoLayerTrack* V = LayerSectionsAdd<TVideoLayerTrack>(Lane, 2, 1, 500, 3000);
  TPlxLayerPicture* Video = Pictures.Make(QStringLiteral("/p/clip.mp4"), true);
  V->AddPlxLayer(5, Video);
  V->VolumeMapControl = std::make_unique<TVolumeMapControl>();
  V->VolumeMapControl->AddDefPoint(0);
  V->BitmapPreview = std::make_unique<TBitmap32>();
  V->BitmapPreview->SetSize(8, 6);
  V->BitmapPreview->Clear(0xFF102030);
  // The list is run for both kinds of section on the same lane, so the changes pile up, and each
  // must alter the text again when it is repeated. That explains the odd formulas: halving and
  // adding 0.25 keeps the transparency between 0 and 1, and the time of a new envelope point grows
  // with the number of points, 710 with one point and 720 with two.
  const std::vector<TSectionChange> Cases{
      {"a track's end", [&] { Overlay->CutEnd += 40; }},
      {"a track's level", [&] { ++V->Level; }},
      {"a track's title", [&] { Overlay->Title += QStringLiteral("другой"); }},
      {"a layer record's transparency", [&] { Overlay->FArrPlxData[0].Transparent = Overlay->FArrPlxData[0].Transparent / 2 + 0.25; }},
      {"a layer record's entrance", [&] { Overlay->FArrPlxData[0].AnimTimeIn += 300; }},
      {"a picture's crop", [&] { Overlay->CropInfo.W += 17; }},
      {"a censorship key point", [&] { Area->GetCensorKeyPoint(0)->Time += 900; }},
      {"a video track's volume", [&] { V->AudioVolume = V->AudioVolume - 10; }},
      {"a video track's envelope", [&] { V->VolumeMapControl->AddDefPoint(700 + 10 * V->VolumeMapControl->Count()); }},
      {"the source video's cut", [&] { Video->Image()->SetVideoCutEnd(Video->Image()->VideoCutEnd() - 100000); }},
      {"a pixel of the preview picture", [&] { V->BitmapPreview->SetPixel(3, 2, V->BitmapPreview->Pixel(3, 2) + 1); }},
      {"the order of the tracks", [&] { Lane.MoveLayer(1, 0); }},
  };
  // The same tracks are written as both kinds of section, so a text remembered for one kind must
  // not be given out for the other.
  for (const bool VideoLane : {false, true}) {
    SCOPED_TRACE(VideoLane ? "the video lane" : "the overlay lane");
    ExpectSectionFollowsChanges([&] { return SaveLayersToString(Lane, VideoLane); }, Cases);
  }
}

// A lane brought to another section by reading only the tracks whose items differ ends as a whole
// read leaves it: the same section written back, the tracks in its order; the tracks whose items are
// the same keep their objects. A section that is not one the writer made is refused untouched.
TEST(SplicerClassLayerSections, ReadingOnlyTheChangedTracksEndsAsAWholeRead) {
  TLayerSectionsPictures Pictures;
  // Fills a lane with tracks 1 to 5, the same on each call but for the picture objects. Track 4 is
  // the video track; it stands at index 3, which the volume case below relies on.
  const auto Make = [&](TlayersList& Lane) {
    for (int64_t Id = 1; Id <= 5; ++Id) {
      TLayerTrack* T = Id == 4 ? LayerSectionsAdd<TVideoLayerTrack>(Lane, Id, 1, Id * 100, Id * 100 + 900)
                               : LayerSectionsAdd<TLayerTrack>(Lane, Id, 0, Id * 100, Id * 100 + 900);
      T->AddPlxLayer(10 + Id, Pictures.Make(QStringLiteral("/p/%1.png").arg(Id), Id == 4));
      // A video track with sound as a load leaves it: its envelope has its points.
      if (auto* V = dynamic_cast<TVideoLayerTrack*>(T)) {
        // A track with sound and no points would get them on loading, one at each end of its cut,
        // and its text would then differ from that of a track not read again. The cut of 1000000
        // to 6000000 gives the times 1000 and 6000 used here.
        V->AudioStreamCount = 1;
        V->VolumeMapControl = std::make_unique<TVolumeMapControl>();
        V->VolumeMapControl->AddDefPoint(1000);
        V->VolumeMapControl->AddDefPoint(6000);
      }
    }
  };
  // Every entry bound again to its picture by ID, as the window does after a read.
  std::map<int64_t, TPlxLayer*> ById;
  // Needed before texts are compared: a track read again has null layers, and the writer takes
  // file names and cuts from the pictures. An id that isn't known gives null, not a stale pointer.
  const auto Bind = [&](TlayersList& Lane) {
    for (int32_t i = 0; i < Lane.Count(); ++i)
      for (TPlxRec& R : Lane.GetLayer(i)->FArrPlxData) R.PlxLayer = ById.count(R.PlxID) ? ById[R.PlxID] : nullptr;
  };
  struct TCase {
    const char* Name;
    std::function<void(TlayersList&)> Edit;
  };
  // The edits are made to the target lane alone. Positions count from 0, so the removed track at
  // index 1 is the one with id 2.
  const std::vector<TCase> Cases{
      {"one track moved in time", [](TlayersList& L) { L.GetLayer(2)->CutBegin += 250; }},
      {"a video track's volume", [](TlayersList& L) { L.GetVideoLayer(3)->AudioVolume = 40; }},
      {"a track removed", [](TlayersList& L) { L.DelLayer(1); }},
      {"the last two tracks swapped", [](TlayersList& L) { L.MoveLayer(4, 3); }},
      {"a track added", [](TlayersList& L) { LayerSectionsAdd<TLayerTrack>(L, 9, 2, 50, 70); }},
      {"every track changed", [](TlayersList& L) {
         for (int32_t i = 0; i < L.Count(); ++i) L.GetLayer(i)->Title = QStringLiteral("t%1").arg(i);
       }},
  };
  for (const bool VideoLane : {false, true}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      TlayersList Target, Lane, Whole;
      Make(Target);
      // Filled before the edit, while each track has a first record; the track added by one of the
      // cases has none. The pictures of the target are then shared by the two lanes that are
      // compared.
      for (int32_t i = 0; i < Target.Count(); ++i) ById[Target.GetLayer(i)->GetPlxIDFromIndex(0)] = Target.GetLayer(i)->GetPlxLayerFromIndex(0);
      Make(Lane);
      Make(Whole);
      C.Edit(Target);
      const QString Text = SaveLayersToString(Target, VideoLane);
      std::map<int64_t, const TLayerTrack*> Before;
      for (int32_t i = 0; i < Lane.Count(); ++i) Before[Lane.GetLayer(i)->ID] = Lane.GetLayer(i);
      // The section the lane would write now. The call compares it with the new section to find
      // the items that differ, so it has to be taken just before, with no change to the lane in
      // between.
      const QString Present = SaveLayersToString(Lane, VideoLane);
      ASSERT_TRUE(LoadChangedLayersFromString(Text, Present, Lane, VideoLane));
      LoadLayersFromString(Text, Whole, VideoLane, nullptr);
      Bind(Lane);
      Bind(Whole);
      EXPECT_EQ(LayerSectionsIds(Lane), LayerSectionsIds(Whole));
      // Equal to a whole read and equal to the wanted section: the first catches a difference
      // between the two ways of reading, the second an error they have in common.
      EXPECT_EQ(SaveLayersToString(Lane, VideoLane), SaveLayersToString(Whole, VideoLane));
      EXPECT_EQ(SaveLayersToString(Lane, VideoLane), Text);
      // A track whose item is the same stays the very object; the others were read again.
      // The content of the item of track Id in Section.
      const auto Item = [](const QString& Section, int64_t Id) {
        // The closing tag must repeat the number of the opening one. The inner part alone is
        // returned, so a track that moves from Item_2 to Item_1 after a removal still counts as
        // the same.
        static const QRegularExpression Items(QStringLiteral("<Item_(\\d+)>(.*?)</Item_\\1>"));
        for (const QRegularExpressionMatch& M : Items.globalMatch(Section))
          if (M.captured(2).contains(QStringLiteral("<ID>%1</ID>").arg(Id))) return M.captured(2);
        return QString();
      };
      for (int32_t i = 0; i < Lane.Count(); ++i) {
        const int64_t Id = Lane.GetLayer(i)->ID;
        const auto It = Before.find(Id);
        // The track must have been there before and have the same content in both sections. An
        // added track fails the first test and a changed one the second, and for those a new
        // object is fine.
        if (It != Before.end() && Item(Text, Id) == Item(Present, Id)) {
          EXPECT_EQ(Lane.GetLayer(i), It->second) << Id;
        }
      }
    }
  }
  // Sections the writer did not make: refused, the lane as it was.
  TlayersList Lane;
  Make(Lane);
  const QString Present = SaveLayersToString(Lane, false);
  // In turn: an empty text, a repeated id, a count of 3 with one item, and the root of the other
  // kind of section. The whole read accepts the first of these and empties the lane, and it skips
  // a repeated id; this one has to return false, so that the caller can fall back.
  for (const QString& Text : {QString(), LayerSectionsText(QStringLiteral("TimeLineLayers"), LayerSectionsItem(0, QStringLiteral("<ID>1</ID>")) + LayerSectionsItem(1, QStringLiteral("<ID>1</ID>")), QStringLiteral("2")),
                              LayerSectionsText(QStringLiteral("TimeLineLayers"), LayerSectionsItem(0, QStringLiteral("<ID>1</ID>")), QStringLiteral("3")),
                              LayerSectionsText(QStringLiteral("TimeLineVideoLayers"), LayerSectionsItem(0, QStringLiteral("<ID>1</ID>")), QStringLiteral("1"))}) {
    SCOPED_TRACE(Text.toStdString());
    EXPECT_FALSE(LoadChangedLayersFromString(Text, Present, Lane, false));
    // The lane is written again and compared, which shows that the refusal came before any track
    // was touched.
    EXPECT_EQ(SaveLayersToString(Lane, false), Present);
  }
}
