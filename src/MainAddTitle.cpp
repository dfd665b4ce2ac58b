// Title clips from title templates, a step of the add-media queue (records of kind 2): the
// template's layers, its first page printed as the clip's picture, its length and effects from the
// template's description.
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "Main.h"
#include "Units/effects/vx_EffectsManager.h"
#include "Units/project/SP_Lib.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/VlmLog.h"
#include "foundation/vx_Consts.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

void TitleLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

// The longest length a template's description may give a title, ms (a day).
constexpr int64_t kTitleClipLengthLimit = 86400000;

}  // namespace

// The extension is appended, not replaced: for "Intro.jpg" the file "Intro.jpg.acdt" beside it is
// tried first, then the base name "Intro" is looked up through GetTitleTemplateFileName.
QString TMainForm::QueuedTitleTemplateFile(const QString& FileName) const {
  const QString Beside = FileName + QStringLiteral(".acdt");
  if (QFileInfo(Beside).isFile()) return Beside;
  return GetTitleTemplateFileName(QFileInfo(FileName).completeBaseName());
}

// Builds the clip completely, in the item's own temporary folder, before the project takes it
// over; the effects are painted into its pictures only after the insertion, when the frame exists.
// True means that the clip was added, even if its template did not load or printed nothing.
bool TMainForm::AddQueuedTitle(const TNewFileRec& Rec, bool Drop, int32_t Index) {
  if (!Editor || !TimeLine) return false;
  const QString File = QueuedTitleTemplateFile(Rec.FileName);
  if (File.isEmpty() || !QFileInfo(File).isFile()) {
    TitleLog(QStringLiteral("AddNewFiles 2: no title template for ") + Rec.FileName);
    return false;
  }
  auto Item = std::make_unique<TVideoItemTitles>();
  const QString Temp = Item->PlxTempDir();
  Item->TitleFile = File;
  {
    // The document lives only in this block. What the rest needs leaves it as LayersData, as the
    // template copy in Temp, and as the item's duration and effects.
    TTitleDocument Doc(TPlxView::Create(nullptr));
    // A template that does not read gives a title of an empty document.
    const QString Error = LoadTitleTemplateFile(Doc.get(), File, Temp);
    if (!Error.isEmpty()) TitleLog(QStringLiteral("AddNewFiles 2: the template does not load (%1): %2").arg(Error, File));
    Doc->SaveToString(Item->LayersData);
    SaveTitleTemplateFile(Doc.get(), Temp + QStringLiteral("ClearTemplate.acdt"));
    Item->EffectsData.clear();
    if (!Doc->UserData.isEmpty()) {
      // Seeded with the item's own length, which therefore stays when the description sets none.
      int64_t Length = Item->Duration;
      ReadTemplateDurationAndEffects(Doc->UserData, Length, Item->EffectsData);
      // Zero, negative lengths and those above a day are ignored; exactly 86400000 is still
      // accepted.
      if (Length >= 1 && Length <= kTitleClipLengthLimit) Item->Duration = Length;
    }
  }
  auto Work = std::make_unique<TBitmap32>();
  QString Fill;
  GetSlideOrTitle(Work.get(), Item->LayersData, Temp, Fill);
  // Only the file name of the fill is kept and joined to Temp, so "a/b/back.png" becomes
  // "back.png" in this clip's folder.
  Item->PathImage = Fill.isEmpty() ? QString() : Temp + QFileInfo(Fill).fileName();
  Item->TitleTemplateFile = Temp + QStringLiteral("ClearTemplate.acdt");
  Item->TitleFile = Temp + QStringLiteral("ClearTemplate.jpg");
  // A document without a page prints nothing: such a title sets no frame size and no preview.
  const bool Printed = !Work->Empty() && Work->Width() > 0 && Work->Height() > 0;
  if (Printed) {
    Item->TitleSize = TPoint(Work->Width(), Work->Height());
    Item->OrigSize = Item->TitleSize;
  }
  // Taken before AddItem, because the new clip itself changes the count.
  const bool Empty = TimeLine->FrameList().Count() == 0;
  if (Empty && Printed) {
    if (TPlxView* View = PlxView())
      if (auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr)
        if (Page->Bitmap()) Page->Bitmap()->Assign(*Work);
    // The first clip fixes the frame size at a width of 720. A 16:9 ratio gives 720 / 16 * 9 =
    // 405, which the parity step raises to 406; without a usable project ratio the printed
    // picture's proportions count.
    const TPoint R = Editor->Ratio();
    int32_t H = R.X > 0 && R.Y > 0 ? int32_t(std::lround(720.0 / R.X * R.Y))
                                   : int32_t(std::lround(720.0 / (double(Work->Width()) / double(Work->Height()))));
    if (H % 2 != 0) ++H;
    SetVideoWidth(720);
    SetVideoHeigth(H);
  }
  if (Empty) TimeLine->SetScaleToDuration(Item->Duration);
  UpdateStoryboardTiles();
  // The text is copied and the raw pointer kept because the next call moves Item away, while both
  // are needed afterwards.
  const QString Effects = Item->EffectsData;
  TVideoItem* Clip = Item.get();
  const int32_t At = Editor->AddItem(std::move(Item), Drop, true, Index, true, nullptr);
  if (At < 0) return false;
  if (!Effects.isEmpty() && Printed) {
    TVideoEffectsManager Chain;
    Chain.SetFrameIndex(-1);
    Chain.LoadFromString(Effects, true, false);
    Chain.SetEffectRect(TRect(0, 0, Work->Width(), Work->Height()));
    Chain.OnOutputPaint(*Work, false);
    // This clip is the only one, so the preview page, which got the plain picture above, now gets
    // the one with effects.
    if (TimeLine->FrameList().Count() == 1)
      if (TPlxView* View = PlxView())
        if (auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr)
          if (Page->Bitmap()) Page->Bitmap()->Assign(*Work);
    // The frame must take the picture before Work is scaled down for the small preview below.
    if (TFrame* F = TimeLine->FrameList().GetFrame(At)) F->SetBitmap32(*Work);
    if (Work->Width() > 0 && Work->Height() > 0) {
      // Scales to a height of 1080 first, then to the 160 x 160 preview: 800 x 450 becomes 1920 x
      // 1080 in between.
      ResizeBitmap32(Work.get(), int32_t(std::lround(1080.0 / Work->Height() * Work->Width())), 1080, false);
      ResizeBitmap32(Work.get(), 160, 160, true);
      Clip->PreviewMini().Assign(*Work);
    }
  }
  fAddTitle = true;
  const int32_t Current = TimeLine->FrameIndex();
  // This refreshes the icon of the current clip, which need not be the one just added.
  if (TFrame* F = Current >= 0 ? TimeLine->FrameList().GetFrame(Current) : nullptr)
    F->SetTextIconVisible(Editor->GetCountTextLayers(Current) > 0);
  if (!Effects.isEmpty()) AddCurSynchrToArray(true);
  return true;
}
