// The application's events on the main window's side: the handler of an exception that no handler
// caught, with its error report, and activation, deactivation and minimising.
#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "services/tracking/TrackingSDK.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "program/window/Main.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/app/Application.h"
#include "foundation/ExceptionDlg.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// An exception rebuilt from the names taken when it was caught, for the report built later.
class TReportedException : public Exception {
public:
  // Takes the names as strings because the exception first thrown no longer exists when the report
  // is built.
  TReportedException(const QString& ClassName, const QString& Message, const QString& UnitName)
      : Exception(Message), FClassName(ClassName), FUnitName(UnitName) {}
  // Answers the stored name, so that whoever reads this object sees the class first thrown and not
  // TReportedException.
  QString ClassName() const override { return FClassName; }
  QString UnitName() const override { return FUnitName; }

private:
  QString FClassName, FUnitName;
};

// Gives value and maximum, such as "30/100"; a missing bar gives "0/0", so the report line keeps
// its four entries.
QString Progress(const QProgressBar* Bar) {
  return Bar ? QString::number(Bar->value()) + QLatin1Char('/') + QString::number(Bar->maximum())
             : QStringLiteral("0/0");
}

}  // namespace

// Hooks the main window into the application object. When that object is no TApplication, neither
// callback is set and only the activation signal is connected.
void TMainForm::InstallApplicationEvents() {
  if (TApplication* App = TApplication::Instance()) {
    App->MessageFilter = [this](QObject* Receiver, QEvent* Event) { return ApplicationEventsMessage(Receiver, Event); };
    App->OnException = [this](const std::exception& E) { ApplicationEventsException(E); };
  }
  // With this form as the context object, Qt drops the connection when the form is destroyed.
  // States other than active and inactive are ignored.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
    if (State == Qt::ApplicationActive)
      ApplicationEventsActivate();
    else if (State == Qt::ApplicationInactive)
      ApplicationEventsDeactivate();
  });
}

// Both callbacks hold a bare pointer to this form and the application object does not know when it
// goes, so they have to be cleared before the form is destroyed. Later exceptions are still caught
// in TApplication::notify, but nobody is told.
void TMainForm::RemoveApplicationEvents() {
  if (TApplication* App = TApplication::Instance()) {
    App->MessageFilter = nullptr;
    App->OnException = nullptr;
  }
}

// A negative index means nothing is selected and is left out, while 0 is a valid index. Frame 2
// and track 0 with the others at -1 give "FrameIndex = 2; TrackIndex = 0".
QString TMainForm::ReportSelectionText(int32_t Frame, int32_t Layer, int32_t VideoLayer, int32_t Track,
                                       int32_t Record) {
  QStringList Parts;
  const std::pair<const char*, int32_t> Items[] = {{"FrameIndex = ", Frame},
                                                   {"LayerIndex = ", Layer},
                                                   {"VideoLayerIndex = ", VideoLayer},
                                                   {"TrackIndex = ", Track},
                                                   {"RecordIndex = ", Record}};
  for (const auto& [Name, Index] : Items)
    if (Index >= 0) Parts << QLatin1String(Name) + QString::number(Index);
  return Parts.join(QStringLiteral("; "));
}

// Collects the program's state for the report. It runs after something has already failed, so the
// project part and the video part are guarded separately: an exception in one does not cost the
// report the other.
QStringList TMainForm::ExceptionReportLines() {
  QStringList Lines;
  try {
    if (TimeLineEx) {
      TTimeLineEx& TL = *TimeLineEx;
      const QString Selection =
          ReportSelectionText(TL.IsSelect() > 0 ? TL.FrameIndex() : -1, TL.LayerIndex(), TL.VideoLayerIndex(),
                              TL.TrackIndex(), TL.RecordIndex());
      Lines << QStringLiteral("SlidesCount=") + QString::number(TL.FrameList().Count()) + QStringLiteral("; ") +
                   QStringLiteral("LayersCount=") + QString::number(TL.LayerLayers().Count()) + QStringLiteral("; ") +
                   QStringLiteral("VideoLayersCount=") + QString::number(TL.LayerVideoLayers().Count()) +
                   QStringLiteral("; ") + QStringLiteral("MusicsCount=") + QString::number(TL.LayerMusic().Count()) +
                   QStringLiteral("; ") + QStringLiteral("RecordsCount=") +
                   QString::number(TL.LayerRecords().Count()) + QStringLiteral("; ") + Selection;
    }
  } catch (...) {
    // The project line is left out.
  }
  try {
    // Only a visible video window adds its settings and progress. Each line is added once it is
    // complete, so those before a failure stay in the report.
    if (FormCreateVideo && FormCreateVideo->isVisible()) {
      const TOldOutputOptions& O = FormCreateVideo->VideoOO;
      Lines << QStringLiteral("VideoCodec=") + O.VideoCodec + QStringLiteral("; VideoPreset=") + O.VideoPreset +
                   QStringLiteral("; FrameSize=") + O.FrameSize + QStringLiteral("; FrameRate=") + O.FrameRate;
      Lines << QStringLiteral("AudioCodec=") + O.AudioCodec + QStringLiteral("; AudioChannels=") +
                   QString::number(O.AudioChannels) + QStringLiteral("; AudioSampleRate=") +
                   QString::number(O.AudioSampleRate) + QStringLiteral("; AudioBitrate=") +
                   QString::number(O.AudioBitrate);
      Lines << QStringLiteral("Progress1=") + Progress(FormCreateVideo->GaugePrepareFilesBar) +
                   QStringLiteral("; Progress2=") + Progress(FormCreateVideo->GaugeAudioBar) +
                   QStringLiteral("; Progress3=") + Progress(FormCreateVideo->GaugeVideoBar) +
                   QStringLiteral("; Progress4=") + Progress(FormCreateVideo->GaugeProgressWeb);
    }
  } catch (...) {
  }
  const QString Path = ExceptionPath();
  if (!Path.isEmpty()) Lines << QStringLiteral("CurFunc= ") + Path;
  return Lines;
}

// True lets the report go on. Without a logger every exception counts as new; with one,
// NewException decides.
bool TMainForm::LoggerNewException(const std::exception& E) { return !Logger || Logger->NewException(E); }

// Called from the catch block in TApplication::notify, where E is alive only until this returns.
// What the report needs is therefore copied into Report here, including the active window and the
// focused control, which may have changed by the time the dialog opens.
void TMainForm::ApplicationEventsException(const std::exception& E) {
  try {
    // No report over a report, nor a second one while one waits.
    if ((FExceptionReportDialog && FExceptionReportDialog->isVisible()) || FExceptionReportPending) return;
    TExceptionReport Report;
    Report.ClassName = ExceptionClassName(E);
    Report.Message = ExceptionMessage(E);
    Report.UnitName = ExceptionUnitName(E);
    QWidget* Active = QApplication::activeWindow();
    Report.FormName = Active ? QString::fromLatin1(Active->metaObject()->className()) : QString();
    QWidget* Control = QApplication::focusWidget();
    Report.ControlName = Control ? QString::fromLatin1(Control->metaObject()->className()) : QString();
    // Logged before the tests below, so an exception that gets no dialog still leaves a line in
    // the log.
    if (AppLog) AppLog->LogE(Report.ClassName + QStringLiteral(" - ") + Report.Message);
    // The logger is asked first, so it sees the exception even when there is no Editor and the
    // report ends here.
    if (!LoggerNewException(E) || !Editor) return;
    // Stays set from here until the dialog has closed. Exceptions raised meanwhile, also those
    // from the dialog's own message loop, return at the top of this method.
    FExceptionReportPending = true;
    // The report follows the dispatch that failed.
    PostToMainThread(this, [this, Report] {
      // Nothing may escape here: the reset below has to be reached, or one failed report would
      // silence all later ones.
      try {
        ShowExceptionReport(Report);
      } catch (...) {
      }
      FExceptionReportPending = false;
    });
  } catch (...) {
  }
}

// Chooses the answer by class name: an EDBEditError gets a plain message, an EConvertError nothing
// at all, and the rest is sent to tracking and shown in the dialog. The first two were already
// logged by ApplicationEventsException.
void TMainForm::ShowExceptionReport(const TExceptionReport& Report) {
  if (Report.ClassName == QLatin1String("EDBEditError")) {
    ShowMessageBox(QStringLiteral("Недопустимое значение. \nИспользуйте клавишу ESC, чтобы отказаться от изменений"),
                   MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (Report.ClassName == QLatin1String("EConvertError")) return;
  // Comes before the dialog is built, so it does not depend on what the user does there.
  TTrackingAPI::SendException(Report.ClassName, Report.Message, Report.FormName, Report.ControlName);
  TExceptionForm Dialog(this);
  Dialog.setWindowTitle(QStringLiteral("Обнаружена ошибка"));
  // Points at a local object, for the visibility test in ApplicationEventsException. It has to be
  // cleared before this method returns, as the dialog ends with it.
  FExceptionReportDialog = &Dialog;
  // Guards only the filling of the dialog: if that fails, the dialog still opens with what it has
  // by then.
  try {
    const TReportedException E(Report.ClassName, Report.Message, Report.UnitName);
    Dialog.LoadFromException(E, QApplication::activeWindow(), Report.FormName);
    const QStringList Lines = ExceptionReportLines();
    if (!Lines.isEmpty()) {
      // The lines go before the memo's last line, as plain text.
      QTextCursor Cursor(Dialog.MessageMemo->document()->lastBlock());
      Cursor.movePosition(QTextCursor::StartOfBlock);
      Cursor.insertText(Lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (AppLog) AppLog->LogE(Dialog.MessageMemo->toPlainText());
    // Runs once the dialog's event loop is going, since the scroll range may not be final before
    // the memo is laid out. With the memo as context, the call is dropped if the memo is destroyed
    // first.
    QTimer::singleShot(0, Dialog.MessageMemo, [Memo = Dialog.MessageMemo] {
      Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
    });
  } catch (...) {
  }
  // When set, this callback takes the place of the modal loop and gets the filled dialog.
  if (ExceptionReportExec)
    ExceptionReportExec(&Dialog);
  else
    Dialog.exec();
  FExceptionReportDialog = nullptr;
}

void TMainForm::ApplicationEventsActivate() {
  try {
    // The start-up notices run once, 5 seconds after the first activation.
    if (TimerStartNews && TimerStartNews->Tag == 0) TimerStartNews->SetEnabled(true);
    if (TimeLineEx) {
      TTimeLineBlock& Block = *TimeLineEx->TimeLineBlock;
      // An interrupted mouse action is ended on return: a negative cursor state, a move still in
      // progress or a selected record layer is enough.
      if (FMouseCursorState < 0 || Block.MovingMode != mmNone || (Block.LayerRecords && Block.LayerRecords->Selected())) {
        if (Block.LayerRecords) Block.LayerRecords->SetSelected(false);
        TimeLineEx->StopMoving();
      }
    }
    ShowMouseCursor();
    if (StartWindowVisible() && FormStart) {
      // Back to the start window: its cards follow the commands' windows and lose a stale hover.
      FormStart->UpdateCardsAvailable();
      FormStart->update();
      // The video window's part below is skipped while the start window is showing.
      return;
    }
    if (FormCreateVideo) {
      // The tag is 1 only after ApplicationEventsMinimize, so the focus timer starts on a return
      // from minimising and not on every activation. Clearing it makes that happen once.
      if (FormCreateVideo->SpeedButtonMinimizeTag == 1 && FormCreateVideo->TimerFocus) FormCreateVideo->TimerFocus->start();
      FormCreateVideo->SpeedButtonMinimizeTag = 0;
    }
  } catch (...) {
  }
}

void TMainForm::ApplicationEventsDeactivate() {
  try {
    if (!TimeLineEx) return;
    TTimeLineBlock& Block = *TimeLineEx->TimeLineBlock;
    // A drag from the browser is stopped first, and the layer and slide selection is taken back
    // with it. Another move in the timeline, if one is still in progress afterwards, is broken off
    // below.
    if (BrowserDragActive) {
      TimeLineEx->StopMoving();
      BrowserDragActive = false;
      if (Block.LayerLayers) Block.LayerLayers->SetSelected(false);
      if (Block.LayerSlides) Block.LayerSlides->SetSelected(false);
    }
    if (Block.MovingMode != mmNone) Block.BreakMoving();
  } catch (...) {
  }
}

// Leaves a mark on the windows for later; ApplicationEventsActivate reads and clears the one on
// the video window.
void TMainForm::ApplicationEventsMinimize() {
  if (FormCreateVideo) FormCreateVideo->SpeedButtonMinimizeTag = 1;
  if (StartWindowVisible() && FormStart) FormStart->Tag = 1;
}

void TMainForm::ApplicationEventsRestore() { FormResize(); }
