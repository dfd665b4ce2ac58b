// Layer tracks after a project was read: the older format's layers, kept inside the clips, moved
// onto the overlay lane.
#include <cmath>
#include <memory>

#include "program/window/Main.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/AppLog.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

struct TDocFree {
  void operator()(TPlxObject* Object) const {
    if (Object) Object->Free();
  }
};

TPlxPage* PageOf(const TPlxView* View, int32_t Index) {
  return View && Index < View->Pages()->Count() ? dynamic_cast<TPlxPage*>(View->Pages()->Item(Index)) : nullptr;
}

// A clip's place on the timeline, ms: its start and its end (a video's cut played at its speed).
void ClipSpan(const TVideoItem& C, int64_t& S, int64_t& E) {
  S = C.time_offset_us / 1000;
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(&C)) {
    const double Speed = V->UpdateVideo.SpeedVideo;
    const double Played = double(V->CutEnd - V->CutBegin) / (std::isfinite(Speed) && Speed > 0 ? Speed : 1.0);
    E = S + int64_t(std::trunc(Played));
  } else {
    E = S + C.Duration;
  }
}

}  // namespace

bool TMainForm::MoveVideoItemLayersToLayersData() {
  if (!Editor || !TimeLineEx || Editor->PrjMajor() > 0) return false;
  TPlxView* View = PlxView();
  TPlxPage* Target = PageOf(View, 0);
  if (!Target) return false;
  bool Moved = false;
  View->BeginUpdate();
  try {
    TFrameList& Frames = TimeLineEx->FrameList();
    bool Stop = false;
    for (int32_t i = 0; i < Frames.Count() && !Stop; ++i) {
      TVideoItem* C = Frames.GetFrame(i)->DataPointer;
      if (!C || C->TypeItem == tiTitle || C->LayersData.isEmpty()) continue;
      int64_t S = 0, E = 0;
      ClipSpan(*C, S, E);
      std::unique_ptr<TPlxView, TDocFree> Doc(TPlxView::Create(nullptr));
      // A clip whose layers cannot be read keeps its text.
      if (!TVideoItem::LoadPlxTemplateFromString(Doc.get(), C->LayersData)) continue;
      // A page of no size gives no scale.
      const TFloatPoint To = View->Format()->Size(), From = Doc->Format()->Size();
      const double sx = SizeRatio(To.X, From.X), sy = SizeRatio(To.Y, From.Y);
      for (int32_t p = 0; p < Doc->Pages()->Count() && !Stop; ++p) {
        TPlxPage* Page = PageOf(Doc.get(), p);
        if (!Page) continue;
        for (int32_t j = 0; j < Page->Layers()->Count() && !Stop; ++j) {
          auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(j));
          TPlxLayer* N = nullptr;
          if (dynamic_cast<TPlxLayerText*>(L))
            N = TPlxLayerText::Create(Target);
          else if (dynamic_cast<TPlxLayerPicture*>(L))
            N = TPlxLayerPicture::Create(Target);
          if (!N) continue;
          const bool Picture = dynamic_cast<TPlxLayerPicture*>(N) != nullptr;
          N->BeginUpdate();
          try {
            N->Assign(L);
            const TFloatRect R = L->Location();
            N->SetLocation(TFloatRect(float(R.Left * sx), float(R.Top * sy), float(R.Right * sx), float(R.Bottom * sy)));
          } catch (...) {
            // A text that fails to copy goes on with the next layer; a picture ends the conversion.
            if (AppLog) AppLog->LogW(QStringLiteral("MoveVideoItemLayersToLayersData: a layer was not copied"));
            if (Picture) Stop = true;
          }
          N->EndUpdate(2);
          // The track keeps the layer's transparency; the layer is not drawn until the play-time
          // pass gives it back.
          AddLayerTrackToInterval(N, S, E, 0, 0, 1000, 1000);
          N->SetTransparent(1.0f);
          Moved = true;
        }
        // A clip whose copy was cut short keeps its layers.
        if (Stop) break;
        Page->Layers()->Clear(true);
      }
      if (Stop) break;
      if (C->TypeItem == tiVideo)
        C->LayersData.clear();
      else
        TVideoItem::SavePlxTemplateToString(Doc.get(), C->LayersData);
    }
  } catch (...) {
    View->UnSelectLayer(false);
    View->EndUpdate(2);
    throw;
  }
  View->UnSelectLayer(false);
  View->EndUpdate(2);
  return Moved;
}
