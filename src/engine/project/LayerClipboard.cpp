// The layer clipboard: the "CutLayer" container written from layer tracks and pasted back as new
// tracks and layers, the clipboard tests the paste commands ask, and the memory of animated pictures.
#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/project/CheckedReaders.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerStream.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxHistory.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

const QString kCutLayerRoot = QStringLiteral("CutLayer");
const QString kLayerItem = QStringLiteral("LayerItem");
const QString kVideoLayerTrackClass = QStringLiteral("TVideoLayerTrack");

// Geometry, angles and effect lengths read back: finite and within +-1e6.
constexpr double kClipMaxReal = 1e6;
// Sources of a video picture: 0 .. 2^53 microseconds.
constexpr int64_t kClipMaxMicroseconds = int64_t(1) << 53;

template <class T>
T* ClipFirstEffect(const TPlxLayer* L) {
  TPlxEffectCollection* List = L ? L->Effects() : nullptr;
  if (!List) return nullptr;
  for (int32_t i = 0; i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

TPlxImage* ClipPicture(const TPlxLayer* L) {
  auto* P = dynamic_cast<const TPlxLayerPicture*>(L);
  return P ? P->Image() : nullptr;
}

TPlxPage* ClipFirstPage(const TPlxView* View) {
  if (!View || !View->Pages() || View->Pages()->Count() < 1) return nullptr;
  return dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
}

// Colours are written as unsigned decimals (an opaque black is 4278190080).
void ClipWriteColor(TProjectStream& S, TElementDocXML* E, const QString& Name, TColor32 C) {
  S.WriteInteger(E, Name, int64_t(uint32_t(C)));
}

double ClipReadReal(const TProjectStream& S, TElementDocXML* E, const QString& Name, double Default) {
  return ReadCheckedReal(S, E, Name, Default, -kClipMaxReal, kClipMaxReal);
}

void ClipWriteRect(TProjectStream& S, TElementDocXML* Parent, const QString& Name, const TFloatRect& R) {
  TElementDocXML* G = S.AddElementXML(Name, Parent);
  S.WriteDouble(G, QStringLiteral("Left"), R.Left);
  S.WriteDouble(G, QStringLiteral("Top"), R.Top);
  S.WriteDouble(G, QStringLiteral("Right"), R.Right);
  S.WriteDouble(G, QStringLiteral("Bottom"), R.Bottom);
}

TFloatRect ClipReadRect(const TProjectStream& S, TElementDocXML* G, const TFloatRect& Default) {
  return TFloatRect(float(ClipReadReal(S, G, QStringLiteral("Left"), Default.Left)),
                    float(ClipReadReal(S, G, QStringLiteral("Top"), Default.Top)),
                    float(ClipReadReal(S, G, QStringLiteral("Right"), Default.Right)),
                    float(ClipReadReal(S, G, QStringLiteral("Bottom"), Default.Bottom)));
}

// A picture as a stream element "Bitmap32" under a group Name of Parent; a failure writes what it
// got to and goes no further.
void ClipWritePicture(TProjectStream& S, TElementDocXML* Parent, const QString& Name, const TBitmap32* B) {
  if (!B || B->Width() < 1 || B->Height() < 1) return;
  try {
    TElementDocXML* G = S.AddElementXML(Name, Parent);
    S.WritePicture(G, QStringLiteral("Bitmap32"), *B, false);
  } catch (...) {
  }
}

// The picture of the "Bitmap32" stream of group G into Target; a stream that holds no complete
// picture leaves Target as it was.
void ClipReadPicture(TProjectStream& S, TElementDocXML* G, TBitmap32& Target) {
  if (!G) return;
  try {
    QBuffer Bytes;
    Bytes.open(QIODevice::ReadWrite);
    if (S.ReadStream(G, QStringLiteral("Bitmap32"), &Bytes) <= 0) return;
    Bytes.seek(0);
    ReadBmp32(&Bytes, Target);
  } catch (...) {
  }
}

// ---- One layer's properties ----

void WriteLayerProperties(TProjectStream& S, TElementDocXML* E, TPlxLayer* L) {
  auto* Text = dynamic_cast<TPlxLayerText*>(L);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
  auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  const bool Video = Image && Image->IsVideo();
  S.WriteInteger(E, QStringLiteral("ID"), L->ID());
  S.WriteDouble(E, QStringLiteral("Transparent"), L->Transparent());
  S.WriteDouble(E, QStringLiteral("Angle"), L->Angle());
  if (Text) S.WriteInteger(E, QStringLiteral("LayerType"), 1);
  if (Picture) {
    S.WriteInteger(E, QStringLiteral("LayerType"), Video ? 3 : 2);
    S.WriteBoolean(E, QStringLiteral("IsVideo"), Video);
    S.WriteBoolean(E, QStringLiteral("Sticker"), Picture->Sticker());
    if (Image) {
      S.WriteString(E, QStringLiteral("Image_FileName"), Image->FileName());
      S.WriteBoolean(E, QStringLiteral("Image_MaskApply"), Image->MaskApply());
      S.WriteString(E, QStringLiteral("Image_MaskFileName"), Image->MaskFileName());
      S.WriteBoolean(E, QStringLiteral("AutoCrop"), Image->AutoCrop());
      S.WriteBoolean(E, QStringLiteral("AutoProp"), Image->AutoProp());
      ClipWriteRect(S, E, QStringLiteral("Image_Crop"), Image->Crop());
    }
  }
  if (Bitmap) {
    S.WriteBoolean(E, QStringLiteral("Prop"), Bitmap->Prop());
    if (auto* Shadow = ClipFirstEffect<TPlxEffectShadow>(L)) {
      ClipWriteColor(S, E, QStringLiteral("Shadow_Color"), Shadow->Color());
      S.WriteBoolean(E, QStringLiteral("Shadow_Enable"), Shadow->Enable());
      S.WriteDouble(E, QStringLiteral("Shadow_Smooth"), Shadow->Smooth());
      S.WriteDouble(E, QStringLiteral("Shadow_Angle"), Shadow->Angle());
      S.WriteDouble(E, QStringLiteral("Shadow_Size"), Shadow->Size());
      S.WriteDouble(E, QStringLiteral("Shadow_Transparent"), Shadow->Transparent());
      S.WriteInteger(E, QStringLiteral("Shadow_Mode"), Shadow->Mode());
      S.WriteBoolean(E, QStringLiteral("Shadow_Persent"), Shadow->Persent());
      S.WriteDouble(E, QStringLiteral("Shadow_Offset_X"), Shadow->Offset().X);
      S.WriteDouble(E, QStringLiteral("Shadow_Offset_Y"), Shadow->Offset().Y);
    }
  }
  if (Text) {
    TPlxText* T = Text->Text();
    TPlxFillPolygon* F = Text->Fill();
    S.WriteString(E, QStringLiteral("FontName"), T->Font());
    S.WriteInteger(E, QStringLiteral("HAlign"), T->HAlign());
    if (T->Style() != TFontStyles()) {
      TElementDocXML* G = S.AddElementXML(QStringLiteral("FontStyle"), E);
      S.WriteBoolean(G, QStringLiteral("fsBold"), T->Style().testFlag(fsBold));
      S.WriteBoolean(G, QStringLiteral("fsItalic"), T->Style().testFlag(fsItalic));
      S.WriteBoolean(G, QStringLiteral("fsUnderline"), T->Style().testFlag(fsUnderline));
      S.WriteBoolean(G, QStringLiteral("fsStrikeOut"), T->Style().testFlag(fsStrikeOut));
    }
    S.WriteInteger(E, QStringLiteral("Fill_Mode"), F->Mode());
    ClipWriteColor(S, E, QStringLiteral("Fill_Solid"), F->Solid());
    S.WriteString(E, QStringLiteral("Texture_FileName"), F->Texture()->FileName());
    S.WriteDouble(E, QStringLiteral("TextureScale"), F->Texture()->Scale());
    S.WriteInteger(E, QStringLiteral("Gradient_Style"), F->Gradient()->Style());
    const TArrayOfColor32& Colors = F->Gradient()->Colors();
    S.WriteInteger(E, QStringLiteral("Gradient_Color_Count"), int64_t(Colors.size()));
    for (size_t i = 0; i < Colors.size(); ++i)
      ClipWriteColor(S, E, QStringLiteral("Gradient_Colors") + QString::number(i), Colors[i]);
    if (TPlxStrokePolygon* K = Text->Stroke()) {
      S.WriteBoolean(E, QStringLiteral("Stroke_Persent"), K->Persent());
      S.WriteInteger(E, QStringLiteral("Stroke_Style"), K->Style());
      S.WriteDouble(E, QStringLiteral("Stroke_Width"), K->Width());
      S.WriteBoolean(E, QStringLiteral("Stroke_Enable"), K->Enable());
      ClipWriteColor(S, E, QStringLiteral("Stroke_Color"), K->Solid());
    }
    S.WriteString(E, QStringLiteral("Text"), T->Text());
  } else if (Bitmap) {
    if (auto* C = ClipFirstEffect<TPlxEffectConture>(L)) {
      const TFloatRect Size = C->Size();
      S.WriteBoolean(E, QStringLiteral("Conture_Persent"), C->Persent());
      ClipWriteRect(S, E, QStringLiteral("Conture_Size"), Size);
      S.WriteBoolean(E, QStringLiteral("Conture_Percent"), C->Persent());
      S.WriteDouble(E, QStringLiteral("Conture_Size_Left"), Size.Left);
      S.WriteDouble(E, QStringLiteral("Conture_Size_Right"), Size.Right);
      S.WriteDouble(E, QStringLiteral("Conture_Size_Top"), Size.Top);
      S.WriteDouble(E, QStringLiteral("Conture_Size_Bottom"), Size.Bottom);
      ClipWriteColor(S, E, QStringLiteral("Conture_Color"), C->Color());
      S.WriteBoolean(E, QStringLiteral("Conture_Enable"), C->Enable());
    }
  }
  ClipWriteRect(S, E, QStringLiteral("Location"), L->Location());
  if (Video) {
    S.WriteInteger(E, QStringLiteral("MetaAngle"), Image->MetaAngle);
    S.WriteInteger(E, QStringLiteral("AudioStreamCount"), Image->AudioStreamCount);
    S.WriteInteger(E, QStringLiteral("VideoDuration"), Image->VideoDuration());
    S.WriteInteger(E, QStringLiteral("VideoCurrentTime"), Image->VideoCurrentTime());
    S.WriteInteger(E, QStringLiteral("VideoCutBgn"), Image->VideoCutBgn());
    S.WriteInteger(E, QStringLiteral("VideoCutEnd"), Image->VideoCutEnd());
    S.WriteInteger(E, QStringLiteral("AudioStreamCount"), Image->AudioStreamCount);
    S.WriteInteger(E, QStringLiteral("VideoWidth"), Image->VideoSize.X);
    S.WriteInteger(E, QStringLiteral("VideoHeight"), Image->VideoSize.Y);
    ClipWritePicture(S, E, QStringLiteral("VideoPreview"), Image->Bitmap());
  }
}

// The gradient colours of a text layer: as many as the count says, but no more than the highest
// colour element present (a count is never trusted to size the array); missing ones 0.
TArrayOfColor32 ClipReadGradientColors(TProjectStream& S, TElementDocXML* E) {
  const int64_t Count = S.ReadInteger(E, QStringLiteral("Gradient_Color_Count"), 0);
  const std::vector<TNumberedChild> Present = NumberedChildren(E, QStringLiteral("Gradient_Colors"), Count, true);
  TArrayOfColor32 Colors(Present.empty() ? 0 : size_t(Present.back().first + 1), 0);
  for (const TNumberedChild& C : Present)
    Colors[size_t(C.first)] = ReadCheckedColor(S, E, QStringLiteral("Gradient_Colors") + QString::number(C.first), 0);
  return Colors;
}

void ReadLayerProperties(TProjectStream& S, TElementDocXML* E, TPlxLayer* L) {
  auto* Text = dynamic_cast<TPlxLayerText*>(L);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
  auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  if (Image) Image->SetIsVideo(S.ReadBoolean(E, QStringLiteral("IsVideo"), Image->IsVideo()));
  L->SetTransparent(float(ReadCheckedReal(S, E, QStringLiteral("Transparent"), L->Transparent(), 0.0, 1.0)));
  L->SetAngle(float(ClipReadReal(S, E, QStringLiteral("Angle"), L->Angle())));
  if (Picture) {
    Picture->SetSticker(S.ReadBoolean(E, QStringLiteral("Sticker"), Picture->Sticker()));
    if (Image) {
      Image->SetMaskApply(S.ReadBoolean(E, QStringLiteral("Image_MaskApply"), Image->MaskApply()));
      Image->SetMaskFileName(S.ReadString(E, QStringLiteral("Image_MaskFileName"), Image->MaskFileName()));
      Image->SetFileName(S.ReadString(E, QStringLiteral("Image_FileName"), Image->FileName()));
      Image->SetAutoCrop(S.ReadBoolean(E, QStringLiteral("AutoCrop"), Image->AutoCrop()));
      Image->SetAutoProp(S.ReadBoolean(E, QStringLiteral("AutoProp"), Image->AutoProp()));
      if (TElementDocXML* Crop = S.GetElementXML(QStringLiteral("Image_Crop"), E))
        Image->SetCrop(ClipReadRect(S, Crop, Image->Crop()));
    }
  }
  if (Bitmap) {
    Bitmap->SetProp(S.ReadBoolean(E, QStringLiteral("Prop"), Bitmap->Prop()));
    if (auto* Shadow = ClipFirstEffect<TPlxEffectShadow>(L)) {
      Shadow->SetColor(ReadCheckedColor(S, E, QStringLiteral("Shadow_Color"), Shadow->Color()));
      Shadow->SetEnable(S.ReadBoolean(E, QStringLiteral("Shadow_Enable"), Shadow->Enable()));
      Shadow->SetSmooth(float(ClipReadReal(S, E, QStringLiteral("Shadow_Smooth"), Shadow->Smooth())));
      Shadow->SetAngle(float(ClipReadReal(S, E, QStringLiteral("Shadow_Angle"), Shadow->Angle())));
      Shadow->SetSize(float(ClipReadReal(S, E, QStringLiteral("Shadow_Size"), Shadow->Size())));
      Shadow->SetTransparent(float(ReadCheckedReal(S, E, QStringLiteral("Shadow_Transparent"), Shadow->Transparent(), 0.0, 1.0)));
      Shadow->SetMode(ReadCheckedEnum(S, E, QStringLiteral("Shadow_Mode"), Shadow->Mode(), esm_Inner));
      Shadow->SetPersent(S.ReadBoolean(E, QStringLiteral("Shadow_Persent"), Shadow->Persent()));
      const TFloatPoint Offset = Shadow->Offset();
      Shadow->SetOffset(TFloatPoint(float(ClipReadReal(S, E, QStringLiteral("Shadow_Offset_X"), Offset.X)),
                                    float(ClipReadReal(S, E, QStringLiteral("Shadow_Offset_Y"), Offset.Y))));
    }
  }
  if (Text) {
    TPlxText* T = Text->Text();
    TPlxFillPolygon* F = Text->Fill();
    T->SetFont(S.ReadString(E, QStringLiteral("FontName"), T->Font()));
    T->SetHAlign(ReadCheckedEnum(S, E, QStringLiteral("HAlign"), T->HAlign(), tah_Right));
    if (TElementDocXML* G = S.GetElementXML(QStringLiteral("FontStyle"), E)) {
      TFontStyles Style;
      if (S.ReadBoolean(G, QStringLiteral("fsBold"), false)) Style |= fsBold;
      if (S.ReadBoolean(G, QStringLiteral("fsItalic"), false)) Style |= fsItalic;
      if (S.ReadBoolean(G, QStringLiteral("fsUnderline"), false)) Style |= fsUnderline;
      if (S.ReadBoolean(G, QStringLiteral("fsStrikeOut"), false)) Style |= fsStrikeOut;
      T->SetStyle(Style);
    }
    F->SetMode(ReadCheckedEnum(S, E, QStringLiteral("Fill_Mode"), F->Mode(), fm_Picture));
    F->SetSolid(ReadCheckedColor(S, E, QStringLiteral("Fill_Solid"), F->Solid()));
    F->Texture()->SetFileName(S.ReadString(E, QStringLiteral("Texture_FileName"), F->Texture()->FileName()));
    F->Texture()->SetScale(float(ReadCheckedReal(S, E, QStringLiteral("TextureScale"), F->Texture()->Scale(), 0.0, kClipMaxReal)));
    F->Gradient()->SetStyle(ReadCheckedEnum(S, E, QStringLiteral("Gradient_Style"), gsRadialC, gsButterfly));
    F->Gradient()->SetColors(ClipReadGradientColors(S, E));
    if (TPlxStrokePolygon* K = Text->Stroke()) {
      K->SetPersent(S.ReadBoolean(E, QStringLiteral("Stroke_Persent"), K->Persent()));
      K->SetStyle(ReadCheckedEnum(S, E, QStringLiteral("Stroke_Style"), K->Style(), ss_Dash));
      K->SetWidth(float(ReadCheckedReal(S, E, QStringLiteral("Stroke_Width"), K->Width(), 0.0, kClipMaxReal)));
      K->SetEnable(S.ReadBoolean(E, QStringLiteral("Stroke_Enable"), K->Enable()));
      K->SetSolid(ReadCheckedColor(S, E, QStringLiteral("Stroke_Color"), K->Solid()));
    }
    T->SetText(S.ReadString(E, QStringLiteral("Text"), QString()));
  } else if (Bitmap) {
    if (auto* C = ClipFirstEffect<TPlxEffectConture>(L)) {
      C->SetPersent(S.ReadBoolean(E, QStringLiteral("Conture_Persent"), C->Persent()));
      const TFloatRect Size = C->Size();
      C->SetSize(TFloatRect(float(ClipReadReal(S, E, QStringLiteral("Conture_Size_Left"), Size.Left)),
                            float(ClipReadReal(S, E, QStringLiteral("Conture_Size_Top"), Size.Top)),
                            float(ClipReadReal(S, E, QStringLiteral("Conture_Size_Right"), Size.Right)),
                            float(ClipReadReal(S, E, QStringLiteral("Conture_Size_Bottom"), Size.Bottom))));
      C->SetColor(ReadCheckedColor(S, E, QStringLiteral("Conture_Color"), C->Color()));
      C->SetEnable(S.ReadBoolean(E, QStringLiteral("Conture_Enable"), C->Enable()));
    }
  }
  // The location is set freely, then the proportional lock comes back as stored.
  if (TElementDocXML* Location = S.GetElementXML(QStringLiteral("Location"), E)) {
    if (Bitmap) Bitmap->SetProp(false);
    L->SetLocation(ClipReadRect(S, Location, L->Location()));
  }
  if (Bitmap) Bitmap->SetProp(S.ReadBoolean(E, QStringLiteral("Prop"), Bitmap->Prop()));
  if (Image && Image->IsVideo()) {
    Image->MetaAngle = int32_t(ReadCheckedInteger(S, E, QStringLiteral("MetaAngle"), Image->MetaAngle, -360, 360));
    Image->AudioStreamCount =
        int32_t(ReadCheckedInteger(S, E, QStringLiteral("AudioStreamCount"), Image->AudioStreamCount, -1, 65535));
    Image->SetVideoDuration(ReadCheckedInteger(S, E, QStringLiteral("VideoDuration"), Image->VideoDuration(), 0, kClipMaxMicroseconds));
    Image->SetVideoCurrentTime(
        ReadCheckedInteger(S, E, QStringLiteral("VideoCurrentTime"), Image->VideoCurrentTime(), -1, kClipMaxMicroseconds));
    Image->SetVideoCutBgn(ReadCheckedInteger(S, E, QStringLiteral("VideoCutBgn"), Image->VideoCutBgn(), 0, kClipMaxMicroseconds));
    Image->SetVideoCutEnd(ReadCheckedInteger(S, E, QStringLiteral("VideoCutEnd"), Image->VideoCutEnd(), 0, kClipMaxMicroseconds));
    Image->VideoSize.X = int32_t(ReadCheckedInteger(S, E, QStringLiteral("VideoWidth"), Image->VideoSize.X, 0, kCheckedMaxSize));
    Image->VideoSize.Y = int32_t(ReadCheckedInteger(S, E, QStringLiteral("VideoHeight"), Image->VideoSize.Y, 0, kCheckedMaxSize));
    if (TBitmap32* B = Image->Bitmap()) ClipReadPicture(S, S.GetElementXML(QStringLiteral("VideoPreview"), E), *B);
  }
}

// The video values of a pasted video-layer track (rows 13 and 15 of the item) and its envelope.
void ReadVideoTrackValues(TProjectStream& S, TElementDocXML* Item, TVideoLayerTrack& V) {
  V.VideoPostcard = S.ReadBoolean(Item, QStringLiteral("VideoPostCardFlag"), false);
  V.AudioVolume = int32_t(ReadCheckedInteger(S, Item, QStringLiteral("AudioVolume"), V.AudioVolume, 0, 128));
  V.GainVolume = ReadCheckedReal(S, Item, QStringLiteral("GainVolume"), V.GainVolume, 0.0, 6.0);
  V.Mute = S.ReadBoolean(Item, QStringLiteral("Mute"), V.Mute);
  V.AudioStreamCount = int32_t(ReadCheckedInteger(S, Item, QStringLiteral("AudioStreamCount"), V.AudioStreamCount, -1, 65535));
  V.EffectsData = S.ReadString(Item, QStringLiteral("EffectsData"), QString());
  V.SetEffectIconVisible(S.ReadBoolean(Item, QStringLiteral("EffectIconVisible"), false));
  V.SetMuteIconVisible(S.ReadBoolean(Item, QStringLiteral("MuteIconVisible"), false));
  V.VideoFileName = S.ReadString(Item, QStringLiteral("VideoFileName"), QString());
  V.VideoMaxDuration = ReadCheckedInteger(S, Item, QStringLiteral("VideoMaxDuration"), 0, 0, kClipMaxMicroseconds);
  V.VideoCutBgn = ReadCheckedInteger(S, Item, QStringLiteral("VideoCutBgn"), 0, 0, kClipMaxMicroseconds);
  V.VideoCutEnd = ReadCheckedInteger(S, Item, QStringLiteral("VideoCutEnd"), 0, 0, kClipMaxMicroseconds);
  TElementDocXML* G = S.GetElementXML(QStringLiteral("VolumeMapControl"), Item);
  if (G && S.ReadInteger(G, QStringLiteral("Count"), 0) > 0 && V.VolumeMapControl) {
    V.VolumeMapControl->SetMaxDuration(ReadCheckedInteger(S, G, QStringLiteral("MaxDuration"), 0, 0, kCheckedMaxTime));
    if (V.WavePaintData) {
      V.WavePaintData->FileName = V.VideoFileName;
      if (!V.VideoFileName.isEmpty()) {
        V.VolumeMapControl->Clear();
        ReadVolumeMapGroup(S, G, *V.VolumeMapControl, V.VolumeMapControl->MaxDuration(), 100);
      }
    }
  }
  if (V.VolumeMapControl && V.VolumeMapControl->Count() == 0 && V.AudioStreamCount > 0) {
    V.VolumeMapControl->AddDefPoint(V.VideoCutBgn / 1000);
    V.VolumeMapControl->AddDefPoint(V.VideoCutEnd / 1000);
  }
}

// A pasted layer beyond a track's first: a new id of the counter both lanes share, its record
// appended with entrance and exit times of 1000 ms.
void AttachPastedLayer(TLayerTrack& Track, TPlxLayer* Layer) {
  // The counter is one for both lanes; a pasted track always has its list.
  const int64_t Id = Track.Parent->GetNextID();
  Layer->SetID(Id);
  Track.AddPlxLayer(Id, Layer);
  if (TPlxRec* R = Track.GetPlxRecFromIndex(Track.PlxCount() - 1)) {
    R->AnimTimeIn = 1000;
    R->AnimTimeOut = 1000;
  }
}

// The timeline preview of a pasted picture track: a video's stored preview, else a thumbnail of
// the layer's picture (an animated picture's preview frame), drawn half transparent.
void ClipPastedPreview(TProjectStream& S, TElementDocXML* Item, TLayerTrack& Track) {
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Track.GetPlxLayerFromIndex(0));
  if (!Picture || !Track.BitmapPreview) return;
  TBitmap32& Preview = *Track.BitmapPreview;
  if (Picture->Image() && Picture->Image()->IsVideo()) {
    ClipReadPicture(S, S.GetElementXML(QStringLiteral("PreviewMini"), Item), Preview);
  } else {
    TBitmap32 B;
    const bool Gif = Picture->Image() && Picture->Image()->AnimatedGIF() && Picture->GetPreviewGifBitmap(B);
    if (!Gif && Picture->Bitmap()) B.Assign(*Picture->Bitmap());
    if (!B.Empty()) {
      if (B.Width() < B.Height()) {
        if (int64_t(std::trunc(34.0 / B.Height() * B.Width())) == 0)
          PlxResizeBitmap32(&B, 1, 34, false);
        else
          PlxResizeBitmap32(&B, 32, 28, true);
      } else {
        PlxResizeBitmap32(&B, 28, 28, true);
      }
    }
    Preview.Assign(B);
  }
  Preview.SetMasterAlpha(180);
}

}  // namespace

// ---- Clipboard tests ----

bool IsLayerInClipboard() {
  try {
    TProjectStream Stream;
    if (!Stream.LoadFromClipboard()) return false;
    TElementDocXML* Root = Stream.GetRoot();
    return Root && Root->Name() == kCutLayerRoot;
  } catch (...) {
    return false;
  }
}

bool ClipboardHasVideoLayer() {
  try {
    TProjectStream Stream;
    if (!Stream.LoadFromClipboard()) return false;
    TElementDocXML* Root = Stream.GetRoot();
    if (!Root || Root->Name() != kCutLayerRoot) return false;
    for (TElementDocXML* Item : Root->Elements())
      if (Item && Item->Name() == kLayerItem &&
          Stream.ReadString(Item, QStringLiteral("ClassName"), QString()) == kVideoLayerTrackClass)
        return true;
    return false;
  } catch (...) {
    return false;
  }
}

int64_t CalcGifLayersMemory(const TPlxView* View) {
  if (!View || !View->Pages()) return 0;
  int64_t Bytes = 0;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    TPlxLayerCollection* Layers = Page ? Page->Layers() : nullptr;
    if (!Layers) continue;
    for (int32_t i = 0; i < Layers->Count(); ++i) {
      const TPlxImage* Image = ClipPicture(dynamic_cast<const TPlxLayer*>(Layers->Item(i)));
      if (!Image || !Image->AnimatedGIF()) continue;
      for (const auto& Frame : Image->GifFrames())
        if (Frame) Bytes += int64_t(Frame->Bitmap.Width()) * Frame->Bitmap.Height() * 4;
    }
  }
  return Bytes;
}

int64_t CalcGifLayersMemory(const TPlxProjectView* View) { return View ? CalcGifLayersMemory(View->View()) : 0; }

// ---- Copy ----

void WriteLayerItem(TLayerTrack& Track, TElementDocXML* Parent, TProjectStream& Stream, bool ActiveOnly) {
  TProjectStream& S = Stream;
  TElementDocXML* E = S.AddElementXML(kLayerItem, Parent);
  TPlxLayer* First = Track.GetPlxLayerFromIndex(0);
  TPlxImage* FirstPicture = ClipPicture(First);
  const bool FirstVideo = FirstPicture && FirstPicture->IsVideo();
  auto* V = dynamic_cast<TVideoLayerTrack*>(&Track);
  S.WriteString(E, QStringLiteral("ClassName"), V || FirstVideo ? kVideoLayerTrackClass : Track.ClassName());
  S.WriteInteger(E, QStringLiteral("ID"), Track.ID);
  S.WriteInteger(E, QStringLiteral("Level"), Track.Level);
  S.WriteString(E, QStringLiteral("Title"), Track.Title);
  S.WriteInteger(E, QStringLiteral("CutBegin"), Track.CutBegin);
  S.WriteInteger(E, QStringLiteral("CutEnd"), Track.CutEnd);
  S.WriteBoolean(E, QStringLiteral("IsFullShow"), Track.IsFullShow);
  S.WriteDouble(E, QStringLiteral("PaintX"), Track.PaintX);
  S.WriteDouble(E, QStringLiteral("PaintW"), Track.PaintW);
  S.WriteInteger(E, QStringLiteral("TotalTitleDuration"), Track.TotalTitleDuration);
  S.WriteInteger(E, QStringLiteral("PLXCount"), ActiveOnly ? 1 : Track.PlxCount());
  if (Track.PlxCount() == 0) return;
  if (dynamic_cast<TPlxLayerPicture*>(First)) WriteLayerCropGroup(S, E, Track.CropInfo);
  if (FirstVideo) {
    if (V) {
      // The copy refreshes the track's own source fields from its picture.
      V->VideoFileName = FirstPicture->FileName();
      V->VideoMaxDuration = FirstPicture->VideoDuration();
      V->VideoCutBgn = FirstPicture->VideoCutBgn();
      V->VideoCutEnd = FirstPicture->VideoCutEnd();
      WriteVideoTrackValues(S, E, *V, true);
    }
    ClipWritePicture(S, E, QStringLiteral("PreviewMini"), Track.BitmapPreview.get());
    S.WriteString(E, QStringLiteral("VideoFileName"), FirstPicture->FileName());
    S.WriteInteger(E, QStringLiteral("VideoMaxDuration"), FirstPicture->VideoDuration());
    S.WriteInteger(E, QStringLiteral("VideoCutBgn"), FirstPicture->VideoCutBgn());
    S.WriteInteger(E, QStringLiteral("VideoCutEnd"), FirstPicture->VideoCutEnd());
  }
  std::vector<TPlxRec> Records;
  std::vector<TPlxLayer*> Layers;
  const TPlxObject* Active = nullptr;
  for (int64_t i = 0; i < Track.PlxCount(); ++i) {
    TPlxLayer* L = Track.GetPlxLayerFromIndex(i);
    if (ActiveOnly) {
      if (i == 0) Active = First && First->View() ? First->View()->GetActiveLayer() : nullptr;
      if (!L || L != Active) continue;
    }
    TPlxRec R = *Track.GetPlxRecFromIndex(i);
    R.PlxID = Track.GetPlxIDFromIndex(i);
    Records.push_back(R);
    Layers.push_back(L);
  }
  WritePlxDataGroup(S, E, Records, [&](TElementDocXML* G, size_t n) {
    TElementDocXML* P = S.AddElementXML(QStringLiteral("PlxLayer_") + QString::number(n), G);
    if (Layers[n]) WriteLayerProperties(S, P, Layers[n]);
  });
  if (Track.Censors && Track.Censors->Count() > 0) WriteCensorsGroup(S, E, *Track.Censors, true);
}

// ---- Paste ----

void ScrollLayerRowIntoView(TTimeLineEx& TimeLine, bool Video, int32_t Level) {
  TImageScrollBar* Bar = TimeLine.VertScrollBar;
  TTimeLineBlock* Block = TimeLine.TimeLineBlock.get();
  if (!Bar || !Block || !Block->LayerTime || !Block->LayerLayers || !Block->LayerVideoLayers) return;
  const int32_t H = Video ? 74 : 35;
  const TTimeLineLayer* Lane = Video ? static_cast<const TTimeLineLayer*>(Block->LayerVideoLayers.get())
                                     : static_cast<const TTimeLineLayer*>(Block->LayerLayers.get());
  const int32_t W = std::max(Level, 0) * H;
  const int32_t Ruler = Block->LayerTime->Height();
  if (Lane->Top + W < Ruler) Bar->SetPosition(Bar->Position() - (Ruler - (Lane->Top + W)));
  // The lane's top as the scroll left it.
  if (Lane->Top + W + H > TimeLine.height() - 12)
    Bar->SetPosition(Video ? Ruler + Block->LayerLayers->Height() + W - TimeLine.height() + 88
                           : Ruler + W - TimeLine.height() + 48);
}

int32_t PasteLayersFromStream(TProjectStream& Stream, TPlxView* View, IStoryboard& TimeLine) {
  TProjectStream& S = Stream;
  TElementDocXML* Root = S.GetRoot();
  if (!Root || Root->Name() != kCutLayerRoot) return 0;
  // A document without a page has nowhere to take the layers.
  TPlxPage* Page = ClipFirstPage(View);
  if (!Page) return 0;
  auto* Control = dynamic_cast<TTimeLineEx*>(&TimeLine);
  // The document's notifications wait until every layer is complete: one repaint of the page for
  // the whole paste, not one per layer.
  struct TViewBracket {
    TPlxView* View;
    explicit TViewBracket(TPlxView* V) : View(V) { View->BeginUpdate(); }
    ~TViewBracket() { View->EndUpdate(0); }
  } Bracket(View);
  // The project's undo step holds the paste; the document's own history records none of it (its
  // trimming would draw every older layer again for each property set).
  TPlxHistoryPause Pause(View->History);
  int32_t Total = 0;
  for (TElementDocXML* Item : Root->Elements()) {
    if (!Item || Item->Name() != kLayerItem) continue;
    const bool VideoTrack = S.ReadString(Item, QStringLiteral("ClassName"), QString()) == kVideoLayerTrackClass;
    TlayersList& List = VideoTrack ? TimeLine.LayerVideoLayers() : TimeLine.LayerLayers();
    std::unique_ptr<TLayerTrack> Own = VideoTrack ? std::unique_ptr<TLayerTrack>(std::make_unique<TVideoLayerTrack>(&List))
                                                  : std::make_unique<TLayerTrack>(&List);
    TLayerTrack* T = Own.get();
    auto* V = dynamic_cast<TVideoLayerTrack*>(T);
    int32_t Count = 0;
    T->Level = int32_t(ReadCheckedInteger(S, Item, QStringLiteral("Level"), T->Level, 0, 255));
    T->Title = S.ReadString(Item, QStringLiteral("Title"), T->Title);
    T->CutBegin = ReadCheckedInteger(S, Item, QStringLiteral("CutBegin"), T->CutBegin, 0, kCheckedMaxTime);
    T->CutEnd = ReadCheckedInteger(S, Item, QStringLiteral("CutEnd"), T->CutEnd, 0, kCheckedMaxTime);
    T->IsFullShow = S.ReadBoolean(Item, QStringLiteral("IsFullShow"), T->IsFullShow);
    T->PaintX = ClipReadReal(S, Item, QStringLiteral("PaintX"), T->PaintX);
    T->PaintW = ClipReadReal(S, Item, QStringLiteral("PaintW"), T->PaintW);
    T->TotalTitleDuration =
        ReadCheckedInteger(S, Item, QStringLiteral("TotalTitleDuration"), T->TotalTitleDuration, 0, kCheckedMaxTime);
    if (V) ReadVideoTrackValues(S, Item, *V);
    if (TElementDocXML* Crop = S.GetElementXML(QStringLiteral("VLCropInfo"), Item)) {
      T->CropInfo.FApply = false;
      ReadLayerCropGroup(S, Crop, T->CropInfo, -1);
    }
    TElementDocXML* Data = S.GetElementXML(QStringLiteral("PlxData"), Item);
    const int64_t N = S.ReadInteger(Item, QStringLiteral("PLXCount"), 0);
    // Only the layer groups present are visited, whatever the count says.
    for (const TNumberedChild& C : Data && N > 0 ? NumberedChildren(Data, QStringLiteral("PlxLayer_"), N)
                                                 : std::vector<TNumberedChild>()) {
      const int64_t Type = S.ReadInteger(C.second, QStringLiteral("LayerType"), 0);
      if (Type != 1 && Type != 2 && Type != 3) continue;
      TPlxLayer* L = nullptr;
      try {
        L = Type == 1 ? static_cast<TPlxLayer*>(TPlxLayerText::Create(Page)) : TPlxLayerPicture::Create(Page);
        L->BeginUpdate();
        try {
          ReadLayerProperties(S, C.second, L);
        } catch (...) {
          L->EndUpdate(2);
          throw;
        }
        L->EndUpdate(2);
      } catch (...) {
        // A layer that could not be read is not left on the page.
        if (L) L->Free();
        throw;
      }
      ++Count;
      ++Total;
      if (Count == 1) {
        TPlxImage* Image = ClipPicture(L);
        if (V && Image) {
          Image->SetFileName(V->VideoFileName);
          Image->SetVideoDuration(V->VideoMaxDuration);
          Image->SetVideoCutBgn(V->VideoCutBgn);
          Image->SetVideoCutEnd(V->VideoCutEnd);
        }
        const bool VideoPicture = Image && Image->IsVideo();
        const int64_t Length = std::max<int64_t>(0, T->CutEnd - T->CutBegin);
        T->CutBegin = std::clamp<int64_t>(TimeLine.TimePosition(), 0, kCheckedMaxTime);
        T->CutEnd = T->CutBegin + (VideoPicture ? std::max<int64_t>(0, Image->VideoCutEnd() - Image->VideoCutBgn()) / 1000
                                                : Length);
        int32_t OverlayIdx = -1;
        List.AddLayer(std::move(Own), true, OverlayIdx);
        L->SetID(T->ID);
        T->AddPlxLayer(T->ID, L);
        if (TPlxRec* R = T->GetPlxRecFromIndex(0)) {
          R->AnimTimeIn = 1000;
          R->AnimTimeOut = 1000;
          R->Transparent = L->Transparent();
        }
        T->SetSelect(true);
        if (Control && Control->TimeLineBlock) {
          TTimeLineBlock& Block = *Control->TimeLineBlock;
          TTimeLineLayerLayers* Lane = V ? static_cast<TTimeLineLayerLayers*>(Block.LayerVideoLayers.get())
                                         : Block.LayerLayers.get();
          // A level above all used ones: the lane takes a row more.
          if (OverlayIdx >= 0 && Lane) Lane->SetHeight(std::max(Lane->Height(), Lane->LevelsHeight()));
          Control->Resize();
          ScrollLayerRowIntoView(*Control, VideoPicture, T->Level);
        } else {
          TimeLine.Resize();
        }
      } else {
        AttachPastedLayer(*T, L);
      }
      if (TPlxRec* R = T->GetPlxRecFromIndex(T->PlxCount() - 1); R && Data)
        ReadPlxRecordValues(S, Data, QString::number(C.first), *R);
    }
    // A track without a layer never entered its list.
    if (Count == 0) continue;
    ClipPastedPreview(S, Item, *T);
    if (T->Censors) T->Censors->Clear();
    if (TElementDocXML* Censors = S.GetElementXML(QStringLiteral("CensorsData"), Item)) {
      if (!T->Censors) T->Censors = std::make_unique<TCensors>();
      ReadCensorsGroup(S, Censors, *T->Censors);
    }
  }
  return Total;
}

// ---- Clips ----

std::unique_ptr<TVideoItem> ReadClipboardClip(TProjectStream& Stream, TElementDocXML* Item) {
  if (!Item) return nullptr;
  const int64_t Kind = Stream.ReadInteger(Item, QStringLiteral("TypeItem"), 0);
  if (Kind < tiVideo || Kind > tiTitle) return nullptr;
  std::unique_ptr<TVideoItem> Clip = CreateVideoItem(TVideoItemType(Kind));
  if (!Clip) return nullptr;
  Clip->LoadFromStream(Item, Stream);
  if (auto* V = dynamic_cast<TVideoItemFile*>(Clip.get())) {
    if (!V->isDVD && !QFileInfo(V->VideoFile).isFile()) return nullptr;
    if (!V->isDVD) {
      // Probed again from its file, the copied cuts kept within the file's length.
      const QString File = V->VideoFile;
      const int64_t CutBegin = V->CutBegin, CutEnd = V->CutEnd;
      V->VideoFile.clear();
      if (!V->LoadFromFileVideo(File)) V->VideoFile = File;
      const int64_t Length = V->FileDuration() > 0 ? V->FileDuration() / 1000 : std::max(CutBegin, CutEnd);
      V->CutBegin = std::clamp<int64_t>(CutBegin, 0, Length);
      V->CutEnd = std::clamp<int64_t>(CutEnd, V->CutBegin, Length);
    }
  } else if (auto* P = dynamic_cast<TVideoItemPhoto*>(Clip.get())) {
    if (!QFileInfo(P->PhotoFile).isFile()) return nullptr;
  } else if (auto* S = dynamic_cast<TVideoItemSlide*>(Clip.get())) {
    if (!QFileInfo(S->SlideFile).isFile()) return nullptr;
    S->SlideTemplateFile = QFileInfo(S->SlideFile).path() + QStringLiteral("/") +
                           QFileInfo(S->SlideFile).completeBaseName() + QStringLiteral(".acdt");
  } else if (auto* T = dynamic_cast<TVideoItemTitles*>(Clip.get())) {
    T->OrigSize = T->TitleSize;
    const QFileInfo Info(T->TitleFile);
    const QString Base = Info.path() + QStringLiteral("/") + Info.completeBaseName();
    T->TitleTemplateFile = Base + QStringLiteral(".acdt");
    T->TitleFile = Base + QStringLiteral(".jpg");
    if (T->TitleFile.isEmpty() || !QFileInfo(T->TitleFile).isFile()) return nullptr;
  }
  return Clip;
}
