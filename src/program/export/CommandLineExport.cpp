// The command line's export: the hidden editor opens the project and runs the export job on it.
#include "program/export/CommandLineExport.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <cstdio>

#include "Dialogs/DlgCreateVideo/ExportPages.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderDialog.h"
#include "engine/render/RenderJob.h"
#include "foundation/Localization.h"
#include "program/app/MainProgram.h"
#include "program/window/Main.h"

namespace {

const QString TxtExportCommandUsage =
    QStringLiteral("Использование: tessaromedia --export <файл проекта> <файл видео .mp4>");
const QString TxtExportCommandTargetExists = QStringLiteral("Файл видео уже существует: %1");
const QString TxtExportCommandSaved = QStringLiteral("Видео сохранено: %1");
const QString TxtExportCommandSlides =
    QStringLiteral("В проекте есть слайды: такой проект сохраняется в видео из окна редактора (\"Сохранить видео\").");

void ExportCommandPrint(FILE* To, QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::fprintf(To, "%s\n", Text.trimmed().toLocal8Bit().constData());
  std::fflush(To);
}

// What a modal window says: a message box's text, else its title.
QString ExportCommandWindowText(QDialog* D) {
  if (auto* Box = qobject_cast<QMessageBox*>(D)) return Box->text();
  if (auto* Label = D->findChild<QLabel*>(QStringLiteral("Message"))) return Label->text();
  return D->windowTitle();
}

// Nobody is there to answer: every modal window that shows while it is installed is printed to the
// error output and closed with "no", as the user's closing of it would; a progress window (one with a
// progress bar) is no question and is left to end by itself.
class TUnattendedAnswers : public QObject {
public:
  TUnattendedAnswers() { qApp->installEventFilter(this); }
  ~TUnattendedAnswers() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Show) return false;
    auto* D = qobject_cast<QDialog*>(Watched);
    if (!D || !D->isModal() || D->property("tmUnattendedAnswered").toBool() || D->findChild<QProgressBar*>())
      return false;
    D->setProperty("tmUnattendedAnswered", true);
    ExportCommandPrint(stderr, ExportCommandWindowText(D));
    QTimer::singleShot(0, D, [Window = QPointer<QDialog>(D)] {
      if (Window) Window->done(0);
    });
    return false;
  }
};

// The export dialog's part for the job: no pages and no preview; the end of the job (or of a start
// that could not begin) ends the wait.
class TCommandLineRenderDialog : public IRenderDialog {
public:
  QEventLoop Loop;
  bool Ended = false;

  int32_t GaugePrepareFiles() const override { return FPrepare; }
  void SetGaugePrepareFiles(int32_t Value) override { FPrepare = Value; }
  int32_t GaugeAudio() const override { return FAudio; }
  void SetGaugeAudio(int32_t Value) override { FAudio = Value; }
  int32_t GaugeVideo() const override { return FVideo; }
  void SetGaugeVideo(int32_t Value) override { FVideo = Value; }
  void EndConvert(TfrmMain*) override { End(); }
  bool HasPreview() const override { return false; }
  void SetPreview(const TBitmap32&) override {}
  void EnableTimerClose() override { End(); }
  int32_t PauseTag() const override { return 0; }
  void CloseWithoutQuery() override { End(); }

private:
  void End() {
    Ended = true;
    Loop.quit();
  }
  int32_t FPrepare = 0, FAudio = 0, FVideo = 0;
};

// The project's own frame size (the first video clip's, in the project's proportions), fitted into
// 1920 x 1080 with even sides; the HD fit of the proportions when no clip has a size.
QString ExportCommandFrameSize(const TMainForm& W) {
  const TPoint Ratio = W.Editor->Ratio();
  const TPoint Source = W.ExportSourceSize();
  double Width = Source.X, Height = Source.Y;
  if (Source.X <= 0 || Source.Y <= 0) {
    const TPoint HD = ExportHDFit(Ratio, 0, 0);
    Width = HD.X;
    Height = HD.Y;
  } else if (Ratio.X > 0 && Ratio.Y > 0) {
    Height = Width / Ratio.X * Ratio.Y;
  }
  const double Scale = std::min({1.0, 1920.0 / Width, 1080.0 / Height});
  const auto Even = [](double V) { return std::max(2, 2 * static_cast<int32_t>(std::lround(V / 2))); };
  return QStringLiteral("%1x%2").arg(Even(Width * Scale)).arg(Even(Height * Scale));
}

// H.264 and AAC in MP4 at the HD kind's MP4 settings: the bit rate of its 1080p entry above 720p,
// of its 720p entry up to it.
TOldOutputOptions ExportCommandOptions(const QString& FrameSize) {
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  const bool Large = FrameSize.section(QLatin1Char('x'), 1, 1).toInt() > 720;
  O.FileExt = QStringLiteral("mp4");
  O.VideoCodec = QStringLiteral("libx264");
  O.VideoPreset = QStringLiteral("libx264-default");
  O.FrameSize = FrameSize;
  O.FrameRate = QStringLiteral("25");
  O.VideoBitrate = Large ? 6000000 : 3500000;
  O.AudioCodec = QStringLiteral("aac");
  O.AudioChannels = 2;
  O.AudioSampleRate = 44100;
  O.AudioBitrate = Large ? 192000 : 160000;
  return O;
}

// Opens the project in the hidden window W and saves it into Video; the text of what went wrong, or
// an empty one.
QString ExportCommandRun(TMainForm& W, const QString& Project, const QString& Video) {
  // No autosave copy and no other start of the editor's timers: the project is only read.
  W.SetAutosaveEnabled(false);
  W.ProjectOpen(Project);
  W.SetAutosaveEnabled(false);
  if (!W.Editor || W.Editor->Count() == 0) return TxtInfoAddSlidesToProject;
  // A slide's page is made into a short video by the export window's preparation, which this run
  // does not have.
  for (int32_t i = 0; i < W.Editor->Count(); ++i)
    if (const TVideoItem* Clip = W.Editor->FrameItem(i); Clip && Clip->TypeItem == tiSlide) return TxtExportCommandSlides;
  const TRenderJobResult Refusal = ProjectRenderJobRefusal(W.Editor);
  if (Refusal.Status != TRenderJobStart::rjsStarted) return Refusal.Message;
  TRenderJobRequest Request;
  Request.VideoOO = ExportCommandOptions(ExportCommandFrameSize(W));
  Request.EndFileName = Video;
  W.PrepareLayers();
  Request.LayerPictures = W.LayerPictures();
  TCommandLineRenderDialog Dialog;
  TfrmMain Form(W.Editor, &W);
  Form.Dialog = &Dialog;
  QString Shown;
  Form.ShowMessage = [&Shown](const QString& Text, uint32_t) { Shown = Text; };
  const TRenderJobResult Started = BuildProjectRenderJob(Form, Request);
  if (Started.Status != TRenderJobStart::rjsStarted) return Started.Message;
  if (!Dialog.Ended && Form.Verdict() == TRenderVerdict::rvRunning) Dialog.Loop.exec();
  if (Form.Verdict() == TRenderVerdict::rvSuccess && QFileInfo(Video).size() > 0) return QString();
  if (!Shown.isEmpty()) return Shown;
  return TxtToolsVideoSaveErrorStopped + Form.MSG_Convert_Exception;
}

}  // namespace

int ProgramExport(const QStringList& Arguments) {
  if (Arguments.size() != 2) {
    ExportCommandPrint(stderr, TxtExportCommandUsage);
    return 2;
  }
  const QString Project = QFileInfo(Arguments[0]).absoluteFilePath();
  const QString Video = QFileInfo(Arguments[1]).absoluteFilePath();
  if (!QFileInfo(Project).isFile()) {
    ExportCommandPrint(stderr, TxtMessageFileNotFoundMaybeDeleted + QStringLiteral(" ") + Project);
    return 1;
  }
  if (QFileInfo::exists(Video)) {
    ExportCommandPrint(stderr, TxtExportCommandTargetExists.arg(Video));
    return 1;
  }
  TUnattendedAnswers Answers;
  TMainForm* W = ProgramStartUnattended();
  QString Error = W ? ExportCommandRun(*W, Project, Video) : TxtToolsVideoSaveErrorStopped;
  ProgramEnd();
  if (!Error.isEmpty()) {
    ExportCommandPrint(stderr, Error);
    return 1;
  }
  ExportCommandPrint(stdout, TxtExportCommandSaved.arg(Video));
  return 0;
}
