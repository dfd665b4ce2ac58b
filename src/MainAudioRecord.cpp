// The window's side of the voice-over recorder: the Files page's "Файлы" and "Звукозапись" tabs, the
// recorder made on first use, and what the recorder reaches of the window.
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Main.h"
#include "Units/audio/BassPlayer.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/timeline/TimeLineEx.h"
#include "Units/media/vx_FFmpegType.h"
#include "foundation/vx_Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Gives the recorder access to the window without making it depend on TMainForm. The members are
// read from the window at each call, so a part that is created or replaced later is picked up, and
// a pointer can be null while its part does not exist.
class TMainAudioRecordHost : public IAudioRecordHost {
public:
  explicit TMainAudioRecordHost(TMainForm& Window) : W(Window) {}
  TTimeLineEx* RecordTimeLine() override { return W.TimeLineEx; }
  TProjectSplicer* RecordProject() override { return W.Editor; }
  THistorySPManager* RecordHistory() override { return W.HistoryManager.get(); }
  TPlayers* RecordPlayers() override { return W.FFPlayers; }
  TActionsMusic* RecordMusicLogic() override { return W.FActionsMusic.get(); }
  TBassPlayer* RecordAudioPlayer() override { return W.BassPlayer.get(); }
  TPlxView* RecordOverlayView() override { return W.PlxProjectView ? W.PlxProjectView->View() : nullptr; }
  // Flushes the overlay view first and then requests the repaint of the widget that shows it;
  // without an overlay project it does nothing.
  void RecordOverlayRepaint() override {
    if (!W.PlxProjectView) return;
    if (TPlxView* View = W.PlxProjectView->View()) View->Flush();
    W.PlxProjectView->update();
  }
  void RecordButtonPlayClick(QObject* Sender) override { W.ButtonPlayClick(Sender); }
  void RecordSetPosition(int64_t Ms) override { W.SetProgressBarPosition(Ms); }
  void RecordShowTime(int64_t Ms) override {
    // The recorder counts in milliseconds and the formatter is given a thousand times as much:
    // 2500 ms is passed as 2500000.
    if (W.LabelTime) W.LabelTime->SetCaption(FormatMediaTime(Ms * 1000, true, true));
  }
  void RecordAddMediaFile(const QString& File) override { W.AddMediaFile(File); }
  void RecordUndoRedoTestEnable() override { W.UndoRedoTestEnable(); }
  void RecordEnablePlayButton() override {
    if (W.ButtonPlay && !W.ButtonPlay->isEnabled()) W.ButtonPlay->setEnabled(true);
  }
  QString RecordsFolder() override { return ProgramOptions.FAudioRecordsPath; }
  void SetRecordsFolder(const QString& Folder) override { ProgramOptions.FAudioRecordsPath = Folder; }

private:
  TMainForm& W;
};

}  // namespace

// Needs a page with a vertical box layout. Otherwise it returns before creating anything, which is
// why the click handlers test the buttons and panels for null.
void TMainForm::CreateFilesPageTabs(QWidget* Page) {
  auto* Box = qobject_cast<QVBoxLayout*>(Page ? Page->layout() : nullptr);
  if (!Box) return;
  PanelAddFilesTop = new QWidget(Page);
  PanelAddFilesTop->setObjectName(QStringLiteral("PanelAddFilesTop"));
  auto* Bar = new QHBoxLayout(PanelAddFilesTop);
  Bar->setContentsMargins(0, 0, 0, 0);
  Bar->setSpacing(6);
  ButtonFiles = new QPushButton(QStringLiteral("Файлы"), PanelAddFilesTop);
  ButtonFiles->setObjectName(QStringLiteral("ButtonFiles"));
  ButtonMicRecord = new QPushButton(QStringLiteral("Звукозапись"), PanelAddFilesTop);
  ButtonMicRecord->setObjectName(QStringLiteral("ButtonMicRecord"));
  for (QPushButton* B : {ButtonFiles, ButtonMicRecord}) {
    B->setCheckable(true);
    // Auto-exclusive buttons form a group through their common parent, PanelAddFilesTop, so
    // checking one unchecks the other.
    B->setAutoExclusive(true);
    Bar->addWidget(B);
  }
  Bar->addStretch(1);
  ButtonFiles->setChecked(true);
  // Below the page's heading; the page's own content (the drop zone) is what "Файлы" shows.
  Box->insertWidget(1, PanelAddFilesTop);
  // Null when the page has no child of that name; the handlers then switch only the recorder
  // panel.
  PanelFilesContent = Page->findChild<QWidget*>(QStringLiteral("PageDropZone"));
  PanelAudioRecordHost = new QWidget(Page);
  PanelAudioRecordHost->setObjectName(QStringLiteral("PanelAudioRecordHost"));
  auto* HostBox = new QVBoxLayout(PanelAudioRecordHost);
  HostBox->setContentsMargins(0, 0, 0, 0);
  // Starts hidden to match the checked "Файлы" tab; the recorder inside is created later, by
  // AudioRecordFrame.
  PanelAudioRecordHost->hide();
  Box->addWidget(PanelAudioRecordHost, 1);
  connect(ButtonFiles, &QPushButton::clicked, this, [this] { ButtonFilesClick(); });
  connect(ButtonMicRecord, &QPushButton::clicked, this, [this] { ButtonMicRecordClick(); });
}

// Creates the recorder at the first request and returns the same one until
// DestroyAudioRecordFrame. The host must exist first and outlive the frame, which gets only a
// plain pointer to it.
TFrameAudioRecord* TMainForm::AudioRecordFrame() {
  if (!FFrameAudioRecord) {
    if (!FAudioRecordHost) FAudioRecordHost = std::make_unique<TMainAudioRecordHost>(*this);
    FFrameAudioRecord = new TFrameAudioRecord(FAudioRecordHost.get(), PanelAudioRecordHost);
    if (PanelAudioRecordHost) PanelAudioRecordHost->layout()->addWidget(FFrameAudioRecord);
  }
  return FFrameAudioRecord;
}

// Clearing the pointer lets AudioRecordFrame build a new recorder later. The host object is kept
// and used again, and a call without a recorder does no harm.
void TMainForm::DestroyAudioRecordFrame() {
  delete FFrameAudioRecord;
  FFrameAudioRecord = nullptr;
}

void TMainForm::ButtonFilesClick() {
  // Leaving the recorder while it records stops it.
  FrameAudioRecordStop();
  // Set here as well, so that a call from code, not only a click, leaves the right tab checked.
  if (ButtonFiles) ButtonFiles->setChecked(true);
  if (PanelAudioRecordHost) PanelAudioRecordHost->hide();
  if (PanelFilesContent) PanelFilesContent->show();
}

// The counterpart of ButtonFilesClick. It swaps the two panels around the recorder, creating it if
// needed, and refreshes the recorder's buttons last, once it is on show.
void TMainForm::ButtonMicRecordClick() {
  if (ButtonMicRecord) ButtonMicRecord->setChecked(true);
  TFrameAudioRecord* Frame = AudioRecordFrame();
  if (PanelFilesContent) PanelFilesContent->hide();
  if (PanelAudioRecordHost) PanelAudioRecordHost->show();
  Frame->show();
  Frame->UpdateRecordButtons();
}

void TMainForm::FrameAudioRecordStop() {
  TFrameAudioRecord* Frame = GetAudioRecordFrame();
  if (!Frame) return;
  // A working recorder gets the stop click and then its break timer, marked with Tag 1. A recorder
  // that is not working but has fCounterTag 1 gets the stop click alone, and in any other state
  // nothing happens.
  if (Frame->Working()) {
    Frame->ButtonStopRecordClick(this);
    Frame->TimerBreakRecord->Tag = 1;
    Frame->TimerBreakRecord->SetEnabled(true);
  } else if (Frame->fCounterTag == 1) {
    Frame->ButtonStopRecordClick(this);
  }
}
