/*
 * Turns an edited title into its stored form: a text describing the layers' timing and movements,
 * and the files of a template set. SaveTitleTemplateSet drives the rest: it puts the layers at
 * rest, stores the description in the view's UserData, and only then writes the document, the
 * marker and the preview. The preview is printed, run through the effect chain and scaled, in that
 * order. The layer records are only read here; the layers and the view's UserData are changed.
 */
#include "engine/titles/TitleDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "engine/effects/EffectsManager.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClass.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/SimploXML.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// The printed first page of View with the title's effect, scaled so that its longer side is Side
// pixels.
bool SaveTitlePagePicture(TPlxView* View, const QString& FileName, int32_t Side, const QString& EffectsData) {
  auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  TBitmap32 B;
  if (Side < 1 || !PrintTitlePage(View, Page, B)) return false;
  // Effects run at the document's own size, before scaling, so the effect rectangle matches the
  // printed page.
  PaintTitleEffects(B, EffectsData);
  const int32_t W = B.Width(), H = B.Height();
  QImage Image = B.ToImage().convertToFormat(QImage::Format_RGB32);
  // The other side follows the aspect ratio: a 720 x 405 page with Side 960 becomes 960 x 540.
  Image = W >= H ? Image.scaledToWidth(Side, Qt::SmoothTransformation) : Image.scaledToHeight(Side, Qt::SmoothTransformation);
  return Image.save(FileName, "JPG", 90);
}

}  // namespace

bool PrintTitlePage(TPlxView* View, TPlxPage* Page, TBitmap32& Out) {
  if (!View || !Page) return false;
  const TFloatPoint Size = View->Format()->Size();
  // Fractions are cut off, so a width of 720.9 prints as 720, and a size below one pixel becomes 0
  // and is refused.
  const int32_t W = int32_t(Size.X), H = int32_t(Size.Y);
  if (W < 1 || H < 1 || W > 8192 || H > 8192) return false;
  Out.SetSize(W, H);
  Out.Clear(0xFF000000);
  Page->Print(&Out);
  return true;
}

bool PaintTitleEffects(TBitmap32& Picture, const QString& EffectsData) {
  if (EffectsData.isEmpty() || Picture.Empty()) return false;
  // The chain lives only for this call, so nothing carries over from one picture to the next.
  TVideoEffectsManager Chain;
  Chain.LoadFromString(EffectsData, true, false);
  Chain.SetCurrentPTS(0);
  Chain.SetEffectRect(TRect(0, 0, Picture.Width(), Picture.Height()));
  return Chain.OnOutputPaint(Picture, false);
}

QString BuildLayersUserData(TPlxView* View, int64_t Duration, const QString& EffectsData, bool SaveEffects) {
  if (!View) return QString();
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("UserDataLayers"));
  // Worth decides whether the finished text is returned at all. An effect text alone is enough;
  // otherwise some layer must be cut or animated.
  bool Worth = SaveEffects && !EffectsData.isEmpty();
  int64_t N = 0;
  ForEachDocumentLayer(View, [&](TPlxLayer* Layer) {
    // The element is added and N advanced before the record is looked at, so the numbers follow
    // the layers' positions even when some have no record. ParseLayersUserData counts the same
    // way.
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("Layer_") + QString::number(N++), Root);
    const TLayerAnimRec* R = LayerAnimRec(Layer);
    if (!R) return;
    // With Duration 5000, a layer spanning 0 to 5000 without movements is the default case, while
    // an end at 4000 makes the text worth keeping. Transparency or directions alone do not count.
    if (R->CutBegin > 0 || R->CutEnd < Duration || R->AnimationIn != 0 || R->AnimationOut != 0) Worth = true;
    Doc.WriteInteger(E, QStringLiteral("ID"), R->ID);
    Doc.WriteInteger(E, QStringLiteral("CutBegin"), R->CutBegin);
    Doc.WriteInteger(E, QStringLiteral("CutEnd"), R->CutEnd);
    Doc.WriteDouble(E, QStringLiteral("Transparent"), R->Transparent);
    TLayerAnimationInGroup In;
    In.TypeAnimation = R->TypeAnimationIn;
    In.Kinds = R->AnimationIn;
    In.RunLineHoriz = R->RunLineHorizDirection;
    In.RunLineVert = R->RunLineVertDirection;
    In.TypeDirection = R->TypeDirectionIn;
    In.CornerDirection = R->CornerDirectionIn;
    In.Time = R->TimeIn;
    WriteLayerAnimationInGroup(Doc, E, QStringLiteral("LayerAnimationIn"), In);
    TLayerAnimationOutGroup Out;
    Out.TypeAnimation = R->TypeAnimationOut;
    Out.Kinds = R->AnimationOut;
    Out.Time = R->TimeOut;
    Out.TypeDirection = R->TypeDirectionOut;
    Out.CornerDirection = R->CornerDirectionOut;
    WriteLayerAnimationOutGroup(Doc, E, QStringLiteral("LayerAnimationOut"), Out);
  });
  // Known only after the walk. ParseLayersUserData ignores a text whose count is below 1.
  Doc.WriteInteger(Root, QStringLiteral("LayersCount"), N);
  Doc.WriteInteger(Root, QStringLiteral("TotalDuration"), Duration);
  if (SaveEffects && !EffectsData.isEmpty()) Doc.WriteString(Root, QStringLiteral("EffectsData"), EffectsData);
  return Worth ? Doc.SimploXML()->AsString(false) : QString();
}

void ApplyLayerRecTransparency(TPlxView* View) {
  ForEachDocumentLayer(View, [](TPlxLayer* Layer) {
    const TLayerAnimRec* R = LayerAnimRec(Layer);
    if (!R) return;
    // The flag is raised only around the two setters and lowered again before the next layer.
    Layer->FastChangeTransparent = true;
    Layer->SetLayerAnimation(laNone);
    Layer->SetTransparent(R->Transparent);
    Layer->FastChangeTransparent = false;
  });
}

QString SaveTitleTemplateSet(TPlxView* View, const QString& Folder, const QString& Name, int64_t Duration,
                             const QString& EffectsData, bool Animated, int32_t PreviewSide) {
  const QString Packing = QStringLiteral("Ошибка упаковки файла");
  // Name must be a bare file name: a separator in it would move the set out of Folder.
  if (!View || Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'))) return Packing;
  QString Base = Folder;
  if (!Base.endsWith(QLatin1Char('/'))) Base += QLatin1Char('/');
  if (!QDir().mkpath(Base)) return Packing;
  Base += Name;
  // Both this and the description must come before the save, since the file is written from the
  // view as it stands. The old UserData is replaced, by an empty text when nothing is worth
  // describing.
  ApplyLayerRecTransparency(View);
  View->UserData = BuildLayersUserData(View, Duration, EffectsData, true);
  // The files are written one after another, and the first failure ends the call; files already
  // written stay in place.
  if (!SaveTitleTemplateFile(View, Base + QStringLiteral(".acdt"))) return Packing;
  const QString Marker = Base + QStringLiteral(".anim");
  if (Animated) {
    QFile F(Marker);
    // Opening is enough to create the marker, which holds no data; its presence is the signal.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Packing;
  } else {
    QFile::remove(Marker);
  }
  if (!SaveTitlePagePicture(View, Base + QStringLiteral(".jpg"), PreviewSide, EffectsData))
    return QStringLiteral("Ошибка сохранения превью шаблона");
  return QString();
}
