// The layer-parameters document: the geometry and look of every canvas layer as a compact XML text,
// written with each template save and read back by undo and redo, which update, create, order and
// free canvas layers by ID.
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "program/window/Main.h"
#include "engine/project/CheckedReaders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SectionTextCache.h"
#include "engine/project/Storyboard.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/AppLog.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

// The first child of Parent named Name in any case, or nullptr.
TElementDocXML* ParamsFind(TElementDocXML* Parent, const QString& Name) {
  if (!Parent) return nullptr;
  for (TElementDocXML* E : Parent->Elements())
    if (E->Name().compare(Name, Qt::CaseInsensitive) == 0) return E;
  return nullptr;
}

// The largest gradient a document may list.
constexpr int64_t kParamsMaxGradientColors = 256;

template <class T>
T* ParamsFirst(TPlxEffectCollection* List) {
  if (!List) return nullptr;
  for (int32_t i = 0; i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

template <class TDoc>
void ParamsWriteRect(TDoc& Doc, TElementDocXML* Parent, const QString& Name, const TFloatRect& R) {
  TElementDocXML* E = Doc.AddElementXML(Name, Parent);
  Doc.WriteDouble(E, QStringLiteral("Left"), R.Left);
  Doc.WriteDouble(E, QStringLiteral("Top"), R.Top);
  Doc.WriteDouble(E, QStringLiteral("Right"), R.Right);
  Doc.WriteDouble(E, QStringLiteral("Bottom"), R.Bottom);
}

TFloatRect ParamsReadRect(TDataXML& Doc, TElementDocXML* E, const TFloatRect& Default) {
  auto Num = [&](const char* Name, float D) {
    return float(ReadCheckedReal(Doc, E, QString::fromLatin1(Name), D, -1e7, 1e7));
  };
  return TFloatRect(Num("Left", Default.Left), Num("Top", Default.Top), Num("Right", Default.Right),
                    Num("Bottom", Default.Bottom));
}

template <class TDoc>
void ParamsWriteColor(TDoc& Doc, TElementDocXML* E, const QString& Name, TColor32 C) {
  Doc.WriteInteger(E, Name, int64_t(uint32_t(C)));
}

TColor32 ParamsReadColor(TDataXML& Doc, TElementDocXML* E, const QString& Name, TColor32 Default) {
  return TColor32(ReadCheckedInteger(Doc, E, Name, int64_t(Default), 0, int64_t(UINT32_MAX)));
}

// Rest: the layer's own transparency, as its track entry holds it (the canvas shows it faded or
// hidden at the playhead); nullptr writes what the canvas shows. TDoc: a document, or a section key
// (the same calls recorded, see ParamsLayerTexts).
template <class TDoc>
void ParamsWriteLayer(TDoc& Doc, TElementDocXML* E, TPlxLayer* L, const double* Rest = nullptr) {
  auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
  auto* Text = dynamic_cast<TPlxLayerText*>(L);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  Doc.WriteInteger(E, QStringLiteral("ID"), L->ID());
  Doc.WriteDouble(E, QStringLiteral("Transparent"), Rest ? float(*Rest) : L->Transparent());
  Doc.WriteDouble(E, QStringLiteral("Angle"), L->Angle());
  if (Text) Doc.WriteInteger(E, QStringLiteral("LayerType"), 1);
  if (Picture) Doc.WriteInteger(E, QStringLiteral("LayerType"), Image && Image->IsVideo() ? 3 : 2);
  if (Picture) Doc.WriteBoolean(E, QStringLiteral("Sticker"), Picture->Sticker());
  if (Image) {
    Doc.WriteString(E, QStringLiteral("Image_FileName"), Image->FileName());
    Doc.WriteBoolean(E, QStringLiteral("Image_MaskApply"), Image->MaskApply());
    Doc.WriteString(E, QStringLiteral("Image_MaskFileName"), Image->MaskFileName());
    Doc.WriteBoolean(E, QStringLiteral("AutoCrop"), Image->AutoCrop());
    Doc.WriteBoolean(E, QStringLiteral("AutoProp"), Image->AutoProp());
    ParamsWriteRect(Doc, E, QStringLiteral("Image_Crop"), Image->Crop());
  }
  if (Bitmap) {
    Doc.WriteBoolean(E, QStringLiteral("Prop"), Bitmap->Prop());
    if (auto* S = ParamsFirst<TPlxEffectShadow>(L->Effects())) {
      ParamsWriteColor(Doc, E, QStringLiteral("Shadow_Color"), S->Color());
      Doc.WriteBoolean(E, QStringLiteral("Shadow_Enable"), S->Enable());
      Doc.WriteDouble(E, QStringLiteral("Shadow_Smooth"), S->Smooth());
      Doc.WriteDouble(E, QStringLiteral("Shadow_Angle"), S->Angle());
      Doc.WriteDouble(E, QStringLiteral("Shadow_Size"), S->Size());
      Doc.WriteDouble(E, QStringLiteral("Shadow_Transparent"), S->Transparent());
      Doc.WriteInteger(E, QStringLiteral("Shadow_Mode"), S->Mode());
      Doc.WriteBoolean(E, QStringLiteral("Shadow_Persent"), S->Persent());
      Doc.WriteDouble(E, QStringLiteral("Shadow_Offset_X"), S->Offset().X);
      Doc.WriteDouble(E, QStringLiteral("Shadow_Offset_Y"), S->Offset().Y);
    }
  }
  if (Text) {
    TPlxText* T = Text->Text();
    TPlxFillPolygon* F = Text->Fill();
    Doc.WriteString(E, QStringLiteral("FontName"), T->Font());
    Doc.WriteInteger(E, QStringLiteral("HAlign"), T->HAlign());
    if (T->Style() != TFontStyles()) {
      TElementDocXML* S = Doc.AddElementXML(QStringLiteral("FontStyle"), E);
      Doc.WriteBoolean(S, QStringLiteral("fsBold"), T->Style().testFlag(fsBold));
      Doc.WriteBoolean(S, QStringLiteral("fsItalic"), T->Style().testFlag(fsItalic));
      Doc.WriteBoolean(S, QStringLiteral("fsUnderline"), T->Style().testFlag(fsUnderline));
      Doc.WriteBoolean(S, QStringLiteral("fsStrikeOut"), T->Style().testFlag(fsStrikeOut));
    }
    Doc.WriteInteger(E, QStringLiteral("Fill_Mode"), F->Mode());
    ParamsWriteColor(Doc, E, QStringLiteral("Fill_Solid"), F->Solid());
    Doc.WriteString(E, QStringLiteral("Texture_FileName"), F->Texture()->FileName());
    Doc.WriteDouble(E, QStringLiteral("TextureScale"), F->Texture()->Scale());
    Doc.WriteInteger(E, QStringLiteral("Gradient_Style"), F->Gradient()->Style());
    const TArrayOfColor32& Colors = F->Gradient()->Colors();
    Doc.WriteInteger(E, QStringLiteral("Gradient_Color_Count"), int64_t(Colors.size()));
    for (size_t i = 0; i < Colors.size(); ++i)
      ParamsWriteColor(Doc, E, QStringLiteral("Gradient_Colors") + QString::number(i), Colors[i]);
    if (TPlxStrokePolygon* S = Text->Stroke()) {
      Doc.WriteBoolean(E, QStringLiteral("Stroke_Persent"), S->Persent());
      Doc.WriteInteger(E, QStringLiteral("Stroke_Style"), S->Style());
      Doc.WriteDouble(E, QStringLiteral("Stroke_Width"), S->Width());
      Doc.WriteBoolean(E, QStringLiteral("Stroke_Enable"), S->Enable());
      ParamsWriteColor(Doc, E, QStringLiteral("Stroke_Color"), S->Solid());
    }
    Doc.WriteString(E, QStringLiteral("Text"), T->Text());
  } else if (Bitmap) {
    if (auto* C = ParamsFirst<TPlxEffectConture>(L->Effects())) {
      Doc.WriteBoolean(E, QStringLiteral("Conture_Persent"), C->Persent());
      ParamsWriteRect(Doc, E, QStringLiteral("Conture_Size"), C->Size());
      ParamsWriteColor(Doc, E, QStringLiteral("Conture_Color"), C->Color());
      Doc.WriteBoolean(E, QStringLiteral("Conture_Enable"), C->Enable());
    }
  }
  ParamsWriteRect(Doc, E, QStringLiteral("Location"), L->Location());
  if (Image && Image->IsVideo()) {
    Doc.WriteInteger(E, QStringLiteral("MetaAngle"), Image->MetaAngle);
    Doc.WriteInteger(E, QStringLiteral("AudioStreamCount"), Image->AudioStreamCount);
    Doc.WriteInteger(E, QStringLiteral("VideoDuration"), Image->VideoDuration());
    // The frame shown follows the playhead: no part of the document (a layer read back keeps its
    // own, one made anew starts at its cut).
    Doc.WriteInteger(E, QStringLiteral("VideoCutBgn"), Image->VideoCutBgn());
    Doc.WriteInteger(E, QStringLiteral("VideoCutEnd"), Image->VideoCutEnd());
  }
}

// Applies one layer element to L (each missing element keeps the layer's value).
void ParamsReadLayer(TDataXML& Doc, TElementDocXML* E, TPlxLayer* L) {
  auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
  auto* Text = dynamic_cast<TPlxLayerText*>(L);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  auto Real = [&](const char* Name, double D, double Min = -1e7, double Max = 1e7) {
    return ReadCheckedReal(Doc, E, QString::fromLatin1(Name), D, Min, Max);
  };
  auto Bool = [&](const char* Name, bool D) { return Doc.ReadBoolean(E, QString::fromLatin1(Name), D); };
  auto Int = [&](const char* Name, int64_t D, int64_t Min, int64_t Max) {
    return ReadCheckedInteger(Doc, E, QString::fromLatin1(Name), D, Min, Max);
  };
  auto Color = [&](const char* Name, TColor32 D) { return ParamsReadColor(Doc, E, QString::fromLatin1(Name), D); };
  // Values are set only when they differ, so that reading back a document moves nothing.
  const float Transparent = float(Real("Transparent", L->Transparent(), 0, 1));
  if (Transparent != L->Transparent()) L->SetTransparent(Transparent);
  const float Angle = float(Real("Angle", L->Angle()));
  if (Angle != L->Angle()) L->SetAngle(Angle);
  if (Bitmap)
    if (auto* S = ParamsFirst<TPlxEffectShadow>(L->Effects())) {
      S->SetColor(Color("Shadow_Color", S->Color()));
      S->SetEnable(Bool("Shadow_Enable", S->Enable()));
      S->SetPersent(Bool("Shadow_Persent", S->Persent()));
      S->SetSize(float(Real("Shadow_Size", S->Size())));
      S->SetOffset(TFloatPoint(float(Real("Shadow_Offset_X", S->Offset().X)), float(Real("Shadow_Offset_Y", S->Offset().Y))));
      S->SetSmooth(float(Real("Shadow_Smooth", S->Smooth())));
      S->SetAngle(float(Real("Shadow_Angle", S->Angle())));
      S->SetTransparent(float(Real("Shadow_Transparent", S->Transparent(), 0, 1)));
      S->SetMode(TPlxEffectShadowMode(Int("Shadow_Mode", S->Mode(), esm_Soft, esm_Inner)));
    }
  if (Text) {
    TPlxText* T = Text->Text();
    TPlxFillPolygon* F = Text->Fill();
    T->SetFont(Doc.ReadString(E, QStringLiteral("FontName"), T->Font()));
    T->SetHAlign(TPlxTextHAlign(Int("HAlign", T->HAlign(), tah_Left, tah_Right)));
    TFontStyles Style;
    if (TElementDocXML* S = ParamsFind(E, QStringLiteral("FontStyle"))) {
      if (Doc.ReadBoolean(S, QStringLiteral("fsBold"), false)) Style |= fsBold;
      if (Doc.ReadBoolean(S, QStringLiteral("fsItalic"), false)) Style |= fsItalic;
      if (Doc.ReadBoolean(S, QStringLiteral("fsUnderline"), false)) Style |= fsUnderline;
      if (Doc.ReadBoolean(S, QStringLiteral("fsStrikeOut"), false)) Style |= fsStrikeOut;
    }
    if (Style != T->Style()) T->SetStyle(Style);
    F->SetSolid(Color("Fill_Solid", F->Solid()));
    F->Texture()->SetFileName(Doc.ReadString(E, QStringLiteral("Texture_FileName"), F->Texture()->FileName()));
    F->Texture()->SetScale(float(Real("TextureScale", F->Texture()->Scale(), 0, 1e4)));
    F->Gradient()->SetStyle(
        TPlxGradientStyle(Int("Gradient_Style", F->Gradient()->Style(), 0, PlxGradientStyleCount - 1)));
    // A count outside 0 .. 256 reads as missing.
    const int64_t Count = Int("Gradient_Color_Count", 0, 0, kParamsMaxGradientColors);
    TArrayOfColor32 Colors(static_cast<size_t>(Count));
    for (int64_t i = 0; i < Count; ++i)
      Colors[size_t(i)] = ParamsReadColor(Doc, E, QStringLiteral("Gradient_Colors") + QString::number(i), 0);
    F->Gradient()->SetColors(Colors);
    F->SetMode(TPlxFillMode(Int("Fill_Mode", F->Mode(), fm_Solid, fm_Picture)));
    if (TPlxStrokePolygon* S = Text->Stroke()) {
      S->SetPersent(Bool("Stroke_Persent", S->Persent()));
      S->SetStyle(TPlxStrokeStyle(Int("Stroke_Style", S->Style(), ss_Solid, ss_Dash)));
      S->SetWidth(float(Real("Stroke_Width", S->Width(), 0, 1e4)));
      S->SetEnable(Bool("Stroke_Enable", S->Enable()));
      S->SetSolid(Color("Stroke_Color", S->Solid()));
    }
    T->SetText(Doc.ReadString(E, QStringLiteral("Text"), T->Text()));
  } else if (Bitmap) {
    if (auto* C = ParamsFirst<TPlxEffectConture>(L->Effects())) {
      C->SetPersent(Bool("Conture_Persent", C->Persent()));
      if (TElementDocXML* S = ParamsFind(E, QStringLiteral("Conture_Size"))) C->SetSize(ParamsReadRect(Doc, S, C->Size()));
      C->SetColor(Color("Conture_Color", C->Color()));
      C->SetEnable(Bool("Conture_Enable", C->Enable()));
    }
  }
  if (Picture) {
    Picture->SetSticker(Bool("Sticker", Picture->Sticker()));
    if (Image) {
      Image->SetMaskApply(Bool("Image_MaskApply", Image->MaskApply()));
      Image->SetMaskFileName(Doc.ReadString(E, QStringLiteral("Image_MaskFileName"), Image->MaskFileName()));
      const QString File = Doc.ReadString(E, QStringLiteral("Image_FileName"), Image->FileName());
      // An unchanged picture is not read again.
      if (File != Image->FileName()) Image->SetFileName(File);
      Image->SetAutoCrop(Bool("AutoCrop", Image->AutoCrop()));
      Image->SetAutoProp(Bool("AutoProp", Image->AutoProp()));
      if (TElementDocXML* C = ParamsFind(E, QStringLiteral("Image_Crop"))) {
        const TFloatRect Crop = ParamsReadRect(Doc, C, Image->Crop());
        if (!(Crop == Image->Crop())) Image->SetCrop(Crop);
      }
    }
  }
  if (TElementDocXML* Loc = ParamsFind(E, QStringLiteral("Location"))) {
    const TFloatRect R = ParamsReadRect(Doc, Loc, L->Location());
    if (!(R == L->Location())) L->SetLocation(R);
  }
  if (Image && Image->IsVideo()) {
    Image->MetaAngle = int32_t(Int("MetaAngle", Image->MetaAngle, -360, 360));
    Image->SetVideoDuration(Int("VideoDuration", Image->VideoDuration(), 0, INT64_MAX / 2));
    Image->SetVideoCurrentTime(Int("VideoCurrentTime", Image->VideoCurrentTime(), 0, INT64_MAX / 2));
    Image->SetVideoCutBgn(Int("VideoCutBgn", Image->VideoCutBgn(), 0, INT64_MAX / 2));
    Image->SetVideoCutEnd(Int("VideoCutEnd", Image->VideoCutEnd(), 0, INT64_MAX / 2));
    Image->AudioStreamCount = int32_t(Int("AudioStreamCount", Image->AudioStreamCount, -1, 1024));
  }
}

// The transparency each layer of both lanes' track entries holds, by layer ID (read before the
// entries are bound to their layers again).
std::unordered_map<int64_t, double> ParamsRestTransparency(IStoryboard& Board) {
  std::unordered_map<int64_t, double> Rest;
  for (TlayersList* Lane : {&Board.LayerLayers(), &Board.LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i)
      if (TLayerTrack* Track = Lane->GetLayer(i))
        for (const TPlxRec& Rec : Track->FArrPlxData)
          Rest.emplace(Rec.PlxID, Rec.Transparent);
  return Rest;
}

// Whether two elements hold the same values: names (in any case), texts and children in order.
bool ParamsSameElement(const TElementDocXML* A, const TElementDocXML* B) {
  if (A->Text() != B->Text() || A->Elements().size() != B->Elements().size()) return false;
  for (size_t i = 0; i < A->Elements().size(); ++i) {
    const TElementDocXML* X = A->Elements()[i];
    const TElementDocXML* Y = B->Elements()[i];
    if (X->Name().compare(Y->Name(), Qt::CaseInsensitive) != 0 || !ParamsSameElement(X, Y)) return false;
  }
  return true;
}

// Whether reading Text back would leave the canvas of View as it stands: Text is what the canvas
// writes now (Now, not empty), and every item of its pages is a layer with an ID of its own above 0,
// so that a read would find each one, keep it at its place and free none. Kept receives their IDs.
bool ParamsCanvasWrites(TPlxView* View, const QString& Text, const QString& Now, std::set<int64_t>& Kept) {
  if (Now.isEmpty() || Text != Now) return false;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (!L || L->ID() <= 0 || !Kept.insert(L->ID()).second) {
        Kept.clear();
        return false;
      }
    }
  }
  return true;
}

}  // namespace

namespace {

// The layers of the canvas's pages in order, each with its own transparency from its track entry
// (the playhead's fades are no part of the document, so the canvas writes the same text wherever
// the playhead stands), pointing into Rest, which must outlive the list.
std::vector<std::pair<TPlxLayer*, const double*>> ParamsCanvasLayers(TPlxView* View,
                                                                    const std::unordered_map<int64_t, double>& Rest) {
  std::vector<std::pair<TPlxLayer*, const double*>> Layers;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (!L) continue;
      const auto It = Rest.find(L->ID());
      Layers.emplace_back(L, It != Rest.end() ? &It->second : nullptr);
    }
  }
  return Layers;
}

// The canvas document written whole, as one tree.
QString ParamsWholeText(const std::vector<std::pair<TPlxLayer*, const double*>>& Layers) {
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("PLXParamsLayersData"));
  int64_t n = 0;
  for (const auto& [L, Rest] : Layers)
    ParamsWriteLayer(Doc, Doc.AddElementXML(QStringLiteral("PlxLayer_") + QString::number(++n), Root), L, Rest);
  Doc.WriteInteger(Root, QStringLiteral("LayersCount"), n);
  return Doc.SimploXML()->AsString(true);
}

// What a document writes before its root element.
const QString& ParamsDeclaration() {
  static const QString Declaration = [] {
    TDataXML Doc;
    Doc.AddElementXML(QStringLiteral("X"));
    const QString Text = Doc.SimploXML()->AsString(true);
    return Text.endsWith(QStringLiteral("<X></X>")) ? Text.chopped(7) : QString();
  }();
  return Declaration;
}

// The text of each layer's element between its tags, by the layer's writes (its section key): the
// canvas document is written at every undo and redo and again after it, and most layers write what
// they wrote the time before. Only the texts the last document used are kept.
struct TParamsLayerTexts {
  std::unordered_map<std::string, QString> Kept, Used;
  qsizetype LastSize = 0;  // of the last document, the room the next one starts with
};

// The canvas document as ParamsWholeText writes it, pieced from the layers' texts, each written
// afresh only when its key is new; false when a text does not come out as a document writes it.
bool ParamsPiecedText(const std::vector<std::pair<TPlxLayer*, const double*>>& Layers, TParamsLayerTexts& Texts,
                      QString& Out) {
  const QString& Declaration = ParamsDeclaration();
  if (Declaration.isEmpty()) return false;
  // The decimal separator is part of every number's text.
  const QString Separator(FormatSettings().DecimalSeparator);
  Texts.Used.clear();
  QString Text;
  Text.reserve(Texts.LastSize + 64);
  Text += Declaration;
  Text += QStringLiteral("<PLXParamsLayersData>");
  int64_t n = 0;
  for (const auto& [L, Rest] : Layers) {
    TSectionKey Key;
    TElementDocXML* K = Key.AddElementXML(Separator);
    ParamsWriteLayer(Key, K, L, Rest);
    auto It = Texts.Kept.find(Key.Bytes);
    QString Inner;
    if (It != Texts.Kept.end()) {
      Inner = It->second;
    } else {
      TDataXML Doc;
      TElementDocXML* E = Doc.AddElementXML(QStringLiteral("X"));
      ParamsWriteLayer(Doc, E, L, Rest);
      const QString Whole = Doc.SimploXML()->AsString(true);
      const qsizetype Head = Declaration.size() + 3;
      if (!Whole.startsWith(Declaration + QStringLiteral("<X>")) || !Whole.endsWith(QStringLiteral("</X>")) ||
          Whole.size() < Head + 4)
        return false;
      Inner = Whole.mid(Head, Whole.size() - Head - 4);
    }
    const QString Number = QString::number(++n);
    Text += QStringLiteral("<PlxLayer_");
    Text += Number;
    Text += QLatin1Char('>');
    Text += Inner;
    Text += QStringLiteral("</PlxLayer_");
    Text += Number;
    Text += QLatin1Char('>');
    Texts.Used.emplace(std::move(Key.Bytes), std::move(Inner));
  }
  Text += QStringLiteral("<LayersCount>") + QString::number(n) + QStringLiteral("</LayersCount></PLXParamsLayersData>");
  std::swap(Texts.Kept, Texts.Used);
  Texts.Used.clear();
  Texts.LastSize = Text.size();
  Out = std::move(Text);
  return true;
}

}  // namespace

QString TMainForm::GetPLXParamsLayers() {
  if (!TimeLine || (TimeLine->LayerLayers().Count() == 0 && TimeLine->LayerVideoLayers().Count() == 0)) return QString();
  const std::unordered_map<int64_t, double> Rest = ParamsRestTransparency(*TimeLine);
  const auto Layers = ParamsCanvasLayers(PlxProjectView->View(), Rest);
  static thread_local TParamsLayerTexts Texts;
  QString Text;
  if (ParamsPiecedText(Layers, Texts, Text)) return Text;
  Texts.Kept.clear();
  return ParamsWholeText(Layers);
}

QString TMainForm::WritePLXParamsLayersWhole() {
  if (!TimeLine || (TimeLine->LayerLayers().Count() == 0 && TimeLine->LayerVideoLayers().Count() == 0)) return QString();
  const std::unordered_map<int64_t, double> Rest = ParamsRestTransparency(*TimeLine);
  return ParamsWholeText(ParamsCanvasLayers(PlxProjectView->View(), Rest));
}

void TMainForm::LoadPlxParamsLayersFromString(const QString& PLXParamsLayers) {
  std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
  TPlxView* View = PlxProjectView->View();
  std::set<int64_t> Kept;
  bool MissingRaised = false;
  // The canvas writes this very document already (an undo or redo that moved the overlay tracks
  // alone): reading it would change no layer, so only the lanes' entries are bound again below.
  const bool Same = !PLXParamsLayers.isEmpty() && ParamsCanvasWrites(View, PLXParamsLayers, GetPLXParamsLayers(), Kept);
  if (Same && !Kept.empty()) View->UnSelectLayer(false);
  try {
    TDataXML Doc;
    if (!Same && !PLXParamsLayers.isEmpty()) Doc.SimploXML()->LoadFromString(PLXParamsLayers);
    TElementDocXML* Root = Same ? nullptr : Doc.GetRoot();
    const int64_t Count = Root ? Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0) : 0;
    // The lanes' entries as they stand now (bound again below): a layer that differs from its
    // element only by the playhead's fade is left alone too.
    const std::unordered_map<int64_t, double> Rest =
        Root && Count > 0 && TimeLine ? ParamsRestTransparency(*TimeLine) : std::unordered_map<int64_t, double>();
    if (Root && Count > 0) {
      View->UnSelectLayer(false);
      if (TElementDocXML* V = ParamsFind(Root, QStringLiteral("View"))) {
        const TFloatPoint Scale = View->ViewScale();
        View->SetViewScale(TFloatPoint(float(ReadCheckedReal(Doc, V, QStringLiteral("ViewScale_X"), Scale.X, 1e-4, 1e4)),
                                       float(ReadCheckedReal(Doc, V, QStringLiteral("ViewScale_Y"), Scale.Y, 1e-4, 1e4))));
        const TFloatPoint Size = View->Format()->Size();
        View->Format()->SetSize(TFloatPoint(float(ReadCheckedReal(Doc, V, QStringLiteral("Format_Size_X"), Size.X, 1, 1e4)),
                                            float(ReadCheckedReal(Doc, V, QStringLiteral("Format_Size_Y"), Size.Y, 1, 1e4))));
      }
      TPlxPage* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
      // Only the elements present, in number order: the count never drives the loop by itself.
      for (const TNumberedChild& C : NumberedChildren(Root, QStringLiteral("PlxLayer_"), Count < INT64_MAX ? Count + 1 : Count, true)) {
        const int64_t i = C.first;
        if (i < 1) continue;
        TElementDocXML* E = C.second;
        const int64_t ID = Doc.ReadInteger(E, QStringLiteral("ID"), -1);
        if (ID <= 0) continue;
        Kept.insert(ID);
        TPlxLayer* L = FindLayerByID(View, ID);
        bool Created = false;
        if (!L && Page) {
          const int64_t Type = Doc.ReadInteger(E, QStringLiteral("LayerType"), 0);
          if (Type == 1) {
            L = TPlxLayerText::Create(Page);
          } else if (Type == 2 || Type == 3) {
            auto* P = TPlxLayerPicture::Create(Page);
            if (Type == 3) P->Image()->SetIsVideo(true);
            L = P;
          }
          if (L) {
            L->SetID(ID);
            Created = true;
          }
        }
        if (!L) continue;
        if (Page && L->Owner() == Page->Layers()) {
          const int32_t Target = int32_t(std::min<int64_t>(i - 1, Page->Layers()->Count() - 1));
          if (Page->Layers()->IndexOf(L) != Target) Page->Layers()->Move(L, Target);
        }
        if (!Created) {
          // A layer the element describes as it stands is left alone: its picture, crop and
          // drawing are reused.
          TDataXML Current;
          TElementDocXML* Now = Current.AddElementXML(QStringLiteral("PlxLayer"));
          const auto It = Rest.find(L->ID());
          ParamsWriteLayer(Current, Now, L, It != Rest.end() ? &It->second : nullptr);
          if (ParamsSameElement(Now, E)) continue;
        }
        auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
        auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
        const bool StillPicture = Picture && Picture->Image() && !Picture->Image()->IsVideo();
        if (StillPicture) L->SetForce(true);
        L->BeginUpdate();
        try {
          // Proportions off while the location is set freely, then as the document says. A layer the
          // document leaves where it is keeps its switch untouched: switching it on again would fit
          // the layer to its picture anew and move it by a rounding.
          TElementDocXML* Loc = ParamsFind(E, QStringLiteral("Location"));
          const bool Moves = Created || (Loc && !(ParamsReadRect(Doc, Loc, L->Location()) == L->Location()));
          const bool Prop = Bitmap && Doc.ReadBoolean(E, QStringLiteral("Prop"), Bitmap->Prop());
          if (Bitmap && Moves) Bitmap->SetProp(false);
          ParamsReadLayer(Doc, E, L);
          if (Bitmap && Bitmap->Prop() != Prop) Bitmap->SetProp(Prop);
          if (Created && Picture && Picture->Image()->IsVideo() &&
              !ParamsFind(E, QStringLiteral("VideoCurrentTime")))
            Picture->Image()->SetVideoCurrentTime(Picture->Image()->VideoCutBgn());
          if (Created && Picture && Picture->Image()->IsVideo() && !OverlayPlaying()) {
            if (auto* VT = dynamic_cast<TVideoLayerTrack*>(FindLayerTrackByID(TimeLine, ID))) {
              // Decoded first; only the hand-over to the layer holds the painting lock.
              TPlxImage* Image = Picture->Image();
              TBitmap32 Frame;
              int32_t Audio = 0, Rotation = Image->MetaAngle;
              LoadVideoLayerFrame(Image, Image->FileName(), Image->VideoCurrentTime(), VT->CropInfo, QString(), Frame,
                                  Audio, Rotation);
              std::lock_guard<std::recursive_mutex> LockLayer(CS_UpdateLayer);
              if (!Frame.Empty()) Image->VideoFrameChange(Frame);
            }
          }
          // A still picture is read from its file, cropped, by the full redraw that closes the
          // bracket below (the picture source loads itself for each drawing).
        } catch (...) {
          L->SetForce(false);
          L->EndUpdate(0);
          throw;
        }
        if (L->Force()) {
          L->SetForce(false);
          L->EndUpdate(2);
        } else {
          L->EndUpdate(0);
        }
        L->SetForce(false);
      }
    }
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("LoadPlxParamsLayersFromString: the layer parameters could not be read"));
  }
  // Every layer the document does not list is freed, last to first.
  for (int32_t p = View->Pages()->Count() - 1; p >= 0; --p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = Page->Layers()->Count() - 1; i >= 0; --i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (!L || Kept.count(L->ID())) continue;
      View->DeSelectLayer(L, false);
      L->SetDelete(true);
      L->Free();
    }
  }
  // Every entry of both lanes is bound again by ID, nil when its layer is gone.
  const int64_t Missing = RebindLayerEntries();
  TPlxPage* First = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  if (Missing >= 0 && First && First->Layers()->Count() > 0) {
    MissingRaised = true;
    if (AppLog) AppLog->LogE(QStringLiteral("LoadPlxTemplateFromString: Layer not found %1").arg(Missing));
  }
  FPlxPrevTime = -1;
  FPlxNextTime = -1;
  int64_t Prev = -1, Next = -1;
  PlxUpdateVisibleLayer(ProgressBarPosition(), Prev, Next, false);
  FPlxPrevTime = Prev;
  FPlxNextTime = Next;
  PlxProjectView->update();
  if (MissingRaised) throw EAssertionFailed(QStringLiteral("Layer not found"));
}
