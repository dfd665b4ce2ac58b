// The storyboard as the project sees it: the clip frames of the timeline's clip track, the four
// lanes beside it with their link switches, the tile size and ratio, the cursor, and repaint and
// layout. The timeline control implements it on screen; TStoryboardModel runs headless over the
// timeline model's lists.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/timeline/TimeLineClasses.h"

class QMenu;

class IStoryboard {
public:
  virtual ~IStoryboard() = default;

  // ---- Clip frames ----
  virtual TFrameList& FrameList() = 0;
  // Inserts a frame (appended when Index is not below the count), repaints and updates the scroll
  // bar; the frame's index.
  virtual int32_t InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) = 0;
  // Removes and frees the frame, fixes the selected index, repaints.
  virtual void DelFrameItem(TFrame* Frame) = 0;
  // Removes every frame, overlay and video layer, music and voice track; resets the track lists'
  // parameters; repaints. Whether there was at least one frame.
  virtual bool Clear() = 0;
  // The selected frame, -1 when none.
  virtual int32_t FrameIndex() const = 0;
  virtual void SetFrameIndex(int32_t Value) = 0;
  int32_t GetFrameIndex() const { return FrameIndex(); }
  // Selects frame Index alone; CallEvent raises the selection event, MoveToFrame scrolls to it.
  virtual void SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) = 0;

  // ---- Tile size and ratio ----
  virtual int32_t GetFrameWidth() const = 0;
  virtual int32_t GetFrameHeight() const = 0;
  virtual int32_t StoryBoardRatioX() const = 0;
  virtual int32_t StoryBoardRatioY() const = 0;
  // The tile ratio's terms; the storyboard lays itself out again.
  virtual void SetStoryBoardRatioX(int32_t Value) = 0;
  virtual void SetStoryBoardRatioY(int32_t Value) = 0;

  // ---- Lanes ----
  virtual TlayersList& LayerLayers() = 0;
  virtual TlayersList& LayerVideoLayers() = 0;
  virtual TTrackList& LayerMusic() = 0;
  virtual TTrackList& LayerRecords() = 0;
  virtual bool LayerLayersLink() const = 0;
  virtual bool LayerVideoLayersLink() const = 0;
  virtual bool MusicTracksLink() const = 0;
  virtual bool RecordsTracksLink() const = 0;
  // The track with that id in the overlay lane, or in the video-layer lane when VideoLane; nullptr
  // when the lane has none.
  virtual TLayerTrack* FindLayerTrackByID(bool VideoLane, int64_t ID) const = 0;
  // Sets the four link switches (overlay layers, video layers, music, voice records).
  virtual void SetLaneLinks(bool Layers, bool VideoLayers, bool Music, bool Records) = 0;
  // Moves the layers of a lane that start at or after TimeStart by TimeMove.
  virtual void MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove) = 0;
  // Lengthens the silence of the first piece at or after TimeStart by TimeMove.
  virtual void MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) = 0;
  // The voice-record lane's selection interval loses its selected and recording states.
  virtual void ResetRecordsSelectInterval() = 0;
  // Pause and resume the waveform extraction of the lanes (a project load pauses it throughout).
  virtual void WavesPauseExtract() = 0;
  virtual void WavesResumeExtract() = 0;

  // ---- Cursor, view, repaint and layout ----
  virtual int64_t TimePosition() const = 0;
  virtual void SetTimePosition(int64_t Value) = 0;
  virtual void SetScale(double Value) = 0;
  // The zoom of the view that fits a project of Value ms.
  virtual void SetScaleToDuration(int64_t Value) = 0;
  virtual void InvalidateComponent() = 0;
  virtual void Repaint() = 0;
  // Lays the storyboard block out again.
  virtual void Resize() = 0;

  // ---- Selection, scroll bars, popup menu and the layer-selection event (the undo history) ----
  // The defaults work on the lists; the timeline control has its own.
  // Deselects every frame but IgnoreIndex (-1: all); whether there are frames.
  virtual bool DeselectAll(int32_t IgnoreIndex) {
    TFrameList& Frames = FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (i != IgnoreIndex) Frames.GetFrame(i)->SetSelect(false);
    if (IgnoreIndex == -1) Frames.SetLastSelectIndex(-1);
    return Frames.Count() > 0;
  }
  // Deselects the tracks of both layer lanes but IgnoreIndex in each.
  virtual void DeselectLayers(int32_t IgnoreIndex) {
    for (TlayersList* Lane : {&LayerLayers(), &LayerVideoLayers()}) {
      for (int32_t i = 0; i < Lane->Count(); ++i)
        if (i != IgnoreIndex) Lane->GetLayer(i)->SetSelect(false);
      Lane->SetLastSelectIndex(-1);
    }
  }
  // Select track Index of a lane (nothing outside it).
  virtual void SelectLayer(int32_t Index) {
    if (TLayerTrack* T = LayerLayers().GetLayer(Index)) T->SetSelect(true);
  }
  virtual void SelectVideoLayer(int32_t Index) {
    if (TLayerTrack* T = LayerVideoLayers().GetLayer(Index)) T->SetSelect(true);
  }
  virtual void SelectMusic(int32_t Index) {
    if (TMusicTrack* T = LayerMusic().GetTrack(Index)) T->SetSelect(true);
  }
  virtual void SelectRecord(int32_t Index) {
    if (TMusicTrack* T = LayerRecords().GetTrack(Index)) T->SetSelect(true);
  }
  // The selected track of a lane, -1 when none.
  virtual int32_t GetLayerIndex() const { return StoryboardSelectedLayer(const_cast<IStoryboard*>(this)->LayerLayers()); }
  virtual int32_t GetVideoLayerIndex() const {
    return StoryboardSelectedLayer(const_cast<IStoryboard*>(this)->LayerVideoLayers());
  }
  virtual int32_t GetTrackIndex() const { return StoryboardSelectedTrack(const_cast<IStoryboard*>(this)->LayerMusic()); }
  virtual int32_t GetRecordIndex() const {
    return StoryboardSelectedTrack(const_cast<IStoryboard*>(this)->LayerRecords());
  }
  // The first selected track of the overlay lane, else of the video-layer lane; nullptr when none.
  virtual TLayerTrack* FirstSelectLayer() const {
    for (TlayersList* Lane : {&const_cast<IStoryboard*>(this)->LayerLayers(),
                              &const_cast<IStoryboard*>(this)->LayerVideoLayers()})
      for (int32_t i = 0; i < Lane->Count(); ++i)
        if (Lane->GetLayer(i)->Select()) return Lane->GetLayer(i);
    return nullptr;
  }
  // The track of the overlay lane, else of the video-layer lane, with an entry bound to Layer.
  virtual TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) const {
    if (!Layer) return nullptr;
    for (TlayersList* Lane : {&const_cast<IStoryboard*>(this)->LayerLayers(),
                              &const_cast<IStoryboard*>(this)->LayerVideoLayers()})
      for (int32_t i = 0; i < Lane->Count(); ++i) {
        TLayerTrack* T = Lane->GetLayer(i);
        for (const TPlxRec& R : T->FArrPlxData)
          if (R.PlxLayer == Layer) return T;
      }
    return nullptr;
  }
  // The last mouse hit test of the clip lane, the overlay lane or the video-layer lane lies on a
  // crop button (a crop drag is under way); never for a storyboard without lanes on screen.
  virtual bool LastHitOnCropButton() const { return false; }
  // Position and Max of the horizontal and vertical scroll bars.
  virtual int32_t HScrollPosition() const { return 0; }
  virtual int32_t HScrollMax() const { return 0; }
  virtual void SetHScrollPosition(int32_t) {}
  virtual int32_t VScrollPosition() const { return 0; }
  virtual int32_t VScrollMax() const { return 0; }
  virtual void SetVScrollPosition(int32_t) {}
  // The storyboard's popup menu (not owned).
  virtual QMenu* StoryboardPopupMenu() const { return FStoryboardPopupMenu; }
  virtual void SetStoryboardPopupMenu(QMenu* Menu) { FStoryboardPopupMenu = Menu; }
  // Raised when a layer track is selected.
  virtual const TNotifyEvent& OnSelectLayer() const { return FStoryboardOnSelectLayer; }
  virtual void SetOnSelectLayer(const TNotifyEvent& Value) { FStoryboardOnSelectLayer = Value; }

private:
  static int32_t StoryboardSelectedLayer(const TlayersList& Lane) {
    for (int32_t i = 0; i < Lane.Count(); ++i)
      if (Lane.GetLayer(i)->Select()) return i;
    return -1;
  }
  static int32_t StoryboardSelectedTrack(const TTrackList& Lane) {
    for (int32_t i = 0; i < Lane.Count(); ++i)
      if (Lane.GetTrack(i)->Select()) return i;
    return -1;
  }
  QMenu* FStoryboardPopupMenu = nullptr;
  TNotifyEvent FStoryboardOnSelectLayer;
};
