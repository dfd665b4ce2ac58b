// The main window's members that later areas of the window build out; here each does the least its
// callers need.
#include <QAction>
#include <QWidget>
#include <array>

#include "Main.h"
#include "Units/media/vx_FFmpegType.h"
#include "Units/preview/Players.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

QWidget* TMainForm::GetAudioRecordFrame() { return nullptr; }

void TMainForm::SettingsPanelToText(bool) {}

void TMainForm::PlayTextInAnimationDemo(int32_t) {}
void TMainForm::PlayTextOutAnimationDemo(int32_t) {}
void TMainForm::PlayClipartInAnimationDemo(int32_t) {}
void TMainForm::PlayClipartOutAnimationDemo(int32_t) {}
void TMainForm::PlayPictureGifDemo(int32_t) {}

void TMainForm::SelectTimeLineFrame() {}

// ---- Page buttons: each opens its page ----
void TMainForm::ButtonImportFilesClick() {
  SetActivePageIndex(0);
  PageControlChange();
}
void TMainForm::ButtonTitlesClick() {
  SetActivePageIndex(1);
  PageControlChange();
}
void TMainForm::ButtonTransitionsClick() {
  SetActivePageIndex(3);
  PageControlChange();
}
void TMainForm::ButtonEffectsClick() {
  SetActivePageIndex(4);
  PageControlChange();
}

// ---- Previews, panels and windows the pages and the menu reach; nothing yet ----
void TMainForm::FrameProjectFilesStopVideo() {}
bool TMainForm::ButtonTransitionPlayDown() const { return false; }
void TMainForm::ButtonTransitionPlayClick() {}
void TMainForm::PanelTitlesTypeRefr(int32_t) {}
void TMainForm::LoadManagerEffect() {}
void TMainForm::MediaPanelAddFootages() {}
void TMainForm::ShowUpdateWindow() {}
void TMainForm::LoadTransitionPreviewImages() {}
void TMainForm::ListBoxTransitionCtgClick() {}
void TMainForm::AdjustTransitionsThumbnailSpacing() {}
void TMainForm::PageHintTimer(TTimer* Timer) {
  if (Timer) Timer->SetEnabled(false);
}
void TMainForm::CloseStartWindow() {
  if (sPanelStart) sPanelStart->hide();
}

// ---- Menu commands; nothing yet ----
void TMainForm::MI_NewProjectClick(QAction*) { MI_NewProjectClick(false); }
void TMainForm::ItemNewWizardProjectClick(QAction*) { NewWizardProject(); }
void TMainForm::ItemNewWizardPostcardClick(QAction* Sender) {
  NewWizardPostcard(Sender && Sender->objectName() == QLatin1String("MI_VideoCardNew") ? QStringLiteral("MenuTools")
                                                                                      : QStringLiteral("Menu"));
}
void TMainForm::MenuItemFileOpenProjectClick(QAction*) { MenuItemFileOpenProjectClick(); }
void TMainForm::MenuItemFileOpenRecentClick(QAction* Sender) { MenuItemFileOpenRecentFilesLoadClick(Sender); }
void TMainForm::MenuItemFileSaveProjectClick(QAction*) { MenuItemFileSaveProjectClick(true); }
void TMainForm::MenuItemFileSaveProjectAsClick(QAction*) { MenuItemFileSaveProjectAsClick(true); }
void TMainForm::MenuItemExportProjectClick(QAction*) {}
void TMainForm::MenuItemEditRotateRightClick(QAction*) {}
void TMainForm::MenuItemEditRotateLeftClick(QAction*) {}
void TMainForm::MenuItemEditCutClick(QAction*) {}
void TMainForm::MenuItemEditCopyClpbrdClick(QAction*) {}
void TMainForm::MenuItemEditPasteClick(QAction*) {}
void TMainForm::MenuItemEditClearClick(QAction*) {}
void TMainForm::MenuItemProjectAddVideoLayerClick(QAction*) {}
void TMainForm::MenuItemProjectSelectEffectClick(QAction*) {}
void TMainForm::MenuItemProjectMusicClick(QAction*) {}
void TMainForm::MenuItemVideoCutClick(QAction*) {}
void TMainForm::MenuItemVideoEffectClick(QAction*) {}
void TMainForm::MenuItemVideoPLXClick(QAction*) {}
void TMainForm::MenuItemVideoUpdateClick(QAction*) {}
void TMainForm::MenuItemVideoAddVideoLayerClick(QAction*) {}
void TMainForm::MenuItemCensorClick(QAction*) {}
void TMainForm::MenuItemSpeedClick(QAction*) {}
void TMainForm::MenuItemVolumeClick(QAction*) {}
void TMainForm::MenuItemVideoAudioCollectionClick(QAction*) {}
void TMainForm::MenuItemDeinterlacingClick(QAction*) {}
void TMainForm::MenuItemFilePreviewClick(QAction*) {}
void TMainForm::MenuItemInfoFileClick(QAction*) {}
void TMainForm::MI_VideoCardNewClick(QAction*) { NewWizardPostcard(QStringLiteral("MenuTools")); }
void TMainForm::MI_VideoCardOldClick(QAction*) {}
void TMainForm::MI_CuttingClick(QAction*) {}
void TMainForm::MI_ChromakeyClick(QAction*) {}
void TMainForm::MI_CaptureWebClick(QAction*) {}
void TMainForm::MI_GrabixClick(QAction*) {}
void TMainForm::MI_TextToSpeechClick(QAction*) {}
void TMainForm::MI_LanguageClick(QAction*) {}
void TMainForm::MI_YouTubeClick(QAction*) { MI_YouTubeClick(); }
void TMainForm::MI_SocialNetworkClick(QAction* Sender) {
  if (Sender && Sender->objectName() == QLatin1String("MI_VK"))
    MI_VKClick();
  else if (Sender && Sender->objectName() == QLatin1String("MI_Odnokl"))
    MI_OdnoklClick();
}
void TMainForm::MenuItemHelpAboutClick(QAction*) {}


// ---- The hints subsystem's pop-ups and the clip-properties form; none yet ----
bool TMainForm::ToolHintVisible(const QString&) const { return false; }
void TMainForm::ShowToolHint(const QString& Name, TPoint) { LastToolHint = Name; }
void TMainForm::CloseToolHint(const QString&) {}
int32_t TMainForm::ShowCuttingHint(const TRect&) { return 2; }
void TMainForm::FormOptionsRefrOptions() {}

// ---- The message filter's steps that act on windows of later areas; nothing yet ----
bool TMainForm::MessageFilterMusicLibraryDrag(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterAnimationWheel(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterVolumePopups(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterEyedropper(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterClipPropertiesEyedropper(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterTitleEditorEyedropper(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterHintWindows(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterCuttingToolEnter(QObject*, QEvent*) { return false; }
void TMainForm::MessageFilterPanZoomEscape() {}
bool TMainForm::MessageFilterCensorshipSpace() { return false; }
bool TMainForm::MessageFilterMediaPanelDelete() { return false; }

// ---- The title-template preview frame and the exception log; none yet ----
bool TMainForm::StopTitleTemplatePreview(TBitmap32&) { return false; }
bool TMainForm::LoggerNewException(const std::exception&) { return true; }
