// Title clips from title templates, a step of the add-media queue (records of kind 2): the clip the
// queue's workers made from the template (its layers, its first page printed as the clip's picture,
// its length and effects from the template's description) goes into the project.
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "program/window/Main.h"
#include "MainAfterTitles.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

void TitleLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

}  // namespace

QString TMainForm::QueuedTitleTemplateFile(const QString& FileName) const {
  const QString Beside = MatchPathNoCase(FileName + QStringLiteral(".acdt"));
  if (QFileInfo(Beside).isFile()) return Beside;
  return GetTitleTemplateFileName(QFileInfo(FileName).completeBaseName());
}

bool TMainForm::AddQueuedTitle(const TNewFileRec& Rec, bool Drop, int32_t Index) {
  if (!Editor || !TimeLine) return false;
  SaveTemplate();
  // The template was read, unpacked and printed by the queue's workers; a record they do not have,
  // or one printed for another ratio than the clips before it chose, is prepared here.
  std::unique_ptr<TAddMediaPrepared> P;
  if (FAddMediaPreparer && Rec.Serial != 0) P = FAddMediaPreparer->Take(Rec.Serial);
  if (P && (P->Failed || P->Ratio != Editor->Ratio())) P.reset();
  if (!P) {
    if (FAddMediaPreparer && Rec.Serial != 0) FAddMediaPreparer->Remove(Rec.Serial);
    TAddMediaJob Job;
    Job.Serial = Rec.Serial;
    Job.Tag = 2;
    Job.FileName = QueuedTitleTemplateFile(Rec.FileName);
    AddMediaJobSizes(Job);
    P = TAddMediaPreparer::Prepare(Job);
  }
  if (!P->Title) {
    TitleLog(QStringLiteral("AddNewFiles 2: no title template for ") + Rec.FileName);
    return false;
  }
  std::unique_ptr<TVideoItemTitles> Item = std::move(P->Title);
  // The texts window: the user's own texts go into the clip's document before the clip joins the
  // project (so they are part of the same undo step), and the page is printed again from them; the
  // pictures painted with the template's effects showed the old texts and are dropped.
  const int32_t Category = GetTitlePresetCategory(QFileInfo(Rec.FileName).completeBaseName());
  if (QString Data = Item->LayersData; EditTitleTextsData(*this, Data, Item->PlxTempDir(), Category == 4 || Category == 5)) {
    Item->LayersData = Data;
    QString Fill;
    PrintSlideOrTitle(P->TitlePrinted.get(), Data, Item->PlxTempDir(), P->Ratio, Fill);
    P->TitlePainted = std::make_unique<TBitmap32>();
    P->TitleMini = std::make_unique<TBitmap32>();
  }
  const TBitmap32& Work = *P->TitlePrinted;
  const TBitmap32& Painted = *P->TitlePainted;
  // A document without a page prints nothing: such a title sets no frame size and no preview.
  const bool Printed = !Work.Empty() && Work.Width() > 0 && Work.Height() > 0;
  const bool Empty = TimeLine->FrameList().Count() == 0;
  auto ShowOnPage = [this](const TBitmap32& Picture) {
    if (TPlxView* View = PlxView())
      if (auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr)
        if (Page->Bitmap()) Page->Bitmap()->Assign(Picture);
  };
  if (Empty && Printed) {
    ShowOnPage(Work);
    const TPoint R = Editor->Ratio();
    int32_t H = R.X > 0 && R.Y > 0 ? int32_t(std::lround(720.0 / R.X * R.Y))
                                   : int32_t(std::lround(720.0 / (double(Work.Width()) / double(Work.Height()))));
    if (H % 2 != 0) ++H;
    SetVideoWidth(720);
    SetVideoHeigth(H);
  }
  if (Empty) TimeLine->SetScaleToDuration(Item->Duration);
  UpdateStoryboardTiles();
  const QString Effects = Item->EffectsData;
  TVideoItem* Clip = Item.get();
  const int32_t At = Editor->AddItem(std::move(Item), Drop, true, Index, true, nullptr);
  if (At < 0) return false;
  if (!Effects.isEmpty() && Printed && !Painted.Empty()) {
    if (TimeLine->FrameList().Count() == 1) ShowOnPage(Painted);
    if (TFrame* F = TimeLine->FrameList().GetFrame(At)) F->SetBitmap32(Painted);
    if (!P->TitleMini->Empty()) Clip->PreviewMini().Assign(*P->TitleMini);
  }
  fAddTitle = true;
  const int32_t Current = TimeLine->FrameIndex();
  if (TFrame* F = Current >= 0 ? TimeLine->FrameList().GetFrame(Current) : nullptr)
    F->SetTextIconVisible(Editor->GetCountTextLayers(Current) > 0);
  if (!Effects.isEmpty()) AddCurSynchrToArray(true);
  return true;
}
