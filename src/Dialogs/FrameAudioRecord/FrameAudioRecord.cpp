/*
 * Records a voice take and places it on the timeline's record lane where recording began. A start
 * click closes the idle level meter and prepares the recorder, then either runs a countdown or
 * waits for the first sound; both ways lead to StartEncoder, and ButtonStopRecordClick hands the
 * file to ButtonSaveClick. Levels pass through TLevelThread, which posts them to the main thread.
 * The lane mark, cursor, preview and placed track all start from fOldTimePosition, in
 * milliseconds. An empty FRecordFileName means there is no take to add.
 */
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/base/MainThread.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Registry.h"
#include "platform/media/AudioCapture.h"
#include "platform/media/MicMixer.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxView.h"
#include "platform/base/Clock.h"

namespace {

const QString TextStopped = QStringLiteral("Запись с микрофона была остановлена.");
const QString TextMaskMissing = QStringLiteral("File not Found: (..\\Resources\\TimerMask.jpg)");

void LogRecord(const QString& Text) {
  if (AppLog) AppLog->LogW(QStringLiteral("FrameAudioRecord: ") + Text);
}

// Takes microseconds and drops the fraction of a second; negative input shows as zero. 3725000000
// gives "01:02:05", and hours simply grow past 24.
QString HoursText(int64_t Us) {
  const int64_t S = std::max<int64_t>(0, Us / 1000000);
  return QStringLiteral("%1:%2:%3")
      .arg(S / 3600, 2, 10, QLatin1Char('0'))
      .arg(S / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(S % 60, 2, 10, QLatin1Char('0'));
}

// Milliseconds since the first call, not since the system started, so only differences mean
// anything. The value wraps at 2^32, which unsigned subtraction absorbs.
uint32_t TickCount() {
  static QElapsedTimer Clock;
  if (!Clock.isValid()) Clock.start();
  return static_cast<uint32_t>(Clock.elapsed());
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Caption);
  return B;
}

}  // namespace

// ---- Placing a take ----

int32_t PlaceVoiceTake(TTrackList& List, int64_t T0, int64_t L, std::unique_ptr<TMusicTrack> Track) {
  // Puts a take of length L at T0, overwriting what the lane holds between T0 and T0 + L, and
  // returns its index. A track reaching past both ends of the interval is split in two; otherwise
  // the interval is cleared first. T0, L and the track fields used here share one time unit.
  int32_t Index;
  const int32_t First = List.GetTrackIndexToInterval(T0, T0 + L);
  TMusicTrack* Old = First >= 0 ? List.GetTrack(First) : nullptr;
  const int64_t OldStart = Old ? List.GetOffsetTimeTrack(First) : 0;
  if (Old && OldStart < T0 && OldStart + Old->CutEnd - Old->CutBegin > T0 + L) {
    // Split: the part after the take continues the track's sound where the take ends.
    auto Copy = std::make_unique<TMusicTrack>(&List);
    Copy->FileName = Old->FileName;
    Copy->Title = Old->Title;
    Copy->Duration = Old->Duration;
    Copy->FaderIn = Old->FaderIn;
    Copy->FaderOut = Old->FaderOut;
    Copy->VolumeTrack = Old->VolumeTrack;
    Copy->Mute = Old->Mute;
    // The copy skips what was played before the take plus the take's own length. For a track
    // starting at 0 with cuts 500 to 10500, T0 = 3000 and L = 2000, the copy runs from 5500 to
    // 10500 and the old track now ends at 3500: 3000 before the take and 5000 after it, so the
    // later sound keeps its place.
    Copy->CutBegin = Old->CutBegin + (T0 + L - OldStart);
    Copy->CutEnd = Old->CutEnd;
    Copy->SilenceDuration = 0;
    if (Old->VolumeMapControl && Copy->VolumeMapControl) Copy->VolumeMapControl->Assign(Old->VolumeMapControl.get());
    if (Old->WavePaintData && Copy->WavePaintData && !Old->WavePaintData->FileName.isEmpty())
      Copy->WavePaintData->Assign(Old->WavePaintData.get());
    // Shortened only after the copy has taken the old CutEnd, which is the end of the second part.
    Old->CutEnd = Old->CutBegin + (T0 - OldStart);
    List.InsertTrack(First + 1, std::move(Copy), true);
    // The take goes in at the copy's index and pushes the copy one place on, between the two
    // halves.
    Index = First + 1;
  } else {
    // The following track's start is read before the deletion, because afterwards the same index
    // may stand for another track.
    Index = List.GetLastIndex(T0) + 1;
    const bool Noted = Index < List.Count();
    const int64_t NotedStart = Noted ? List.GetOffsetTimeTrack(Index) : 0;
    List.DeleteTracksToInterval(T0, T0 + L);
    // If that track began before T0, the index taken earlier may no longer fit the list, so it is
    // looked up again.
    if (Noted && NotedStart < T0) Index = List.GetLastIndex(T0) + 1;
  }
  // A first track carries the whole lead-in as its own silence. Any other starts with none, so
  // that its offset can be measured once it is in the list.
  Track->SilenceDuration = Index == 0 ? T0 : 0;
  List.InsertTrack(Index, std::move(Track), true);
  // With zero silence the offset is where the take would begin right after its neighbour; what
  // remains up to T0 becomes its silence. An offset of 4000 and T0 = 6000 give 2000.
  if (Index > 0)
    if (TMusicTrack* Placed = List.GetTrack(Index))
      Placed->SilenceDuration = std::max<int64_t>(0, T0 - List.GetOffsetTimeTrack(Index));
  return Index;
}

QString TakeFileName(const QString& Folder, const QString& Ext, const QString& DateTimeText) {
  QString Stamp = DateTimeText;
  Stamp.remove(QLatin1Char(':')).remove(QLatin1Char('.')).remove(QLatin1Char('/'));
  Stamp.replace(QLatin1Char(' '), QLatin1Char('_'));
  QString Dir = Folder;
  if (!Dir.isEmpty() && !Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  const QString Name = Dir + QStringLiteral("Запись ") + Stamp + Ext;
  if (!QFileInfo::exists(Name)) return Name;
  return GetUniqueFileName(Dir, QStringLiteral("Запись"), Ext, QStringLiteral("_"));
}

// ---- The level thread ----

int32_t LevelBarValue(int32_t Left, int32_t Right) {
  // The louder channel decides, as a percentage of the 16-bit full scale: 16384 on either side
  // gives 50, and 32767 rounds to 100.
  return static_cast<int32_t>(std::nearbyint(std::max(Left, Right) * 100.0 / 32768.0));
}

TLevelThread::TLevelThread(QWidget* Frame, std::function<void(int32_t)> SetBar)
    : FFrame(Frame), FSetBar(std::move(SetBar)) {
  // Started in the body, after the members have been initialised, because Execute uses the lock
  // and the event at once.
  FThread = std::thread([this] { Execute(); });
}

TLevelThread::~TLevelThread() { Terminate(); }

// Keeps the newest pair only: levels that come faster than the thread wakes overwrite each other
// and no queue builds up. Blocks of another generation are dropped, so a late one from a closed
// capture does not move the bar.
void TLevelThread::Update(int32_t Left, int32_t Right, uint64_t Generation) {
  {
    std::lock_guard Lock(FLock);
    if (Generation != FGeneration) return;
    FLeft = Left;
    FRight = Right;
    FSignalled = true;
  }
  FEvent.notify_one();
}

// Has to be called before the capture opens, with the generation it is going to have, or its first
// blocks are refused by Update.
void TLevelThread::SetGeneration(uint64_t Generation) {
  std::lock_guard Lock(FLock);
  FGeneration = Generation;
}

// May be called again: the destructor does so after the frame's own call, and joinable() is then
// false. It waits for the thread, so it must not run on that thread.
void TLevelThread::Terminate() {
  {
    std::lock_guard Lock(FLock);
    FTerminated = true;
  }
  FEvent.notify_one();
  if (FThread.joinable()) FThread.join();
}

void TLevelThread::Execute() {
  std::unique_lock Lock(FLock);
  for (;;) {
    // The predicate covers spurious wake-ups and a signal that came before the wait began.
    FEvent.wait(Lock, [this] { return FSignalled || FTerminated; });
    if (FTerminated) return;
    FSignalled = false;
    const int32_t Value = LevelBarValue(FLeft, FRight);
    // Unlocked while posting, so that Update on the capture's side is not held up by the main
    // thread's queue.
    Lock.unlock();
    // The bar is set on the frame's thread, and only while the frame is there.
    PostToMainThread(&FReceiver, [this, Value] {
      if (FFrame) FSetBar(Value);
    });
    Lock.lock();
  }
}

// ---- The frame ----

TFrameAudioRecord::TFrameAudioRecord(IAudioRecordHost* Host, QWidget* Owner)
    : QWidget(Owner), FHost(Host), FRecorder(std::make_unique<TMicrophoneRecorder>(FWavePauseFlag)) {
  setObjectName(QStringLiteral("FrameAudioRecord"));
  if (ResourcesFolder.isEmpty()) ResourcesFolder = AppPath + QStringLiteral("Resources/");
  // The controls come first: the callbacks set below, the stored settings and the button states
  // all work on them.
  BuildControls();
  FRecorder->OnProgress = [this](int64_t Duration) { Progress(Duration); };
  FRecorder->OnFinished = [this](bool Ok, const QString& Error) { Finished(Ok, Error); };
  // The level thread, meter and mixer have to exist before LoadRecordParams, since restoring a
  // stored mode or rate can fire the combo boxes' signals and restart the meter, which uses all
  // three.
  FLevelThread = std::make_unique<TLevelThread>(this, [this](int32_t Value) { SetMeterBar(Value); });
  // A take's own capture feeds the meter while it runs.
  FRecorder->OnLevels = [this](int32_t Left, int32_t Right, uint64_t Generation) {
    FLevelThread->Update(Left, Right, Generation);
  };
  FRecorder->OnSound = [this] { MicrophoneHeard(); };
  FRecorder->OnSilent = [this](const QString& Why) { RefuseSilentTake(Why); };
  FMeter = std::make_unique<TAudioCapture>(FMeterPause);
  FMeter->SetMeterOnly(true);
  FMeter->OnBlock = [this](int32_t Left, int32_t Right, uint64_t Generation) {
    FLevelThread->Update(Left, Right, Generation);
  };
  FMixer = std::make_unique<TMicMixer>(this);
  FMixer->OnChange = [this](bool Mute, uint16_t Volume) { MixerChanged(Mute, Volume); };
  FMixer->OnLost = [this] { MixerLost(); };

  FWavePauseFlag = 0;
  LoadRecordParams();
  FRecordFileName.clear();
  FDefaultFileName = QStringLiteral("Запись");
  EditPath->setText(FHost ? FHost->RecordsFolder() : QString());
  TRegistry Reg;
  if (Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), false) &&
      Reg.ValueExists(QStringLiteral("PanelHintAudioRecord")))
    PanelHintAudioRecordShort->setVisible(Reg.ReadBool(QStringLiteral("PanelHintAudioRecord"), true));
  UpdateRecordButtons();
  // Last, because it reads the rate and mode that the stored settings have just put into the
  // boxes.
  OpenMicMonitor();
}

TFrameAudioRecord::~TFrameAudioRecord() {
  // Runs while the controls still hold the choices; the recorder is shut down afterwards.
  SaveRecordParams();
  TimerAnimation->SetEnabled(false);
  StopCounter();
  // Cleared before StopAndWait, so that ending a running take no longer updates the label and
  // buttons of a frame being destroyed.
  FRecorder->OnProgress = nullptr;
  FRecorder->OnFinished = nullptr;
  if (FRecorder->Working()) FRecorder->StopAndWait();
  FRecorder->Cancel();
  CloseMicMonitor();
  // No block reaches the level thread any more: it can end.
  FLevelThread->Terminate();
  FRecorder->Capture().OnBlock = nullptr;
  FMixer.reset();
}

// Creates the controls, gives the boxes their defaults and connects the signals, in that order:
// the meter, mixer and level thread do not exist yet, and a handler fired by a default would reach
// for them.
void TFrameAudioRecord::BuildControls() {
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  PanelFrameAudioRecord = new QWidget(this);
  PanelFrameAudioRecord->setObjectName(QStringLiteral("PanelFrameAudioRecord"));
  Outer->addWidget(PanelFrameAudioRecord);
  auto* Box = new QVBoxLayout(PanelFrameAudioRecord);
  Box->setContentsMargins(8, 8, 8, 8);
  Box->setSpacing(10);

  PanelHintAudioRecordShort = new QWidget(PanelFrameAudioRecord);
  PanelHintAudioRecordShort->setObjectName(QStringLiteral("PanelHintAudioRecordShort"));
  auto* HintBox = new QHBoxLayout(PanelHintAudioRecordShort);
  HintBox->setContentsMargins(10, 6, 6, 6);
  LabelHintSounds = new QLabel(QStringLiteral("Используется микрофон по умолчанию"), PanelHintAudioRecordShort);
  LabelHintSounds->setObjectName(QStringLiteral("LabelHintSounds"));
  ButtonCloseHintSounds = MakeButton(PanelHintAudioRecordShort, "ButtonCloseHintSounds", QStringLiteral("×"));
  ButtonCloseHintSounds->setToolTip(QStringLiteral("Закрыть подсказку"));
  ButtonCloseHintSounds->setFixedSize(24, 24);
  ButtonCloseHintSounds->setStyleSheet(QStringLiteral("padding: 0;"));
  HintBox->addWidget(LabelHintSounds, 1);
  HintBox->addWidget(ButtonCloseHintSounds);
  Box->addWidget(PanelHintAudioRecordShort);

  PanelRecordMain = new QWidget(PanelFrameAudioRecord);
  PanelRecordMain->setObjectName(QStringLiteral("PanelRecordMain"));
  auto* Main = new QHBoxLayout(PanelRecordMain);
  Main->setContentsMargins(0, 0, 0, 0);
  auto* Centre = new QVBoxLayout;
  LabelTime = new QLabel(QStringLiteral("0:00:00"), PanelRecordMain);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  LabelTime->setAlignment(Qt::AlignCenter);
  ButtonStartRecord = MakeButton(PanelRecordMain, "ButtonStartRecord", QStringLiteral("Записать"));
  ButtonStopRecord = MakeButton(PanelRecordMain, "ButtonStopRecord", QStringLiteral("Остановить"));
  ButtonPauseRecord = MakeButton(PanelRecordMain, "ButtonPauseRecord", QStringLiteral("Пауза"));
  ButtonPlayRecord = MakeButton(PanelRecordMain, "ButtonPlayRecord", QStringLiteral("Прослушать"));
  ButtonRestartRecord = MakeButton(PanelRecordMain, "ButtonRestartRecord", QStringLiteral("Записать заново"));
  for (QPushButton* B : {ButtonPauseRecord, ButtonPlayRecord, ButtonRestartRecord}) B->hide();
  Centre->addWidget(LabelTime);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  for (QPushButton* B : {ButtonStartRecord, ButtonStopRecord, ButtonPauseRecord, ButtonPlayRecord, ButtonRestartRecord})
    Row->addWidget(B);
  Row->addStretch(1);
  Centre->addLayout(Row);
  Main->addLayout(Centre, 1);
  auto* Mic = new QVBoxLayout;
  ButtonMute = MakeButton(PanelRecordMain, "ButtonMute", QString());
  ButtonMute->setFixedSize(30, 30);
  ButtonMute->setStyleSheet(QStringLiteral("padding: 0;"));
  ButtonMute->setIconSize(QSize(18, 18));
  PBMicVolume = new QProgressBar(PanelRecordMain);
  PBMicVolume->setObjectName(QStringLiteral("PBMicVolume"));
  PBMicVolume->setOrientation(Qt::Vertical);
  PBMicVolume->setRange(0, 100);
  PBMicVolume->setValue(0);
  PBMicVolume->setTextVisible(false);
  PBMicVolume->setFixedWidth(8);
  TrackBarMicVolume = new QSlider(Qt::Vertical, PanelRecordMain);
  TrackBarMicVolume->setObjectName(QStringLiteral("TrackBarMicVolume"));
  TrackBarMicVolume->setRange(0, 65535);
  // The top means full volume: the position is 65535 minus the volume.
  TrackBarMicVolume->setInvertedAppearance(true);
  TrackBarMicVolume->setValue(30000);
  auto* Bars = new QHBoxLayout;
  Bars->addWidget(PBMicVolume);
  Bars->addWidget(TrackBarMicVolume);
  Mic->addLayout(Bars, 1);
  Mic->addWidget(ButtonMute, 0, Qt::AlignHCenter);
  Main->addLayout(Mic);
  PanelRecordMain->setMinimumHeight(150);
  Box->addWidget(PanelRecordMain);

  auto* Info = new QHBoxLayout;
  LabelCodecInfo = new QLabel(QStringLiteral("MP3 (Mono), 44100 Hz, 128 KBit"), PanelFrameAudioRecord);
  LabelCodecInfo->setObjectName(QStringLiteral("LabelCodecInfo"));
  LabelCodecInfo->setCursor(Qt::PointingHandCursor);
  // A label has no click signal, so eventFilter handles its clicks and hover; the same goes for
  // the arrow and the path field.
  LabelCodecInfo->installEventFilter(this);
  ImageViewCheckParam = new QLabel(PanelFrameAudioRecord);
  ImageViewCheckParam->setObjectName(QStringLiteral("ImageViewCheckParam"));
  ImageViewCheckParam->setCursor(Qt::PointingHandCursor);
  ImageViewCheckParam->installEventFilter(this);
  CheckBoxPlay = new QCheckBox(QStringLiteral("Проигрывать видео во время записи"), PanelFrameAudioRecord);
  CheckBoxPlay->setObjectName(QStringLiteral("CheckBoxPlay"));
  CheckBoxPlay->setChecked(true);
  Info->addWidget(LabelCodecInfo);
  Info->addWidget(ImageViewCheckParam);
  Info->addStretch(1);
  Info->addWidget(CheckBoxPlay);
  Box->addLayout(Info);

  PanelBlockParams = new QWidget(PanelFrameAudioRecord);
  PanelBlockParams->setObjectName(QStringLiteral("PanelBlockParams"));
  MakeRecordChoiceBoxes(PanelBlockParams, 5, ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate);
  LabelPath = new QLabel(QStringLiteral("Папка для сохранения записей:"), PanelBlockParams);
  EditPath = new QLineEdit(PanelBlockParams);
  EditPath->setObjectName(QStringLiteral("EditPath"));
  EditPath->setReadOnly(true);
  EditPath->installEventFilter(this);
  ButtonSelectPath = MakeButton(PanelBlockParams, "ButtonSelectPath", QStringLiteral("Обзор..."));
  auto* Params = new QVBoxLayout(PanelBlockParams);
  Params->setContentsMargins(0, 0, 0, 0);
  auto* Combos = new QHBoxLayout;
  Combos->setSpacing(6);
  for (QComboBox* C : {ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate}) Combos->addWidget(C, 1);
  Params->addLayout(Combos);
  Params->addWidget(LabelPath);
  auto* PathRow = new QHBoxLayout;
  PathRow->addWidget(EditPath, 1);
  PathRow->addWidget(ButtonSelectPath);
  Params->addLayout(PathRow);
  PanelBlockParams->hide();
  Box->addWidget(PanelBlockParams);

  PanelAddProject = new QWidget(PanelFrameAudioRecord);
  PanelAddProject->setObjectName(QStringLiteral("PanelAddProject"));
  auto* AddBox = new QHBoxLayout(PanelAddProject);
  ButtonSave = MakeButton(PanelAddProject, "ButtonSave", QStringLiteral("Добавить в проект"));
  ButtonDelRec = MakeButton(PanelAddProject, "ButtonDelRec", QStringLiteral("Удалить запись"));
  AddBox->addWidget(ButtonSave);
  AddBox->addWidget(ButtonDelRec);
  PanelAddProject->hide();
  Box->addWidget(PanelAddProject);
  Box->addStretch(1);

  // Defaults for when nothing is stored; LoadRecordParams may replace them.
  ComboBoxCodec->setCurrentIndex(1);
  ComboBoxMode->setCurrentIndex(1);
  ComboBoxSample->setCurrentIndex(1);
  ComboBoxBitrate->setCurrentIndex(6);

  connect(ButtonStartRecord, &QPushButton::clicked, this, [this] { ButtonStartRecordClick(); });
  connect(ButtonStopRecord, &QPushButton::clicked, this, [this] { ButtonStopRecordClick(ButtonStopRecord); });
  connect(ButtonPauseRecord, &QPushButton::clicked, this, [this] { ButtonPauseRecordClick(ButtonPauseRecord); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonMute, &QPushButton::clicked, this, [this] { ButtonMuteClick(); });
  connect(ButtonSelectPath, &QPushButton::clicked, this, [this] { SelectPath(); });
  connect(TrackBarMicVolume, &QSlider::valueChanged, this, [this] { TrackBarMicVolumeChange(); });
  connect(ButtonCloseHintSounds, &QPushButton::clicked, this, [this] {
    PanelHintAudioRecordShort->hide();
    TRegistry Reg;
    if (Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true))
      Reg.WriteBool(QStringLiteral("PanelHintAudioRecord"), false);
  });
  connect(CheckBoxPlay, &QCheckBox::toggled, this, [this] { UpdateRecordButtons(); });
  for (QComboBox* C : {ComboBoxCodec, ComboBoxBitrate})
    connect(C, &QComboBox::currentIndexChanged, this, [this] { UpdateCodecInfo(); });
  // Only these two affect the open capture, as OpenMicMonitor takes channels and rate from them.
  // During a take the meter stays closed, because the recorder has the microphone.
  for (QComboBox* C : {ComboBoxMode, ComboBoxSample})
    connect(C, &QComboBox::currentIndexChanged, this, [this] {
      UpdateCodecInfo();
      if (!Working()) RestartMicMonitor();
    });

  // The timers are children of the frame, and Handler is moved into the callback, which therefore
  // owns it.
  auto Timer = [this](int32_t Interval, std::function<void()> Handler) {
    auto* T = new TTimer(this);
    T->SetInterval(Interval);
    T->OnTimer = [Handler = std::move(Handler)](TObject*) { Handler(); };
    return T;
  };
  // Polls for changes that reach the frame without a signal, such as clips coming or going or the
  // take's file vanishing. It passes itself as sender so that UpdateRecordButtons leaves the
  // format summary alone.
  TimerForBassPlayer = Timer(500, [this] { UpdateRecordButtons(TimerForBassPlayer); });
  TimerAnimation = Timer(30, [this] { TimerAnimationTimer(); });
  TimerCounterEnd = Timer(50, [this] { TimerCounterEndTimer(); });
  TimerBreakRecord = Timer(50, [this] { TimerBreakRecordTimer(); });
  TimerForBassPlayer->SetEnabled(true);
}

TMicRecordChoice TFrameAudioRecord::Choice() const {
  TMicRecordChoice C;
  C.Format = ComboBoxCodec->currentIndex();
  C.Mode = ComboBoxMode->currentIndex();
  C.RateText = ComboBoxSample->currentText();
  C.BitRateText = ComboBoxBitrate->currentText();
  // These are the same formats for which UpdateCodecInfo enables the bit rate box; the two lists
  // have to change together.
  C.BitRateEnabled = C.Format == 1 || C.Format == 3 || C.Format == 4;
  return C;
}

bool TFrameAudioRecord::Working() const { return FRecorder->Working(); }

// False without a host or timeline, so a true result also tells callers that FHost can be used.
bool TFrameAudioRecord::ProjectHasClips() const {
  TTimeLineEx* TL = FHost ? FHost->RecordTimeLine() : nullptr;
  return TL && TL->FrameList().Count() > 0;
}

// ---- Settings: "FrameAudioParams" = format, mode, rate, bit rate, block shown ("-1" or "0") ----

void TFrameAudioRecord::LoadRecordParams() {
  // Settings are a convenience: if the key does not open or reading throws, the boxes keep what
  // they have and the frame still opens.
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    // isVisibleTo(this) tells whether the block would show along with the frame. Plain isVisible()
    // is false while the frame itself is hidden, as it is during construction.
    bool Shown = PanelBlockParams->isVisibleTo(this);
    ReadRecordChoices(Reg.ReadString(QStringLiteral("FrameAudioParams")), ComboBoxCodec, ComboBoxMode, ComboBoxSample,
                      ComboBoxBitrate, Shown);
    PanelBlockParams->setVisible(Shown);
    CheckBoxPlay->setChecked(Reg.ValueExists(QStringLiteral("FrameAudioProjectPlay"))
                                 ? Reg.ReadBool(QStringLiteral("FrameAudioProjectPlay"), true)
                                 : true);
    fCheckBoxPlayChecked = CheckBoxPlay->isChecked();
  } catch (...) {
  }
  UpdateCodecInfo();
}

// Called from the destructor, where an escaping exception would end the program, so everything is
// caught.
void TFrameAudioRecord::SaveRecordParams() {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    Reg.WriteString(QStringLiteral("FrameAudioParams"),
                    RecordChoicesText(ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate,
                                      PanelBlockParams->isVisibleTo(this)));
    // Only the checked state is kept.
    if (CheckBoxPlay->isChecked()) Reg.WriteBool(QStringLiteral("FrameAudioProjectPlay"), true);
  } catch (...) {
  }
}

// ---- Buttons and the format summary ----

void TFrameAudioRecord::UpdateRecordButtons(QObject* Sender) {
  // Derives the buttons from the recorder, the start flags, the take's file and the project, and
  // can be called at any time.
  const bool Busy = FRecorder->Working() || Starting();
  ButtonSave->setEnabled(!FRecordFileName.isEmpty() && QFileInfo::exists(FRecordFileName) && !Busy);
  ButtonDelRec->setEnabled(ButtonSave->isEnabled());
  ButtonSelectPath->setEnabled(!Busy);
  EditPath->setEnabled(!Busy);
  const bool Clips = ProjectHasClips();
  // The box is forced off while the project has no clips, and the user's choice is put by. If it
  // was checked, removing the last clip clears it and adding one checks it again. fCheckBoxPlayTag
  // is 1 while it is forced, so the stored choice is not overwritten on the next poll; the signal
  // blocker keeps toggled from calling back into this method.
  if (!Clips && fCheckBoxPlayTag == 0) {
    fCheckBoxPlayChecked = CheckBoxPlay->isChecked();
    const QSignalBlocker Block(CheckBoxPlay);
    CheckBoxPlay->setChecked(false);
    fCheckBoxPlayTag = 1;
  } else if (Clips && fCheckBoxPlayTag == 1) {
    const QSignalBlocker Block(CheckBoxPlay);
    CheckBoxPlay->setChecked(fCheckBoxPlayChecked);
    fCheckBoxPlayTag = 0;
  }
  CheckBoxPlay->setEnabled(ButtonSelectPath->isEnabled() && Clips);
  // Includes the start click's own flag, so the stop button already replaces the start button
  // while the recorder is being prepared.
  const bool Stop = FRecorder->Working() || fButtonStartRecordTag == 1 || Starting();
  ButtonStopRecord->setVisible(Stop);
  ButtonStartRecord->setVisible(!Stop);
  ButtonStartRecord->setEnabled(!Stop);
  ButtonPauseRecord->setText(FWavePauseFlag.load() == 0 ? QStringLiteral("Пауза") : QStringLiteral("Возобновить"));
  LabelTime->setProperty("recording", Stop);
  LabelTime->setStyleSheet(Stop ? QStringLiteral("color: #F2F4F8; font-size: 28pt;")
                                : QStringLiteral("color: #C5C5C5; font-size: 28pt;"));
  // Calls that do not come from the poll also refresh the format boxes and summary.
  if (Sender != TimerForBassPlayer) UpdateCodecInfo();
}

void TFrameAudioRecord::UpdateCodecInfo() {
  // While a take or the countdown runs, the boxes are locked and the summary keeps the text of the
  // format in use.
  const bool Busy = FRecorder->Working() || fCounterTag == 1;
  const int32_t Format = ComboBoxCodec->currentIndex();
  const bool Rate = Format == 1 || Format == 3 || Format == 4;
  for (QComboBox* C : {ComboBoxCodec, ComboBoxMode, ComboBoxSample}) C->setEnabled(!Busy);
  ComboBoxBitrate->setEnabled(!Busy && Rate);
  if (!Busy) {
    QString Text = ComboBoxCodec->currentText() + QStringLiteral(" (") + ComboBoxMode->currentText() +
                   QStringLiteral("), ") + ComboBoxSample->currentText();
    if (Rate) Text += QStringLiteral(", ") + ComboBoxBitrate->currentText();
    // Set only when it differs, which spares the label needless updates.
    if (Text != LabelCodecInfo->text()) LabelCodecInfo->setText(Text);
  }
  ImageViewCheckParam->setText(PanelBlockParams->isVisibleTo(this) ? QStringLiteral("▴") : QStringLiteral("▾"));
}

void TFrameAudioRecord::ToggleCodecBlock() {
  PanelBlockParams->setVisible(!PanelBlockParams->isVisibleTo(this));
  UpdateCodecInfo();
}

// A left release on the summary or the arrow folds the settings block and goes no further. Enter
// and leave only recolour the text and pass on to the base class. The read-only path field opens
// the folder dialog, unless a take has disabled it.
bool TFrameAudioRecord::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LabelCodecInfo || Watched == ImageViewCheckParam) {
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      ToggleCodecBlock();
      return true;
    }
    if (Event->type() == QEvent::Enter) LabelCodecInfo->setStyleSheet(QStringLiteral("color: #8ECEF3;"));
    if (Event->type() == QEvent::Leave) LabelCodecInfo->setStyleSheet(QStringLiteral("color: #2791C4;"));
  }
  if (Watched == EditPath && Event->type() == QEvent::MouseButtonRelease && EditPath->isEnabled()) {
    SelectPath();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFrameAudioRecord::SelectPath() {
  EditPath->setCursorPosition(0);
  const QString Folder = BrowseForFolder(TSelectDirExtOpts(), EditPath->text());
  // An empty answer means nothing was chosen; like a folder that does not exist, it leaves the
  // current path unchanged.
  if (Folder.isEmpty() || !QDir(Folder).exists()) return;
  EditPath->setText(Folder);
  if (FHost) FHost->SetRecordsFolder(Folder);
}

// ---- Starting, the countdown's end and the cursor ----

void TFrameAudioRecord::ButtonStartRecordClick() {
  // A second click while a take runs or is being prepared does nothing.
  if (Working() || Starting()) return;
  fButtonStartRecordTag = 1;
  fDeviceLost = false;
  TTimeLineEx* TL = FHost ? FHost->RecordTimeLine() : nullptr;
  if (TL) TL->DeselectTracks();
  TOldOutputOptions Options;
  // Filled before the name is made, because the file extension comes from the chosen format.
  FillOutputOptions(Choice(), Options);
  const QString Folder = FHost ? FHost->RecordsFolder() : QString();
  FDefaultFileName = TakeFileName(Folder, Options.FileExt,
                                  QLocale().toString(ClockDateTime(), QLocale::ShortFormat));
  DisableSelectInterval();
  ButtonStartRecord->setEnabled(false);
  // The take's capture replaces the meter's: one capture of the microphone at a time.
  CloseMicMonitor();
  // Set before Prepare, so that the new capture's first levels already match.
  FLevelThread->SetGeneration(FRecorder->Capture().Generation() + 1);
  const TMicStart Started = FRecorder->Prepare(Options, FDefaultFileName);
  // On failure the start flag is cleared first, so that the buttons return to idle, and the meter
  // gets the microphone back. FRecordFileName is still untouched here.
  if (Started != TMicStart::Ok) {
    fButtonStartRecordTag = 0;
    ShowMessageBox(Started == TMicStart::NoMicrophone ? TMicrophoneRecorder::TextNoMicrophone
                                                      : TMicrophoneRecorder::TextNotWritable,
                   MB_OK | (Started == TMicStart::NoMicrophone ? MB_ICONINFORMATION : MB_ICONQUESTION));
    OpenMicMonitor();
    UpdateRecordButtons();
    return;
  }
  FRecordFileName = FDefaultFileName;
  TPlayers* Players = FHost->RecordPlayers();
  // A running preview is stopped before the position is read, so the take's start does not move on
  // afterwards.
  if (Players && Players->Playing()) FHost->RecordButtonPlayClick(this);
  // This is the take's place on the timeline until it is added, even though the cursor moves on
  // during recording.
  fOldTimePosition = TL ? TL->TimePosition() : 0;
  fPrjPlayed = false;
  if (ProjectHasClips() && CheckBoxPlay->isChecked()) {
    // The microphone has the countdown to send its first sound.
    fPrjPlayed = true;
    StartCounter();
  } else {
    // The take starts with the microphone's first sound (the capture is open, paused, meanwhile).
    FRecorder->WaitForSound();
  }
  // Called once with the start flag set and once without; after the second call the stop button
  // remains only if the recorder or the countdown holds it.
  UpdateRecordButtons();
  fButtonStartRecordTag = 0;
  UpdateRecordButtons();
}

// Both ways of starting end here. The result fields are reset before Start, so that Finished can
// only report on this take, and the clock for the cursor is read after it.
void TFrameAudioRecord::StartEncoder() {
  MarkLane();
  FTakeOk = true;
  FTakeError.clear();
  FRecorder->Start();
  fSTime = TickCount();
  TimerAnimation->SetEnabled(true);
}

void TFrameAudioRecord::MarkLane() {
  TTimeLineEx* TL = FHost ? FHost->RecordTimeLine() : nullptr;
  if (!TL || !TL->TimeLineBlock || !TL->TimeLineBlock->LayerRecords) return;
  TSelectInterval I;
  I.isSelect = true;
  I.isRecWorking = true;
  // Begins as an empty interval at the take's start; isRecWorking marks it as belonging to a
  // running recording.
  I.TimeBgn = I.TimeEnd = fOldTimePosition;
  I.PenColor = 0xFF78C7EF;
  I.BrushColor = 0x5578C7EF;
  TTimeLineLayerTracks& Lane = *TL->TimeLineBlock->LayerRecords;
  Lane.SetSelectInterval(I);
  // When the lane's lower edge comes closer than 12 pixels to the timeline's bottom, or lies below
  // it, the view scrolls fully down. In a view 350 high, a lane from 300 to 340 scrolls, because
  // 340 > 338.
  if (Lane.Top + Lane.Height() > TL->height() - 12 && TL->VertScrollBar) {
    TL->VertScrollBar->SetPosition(TL->VertScrollBar->Max());
    TL->Repaint();
  }
  TL->InvalidateComponent();
}

void TFrameAudioRecord::DisableSelectInterval() {
  TTimeLineEx* TL = FHost ? FHost->RecordTimeLine() : nullptr;
  if (!TL || !TL->TimeLineBlock || !TL->TimeLineBlock->LayerRecords) return;
  // Works on a copy of the present interval and clears just the two flags, so its times and
  // colours are kept.
  TSelectInterval I = TL->TimeLineBlock->LayerRecords->SelectInterval();
  I.isSelect = false;
  I.isRecWorking = false;
  TL->TimeLineBlock->LayerRecords->SetSelectInterval(I);
  TL->InvalidateComponent();
}

// The way in without a countdown: WaitForSound was called, and the recorder now reports the first
// sound.
void TFrameAudioRecord::MicrophoneHeard() {
  StartEncoder();
  UpdateRecordButtons();
}

// Clears the name so that nothing can be added, and puts the frame back to idle before the message
// box, which blocks until it is answered. The meter opens after Cancel, once the recorder has let
// the take go.
void TFrameAudioRecord::RefuseSilentTake(const QString& Why) {
  FRecorder->Cancel();
  FRecordFileName.clear();
  DisableSelectInterval();
  UpdateRecordButtons();
  ShowMessageBox(Why, MB_OK | MB_ICONINFORMATION);
  OpenMicMonitor();
  UpdateRecordButtons();
}

void TFrameAudioRecord::TimerCounterEndTimer() {
  // Turned off at once, so it runs once per countdown.
  TimerCounterEnd->SetEnabled(false);
  StopCounter();
  fCounterTag = 0;
  if (const TMicHeard Heard = FRecorder->Heard(); Heard != TMicHeard::Sound) {
    // Nothing (or only silence) came from the microphone during the countdown.
    LogRecord(QStringLiteral("the microphone was not heard during the countdown; no take"));
    RefuseSilentTake(TMicrophoneRecorder::SilentTakeText(Heard));
    return;
  }
  TProjectSplicer* Project = FHost->RecordProject();
  // The preview starts only if the take begins before the project's end; beyond it there is
  // nothing to play along with.
  if (ProjectHasClips() && fPrjPlayed && Project && fOldTimePosition < Project->GetProjectDuration())
    FHost->RecordButtonPlayClick(this);
  StartEncoder();
  UpdateRecordButtons();
}

// Watches the device and moves the cursor during a take.
void TFrameAudioRecord::TimerAnimationTimer() {
  if (!FRecorder->Working()) return;
  // A microphone that went away ends the take; what was taken so far is kept.
  if (FRecorder->Capture().Lost()) {
    LogRecord(QStringLiteral("the capture device went away during a take"));
    fDeviceLost = true;
    // The timer as sender is what makes ButtonStopRecordClick announce that recording was stopped.
    ButtonStopRecordClick(TimerAnimation);
    return;
  }
  TPlayers* Players = FHost->RecordPlayers();
  TProjectSplicer* Project = FHost->RecordProject();
  TTimeLineEx* TL = FHost->RecordTimeLine();
  if (!TL) return;
  // While the preview plays within the project, the cursor is not set from here; the clock takes
  // over beyond the project's end or when nothing plays.
  if (ProjectHasClips() && Players && Players->Playing() && Project &&
      TL->TimePosition() < Project->GetProjectDuration() && fPrjPlayed)
    return;
  // The subtraction is done in 32 unsigned bits, so a wrap of the counter does no harm: a start at
  // 5000 and 1200 ms elapsed give 6200.
  const int64_t Position = fOldTimePosition + static_cast<uint32_t>(TickCount() - fSTime);
  TL->SetTimePosition(Position);
  if (fPrjPlayed) {
    FHost->RecordSetPosition(Position);
    FHost->RecordShowTime(Position);
  }
  TL->InvalidateComponent();
}

// Duration is in microseconds, unlike the timeline's milliseconds.
void TFrameAudioRecord::Progress(int64_t Duration) {
  LabelTime->setText(HoursText(Duration));
  UpdateRecordButtons();
}

// Only stores the outcome; ButtonStopRecordClick reads it after StopAndWait and shows any error.
void TFrameAudioRecord::Finished(bool Ok, const QString& Error) {
  FTakeOk = Ok;
  FTakeError = Error;
}

// ---- Pause and stop ----

void TFrameAudioRecord::ButtonPauseRecordClick(QObject* Sender) {
  // The preview follows; the frame as sender, so that the play button does not end the take.
  if (ProjectHasClips() && fPrjPlayed) FHost->RecordButtonPlayClick(this);
  (void)Sender;
  // Before UpdateRecordButtons, which picks the button's caption from the pause flag.
  FRecorder->PauseResume();
  UpdateRecordButtons();
  // Without this the bar would go on showing the last level received.
  SetMeterBar(0);
}

void TFrameAudioRecord::ButtonStopRecordClick(QObject* Sender) {
  // A stop during the countdown or the wait for sound is a cancellation: there is no take to add
  // and no message.
  if (Starting()) {
    // Nothing was recorded: the prepared take goes with any file it made.
    StopCounter();
    FRecorder->Cancel();
    FRecordFileName.clear();
    OpenMicMonitor();
    UpdateRecordButtons();
    return;
  }
  if (!FRecorder->Working()) return;
  // Stopped first, so that no tick moves the cursor or asks for another stop while StopAndWait is
  // working.
  TimerAnimation->SetEnabled(false);
  TPlayers* Players = FHost->RecordPlayers();
  if (Players && Players->Playing()) {
    FHost->RecordButtonPlayClick(this);
    Players->SetTag(0);
  }
  // Disabled during the wait, so that it cannot be clicked a second time.
  ButtonStopRecord->setEnabled(false);
  FRecorder->StopAndWait();
  if (!FTakeOk) {
    // The encoder failed: the take is lost; say so and go back to idle.
    FRecordFileName.clear();
    DisableSelectInterval();
    ShowMessageBox(TMicrophoneRecorder::TextRecordingFailed + QLatin1Char('\n') + FTakeError, MB_OK | MB_ICONWARNING);
  }
  // Also called after a failed encoding: with the name cleared it merely returns the preview to
  // the take's start.
  ButtonSaveClick();
  SetMeterBar(0);
  // A stop that did not come from the button has to be explained. The message is left to a timer,
  // so it appears after this call has returned and the take has been added.
  if (Sender != ButtonStopRecord) {
    TimerBreakRecord->Tag = 1;
    TimerBreakRecord->SetEnabled(true);
  }
  ButtonStopRecord->setEnabled(true);
  // Possible only now that the take's capture has ended.
  OpenMicMonitor();
  UpdateRecordButtons();
}

void TFrameAudioRecord::TimerBreakRecordTimer() {
  TimerBreakRecord->SetEnabled(false);
  TTimeLineEx* TL = FHost ? FHost->RecordTimeLine() : nullptr;
  // The message box below would take the mouse release from the timeline and leave its drag
  // unfinished.
  if (TL && TL->IsMouseDown()) {
    // A press held on the timeline ends with a release where the pointer is.
    const QPointF At = TL->mapFromGlobal(QPointF(QCursor::pos()));
    QMouseEvent Release(QEvent::MouseButtonRelease, At, TL->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(TL, &Release);
  }
  ShowMessageBox(TextStopped, MB_OK | MB_ICONINFORMATION);
  // The stop has normally added the take and cleared its name already, so this mainly moves the
  // preview back to the take's start.
  ButtonSaveClick();
  if (TimerBreakRecord->Tag == 1) DisableSelectInterval();
  TimerBreakRecord->Tag = 0;
}

// ---- Adding the take ----

void TFrameAudioRecord::ButtonSaveClick() {
  // Opens the take to learn its length, records an undo step, adds the file to the project and
  // places it on the lane. Without a recorded name it only seeks the preview back.
  TPlayers* Players = FHost->RecordPlayers();
  // Milliseconds become the microseconds that Seek is given here.
  if (ProjectHasClips() && fPrjPlayed && Players) Players->Seek(fOldTimePosition * 1000, true, true);
  if (FRecordFileName.isEmpty()) return;
  TBassPlayer* Player = FHost->RecordAudioPlayer();
  TTimeLineEx* TL = FHost->RecordTimeLine();
  if (!Player || !TL) return;
  // A copy, because the member is cleared below while the path is still needed.
  const QString File = FRecordFileName;
  bool Opened = false;
  try {
    Player->Close();
    Player->ClearParams();
    Player->SetFileName(File);
    // A file that opens but has no length is refused like one that does not open, since it could
    // not take up any room on the lane.
    Opened = Player->Open() != 0 && Player->Length() > 0;
  } catch (const std::exception& E) {
    LogRecord(QString::fromUtf8(E.what()));
  }
  if (!Opened) {
    // The file stays where it is; the user is told where.
    Player->Close();
    FRecordFileName.clear();
    DisableSelectInterval();
    LogRecord(QStringLiteral("the take \"%1\" does not open").arg(File));
    ShowMessageBox(QStringLiteral("Не удалось добавить запись в проект. Файл записи сохранён:\n") +
                       QDir::toNativeSeparators(File),
                   MB_OK | MB_ICONWARNING);
    UpdateRecordButtons();
    return;
  }
  THistorySPManager* History = FHost->RecordHistory();
  if (History) {
    // Taken before the lane changes, so that undo has the earlier state; the history then stays
    // locked until the take is in place.
    History->AddRecord(hssrtOnlyTracks);
    History->Lock();
    if (History->ShowHintState() == 1) History->SetShowHintState(0);
  }
  fButtonSaveTag = 1;
  // A failure is caught here so that the code below still runs and unlocks the history.
  try {
    TTrackingAPI::SendEvent(QStringLiteral("AddVoiceNew"));
    const int64_t L = Player->Length();
    const int64_t T0 = fOldTimePosition;
    TTrackList& List = TL->LayerRecords();
    // Cleared before the file is added, so that a save coming in between finds no name and cannot
    // add the take twice.
    FRecordFileName.clear();
    FHost->RecordAddMediaFile(File);
    Player->Close();
    // The returned index accounts for splits and deletions, so the selection below hits the new
    // track.
    const int32_t Index = PlaceVoiceTake(List, T0, L, NewLaneTrack(List, File, L));
    if (TProjectSplicer* Project = FHost->RecordProject()) Project->Modified = true;
    if (TActionsMusic* Music = FHost->RecordMusicLogic()) Music->UpdateVolumeMapMaxDuration();
    UpdateRecordButtons();
    LabelTime->setText(QStringLiteral("0:00:00"));
    TL->SelectRecord(Index);
    // The cursor ran on during recording; it goes back to where the take begins.
    TL->SetTimePosition(T0);
    FHost->RecordSetPosition(T0);
    DisableSelectInterval();
  } catch (const std::exception& E) {
    LogRecord(QString::fromUtf8(E.what()));
  }
  TL->Resize();
  TL->InvalidateComponent();
  // Repeated outside the try, so that a project is also marked as changed when a later step threw
  // after the lane was altered.
  if (TProjectSplicer* Project = FHost->RecordProject()) Project->Modified = true;
  if (History) History->Unlock();
  FHost->RecordUndoRedoTestEnable();
  fButtonSaveTag = 0;
}

// ---- The meter and the microphone's controls ----

bool TFrameAudioRecord::OpenMicMonitor() {
  // The mode box's index plus one is the channel count, so the order of its entries matters.
  const int32_t Channels = ComboBoxMode->currentIndex() + 1;
  const int32_t Rate = LeadingNumber(ComboBoxSample->currentText(), 44100);
  QString Error;
  // Before Open, so that the level thread accepts the first blocks.
  FLevelThread->SetGeneration(FMeter->Generation() + 1);
  const bool Opened = FMeter->Open(Rate, Channels, Error);
  // Not fatal: the bar stays still, but the mute button and slider are set up from the mixer all
  // the same.
  if (!Opened) LogRecord(QStringLiteral("no meter: ") + Error);
  bool Mute = false;
  const bool HaveMute = FMixer->GetMicMute(Mute);
  ButtonMute->setEnabled(HaveMute);
  fButtonMuteTag = HaveMute && Mute ? 1 : 0;
  uint16_t Volume = 0;
  const bool HaveVolume = FMixer->GetMicVolume(Volume);
  TrackBarMicVolume->setEnabled(HaveVolume);
  // The tag tells TrackBarMicVolumeChange that the program moves the slider, so the value just
  // read is not written back to the mixer.
  fTrackBarMicVolumeTag = 1;
  // The slider counts from the top, so a volume of 20000 is position 45535. An unreadable volume
  // shows as 65535, the bottom.
  TrackBarMicVolume->setValue(HaveVolume ? 65535 - Volume : 65535);
  fTrackBarMicVolumeTag = 0;
  UpdateMuteButton();
  return Opened;
}

void TFrameAudioRecord::CloseMicMonitor() {
  if (FMeter) FMeter->Close();
}

void TFrameAudioRecord::RestartMicMonitor() {
  CloseMicMonitor();
  OpenMicMonitor();
}

// QProgressBar ignores values outside its range, so an unclamped peak would leave the old level
// standing.
void TFrameAudioRecord::SetMeterBar(int32_t Value) { PBMicVolume->setValue(std::clamp(Value, 0, 100)); }

void TFrameAudioRecord::UpdateMuteButton() {
  ButtonMute->setIcon(QIcon(QPixmap::fromImage(SkinArt(fButtonMuteTag == 1 ? QStringLiteral("mute") : QStringLiteral("mic"),
                                                      18, 18, QColor(0xE8, 0xEC, 0xF2)))));
  ButtonMute->setToolTip(fButtonMuteTag == 1 ? QStringLiteral("Включить микрофон") : QStringLiteral("Выключить микрофон"));
}

void TFrameAudioRecord::ButtonMuteClick() {
  fButtonMuteTag = fButtonMuteTag == 1 ? 0 : 1;
  UpdateMuteButton();
  // The tag already has the new state, so if MixerChanged reports this same change it finds
  // nothing to do.
  FMixer->SetMicMute(fButtonMuteTag == 1);
}

// Runs for user and program moves alike; only the user's go on to the mixer. Position 0, the top,
// gives 65535.
void TFrameAudioRecord::TrackBarMicVolumeChange() {
  if (fTrackBarMicVolumeTag == 1) return;
  FMixer->SetMicVolume(static_cast<uint16_t>(65535 - TrackBarMicVolume->value()));
}

// Follows changes made elsewhere, such as in the system's sound settings. Each control is touched
// only if it differs, and the tag keeps the slider from sending the volume back.
void TFrameAudioRecord::MixerChanged(bool Mute, uint16_t Volume) {
  if ((Mute ? 1 : 0) != fButtonMuteTag) {
    fButtonMuteTag = Mute ? 1 : 0;
    UpdateMuteButton();
  }
  if (TrackBarMicVolume->value() != 65535 - Volume) {
    fTrackBarMicVolumeTag = 1;
    TrackBarMicVolume->setValue(65535 - Volume);
    fTrackBarMicVolumeTag = 0;
  }
}

void TFrameAudioRecord::MixerLost() {
  ButtonMute->setEnabled(false);
  TrackBarMicVolume->setEnabled(false);
  // Dropping the slider to the bottom must not reach the mixer as a change to volume 0.
  fTrackBarMicVolumeTag = 1;
  TrackBarMicVolume->setValue(65535);
  fTrackBarMicVolumeTag = 0;
}

// ---- The countdown over the player ----

void TFrameAudioRecord::StartCounter() {
  // Set first, because CounterStep does nothing unless the tag is 1.
  fCounterTag = 1;
  FGif = std::make_unique<QImageReader>(ResourcesFolder + QStringLiteral("Timer.gif"));
  // The picture's content decides how it is read, not its file extension.
  FGif->setDecideFormatFromContent(true);
  const QString MaskFile = ResourcesFolder + QStringLiteral("TimerMask.jpg");
  // StopCounter drops the mask, so it is loaded again for each countdown. Without one the
  // countdown still runs, with frames that have no cut-out shape.
  if (!FBmpMask && QFileInfo::exists(MaskFile)) {
    QImage Mask(MaskFile);
    if (!Mask.isNull()) {
      FBmpMask = std::make_unique<TBitmap32>();
      FBmpMask->FromImage(Mask);
    }
  } else if (!FBmpMask) {
    ShowMessageBox(TextMaskMissing, MB_OK | MB_ICONINFORMATION);
  }
  if (!FBmpCounter) FBmpCounter = std::make_unique<TBitmap32>();
  FBmpCounter->SetDrawMode(dmBlend);
  if (TPlxView* View = FHost->RecordOverlayView())
    View->OnPaint32 = [this](std::unique_ptr<TBitmap32>& Bitmap) {
      if (Bitmap) PaintCounter(*Bitmap);
    };
  // Single shot, because each frame has a delay of its own; CounterStep arms it again.
  FGifTimer = std::make_unique<QTimer>();
  FGifTimer->setSingleShot(true);
  connect(FGifTimer.get(), &QTimer::timeout, this, [this] { CounterStep(); });
  CounterStep();
}

void TFrameAudioRecord::CounterStep() {
  // A step that arrives after the countdown was stopped finds no reader or a cleared tag.
  if (!FGif || fCounterTag != 1) return;
  // One frame at a time, within the reader's limits; a picture that is missing or unreadable ends
  // the countdown at once, as one that played through.
  const QImage Frame = FGif->canRead() ? FGif->read() : QImage();
  if (Frame.isNull()) {
    // A width of 0 means that not one frame was shown, so the picture failed; otherwise it has
    // simply played to its end.
    if (FBmpCounter->Width() == 0)
      LogRecord(QStringLiteral("the countdown picture does not read: ") + FGif->fileName() + QStringLiteral(" (") +
                FGif->errorString() + QLatin1Char(')'));
    if (TPlxView* View = FHost->RecordOverlayView()) View->OnPaint32 = nullptr;
    FHost->RecordOverlayRepaint();
    // The finish goes through another timer because StopCounter deletes FGifTimer, whose timeout
    // may be running this very method. The tag stays 1 until then, so the format boxes remain
    // locked.
    TimerCounterEnd->SetEnabled(true);
    return;
  }
  FBmpCounter->FromImage(Frame);
  FBmpCounter->SetDrawMode(dmBlend);
  PrepareCounterFrame(*FBmpCounter, FBmpMask.get());
  FHost->RecordOverlayRepaint();
  // At least 10 ms, since a picture may give no delay and would otherwise race through its frames.
  FGifTimer->start(std::max(FGif->nextImageDelay(), 10));
}

// Sets the alpha of each pixel in place and keeps its colour. A missing mask, or one of another
// size than the frame, is ignored and the frame becomes opaque.
void TFrameAudioRecord::PrepareCounterFrame(TBitmap32& Counter, const TBitmap32* Mask) {
  const int32_t W = Counter.Width(), H = Counter.Height();
  const bool UseMask = Mask && Mask->Width() == W && Mask->Height() == H;
  for (int32_t Y = 0; Y < H; ++Y) {
    TColor32* Row = Counter.ScanLine(Y);
    const TColor32* MaskRow = UseMask ? const_cast<TBitmap32*>(Mask)->ScanLine(Y) : nullptr;
    for (int32_t X = 0; X < W; ++X) {
      uint32_t A = 255;
      // The mask's lowest byte, its blue channel, serves as alpha; in a grey picture all three
      // channels are equal.
      if (MaskRow) A = std::min<uint32_t>(A, MaskRow[X] & 0xFF);
      Row[X] = (Row[X] & 0x00FFFFFF) | (A << 24);
    }
  }
  // The pixel at column 48, row 48 gives the key colour, so both sides have to exceed 48. All
  // pixels of exactly that colour become 60 % opaque (153 of 255), whatever the mask gave them.
  if (W > 48 && H > 48) {
    const TColor32 Key = Counter.ScanLine(48)[48] & 0x00FFFFFF;
    for (int32_t Y = 0; Y < H; ++Y) {
      TColor32* Row = Counter.ScanLine(Y);
      for (int32_t X = 0; X < W; ++X)
        if ((Row[X] & 0x00FFFFFF) == Key) Row[X] = Key | (153u << 24);
    }
  }
}

void TFrameAudioRecord::PaintCounter(TBitmap32& Target) {
  if (!FBmpCounter || FBmpCounter->Width() == 0) return;
  // Centres the frame: 200 pixels in a target 640 wide start at 220. A frame larger than the
  // target gets a negative offset and is cut evenly on both sides.
  Target.Draw((Target.Width() - FBmpCounter->Width()) / 2, (Target.Height() - FBmpCounter->Height()) / 2, *FBmpCounter);
}

// Can be called with no countdown running, as the destructor does; it then only releases what is
// left.
void TFrameAudioRecord::StopCounter() {
  TimerCounterEnd->SetEnabled(false);
  // The paint handler captures the frame, so it has to leave the view before the bitmaps and the
  // frame go. It is removed only if this countdown put it there, which the tag shows.
  if (FHost)
    if (TPlxView* View = FHost->RecordOverlayView(); View && fCounterTag == 1) View->OnPaint32 = nullptr;
  FGifTimer.reset();
  FGif.reset();
  FBmpCounter.reset();
  FBmpMask.reset();
  // Remembered before the tag is cleared: only a countdown that was on screen needs the overlay
  // repainted to remove its last frame.
  const bool Was = fCounterTag == 1;
  fCounterTag = 0;
  if (Was && FHost) FHost->RecordOverlayRepaint();
}
