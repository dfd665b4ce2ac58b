// The small handlers beside the effects page: the titles command of the "Видео" menu, the language
// items, the light-effects notice's button, the timeline's question whether only videos are
// selected, the refresh of the layer property controls, the layout of the page's tip and the preset
// file dialog.
#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "program/app/MainProgram.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"

// Connects window commands to small actions, most of which pass straight to another method. The
// language items form one exclusive group, so checking one clears the one checked before. The
// tip's handlers share PanelHintEffetcs: closing hides it and reports its name, and a resize
// refits its height while it has not been hidden. The preset dialog is built on first use and then
// kept.
void TMainForm::MenuItemVideoPLXClick(QAction*) { ButtonTitlesClick(); }

void TMainForm::SetUpLanguageItems() {
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (const char* name : {"MI_English", "MI_French", "MI_Italian", "MI_German"})
    if (QAction* item = MenuItem(QString::fromLatin1(name))) {
      item->setCheckable(true);
      group->addAction(item);
    }
  if (QAction* english = MenuItem(QStringLiteral("MI_English"))) english->setChecked(true);
}

void TMainForm::MI_LanguageClick(QAction* Sender) {
  if (Sender) Sender->setChecked(true);
}

void TMainForm::ButtonVideoEffectsStimClick() {
  const QString address = EffectsPackURL();
  if (!address.isEmpty()) ShellOpen(address);
}

// True needs at least one selected frame and tiVideo on every selected one: no selection gives
// false, and so does a video selected together with a photo.
bool TMainForm::TimeLineSelectedSlidesIsVideo() {
  if (!TimeLineEx) return false;
  bool any = false;
  for (int32_t i = 0; i < TimeLineEx->FrameList().Count(); ++i) {
    TFrame* frame = TimeLineEx->FrameList().GetFrame(i);
    if (!frame || !frame->Select()) continue;
    // A selected frame without an item counts as not being a video.
    if (!frame->DataPointer || frame->DataPointer->TypeItem != tiVideo) return false;
    any = true;
  }
  return any;
}

void TMainForm::PageControlLayersChange() { UpdateLayerComponents(); }

void TMainForm::ButtonCloseHintEffetcsClick() {
  if (PanelHintEffetcs) PanelHintEffetcs->hide();
  PageHintClosed(QStringLiteral("PanelHintEffetcs"));
}

void TMainForm::PanelPresetEffectsResize() {
  // isHidden tests for an explicit hide, so the height is also set while the page itself is not on
  // screen yet.
  if (!PanelHintEffetcs || !PanelPresetEffects || PanelHintEffetcs->isHidden()) return;
  const QMargins m = PanelHintEffetcs->contentsMargins();
  const int32_t width = PanelPresetEffects->width() - m.left() - m.right();
  PanelHintEffetcs->setFixedHeight(PageHintHeight(PanelHintEffetcs, width, m, ScreenScale));
}

QFileDialog* TMainForm::OpenDialogPresets() {
  // Later calls return the same dialog, which the window owns as its parent.
  if (!FOpenDialogPresets) {
    FOpenDialogPresets = new QFileDialog(this);
    FOpenDialogPresets->setObjectName(QStringLiteral("OpenDialogPresets"));
    FOpenDialogPresets->setOption(QFileDialog::DontUseNativeDialog, true);
    FOpenDialogPresets->setFileMode(QFileDialog::ExistingFile);
    FOpenDialogPresets->setNameFilter(QStringLiteral("Preset file (*.eff)"));
    CentreOnShow(FOpenDialogPresets);
  }
  return FOpenDialogPresets;
}
