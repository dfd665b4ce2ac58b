/*
 * Builds small storyboards over generated media and makes player sets that run on them.
 * TPreviewBoard hands an item to its project, recomputes the start times and returns a borrowed
 * pointer to the item. A player set is given a pointer to the board, so the fixture structs
 * declare the board before the set and the set is destroyed first. Layer documents, pictures and
 * timed items come from free functions that need no board.
 */
#include "support/PreviewFixtures.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

QString PreviewPageDocument(int32_t W, int32_t H, TColor32 Colour) {
  TPlxView* V = TPlxView::Create(nullptr);
  V->Empty();
  V->Format()->SetSize(TFloatPoint(float(W), float(H)));
  V->ApplyPageSize(TFloatPoint(float(W), float(H)));
  // The cast gives null when the emptied view has no such page at 0; the document is then saved
  // without the fill.
  if (auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0))) {
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(Colour);
  }
  QString Text;
  V->SaveToString(Text);
  V->Free();
  return Text;
}

QString PreviewPicture(const QString& Name, int32_t W, int32_t H, TColor32 Colour) {
  // Made once per process and shared by later calls, so a second picture under the same Name
  // replaces the first. Path joins the two directly, which needs the folder to end in a slash.
  static const QString Folder = MakeTestDir(QStringLiteral("preview-pictures"));
  const QString Path = Folder + Name;
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(QColor::fromRgba(Colour));
  EXPECT_TRUE(I.save(Path, Name.endsWith(QStringLiteral(".png")) ? "PNG" : "JPEG", 95)) << Path.toStdString();
  return Path;
}

QString PreviewVideoWithSound() {
  // The static keeps the first call's result for the whole process, a failure included, so later
  // calls do not run the generator again.
  static const TGeneratedMedia Media = GenerateProjectMedia(MakeTestDir(QStringLiteral("preview-media")), TProjectShape{});
  return Media.Ok && !Media.Videos.isEmpty() ? Media.Videos.first() : QString();
}

std::unique_ptr<TPlayers> PreviewPlayers(TPreviewBoard& B, int32_t Width, int32_t Height) {
  auto P = std::make_unique<TPlayers>(nullptr, &B.Board);
  P->SetFrameWidth(Width);
  P->SetFrameHeight(Height);
  return P;
}

bool TPreviewGraySlot::MakeGraySlot(int32_t Width, int32_t Height) {
  Item = B.AddVideo(MediaFixture(QStringLiteral("gray.mp4")));
  if (!Item) return false;
  P = PreviewPlayers(B, Width, Height);
  S = P->GetPlayerContext(0);
  return true;
}

bool TPreviewThreeClips::MakeThreeClips(int32_t Width, int32_t Height) {
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  for (int i = 0; i < 3; ++i) {
    TVideoItemFile* V = B.AddVideo(File);
    if (!V) return false;
    // AddVideo has already laid the board out with the transition the item had then. The new value
    // counts after the LayOut below: clips of 2000 ms at speed 1 then start at 0, 1500000 and
    // 3000000 microseconds.
    V->Transition.Duration = 500;
  }
  B.LayOut();
  P = PreviewPlayers(B, Width, Height);
  return true;
}

// The exchange sets the new count and yields the old one in a single step. Nested guards must end
// in reverse order, or an inner count is what stays behind.
TPreviewProcessors::TPreviewProcessors(int32_t Count)
    : FSaved(TFrameApplyEffectsTherad::ProcessorCountOverride.exchange(Count)) {}

TPreviewProcessors::~TPreviewProcessors() { TFrameApplyEffectsTherad::ProcessorCountOverride = FSaved; }

std::unique_ptr<TVideoItemFile> PreviewTimedVideo(int64_t CutBegin, int64_t CutEnd, float Speed, int32_t Transition) {
  auto V = std::make_unique<TVideoItemFile>();
  V->VideoFile = QStringLiteral("/nowhere/v.mp4");
  V->Duration = CutEnd;
  V->CutBegin = CutBegin;
  V->CutEnd = CutEnd;
  V->UpdateVideo.SpeedVideo = Speed;
  V->Transition.Duration = Transition;
  return V;
}

std::unique_ptr<TVideoItemPhoto> PreviewTimedPhoto(int64_t Duration, float Speed, int32_t Transition) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->Duration = Duration;
  P->UpdateVideo.SpeedVideo = Speed;
  P->Transition.Duration = Transition;
  return P;
}

TPreviewBoard::TPreviewBoard() { Project.StoryBoard = &Board; }

// Clear runs while both members still live; Project points at Board, and the members themselves
// are destroyed after this body.
TPreviewBoard::~TPreviewBoard() { Project.Clear(); }

TVideoItem* TPreviewBoard::Add(std::unique_ptr<TVideoItem> Item) {
  // A ready storyboard picture spares the project a composed one.
  TBitmap32 Preview(32, 18);
  // The project takes the item over here, so the caller gets a pointer looked up by the index
  // AddItem returned.
  const int32_t Index = Project.AddItem(std::move(Item), false, true, -1, false, &Preview);
  LayOut();
  return this->Item(Index);
}

TVideoItemFile* TPreviewBoard::AddVideo(const QString& File, int64_t CutBegin, int64_t CutEnd) {
  auto V = std::make_unique<TVideoItemFile>();
  if (!V->LoadFromFileVideo(File)) {
    ADD_FAILURE() << "the video does not probe: " << File.toStdString();
    return nullptr;
  }
  V->CutBegin = CutBegin;
  // A negative CutEnd keeps the end the probe has set, while 0 is taken as a real end.
  if (CutEnd >= 0) V->CutEnd = CutEnd;
  return static_cast<TVideoItemFile*>(Add(std::move(V)));
}

TVideoItemPhoto* TPreviewBoard::AddPhoto(const QString& File, TPoint Size, int64_t Duration) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->PhotoFile = File;
  P->PhotoSize = Size;
  P->OrigSize = Size;
  P->Size = Size;
  P->Duration = Duration;
  return static_cast<TVideoItemPhoto*>(Add(std::move(P)));
}

TVideoItemSlide* TPreviewBoard::AddSlide(TColor32 Colour, int64_t Duration) {
  auto S = std::make_unique<TVideoItemSlide>();
  S->SlideSize = TPoint(1280, 720);
  S->OrigSize = S->SlideSize;
  S->SlideTemplateFile = S->PlxTempDir() + QStringLiteral("slide.acdt");
  S->LayersData = PreviewPageDocument(1280, 720, Colour);
  S->Duration = Duration;
  return static_cast<TVideoItemSlide*>(Add(std::move(S)));
}

TVideoItemTitles* TPreviewBoard::AddTitle(TColor32 Colour, bool WithTemplate, int64_t Duration) {
  auto T = std::make_unique<TVideoItemTitles>();
  T->TitleSize = TPoint(1280, 720);
  T->OrigSize = T->TitleSize;
  T->TitleFile = T->PlxTempDir() + QStringLiteral("pictures/title.png");
  T->PathImage = T->PlxTempDir() + QStringLiteral("pictures/fill.png");
  if (WithTemplate) T->TitleTemplateFile = T->PlxTempDir() + QStringLiteral("title.acdt");
  T->LayersData = PreviewPageDocument(1280, 720, Colour);
  T->Duration = Duration;
  return static_cast<TVideoItemTitles*>(Add(std::move(T)));
}

TVideoItem* TPreviewBoard::Item(int32_t Index) const {
  TFrame* F = const_cast<TStoryboardModel&>(Board).FrameList().GetFrame(Index);
  return F ? F->DataPointer : nullptr;
}

int32_t TPreviewBoard::IndexOf(const TVideoItem* Item) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (this->Item(i) == Item) return i;
  return -1;
}

int32_t TPreviewBoard::Count() const { return const_cast<TStoryboardModel&>(Board).FrameList().Count(); }

void TPreviewBoard::LayOut() {
  int64_t Start = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TVideoItem* V = Item(i);
    // A frame without an item takes no time on the board.
    if (!V) continue;
    V->time_offset_us = Start;
    const int64_t Begin = V->TypeItem == tiVideo ? V->CutBegin : 0;
    const int64_t End = V->TypeItem == tiVideo ? static_cast<TVideoItemFile*>(V)->CutEnd : V->Duration;
    // The speed shortens the span but not the transition: a cut of 0..2000 ms at an effective
    // speed of 2 with a 500 ms transition moves the next start by (1000 - 500) * 1000 = 500000
    // microseconds.
    Start += int64_t((double(End - Begin) / EffectiveSpeed(V->UpdateVideo.SpeedVideo) - V->Transition.Duration) * 1000);
  }
}
