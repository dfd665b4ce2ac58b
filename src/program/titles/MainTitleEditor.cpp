// The title editor of a title clip: opened by a double-click on the clip in the storyboard or on
// the overlay canvas with the clip selected; "Применить" hands the title back as one undo step.
#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/DlgTitleWizard/DlgTitleWizard.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "program/window/Main.h"
#include "program/routines/LibMainForm.h"
#include "platform/widgets/Forms.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/MessageDialog.h"
#include "plx/PlxProject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>

namespace {

// The editor window behind the main window's title-editor interface.
class TTitleEditorWizard : public TMainForm::ITitleEditor {
public:
  explicit TTitleEditorWizard(TMainForm& Form) : FForm(Form) {}
  void SetDuration(int64_t Milliseconds) override { FDuration = Milliseconds; }
  int32_t Exec() override {
    TFormTEMPLATEWizard Dlg(FForm.Editor, &FForm);
    TFrameTitleTemplate* F = Dlg.FrameTitleTemplate;
    F->SetDuration(FDuration);
    F->TemplateName = TemplateName;
    F->TemplateData = TemplateData;
    F->TypeItem = TypeItem;
    F->FEffectsData() = FEffectsData;
    const int32_t Result = Dlg.exec();
    if (Result == mrYes) {
      TemplateData = F->TemplateData;
      FEffectsData = F->FEffectsData();
    }
    return Result;
  }

private:
  TMainForm& FForm;
  int64_t FDuration = 0;
};

}  // namespace

std::unique_ptr<TMainForm::ITitleEditor> TMainForm::MakeTitleEditor() {
  if (TitleEditorFactory) return TitleEditorFactory(*this);
  return std::make_unique<TTitleEditorWizard>(*this);
}

bool TMainForm::TitleChangeEndFlag() { return fTitleChangeEndFlag; }

void TMainForm::SetTitleChangeEndFlag(bool Value) { fTitleChangeEndFlag = Value; }

void TMainForm::EditTitleClip(int32_t Index) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || Index < 0 || Index >= TL->FrameList().Count()) return;
  TVideoItem* I = TL->FrameList().GetFrame(Index)->DataPointer;
  if (!I || I->TypeItem != tiTitle) return;
  std::unique_ptr<ITitleEditor> Dlg = MakeTitleEditor();
  if (!Dlg) return;
  Dlg->SetDuration(I->CutDuration());
  Dlg->TemplateName = static_cast<TVideoItemTitles*>(I)->TitleTemplateFile;
  Dlg->TemplateData = I->LayersData;
  Dlg->TypeItem = 2;
  Dlg->FEffectsData = I->EffectsData;
  if (Dlg->Exec() != mrYes) return;
  const bool Changed = Dlg->TemplateData != I->LayersData || Dlg->FEffectsData != I->EffectsData;
  std::unique_ptr<THistoryStep> History;
  if (Changed && HistoryManager) {
    History = std::make_unique<THistoryStep>(*this, thssrtStandard);
    History->Changed = true;
  }
  const bool EffectsChanged = Dlg->FEffectsData != I->EffectsData;
  I->LayersData = Dlg->TemplateData;
  // The clip takes its effects whatever slot of the preview holds it; only the slot's reload
  // depends on that.
  I->EffectsData = Dlg->FEffectsData;
  if (TPlayerContext* Main = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr; Main && Main->VideoItem() == I) {
    ClipSlotResetProcessedFrames(I);
    if (ClipSlotSource(I) == pssImage) {
      if (EffectsChanged) ClipSlotLoadEffects(I, I->EffectsData);
      ClipSlotLoadTitlePicture(I, I->LayersData, I->FPlxTempDir, Editor ? Editor->Ratio() : TPoint(0, 0));
    }
  }
  FUpdatePosition = true;
  if (Editor) Editor->Modified = true;
  History.reset();
  ThumbnailQueueAddUnique(Index, true);
  if (!PlayersPlaying()) {
    EffectsPreviewReset(erStartTimer);
    if (PreviewCurFrameRec) PreviewCurFrameRec->FPTS = -1;
  }
}

// The title editor's eyedroppers: with one down, a left press on the editor's canvas takes that
// pixel for its target; a press anywhere else releases them and goes on.
bool TMainForm::MessageFilterTitleEditorEyedropper(QObject* Receiver, QEvent* Event) {
  TFrameTitleTemplate* F = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* D = dynamic_cast<TFormTEMPLATEWizard*>(W); D && D->isVisible() && D->FrameTitleTemplate) {
      F = D->FrameTitleTemplate;
      break;
    }
  // The title wizard's editor, on its second page.
  if (!F && FormTitleWizard && FormTitleWizard->isVisible() && FormTitleWizard->FrameTitleTemplate)
    F = FormTitleWizard->FrameTitleTemplate;
  if (!F || !F->isVisible() || !F->PipetteDown()) return false;
  auto* Canvas = static_cast<QWidget*>(F->ProjectViewMenu);
  auto* W = qobject_cast<QWidget*>(Receiver);
  // A press on an eyedropper itself is its own toggle (raising the one down, or taking another).
  if (auto* B = qobject_cast<QAbstractButton*>(W); B && F->PipetteGroup && F->PipetteGroup->buttons().contains(B))
    return false;
  if (!W || (W != Canvas && !Canvas->isAncestorOf(W))) {
    F->ReleasePipettes();
    return false;
  }
  const QPoint At = Canvas->mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
  try {
    F->PipetteCanvasClick(At);
  } catch (...) {
  }
  return true;
}
