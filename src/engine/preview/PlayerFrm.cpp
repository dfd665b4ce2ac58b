/*
 * Plays a video file in a dialog by steering one TFFPlayer and mirroring what it reports back in
 * the widgets. The constructor builds widgets, timers and player; the first show posts FormShow,
 * which opens NameFile. From then on the file-open, position and state events update the label,
 * the bar and the end panel. The player counts microseconds, the position bar milliseconds and the
 * time label seconds. ProgressBar->Tag is 1 while the user holds the thumb, and FClose marks a
 * window that is going away, so late events and timers return early.
 */
#include "engine/preview/PlayerFrm.h"

#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/media/InterlaceProbe.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/ProjectHost.h"
#include "controls/PosBar.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"

TPlayerFrm* PlayerFrm = nullptr;

namespace {

// Also the distance the bar slides in full screen, where it is laid over the video instead of
// standing in the layout.
constexpr int32_t kBarHeight = 44;

// The round thumb of the position bar.
TPicture BarThumb(const QColor& Colour) {
  QImage Image(14, 14, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before drawing; the corners around the
  // circle stay see-through.
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(Colour);
  // The circle runs from 0.5 to 13.5, which leaves its smoothed edge room inside the 14 x 14
  // picture.
  P.drawEllipse(QRectF(0.5, 0.5, 13, 13));
  return TPicture(Image);
}

// Icon is the bare name of a resource picture: "play" loads ":/art/play.svg".
QToolButton* MakeToolButton(QWidget* Parent, const char* Name, const QString& Icon, const QString& Hint) {
  auto* b = new QToolButton(Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->setIcon(QIcon(QStringLiteral(":/art/") + Icon + QStringLiteral(".svg")));
  b->setIconSize(QSize(20, 20));
  b->setFixedSize(34, 34);
  b->setToolTip(Hint);
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// Opens nothing yet: callers set NameFile and Host after construction, so the file has to wait for
// the first show.
TPlayerFrm::TPlayerFrm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("PlayerFrm"));
  setWindowTitle(TxtToolsVideoPreview);
  setMinimumSize(600, 500);
  resize(600, 500);
  FRoot = new QVBoxLayout(this);
  FRoot->setContentsMargins(12, 10, 12, 10);
  FRoot->setSpacing(6);

  Screen = new TRenderTargetWidget(this);
  Screen->setObjectName(QStringLiteral("Panel1"));
  // Without tracking, Qt sends mouse moves only while a button is held, and the full-screen bar
  // would not come back on a plain move.
  Screen->setMouseTracking(true);
  Screen->installEventFilter(this);
  Screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  FRoot->addWidget(Screen, 1);

  // Kept out of the layout; MaxOrNormalForm lays it across the top edge when full screen begins.
  PanelHint = new QLabel(QStringLiteral("Нажмите кнопку Esc, чтобы выйти из полноэкранного режима"), this);
  PanelHint->setObjectName(QStringLiteral("PanelHint"));
  PanelHint->setAlignment(Qt::AlignCenter);
  PanelHint->hide();

  // The control bar.
  PlayerBottomPanel = new QWidget(this);
  PlayerBottomPanel->setObjectName(QStringLiteral("PlayerBottomPanel"));
  PlayerBottomPanel->setFixedHeight(kBarHeight);
  auto* bar = new QHBoxLayout(PlayerBottomPanel);
  bar->setContentsMargins(6, 4, 6, 4);
  bar->setSpacing(4);
  PlayButton = MakeToolButton(PlayerBottomPanel, "PlayButton", QStringLiteral("play"), TxtMediaPause);
  PlayButton->setCheckable(true);
  // Starts down because FormShow opens the file playing, not paused.
  PlayButton->setChecked(true);
  StopButton = MakeToolButton(PlayerBottomPanel, "StopButton", QStringLiteral("stop"), TxtMediaStop);
  ProgressBar = new TPosbar(PlayerBottomPanel);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ProgressBar->SetMin(0);
  // The range stays empty until FFPlayerFileOpen knows the duration.
  ProgressBar->SetMax(0);
  ProgressBar->SetPosition(0);
  ProgressBar->SetSize(4);
  ProgressBar->SetBackColor(0x3A332B);
  ProgressBar->SetForeColor(0xF6823B);
  ProgressBar->SetBorderColor(0x3A332B);
  ProgressBar->SetBarVisible(true);
  ProgressBar->SetThumbImage(BarThumb(QColor(0xE8, 0xEC, 0xF2)));
  ProgressBar->SetThumbMoveImage(BarThumb(QColor(0x6E, 0xA8, 0xFF)));
  ProgressBar->setFixedHeight(24);
  TimeLabel = new QLabel(QStringLiteral("00:00:00 / 00:00:00"), PlayerBottomPanel);
  TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  SoundButton = MakeToolButton(PlayerBottomPanel, "SoundButton", QStringLiteral("volume"), TxtMediaMuteSound);
  SoundButton->setCheckable(true);
  SoundButton->hide();
  VolumeBar = new TPosbar(PlayerBottomPanel);
  VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
  VolumeBar->SetMin(0);
  VolumeBar->SetMax(128);
  VolumeBar->SetPosition(128);
  VolumeBar->hide();
  CameraButton = MakeToolButton(PlayerBottomPanel, "CameraButton", QStringLiteral("camera"),
                                QStringLiteral("Сохранить текущий кадр"));
  FullScreenButton =
      MakeToolButton(PlayerBottomPanel, "FullScreenButton", QStringLiteral("fullscreen"), TxtClipFullScreen);
  // The position bar alone has a stretch factor, so it takes the spare width while the other
  // controls keep theirs.
  for (QWidget* w : std::initializer_list<QWidget*>{PlayButton, StopButton, ProgressBar, TimeLabel, SoundButton,
                                                   VolumeBar, CameraButton, FullScreenButton})
    bar->addWidget(w, w == ProgressBar ? 1 : 0, Qt::AlignVCenter);
  FRoot->addWidget(PlayerBottomPanel);

  // The end panel over the video, with its row of buttons.
  sPanel2 = new QWidget(Screen);
  sPanel2->setObjectName(QStringLiteral("sPanel2"));
  sPanel2->hide();
  sPanel3 = new QWidget(sPanel2);
  sPanel3->setObjectName(QStringLiteral("sPanel3"));
  auto* row = new QHBoxLayout(sPanel3);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  Refresh = new QPushButton(QStringLiteral("Повторить"), sPanel3);
  Refresh->setObjectName(QStringLiteral("Refresh"));
  Open = new QPushButton(QStringLiteral("Открыть папку"), sPanel3);
  Open->setObjectName(QStringLiteral("Open"));
  CloseBtn = new QPushButton(QStringLiteral("Закрыть плеер"), sPanel3);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  for (QPushButton* b : {Refresh, Open, CloseBtn}) row->addWidget(b);
  sPanel3->adjustSize();

  sPanel4 = new QWidget(this);
  sPanel4->setObjectName(QStringLiteral("sPanel4"));
  auto* buttons = new QHBoxLayout(sPanel4);
  buttons->setContentsMargins(0, 0, 0, 0);
  BitBtnAddPrj = new QPushButton(TxtTimelineAddToProject, sPanel4);
  BitBtnAddPrj->setObjectName(QStringLiteral("BitBtnAddPrj"));
  ButtonClose = new QPushButton(TxtGeneralClose, sPanel4);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  buttons->addWidget(BitBtnAddPrj);
  buttons->addStretch(1);
  buttons->addWidget(ButtonClose);
  FRoot->addWidget(sPanel4);

  // The save dialog of frames (FormCreate).
  SavePictureDialog1 = new QFileDialog(this);
  SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
  SavePictureDialog1->setOption(QFileDialog::DontUseNativeDialog);
  SavePictureDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SavePictureDialog1->setFileMode(QFileDialog::AnyFile);
  SavePictureDialog1->setNameFilters({QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)")});
  SavePictureDialog1->selectNameFilter(QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
  // The suffix completes a name typed without one, and CameraButtonClick also uses it for the name
  // it proposes.
  SavePictureDialog1->setDefaultSuffix(QStringLiteral("jpg"));

  // The timers are made stopped and are owned by the window. They repeat by default, so a handler
  // meant to run once per start stops its own timer.
  const auto timer = [this](int Interval, void (TPlayerFrm::*Handler)()) {
    auto* t = new QTimer(this);
    t->setInterval(Interval);
    connect(t, &QTimer::timeout, this, Handler);
    return t;
  };
  Timer1 = timer(3000, &TPlayerFrm::Timer1Timer);
  Timer2 = timer(10, &TPlayerFrm::Timer2Timer);
  Timer3 = timer(3000, &TPlayerFrm::Timer3Timer);
  TimerSeekPosition = timer(400, &TPlayerFrm::TimerSeekPositionTimer);
  TimerPosition = timer(200, &TPlayerFrm::TimerPositionTimer);

  // Qt has already flipped the checkable button when clicked arrives. Flipping it back lets
  // PlayButtonClick start from the old state: while playing, the button goes down, up, down, and
  // the handler then raises it and pauses.
  connect(PlayButton, &QToolButton::clicked, this, [this] {
    PlayButton->setChecked(!PlayButton->isChecked());  // the handler toggles
    PlayButtonClick();
  });
  connect(StopButton, &QToolButton::clicked, this, &TPlayerFrm::StopButtonClick);
  connect(CameraButton, &QToolButton::clicked, this, &TPlayerFrm::CameraButtonClick);
  connect(FullScreenButton, &QToolButton::clicked, this, &TPlayerFrm::FullScreenButtonClick);
  connect(SoundButton, &QToolButton::clicked, this, [this] {
    SoundButton->setChecked(!SoundButton->isChecked());  // the handler toggles
    SoundButtonMouseDown();
  });
  connect(Refresh, &QPushButton::clicked, this, &TPlayerFrm::RefreshClick);
  connect(Open, &QPushButton::clicked, this, &TPlayerFrm::OpenClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TPlayerFrm::CloseBtnClick);
  connect(ButtonClose, &QPushButton::clicked, this, &TPlayerFrm::ButtonCloseClick);
  connect(BitBtnAddPrj, &QPushButton::clicked, this, &TPlayerFrm::BitBtnAddPrjClick);
  ProgressBar->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ProgressBarMouseDown(); };
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosBegin(P); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosMoving(P); };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosEnd(P); };
  // All three phases of a drag set the volume, so it is heard changing while the thumb moves.
  for (TPositionEvent* e : {&VolumeBar->OnChangePosBegin, &VolumeBar->OnChangePosMoving, &VolumeBar->OnChangePosEnd})
    *e = [this](TObject*, TMovingState, int64_t P) { VolumeBarChangePosEnd(P); };

  SetPlayDown(true);
  FFPlayer = std::make_unique<TFFPlayer>();
  // The handlers below change widgets, which Qt allows on the user-interface thread alone.
  FFPlayer->SetTriggerEventInMainThread(true);
  FFPlayer->SetOnFileOpen([this](TObject*, int64_t D, int32_t, int32_t, int32_t& W, int32_t& H) {
    FFPlayerFileOpen(D, W, H);
  });
  FFPlayer->SetOnPosition([this](TObject*, int64_t PTS) { FFPlayerPosition(PTS); });
  FFPlayer->SetOnState([this](TObject*, TPlayState S) { FFPlayerState(S); });
  NameFile = QStringLiteral("123.flv");
}

// Covers a window deleted without passing through done(). After a normal close the player is
// already gone, and this merely stops the timers again.
TPlayerFrm::~TPlayerFrm() { FormClose(); }

// ---- Showing and closing ----

void TPlayerFrm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Qt sends a show event each time the window appears again; without the flag the file would be
  // opened anew.
  if (FShown) return;
  FShown = true;
  // Opened once the window is up, so that a message about the file stands over it.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TPlayerFrm::FormShow() {
  // The call was posted, so the window may have been closed before it ran.
  if (FClose || !FFPlayer) return;
  FScreenControl = Screen;
  TMyFFPlayerFilterArgs Filters;
  Filters.FileName = NameFile;
  Filters.NoRotateApplyFilter = true;
  // The conditions run left to right, so the file is probed only when the host has deinterlacing
  // switched on. Any probe result other than 1 means no deinterlacing.
  Filters.Deinterlaced = Host && Host->DeinterlacingChecked() && IsVideoInterlaced(NameFile.toLocal8Bit(), 20) == 1;
  // Built once per window: StopButtonClick opens the file again through OpenNameFile without
  // setting the filters anew.
  FFPlayer->SetVideoFilters(MyFFPlayerOpenFilters(Filters));
  FFPlayer->SetBackColor(0);
  FPausePlayer = false;
  OpenNameFile(false);
}

bool TPlayerFrm::OpenNameFile(bool Paused) {
  if (FFPlayer->Open(NameFile, Screen, Paused)) {
    FFPlayer->RecreateScreen();
    return true;
  }
  ShowMessageBox(TxtMessageCannotOpenForPlayback + QStringLiteral("\r\n(") + FFPlayer->LastErrMsg() + QLatin1Char(')'),
                 MB_ICONINFORMATION);
  ProgressBar->setEnabled(false);
  PlayButton->setEnabled(false);
  return false;
}

// In QDialog accept(), reject() and the window's close button all end here, so the player is
// released before exec() returns.
void TPlayerFrm::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

// FClose is set first, so that an event raised while the player stops finds the window closing and
// touches nothing. Calling this again is allowed.
void TPlayerFrm::FormClose() {
  FClose = true;
  for (QTimer* t : {Timer1, Timer2, Timer3, TimerSeekPosition, TimerPosition})
    if (t) t->stop();
  if (FFPlayer) {
    FFPlayer->Stop(false);
    FFPlayer.reset();
  }
}

// ---- Events of the player ----

void TPlayerFrm::ShowTime(int64_t Seconds) {
  TimeLabel->setText(SecondsToTimeText(std::max<int64_t>(0, Seconds), true) + QStringLiteral(" / ") +
                     SecondsToTimeText(FDuration / 1000000, true));
}

// AScreenWidth and AScreenHeight are answers to the player: the size of the surface it draws on. A
// negative duration becomes 0, which leaves the bar without a range; 90,500,000 microseconds give
// a maximum of 90,500.
void TPlayerFrm::FFPlayerFileOpen(int64_t ADuration, int32_t& AScreenWidth, int32_t& AScreenHeight) {
  if (FScreenControl) {
    AScreenWidth = FScreenControl->width();
    AScreenHeight = FScreenControl->height();
  }
  FDuration = std::max<int64_t>(0, ADuration);
  ShowTime(0);
  ProgressBar->SetMax(FDuration / 1000);
}

void TPlayerFrm::FFPlayerPosition(int64_t APTS) {
  if (FClose || !FFPlayer) return;
  if (APTS < 0) {
    ShowTime(0);
  } else {
    // During a drag the label follows the thumb, not the video. Otherwise the time is rounded:
    // 2,600,000 microseconds show as 3 seconds.
    ShowTime(ProgressBar->Tag == 1 ? ProgressBar->Position() / 1000 : int64_t(std::nearbyint(APTS / 1e6)));
  }
  if (FFPlayer->Paused()) {
    // Starting a running timer restarts it, so a burst of positions while paused ends in one bar
    // update, 200 ms after the last.
    TimerPosition->start();
  } else if (ProgressBar->Tag != 1) {
    // The raised Tag keeps a position event that arrives inside SetPosition from moving the bar a
    // second time.
    ProgressBar->Tag = 1;
    ProgressBar->SetPosition(int64_t(std::nearbyint(APTS / 1000.0)));
    ProgressBar->Tag = 0;
  }
}

// Brings the bar to where a paused player came to rest. If playback resumed within the 200 ms, it
// returns, since FFPlayerPosition then moves the bar itself.
void TPlayerFrm::TimerPositionTimer() {
  TimerPosition->stop();
  if (FClose || !FFPlayer || !FFPlayer->Paused()) return;
  const int64_t PTS = FFPlayer->CurrentPTS();
  if (PTS < 0) {
    ShowTime(0);
    return;
  }
  const bool Dragged = ProgressBar->Tag == 1;
  ShowTime(Dragged ? ProgressBar->Position() / 1000 : int64_t(std::nearbyint(PTS / 1e6)));
  if (!Dragged) ProgressBar->SetPosition(int64_t(std::nearbyint(PTS / 1000.0)));
}

void TPlayerFrm::FFPlayerState(TPlayState AState) {
  if (FClose || !FFPlayer) return;
  if (AState == psEnd) {
    // The file stays open, paused at its start, so Refresh or PlayButton can play it again without
    // a new open.
    FFPlayer->Pause();
    FFPlayer->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
    SetPlayDown(false);
    // Seeking is barred under the end panel until PlayButtonClick or RefreshClick enables the bar
    // again.
    ProgressBar->setEnabled(false);
    if (chkFullScreen) {
      chkFullScreen = false;
      FullScreen();
    }
    PlaceEndPanel();
    sPanel2->show();
    sPanel2->raise();
  } else if (AState == psPause || AState == psStop) {
    SetPlayDown(false);
  }
  Refresh->setVisible(true);
}

// ---- Commands ----

bool TPlayerFrm::PlayerPaused() const { return !FFPlayer || FFPlayer->Paused(); }

// Changes the button alone, never the player, so callers pair it with Pause or Resume. setChecked
// does not emit clicked, hence no handler runs from here. The icon and hint name what the next
// click will do.
void TPlayerFrm::SetPlayDown(bool Down) {
  PlayButton->setChecked(Down);
  PlayButton->setIcon(QIcon(Down ? QStringLiteral(":/art/pause.svg") : QStringLiteral(":/art/play.svg")));
  PlayButton->setToolTip(Down ? TxtMediaPause : TxtMediaPlay);
}

// Decides by the button's state, not the player's: up becomes down and resumes, down becomes up
// and pauses. Callers must therefore have the button match the state they want left.
void TPlayerFrm::PlayButtonClick() {
  if (!FFPlayer) return;
  ProgressBar->setEnabled(true);
  SetPlayDown(!PlayButton->isChecked());
  // With the end panel up, the film has finished; the button turns down and playback restarts from
  // zero.
  if (sPanel2->isVisible()) {
    sPanel2->hide();
    ProgressBar->SetPosition(0);
    FFPlayer->Pause();
    FFPlayer->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
    FFPlayer->Resume();
  } else if (PlayButton->isChecked()) {
    FFPlayer->Resume();
  } else {
    FFPlayer->Pause();
  }
}

void TPlayerFrm::StopButtonClick() {
  if (!FFPlayer) return;
  FFPlayer->Pause();
  SetPlayDown(false);
  FFPlayer->Stop(true);
  ProgressBar->SetPosition(0);
  // Opened again paused, so that PlayButtonClick has a file to resume; the file-open event then
  // resets the label and the range.
  OpenNameFile(true);
}

void TPlayerFrm::ProgressBarMouseDown() {
  if (!FFPlayer) return;
  ProgressBar->Tag = 1;
  // Must be read before the pause below, because ProgressBarChangePosEnd uses it to decide whether
  // playback goes on after the drag.
  FPausePlayer = FFPlayer->Paused();
  if (!FPausePlayer && PlayButton->isChecked()) PlayButtonClick();
}

void TPlayerFrm::ProgressBarChangePosBegin(int64_t NewPosition) {
  FSeekPosition = NewPosition;
  // Each move restarts the 400 ms, so the player seeks once the thumb rests: moves at 0, 150 and
  // 300 ms give one seek at 700 ms.
  TimerSeekPosition->start();
}

void TPlayerFrm::ProgressBarChangePosMoving(int64_t NewPosition) {
  FSeekPosition = NewPosition;
  TimerSeekPosition->start();
  ShowTime(FSeekPosition / 1000);
}

void TPlayerFrm::ProgressBarChangePosEnd(int64_t NewPosition) {
  FSeekPosition = NewPosition;
  // Seeks at once to the final position instead of waiting out the timer, which the handler also
  // stops.
  TimerSeekPositionTimer();
  ProgressBar->Tag = 0;
  // Resumes if the film was playing when the thumb was pressed. FPausePlayer is then set, so
  // another end event without a new press does not toggle playback again.
  if (!FPausePlayer && PlayerPaused() && !TimerSeekPosition->isActive()) {
    PlayButtonClick();
    FPausePlayer = true;
  }
}

void TPlayerFrm::TimerSeekPositionTimer() {
  TimerSeekPosition->stop();
  if (!FFPlayer) return;
  // An exception must not leave a handler called by Qt's event loop; a seek that throws is dropped
  // and the window stays usable.
  try {
    // From the bar's milliseconds to the player's microseconds: 12,345 becomes 12,345,000.
    FFPlayer->Seek(FSeekPosition * 1000, TSeekFlags{sfBackward}, true);
  } catch (...) {
  }
}

// The localized text must hold two "%s", position first. With "Кадр %s из %s", 1500 ms of
// "clip.mp4" and "jpg" give "Кадр 1500 из clip.jpg".
QString TPlayerFrm::ProposedFrameName(int64_t PositionMs, const QString& FileName, const QString& Ext) {
  const QFileInfo Info(FileName);
  QString Name = Info.fileName();
  // Cuts just the last suffix and its dot: "film.part1.mkv" leaves "film.part1". A name without a
  // suffix stays whole.
  if (!Info.suffix().isEmpty()) Name.chop(Info.suffix().size() + 1);
  QString Text = TxtClipFrameOfFrames;
  Text.replace(Text.indexOf(QStringLiteral("%s")), 2, QString::number(PositionMs));
  // The first placeholder is already filled with digits, so this search finds the second.
  Text.replace(Text.indexOf(QStringLiteral("%s")), 2, Name + QLatin1Char('.') + Ext);
  return Text;
}

bool TPlayerFrm::SaveFrame(const QImage& Frame, const QString& FileName) {
  const bool Bmp = QFileInfo(FileName).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0;
  // The format is given explicitly, so the writer does not choose one from the name: a ".png"
  // target receives JPEG data.
  QImageWriter Writer(FileName, Bmp ? "bmp" : "jpeg");
  return Writer.write(Bmp ? Frame.convertToFormat(QImage::Format_RGB32) : Frame.convertToFormat(QImage::Format_RGB888));
}

void TPlayerFrm::CameraButtonClick() {
  if (!FFPlayer) return;
  if (chkFullScreen) {
    chkFullScreen = false;
    FullScreen();
  }
  // Read after FullScreen, which pauses and resumes around its switch and so leaves the state as
  // it was.
  const bool WasPlaying = !FFPlayer->Paused();
  if (WasPlaying) {
    FFPlayer->Pause();
    SetPlayDown(false);
  }
  const QImage Frame = FFPlayer->CurrentFrame();
  // Without a picture no dialog opens, and playback simply goes on below.
  if (!Frame.isNull() && !Frame.size().isEmpty()) {
    const QString Folder = QFileInfo(NameFile).absolutePath();
    SavePictureDialog1->setDirectory(Folder);
    SavePictureDialog1->selectFile(ProposedFrameName(ProgressBar->Position(), NameFile, SavePictureDialog1->defaultSuffix()));
    if (SavePictureDialog1->exec() == QDialog::Accepted && !SavePictureDialog1->selectedFiles().isEmpty()) {
      const QString Target = SavePictureDialog1->selectedFiles().first();
      if (!SaveFrame(Frame, Target))
        ShowMessageBox(TxtMessageCannotSaveImage + QStringLiteral("\r\n") + Target, MB_ICONINFORMATION);
    }
  }
  // The save dialog runs an event loop of its own, in which this window may close and release the
  // player; hence the second check.
  if (WasPlaying && FFPlayer) {
    SetPlayDown(true);
    FFPlayer->Resume();
  }
}

void TPlayerFrm::SoundButtonMouseDown() {
  if (!FFPlayer) return;
  const bool Down = !SoundButton->isChecked();
  SoundButton->setChecked(Down);
  FFPlayer->SetMute(Down);
  SoundButton->setToolTip(Down ? TxtMediaMuteSound : TxtMediaUnmuteSound);
}

void TPlayerFrm::VolumeBarChangePosEnd(int64_t NewPosition) {
  if (!FFPlayer) return;
  FFPlayer->SetAudioVolume(int32_t(NewPosition));
  SoundButton->setChecked(false);
  SoundButton->setToolTip(TxtMediaUnmuteSound);
}

void TPlayerFrm::RefreshClick() {
  if (!FFPlayer) return;
  sPanel2->hide();
  ProgressBar->setEnabled(true);
  ProgressBar->SetPosition(0);
  FFPlayer->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
  // PlayButtonClick toggles, so the button is put up first to make it resume. The end panel is
  // already hidden, which keeps that call out of its own rewinding branch.
  SetPlayDown(false);
  PlayButtonClick();
}

void TPlayerFrm::OpenClick() {
  const QString File = FFPlayer ? FFPlayer->FileName() : NameFile;
  // Checked at the click, as the file may have been moved or deleted while the window was open.
  if (QFileInfo(File).isFile())
    ShowFileInExplorer(File);
  else
    ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
}

void TPlayerFrm::CloseBtnClick() { reject(); }
void TPlayerFrm::ButtonCloseClick() { reject(); }

void TPlayerFrm::BitBtnAddPrjClick() {
  // Hiding a dialog makes its exec() loop exit, but exec() returns after this handler has
  // finished, so accept() below still sets the result.
  hide();
  BitBtnAddPrj->setEnabled(false);
  BitBtnAddPrj->repaint();
  if (FFPlayer) FFPlayer->Pause();
  if (Host) Host->AddFileToProject(NameFile);
  accept();
}

// ---- Full screen ----

void TPlayerFrm::Panel1DblClick() { FullScreenButtonClick(); }

void TPlayerFrm::FullScreenButtonClick() {
  chkFullScreen = !chkFullScreen;
  FullScreen();
}

// The top at which the bar lies just below the window's bottom edge.
int32_t TPlayerFrm::BarHiddenTop() const { return height(); }

// chkFullScreen is the mode wanted, FInFullScreen the mode in force. Callers change the first and
// call this; when both agree, nothing but the hint is refreshed.
void TPlayerFrm::FullScreen() {
  FullScreenButton->setToolTip(chkFullScreen ? TxtClipRestoreToWindow : TxtClipFullScreen);
  if (FInFullScreen == chkFullScreen) return;
  const bool WasPlaying = FFPlayer && !FFPlayer->Paused();
  if (WasPlaying) FFPlayer->Pause();
  if (chkFullScreen) {
    // Taken before the switch, since leaving full screen restores this size and place.
    FNormalGeometry = geometry();
    FMousePos = QCursor::pos();
    // Out of the layout, the bar can be moved freely over the video.
    FRoot->removeWidget(PlayerBottomPanel);
  } else {
    // Index 1 is the bar's old place, between Screen and sPanel4.
    FRoot->insertWidget(1, PlayerBottomPanel);
  }
  // Every part of the window but the video hides in full screen.
  for (QWidget* w : {static_cast<QWidget*>(sPanel4), static_cast<QWidget*>(PlayerBottomPanel)})
    w->setVisible(!chkFullScreen);
  MaxOrNormalForm(chkFullScreen);
  // Set after the switch; Timer2 reads it, but fires from the event loop, when the new value is
  // already in place.
  FInFullScreen = chkFullScreen;
  if (WasPlaying && FFPlayer) FFPlayer->Resume();
}

void TPlayerFrm::MaxOrNormalForm(bool AMax) {
  if (AMax) {
    FRoot->setContentsMargins(0, 0, 0, 0);
    showFullScreen();
    PanelHint->setGeometry(0, 0, width(), 32);
    PanelHint->show();
    PanelHint->raise();
    Timer1->start();
    // Starts out of sight below the window, and Timer2 slides it up from there.
    PlayerBottomPanel->setGeometry(0, BarHiddenTop(), width(), kBarHeight);
    PlayerBottomPanel->show();
    PlayerBottomPanel->raise();
    Timer2->start();
  } else {
    PanelHint->hide();
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    // Timer3Timer may have left the interval at 10 ms.
    Timer3->setInterval(3000);
    FRoot->setContentsMargins(12, 10, 12, 10);
    showNormal();
    if (FNormalGeometry.isValid()) setGeometry(FNormalGeometry);
  }
}

void TPlayerFrm::Timer1Timer() {
  Timer1->stop();
  PanelHint->hide();
}

// Moves reported while the pointer stands where it was last noted do not count. A real move
// cancels the hiding and starts Timer2, which, with the bar already in, just begins the 3 seconds
// anew.
void TPlayerFrm::Timer4Timer() {
  if (!FInFullScreen || QCursor::pos() == FMousePos) return;
  Timer3->stop();
  Timer3->setInterval(3000);
  if (!Timer2->isActive()) Timer2->start();
}

void TPlayerFrm::Timer2Timer() {
  Timer3->stop();
  if (!FInFullScreen) {
    Timer2->stop();
    return;
  }
  const int32_t In = height() - PlayerBottomPanel->height();
  if (PlayerBottomPanel->y() > In) {
    // Two pixels per 10 ms: in a window 1080 high the top goes from 1080 to 1036 in 22 ticks. The
    // max() stops it from overshooting.
    PlayerBottomPanel->move(0, std::max(In, PlayerBottomPanel->y() - 2));
    return;
  }
  Timer2->stop();
  FMousePos = QCursor::pos();
  Timer3->setInterval(3000);
  Timer3->start();
}

void TPlayerFrm::Timer3Timer() {
  Timer2->stop();
  if (!FInFullScreen) {
    Timer3->stop();
    return;
  }
  // The timer keeps running here, so the question is asked again at the next tick.
  if (mapFromGlobal(QCursor::pos()).y() >= PlayerBottomPanel->y()) return;  // the mouse is on the bar
  if (PlayerBottomPanel->y() >= BarHiddenTop()) {
    Screen->update();
    Timer3->stop();
    Timer3->setInterval(3000);
    return;
  }
  // The bar goes in one step; the short interval brings the next tick soon, which finds it hidden,
  // stops the timer and restores the 3 seconds.
  Timer3->setInterval(10);
  PlayerBottomPanel->move(0, BarHiddenTop());
  Screen->update();
}

// ---- Window events ----

void TPlayerFrm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Escape leaves the full screen and does nothing else.
    if (chkFullScreen) {
      chkFullScreen = false;
      FullScreen();
    }
    // Not passed on to QDialog, which would close the window on Escape.
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TPlayerFrm::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  PlaceEndPanel();
  if (FInFullScreen) {
    // In full screen no layout widens these two overlays, so they follow the window here.
    PlayerBottomPanel->resize(width(), kBarHeight);
    PanelHint->resize(width(), PanelHint->height());
  }
}

void TPlayerFrm::PlaceEndPanel() {
  sPanel2->setGeometry(Screen->rect());
  sPanel3->adjustSize();
  // Centred across, with the top 25 pixels above the middle: a row 300 wide on a 576 x 400 panel
  // stands at 138, 175.
  sPanel3->move(int32_t(std::nearbyint((sPanel2->width() - sPanel3->width()) / 2.0)),
                sPanel2->height() / 2 - 25);
}

bool TPlayerFrm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Screen) {
    if (Event->type() == QEvent::MouseButtonDblClick) {
      Panel1DblClick();
      // The double click is consumed; moves and size changes go on to the widget as well.
      return true;
    }
    if (Event->type() == QEvent::MouseMove) Timer4Timer();
    // The layout can resize the video without the window changing size, as when the control bar
    // leaves it.
    if (Event->type() == QEvent::Resize) PlaceEndPanel();
  }
  return QDialog::eventFilter(Watched, Event);
}
