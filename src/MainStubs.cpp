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

// Supplies small bodies for members the window's other code calls: some do nothing or return a
// fixed value, others pass the call on. The page buttons set a page index and then run the
// page-change handler. The handlers taking a QAction match the menu's signature and forward to an
// overload or a shared command, and a few read the sender's object name to choose what to run.
// Callers of GetAudioRecordFrame must be ready for a null frame.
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
  // The index is set before PageControlChange runs, so that the handler finds the new page already
  // active. The four page buttons use 0, 1, 3 and 4, and these numbers must follow the order of
  // the pages.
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
// A fixed false means that a caller which tests this before calling ButtonTransitionPlayClick, as
// MI_GrabixClick does, skips that call.
bool TMainForm::ButtonTransitionPlayDown() const { return false; }
void TMainForm::ButtonTransitionPlayClick() {}
void TMainForm::PlayerShow() {}
void TMainForm::StopPlayTytle() {}
void TMainForm::PanelTitlesTypeRefr(int32_t) {}
void TMainForm::LoadManagerEffect() {}
void TMainForm::MediaPanelAddFootages() {}
void TMainForm::ShowUpdateWindow() {}
void TMainForm::LoadTransitionPreviewImages() {}
void TMainForm::ListBoxTransitionCtgClick() {}
void TMainForm::AdjustTransitionsThumbnailSpacing() {}
// Switching off the timer that fired makes it a one-shot: it won't fire again until something
// enables it. A null timer is ignored.
void TMainForm::PageHintTimer(TTimer* Timer) {
  if (Timer) Timer->SetEnabled(false);
}
// The panel is only hidden, not destroyed, so the pointer stays valid and the call can be
// repeated.
void TMainForm::CloseStartWindow() {
  if (sPanelStart) sPanelStart->hide();
}

// ---- Menu commands; nothing yet ----
void TMainForm::MI_NewProjectClick(QAction*) { MI_NewProjectClick(false); }
void TMainForm::ItemNewWizardProjectClick(QAction*) { NewWizardProject(); }
// The text passed on depends on the sender's object name: MI_VideoCardNew gives "MenuTools", while
// any other action, or a null one, gives "Menu".
void TMainForm::ItemNewWizardPostcardClick(QAction* Sender) {
  NewWizardPostcard(Sender && Sender->objectName() == QLatin1String("MI_VideoCardNew") ? QStringLiteral("MenuTools")
                                                                                      : QStringLiteral("Menu"));
}
// The empty argument list selects the overload without parameters, so this does not call itself.
void TMainForm::MenuItemFileOpenProjectClick(QAction*) { MenuItemFileOpenProjectClick(); }
// Unlike the open command above, this one passes the action on, so the receiver can tell which
// entry was chosen.
void TMainForm::MenuItemFileOpenRecentClick(QAction* Sender) { MenuItemFileOpenRecentFilesLoadClick(Sender); }
// The bool argument selects the other overload, since true does not convert to a QAction pointer;
// the same holds for the save-as command below.
void TMainForm::MenuItemFileSaveProjectClick(QAction*) { MenuItemFileSaveProjectClick(true); }
void TMainForm::MenuItemFileSaveProjectAsClick(QAction*) { MenuItemFileSaveProjectAsClick(true); }
void TMainForm::MenuItemExportProjectClick(QAction*) {}
void TMainForm::MenuItemEditRotateRightClick(QAction*) {}
void TMainForm::MenuItemEditRotateLeftClick(QAction*) {}
// The audio pop-up calls this handler, and the copy and paste ones below, with a null action, so
// none of them may rely on the argument.
void TMainForm::MenuItemEditCutClick(QAction*) {}
void TMainForm::MenuItemEditCopyClpbrdClick(QAction*) {}
void TMainForm::MenuItemEditPasteClick(QAction*) {}
void TMainForm::MenuItemEditClearClick(QAction*) {}
void TMainForm::MenuItemProjectAddVideoLayerClick(QAction*) {}
void TMainForm::MenuItemProjectSelectEffectClick(QAction*) {}
void TMainForm::MenuItemProjectMusicClick(QAction*) {}
void TMainForm::MenuItemProjectRatioClick(QAction* Sender) {
  // The main menu's ratio items stand in the ratio pop-up's order; checking one runs its command.
  static const std::array<const char*, 6> names{"MenuItemProjectRatioAuto", "MenuItemProjectRatio16x9",
                                                "MenuItemProjectRatio4x3",  "MenuItemProjectRatio1x1",
                                                "MenuItemProjectRatio9x16", "MenuItemProjectRatioXxY"};
  // The position in names is also the index into RatioMenuItems, so both must keep the same order:
  // a sender named MenuItemProjectRatio4x3 matches at i = 2 and triggers RatioMenuItems[2]. A null
  // sender ends the loop at once, and an empty slot is skipped. The names differ, so at most one
  // item is triggered.
  for (size_t i = 0; Sender && i < names.size(); ++i)
    if (Sender->objectName() == QLatin1String(names[i]) && RatioMenuItems[i]) RatioMenuItems[i]->trigger();
}
void TMainForm::MenuItemVideoCutClick(QAction*) {}
void TMainForm::MenuItemVideoEffectClick(QAction*) {}
void TMainForm::MenuItemVideoPLXClick(QAction*) {}
void TMainForm::MenuItemVideoUpdateClick(QAction*) {}
void TMainForm::MenuItemVideoAddVideoLayerClick(QAction*) {}
void TMainForm::MenuItemCensorClick(QAction*) {}
void TMainForm::MenuItemSpeedClick(QAction*) {}
void TMainForm::MenuItemDeinterlacingClick(QAction*) {}
void TMainForm::MenuItemProgramOptionsClick(QAction*) {}
void TMainForm::MenuItemFilePreviewClick(QAction*) {}
// Always passes "MenuTools", without looking at the sender, which is the text
// ItemNewWizardPostcardClick picks for an action of this name.
void TMainForm::MI_VideoCardNewClick(QAction*) { NewWizardPostcard(QStringLiteral("MenuTools")); }
void TMainForm::MI_VideoCardOldClick(QAction*) {}
void TMainForm::MI_CuttingClick(QAction*) {}
void TMainForm::MI_ChromakeyClick(QAction*) {}
void TMainForm::MI_CaptureWebClick(QAction*) {}
void TMainForm::MI_GrabixClick(QAction*) {}
void TMainForm::MI_LanguageClick(QAction*) {}
void TMainForm::MI_YouTubeClick(QAction*) { MI_YouTubeClick(); }
// One handler serves both network items and tells them apart by object name; a null sender or
// another name does nothing.
void TMainForm::MI_SocialNetworkClick(QAction* Sender) {
  if (Sender && Sender->objectName() == QLatin1String("MI_VK"))
    MI_VKClick();
  else if (Sender && Sender->objectName() == QLatin1String("MI_Odnokl"))
    MI_OdnoklClick();
}
void TMainForm::MenuItemHelpAboutClick(QAction*) {}


// ---- The hints subsystem's pop-ups and the clip-properties form; none yet ----
bool TMainForm::ToolHintVisible(const QString&) const { return false; }
// Only the name is recorded and the point is ignored. CloseToolHint leaves LastToolHint as it is,
// so it holds the last hint requested, not one that is on screen.
void TMainForm::ShowToolHint(const QString& Name, TPoint) { LastToolHint = Name; }
void TMainForm::CloseToolHint(const QString&) {}
int32_t TMainForm::ShowCuttingHint(const TRect&) { return 2; }
void TMainForm::FormOptionsRefrOptions() {}
void TMainForm::SpeedButtonClipartMuteClick() {}
void TMainForm::ShowMediaInformation(const QString&, bool) {}
int32_t TMainForm::ShowFormTextToSpeech() { return 0; }
