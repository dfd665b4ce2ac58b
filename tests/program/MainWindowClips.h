// A whole main window whose timeline holds clips of chosen kinds (their items owned here, no media
// files), and helpers that select clips, tracks and layers.
#pragma once

#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"

// Every command counts as built while it lives: tests of the enabled states the refreshes give by
// their own rules.
struct TEveryCommandBuilt {
  TEveryCommandBuilt() { TMainForm::EveryCommandBuilt = true; }
  ~TEveryCommandBuilt() { TMainForm::EveryCommandBuilt = false; }
  TEveryCommandBuilt(const TEveryCommandBuilt&) = delete;
};

struct TMainWindowClips {
  // Declared first, so that they outlive the window's timeline.
  std::vector<std::unique_ptr<TVideoItem>> Items;
  std::unique_ptr<TMainForm> Form;

  TMainWindowClips() {
    ProgramClosing = false;
    Form = std::make_unique<TMainForm>();
  }
  ~TMainWindowClips() {
    Form.reset();
    ProgramClosing = false;
  }
  TMainWindowClips(const TMainWindowClips&) = delete;

  // Appends a clip of Type; a video gets AudioStreams sound streams.
  TFrame* AddClip(TVideoItemType Type, int32_t AudioStreams = 0) {
    std::unique_ptr<TVideoItem> item;
    switch (Type) {
      case tiVideo: {
        auto file = std::make_unique<TVideoItemFile>();
        file->FAudioStreamCount = AudioStreams;
        item = std::move(file);
        break;
      }
      case tiPhoto: item = std::make_unique<TVideoItemPhoto>(); break;
      case tiSlide: item = std::make_unique<TVideoItemSlide>(); break;
      default: item = std::make_unique<TVideoItemTitles>(); break;
    }
    TFrame* frame = Form->TimeLineEx->AddEmptyFrame();
    frame->DataPointer = item.get();
    frame->SetDuration(3000);
    Items.push_back(std::move(item));
    return frame;
  }
  TTimeLineEx& TimeLine() const { return *Form->TimeLineEx; }
  // Makes clip Index the current one, selected alone (-1: none current, none selected).
  void SelectClip(int32_t Index) {
    TimeLine().SetFrameIndex(Index);
    for (int32_t i = 0; i < TimeLine().FrameList().Count(); ++i)
      TimeLine().FrameList().GetFrame(i)->SetSelect(i == Index);
  }
  // A music track on the music lane, selected or not.
  void AddMusic(bool Selected) {
    auto track = std::make_unique<TMusicTrack>(&TimeLine().LayerMusic());
    track->Duration = 2000;
    track->CutEnd = 2000;
    TMusicTrack* t = track.get();
    TimeLine().LayerMusic().AddTrack(std::move(track), true);
    t->SetSelect(Selected);
  }
};
