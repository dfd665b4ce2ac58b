// The text-to-speech dialog: its pickers (voice, mood, speed and the slider), the counter and the
// names it makes, speaking offline and against a server the test starts on 127.0.0.1, replay,
// playing samples, saving, adding to the project, the stored choices and closing.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "controls/ImageButton.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmVoiceOnline.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Registry.h"
#include "platform/net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\TextSpeechSettings");

struct TRecordingHost : ITextToSpeechHost {
  bool StartPanel = false;
  QStringList Calls;
  bool StartPanelShown() override { return StartPanel; }
  void NewProject() override {
    Calls << QStringLiteral("new project");
    StartPanel = false;
  }
  void AddFiles(const QStringList& FileNames, bool IsAudioRecord) override {
    Calls << QStringLiteral("add %1 %2").arg(FileNames.join(QLatin1Char('|'))).arg(IsAudioRecord ? 1 : 0);
  }
};

QString ToneMp3(double Seconds) {
  return MakeMediaFile(QStringLiteral("tts-tone-%1.mp3").arg(Seconds),
                       {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=440:duration=%1").arg(Seconds), QStringLiteral("-ac"),
                        QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
}

// A message as its box shows it (line breaks as "\n").
QStringList Shown(const QString& Text) { return {QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))}; }

class DlgTextToSpeech : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = MakeTestDir(QStringLiteral("tts"));
    TRegistry::SetFileName(Folder + QStringLiteral("reg.conf"));
    ProgramOptions = TProgramOptions();
    ProgramOptions.FSpeechPath = Folder + QStringLiteral("saved/");
    QDir().mkpath(ProgramOptions.FSpeechPath);
  }
  void TearDown() override {
    D.reset();
    TRegistry::SetFileName(QString());
  }
  void SetServer(const QString& URL) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("Speech"), URL);
  }
  TFormTextToSpeech& Open() {
    D = std::make_unique<TFormTextToSpeech>(nullptr, &Host);
    D->FResultFolder = Folder + QStringLiteral("results/");
    D->FSamplesFolder = Folder + QStringLiteral("samples/");
    D->OnSendEvent = [this](const QString& Event, const QString& Value) { Events << Event + QLatin1Char('=') + Value; };
    D->show();
    return *D;
  }
  // The first voice, its first mood and the default speed, as arrow down in the voice edit chooses them.
  void ChooseFirstVoice() {
    D->EditVoice->setFocus();
    QTest::keyClick(D->EditVoice, Qt::Key_Down);
  }
  // "Озвучить" and the request's end (its completion has run).
  void Speak() {
    const TSpeechThread* Before = D->SpeechThread.get();
    D->ButtonSpeech->OnClick(D->ButtonSpeech);
    if (D->SpeechThread.get() == Before) return;  // a replay: nothing started
    EXPECT_TRUE(D->PanelWait->isVisible());
    EXPECT_FALSE(D->ButtonSpeech->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return D->PanelWait->isHidden(); }));
  }

  TWatchdog Dog;
  QString Folder;
  TRecordingHost Host;
  QStringList Events;
  std::unique_ptr<TFormTextToSpeech> D;
};

}  // namespace

TEST_F(DlgTextToSpeech, SliderPositionsAndPresets) {
  Open();
  const TFormatSettings Saved = FormatSettings();
  const struct {
    int32_t Position;
    const char* Edit;
    int32_t Preset;
    double Factor;
  } Cases[] = {{0, "Медленно", 0, 0.5},
               {60, "Замеделенно (0.8x)", -1, 0.8},
               {120, "Ускоренно (1.1x)", -1, 1.1},
               {140, "Ускоренно", 2, 1.2},
               {133, "Ускоренно (1.17x)", -1, 1.165},
               {300, "Сверхбыстро", 5, 2.0}};
  for (const QChar Separator : {QChar(u'.'), QChar(u',')}) {
    TFormatSettings F = Saved;
    F.DecimalSeparator = Separator;
    SetFormatSettings(F);
    for (const auto& C : Cases) {
      SCOPED_TRACE(C.Position);
      D->PosbarSpeed->SetPosition(C.Position);
      D->PosbarSpeedChangePosMoving();
      EXPECT_EQ(D->EditSpeed->text(), QString::fromUtf8(C.Edit));
      EXPECT_EQ(D->FSpeedItemIndex, C.Preset);
      EXPECT_EQ(D->SpeedFactor(), C.Factor);
    }
  }
  SetFormatSettings(Saved);
  // A preset chosen in the list moves the slider to its place when the drop-down opens again.
  D->PanelSpeedMouseDown();
  D->ListBoxSpeedMouseUp(3);
  EXPECT_EQ(D->EditSpeed->text(), QStringLiteral("Быстро"));
  D->PanelSpeedMouseDown();
  EXPECT_TRUE(D->PanelCaseSpeed->isVisible());
  EXPECT_EQ(D->PosbarSpeed->Position(), 200);
  EXPECT_EQ(D->LabelSpeedValue->text(), QStringLiteral("1.5"));
}

TEST_F(DlgTextToSpeech, ArrowDownChoosesTheFirstVoiceItsFirstMoodAndTheDefaultSpeed) {
  Open();
  EXPECT_EQ(D->EditVoice->text(), QStringLiteral("Выберите голос"));
  EXPECT_EQ(D->EditMood->text(), QStringLiteral("Настроение"));
  EXPECT_EQ(D->EditSpeed->text(), QStringLiteral("Скорость"));
  ChooseFirstVoice();
  EXPECT_EQ(D->FVoiceItemIndex, 0);
  EXPECT_EQ(D->EditVoice->text(), QStringLiteral("Молодая девушка"));
  EXPECT_EQ(D->FMoodItemIndex, 0);
  EXPECT_EQ(D->EditMood->text(), QStringLiteral("Нейтральное"));
  EXPECT_EQ(D->FSpeedItemIndex, 1);
  EXPECT_EQ(D->EditSpeed->text(), QStringLiteral("По умолчанию"));
  EXPECT_EQ(D->FSpeechTrackingStatus, stsTrial);
}

// Choosing a voice keeps the mood index when the voice has it, else its first mood.
TEST_F(DlgTextToSpeech, MoodFallsBackWhenTheVoiceLacksIt) {
  Open();
  const struct {
    int32_t FirstVoice, Mood, SecondVoice, KeptMood;
    const char* Shown;
  } Cases[] = {{1, 2, 2, 0, "Нейтральное"}, {1, 1, 0, 1, "Радостное"}, {1, 2, 5, 0, "Нейтральное"}, {3, 1, 5, 1, "Радостное"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.SecondVoice);
    D->PanelVoicesMouseDown();
    D->ListBoxVoicesMouseUp(C.FirstVoice, false);
    D->PanelMoodMouseDown();
    ASSERT_TRUE(D->PanelCaseMood->isVisible());
    D->ListBoxMoodMouseUp(C.Mood, false);
    D->PanelVoicesMouseDown();
    D->ListBoxVoicesMouseUp(C.SecondVoice, false);
    EXPECT_EQ(D->FMoodItemIndex, C.KeptMood);
    EXPECT_EQ(D->EditMood->text(), QString::fromUtf8(C.Shown));
  }
  // A release off the items leaves no voice chosen.
  D->PanelVoicesMouseDown();
  D->ListBoxVoicesMouseUp(-1, false);
  EXPECT_EQ(D->FVoiceItemIndex, -1);
  EXPECT_EQ(D->EditVoice->text(), QStringLiteral("Выберите голос"));
  EXPECT_EQ(TFormTextToSpeech::MoodTextToId(QStringLiteral("рАДОСТНОЕ")), QStringLiteral("good"));
  EXPECT_EQ(TFormTextToSpeech::MoodTextToId(QStringLiteral("Хорошее")), QString());
  EXPECT_EQ(TFormTextToSpeech::MoodIdToText(QStringLiteral("EVIL")), QStringLiteral("Грустное"));
}

TEST_F(DlgTextToSpeech, CounterNamesAndTheLongTextWarning) {
  Open();
  const struct {
    const char* Text;
    const char* Count;
  } Cases[] = {{"", "0"}, {"  \n \n ", "0"}, {"ab\ncd", "6"}, {" a ", "3"}};
  for (const auto& C : Cases) {
    D->Memo->setPlainText(QString::fromUtf8(C.Text));
    EXPECT_EQ(D->LabelMemoSymbolsCount->text(), QString::fromUtf8(C.Count)) << C.Text;
  }
  TModalScript Script({TModalScript::Ok()});
  D->Memo->setPlainText(QString(5001, QChar(u'я')));
  D->Memo->setPlainText(QString(5002, QChar(u'я')));
  EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechTextTooLong));  // once per opening
  EXPECT_EQ(D->LabelMemoSymbolsCount->text(), QStringLiteral("5002"));

  const QDateTime Time(QDate(2026, 12, 31), QTime(9, 5, 7, 5));
  EXPECT_EQ(TFormTextToSpeech::ResultBaseName(Time), QStringLiteral("SpeechTmp_20261231_09050705"));
  EXPECT_EQ(TFormTextToSpeech::ResultBaseName(Time.addMSecs(118)), QStringLiteral("SpeechTmp_20261231_090507123"));
  const QString Saved = Folder + QStringLiteral("names/");
  QDir().mkpath(Saved);
  EXPECT_EQ(TFormTextToSpeech::SuggestedName(Saved), Saved + QStringLiteral("Новая озвучка.mp3"));
  WriteTestFile(Saved + QStringLiteral("Новая озвучка.mp3"), "x");
  WriteTestFile(Saved + QStringLiteral("Новая озвучка(1).mp3"), "x");
  EXPECT_EQ(TFormTextToSpeech::SuggestedName(Saved), Saved + QStringLiteral("Новая озвучка(2).mp3"));
}

// Play, pause and play again from the start; a missing sample gives the open error and the list
// stays usable.
TEST_F(DlgTextToSpeech, SamplesPlayPauseAndRestart) {
  Open();
  QDir().mkpath(D->FSamplesFolder);
  ASSERT_TRUE(QFile::copy(ToneMp3(3), D->FSamplesFolder + QStringLiteral("alena-neutral.mp3")));
  D->PanelVoicesMouseDown();
  const QString Sample = D->FSamplesFolder + QStringLiteral("alena-neutral.mp3");
  D->ListBoxVoicesMouseUp(0, true);
  EXPECT_EQ(D->BassPlayer->FileName(), Sample);
  EXPECT_EQ(D->BassPlayer->Mode(), bsmPlay);
  EXPECT_TRUE(D->SamplePlaying(QStringLiteral("alena-neutral.mp3")));
  EXPECT_EQ(D->FVoiceItemIndex, -1);  // a play button chooses nothing
  ASSERT_TRUE(WaitFor([&] { return D->BassPlayer->Position() >= 1500; }));
  D->ListBoxVoicesMouseUp(0, true);
  EXPECT_EQ(D->BassPlayer->Mode(), bsmPause);
  const int64_t Paused = D->BassPlayer->Position();
  EXPECT_GE(Paused, 1500);
  D->ListBoxVoicesMouseUp(0, true);
  EXPECT_EQ(D->BassPlayer->Mode(), bsmPlay);
  EXPECT_LT(D->BassPlayer->Position(), 1500);  // from the beginning
  {
    TModalScript Script({TModalScript::Ok()});
    D->ListBoxVoicesMouseUp(1, true);  // "jane - neutral.mp3" is not there
    ASSERT_TRUE(WaitFor([&] { return Script.Seen() == 1; }));
    EXPECT_TRUE(Script.Texts.first().startsWith(QStringLiteral("Ошибка при открытии файла.")));
  }
  D->ListBoxVoicesMouseUp(1, false);
  EXPECT_EQ(D->FVoiceItemIndex, 1);
}

// The main path offline: "Озвучить" without a voice says so and opens the voice list; with a voice
// and a text the offline voice speaks, the result plays at once, and the same request again sends
// nothing and plays the result from the start.
TEST_F(DlgTextToSpeech, OfflineVoiceSpeaksAndReplaysWithoutANewRequest) {
  Open();
  EXPECT_TRUE(D->LabelNoServer->isVisible());
  EXPECT_EQ(D->LabelNoServer->text(), TxtToolsSpeechNoServer);
  {
    TModalScript Script({TModalScript::Ok()});
    D->ButtonSpeech->OnClick(D->ButtonSpeech);
    EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechNoVoice));
  }
  EXPECT_TRUE(D->PanelCaseVoice->isVisible());
  ChooseFirstVoice();
  {
    TModalScript Script({TModalScript::Ok()});
    D->ButtonSpeech->OnClick(D->ButtonSpeech);
    EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechEnterText));
  }
  D->Memo->setPlainText(QStringLiteral("Добрый день.\nЭто озвучка."));
  Speak();
  const QString Result = D->FSpeechFileName;
  ASSERT_TRUE(QFileInfo::exists(Result));
  EXPECT_TRUE(QFileInfo(Result).fileName().startsWith(QStringLiteral("SpeechTmp_")));
  EXPECT_TRUE(TVLMVoiceOnline::IsSoundData(ReadTestFile(Result)));
  EXPECT_TRUE(D->ButtonSoundPlay->isEnabled());
  EXPECT_FALSE(D->ButtonSave->Down());
  EXPECT_EQ(D->BassPlayer->FileName(), Result);
  EXPECT_EQ(D->BassPlayer->Mode(), bsmPlay);
  EXPECT_EQ(D->FSpeechText, QStringLiteral("Добрый день.\r\nЭто озвучка."));
  // The slider at 140 is the preset "1.2": a request with either is the same request.
  D->PosbarSpeed->SetPosition(140);
  D->PosbarSpeedChangePosMoving();
  Speak();
  ASSERT_NE(D->FSpeechFileName, Result);
  EXPECT_FALSE(QFileInfo::exists(Result));  // one result at a time
  const QString Second = D->FSpeechFileName;
  const TSpeechThread* Thread = D->SpeechThread.get();
  D->ListBoxSpeedMouseUp(2);
  EXPECT_EQ(D->FSpeedItemIndex, 2);
  Speak();
  EXPECT_EQ(D->SpeechThread.get(), Thread);
  EXPECT_EQ(D->FSpeechFileName, Second);
  EXPECT_EQ(D->BassPlayer->Mode(), bsmPlay);
  // Closing with the unsaved result asks; "Нет" closes and the temporary file goes.
  TModalScript Script({TModalScript::No()});
  D->ButtonCloseClick();
  EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechFileMayBeLost));
  EXPECT_FALSE(D->isVisible());
  EXPECT_FALSE(QFileInfo::exists(Second));
  EXPECT_EQ(Events, QStringList{QStringLiteral("AddVoiceAI=Trial")});
}

// Against a server: the request goes to base + "voice_api.php", its answer plays, and a replay
// sends nothing. A text with status 200 is the service's error and the previous result stays; a
// result folder that refuses the new file keeps the previous result too.
TEST_F(DlgTextToSpeech, ServerAnswersAndFailuresKeepThePreviousResult) {
  TScopedNoProxy NoProxy;
  THttpTestServer Server;
  const QByteArray Mp3 = ReadTestFile(ToneMp3(1));
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Mp3, {}});
  SetServer(Server.URL());
  Open();
  EXPECT_FALSE(D->LabelNoServer->isVisible());
  ChooseFirstVoice();
  D->Memo->setPlainText(QStringLiteral("Текст"));
  Speak();
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Target, "/voice_api.php");
  EXPECT_EQ(Server.Requests()[0].Part("voice")->Data, "alena");
  const QString Result = D->FSpeechFileName;
  EXPECT_EQ(ReadTestFile(Result), Mp3);
  Speak();
  EXPECT_EQ(Server.Requests().size(), 1u);

  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, "Service temporarily unavailable", {}});
  D->Memo->setPlainText(QStringLiteral("Другой текст"));
  {
    TModalScript Script({TModalScript::Ok()});
    Speak();
    ASSERT_TRUE(WaitFor([&] { return Script.Seen() == 1; }));
    EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechServiceError));
  }
  EXPECT_EQ(D->FSpeechFileName, Result);
  EXPECT_EQ(ReadTestFile(Result), Mp3);
  EXPECT_TRUE(D->ButtonSoundPlay->isEnabled());

  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Mp3 + Mp3, {}});
  D->FResultFolder = QStringLiteral("/proc/tessaro-no-such-folder/");
  {
    TModalScript Script({TModalScript::Ok()});
    Speak();
    ASSERT_TRUE(WaitFor([&] { return Script.Seen() == 1; }));
    EXPECT_TRUE(Script.Texts.first().startsWith(TxtToolsCannotSaveFile)) << Script.Texts.first().toStdString();
  }
  EXPECT_EQ(D->FSpeechFileName, Result);
  EXPECT_EQ(ReadTestFile(Result), Mp3);
}

// Closing while a request runs is refused; the dialog's end cancels the request.
TEST_F(DlgTextToSpeech, ClosingWhileARequestRunsIsRefused) {
  TScopedNoProxy NoProxy;
  THttpTestServer Server;
  Server.SetReply(THttpTestReply{THttpTestAction::Never, 200, "", {}});
  SetServer(Server.URL());
  Open();
  ChooseFirstVoice();
  D->Memo->setPlainText(QStringLiteral("Текст"));
  D->ButtonSpeech->OnClick(D->ButtonSpeech);
  ASSERT_TRUE(Server.WaitForRequests(1));
  ASSERT_TRUE(D->Speaking());
  {
    TModalScript Script({TModalScript::Ok()});
    D->ButtonCloseClick();
    EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechWaitToFinish));
  }
  EXPECT_TRUE(D->isVisible());
  D.reset();  // the destructor cancels the request and joins its worker
}

// Saving copies the result with the after-save window; closing then asks nothing. Adding after
// saving skips the save dialog, makes a new project first while the start panel shows, hands the
// file over as a voice record and keeps the audio folder option.
TEST_F(DlgTextToSpeech, SaveThenAddToTheProject) {
  Open();
  ChooseFirstVoice();
  D->Memo->setPlainText(QStringLiteral("Сохранить и добавить."));
  Speak();
  const QByteArray Bytes = ReadTestFile(D->FSpeechFileName);
  const QString Target = ProgramOptions.FSpeechPath + QStringLiteral("Моя озвучка.mp3");
  int FinalWindows = 0;
  AnswerModalsDuring<QDialog>([&] { D->ButtonSaveClick(); },
                              [&](QDialog* W) {
                                if (auto* Files = qobject_cast<QFileDialog*>(W)) {
                                  Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Target);
                                  static_cast<QDialog*>(Files)->accept();
                                } else if (auto* Final = qobject_cast<TFormFinalSave*>(W)) {
                                  ++FinalWindows;
                                  EXPECT_EQ(Final->FileName, Target);
                                  Final->done(2);
                                } else {
                                  W->done(-99);
                                }
                              });
  EXPECT_EQ(FinalWindows, 1);
  EXPECT_EQ(ReadTestFile(Target), Bytes);
  EXPECT_EQ(D->FSaveFileName, Target);
  EXPECT_EQ(D->FSpeechTrackingStatus, stsSaveFile);
  ProgramOptions.FAudioPath = QStringLiteral("/audio/kept/");
  Host.StartPanel = true;
  const int Windows = ModalWindowsDuring([&] { D->ButtonAddToProjectClick(); });
  EXPECT_EQ(Windows, 0);  // saved before: no save dialog
  EXPECT_EQ(Host.Calls, (QStringList{QStringLiteral("new project"), QStringLiteral("add %1 1").arg(Target)}));
  EXPECT_EQ(ReadTestFile(Target), Bytes);
  EXPECT_EQ(ProgramOptions.FAudioPath, QStringLiteral("/audio/kept/"));
  EXPECT_FALSE(D->isVisible());
  EXPECT_EQ(D->result(), 1);
  EXPECT_TRUE(D->FSpeechFileName.isEmpty());
  EXPECT_EQ(Events, QStringList{QStringLiteral("AddVoiceAI=Added")});
}

// Stored choices come back; values outside their lists count as none; the text is empty at closing.
TEST_F(DlgTextToSpeech, StoredChoicesAndValuesOutOfRange) {
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
    Reg.WriteInteger(QStringLiteral("VoiceItemIndex"), 1);
    Reg.WriteInteger(QStringLiteral("MoodItemIndex"), 2);
    Reg.WriteInteger(QStringLiteral("SpeedItemIndex"), -1);
    Reg.WriteInteger(QStringLiteral("SpeedPosition"), 120);
    Reg.WriteString(QStringLiteral("SpeechText"), QStringLiteral("Первая\r\nвторая"));
  }
  Open();
  EXPECT_EQ(D->EditVoice->text(), QStringLiteral("Диктор новостей"));
  EXPECT_EQ(D->EditMood->text(), QStringLiteral("Грустное"));
  EXPECT_EQ(D->EditSpeed->text(), QStringLiteral("Ускоренно (1.1x)"));
  EXPECT_EQ(D->MemoText(), QStringLiteral("Первая\r\nвторая"));
  EXPECT_EQ(D->LabelMemoSymbolsCount->text(), QStringLiteral("14"));
  D->ButtonCloseClick();
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(Reg.ReadString(QStringLiteral("SpeechText"), QStringLiteral("?")), QString());
    EXPECT_EQ(Reg.ReadInteger(QStringLiteral("SpeedPosition"), 0), 120);
    Reg.WriteInteger(QStringLiteral("VoiceItemIndex"), 9);
    Reg.WriteInteger(QStringLiteral("MoodItemIndex"), 5);
    Reg.WriteInteger(QStringLiteral("SpeedItemIndex"), 7);
    Reg.WriteInteger(QStringLiteral("SpeedPosition"), 5000);
  }
  Open();
  EXPECT_EQ(D->FVoiceItemIndex, -1);
  EXPECT_EQ(D->EditVoice->text(), QStringLiteral("Выберите голос"));
  EXPECT_EQ(D->FMoodItemIndex, -1);
  EXPECT_EQ(D->EditMood->text(), QStringLiteral("Настроение"));
  EXPECT_EQ(D->FSpeedItemIndex, 5);  // the position held to 300: "Сверхбыстро"
  EXPECT_EQ(D->EditSpeed->text(), QStringLiteral("Сверхбыстро"));
}

// A result that can be neither moved nor copied to the chosen file is not added: it stays, playable,
// and the dialog stays open. Closing with Yes saves 30 ms later while the dialog stays.
TEST_F(DlgTextToSpeech, AResultThatCannotBeMovedStaysAndYesSavesLater) {
  Open();
  ChooseFirstVoice();
  D->Memo->setPlainText(QStringLiteral("Не переносится."));
  Speak();
  const QString Result = D->FSpeechFileName;
  D->FSaveFileName = QStringLiteral("/proc/version");  // exists, and nothing can be written over it
  {
    TModalScript Script({TModalScript::Ok()});
    D->ButtonAddToProjectClick();
    ASSERT_EQ(Script.Seen(), 1);
    EXPECT_TRUE(Script.Texts.first().startsWith(TxtToolsCannotSaveFile)) << Script.Texts.first().toStdString();
  }
  EXPECT_TRUE(Host.Calls.isEmpty());
  EXPECT_TRUE(D->isVisible());
  EXPECT_EQ(D->FSpeechFileName, Result);
  EXPECT_TRUE(QFileInfo::exists(Result));
  EXPECT_TRUE(D->ButtonSoundPlay->isEnabled());
  D->ButtonSoundPlayClick();
  EXPECT_EQ(D->BassPlayer->FileName(), Result);
  // Not saved: closing asks; Yes keeps the dialog and opens the save dialog from its timer.
  D->FSaveFileName.clear();
  int SaveDialogs = 0;
  {
    TModalScript Script({TModalScript::Yes()});
    D->ButtonCloseClick();
    EXPECT_EQ(Script.Texts, Shown(TxtToolsSpeechFileMayBeLost));
  }
  EXPECT_TRUE(D->isVisible());
  EXPECT_TRUE(D->TimerSaveFile->isActive());
  AnswerModalsDuring<QFileDialog>([&] { ASSERT_TRUE(WaitFor([&] { return SaveDialogs == 1 && !D->TimerSaveFile->isActive(); })); },
                                  [&](QFileDialog* F) {
                                    ++SaveDialogs;
                                    F->reject();
                                  });
  EXPECT_EQ(SaveDialogs, 1);
  EXPECT_TRUE(D->isVisible());
}
