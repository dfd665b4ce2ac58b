// The cutting tool in the editor, driven as a user drives it: Tools → "Нарезка видео" and the start
// window's card open it; a video chosen in its file dialog, three fragments marked in the time fields,
// saved in the source format and at a format preset through the export dialog; the fragment files
// probed, the tool closed and its usage event sent; a cancelled or a failed save keeps the fragments.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "engine/export/ExportPresets.h"
#include "engine/render/RenderModes.h"
#include "foundation/Localization.h"
#include "program/app/MainProgram.h"
#include "program/window/Main.h"
#include "support/ExportScript.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace main_cutting_tool_test {

// A time typed into a field and the field left, as a user does it.
void Type(TFormCuttingVideo* T, QLineEdit* Edit, const QString& Time) {
  Edit->setFocus();
  Edit->setText(Time);
  Edit->setModified(true);
  if (Edit == T->CutBeginEdit)
    T->CutBeginEditExit();
  else
    T->CutEndEditExit();
}

// The source chosen in the tool's file dialog, and the three fragments: one, one overlapping it,
// one to the end.
void ChooseAndMark(TFormCuttingVideo* T, const QString& Clip) {
  WithModal<QFileDialog, int>(
      [&] {
        T->sBitBtnAddVideoClick();
        return 0;
      },
      [&](QFileDialog* D) {
        ASSERT_TRUE(TypeFileNames(D, {Clip}));
        static_cast<QDialog*>(D)->done(QDialog::Accepted);
      });
  ASSERT_TRUE(T->SourceOpen());
  ASSERT_EQ(T->ActivePage(), TFormCuttingVideo::pageCutting);
  Type(T, T->CutBeginEdit, QStringLiteral("00:00:01.000"));
  Type(T, T->CutEndEdit, QStringLiteral("00:00:02.600"));
  T->ButtonAddCuttingClick();
  Type(T, T->CutBeginEdit, QStringLiteral("00:00:02.000"));
  Type(T, T->CutEndEdit, QStringLiteral("00:00:03.400"));
  T->ButtonAddCuttingClick();
  Type(T, T->CutBeginEdit, QStringLiteral("00:00:04.000"));
  Type(T, T->CutEndEdit, QStringLiteral("00:00:09.000"));  // past the end: the source's end
  ASSERT_EQ(T->CutArray.size(), 3u);
  const std::vector<std::pair<int64_t, int64_t>> Want{{1000, 2600}, {2000, 3400}, {4000, T->FDuration / 1000}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(T->CutArray[i].CutBegin, Want[i].first) << i;
    EXPECT_EQ(T->CutArray[i].CutEnd, Want[i].second) << i;
  }
}

// The tool opened by Tools → "Нарезка видео" and driven by Drive while it shows.
int RunFromTheMenu(TMainForm& W, const std::function<void(TFormCuttingVideo*)>& Drive) {
  return WithModal<TFormCuttingVideo, int>(
      [&] {
        W.MI_CuttingClick(nullptr);
        return 0;
      },
      Drive);
}

// The fragment files of a save: three, each holding picture and sound of its length.
void CheckFragments(const QString& Base, const QString& Ext, const QString& VideoCodec, int32_t Width) {
  const double Lengths[] = {1.6, 1.4, 2.0};
  for (int32_t i = 0; i < 3; ++i) {
    const QString File = Base + QStringLiteral(" 0%1").arg(i + 1) + Ext;
    SCOPED_TRACE(File.toStdString());
    ASSERT_TRUE(QFileInfo::exists(File));
    const QJsonObject P = ProbeMedia(File);
    bool Video = false, Audio = false;
    for (const QJsonValue& V : P.value(QStringLiteral("streams")).toArray()) {
      const QJsonObject S = V.toObject();
      if (S.value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
        Video = true;
        EXPECT_EQ(S.value(QStringLiteral("codec_name")).toString(), VideoCodec);
        EXPECT_EQ(S.value(QStringLiteral("width")).toInt(), Width);
      }
      if (S.value(QStringLiteral("codec_type")).toString() == QLatin1String("audio")) Audio = true;
    }
    EXPECT_TRUE(Video && Audio);
    EXPECT_NEAR(P.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                Lengths[i], 0.1);
  }
}

class MainCuttingTool : public TTrackingServerTest {
protected:
  // The "FnSplitVideo" usage events the tool sent, once the tracking client has handed them on.
  QStringList SplitVideoEvents() {
    TTrackingAPI::FinalSDK();
    return SentUsageEvents(Server, {QStringLiteral("FnSplitVideo")});
  }
};

}  // namespace main_cutting_tool_test

using namespace main_cutting_tool_test;

TEST_F(MainCuttingTool, TheMenuOpensTheToolThatSavesInTheSourceFormat) {
  TWatchdog Watchdog(300);
  const QString Clip = MediaFixture(QStringLiteral("luma6s.mp4"));
  const QString Dir = MakeTestDir(QStringLiteral("cutting-editor"));
  auto W = ShownMainWindow();
  QAction* Item = W->findChild<QAction*>(QStringLiteral("MI_Cutting"));
  ASSERT_NE(Item, nullptr);
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("MI_Cutting")));
  EXPECT_TRUE(Item->isEnabled());
  TExportScript S;
  S.Target = Dir + QStringLiteral("Отпуск-Обрезка #XX.mp4");
  bool Shown = false;
  const int Result = WithModal<TFormCuttingVideo, int>(
      [&] {
        Item->trigger();
        return 0;
      },
      [&](TFormCuttingVideo* T) {
        Shown = true;
        EXPECT_EQ(T->windowTitle(), QStringLiteral("Нарезка видео"));
        EXPECT_FALSE(W->isEnabled());
        EXPECT_TRUE(IsCuttingVideoOpen());
        ChooseAndMark(T, Clip);
        T->ButtonNextClick();
        ASSERT_EQ(T->ActivePage(), TFormCuttingVideo::pageCreate);
        ASSERT_TRUE(T->ButtonSourceFormat->isEnabled());
        S.Run([&] { QTest::mouseClick(T->ButtonSourceFormat, Qt::LeftButton); });
      });
  EXPECT_EQ(Result, 0);
  ASSERT_TRUE(Shown);
  EXPECT_TRUE(S.SawRun);
  EXPECT_EQ(S.EndPage, TFormCreateVideo::pageEndConvert);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  // The tool closed with the save; the window is back.
  EXPECT_EQ(FormCuttingVideo, nullptr);
  EXPECT_FALSE(IsCuttingVideoOpen());
  EXPECT_TRUE(W->isEnabled());
  CheckFragments(Dir + QStringLiteral("Отпуск-Обрезка"), QStringLiteral(".mp4"), QStringLiteral("h264"), 160);
  EXPECT_EQ(SplitVideoEvents(), QStringList{QStringLiteral("FnSplitVideo|SplitOnly|")});
}

TEST_F(MainCuttingTool, AFormatPresetAndACancelledSave) {
  TWatchdog Watchdog(300);
  const QString Clip = MediaFixture(QStringLiteral("luma6s.mkv"));
  const QString Dir = MakeTestDir(QStringLiteral("cutting-editor-preset"));
  auto W = ShownMainWindow();
  // An entry of the formats that writes H.264 into MP4 at its own size.
  const auto ChooseMp4 = [](TFormCreateVideo* D) {
    TFramePagePresets* P = D->FramePagePresets;
    bool Found = false;
    for (int32_t g = 0; !Found && P->DatabasePresets && g < P->DatabasePresets->CountGroups(P->Category); ++g) {
      P->SelectGroup(g);
      const TGroupDevices* G = P->DatabasePresets->GetGroup(P->Category, P->SelectGroupIndex);
      for (int32_t i = 0; G && i < G->CountDevices(); ++i) {
        TDevicePresets* E = G->GetDevice(i);
        const TPreset* Pre = E->GetPreset(E->GetDefaultPreset());
        if (Pre && Pre->OO.FileExt.contains(QStringLiteral("mp4")) && Pre->OO.VideoCodec.contains(QStringLiteral("264"))) {
          P->SelectDevice(i);
          Found = true;
          break;
        }
      }
    }
    ASSERT_TRUE(Found);
    D->SpeedButtonNextClick();
    ASSERT_EQ(D->ActivePage(), TFormCreateVideo::pageQuality);
    D->FrameQuality->EditFrameSize->setText(QStringLiteral("128x96"));
    D->FrameQuality->SetFrameSize(D->FrameQuality->EditFrameSize);
  };
  const int Result = RunFromTheMenu(*W, [&](TFormCuttingVideo* T) {
    ChooseAndMark(T, Clip);
    T->ButtonNextClick();
    // A save cancelled in the export dialog brings the tool back as it was.
    TExportScript Cancel;
    Cancel.Choose = [](TFormCreateVideo* D) { QTimer::singleShot(0, D, [D] { D->SpeedButtonExitClick(); }); };
    Cancel.Run([&] { T->ButtonOtherFormatsClick(); });
    EXPECT_TRUE(T->isVisible());
    EXPECT_EQ(T->ActivePage(), TFormCuttingVideo::pageCreate);
    EXPECT_EQ(T->CutArray.size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("clip 01.mp4")));
    // The save at a format preset.
    TExportScript S;
    S.Target = Dir + QStringLiteral("clip");
    S.Choose = ChooseMp4;
    S.Run([&] { T->ButtonOtherFormatsClick(); });
    EXPECT_TRUE(S.SawRun);
    EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  });
  EXPECT_EQ(Result, 0);
  EXPECT_EQ(FormCuttingVideo, nullptr);
  CheckFragments(Dir + QStringLiteral("clip"), QStringLiteral(".mp4"), QStringLiteral("h264"), 128);
  EXPECT_EQ(SplitVideoEvents(), QStringList{QStringLiteral("FnSplitVideo|Convert|")});
}

// A save that fails brings the tool back as the user left it: a source cut off before 3 s, whose third
// fragment (4 s to the end) has nothing to copy. The save ends with its message and leaves no file;
// the tool shows its three fragments again, the copy in the source format off for this source.
TEST_F(MainCuttingTool, AFailedSaveBringsTheToolBackWithItsFragments) {
  TWatchdog Watchdog(300);
  auto W = ShownMainWindow();
  TExportScript S;
  S.Target = MakeTestDir(QStringLiteral("cutting-editor-failed")) + QStringLiteral("clip.mkv");
  const QString Dir = QFileInfo(S.Target).path();
  const QString Clip = MediaFixture(QStringLiteral("luma6s-cut.mkv"));
  std::vector<std::pair<int64_t, int64_t>> Marked;
  const int Result = RunFromTheMenu(*W, [&](TFormCuttingVideo* T) {
    ChooseAndMark(T, Clip);
    for (const TCutRec& C : T->CutArray) Marked.emplace_back(C.CutBegin, C.CutEnd);
    T->ButtonNextClick();
    ASSERT_TRUE(T->ButtonSourceFormat->isEnabled());
    S.Run([&] { QTest::mouseClick(T->ButtonSourceFormat, Qt::LeftButton); });
    EXPECT_TRUE(T->isVisible());
    EXPECT_EQ(T->ActivePage(), TFormCuttingVideo::pageCreate);
    std::vector<std::pair<int64_t, int64_t>> Kept;
    for (const TCutRec& C : T->CutArray) Kept.emplace_back(C.CutBegin, C.CutEnd);
    EXPECT_EQ(Kept, Marked);
    EXPECT_FALSE(T->ButtonSourceFormat->isEnabled());
    EXPECT_TRUE(T->ButtonOtherFormats->isEnabled());
    EXPECT_FALSE(IsCuttingSourceFormat());
    T->ButtonClose->click();
  });
  EXPECT_EQ(Result, 0);
  // The box shows the message's two lines.
  EXPECT_EQ(S.Messages, QStringList{TxtMessageCannotSaveInSourceFormat + QLatin1Char('\n') +
                                    TxtMessageConversionWillStopAfterSourceFormat});
  EXPECT_TRUE(QDir(Dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(FormCuttingVideo, nullptr);
  EXPECT_FALSE(IsCuttingVideoOpen());
  EXPECT_TRUE(W->isEnabled());
  EXPECT_EQ(SplitVideoEvents(), QStringList{QStringLiteral("FnSplitVideo|Cancel|")});
}

// The start window's card opens the tool with the start panel out of sight; closing it brings the
// start window back and sends "Cancel".
TEST_F(MainCuttingTool, TheStartCardOpensTheTool) {
  TWatchdog Watchdog(300);
  TMainForm* W = ProgramStart({}, true);
  ASSERT_NE(W, nullptr);
  W->resize(1280, 860);
  ASSERT_NE(W->FormStart, nullptr);
  ASSERT_TRUE(W->FormStart->ButtonCutting->isEnabled());
  const QPoint Place = W->sPanelStart->pos();
  bool Shown = false;
  WithModal<TFormCuttingVideo, int>(
      [&] {
        QTest::mouseClick(W->FormStart->ButtonCutting, Qt::LeftButton, Qt::NoModifier,
                          W->FormStart->ButtonCutting->rect().center());
        return 0;
      },
      [&](TFormCuttingVideo* T) {
        Shown = true;
        EXPECT_EQ(W->sPanelStart->y(), -2000);
        T->ButtonClose->click();
      });
  EXPECT_TRUE(Shown);
  EXPECT_EQ(W->sPanelStart->pos(), Place);
  EXPECT_TRUE(W->isEnabled());
  ProgramEnd();
  ProgramClosing = false;
  EXPECT_EQ(SplitVideoEvents(), QStringList{QStringLiteral("FnSplitVideo|Cancel|")});
}
