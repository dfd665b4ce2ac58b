// A headless storyboard over the timeline model's lists: the project's storyboard where no timeline
// control exists (working projects, the renderer, tests). Ratio 4 x 3 until set, a settable tile size;
// lane moves go to the timeline model's list operations; repaint, layout, scroll and selection
// events only count their calls.
#pragma once

#include "engine/project/Storyboard.h"

class TStoryboardModel : public IStoryboard {
public:
  TStoryboardModel();
  ~TStoryboardModel() override;

  TFrameList& FrameList() override { return *FFrames; }
  int32_t InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) override;
  void DelFrameItem(TFrame* Frame) override;
  bool Clear() override;
  int32_t FrameIndex() const override;
  void SetFrameIndex(int32_t Value) override;
  void SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) override;

  int32_t GetFrameWidth() const override { return FFrameWidth; }
  int32_t GetFrameHeight() const override { return FFrameHeight; }
  void SetFrameSize(int32_t Width, int32_t Height);
  int32_t StoryBoardRatioX() const override { return FStoryBoardRatioX; }
  int32_t StoryBoardRatioY() const override { return FStoryBoardRatioY; }
  void SetStoryBoardRatioX(int32_t Value) override {
    FStoryBoardRatioX = Value;
    ++ResizeCalls;
  }
  void SetStoryBoardRatioY(int32_t Value) override {
    FStoryBoardRatioY = Value;
    ++ResizeCalls;
  }

  TlayersList& LayerLayers() override { return *FLayers; }
  TlayersList& LayerVideoLayers() override { return *FVideoLayers; }
  TTrackList& LayerMusic() override { return *FMusic; }
  TTrackList& LayerRecords() override { return *FRecords; }
  bool LayerLayersLink() const override { return LayerLayersLinkOn; }
  bool LayerVideoLayersLink() const override { return LayerVideoLayersLinkOn; }
  bool MusicTracksLink() const override { return MusicTracksLinkOn; }
  bool RecordsTracksLink() const override { return RecordsTracksLinkOn; }
  TLayerTrack* FindLayerTrackByID(bool VideoLane, int64_t ID) const override {
    return (VideoLane ? FVideoLayers : FLayers)->FindLayerTrackByID(ID);
  }
  void SetLaneLinks(bool Layers, bool VideoLayers, bool Music, bool Records) override {
    LayerLayersLinkOn = Layers;
    LayerVideoLayersLinkOn = VideoLayers;
    MusicTracksLinkOn = Music;
    RecordsTracksLinkOn = Records;
  }
  void MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove) override;
  void MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) override;
  void ResetRecordsSelectInterval() override { ++ResetRecordsSelectCalls; }
  void WavesPauseExtract() override { ++WavesPaused; }
  void WavesResumeExtract() override { --WavesPaused; }

  int64_t TimePosition() const override { return FTimePosition; }
  void SetTimePosition(int64_t Value) override { FTimePosition = Value; }
  void SetScale(double Value) override { Scale = Value; }
  void SetScaleToDuration(int64_t Value) override { ScaleDuration = Value; }
  void InvalidateComponent() override { ++InvalidateCalls; }
  void Repaint() override { ++RepaintCalls; }
  void Resize() override {
    ++ResizeCalls;
    FramesLaidOut = FFrames->Count();
  }

  int32_t HScrollPosition() const override { return HScroll[0]; }
  int32_t HScrollMax() const override { return HScroll[1]; }
  void SetHScrollPosition(int32_t Value) override { HScroll[0] = Value; }
  int32_t VScrollPosition() const override { return VScroll[0]; }
  int32_t VScrollMax() const override { return VScroll[1]; }
  void SetVScrollPosition(int32_t Value) override { VScroll[0] = Value; }

  // Position and Max of the two scroll bars.
  int32_t HScroll[2] = {0, 0};
  int32_t VScroll[2] = {0, 0};
  bool LayerLayersLinkOn = true;
  bool LayerVideoLayersLinkOn = true;
  bool MusicTracksLinkOn = true;
  bool RecordsTracksLinkOn = true;
  double Scale = 0;
  int64_t ScaleDuration = -1;  // the last length the view was fitted to, -1 when none

  // Calls counted.
  int32_t InvalidateCalls = 0;
  int32_t RepaintCalls = 0;
  int32_t ResizeCalls = 0;
  int32_t FramesLaidOut = -1;        // the frames the last Resize found, -1 before any
  int32_t ScrollCalls = 0;           // SelectFrame with MoveToFrame
  int32_t SelectEventCalls = 0;      // SelectFrame with CallEvent
  int32_t ResetRecordsSelectCalls = 0;
  int32_t WavesPaused = 0;           // pauses not yet resumed

private:
  std::unique_ptr<TFrameList> FFrames;
  std::unique_ptr<TlayersList> FLayers;
  std::unique_ptr<TlayersList> FVideoLayers;
  std::unique_ptr<TTrackList> FMusic;
  std::unique_ptr<TTrackList> FRecords;
  int32_t FFrameWidth = 120;
  int32_t FFrameHeight = 90;
  int32_t FStoryBoardRatioX = 4;
  int32_t FStoryBoardRatioY = 3;
  int64_t FTimePosition = 0;
};
