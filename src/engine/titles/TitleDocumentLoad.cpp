// Title documents: timing records, the user-data reader and loading.
#include "engine/titles/TitleDocumentLoad.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine/project/CheckedReaders.h"
#include "engine/project/SplicerClass.h"
#include "foundation/MemoryDataFileClass.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

TPlxPage* TitleFirstPage(TPlxView* View) {
  // A null view, a view without pages and a first item of another type all give null, so callers
  // need one test.
  return View && View->Pages() && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0))
                                                              : nullptr;
}

// An empty page of W x H in pixels at 96 dpi without border.
void TitleEmptyDocument(TPlxView* View, float W, float H) {
  View->Empty();
  View->Format()->SetUnits(u_Px);
  View->Format()->SetDpi(96);
  View->Format()->SetSize(TFloatPoint(W, H));
  View->ApplyPageSize(TFloatPoint(W, H));
  if (TPlxPage* Page = View->GetActivePage()) Page->SetBorder(TFloatRect(0, 0, 0, 0));
}

// Cuts toward zero, so scaling never lengthens a non-negative time by rounding: 0.5 of 4001 is
// 2000.
int64_t TruncTimes(double Ratio, int64_t V) { return int64_t(std::trunc(Ratio * double(V))); }

}  // namespace

void TTitleDocument::ForEachLayer(const std::function<void(TPlxLayer*)>& Fn) const { ForEachDocumentLayer(View, Fn); }

int64_t MaxLayerID(TPlxView* View) {
  // Starting at -1 makes an empty document and one whose layers all lack an ID look alike, which
  // SettleLayerIDs relies on.
  int64_t Max = -1;
  // A temporary title borrows the layer walk; its other fields are not used.
  TTitleDocument D;
  D.View = View;
  D.ForEachLayer([&](TPlxLayer* L) { Max = std::max(Max, L->ID()); });
  return Max;
}

TPlxLayer* FirstVisibleTextLayer(TPlxView* View) {
  TPlxPage* Page = TitleFirstPage(View);
  if (!Page || !Page->Layers()) return nullptr;
  for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
    if (auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l)); T && T->Visible()) return T;
  return nullptr;
}

void TTitleDocument::CreateLayerRec(TPlxLayer* Layer) {
  // An existing record is left alone, so repeated calls do not lose edited timing. ResetLayerRec
  // is the way back to the defaults.
  if (!Layer || Layer->UserData()) return;
  if (Layer->ID() == -1) Layer->SetID(NextLayerID());
  CreateLayerAnimRec(Layer, FDuration);
}

void TTitleDocument::ResetLayerRec(TPlxLayer* Layer) { ResetLayerAnimRec(Layer, FDuration); }

void TTitleDocument::AssignMissingLayerIDs() {
  ForEachLayer([&](TPlxLayer* L) {
    if (L->ID() == -1) L->SetID(NextLayerID());
  });
}

void TTitleDocument::SettleLayerIDs() {
  fPlxCurrID = MaxLayerID(View);
  // When the largest ID is 4, the next one handed out is 5. With no IDs at all, numbering starts
  // at 0. In a document that has some IDs, layers at -1 are left for CreateLayerRec or
  // AssignMissingLayerIDs.
  if (fPlxCurrID == -1) AssignMissingLayerIDs();
}

void TTitleDocument::ParseLayersUserData(const QString& UserData) {
  if (!View || UserData.isEmpty()) return;
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(UserData);
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return;
  const int64_t F = FDuration;
  // The duration the stored times were made for; without one they count as already fitting
  // FDuration.
  const int64_t Total = ReadCheckedInteger(Doc, Root, QStringLiteral("TotalDuration"), F, 0, kCheckedMaxTime);
  const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0);
  if (Count < 1) return;
  int64_t N = 0;
  ForEachLayer([&](TPlxLayer* Layer) {
    // Defaults go in before the text is consulted, so a layer with no matching element ends with a
    // clean default record instead of older timing.
    if (Layer->UserData())
      ResetLayerRec(Layer);
    else
      CreateLayerRec(Layer);
    TTitleLayerRec* R = LayerAnimRec(Layer);
    TElementDocXML* E = Doc.GetElementXML(QStringLiteral("Layer_") + QString::number(N++), Root);
    // Elements are found by position but accepted only when the ID agrees too. A layer that was
    // moved or replaced since the text was written therefore does not take another layer's timing.
    if (!R || !E || Doc.ReadInteger(E, QStringLiteral("ID"), -1) != Layer->ID()) return;
    R->CutBegin = ReadCheckedInteger(Doc, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    R->CutEnd = ReadCheckedInteger(Doc, E, QStringLiteral("CutEnd"), Total, 0, kCheckedMaxTime);
    // An end before the begin is an empty span at the begin.
    if (R->CutEnd < R->CutBegin) R->CutEnd = R->CutBegin;
    // Measured before the fit below changes the cut; it is the base for scaling the movement
    // times.
    const int64_t OldSpan = R->CutEnd - R->CutBegin;
    R->Transparent = float(ReadCheckedReal(Doc, E, QStringLiteral("Transparent"), 0.0, 0.0, 1.0));
    R->TotalDuration = Total;
    if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("LayerAnimationIn"), E)) {
      TLayerAnimationInGroup V;
      // The values set here stand for whatever the reader leaves untouched. A layer without this
      // group keeps the defaults of its record.
      V.TypeAnimation = tadLinear;
      V.RunLineHoriz = hRightToLeft;
      V.RunLineVert = vBottomToTop;
      V.TypeDirection = tdLeftToRight;
      V.CornerDirection = scdLeftTop;
      V.Time = 0;
      ReadLayerAnimationInGroup(Doc, G, V);
      R->TypeAnimationIn = V.TypeAnimation;
      R->AnimationIn = V.Kinds;
      R->RunLineHorizDirection = V.RunLineHoriz;
      R->RunLineVertDirection = V.RunLineVert;
      R->TypeDirectionIn = V.TypeDirection;
      R->CornerDirectionIn = V.CornerDirection;
      R->TimeIn = V.Time;
    }
    if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("LayerAnimationOut"), E)) {
      TLayerAnimationOutGroup V;
      V.TypeAnimation = tadLinear;
      V.Time = 0;
      V.TypeDirection = tdLeftToRight;
      V.CornerDirection = scdLeftTop;
      ReadLayerAnimationOutGroup(Doc, G, V);
      R->TypeAnimationOut = V.TypeAnimation;
      R->AnimationOut = V.Kinds;
      R->TimeOut = V.Time;
      R->TypeDirectionOut = V.TypeDirection;
      R->CornerDirectionOut = V.CornerDirection;
    }
    if (Total != F) {
      if (Total < F) {
        // The end moves by the added time, so the gap after the layer is kept: from 5000 to 8000,
        // an end at 4000 becomes 7000.
        R->CutEnd += F - Total;
      } else {
        // The shortest title that still holds the lead-in, the active movements and the gap after
        // the layer. For 8000 cut to 5000, a span of 1000 to 7000 with movements of 500 each needs
        // 3000, so it is enough to move the end to 4000.
        const int64_t Need = R->CutBegin + (R->AnimationIn ? R->TimeIn : 0) + (R->AnimationOut ? R->TimeOut : 0) +
                             (Total - R->CutEnd);
        if (Need <= F) {
          R->CutEnd += F - Total;
        } else {
          // Total > F >= 0, so the ratio is defined.
          const double K = double(F) / double(Total);
          // Otherwise the whole cut shrinks in proportion. From 10000 to 4000, a span of 2000 to
          // 8000 with movements of 1500 each needs 7000, so it becomes 800 to 3200.
          R->CutBegin = TruncTimes(K, R->CutBegin);
          R->CutEnd = TruncTimes(K, R->CutEnd);
        }
      }
    }
    const int64_t NewSpan = R->CutEnd - R->CutBegin;
    // Tested even when the durations agree, since the stored times may already exceed the span.
    if (NewSpan < R->TimeIn + R->TimeOut) {
      if (OldSpan <= 0) {
        // No ratio without an old span: the layer keeps no room for its movements.
        R->TimeIn = 0;
        R->TimeOut = 0;
      } else {
        // Continuing that case, the span went from 6000 to 2400, so both movements drop from 1500
        // to 600 and fit again.
        const double S = double(NewSpan) / double(OldSpan);
        R->TimeIn = TruncTimes(S, R->TimeIn);
        R->TimeOut = TruncTimes(S, R->TimeOut);
      }
    }
    R->TotalDuration = F;
  });
}

bool TTitleDocument::LoadPlxTemplateFromString(const QString& TemplateValue) {
  if (!View) return false;
  bool Result = true;
  if (TemplateValue.isEmpty())
    TitleEmptyDocument(View, 720, 405);
  else
    Result = TVideoItem::LoadPlxTemplateFromString(View, TemplateValue);
  // Must precede the parsing, which matches layers by ID and may hand out new ones. It runs after
  // a failed load too, so the counter follows the document now in the view.
  SettleLayerIDs();
  if (!View->UserData.isEmpty()) ParseLayersUserData(View->UserData);
  return Result;
}

QString TTitleDocument::LoadTemplate(const QString& FileName, const QString& Folder, QString& TemplateName,
                                     const std::function<void(int64_t)>& SetDuration) {
  if (!View) return QString();
  QString Result;
  if (!QFileInfo(FileName).isFile()) {
    Result = QStringLiteral("Файл не найден");
    TitleEmptyDocument(View, 720, 408);
  } else {
    const QString Code = LoadTitleTemplateFile(View, FileName, Folder);
    if (Code == QStringLiteral("MSG_ERR_FILE_NOT_READ_2"))
      Result = QStringLiteral("Ошибка распаковки файла шаблона");
    else if (!Code.isEmpty())
      Result = QStringLiteral("Ошибка открытия описания шаблона");
  }
  // Only the last extension is dropped, so "a.b.acdt" gives "a.b".
  TemplateName = QFileInfo(FileName).completeBaseName();
  if (!Result.isEmpty()) return Result;
  if (!View->UserData.isEmpty()) {
    int64_t Duration = 0;
    // Starts from the current text, so a value the reader does not replace is kept.
    QString Effects = FEffectsData;
    ReadTemplateDurationAndEffects(View->UserData, Duration, Effects);
    FEffectsData = Effects;
    // The duration is settled before the records are parsed, because parsing fits them to
    // FDuration. With SetDuration given, this method does not assign FDuration itself; the fit
    // uses whatever the callback leaves there.
    if (Duration > 0) {
      if (SetDuration)
        SetDuration(Duration);
      else
        FDuration = Duration;
    }
    SettleLayerIDs();
    ParseLayersUserData(View->UserData);
  }
  // Needed for a template without user data, and it brings the counter up to date after IDs given
  // out during parsing.
  SettleLayerIDs();
  return Result;
}

void TTitleDocument::FreeLayerRecs() {
  ForEachLayer([](TPlxLayer* L) {
    // With the pointer cleared, CreateLayerRec will build a new record for the layer when asked
    // again.
    if (L->UserData()) L->SetUserData(nullptr, nullptr);
  });
}
