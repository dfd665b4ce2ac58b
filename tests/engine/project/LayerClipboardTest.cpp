// The layer clipboard: tracks of every pasteable kind copied from one document and pasted into
// another; the container's layout; crafted containers; the clipboard tests; the memory of animated
// pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <functional>
#include <memory>

#include "engine/effects/Censorship.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerStream.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/LayerDocFixture.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// The layer document with tracks bound to its layers the way the window binds them.
struct TClipDoc : TLayerDocFixture {
  // Builds the track against the list that will own it, gives it to that list and returns a plain
  // pointer, which is good only while the list keeps the track. Level is written again after the
  // insertion, so the requested level stands whatever AddLayer did to it.
  TLayerTrack* AddTrack(bool Video, int32_t Level, int64_t Begin, int64_t End) {
    TlayersList& List = Video ? Board.LayerVideoLayers() : Board.LayerLayers();
    // Both arms of the conditional must end in one type, so the video arm is converted to the base
    // pointer explicitly and the plain arm follows it.
    auto T = Video ? std::unique_ptr<TLayerTrack>(std::make_unique<TVideoLayerTrack>(&List)) : std::make_unique<TLayerTrack>(&List);
    T->Level = Level;
    T->CutBegin = Begin;
    T->CutEnd = End;
    T->Title = QStringLiteral("Заголовок");
    T->TotalTitleDuration = End - Begin;
    int32_t Idx = 0;
    // Taken before the move, because T is null once the list has the track.
    TLayerTrack* Raw = T.get();
    List.AddLayer(std::move(T), true, Idx);
    Raw->Level = Level;
    return Raw;
  }
  // Gives the first layer the track's own ID and each later one a fresh ID from the parent list,
  // then fills the layer's record. The times 700 and 900 differ from the 1000 that a record
  // without stored times gets, so a value lost on the way shows up in the comparison.
  void Bind(TLayerTrack* T, TPlxLayer* L) {
    // Must be decided before AddPlxLayer, since that call changes the count being tested.
    const int64_t Id = T->PlxCount() == 0 ? T->ID : T->Parent->GetNextID();
    L->SetID(Id);
    T->AddPlxLayer(Id, L);
    // Relies on AddPlxLayer appending: the last record is taken to be the one just added.
    TPlxRec* R = T->GetPlxRecFromIndex(T->PlxCount() - 1);
    R->AnimTimeIn = 700;
    R->AnimTimeOut = 900;
    R->AnimationIn = LayerAnimationBit(atZoomIn);
    R->TypeDirectionIn = tdBottomToTop;
    R->LayerCutBegin = 100;
    R->LayerCutEnd = 2100;
    R->Transparent = 0.25;
  }
};

// Writes a one-colour opaque picture under the test folder and returns its path. The file format
// follows from the extension in Name. A failed save is reported as a failure, yet the path is
// still returned.
QString ClipTestPicture(const QString& Name, int W, int H) {
  const QString File = TestRootDir() + QStringLiteral("spclip/") + Name;
  QDir().mkpath(TestRootDir() + QStringLiteral("spclip"));
  QImage Image(W, H, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so the fill is what makes the file's content defined.
  Image.fill(QColor(200, 40, 90, 255));
  EXPECT_TRUE(Image.save(File));
  return File;
}

// Finds the first effect of the layer whose dynamic type is T, or null when there is none.
// DescribeLayer tests the result, while the builders below dereference it at once and so need
// layer kinds that have the effect as soon as they are created.
template <class T>
T* ClipTestEffect(TPlxLayer* L) {
  for (int32_t i = 0; i < L->Effects()->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(L->Effects()->Item(i))) return E;
  return nullptr;
}

// Numbers pass through arg's default format of six significant digits, so 0.1f prints as 0.1 and
// smaller float noise does not make two descriptions differ.
QString RectText(const TFloatRect& R) { return QStringLiteral("%1 %2 %3 %4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom); }

// Every property the clipboard carries, one line each.
QStringList DescribeLayer(TPlxLayer* L) {
  // Sections are added only for the parts a layer has, so a lost effect or a changed class shows
  // as missing or different lines when two descriptions are compared.
  QStringList D;
  D << QStringLiteral("class ") + L->ClassName() << QStringLiteral("transparent %1").arg(L->Transparent())
    << QStringLiteral("angle %1").arg(L->Angle()) << QStringLiteral("location ") + RectText(L->Location());
  if (auto* B = dynamic_cast<TPlxLayerBitmap*>(L)) D << QStringLiteral("prop %1").arg(B->Prop());
  // An absent shadow gives no line at all, whereas a disabled one gives a line with its settings;
  // the two cases are thus told apart.
  if (auto* S = ClipTestEffect<TPlxEffectShadow>(L))
    D << QStringLiteral("shadow %1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(S->Enable())
             .arg(uint32_t(S->Color()))
             .arg(S->Smooth())
             .arg(S->Angle())
             .arg(S->Size())
             .arg(S->Transparent())
             .arg(S->Mode())
             .arg(S->Persent())
             .arg(QStringLiteral("%1,%2").arg(S->Offset().X).arg(S->Offset().Y));
  // The contour sits in the else branch, so it is described for layers other than text; a text
  // layer is described by its fill and stroke, and a difference in its contour would go unnoticed
  // here.
  if (auto* T = dynamic_cast<TPlxLayerText*>(L)) {
    QStringList Colors;
    for (TColor32 C : T->Fill()->Gradient()->Colors()) Colors << QString::number(uint32_t(C));
    D << QStringLiteral("text ") + T->Text()->Text() << QStringLiteral("font ") + T->Text()->Font()
      << QStringLiteral("style %1 align %2").arg(int(T->Text()->Style())).arg(T->Text()->HAlign())
      << QStringLiteral("fill %1 %2 %3").arg(T->Fill()->Mode()).arg(uint32_t(T->Fill()->Solid())).arg(T->Fill()->Gradient()->Style())
      << QStringLiteral("colours ") + Colors.join(QLatin1Char(','));
    if (TPlxStrokePolygon* K = T->Stroke())
      D << QStringLiteral("stroke %1 %2 %3 %4 %5").arg(K->Enable()).arg(K->Width()).arg(K->Style()).arg(K->Persent()).arg(uint32_t(K->Solid()));
  } else if (auto* C = ClipTestEffect<TPlxEffectConture>(L)) {
    D << QStringLiteral("contour %1 %2 %3 ").arg(C->Enable()).arg(C->Persent()).arg(uint32_t(C->Color())) + RectText(C->Size());
  }
  if (auto* P = dynamic_cast<TPlxLayerPicture*>(L)) {
    TPlxImage* I = P->Image();
    // File and mask are compared by their full names, so a pasted picture has to refer to the same
    // paths as its source.
    D << QStringLiteral("sticker %1").arg(P->Sticker()) << QStringLiteral("file ") + I->FileName()
      << QStringLiteral("mask %1 ").arg(I->MaskApply()) + I->MaskFileName()
      << QStringLiteral("crop %1 %2 ").arg(I->AutoCrop()).arg(I->AutoProp()) + RectText(I->Crop());
    if (I->IsVideo())
      D << QStringLiteral("video %1 %2 %3 %4 %5 %6x%7")
               .arg(I->VideoDuration())
               .arg(I->VideoCutBgn())
               .arg(I->VideoCutEnd())
               .arg(I->MetaAngle)
               .arg(I->AudioStreamCount)
               .arg(I->VideoSize.X)
               .arg(I->VideoSize.Y);
  }
  return D;
}

// Describes what a paste must keep. The start, the level and the IDs are left out because pasting
// changes them, and the test asserts those separately; the start and end enter only as a length.
QStringList DescribeTrack(TLayerTrack* T) {
  QStringList D{T->ClassName(), QStringLiteral("title ") + T->Title, QStringLiteral("length %1").arg(T->CutEnd - T->CutBegin),
                QStringLiteral("layers %1").arg(T->PlxCount())};
  D << QStringLiteral("crop %1 %2 %3 %4 %5").arg(T->CropInfo.FApply).arg(T->CropInfo.X).arg(T->CropInfo.Y).arg(T->CropInfo.W).arg(T->CropInfo.H);
  for (int64_t i = 0; i < T->PlxCount(); ++i) {
    const TPlxRec& R = *T->GetPlxRecFromIndex(i);
    D << QStringLiteral("record %1 %2 %3 %4 %5 %6 %7")
             .arg(R.AnimTimeIn)
             .arg(R.AnimTimeOut)
             .arg(R.AnimationIn)
             .arg(R.TypeDirectionIn)
             .arg(R.LayerCutBegin)
             .arg(R.LayerCutEnd)
             .arg(R.Transparent);
    // A record whose layer cannot be found still has its own line above, so the mismatch shows in
    // the list and nothing is dereferenced.
    if (TPlxLayer* L = T->GetPlxLayerFromIndex(i)) D << DescribeLayer(L);
  }
  if (auto* V = dynamic_cast<TVideoLayerTrack*>(T)) {
    QStringList Points;
    // The null test is part of the loop condition, so a track without an envelope gives an empty
    // point list.
    for (int32_t i = 0; V->VolumeMapControl && i < V->VolumeMapControl->Count(); ++i)
      Points << QStringLiteral("%1:%2").arg(V->VolumeMapControl->GetPoint(i).Time).arg(V->VolumeMapControl->GetPoint(i).Volume);
    D << QStringLiteral("sound %1 %2 %3 %4 ").arg(V->AudioVolume).arg(V->GainVolume).arg(V->Mute).arg(V->AudioStreamCount) +
             V->EffectsData
      << QStringLiteral("source ") + V->VideoFileName + QStringLiteral(" %1 %2 %3").arg(V->VideoMaxDuration).arg(V->VideoCutBgn).arg(V->VideoCutEnd)
      << QStringLiteral("envelope ") + Points.join(QLatin1Char(' '))
      << QStringLiteral("preview %1x%2").arg(T->BitmapPreview->Width()).arg(T->BitmapPreview->Height());
  }
  // Only the number of areas is compared, not their key points; a track without censors gives no
  // line, which differs from one with zero areas.
  if (T->Censors) D << QStringLiteral("censors %1").arg(T->Censors->Count());
  return D;
}

// The container bytes of a copy of Tracks, as the clipboard would carry them.
QByteArray CopyTracks(const std::vector<TLayerTrack*>& Tracks, bool ActiveOnly = false) {
  // Each track becomes one item under the CutLayer root, in the order given. Writing is not
  // neutral for the tracks: a video track has its own source fields refreshed from its picture, so
  // a description of the source taken afterwards already holds them.
  TProjectStream S;
  S.Clear();
  TElementDocXML* Root = S.AddElementXML(QStringLiteral("CutLayer"));
  for (TLayerTrack* T : Tracks) WriteLayerItem(*T, Root, S, ActiveOnly);
  // The elements have to be flushed into the stream before its bytes are read, otherwise the
  // result would lack them.
  S.FlushXML();
  return S.Stream()->data();
}

// Returns the number of layers pasted, not of tracks: one track with two layers gives 2. Bytes
// that do not load also give 0, so a zero alone does not tell the two apart.
int32_t PasteBytes(const QByteArray& Bytes, TClipDoc& Into) {
  TProjectStream S;
  if (!S.LoadFromBytes(Bytes)) return 0;
  return PasteLayersFromStream(S, Into.View, Into.Board);
}

// Sets text properties that a copy could lose one by one. The middle gradient colour is half
// transparent, so a copy that dropped alpha would be noticed.
TPlxLayerText* StyledText(TClipDoc& D) {
  auto* L = TPlxLayerText::Create(D.Page());
  L->Text()->SetText(QStringLiteral("Привет, мир"));
  L->Text()->SetFont(QStringLiteral("DejaVu Sans"));
  L->Text()->SetStyle(TFontStyles(fsBold | fsUnderline));
  L->Text()->SetHAlign(tah_Center);
  L->Fill()->SetMode(fm_Gradient);
  L->Fill()->SetSolid(0xFF000000u);
  L->Fill()->Gradient()->SetStyle(gsDiamond);
  L->Fill()->Gradient()->SetColors({0xFF000000u, 0x80FF0000u, 0xFF00FF00u});
  L->Stroke()->SetEnable(true);
  L->Stroke()->SetWidth(3);
  L->Stroke()->SetSolid(0xFF102030u);
  L->SetLocation(TFloatRect(100, 120, 500, 260));
  L->SetTransparent(0.2f);
  // Dereferenced without a test: a text layer is expected to come with a shadow effect from
  // Create.
  ClipTestEffect<TPlxEffectShadow>(L)->SetEnable(true);
  ClipTestEffect<TPlxEffectShadow>(L)->SetColor(0xFF112233u);
  return L;
}

// Only the name and the place are set here. The video cases pass a path for which no file is made,
// so they must work without the media being readable.
TPlxLayerPicture* Picture(TClipDoc& D, const QString& File) {
  auto* L = TPlxLayerPicture::Create(D.Page());
  L->Image()->SetFileName(File);
  L->SetLocation(TFloatRect(40, 50, 240, 200));
  return L;
}

}  // namespace

// Every pasteable kind of track arrives in another document with all it carries: properties of
// every layer kept, new ids (the first layer's is the track's), started at the cursor with its length
// and raised above a track it would overlap.
TEST(SP_LibClipboard, TracksOfEveryKindPasteIntoAnotherProject) {
  // The paths live outside the table because the lambdas capture them by reference and run later,
  // in the loop at the end of this test.
  const QString Photo = ClipTestPicture(QStringLiteral("photo.png"), 64, 48);
  const QString Mask = ClipTestPicture(QStringLiteral("mask.png"), 64, 48);
  // One second at five frames a second gives an animation of five frames, 40 by 20 pixels.
  const QString Gif = MakeMediaFile(QStringLiteral("clip-anim.gif"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=40x20:rate=5"), QStringLiteral("-t"), QStringLiteral("1")});
  // An empty path means the animation could not be made, and the case built on it would then prove
  // nothing.
  ASSERT_FALSE(Gif.isEmpty());
  struct TCase {
    const char* Name;
    bool Video;
    int32_t Layers;  // layers expected on the pasted track
    std::function<void(TClipDoc&, TLayerTrack*)> Fill;
  };
  const std::vector<TCase> Cases{
      {"styled text with gradient and stroke", false, 1, [](TClipDoc& D, TLayerTrack* T) { D.Bind(T, StyledText(D)); }},
      {"picture with crop, mask, shadow and contour", false, 1,
       [&](TClipDoc& D, TLayerTrack* T) {
         TPlxLayerPicture* L = Picture(D, Photo);
         L->Image()->SetCrop(TFloatRect(0.1f, 0.2f, 0.9f, 0.8f));
         L->Image()->SetMaskFileName(Mask);
         L->Image()->SetMaskApply(true);
         L->SetAngle(30);
         auto* S = ClipTestEffect<TPlxEffectShadow>(L);
         S->SetEnable(true);
         S->SetMode(esm_Inner);
         S->SetOffset(TFloatPoint(4, 6));
         auto* C = ClipTestEffect<TPlxEffectConture>(L);
         C->SetEnable(true);
         C->SetColor(0xFF000000u);
         C->SetSize(TFloatRect(1, 2, 3, 4));
         // CropInfo.Y is left untouched, so the comparison also covers a field still at its
         // initial value.
         T->CropInfo.FApply = true;
         T->CropInfo.X = 4;
         T->CropInfo.W = 30;
         T->CropInfo.H = 20;
         D.Bind(T, L);
       }},
      {"sticker", false, 1,
       [&](TClipDoc& D, TLayerTrack* T) {
         TPlxLayerPicture* L = Picture(D, Photo);
         L->SetSticker(true);
         D.Bind(T, L);
       }},
      {"animated picture", false, 1, [&](TClipDoc& D, TLayerTrack* T) { D.Bind(T, Picture(D, Gif)); }},
      {"video layer with envelope, effects, preview and cuts", true, 1,
       [&](TClipDoc& D, TLayerTrack* T) {
         // Valid only because this case has Video set, which makes AddTrack build a
         // TVideoLayerTrack.
         auto* V = static_cast<TVideoLayerTrack*>(T);
         TPlxLayerPicture* L = Picture(D, QStringLiteral("/media/clip.mp4"));
         TPlxImage* I = L->Image();
         I->SetIsVideo(true);
         I->SetVideoDuration(9000000);
         // Video times are a thousand times finer than the track's: the cut from 1000000 to
         // 5000000 spans 4000 track units, the same length as the source track's 2000 to 6000.
         I->SetVideoCutBgn(1000000);
         I->SetVideoCutEnd(5000000);
         I->MetaAngle = 90;
         I->AudioStreamCount = 1;
         I->VideoSize = TPoint(320, 240);
         V->AudioVolume = 90;
         V->GainVolume = 1.5;
         V->Mute = true;
         V->AudioStreamCount = 1;
         V->EffectsData = QStringLiteral("<Effects/>");
         V->WavePaintData->FileName = I->FileName();
         V->VolumeMapControl->AddPoint({1000, 40}, true);
         V->VolumeMapControl->AddPoint({3000, 90}, true);
         V->BitmapPreview->SetSize(16, 9);
         V->BitmapPreview->Clear(0xFF336699u);
         D.Bind(T, L);
       }},
      {"censorship", false, 1,
       [&](TClipDoc& D, TLayerTrack* T) {
         D.Bind(T, Picture(D, Photo));
         T->Censors = std::make_unique<TCensors>();
         // AddCensorship returns the index that GetCensorArea needs, so each line makes an area
         // and gives that same area its key point.
         T->Censors->GetCensorArea(T->Censors->AddCensorship())->AddKeyPoint(500);
         T->Censors->GetCensorArea(T->Censors->AddCensorship())->AddKeyPoint(800);
       }},
      {"two layers", false, 2,
       [&](TClipDoc& D, TLayerTrack* T) {
         D.Bind(T, StyledText(D));
         D.Bind(T, Picture(D, Photo));
       }},
      {"a shape beside a text", false, 1,
       [&](TClipDoc& D, TLayerTrack* T) {
         // The shape is bound first and so takes the track's ID. The paste drops it, and the text,
         // second in the source, must then become the first layer and share the new track's ID.
         D.Bind(T, TPlxLayerShapeRect::Create(D.Page()));
         D.Bind(T, StyledText(D));
       }},
  };
  // Each case gets fresh source and target documents, so no track or selection carries over from
  // the case before.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TClipDoc From;
    TLayerTrack* Source = From.AddTrack(C.Video, 1, 2000, 6000);
    C.Fill(From, Source);
    const QByteArray Bytes = CopyTracks({Source});
    TClipDoc Into;
    // A track on the same level around the cursor: the paste goes one level up.
    TLayerTrack* Blocker = Into.AddTrack(C.Video, 1, 9000, 20000);
    // The pasted track is 4000 long and so would cover 10000 to 14000 on level 1, inside the
    // blocker's 9000 to 20000; level 2 is the first one free.
    Into.Board.SetTimePosition(10000);
    // Asked of a temporary list, so the later comparison holds only while all lists draw their IDs
    // from one shared, rising sequence.
    const int64_t IdBefore = TlayersList().GetNextID();
    // Fatal on a mismatch, since the lines below reach for the second track and its first layer by
    // index.
    ASSERT_EQ(PasteBytes(Bytes, Into), C.Layers);
    TlayersList& List = C.Video ? Into.Board.LayerVideoLayers() : Into.Board.LayerLayers();
    ASSERT_EQ(List.Count(), 2);
    TLayerTrack* Pasted = List.GetLayer(1);
    EXPECT_EQ(Pasted->CutBegin, 10000);
    EXPECT_EQ(Pasted->Level, 2);
    EXPECT_EQ(Blocker->Level, 1);
    EXPECT_TRUE(Pasted->Select());
    EXPECT_GT(Pasted->ID, IdBefore);
    EXPECT_EQ(Pasted->GetPlxLayerFromIndex(0)->ID(), Pasted->ID);
    // Strictly rising IDs also prove that no two layers of the pasted track share one.
    for (int64_t i = 1; i < Pasted->PlxCount(); ++i) EXPECT_GT(Pasted->GetPlxIDFromIndex(i), Pasted->GetPlxIDFromIndex(i - 1));
    // The source as a paste is expected to rebuild it: a shape layer has no place in the copy, and a
    // layer's record starts with the entrance and exit times of a new record where none are stored.
    // Setting a picture's location freely on the way in leaves its automatic proportions off.
    for (int64_t i = 0; i < Source->PlxCount(); ++i)
      if (auto* P = dynamic_cast<TPlxLayerPicture*>(Source->GetPlxLayerFromIndex(i))) P->Image()->SetAutoProp(false);
    // The bytes were copied earlier, so trimming the source now changes only what is expected of
    // the paste. The branch runs for the shape case, where the source has two layers and one is
    // expected.
    if (C.Layers != Source->PlxCount()) {
      // Goes from the back so that an erase does not shift the entries still to be visited: the
      // text at 1 is kept, then the shape at 0 is removed.
      for (int64_t i = Source->PlxCount() - 1; i >= 0; --i)
        if (!dynamic_cast<TPlxLayerText*>(Source->GetPlxLayerFromIndex(i)) &&
            !dynamic_cast<TPlxLayerPicture*>(Source->GetPlxLayerFromIndex(i)))
          Source->FArrPlxData.erase(Source->FArrPlxData.begin() + i);
    }
    EXPECT_EQ(DescribeTrack(Pasted), DescribeTrack(Source));
    if (C.Video) {
      // DescribeTrack covers just the preview's width and height, so its master alpha is checked
      // on its own.
      EXPECT_EQ(Pasted->BitmapPreview->MasterAlpha(), 180);
    }
  }
}

// The layout a reader elsewhere relies on: element order and names, colours as unsigned numbers,
// the copy refreshing a video track's source first, and the active-layer copy's count.
TEST(SP_LibClipboard, CopyWritesTheContainerLayout) {
  TClipDoc D;
  TLayerTrack* T = D.AddTrack(true, 0, 0, 3000);
  auto* V = static_cast<TVideoLayerTrack*>(T);
  TPlxLayerPicture* L = Picture(D, QStringLiteral("/media/a.mp4"));
  L->Image()->SetIsVideo(true);
  // Set on the picture alone; the track's own VideoCutEnd is left for the copy to fill in, which
  // is checked below.
  L->Image()->SetVideoCutEnd(3000000);
  V->BitmapPreview->SetSize(4, 4);
  D.Bind(T, L);
  TLayerTrack* Text = D.AddTrack(false, 0, 0, 3000);
  TPlxLayerText* Plain = TPlxLayerText::Create(D.Page());
  Plain->Fill()->SetSolid(0xFF000000u);
  D.Bind(Text, Plain);
  TLayerTrack* Shape = D.AddTrack(false, 1, 0, 3000);
  D.Bind(Shape, TPlxLayerShapeRect::Create(D.Page()));

  TProjectStream S;
  ASSERT_TRUE(S.LoadFromBytes(CopyTracks({T, Text, Shape})));
  // The items follow the order of the copied tracks: 0 is the video track, 1 the text, 2 the
  // shape. They point into the elements of S, so all reading through them is done before S is
  // loaded again further down.
  const TBlockDocXML Items = S.GetRoot()->ElementsByName(QStringLiteral("LayerItem"));
  ASSERT_EQ(Items.size(), 3u);
  QStringList Names;
  for (TElementDocXML* E : Items[0]->Elements()) Names << E->Name();
  // Compared as one string, so a renamed, added, missing or moved element fails alike.
  EXPECT_EQ(Names.join(QLatin1Char(' ')),
            QStringLiteral("ClassName ID Level Title CutBegin CutEnd IsFullShow PaintX PaintW TotalTitleDuration PLXCount "
                           "VLCropInfo VideoPostCardFlag AudioVolume GainVolume Mute AudioStreamCount EffectIconVisible "
                           "MuteIconVisible VolumeMapControl PreviewMini VideoFileName VideoMaxDuration VideoCutBgn "
                           "VideoCutEnd PlxData"));
  EXPECT_EQ(V->VideoFileName, QStringLiteral("/media/a.mp4"));
  EXPECT_EQ(V->VideoCutEnd, 3000000);
  TElementDocXML* TextLayer = S.GetElementXML(QStringLiteral("PlxLayer_0"), S.GetElementXML(QStringLiteral("PlxData"), Items[1]));
  ASSERT_NE(TextLayer, nullptr);
  // No style was set on this text, and the copy leaves the element out instead of writing an empty
  // one.
  EXPECT_EQ(S.GetElementXML(QStringLiteral("FontStyle"), TextLayer), nullptr);
  // 0xFF000000 is 4278190080 as an unsigned number; written as a signed 32-bit value it would read
  // -16777216.
  EXPECT_EQ(S.ReadString(TextLayer, QStringLiteral("Fill_Solid"), QString()), QStringLiteral("4278190080"));
  TElementDocXML* ShapeLayer = S.GetElementXML(QStringLiteral("PlxLayer_0"), S.GetElementXML(QStringLiteral("PlxData"), Items[2]));
  ASSERT_NE(ShapeLayer, nullptr);
  // A shape's element is written, with its contour, but has no LayerType, so a reader has no kind
  // to build from it.
  EXPECT_FALSE(S.TagExists(ShapeLayer, QStringLiteral("LayerType")));
  EXPECT_NE(S.GetElementXML(QStringLiteral("Conture_Size"), ShapeLayer), nullptr);
  EXPECT_TRUE(S.TagExists(ShapeLayer, QStringLiteral("Conture_Percent")));

  // The canvas's copy of a track that does not hold the active layer: a count of 1 and no layer.
  D.View->UnSelectLayer(false);
  // Plain lies on the Text track, so in the copies made after this the video track has no active
  // layer to write.
  D.View->SelectLayer(Plain, false);
  ASSERT_TRUE(S.LoadFromBytes(CopyTracks({T, Text}, true)));
  const TBlockDocXML Active = S.GetRoot()->ElementsByName(QStringLiteral("LayerItem"));
  // The count does not match the empty group beneath it, so a reader must go by the layers
  // actually present.
  EXPECT_EQ(S.ReadInteger(Active[0], QStringLiteral("PLXCount"), 0), 1);
  EXPECT_TRUE(S.GetElementXML(QStringLiteral("PlxData"), Active[0])->Elements().empty());
  EXPECT_NE(S.GetElementXML(QStringLiteral("PlxLayer_0"), S.GetElementXML(QStringLiteral("PlxData"), Active[1])), nullptr);
  TClipDoc Into;
  TProjectStream P;
  ASSERT_TRUE(P.LoadFromBytes(CopyTracks({T, Text}, true)));
  // Only the text layer arrives: an item without any layer must not leave an empty video track
  // behind.
  EXPECT_EQ(PasteLayersFromStream(P, Into.View, Into.Board), 1);
  EXPECT_EQ(Into.Board.LayerVideoLayers().Count(), 0);
  EXPECT_EQ(Into.Board.LayerLayers().Count(), 1);
}

// Containers any program may put on the clipboard paste what they validly hold and nothing else,
// quickly, whatever their counts say.
TEST(SP_LibClipboard, CraftedContainersPasteNothingOrDefaults) {
  // The lower-case level element is read as the track's level all the same, as the check for 3
  // shows, while the root's name must match in case. The inner text is filled in before it is
  // inserted, so no marker of its own remains for a later arg to replace.
  const QString Valid = QStringLiteral(
      "<LayerItem><ClassName>TLayerTrack</ClassName><level>3</level><CutBegin>100</CutBegin><CutEnd>2100</CutEnd>"
      "<PLXCount>%1</PLXCount><PlxData>%2</PlxData></LayerItem>");
  // Colour 1 is missing between 0 and 2, and the transparency of 7 is out of range; the checks
  // expect 0 for both.
  const QString TextLayer = QStringLiteral(
      "<PlxLayer_0><LayerType>1</LayerType><text>abc</text><Gradient_Color_Count>%1</Gradient_Color_Count>"
      "<Gradient_Colors0>4278190080</Gradient_Colors0><Gradient_Colors2>255</Gradient_Colors2>"
      "<Transparent>7</Transparent></PlxLayer_0>");
  struct TCase {
    const char* Name;
    QString Xml;
    int32_t Pasted;
    std::function<void(TClipDoc&)> Check;
  };
  const std::vector<TCase> Cases{
      {"a root differing in letter case", QStringLiteral("<cutlayer>") + Valid.arg(1).arg(TextLayer.arg(3)) + QStringLiteral("</cutlayer>"), 0, {}},
      {"another root", QStringLiteral("<Cut>") + Valid.arg(1).arg(TextLayer.arg(3)) + QStringLiteral("</Cut>"), 0, {}},
      {"no groups", QStringLiteral("<CutLayer><LayerItem><PLXCount>5</PLXCount></LayerItem></CutLayer>"), 0, {}},
      {"a layer of no known type", QStringLiteral("<CutLayer>") + Valid.arg(1).arg(QStringLiteral("<PlxLayer_0><LayerType>9</LayerType></PlxLayer_0>")) + QStringLiteral("</CutLayer>"), 0, {}},
      {"counts of 2^62 and 2^31", QStringLiteral("<CutLayer>") + Valid.arg(QStringLiteral("4611686018427387904")).arg(TextLayer.arg(QStringLiteral("2147483648"))) + QStringLiteral("</CutLayer>"), 1,
       [](TClipDoc& D) {
         TLayerTrack* T = D.Board.LayerLayers().GetLayer(0);
         // An ASSERT inside a lambda leaves just that lambda, which must return void for it; the
         // loop then goes on with the next case.
         ASSERT_NE(T, nullptr);
         EXPECT_EQ(T->Level, 3);
         // The length is kept, 2100 - 100 = 2000, while the start belongs to the cursor.
         EXPECT_EQ(T->CutEnd - T->CutBegin, 2000);
         auto* L = dynamic_cast<TPlxLayerText*>(T->GetPlxLayerFromIndex(0));
         ASSERT_NE(L, nullptr);
         EXPECT_EQ(L->Text()->Text(), QStringLiteral("abc"));
         EXPECT_EQ(L->Transparent(), 0.0f);
         // The declared 2147483648 colours shrink to the three up to the highest index present,
         // with the gap at index 1 filled by 0.
         EXPECT_EQ(L->Fill()->Gradient()->Colors(), (TArrayOfColor32{0xFF000000u, 0, 255}));
         // The record's values where the container has none.
         EXPECT_EQ(T->GetPlxRecFromIndex(0)->AnimTimeIn, 1000);
         EXPECT_EQ(T->GetPlxRecFromIndex(0)->AnimTimeOut, 1000);
         EXPECT_EQ(T->GetPlxRecFromIndex(0)->AnimationIn, 0u);
       }},
      {"a count below the colours present", QStringLiteral("<CutLayer>") + Valid.arg(1).arg(TextLayer.arg(1)) + QStringLiteral("</CutLayer>"), 1,
       [](TClipDoc& D) {
         auto* L = dynamic_cast<TPlxLayerText*>(D.Board.LayerLayers().GetLayer(0)->GetPlxLayerFromIndex(0));
         // Here the count is the lower limit of the two: with 1 declared, the colour stored at
         // index 2 is ignored.
         EXPECT_EQ(L->Fill()->Gradient()->Colors(), (TArrayOfColor32{0xFF000000u}));
       }},
      {"a video track without envelope points",
       QStringLiteral("<CutLayer><LayerItem><ClassName>TVideoLayerTrack</ClassName><AudioStreamCount>1</AudioStreamCount>"
                      "<VideoCutBgn>2000000</VideoCutBgn><VideoCutEnd>7000000</VideoCutEnd><VideoFileName>v.mp4</VideoFileName>"
                      "<VolumeMapControl><Count>3</Count></VolumeMapControl><PLXCount>1</PLXCount><PlxData><PlxLayer_0>"
                      "<LayerType>3</LayerType><IsVideo>-1</IsVideo><VideoPreview><Bitmap32>60<BeginPos>0</BeginPos></Bitmap32>"
                      "</VideoPreview></PlxLayer_0></PlxData><PreviewMini><Bitmap32>99999<BeginPos>0</BeginPos></Bitmap32>"
                      "</PreviewMini></LayerItem></CutLayer>"),
       1,
       [](TClipDoc& D) {
         // Three envelope points are declared and none given, so the envelope falls back to two
         // points at the ends of the cut: 2000000 and 7000000 become 2000 and 7000. The length of
         // 5000 comes from the same cut, as the item has no CutBegin or CutEnd. The Bitmap32
         // entries have no picture written behind them, and the track still pastes.
         TVideoLayerTrack* V = D.Board.LayerVideoLayers().GetVideoLayer(0);
         ASSERT_NE(V, nullptr);
         ASSERT_EQ(V->VolumeMapControl->Count(), 2);
         EXPECT_EQ(V->VolumeMapControl->GetPoint(0).Time, 2000);
         EXPECT_EQ(V->VolumeMapControl->GetPoint(1).Time, 7000);
         EXPECT_EQ(V->CutEnd - V->CutBegin, 5000);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProjectStream S;
    // The text goes straight into the stream's document and is then flushed and read back through
    // a second stream, so the container itself is well formed and only its elements are unusual.
    S.SimploXML()->LoadFromString(C.Xml);
    S.FlushXML();
    TClipDoc Into;
    TProjectStream P;
    ASSERT_TRUE(P.LoadFromBytes(S.Stream()->data()));
    EXPECT_EQ(PasteLayersFromStream(P, Into.View, Into.Board), C.Pasted);
    if (C.Pasted == 0) {
      EXPECT_EQ(Into.Board.LayerLayers().Count() + Into.Board.LayerVideoLayers().Count(), 0);
      // A refused item must not leave a layer on the page either, even though no track refers to
      // it.
      EXPECT_EQ(Into.Page()->Layers()->Count(), 0);
    }
    // The cases that paste nothing have an empty function here, and calling one would throw.
    if (C.Check) C.Check(Into);
  }
  // Cut-off bytes are no container; a document without a page takes nothing.
  TProjectStream S;
  TClipDoc From;
  TLayerTrack* T = From.AddTrack(false, 0, 0, 1000);
  From.Bind(T, StyledText(From));
  const QByteArray Bytes = CopyTracks({T});
  // Tries a single byte, a third and a half of a valid container. The same stream then loads the
  // full bytes, so a failed load must leave it usable.
  for (qsizetype Cut : {qsizetype(1), Bytes.size() / 3, Bytes.size() / 2}) EXPECT_FALSE(S.LoadFromBytes(Bytes.left(Cut)));
  ASSERT_TRUE(S.LoadFromBytes(Bytes));
  TClipDoc Empty;
  // With the pages gone there is nowhere to put a layer, so neither a count nor a bare track may
  // result from bytes that are valid in themselves.
  Empty.View->Pages()->Clear(true);
  EXPECT_EQ(PasteLayersFromStream(S, Empty.View, Empty.Board), 0);
  EXPECT_EQ(Empty.Board.LayerLayers().Count(), 0);
}

// The clipboard tests the paste commands ask, and the animated pictures' memory.
TEST(SP_LibClipboard, ClipboardTestsAndAnimatedPictureMemory) {
  // The clipboard exists only with a running application object, so this test needs one set up by
  // the test program.
  QClipboard* Clipboard = QApplication::clipboard();
  ASSERT_NE(Clipboard, nullptr);
  // Puts a real container on the clipboard, in the same way for each XML, so the answers below
  // depend only on the elements.
  const auto Put = [&](const QString& Xml) {
    TProjectStream S;
    S.SimploXML()->LoadFromString(Xml);
    S.FlushXML();
    S.CopyToClipboard();
  };
  Clipboard->clear();
  EXPECT_FALSE(IsLayerInClipboard());
  // Plain text that merely spells the root element is not a container and must be refused.
  Clipboard->setText(QStringLiteral("<CutLayer/>"));
  EXPECT_FALSE(IsLayerInClipboard());
  // A proper container with another root is refused too, so the format alone does not decide.
  Put(QStringLiteral("<CutMusic><TrackItem/></CutMusic>"));
  EXPECT_FALSE(IsLayerInClipboard());
  Put(QStringLiteral("<CutLayer><LayerItem><ClassName>TLayerTrack</ClassName></LayerItem></CutLayer>"));
  EXPECT_TRUE(IsLayerInClipboard());
  EXPECT_FALSE(ClipboardHasVideoLayer());
  Put(QStringLiteral("<CutLayer><LayerItem><ClassName>TVideoLayerTrack</ClassName></LayerItem></CutLayer>"));
  EXPECT_TRUE(ClipboardHasVideoLayer());
  // Leaves no container behind for tests that look at the clipboard later.
  Clipboard->clear();

  const QString Gif = MakeMediaFile(QStringLiteral("clip-ten.gif"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=200x100:rate=10"), QStringLiteral("-frames:v"), QStringLiteral("10")});
  ASSERT_FALSE(Gif.isEmpty());
  TClipDoc D;
  // Taken before any picture is added, so the figure at the end comes from the pictures alone.
  EXPECT_EQ(CalcGifLayersMemory(D.View), 0);
  TPlxLayerPicture* Still = Picture(D, ClipTestPicture(QStringLiteral("still.png"), 30, 30));
  TPlxLayerPicture* Animated = Picture(D, Gif);
  // So far the pictures have been given just a file name and a place; the view is painted once
  // before their animation and memory are asked about.
  TBitmap32 Paint(64, 36);
  D.View->Resize(64, 36);
  D.View->Paint(&Paint, pf_Bitmap);
  ASSERT_TRUE(Animated->Image()->AnimatedGIF());
  EXPECT_FALSE(Still->Image()->AnimatedGIF());
  // Ten frames of 200 by 100 pixels at 4 bytes each: 10 * 200 * 100 * 4 = 800000. The still
  // picture would add 30 * 30 * 4 = 3600 if it were counted, so the exact figure shows that it is
  // not.
  EXPECT_EQ(CalcGifLayersMemory(D.View), 800000);
}
