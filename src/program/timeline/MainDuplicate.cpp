// Duplicating what is selected on the timeline: clips (the clip track's own command), overlay and
// video-layer tracks with copies of their layers, and music and voice tracks, each kind in an undo
// step of its own.
#include <QFileInfo>
#include <QImageReader>
#include <initializer_list>
#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

// Returns the first effect of type T on the layer, or null when the layer is null, has no effect
// list or holds no such effect. Callers test the result on both layers, so a copy is never given
// an effect that it lacks itself.
template <class T>
T* DuplicateEffect(TPlxLayer* L) {
  TPlxEffectCollection* List = L ? L->Effects() : nullptr;
  for (int32_t i = 0; List && i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

// A text layer's copy, in the order its setters expect (the solid colour cleared before the text
// is set, the stroke's width set around its colour).
void DuplicateText(const TPlxLayerText& From, TPlxLayerText& To) {
  TPlxText& A = *From.Text();
  TPlxText& B = *To.Text();
  TPlxFillPolygon& F = *From.Fill();
  TPlxFillPolygon& G = *To.Fill();
  B.SetHAlign(A.HAlign());
  G.SetSolid(0);
  B.SetText(A.Text());
  B.SetFont(A.Font());
  B.SetStyle(A.Style());
  B.SetSkew(A.Skew());
  B.SetHeight(A.Height());
  G.SetMode(F.Mode());
  G.SetSolid(F.Solid());
  G.BackColor = F.BackColor;
  G.Texture()->SetFileName(F.Texture()->FileName());
  G.Texture()->SetScale(F.Texture()->Scale());
  G.Gradient()->SetStyle(F.Gradient()->Style());
  G.Gradient()->SetColors(F.Gradient()->Colors());
  G.Picture()->SetFileName(F.Picture()->FileName());
  // The search takes a non-const layer, hence the cast; the source is only read here. The shadow
  // settings pass over only when both layers have a shadow effect.
  auto* SA = DuplicateEffect<TPlxEffectShadow>(const_cast<TPlxLayerText*>(&From));
  if (auto* SB = DuplicateEffect<TPlxEffectShadow>(&To); SA && SB) {
    SB->SetEnable(SA->Enable());
    SB->SetPersent(SA->Persent());
    SB->SetSize(SA->Size());
    SB->SetOffset(SA->Offset());
    SB->SetSmooth(SA->Smooth());
    SB->SetColor(SA->Color());
    SB->SetTransparent(SA->Transparent());
    SB->SetAngle(SA->Angle());
  }
  if (TPlxStrokePolygon* KA = From.Stroke())
    if (TPlxStrokePolygon* KB = To.Stroke()) {
      KB->SetPersent(KA->Persent());
      KB->SetWidth(KA->Width());
      KB->SetSolid(KA->Solid());
      KB->SetWidth(KA->Width());
      KB->SetStyle(KA->Style());
      KB->SetEnable(KA->Enable());
    }
  To.SetHitAlpha(From.HitAlpha());
  To.SetHitAlphaSize(From.HitAlphaSize());
  To.SetAngle(From.Angle());
  To.SetTransparent(From.Transparent());
  To.SetLocation(From.Location());
}

// A picture layer's copy; its mirror flags stay as a new layer's.
void DuplicatePicture(const TPlxLayerPicture& From, TPlxLayerPicture& To) {
  TPlxImage& A = *From.Image();
  TPlxImage& B = *To.Image();
  To.SetSticker(From.Sticker());
  B.SetFileName(A.FileName());
  B.SetMaskApply(A.MaskApply());
  B.SetMaskFileName(A.MaskFileName());
  To.SetAngle(From.Angle());
  To.SetTransparent(From.Transparent());
  // The video fields are written only for a video source, so the image of a still picture keeps
  // the values it was created with.
  if (A.IsVideo()) {
    B.SetVideoDuration(A.VideoDuration());
    B.SetVideoCurrentTime(A.VideoCurrentTime());
    B.SetVideoCutBgn(A.VideoCutBgn());
    B.SetVideoCutEnd(A.VideoCutEnd());
    B.AudioStreamCount = A.AudioStreamCount;
    B.SetIsVideo(true);
    B.VideoSize = A.VideoSize;
  }
  auto* Self = const_cast<TPlxLayerPicture*>(&From);
  auto* SA = DuplicateEffect<TPlxEffectShadow>(Self);
  if (auto* SB = DuplicateEffect<TPlxEffectShadow>(&To); SA && SB) {
    SB->SetPersent(SA->Persent());
    SB->SetSize(SA->Size());
    SB->SetOffset(SA->Offset());
    SB->SetSmooth(SA->Smooth());
    SB->SetEnable(SA->Enable());
  }
  auto* CA = DuplicateEffect<TPlxEffectConture>(Self);
  if (auto* CB = DuplicateEffect<TPlxEffectConture>(&To); CA && CB) {
    CB->SetPersent(CA->Persent());
    CB->SetSize(CA->Size());
    CB->SetEnable(CA->Enable());
    CB->SetColor(CA->Color());
  }
  To.SetLocation(From.Location());
}

// Whether the animated picture of Picture may not join the document: its GIF frames already take
// more than the limit and the file holds more than one frame.
bool DuplicateGifRefused(TPlxLayerPicture* Picture, const TPlxView* View) {
  // The cheap tests come first, so the file is opened only for a GIF met while the document is
  // already over the limit. The sum covers what View holds now, without the copy about to be made:
  // a copy that crosses the limit is still let in and the next one is refused.
  if (QFileInfo(Picture->Image()->FileName()).suffix().toLower() != QStringLiteral("gif") ||
      CalcGifLayersMemory(View) <= kGifLayersMemoryLimit)
    return false;
  // An unreadable file counts as not animated: Frames stays 0 if the reader throws, and Qt reports
  // 0 or -1 when it cannot count, so neither case is refused.
  int32_t Frames = 0;
  try {
    Frames = QImageReader(Picture->Image()->FileName()).imageCount();
  } catch (...) {
  }
  return Frames > 1;
}

void DuplicateGifMessage(TPlxLayerPicture* Picture) {
  ShowMessageBox(Format(TxtToolsCannotAddFileNoResources, {QFileInfo(Picture->Image()->FileName()).fileName()}),
                 MB_ICONINFORMATION);
}

// What the layer duplicate will meet first: a layer it copies, a picture the memory limit refuses
// (Refused), or nothing at all.
enum TDuplicateStart { dsNothing, dsCopy, dsRefused };
// Walks the lists, tracks and layers in the same order as TimeLineCopySelectedLayer and must stay
// in step with it, since its answer decides whether an undo step is opened. Layers that are
// neither text nor picture are passed over, so a selected track holding only those gives
// dsNothing. Refused is set only together with dsRefused.
TDuplicateStart DuplicateFirstLayer(TTimeLineEx& TL, const TPlxView* View, TPlxLayerPicture*& Refused) {
  for (TlayersList* List : {&TL.LayerLayers(), &TL.LayerVideoLayers()})
    for (int32_t i = 0; i < List->Count(); ++i) {
      TLayerTrack* T = List->GetLayer(i);
      if (!T || !T->Select()) continue;
      for (int64_t j = 0; j < T->PlxCount(); ++j) {
        TPlxLayer* L = T->GetPlxLayerFromIndex(j);
        if (dynamic_cast<TPlxLayerText*>(L)) return dsCopy;
        if (auto* P = dynamic_cast<TPlxLayerPicture*>(L)) {
          if (!DuplicateGifRefused(P, View)) return dsCopy;
          Refused = P;
          return dsRefused;
        }
      }
    }
  return dsNothing;
}

// Holds back the selection events of Lists while it lives: a copy is selected in its own list (which
// clears the other tracks there), without the window's answer to a selection, which would clear the
// selection of the other kinds the same command still duplicates.
template <class TList>
class TDuplicateQuietSelect {
public:
  // FEvents runs parallel to FLists, entry i holding the handler of list i. Pass each list once: a
  // second entry for the same list would save the null set by the first, and the destructor would
  // put that null back last.
  explicit TDuplicateQuietSelect(std::initializer_list<TList*> Lists) : FLists(Lists) {
    for (TList* L : FLists) {
      FEvents.push_back(L->OnSelect);
      L->OnSelect = nullptr;
    }
  }
  ~TDuplicateQuietSelect() {
    for (size_t i = 0; i < FLists.size(); ++i) FLists[i]->OnSelect = FEvents[i];
  }
  // A copied guard would put the handlers back when the first of the two died, while the other
  // still relies on silence.
  TDuplicateQuietSelect(const TDuplicateQuietSelect&) = delete;
  TDuplicateQuietSelect& operator=(const TDuplicateQuietSelect&) = delete;

private:
  std::vector<TList*> FLists;
  std::vector<TNotifyEvent> FEvents;
};

// Every field of a layer record but its id, its layer and its layer text.
void DuplicateRecord(const TPlxRec& From, TPlxRec& To) {
  // The whole record is assigned and these three are put back, so a field added to TPlxRec is
  // carried over without a change here. Without restoring PlxLayer the copy's record would point
  // at the source's layer.
  const int64_t Id = To.PlxID;
  TPlxLayer* Layer = To.PlxLayer;
  const QString Xml = To.LayerXML;
  To = From;
  To.PlxID = Id;
  To.PlxLayer = Layer;
  To.LayerXML = Xml;
}

// The envelope of a source with sound into a copy's own.
void DuplicateEnvelope(const TVolumeMapControl& From, TVolumeMapControl& To) {
  // Points the new envelope already has are dropped first, or they would mix with the source's.
  // Sorting waits until all the points are in.
  To.Clear();
  To.SetMaxDuration(From.MaxDuration());
  for (int32_t i = 0; i < From.Count(); ++i) To.AddPoint(From.GetPoint(i), false);
  To.Sort();
}

}  // namespace

// The selection is read afresh before each kind, so what one duplicate does to the selection of
// another kind decides whether that one still runs. With a clip and a music track selected, the
// track is copied first, then the clip.
void TMainForm::MenuItemEditDoubleClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // Each kind on its own: one command can duplicate all three.
  if (TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0) ItemCopyLayerClick();
  if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) ItemCopyTrackClick();
  if (TL->FrameIndex() != -1 && TL->IsSelect() > 0) PopupMenuTimeLineDoubleClick();
}

void TMainForm::ItemCopyLayerClick() {
  // Playback stops before the selection is tested, so it stops even when there turns out to be
  // nothing to copy.
  StopWhatPlays();
  if (TimeLineEx && (TimeLineEx->IsLayersSelect() > 0 || TimeLineEx->IsVideoLayersSelect() > 0)) TimeLineCopySelectedLayer();
}

void TMainForm::ItemCopyTrackClick() {
  StopWhatPlays();
  if (TimeLineEx && (TimeLineEx->IsTracksSelect() > 0 || TimeLineEx->IsRecordsSelect() > 0)) TimeLineCopySelectedTrack();
}

void TMainForm::TimeLineCopySelectedLayer() {
  TTimeLineEx* TL = TimeLineEx;
  TPlxView* View = PlxView();
  // Copies are created on the first page of the document; without a view or a page the command
  // ends before any undo step is taken.
  TPlxPage* Page = View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  if (!TL || !HistoryManager || !Page) return;
  // A duplicate that would make nothing takes no undo step (a step taken would already have cut off
  // the steps to redo).
  TPlxLayerPicture* Refused = nullptr;
  switch (DuplicateFirstLayer(*TL, View, Refused)) {
    case dsNothing:
      return;
    case dsRefused:
      DuplicateGifMessage(Refused);
      return;
    case dsCopy:
      break;
  }
  THistoryStep Step(*this, hssrtOnlyLayers);
  // A reference into Step, so setting Copied marks the step at once, and the mark holds even if a
  // later layer throws.
  bool& Copied = Step.Changed;
  bool GifLimit = false;
  for (TlayersList* List : {&TL->LayerLayers(), &TL->LayerVideoLayers()}) {
    // Count is taken before any copy joins the list. Copies end up selected, so a loop reading
    // Count() each time would go on to duplicate a copy added at the end: with three tracks, one
    // landing at index 3 is not visited.
    const int32_t Count = List->Count();
    for (int32_t i = 0; i < Count && !GifLimit; ++i) {
      TLayerTrack* Source = List->GetLayer(i);
      if (!Source || !Source->Select()) continue;
      PreparePLXUpdate();
      Source->SetSelect(false);
      TLayerTrack* Copy = nullptr;
      TPlxLayer* Last = nullptr;
      // Closes what PreparePLXUpdate opened on every way out of the track: normal end, GIF limit
      // or exception. Copy and Last are held by reference because they are still null here and are
      // filled in by the layer loop.
      struct TTrackDone {
        TMainForm* Form;
        TLayerTrack* Source;
        TLayerTrack*& Copy;
        TPlxLayer*& Last;
        TPlxView* View;
        ~TTrackDone() {
          // Nothing may escape: the destructor can run while another exception is unwinding, and a
          // second one would end the program.
          try {
            Form->PLXUpdated();
            if (Source->IsComplex()) Form->UpdateLayerComponents();
            // Only a copy with a single layer is selected on the canvas; a title of several layers
            // is not.
            if (!Copy || Copy->PlxCount() != 1 || !Last) return;
            View->SelectLayer(Last, false);
            auto* Picture = dynamic_cast<TPlxLayerPicture*>(Last);
            // This runs after the layer loop, so the censor list assigned there is already on the
            // copy when the picture is reloaded.
            if (Picture && Copy->Censors && !dynamic_cast<TVideoLayerTrack*>(Copy)) {
              Picture->BeginUpdate();
              Picture->Image()->ReloadImageEn(true);
              Picture->EndUpdate(2);
              Form->UppadePreviewLayer(Picture, Copy);
              if (Form->PlxProjectView) Form->PlxProjectView->update();
            }
          } catch (...) {
          }
        }
      } Done{this, Source, Copy, Last, View};
      for (int64_t j = 0; j < Source->PlxCount(); ++j) {
        TPlxLayer* From = Source->GetPlxLayerFromIndex(j);
        auto* FromText = dynamic_cast<TPlxLayerText*>(From);
        auto* FromPicture = dynamic_cast<TPlxLayerPicture*>(From);
        if (!FromText && !FromPicture) continue;
        // Tested again for each picture, because copies made by this command add to the memory
        // sum. In a title with two GIFs the first may pass and the second be refused; the first
        // copy then stays.
        if (FromPicture && DuplicateGifRefused(FromPicture, View)) {
          DuplicateGifMessage(FromPicture);
          GifLimit = true;
          break;
        }
        TPlxLayerBitmap* To = FromText ? static_cast<TPlxLayerBitmap*>(TPlxLayerText::Create(Page))
                                       : static_cast<TPlxLayerBitmap*>(TPlxLayerPicture::Create(Page));
        // The copy is placed on the timeline also when copying its properties failed half way.
        struct TPlace {
          TMainForm* Form;
          TTimeLineEx* TL;
          TLayerTrack* Source;
          TLayerTrack*& Copy;
          TPlxLayerBitmap* To;
          int64_t j;
          ~TPlace() {
            try {
              // Covers both adding the track and selecting it below, and ends with this
              // destructor, so the handlers are back before the next layer.
              TDuplicateQuietSelect<TlayersList> Quiet{&TL->LayerLayers(), &TL->LayerVideoLayers()};
              // The new track is created at the cursor, so the cursor first goes to the source's
              // start.
              TL->SetTimePosition(Source->CutBegin);
              if (!Copy) {
                // A source from 2000 to 5000 asks for a length of 3000; both ends are then set
                // from the source, so the copy's span does not depend on how the track was added.
                Copy = Form->AddLayerTrackAtCursor(To, Source->CutEnd - Source->CutBegin);
                if (!Copy) return;
                Copy->Title = Source->Title;
                Copy->CutBegin = Source->CutBegin;
                Copy->CutEnd = Source->CutEnd;
                Copy->TotalTitleDuration = Source->TotalTitleDuration;
                Copy->SetSelect(true);
                TL->SetTimePosition(Form->ProgressBarPosition());
              } else {
                // Later layers join the track made for the first one, so a title of three layers
                // gives one track and not three.
                Form->AddLayerToLayerTrack(To, Copy);
              }
              // The new record is taken as the last of the copy, not as number j, since skipped
              // layers make the two differ: if source layer 0 is of another kind, layer 1 becomes
              // record 0 of the copy.
              if (TPlxRec* R = Copy->GetPlxRecFromIndex(Copy->PlxCount() - 1))
                if (const TPlxRec* S = Source->GetPlxRecFromIndex(j)) DuplicateRecord(*S, *R);
            } catch (...) {
            }
          }
        };
        {
          // The inner block makes Place end here, after EndUpdate and before the code below that
          // needs Copy. On a failure the handler closes the update first, then Place adds the
          // layer, then Done closes the track.
          TPlace Place{this, TL, Source, Copy, To, j};
          To->BeginUpdate();
          To->SetProp(false);
          try {
            if (FromText)
              DuplicateText(*FromText, *static_cast<TPlxLayerText*>(To));
            else
              DuplicatePicture(*FromPicture, *static_cast<TPlxLayerPicture*>(To));
          } catch (...) {
            // The cast holds because From is a text or a picture layer by now, and both are bitmap
            // layers. Prop and the update count are settled here too, so a half-copied layer is
            // not left in an open update.
            To->SetProp(static_cast<TPlxLayerBitmap*>(From)->Prop());
            To->EndUpdate(2);
            throw;
          }
          To->SetProp(static_cast<TPlxLayerBitmap*>(From)->Prop());
          To->EndUpdate(2);
        }
        Last = To;
        // No track could be made for this layer: nothing is counted as copied, and the next layer
        // tries again to create one.
        if (!Copy) continue;
        Copied = true;
        if (Source->BitmapPreview && Copy->BitmapPreview) Copy->BitmapPreview->Assign(*Source->BitmapPreview);
        Copy->CropInfo = Source->CropInfo;
        Copy->SetCropIconVisible(Source->IconsVisible[iiCrop]);
        if (FromPicture) static_cast<TPlxLayerPicture*>(To)->Image()->SetCrop(FromPicture->Image()->Crop());
        auto* SV = dynamic_cast<TVideoLayerTrack*>(Source);
        auto* CV = dynamic_cast<TVideoLayerTrack*>(Copy);
        // The sound and video settings apply only when both tracks are video tracks; an overlay
        // track skips them.
        if (SV && CV) {
          CV->VideoFileName = SV->VideoFileName;
          CV->VideoMaxDuration = SV->VideoMaxDuration;
          CV->VideoCutBgn = SV->VideoCutBgn;
          CV->VideoCutEnd = SV->VideoCutEnd;
          CV->AudioDelayRelativeToVideo = SV->AudioDelayRelativeToVideo;
          CV->AudioVolume = SV->AudioVolume;
          CV->GainVolume = SV->GainVolume;
          CV->AudioFaderIn = SV->AudioFaderIn;
          CV->AudioFaderOut = SV->AudioFaderOut;
          CV->Mute = SV->Mute;
          CV->SetMuteIconVisible(SV->Mute);
          CV->AudioStreamCount = SV->AudioStreamCount;
          CV->EffectsData = SV->EffectsData;
          CV->SetEffectIconVisible(SV->IconsVisible[iiEffect]);
          // The envelope follows only when the source has a wave file; otherwise the copy keeps
          // its own.
          if (SV->VolumeMapControl && CV->VolumeMapControl && SV->WavePaintData && !SV->WavePaintData->FileName.isEmpty())
            DuplicateEnvelope(*SV->VolumeMapControl, *CV->VolumeMapControl);
          if (fPlayerVideoLayers) {
            // The context is used only if it already belongs to the new track. It reads the
            // effects from CV, so EffectsData has to be assigned before this.
            if (TVideoLayerContext* C = fPlayerVideoLayers->GetContextForLayer(To);
                C && C->LayerTrack() == Copy && C->EffectsManager())
              C->EffectsManager()->LoadFromString(CV->EffectsData, true, false);
            fPlayerVideoLayers->UpdatePrewiewCurrentLevels();
          }
        }
        if (Source->Censors && Source->Censors->Count() > 0) {
          if (!Copy->Censors) Copy->Censors = std::make_unique<TCensors>();
          Copy->Censors->Assign(*Source->Censors);
        }
      }
    }
  }
  if (Copied && Editor) Editor->Modified = true;
  // The limit ends the command: what was duplicated stays, nothing is laid out again.
  if (GifLimit) return;
  // One pixel wider, because Qt sends no resize event for an unchanged size.
  TL->resize(TL->width() + 1, TL->height());
  SaveTemplate();
}

// EnvelopeWithoutSound lets the volume envelope be copied for a track that has no wave file;
// without it such a copy keeps its own envelope.
void TMainForm::TimeLineCopySelectedTrack(bool EnvelopeWithoutSound) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !HistoryManager || (TL->IsTracksSelect() == 0 && TL->IsRecordsSelect() == 0)) return;
  THistoryStep Step(*this, hssrtOnlyTracks);
  bool& Copied = Step.Changed;
  for (TTrackList* List : {&TL->LayerMusic(), &TL->LayerRecords()}) {
    // Runs backwards because each copy goes in at i + 1 and is selected. With track 1 selected its
    // copy lands at 2 and the loop goes on to 0; a forward loop would meet the copy at 2 and
    // duplicate it again.
    for (int32_t i = List->Count() - 1; i >= 0; --i) {
      TMusicTrack* Source = List->GetTrack(i);
      if (!Source || !Source->Select()) continue;
      Source->SetSelect(false);
      auto Copy = std::make_unique<TMusicTrack>(List);
      Copy->FileName = Source->FileName;
      Copy->Title = Source->Title;
      Copy->Duration = Source->Duration;
      Copy->CutBegin = Source->CutBegin;
      Copy->CutEnd = Source->CutEnd;
      Copy->FaderIn = Source->FaderIn;
      Copy->FaderOut = Source->FaderOut;
      Copy->VolumeTrack = Source->VolumeTrack;
      Copy->Mute = Source->Mute;
      const bool Sound = Source->WavePaintData && !Source->WavePaintData->FileName.isEmpty();
      if (Sound && Copy->WavePaintData) Copy->WavePaintData->Assign(Source->WavePaintData.get());
      if (Source->VolumeMapControl && Copy->VolumeMapControl && (Sound || EnvelopeWithoutSound))
        DuplicateEnvelope(*Source->VolumeMapControl, *Copy->VolumeMapControl);
      // InsertTrack takes ownership and leaves Copy empty, so the plain pointer is taken before
      // the move to select the track afterwards.
      TMusicTrack* Raw = Copy.get();
      TDuplicateQuietSelect<TTrackList> Quiet{List};
      List->InsertTrack(i + 1, std::move(Copy), true);
      Raw->SetSelect(true);
      TL->SetTimePosition(ProgressBarPosition());
      Copied = true;
    }
  }
  TL->Resize();
  UpdateVolumeMapMaxDuration();
  TL->resize(TL->width() + 1, TL->height());
  if (Copied && Editor) Editor->Modified = true;
}
