// The effects page's preview clip in the real window on a generated project, through the page's
// hidden button with the real encoder: a video gives a file of its source's length with sound, a
// photo 15 s at 30 frames a second without sound; the player shows it and the file is gone once the
// player closed. "Отмена" at the first progress report stops at once: no file, no player, the photo
// not read to its end. An error shows its message whether it comes before or after the final report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "program/window/Main.h"
#include "program/effects/MainEffectPreviewClip.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/MessageDialog.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainEffectPreviewClip : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide.
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maineffectpreviewclip/"),
                                                    TProjectShape::Small(), QStringLiteral("preview.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  void Select(int32_t Index) {
    SelectOnlyClip(Index);
    W->LoadManagerEffect();
  }

  // What one press of the button showed.
  struct TSeen {
    bool Progress = false;
    QString Played;      // the player's file
    QJsonObject Probe;   // of that file while the player showed it
    QStringList Boxes;   // the messages shown
  };
  // Presses the hidden button; OnProgress acts on the progress window once it shows (with the run).
  TSeen Press(const std::function<void(TProgressForm*, TEffectPreviewClipRun*)>& OnProgress = nullptr) {
    TSeen Seen;
    QTimer Finder;
    Finder.setInterval(5);
    QObject::connect(&Finder, &QTimer::timeout, [&] {
      QWidget* M = QApplication::activeModalWidget();
      if (auto* P = qobject_cast<TProgressForm*>(M); P && !Seen.Progress) {
        Seen.Progress = true;
        if (OnProgress) OnProgress(P, W->FEffectPreviewRun);
      } else if (auto* Player = qobject_cast<TPlayerFrm*>(M); Player && Seen.Played.isEmpty()) {
        Seen.Played = Player->NameFile;
        Seen.Probe = ProbeMediaHere(Player->NameFile);
        Player->ButtonCloseClick();
      } else if (auto* Box = qobject_cast<TMessageForm*>(M)) {
        QStringList Texts;
        for (QLabel* L : Box->findChildren<QLabel*>())
          if (!L->text().isEmpty()) Texts << L->text();
        Seen.Boxes << Texts.join(QLatin1Char('|'));
        Box->done(-99);
      }
    });
    Finder.start();
    W->SpeedButtonEffectPreview->click();
    return Seen;
  }
  QStringList PreviewFiles() const {
    return QDir(W->ProgramTemp).entryList({QStringLiteral("*.mkv")}, QDir::Files);
  }
};

QJsonObject StreamOf(const QJsonObject& Probe, const QString& Type) {
  for (const auto& S : Probe.value(QStringLiteral("streams")).toArray())
    if (S.toObject().value(QStringLiteral("codec_type")).toString() == Type) return S.toObject();
  return {};
}

double DurationOf(const QJsonObject& Probe) {
  return Probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

}  // namespace

// The command stays out of sight and nothing happens without a selected clip.
TEST_F(MainEffectPreviewClip, TheButtonIsHiddenAndNeedsAClip) {
  TWatchdog Watchdog;
  EXPECT_TRUE(W->SpeedButtonEffectPreview->isHidden());
  EXPECT_EQ(W->SpeedButtonEffectPreview->toolTip(), QStringLiteral("Посмотреть эффект"));
  W->TimeLineEx->DeselectAll(-1);
  W->TimeLineEx->SetFrameIndex(-1);
  EXPECT_TRUE(W->CreatePreviewVideo().isEmpty());
}

// A video gives its source's 2 s with sound; a photo 15 s at 30 frames a second without sound. The
// player shows the file, which is gone once the player closed.
TEST_F(MainEffectPreviewClip, AVideoAndAPhotoArePlayedAndTheFileGoes) {
  TWatchdog Watchdog(600);
  const QStringList Before = PreviewFiles();
  struct TCase {
    int32_t Index;
    double Seconds;
    bool Sound;
  };
  for (const TCase& C : {TCase{0, 2.0, true}, TCase{1, 15.0, false}}) {
    SCOPED_TRACE(C.Index);
    Select(C.Index);
    const TSeen Seen = Press();
    EXPECT_TRUE(Seen.Progress);
    EXPECT_TRUE(Seen.Boxes.isEmpty()) << Seen.Boxes.join(QStringLiteral(" | ")).toStdString();
    ASSERT_FALSE(Seen.Played.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Seen.Played));
    EXPECT_NEAR(DurationOf(Seen.Probe), C.Seconds, 0.2);
    const QJsonObject V = StreamOf(Seen.Probe, QStringLiteral("video"));
    EXPECT_EQ(V.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    EXPECT_EQ(!StreamOf(Seen.Probe, QStringLiteral("audio")).isEmpty(), C.Sound);
  }
  EXPECT_EQ(PreviewFiles(), Before);
}

// "Отмена" at the first progress report ends the run at once: no player, no file, no message, and
// the photo's 15 s were not all read.
TEST_F(MainEffectPreviewClip, CancelAtTheFirstReportStopsAtOnce) {
  TWatchdog Watchdog(600);
  const QStringList Before = PreviewFiles();
  Select(1);
  int64_t Read = -1;
  TEffectPreviewClipRun* Seen = nullptr;
  QMetaObject::Connection Hook;
  const TSeen S = Press([&](TProgressForm* P, TEffectPreviewClipRun* R) {
    Seen = R;
    ASSERT_NE(R, nullptr);
    // The button is pressed as the first report arrives.
    Hook = QObject::connect(P->ProgressBar, &QProgressBar::valueChanged, P, [P, R, &Read] {
      if (Read >= 0) return;
      P->CancelBtn->click();
      Read = R->EncodedUs;
    });
  });
  QObject::disconnect(Hook);
  EXPECT_TRUE(S.Progress);
  EXPECT_NE(Seen, nullptr);
  EXPECT_TRUE(S.Played.isEmpty());
  EXPECT_TRUE(S.Boxes.isEmpty());
  EXPECT_GE(Read, 0);
  EXPECT_LT(Read, 15000000);
  EXPECT_EQ(PreviewFiles(), Before);
}

// An error shows its message and no player whether it comes before the final report (which then
// still arrives) or after it; the file is gone.
TEST_F(MainEffectPreviewClip, AnErrorShowsItsMessageInEitherOrder) {
  TWatchdog Watchdog(600);
  const QStringList Before = PreviewFiles();
  for (bool AfterFinal : {false, true}) {
    SCOPED_TRACE(AfterFinal);
    Select(0);
    const TSeen S = Press([AfterFinal](TProgressForm*, TEffectPreviewClipRun* R) {
      ASSERT_NE(R, nullptr);
      TTerminateInfo Error;
      Error.TaskIndex = 0;
      Error.Exception = true;
      Error.ExceptionMsg = QStringLiteral("Ошибка кодирования");
      if (AfterFinal) {
        TTerminateInfo Final;
        Final.TaskIndex = -1;
        Final.Finished = true;
        R->EncoderTerminate(Final);
      }
      R->EncoderTerminate(Error);
    });
    EXPECT_TRUE(S.Played.isEmpty());
    ASSERT_EQ(S.Boxes.size(), 1);
    EXPECT_TRUE(S.Boxes[0].contains(QStringLiteral("Ошибка кодирования"))) << S.Boxes[0].toStdString();
    EXPECT_TRUE(W->FConvPreviewVideoException);
  }
  EXPECT_EQ(PreviewFiles(), Before);
}
