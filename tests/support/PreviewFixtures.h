// Storyboards for the preview engine's tests and benchmarks: items of the four kinds over media made
// at test time (support/MediaFixtures, the project generator's media), on a headless storyboard, with
// their start times laid out one after the other (each item starts where the one before it ends less
// that item's transition).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "platform/base/Types.h"
#include "support/Watchdog.h"

class TPlayers;
class TPlayerContext;

class TPreviewBoard {
public:
  TPreviewBoard();
  ~TPreviewBoard();
  TPreviewBoard(const TPreviewBoard&) = delete;
  TPreviewBoard& operator=(const TPreviewBoard&) = delete;

  // A video probed from File, cut to CutBegin .. CutEnd (ms; -1: its end). Null when the file does
  // not probe (the test fails).
  TVideoItemFile* AddVideo(const QString& File, int64_t CutBegin = 0, int64_t CutEnd = -1);
  // A photo of the picture File, Size as stored.
  TVideoItemPhoto* AddPhoto(const QString& File, TPoint Size, int64_t Duration = 3000);
  // A slide or a title whose layer document is one W x H page filled with Colour; a title names its
  // template file only when WithTemplate (else it opens the ".acdt" named after its title picture).
  TVideoItemSlide* AddSlide(TColor32 Colour, int64_t Duration = 3000);
  TVideoItemTitles* AddTitle(TColor32 Colour, bool WithTemplate = true, int64_t Duration = 3000);
  // An item made by the caller.
  TVideoItem* Add(std::unique_ptr<TVideoItem> Item);

  TVideoItem* Item(int32_t Index) const;
  // The storyboard index of Item, -1 when it holds none.
  int32_t IndexOf(const TVideoItem* Item) const;
  int32_t Count() const;
  // The start times: item 0 at 0, item i at item i-1's start + (its span / speed - its transition)
  // x 1000 microseconds. Called by every Add; call it again after editing spans, speeds or transitions.
  void LayOut();

  TStoryboardModel Board;
  TProjectSplicer Project;
};

// Items without a file to open, for the time arithmetic: a video cut to CutBegin .. CutEnd (ms), a
// photo of Duration ms, at Speed with a closing transition of Transition ms.
std::unique_ptr<TVideoItemFile> PreviewTimedVideo(int64_t CutBegin, int64_t CutEnd, float Speed, int32_t Transition);
std::unique_ptr<TVideoItemPhoto> PreviewTimedPhoto(int64_t Duration, float Speed, int32_t Transition);

// A preview set over B's storyboard, its frame Width x Height.
std::unique_ptr<TPlayers> PreviewPlayers(TPreviewBoard& B, int32_t Width = 160, int32_t Height = 90);

// A set over a storyboard of one item, "gray.mp4", and its slot 0, which the tests drive (nothing is
// opened yet). The watchdog guards the set's destruction too.
struct TPreviewGraySlot {
  // False when the media fixture does not probe.
  bool MakeGraySlot(int32_t Width = 160, int32_t Height = 90);

  TWatchdog Dog;
  TPreviewBoard B;
  TVideoItemFile* Item = nullptr;
  std::unique_ptr<TPlayers> P;
  TPlayerContext* S = nullptr;
};

// Three "gray.mp4" clips (2 s, 25 frames/s, sound; frame N has luma 16 + 4N) joined by 0.5-s
// transitions, and a set over them; nothing is opened yet. The watchdog guards the set's
// destruction too.
struct TPreviewThreeClips {
  // False when the media fixture does not probe.
  bool MakeThreeClips(int32_t Width = 160, int32_t Height = 90);

  TWatchdog Dog;
  TPreviewBoard B;
  std::unique_ptr<TPlayers> P;
};

// The processor count the effect threads of the slots made while it lives see.
class TPreviewProcessors {
public:
  explicit TPreviewProcessors(int32_t Count);
  ~TPreviewProcessors();
  TPreviewProcessors(const TPreviewProcessors&) = delete;
  TPreviewProcessors& operator=(const TPreviewProcessors&) = delete;

private:
  int32_t FSaved;
};

// The text of a layer document of one W x H page filled with Colour.
QString PreviewPageDocument(int32_t W, int32_t H, TColor32 Colour);
// A picture file W x H of one colour (PNG or JPEG by the name), written into the test folder.
QString PreviewPicture(const QString& Name, int32_t W, int32_t H, TColor32 Colour);
// A 2-s 320 x 240 H.264 video with an AAC tone (the project generator's), "" when ffmpeg failed.
QString PreviewVideoWithSound();
