// The cutting tool's window: creation and closing, its three pages and the way between them, the
// source chosen in the open dialog or dropped on the window, the one-time hint and the placement.
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgVolumeCuttingVideo/DlgVolumeCuttingVideo.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/TimePosbar.h"
#include "controls/TimePosbarAccess.h"
#include "engine/media/MediaProbe.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "platform/base/Registry.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ExtCtrls.h"
#include "services/tracking/TrackingSDK.h"

// Runs a modal window that leads one video from choice through cutting to the choice of a save
// format. The open dialog and a drop both end in OpenSourceVideo, which loads the item, the
// decoder, the time bar and the player, makes a first fragment and turns to the cutting page. A
// non-empty Video->VideoFile is the shared mark of an open source, and a failed load clears it.
// PageControlChange sets texts and enabled states from the page and that mark; the page buttons
// then call ArrangeButtons for what is visible. FormClose does the closing work once, whichever
// way the window is closed.
TFormCuttingVideo* FormCuttingVideo = nullptr;

namespace {

// The parent owns the widget, as in the two helpers below, so the builders delete nothing. The
// object name matters beyond lookup: a style sheet can select by it, as the drag highlight does
// with #sPanelVideo.
QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  return B;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

TPanel* NewPanel(QWidget* Parent, const char* Name) {
  auto* P = new TPanel(Parent);
  P->setObjectName(QString::fromLatin1(Name));
  return P;
}

// The rows of the fragment list are the window's own drawing.
class TCuttingRowDelegate : public QStyledItemDelegate {
public:
  // The form is passed twice: as the parent that deletes the delegate, and as the object that does
  // the drawing. Because of this ownership the bare FForm pointer cannot outlive the form.
  explicit TCuttingRowDelegate(TFormCuttingVideo* Form) : QStyledItemDelegate(Form), FForm(Form) {}
  // The base class is not called, so none of Qt's default row drawing happens. Background, text
  // and the look of a selected row all have to come from ListBoxCuttingDrawItem.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    FForm->ListBoxCuttingDrawItem(*Painter, Index.row(), Option.rect, Option.state.testFlag(QStyle::State_Selected));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The height follows the screen scale: at 1.25 a row is 100 pixels high, at 1.5 it is 120. It
    // must stay the same for every row, because the list is set to uniform item sizes.
    return QSize(200, static_cast<int32_t>(std::lround(80 * ScreenScale)));
  }

private:
  TFormCuttingVideo* FForm;
};

// The dropped names of a drag's data: the local files of its URLs.
QStringList DroppedNames(const QMimeData* Data) {
  // Null data, data without URLs and URLs that are not local all lead to an empty list, which
  // dragEnterEvent takes as a drag it does not want.
  QStringList Names;
  if (!Data || !Data->hasUrls()) return Names;
  for (const QUrl& U : Data->urls())
    if (U.isLocalFile()) Names << U.toLocalFile();
  return Names;
}

}  // namespace

// ---- The drag's rules ----

bool CutDragOnlyVideos(const QStringList& Names) {
  // Starts false so that an empty list is not taken for a video drag. One unfit name decides for
  // the whole list: a.mp4 together with a folder answers false at the folder.
  bool Media = false;
  for (const QString& N : Names) {
    const QFileInfo I(N);
    // A folder, a project or a sound (none has a video extension) makes the drag no video's.
    if (I.isDir() || IsAudioFile(N) || !FileExtInList(N, VideoExts)) return false;
    Media = true;
  }
  return Media;
}

// Stricter than CutDragOnlyVideos: two videos pass that test but fail the size test here. The
// answer steers the highlight and what DragEnter returns; dragEnterEvent does not use it to refuse
// a drop.
bool CutDragAccepted(int32_t Page, const QStringList& Names) {
  return Page == TFormCuttingVideo::pageSelectVideo && Names.size() == 1 && CutDragOnlyVideos(Names);
}

// ---- The window ----

TFormCuttingVideo::TFormCuttingVideo(QWidget* Owner, IProjectHost* Host) : QDialog(Owner), FHost(Host) {
  setObjectName(QStringLiteral("FormCuttingVideo"));
  setWindowTitle(QStringLiteral("Нарезка видео"));
  setMinimumSize(1200, 668);
  resize(1200, 668);
  setAcceptDrops(true);
  // The global pointer and the open flag are set before anything is built, and the destructor
  // takes both back.
  FormCuttingVideo = this;
  SetCuttingVideoOpen(true);
  SetCuttingSourceFormat(false);
  // Messages, usage events and file questions go through callable members, so they can be replaced
  // without touching the code that uses them. OpenSourceVideo calls ShowMessage without testing
  // it, so it must stay set, while an empty AskSourceFile or SendUsage is tolerated. The title is
  // read at the time of the call.
  ShowMessage = [this](const QString& Text, uint32_t Flags) { ShowMessageBox(Text, Flags, windowTitle()); };
  SendUsage = [](const QString& Event, const QString& Value) { TTrackingAPI::SendEvent(Event, Value); };
  AskSourceFile = [this] {
    QFileDialog D(this);
    D.setObjectName(QStringLiteral("OpenVideoDialog"));
    // Qt's own dialog is an ordinary widget, so the size and position set below apply to what the
    // user sees; a system dialog would place itself.
    D.setOption(QFileDialog::DontUseNativeDialog);
    D.setFileMode(QFileDialog::ExistingFile);
    // The second filter lets any file be picked, which is why OpenSourceVideo has an extra test
    // for names whose extension is not a known video one.
    D.setNameFilters({QStringLiteral("Видеофайлы (*.3GP *.ASF *.AVI *.AVM *.AVS *.DAT *.FLV *.MKV *.MOV *.MP4 *.MPEG "
                                     "*.MPG *.NSV *.OGM *.RM *.RMVB *.TP *.TS *.VOB *.WMV *.MTS *.M2T *.MOD *.3gp *.asf "
                                     "*.avi *.avm *.avs *.dat *.flv *.mkv *.mov *.mp4 *.mpeg *.mpg *.nsv *.ogm *.rm "
                                     "*.rmvb *.tp *.ts *.vob *.wmv *.mts *.m2t *.mod)"),
                      QStringLiteral("Все файлы (*)")});
    // The initial folder: the desktop or the last one of the start panel while no project is being
    // edited, else the folder of the main window's open dialog.
    QString Folder;
    if (FHost && FHost->StartPanelShown()) {
      // A key that cannot be opened, a missing value and an empty value all leave Folder empty,
      // and the desktop is taken.
      TRegistry Reg;
      if (OpenSettingsKey(Reg) && Reg.ValueExists(QStringLiteral("ShowPath")))
        Folder = Reg.ReadString(QStringLiteral("ShowPath"));
      if (Folder.isEmpty()) Folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (FHost) {
      Folder = FHost->OpenDialogFolder();
    }
    // A remembered folder may have been deleted or be on a drive that is gone. In that case no
    // directory is set and Qt chooses where the dialog starts.
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) D.setDirectory(Folder);
    // Centred over the tool.
    D.adjustSize();
    D.move(geometry().center() - QPoint(D.width() / 2, D.height() / 2));
    // An empty string stands for a cancelled choice; OpenSourceVideo returns at once on it and
    // leaves the present source as it is.
    if (D.exec() != QDialog::Accepted || D.selectedFiles().isEmpty()) return QString();
    return D.selectedFiles().first();
  };
  AskSourceFormatFile = [this](const QString& Proposed, const QString& Filter, const QString& Title) {
    QFileDialog D(this);
    D.setObjectName(QStringLiteral("SaveDialog"));
    D.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog hands back the name of an existing file without a question, so a caller cannot
    // take the returned name as free.
    D.setOption(QFileDialog::DontConfirmOverwrite);
    D.setAcceptMode(QFileDialog::AcceptSave);
    D.setFileMode(QFileDialog::AnyFile);
    D.setWindowTitle(Title);
    D.setNameFilter(Filter);
    // A name typed without an extension gets the one of Proposed: with clip.mkv proposed, typing
    // part yields part.mkv.
    D.setDefaultSuffix(QFileInfo(Proposed).suffix());
    const QString Folder = QFileInfo(Video ? Video->VideoFile : QString()).absolutePath();
    D.setDirectory(Folder);
    D.selectFile(QDir(Folder).filePath(Proposed));
    if (D.exec() != QDialog::Accepted || D.selectedFiles().isEmpty()) return QString();
    return D.selectedFiles().first();
  };

  // FormCreate, steps 1 and 2.
  if (FHost) FHost->SetConvFlag(false);
  FChangeTimePosition = false;
  isDVD = false;
  OldItemIndex = -2;
  DecoderNew = std::make_unique<TFFDecoder>();
  PausePlayer = true;
  FFEncoderNew = std::make_unique<TFFEncoder>();
  // An empty item exists from the start, so ResetSourceState can write through Video before the
  // first file is loaded.
  Video = std::make_unique<TVideoItemFile>();

  auto* Root = new QVBoxLayout(this);
  Root->setContentsMargins(0, 0, 0, 0);
  Root->setSpacing(0);
  PanelTop = NewPanel(this, "PanelTop");
  auto* Top = new QHBoxLayout(PanelTop);
  Top->setContentsMargins(16, 10, 16, 10);
  ImagePage = NewLabel(PanelTop, "ImagePage", QString());
  ImagePage->setFixedSize(32, 32);
  LabelPage = NewLabel(PanelTop, "LabelPage", QString());
  QFont Big = LabelPage->font();
  Big.setPointSize(14);
  LabelPage->setFont(Big);
  Top->addWidget(ImagePage);
  Top->addWidget(LabelPage, 1);
  Root->addWidget(PanelTop);
  PageControl = new QStackedWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Root->addWidget(PageControl, 1);
  // The order matters. The pages get their stack indexes in the order they are added, and
  // SetActivePage uses the page constants as those indexes. The bottom bar comes last because it
  // clears the auto-default state of every push button made up to then.
  BuildSourcePage();
  BuildCuttingPage();
  BuildSavePage();
  BuildBottomBar();
  Root->addWidget(PanelBottom);
  MakeTimers();

  // The player, showing its picture in Panel1.
  FFPlayer = std::make_unique<TFFPlayer>();
  // The handlers set below work on widgets, which Qt allows in the user-interface thread alone, so
  // the player is told to raise its events there.
  FFPlayer->SetTriggerEventInMainThread(true);
  FFPlayer->SetOnPosition([this](TObject*, int64_t PTS) { FFPlayerPosition(true, PTS); });
  FFPlayer->SetOnState([this](TObject*, TPlayState S) { FFPlayerState(int32_t(S)); });
  // W and H are references: the handler answers the opened file with the current size of Panel1,
  // the widget that shows the picture.
  FFPlayer->SetOnFileOpen([this](TObject*, int64_t, int32_t, int32_t, int32_t& W, int32_t& H) {
    W = Panel1->width();
    H = Panel1->height();
  });
  TFFPlayer::InitSDL();

  // Needs the finished widgets and the minimum size: it shows or hides PanelHint and raises a
  // stored size that is too small. SkinTimePosbar likewise needs the bar made by BuildCuttingPage.
  ReadPlacement();
  SkinTimePosbar();
  SetActivePage(pageSelectVideo);
  PageControlChange();
  ButtonMute->setToolTip(QStringLiteral("Изменить уровень громкости"));
  ButtonWatchVideo->setEnabled(!CutVideoHelpURL().isEmpty());
}

TFormCuttingVideo::~TFormCuttingVideo() {
  // FormDestroy.
  try {
    // The timers stop first so that no tick reaches a player or fragments that are being freed.
    // The try block around this is needed because an exception that leaves a destructor ends the
    // program.
    for (TTimer* T : {SeekTimer_, TimerSeekPosition, TimerPosition})
      if (T) T->SetEnabled(false);
    if (FFPlayer) {
      // Both handlers are taken off before Stop, so that stopping cannot call back into a window
      // that is being destroyed. The player is then freed while Panel1 still exists, since the
      // child widgets go later, in the base class destructor.
      FFPlayer->SetOnPosition(nullptr);
      FFPlayer->SetOnState(nullptr);
      FFPlayer->Stop(true);
    }
    FFPlayer.reset();
    ClearFragments();
    HideVolumeCuttingVideo();
    FreeFormVolumeCuttingVideo();
  } catch (...) {
  }
  SetCuttingSourceFormat(false);
  SetCuttingVideoOpen(false);
  // Cleared only if it still points to this window; another instance may have put itself there in
  // the meantime.
  if (FormCuttingVideo == this) FormCuttingVideo = nullptr;
}

// Answers the dialog's result, or 0, the same as a rejected dialog, when an exception cut it
// short. Exceptions are logged and end here. The form is destroyed at the end of the try block,
// before the two calls below it.
int32_t ShowCuttingVideo(QWidget* Owner, IProjectHost* Host) {
  int32_t Result = 0;
  try {
    auto Form = std::make_unique<TFormCuttingVideo>(Owner, Host);
    Result = Form->exec();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("ShowCuttingVideo: ") + QString::fromUtf8(E.what()));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("ShowCuttingVideo Except"));
  }
  // Repeats part of the destructor's work for the case where the constructor throws: then no
  // destructor of the form runs, though the open flag may already have been set.
  HideVolumeCuttingVideo();
  SetCuttingVideoOpen(false);
  return Result;
}

// The page itself gets no layout: its resize events pass through eventFilter to
// PanelPageSelectVideoResize. Image1 and Image2 share one place, the drawn film for no source and
// the preview for an open one, and PageControlChange shows one of them. The aspect menu made here
// also serves Panel1 on the cutting page.
void TFormCuttingVideo::BuildSourcePage() {
  PanelPageSelectVideo = new QWidget(PageControl);
  PanelPageSelectVideo->setObjectName(QStringLiteral("PanelPageSelectVideo"));
  sPanelVideoMain = NewPanel(PanelPageSelectVideo, "sPanelVideoMain");
  sPanelVideo = NewPanel(sPanelVideoMain, "sPanelVideo");
  // Without this attribute a subclass of a plain widget may not paint a style sheet's background,
  // and the drag highlight on this panel is such a background.
  sPanelVideo->setAttribute(Qt::WA_StyledBackground, true);
  auto* Main = new QVBoxLayout(sPanelVideoMain);
  Main->setContentsMargins(0, 0, 0, 0);
  Main->addWidget(sPanelVideo);
  auto* Inner = new QVBoxLayout(sPanelVideo);
  Inner->setContentsMargins(4, 4, 4, 4);
  Image1 = NewLabel(sPanelVideo, "Image1", QString());
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("film"), 160, 160, SkinTextDim)));
  Image2 = NewLabel(sPanelVideo, "Image2", QString());
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setContextMenuPolicy(Qt::CustomContextMenu);
  Inner->addWidget(Image1, 1);
  Inner->addWidget(Image2, 1);
  Image2->hide();
  sBitBtnAddVideo = NewButton(PanelPageSelectVideo, "sBitBtnAddVideo", QStringLiteral("Выбрать видео для нарезки..."));
  sBitBtnAddVideo->setMinimumHeight(40);
  connect(sBitBtnAddVideo, &QPushButton::clicked, this, [this] { sBitBtnAddVideoClick(); });
  // Both pictures are watched so that a double click on either opens the file dialog, as the
  // button does.
  for (QLabel* L : {Image1, Image2}) L->installEventFilter(this);
  PopupMenuVideo = new QMenu(this);
  PopupMenuVideo->setObjectName(QStringLiteral("PopupMenuVideo"));
  PopupMenuVideoDARItems = PopupMenuVideo->addMenu(QStringLiteral("Пропорции видео"));
  PopupMenuVideoDARItems->setObjectName(QStringLiteral("PopupMenuVideoDARItems"));
  PopupMenuVideoDARAuto = PopupMenuVideoDARItems->addAction(QStringLiteral("Определить автоматически"));
  PopupMenuVideoDAR4_3 = PopupMenuVideoDARItems->addAction(QStringLiteral("4:3"));
  PopupMenuVideoDAR5_4 = PopupMenuVideoDARItems->addAction(QStringLiteral("5:4"));
  PopupMenuVideoDAR16_9 = PopupMenuVideoDARItems->addAction(QStringLiteral("16:9"));
  for (QAction* A : {PopupMenuVideoDARAuto, PopupMenuVideoDAR4_3, PopupMenuVideoDAR5_4, PopupMenuVideoDAR16_9})
    A->setCheckable(true);
  connect(PopupMenuVideo, &QMenu::aboutToShow, this, [this] { PopupMenuVideoPopup(); });
  connect(PopupMenuVideoDARAuto, &QAction::triggered, this, [this] { PopupMenuVideoDARAutoClick(); });
  connect(PopupMenuVideoDAR4_3, &QAction::triggered, this, [this] { SetUserAspect(4, 3); });
  connect(PopupMenuVideoDAR5_4, &QAction::triggered, this, [this] { SetUserAspect(5, 4); });
  connect(PopupMenuVideoDAR16_9, &QAction::triggered, this, [this] { SetUserAspect(16, 9); });
  connect(Image2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { PopupMenuVideo->popup(Image2->mapToGlobal(P)); });
  PanelPageSelectVideo->installEventFilter(this);
  PageControl->addWidget(PanelPageSelectVideo);
}

// Builds the player column with the hint, picture, time bar, cut fields and transport on the left,
// and the fragment list on the right. It only makes and connects; the bar stays without a duration
// or cut markers until OpenSourceVideo sets them.
void TFormCuttingVideo::BuildCuttingPage() {
  PanelPageCutting = new QWidget(PageControl);
  PanelPageCutting->setObjectName(QStringLiteral("PanelPageCutting"));
  auto* Row = new QHBoxLayout(PanelPageCutting);
  Row->setContentsMargins(10, 10, 10, 10);
  Row->setSpacing(10);
  auto* Player = new QVBoxLayout;
  Player->setSpacing(6);
  Row->addLayout(Player, 1);

  PanelHint = NewPanel(PanelPageCutting, "PanelHint");
  auto* HintRow = new QHBoxLayout(PanelHint);
  HintRow->setContentsMargins(10, 6, 4, 6);
  ImageInfo1 = NewLabel(PanelHint, "ImageInfo1", QString());
  ImageInfo1->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("info"), 20, 20, SkinAccent)));
  LabelHint = NewLabel(PanelHint, "LabelHint",
                       QStringLiteral("Для определения начала и конца нужного фрагмента видео передвигайте голубые "
                                      "маркеры вдоль линии плеера.\nЧтобы начать работу с новым фрагментом, нажмите "
                                      "кнопку \"Добавить новый фрагмент\"."));
  LabelHint->setWordWrap(true);
  ButtonCloseHint = NewButton(PanelHint, "ButtonCloseHint", QString());
  ButtonCloseHint->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("close"), 14, 14, SkinIcon))));
  ButtonCloseHint->setFixedSize(24, 24);
  ButtonCloseHint->setToolTip(QStringLiteral("Закрыть подсказку"));
  connect(ButtonCloseHint, &QPushButton::clicked, this, [this] { ButtonCloseHintClick(); });
  HintRow->addWidget(ImageInfo1, 0, Qt::AlignTop);
  HintRow->addWidget(LabelHint, 1);
  HintRow->addWidget(ButtonCloseHint, 0, Qt::AlignTop | Qt::AlignRight);
  Player->addWidget(PanelHint);

  Panel1 = new TRenderTargetWidget(PanelPageCutting);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setMinimumSize(320, 180);
  Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Panel1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { PopupMenuVideo->popup(Panel1->mapToGlobal(P)); });
  Panel1->installEventFilter(this);
  Player->addWidget(Panel1, 1);

  PlayerBottomPanel = NewPanel(PanelPageCutting, "PlayerBottomPanel");
  auto* Bottom = new QVBoxLayout(PlayerBottomPanel);
  Bottom->setContentsMargins(0, 0, 0, 0);
  Bottom->setSpacing(4);
  auto* Times = new QHBoxLayout;
  LabelCurTime = NewLabel(PlayerBottomPanel, "LabelCurTime", QStringLiteral("00:00:00.000"));
  LabelDuration = NewLabel(PlayerBottomPanel, "LabelDuration", QStringLiteral(" / 00:00:00.000"));
  LabelDuration->setStyleSheet(QStringLiteral("color: %1;").arg(SkinTextDim.name()));
  Times->setSpacing(0);
  Times->addWidget(LabelCurTime);
  Times->addWidget(LabelDuration);
  Times->addStretch(1);
  ButtonTimePosbarScale2 = NewSkinIconButton(PlayerBottomPanel, "ButtonTimePosbarScale2", QStringLiteral("zoomout"), 26,
                                             0, QStringLiteral("Уменьшить масштаб временной шкалы"));
  PosbarScale = new TPosbar(PlayerBottomPanel);
  PosbarScale->setObjectName(QStringLiteral("PosbarScale"));
  PosbarScale->setFixedSize(110, 18);
  SkinPosbar(PosbarScale);
  PosbarScale->SetMax(16);
  PosbarScale->setToolTip(QStringLiteral("Изменить масштаб временной шкалы"));
  ButtonTimePosbarScale1 = NewSkinIconButton(PlayerBottomPanel, "ButtonTimePosbarScale1", QStringLiteral("zoomin"), 26,
                                             0, QStringLiteral("Увеличить масштаб временной шкалы"));
  ButtonTimePosbarScale2->setEnabled(false);
  ButtonMute = NewSkinIconButton(PlayerBottomPanel, "ButtonMute", QStringLiteral("volume"), 26, 0, QString(),
                                 QStringLiteral("mute"));
  ButtonMute->OnClick = [this](TObject*) { ButtonMuteClick(); };
  // A double click runs the same handler as a click, so a quick second press is not lost.
  ButtonMute->OnDblClick = [this](TObject*) { ButtonMuteClick(); };
  Times->addWidget(ButtonTimePosbarScale2);
  Times->addWidget(PosbarScale);
  Times->addWidget(ButtonTimePosbarScale1);
  Times->addSpacing(10);
  Times->addWidget(ButtonMute);
  Bottom->addLayout(Times);
  TimePosbar = CreateTimePosbar(PlayerBottomPanel);
  QWidget* BarWidget = TimePosbarWidget(TimePosbar);
  BarWidget->setObjectName(QStringLiteral("TimePosbar"));
  BarWidget->setFixedHeight(96);
  Bottom->addWidget(BarWidget);
  // The zoom buttons and the scale slider are handed to the bar, which is why no click handler is
  // set for them here. The window learns of a new scale through OnChangeScale.
  TimePosbar->SetButtonScaleUp(ButtonTimePosbarScale1);
  TimePosbar->SetButtonScaleDown(ButtonTimePosbarScale2);
  TimePosbar->SetScalePosbar(PosbarScale);
  TimePosbar->SetMarkerNumberVisible(false);
  TimePosbar->OnBeginChangeTime = [this](TObject*) { TimePosbarBeginChangeTime(); };
  TimePosbar->OnMoveChangeTime = [this](TObject*) { TimePosbarMoveChangeTime(); };
  TimePosbar->OnEndChangeTime = [this](TObject*) { TimePosbarEndChangeTime(); };
  TimePosbar->OnChangeScale = [this](TObject*) { TimePosbarChangeScale(); };
  TimePosbar->OnSelectMarker = [this](TObject*) { TimePosbarSelectMarker(); };
  // Of what the bar reports, the marker's index and the first of the two times go on to the
  // handlers. The bar counts in milliseconds, while durations in this window are in microseconds.
  TimePosbar->OnMoveMarker = [this](TObject*, int32_t I, bool, int64_t T, int64_t) { TimePosbarMoveMarker(I, T); };
  TimePosbar->OnAfterMoveMarker = [this](TObject*, int32_t I, bool, int64_t T, int64_t) {
    TimePosbarAfterMoveMarker(I, T);
  };
  TimePosbar->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { TimePosbarMouseUp(); };
  TimePosbar->OnMouseLeave = [this](TObject*) { TimePosbar->update(); };

  // The fragment's controls left, the transport in the middle.
  auto* Controls = new QHBoxLayout;
  sPaneCutBgnEnd = NewPanel(PlayerBottomPanel, "sPaneCutBgnEnd");
  auto* Cut = new QGridLayout(sPaneCutBgnEnd);
  Cut->setContentsMargins(0, 0, 0, 0);
  Cut->setHorizontalSpacing(4);
  CutBeginButton = NewButton(sPaneCutBgnEnd, "CutBeginButton", QStringLiteral("Начало"));
  CutBeginButton->setToolTip(QStringLiteral("Установить как начало обрезки"));
  CutBeginButton->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("cutleft"), 16, 16, SkinIcon))));
  CutEndButton = NewButton(sPaneCutBgnEnd, "CutEndButton", QStringLiteral("Конец"));
  CutEndButton->setToolTip(QStringLiteral("Установить как конец обрезки"));
  CutEndButton->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("cutright"), 16, 16, SkinIcon))));
  connect(CutBeginButton, &QPushButton::clicked, this, [this] { CutBeginButtonClick(); });
  connect(CutEndButton, &QPushButton::clicked, this, [this] { CutEndButtonClick(); });
  const auto Edit = [this](const char* Name) {
    auto* E = new QLineEdit(sPaneCutBgnEnd);
    E->setObjectName(QString::fromLatin1(Name));
    // Digits that may stay blank; nothing is refused as it is typed.
    E->setInputMask(QStringLiteral("00:00:00.000; "));
    E->setMaxLength(12);
    E->setText(QStringLiteral("00:00:00.000"));
    E->setAlignment(Qt::AlignCenter);
    // The width is measured in the field's own font, with 20 pixels added for frame and margins,
    // so a full time fits whatever font is in use.
    E->setMinimumWidth(E->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) + 20);
    E->installEventFilter(this);
    return E;
  };
  CutBeginEdit = Edit("CutBeginEdit");
  CutEndEdit = Edit("CutEndEdit");
  // textEdited fires for the user's typing and not for setText. OpenSourceVideo can therefore fill
  // both fields without starting the change handlers.
  connect(CutBeginEdit, &QLineEdit::textEdited, this, [this] { CutBeginEditChange(); });
  connect(CutEndEdit, &QLineEdit::textEdited, this, [this] { CutEndEditChange(); });
  ButtonCutBeginDown = NewSkinIconButton(sPaneCutBgnEnd, "ButtonCutBeginDown", QStringLiteral("arrowleft"), 24, 0,
                                         QStringLiteral("Уменьшить время начала обрезки"));
  ButtonCutBeginUp = NewSkinIconButton(sPaneCutBgnEnd, "ButtonCutBeginUp", QStringLiteral("arrowright"), 24, 0,
                                       QStringLiteral("Увеличить время начала обрезки"));
  ButtonCutEndDown = NewSkinIconButton(sPaneCutBgnEnd, "ButtonCutEndDown", QStringLiteral("arrowleft"), 24, 0,
                                       QStringLiteral("Уменьшить время конца обрезки"));
  ButtonCutEndUp = NewSkinIconButton(sPaneCutBgnEnd, "ButtonCutEndUp", QStringLiteral("arrowright"), 24, 0,
                                     QStringLiteral("Увеличить время конца обрезки"));
  // The four step buttons and the play button act when the mouse goes down; the previous and next
  // frame buttons act on the click.
  ButtonCutBeginDown->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { SpinBeginBtnDownClick(); };
  ButtonCutBeginUp->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { SpinBeginBtnUpClick(); };
  ButtonCutEndDown->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { SpinEndBtnDownClick(); };
  ButtonCutEndUp->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { SpinEndBtnUpClick(); };
  Cut->addWidget(CutBeginButton, 0, 0, 1, 3);
  Cut->addWidget(CutEndButton, 0, 3, 1, 3);
  Cut->addWidget(ButtonCutBeginDown, 1, 0);
  Cut->addWidget(CutBeginEdit, 1, 1);
  Cut->addWidget(ButtonCutBeginUp, 1, 2);
  Cut->addWidget(ButtonCutEndDown, 1, 3);
  Cut->addWidget(CutEndEdit, 1, 4);
  Cut->addWidget(ButtonCutEndUp, 1, 5);
  Controls->addWidget(sPaneCutBgnEnd);
  PanelPlayerBottomBtns = NewPanel(PlayerBottomPanel, "PanelPlayerBottomBtns");
  auto* Buttons = new QHBoxLayout(PanelPlayerBottomBtns);
  Buttons->setContentsMargins(0, 0, 0, 0);
  ButtonBackStep = NewSkinIconButton(PanelPlayerBottomBtns, "ButtonBackStep", QStringLiteral("stepback"), 34, 0,
                                     QStringLiteral("Перейти на предыдущий кадр"));
  ButtonPlay = NewSkinIconButton(PanelPlayerBottomBtns, "ButtonPlay", QStringLiteral("play"), 44, 0,
                                 QStringLiteral("Воспроизвести"), QStringLiteral("pause"));
  ButtonNextStep = NewSkinIconButton(PanelPlayerBottomBtns, "ButtonNextStep", QStringLiteral("stepnext"), 34, 0,
                                     QStringLiteral("Перейти на следующий кадр"));
  ButtonBackStep->OnClick = [this](TObject*) { ButtonBackStepClick(); };
  ButtonPlay->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ButtonPlayClick(); };
  ButtonNextStep->OnClick = [this](TObject*) { ButtonNextStepClick(); };
  Buttons->addWidget(ButtonBackStep);
  Buttons->addWidget(ButtonPlay);
  Buttons->addWidget(ButtonNextStep);
  Controls->addStretch(1);
  Controls->addWidget(PanelPlayerBottomBtns);
  Controls->addStretch(2);
  Bottom->addLayout(Controls);
  Player->addWidget(PlayerBottomPanel);
  // No source is loaded while the page is being built, so the playing controls start disabled.
  SetPlayControlsEnabled(false);

  // The fragments, right.
  sPanelCutList = NewPanel(PanelPageCutting, "sPanelCutList");
  sPanelCutList->setFixedWidth(300);
  auto* List = new QVBoxLayout(sPanelCutList);
  List->setContentsMargins(0, 0, 0, 0);
  LabelSavedFragments = NewLabel(sPanelCutList, "LabelSavedFragments", QStringLiteral("Сохраняемые фрагменты:"));
  ListBoxCutting = new QListWidget(sPanelCutList);
  ListBoxCutting->setObjectName(QStringLiteral("ListBoxCutting"));
  ListBoxCutting->setItemDelegate(new TCuttingRowDelegate(this));
  ListBoxCutting->setUniformItemSizes(true);
  ListBoxCutting->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBoxCutting->setMouseTracking(true);
  // Without tracking, Qt reports mouse moves only while a button is held, and
  // ListBoxCuttingMouseMove would miss plain hovering. An item view gets its mouse events on the
  // viewport, so tracking and the event filter are set there.
  ListBoxCutting->viewport()->setMouseTracking(true);
  ListBoxCutting->viewport()->installEventFilter(this);
  ButtonAddCutting = NewButton(sPanelCutList, "ButtonAddCutting", QStringLiteral("Добавить новый фрагмент"));
  ButtonAddCutting->setMinimumHeight(36);
  connect(ButtonAddCutting, &QPushButton::clicked, this, [this] { ButtonAddCuttingClick(); });
  List->addWidget(LabelSavedFragments);
  List->addWidget(ListBoxCutting, 1);
  List->addWidget(ButtonAddCutting);
  Row->addWidget(sPanelCutList);
  PageControl->addWidget(PanelPageCutting);
}

void TFormCuttingVideo::BuildSavePage() {
  PanelPageCreate = new QWidget(PageControl);
  PanelPageCreate->setObjectName(QStringLiteral("PanelPageCreate"));
  auto* Page = new QVBoxLayout(PanelPageCreate);
  PanelVideoButtons = new QWidget(PanelPageCreate);
  PanelVideoButtons->setObjectName(QStringLiteral("PanelVideoButtons"));
  auto* Buttons = new QVBoxLayout(PanelVideoButtons);
  Buttons->setSpacing(12);
  // Makes one of the two large buttons. The icon carries its own picture for the disabled state,
  // so Qt does not have to derive a greyed one.
  const auto Kind = [this](const char* Name, const QString& Caption, const QString& Note, const char* Art) {
    auto* B = new QCommandLinkButton(Caption, Note, PanelVideoButtons);
    B->setObjectName(QString::fromLatin1(Name));
    QIcon Icon(QPixmap::fromImage(SkinArt(QString::fromLatin1(Art), 32, 32, SkinIcon)));
    Icon.addPixmap(QPixmap::fromImage(SkinArt(QString::fromLatin1(Art), 32, 32, SkinDisabled)), QIcon::Disabled);
    B->setIcon(Icon);
    B->setIconSize(QSize(32, 32));
    B->setMinimumWidth(520);
    return B;
  };
  ButtonSourceFormat = Kind("ButtonSourceFormat", QStringLiteral("Сохранить видео в исходном формате"),
                            QStringLiteral("Быстрое сохранение видео без потери качества"), "film");
  ButtonOtherFormats = Kind("ButtonOtherFormats", QStringLiteral("Сохранить видео в другом формате"),
                            QStringLiteral("Сохранение видео в любом другом формате"), "formats");
  connect(ButtonSourceFormat, &QCommandLinkButton::clicked, this, [this] { ButtonSourceFormatClick(); });
  connect(ButtonOtherFormats, &QCommandLinkButton::clicked, this, [this] { ButtonOtherFormatsClick(); });
  Buttons->addWidget(ButtonSourceFormat);
  Buttons->addWidget(ButtonOtherFormats);
  Page->addStretch(1);
  Page->addWidget(PanelVideoButtons, 0, Qt::AlignHCenter);
  Page->addStretch(1);
  // Stays disabled until OpenSourceVideo succeeds. From then on PageControlChange can turn it off
  // for the format page but does not turn it on again; opening another source does.
  ButtonSourceFormat->setEnabled(false);
  PageControl->addWidget(PanelPageCreate);
}

void TFormCuttingVideo::BuildBottomBar() {
  PanelBottom = NewPanel(this, "PanelBottom");
  auto* Bar = new QHBoxLayout(PanelBottom);
  Bar->setContentsMargins(16, 10, 16, 10);
  ButtonWatchVideo = NewButton(PanelBottom, "ButtonWatchVideo", QStringLiteral("Видеоурок"));
  ButtonWatchVideo->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("playrect"), 16, 16, SkinIcon))));
  ButtonBack = NewButton(PanelBottom, "ButtonBack", QStringLiteral("Назад"));
  ButtonNext = NewButton(PanelBottom, "ButtonNext", QStringLiteral("Далее"));
  ButtonSave = NewButton(PanelBottom, "ButtonSave", QStringLiteral("Сохранить"));
  ButtonClose = NewButton(PanelBottom, "ButtonClose", QStringLiteral("Отмена"));
  for (QPushButton* B : {ButtonBack, ButtonNext, ButtonSave, ButtonClose}) B->setMinimumWidth(110);
  // Enter in a time field commits the time; only the window's own default button takes it otherwise.
  for (QPushButton* B : findChildren<QPushButton*>()) B->setAutoDefault(false);
  ButtonSave->hide();
  Bar->addWidget(ButtonWatchVideo);
  Bar->addStretch(1);
  Bar->addWidget(ButtonBack);
  Bar->addWidget(ButtonNext);
  Bar->addWidget(ButtonSave);
  Bar->addWidget(ButtonClose);
  connect(ButtonWatchVideo, &QPushButton::clicked, this, [this] { ButtonWatchVideoClick(); });
  connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  // Save shares its handler with Next. On the cutting page it writes no file but moves on to the
  // format page, where the two large buttons take over; ArrangeButtons sees to it that one of Next
  // and Save is visible.
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
}

void TFormCuttingVideo::MakeTimers() {
  // The handler comes in as a member pointer, so a single wrapper catches and logs for all timers.
  // An exception must not get out of a timer event into Qt's event loop.
  const auto Make = [this](const char* Name, int32_t Interval, bool On, void (TFormCuttingVideo::*Handler)()) {
    auto* T = new TTimer(this);
    T->setObjectName(QString::fromLatin1(Name));
    T->SetInterval(Interval);
    T->OnTimer = [this, Handler](TObject*) {
      try {
        (this->*Handler)();
      } catch (...) {
        if (AppLog) AppLog->LogE(QStringLiteral("TFormCuttingVideo timer Except"));
      }
    };
    T->SetEnabled(On);
    return T;
  };
  SeekTimer_ = Make("SeekTimer_", 200, false, &TFormCuttingVideo::SeekTimer_Timer);
  // This timer and the next are on from the start, before the player exists. That works because
  // ticks come from the event loop, which does not run during the constructor.
  TimerSeekPosition = Make("TimerSeekPosition", 400, true, &TFormCuttingVideo::TimerSeekPositionTimer);
  TimerPosition = Make("TimerPosition", 200, true, &TFormCuttingVideo::TimerPositionTimer);
}

void TFormCuttingVideo::SkinTimePosbar() {
  // The bar's pictures: the playhead (normal, moving, pressed) and the cut markers (normal and
  // selected, each in three looks), drawn in the look's colours.
  FTimePosbarPictures = std::make_unique<TBitmap32List>();
  TBitmap32List& List = *FTimePosbarPictures;
  // Adds a picture and answers its index, so the list fills in call order: the playhead gets 0 to
  // 2, the normal markers 3 to 5, the selected ones 6 to 8. Blending is switched on because the
  // pictures have transparent surroundings.
  const auto Add = [&List](const QImage& Image) {
    TBitmap32& B = List.Add();
    B.FromImage(Image);
    B.SetDrawMode(dmBlend);
    return List.Count() - 1;
  };
  // The tip of the triangle and the 2 pixel stem share x = 6.5, the middle of the 13 pixel
  // picture. The stem starts at y = 6, inside the 8 pixel high triangle, so no gap shows between
  // them.
  const auto Thumb = [](const QColor& C) {
    QImage I(13, 60, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(C);
    P.drawPolygon(QPolygonF({QPointF(0.5, 0), QPointF(12.5, 0), QPointF(6.5, 8)}));
    P.fillRect(QRectF(5.5, 6, 2, 54), C);
    return I;
  };
  // A 15 by 22 pixel tag with its point at the top middle, x = 7.5. The corners lie on half
  // pixels, 0.5 to 14.5, so the 1 pixel outline falls on whole pixels and stays inside the
  // picture.
  const auto Marker = [](const QColor& C) {
    QImage I(15, 22, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(C.darker(150), 1));
    P.setBrush(C);
    P.drawPolygon(QPolygonF({QPointF(7.5, 0.5), QPointF(14.5, 7.5), QPointF(14.5, 21.5), QPointF(0.5, 21.5),
                             QPointF(0.5, 7.5)}));
    return I;
  };
  const int32_t T0 = Add(Thumb(SkinPlayhead)), T1 = Add(Thumb(SkinPlayhead.lighter(120))),
                T2 = Add(Thumb(SkinPlayhead.darker(110)));
  const QColor M(0x5A, 0xB4, 0xF0);
  const int32_t M0 = Add(Marker(M)), M1 = Add(Marker(M.lighter(115))), M2 = Add(Marker(M.darker(115)));
  const int32_t S0 = Add(Marker(SkinAccent)), S1 = Add(Marker(SkinAccent.lighter(120))),
                S2 = Add(Marker(SkinAccent.darker(110)));
  TTimePosbarBitmaps& B = TimePosbar->TimePosbarBitmaps();
  // The list is passed by address, so FTimePosbarPictures must stay alive and in place while the
  // bar may draw from it. The indexes below refer to this list, and the bar is told of the change
  // once all nine are set.
  B.SetBitmap32List(&List);
  B.BitmapIdxThumbNormal = T0;
  B.BitmapIdxThumbMove = T1;
  B.BitmapIdxThumbDown = T2;
  B.BitmapIdxMarkerNormal = M0;
  B.BitmapIdxMarkerMove = M1;
  B.BitmapIdxMarkerDown = M2;
  B.BitmapIdxMarkerSelectNormal = S0;
  B.BitmapIdxMarkerSelectMove = S1;
  B.BitmapIdxMarkerSelectDown = S2;
  TimePosbar->ChangeTimePosbarBitmaps();
  SetTimePosbarColors(TimePosbar, 0xFF1D2027, 0xFF4A5260, 0xFFA8B0BE);
  // The kept part of the source, between the markers, in the look's accent.
  TimePosbar->TimePosbarBlock()->LayerTime->ColorActive = Color32(SkinAccent.red(), SkinAccent.green(), SkinAccent.blue());
  // The scroll bar under the bar takes the timeline's pictures.
  if (FHost && TimePosbar->ScrollBar()) FHost->CopyTimeLineScrollPictures(*TimePosbar->ScrollBar());
  TimePosbar->TimePosbarBlock()->SetScale(1);
  TimePosbar->Resize();
}

// Answers false when the key cannot be opened, also when the registry class throws. Callers then
// go on without stored settings, so a failure here does not stop the window. The second argument
// allows the key to be created when it is missing.
bool TFormCuttingVideo::OpenSettingsKey(TRegistry& Registry) {
  try {
    return Registry.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true);
  } catch (...) {
    return false;
  }
}

bool TFormCuttingVideo::SourceOpen() const { return Video && !Video->VideoFile.isEmpty(); }

// ---- Pages ----

int32_t TFormCuttingVideo::ActivePage() const { return PageControl->currentIndex(); }

// An index outside the three pages is ignored. Only the stack changes here; titles and buttons
// still belong to the old page until the caller runs PageControlChange.
void TFormCuttingVideo::SetActivePage(int32_t Page) {
  if (Page >= pageSelectVideo && Page <= pageCreate) PageControl->setCurrentIndex(Page);
}

// Can be called repeatedly, also without a page change, as after a failed load. It works from the
// current page, SourceOpen and the fragment list, so these have to be up to date before the call.
void TFormCuttingVideo::PageControlChange() {
  const int32_t Page = ActivePage();
  const bool Open = SourceOpen();
  switch (Page) {
    case pageSelectVideo:
      LabelPage->setText(QStringLiteral("Выберите исходное видео"));
      ButtonNext->setEnabled(Open);
      ButtonNext->setDefault(Open);
      break;
    case pageCutting: {
      if (FFPlayer && !FFPlayer->FileName().isEmpty()) FFPlayer->RecreateScreen();
      LabelPage->setText(QStringLiteral("Разделите файл на фрагменты"));
      // Without at least one fragment there is nothing to save, so the way forward stays closed.
      const bool Any = !CutArray.empty();
      ButtonNext->setEnabled(Any);
      ButtonSave->setEnabled(Any);
      ButtonNext->setDefault(false);
      ButtonSave->setDefault(false);
      ListBoxCutting->setFocus();
      break;
    }
    case pageCreate:
      ButtonNext->setEnabled(false);
      ButtonSave->setEnabled(false);
      LabelPage->setText(QStringLiteral("Выберите формат видео"));
      // The test runs only while the button is enabled, so this step can take the choice away but
      // cannot bring it back.
      if (ButtonSourceFormat->isEnabled()) ButtonSourceFormat->setEnabled(CanSaveInSourceFormat());
      break;
    default: break;
  }
  ButtonBack->setEnabled(Page == pageCutting || Page == pageCreate);
  Image1->setVisible(!Open);
  Image2->setVisible(Open);
  static const char* const Pictures[] = {"film", "trim", "formats"};
  // The pictures stand in the order of the page constants. The clamp keeps the index valid even
  // for -1, which an empty stack reports as its current page.
  ImagePage->setPixmap(QPixmap::fromImage(SkinArt(QString::fromLatin1(Pictures[std::clamp(Page, 0, 2)]), 32, 32, SkinAccent)));
  PageControl->update();
}

void TFormCuttingVideo::ArrangeButtons() {
  const int32_t Page = ActivePage();
  // The cutting page does without the title row, which leaves more height for the picture. As this
  // changes the space around Panel1, the player's screen is made again below, though
  // PageControlChange has already done so.
  PanelTop->setVisible(Page != pageCutting);
  ButtonNext->setVisible(Page == pageSelectVideo);
  ButtonSave->setVisible(Page == pageCutting || Page == pageCreate);
  if (Page == pageCutting && FFPlayer && !FFPlayer->FileName().isEmpty()) FFPlayer->RecreateScreen();
}

// Playback pauses before the page turns. On the last page the index stays as it is and only the
// refresh runs.
void TFormCuttingVideo::ButtonNextClick() {
  PausePlayback();
  if (ActivePage() == pageCutting) {
    // Times still being typed are taken over before the page goes, rather than relying on when the
    // fields lose the focus.
    CutBeginEditExit();
    CutEndEditExit();
  }
  // Redrawing is held back so that the page and its title change in one step. The call with
  // nullptr is the counterpart, and each lock needs one.
  LockWindowUpdateNested(this);
  if (ActivePage() < pageCreate) SetActivePage(ActivePage() + 1);
  PageControlChange();
  LockWindowUpdateNested(nullptr);
  ArrangeButtons();
}

void TFormCuttingVideo::ButtonBackClick() {
  PausePlayback();
  if (ActivePage() == pageSelectVideo) return;
  LockWindowUpdateNested(this);
  SetActivePage(ActivePage() - 1);
  PageControlChange();
  LockWindowUpdateNested(nullptr);
  ArrangeButtons();
}

void TFormCuttingVideo::ButtonCloseClick() {
  try {
    // A failure while pausing is swallowed so that it cannot keep the window from closing. reject
    // leads through done to FormClose.
    if (ButtonPlay->Down()) PausePlayback();
  } catch (...) {
  }
  reject();
}

void TFormCuttingVideo::ButtonCloseHintClick() {
  PanelHint->hide();
  // The stored false is what ReadPlacement finds in the next window. If the key cannot be opened,
  // the hint is gone for this window only.
  TRegistry Reg;
  if (OpenSettingsKey(Reg)) Reg.WriteBool(QLatin1String(HintValue), false);
}

void TFormCuttingVideo::ButtonWatchVideoClick() {
  const QString Address = CutVideoHelpURL();
  if (!Address.isEmpty()) OpenURL(Address);
}

// ---- The source ----

void TFormCuttingVideo::sBitBtnAddVideoClick() {
  const QString Name = AskSourceFile ? AskSourceFile() : QString();
  update();
  OpenSourceVideo(Name);
}

// Wipes the old item in place, so SourceOpen answers false from here on, even if a later step
// throws before the new item is made.
void TFormCuttingVideo::ResetSourceState() {
  Video->DARUserInfo = TPoint(0, 0);
  Video->VideoFile.clear();
  Video->MetaInfo.AngleRotate = 0;
  FAngleRotate = 0;
}

// Loads in stages, each of which can refuse the file. An empty name returns before the wait cursor
// is set; after that the failing branches do not return but run on to the end, where the cursor is
// restored. Whether the cutting page opens is read from SourceOpen there, so a new failing branch
// must clear VideoFile.
void TFormCuttingVideo::OpenSourceVideo(const QString& FileName) {
  if (FileName.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto Fail = [this] {
    // The name is cleared before the message because a message box runs an event loop: timers and
    // handlers that act meanwhile must already see no open source.
    Video->VideoFile.clear();
    ShowMessage(TxtMessageCannotAddVideoFile, MB_ICONINFORMATION);
  };
  try {
    ResetSourceState();
    isDVD = IsDVDFileName(FileName);
    // A new source may be copyable where the last one was not.
    SetCuttingSourceFormatFailed(false);
    // The player and the decoder let go of the previous file before the item is replaced and the
    // new file is loaded.
    if (FFPlayer) FFPlayer->Stop(true);
    DecoderNew->CloseFile();
    Video = std::make_unique<TVideoItemFile>();
    if (!Video->LoadFromFileVideo(FileName)) {
      Fail();
    } else {
      FAngleRotate = Video->MetaInfo.AngleRotate;
      if (!BuildSourcePreview(FileName)) {
        // The extension is tested first, so a file with a known one skips the probing of its
        // stream: x.mp4 passes at once, while x.bin has its stream's duration read.
        Fail();
      } else if (!FileExtInList(FileName, VideoExts) && GetFileVideoStreamInfo(FileName, QString(), nullptr).Duration < 50) {
        // A file that is no known video shows no picture long enough to cut.
        Video->VideoFile.clear();
        ButtonNext->setEnabled(false);
        Image2->hide();
        Image1->show();
        ShowMessage(TxtMessageCannotAddVideoFile, MB_ICONINFORMATION);
      } else if (!DecoderNew->LoadFile(FileName) || DecoderNew->FirstVideoStreamIndex() < 0) {
        // Also reached by a file that loads but has no video stream, such as one that holds sound
        // alone.
        Fail();
      } else {
        DecoderNew->Decode();
        TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
        // The file's length is in microseconds and the bar counts milliseconds, dropping the rest:
        // 90 500 400 becomes 90 500. The limit below matters past 2 147 483 647 ms, about 596
        // hours, where a plain cast would overflow.
        const int64_t EndTime = Video->FFileDuration / 1000;
        B.SetEndTime(static_cast<int32_t>(std::min<int64_t>(EndTime, std::numeric_limits<int32_t>::max())));
        // The old fragments belong to the previous source, so they go before the first one is made
        // for this file.
        ClearFragments();
        OldItemIndex = -2;
        FDuration = Video->FFileDuration;
        // 40 ms in microseconds, the length of one frame at 25 frames a second; the file's own
        // rate is not looked at in this line.
        FFrameDuration = 40000;
        FHourOut = FDuration >= 3600LL * 1000000;
        VideoWidth = static_cast<int32_t>(std::lround(Video->VideoSize.X));
        VideoHeigth = static_cast<int32_t>(std::lround(Video->VideoSize.Y));
        Video->Size = TPoint(VideoWidth, VideoHeigth);
        B.SetTimePosition(0);
        B.SetStartTime(0);
        // The value is widened before the multiplication: one hour is 3 600 000 ms, and times 1000
        // that no longer fits 32 bits. The label shows the bar's end, so it agrees with the end
        // marker to the millisecond.
        LabelDuration->setText(QStringLiteral(" / ") + FormatMediaTime(int64_t(B.EndTime()) * 1000, FHourOut, true));
        TTimePosbarLayerMarkers& L = *B.LayerMarkers;
        // Marker 0 is the begin and marker 1 the end of the cut. A new source starts with the
        // whole file between them.
        L.SetMarkerCount(2);
        L.Markers()[0] = TMarkerData{0, true, true};
        // The ruler is lit from the begin marker to the end marker only.
        L.Markers()[1] = TMarkerData{B.EndTime(), false, false};
        L.UpdateVisibleMarkers();
        B.SetScaleToIndex(0);
        // An odd height is raised by one and the width follows in proportion: 640 by 361 becomes
        // 642 by 362, as 362 * 640 / 361 is 641.8. Video->Size was set before and keeps 640 by
        // 361, so the ratio is that of the source. The test for a positive height guards the
        // division.
        if (VideoHeigth % 2 != 0 && Video->Size.Y > 0) {
          ++VideoHeigth;
          VideoWidth = static_cast<int32_t>(std::nearbyint(double(VideoHeigth) * Video->Size.X / Video->Size.Y));
        }
        OpenSourceInPlayer();
        // The fragment has to exist before StoreMarkersInFragment below can write the marker times
        // into it, and the markers were set further up for the same reason.
        AddFragment();
        CutBeginEdit->setText(CutTimeText(0));
        CutEndEdit->setText(CutTimeText(B.EndTime()));
        StoreMarkersInFragment(true);
        ButtonSourceFormat->setEnabled(true);
        TimePosbar->Resize();
        // The start of the file is left as the position for TimerSeekPosition to work on; the
        // timer is switched on here in case it was off.
        FSeekPosition = 0;
        TimerSeekPosition->SetEnabled(true);
      }
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormCuttingVideo.OpenSourceVideo: ") + QString::fromUtf8(E.what()));
    // An exception is logged without a message to the user. Clearing the name makes the code below
    // treat the load as failed and keep the present page.
    Video->VideoFile.clear();
  } catch (...) {
    Video->VideoFile.clear();
  }
  // In every case.
  RefreshMarkers();
  if (SourceOpen()) {
    LockWindowUpdateNested(this);
    SetActivePage(pageCutting);
    PageControlChange();
    LockWindowUpdateNested(nullptr);
    ArrangeButtons();
    ButtonBack->setEnabled(true);
    PanelBottom->update();
  } else {
    PageControlChange();
  }
  QApplication::restoreOverrideCursor();
}

// ---- Drag and drop ----

bool TFormCuttingVideo::DragEnter(const QStringList& Names, const QPoint& Point) {
  // Kept for DragOver, which gets a position but no names.
  IsDragOnlyVideos = CutDragOnlyVideos(Names);
  FDragLastPoint = Point;
  const bool Welcome = CutDragAccepted(ActivePage(), Names);
  FDropHighlighted = Welcome;
  // The rule names the panel, so the colour does not spread to the pictures inside it. An empty
  // style sheet brings back the normal look.
  sPanelVideo->setStyleSheet(Welcome ? QStringLiteral("#sPanelVideo { background-color: %1; }").arg(SkinHover.name())
                                     : QString());
  return Welcome;
}

bool TFormCuttingVideo::DragOver(const QPoint& Point) {
  FDragLastPoint = Point;
  // When the drag is not of videos or another page is shown, the highlight stays as DragEnter left
  // it.
  if (!IsDragOnlyVideos || ActivePage() != pageSelectVideo) return true;
  // Point is in the window's coordinates while the panel sits inside other widgets, so its corner
  // is mapped to the window before the comparison.
  const bool Inside = QRect(sPanelVideo->mapTo(this, QPoint(0, 0)), sPanelVideo->size()).contains(Point);
  FDropHighlighted = Inside;
  sPanelVideo->setStyleSheet(Inside ? QStringLiteral("#sPanelVideo { background-color: %1; }").arg(SkinHover.name())
                                    : QString());
  return Inside;
}

void TFormCuttingVideo::DragLeave() {
  FDropHighlighted = false;
  sPanelVideo->setStyleSheet(QString());
}

// False is answered only while the window is disabled. A drop in which no file exists counts as
// handled and changes nothing.
bool TFormCuttingVideo::Drop(const QStringList& Names) {
  DragLeave();
  if (!isEnabled()) return false;
  QStringList Existing;
  // isFile leaves out folders and names that no longer exist. The extension is not looked at: a
  // dropped sound goes to OpenSourceVideo, which decides whether it can be used.
  for (const QString& N : Names)
    if (QFileInfo(N).isFile()) Existing << N;
  if (Existing.isEmpty()) return true;
  PausePlayback();
  OpenSourceVideo(Existing.first());
  return true;
}

void TFormCuttingVideo::dragEnterEvent(QDragEnterEvent* Event) {
  const QStringList Names = DroppedNames(Event->mimeData());
  // Returning without accepting refuses the drag, so dragged text or web links lead to no drop.
  if (Names.isEmpty()) return;
  DragEnter(Names, Event->position().toPoint());
  // A drop of files is taken on every page: the first existing file opens.
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
}

void TFormCuttingVideo::dragMoveEvent(QDragMoveEvent* Event) {
  DragOver(Event->position().toPoint());
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
}

void TFormCuttingVideo::dragLeaveEvent(QDragLeaveEvent* Event) {
  DragLeave();
  Event->accept();
}

void TFormCuttingVideo::dropEvent(QDropEvent* Event) {
  const QStringList Names = DroppedNames(Event->mimeData());
  Event->setDropAction(Qt::CopyAction);
  if (Drop(Names))
    Event->accept();
  else
    Event->ignore();
}

// ---- Placement, hint and closing ----

void TFormCuttingVideo::ReadPlacement() {
  TRegistry Reg;
  if (!OpenSettingsKey(Reg)) return;
  // Starts from the present geometry, so a value that was not stored leaves its side unchanged.
  QRect G = geometry();
  bool Designed = false;
  if (Reg.ValueExists(QStringLiteral("FrmCutting_L"))) {
    // The window is moved only when a left edge was stored. Otherwise a stored top is not applied
    // and Qt places the window itself.
    Designed = true;
    G.moveLeft(Reg.ReadInteger(QStringLiteral("FrmCutting_L"), G.left()));
  }
  if (Reg.ValueExists(QStringLiteral("FrmCutting_T"))) G.moveTop(Reg.ReadInteger(QStringLiteral("FrmCutting_T"), G.top()));
  // A stored size below the minimum is raised to it: 900 becomes 1200.
  if (Reg.ValueExists(QStringLiteral("FrmCutting_W")))
    G.setWidth(std::max(minimumWidth(), Reg.ReadInteger(QStringLiteral("FrmCutting_W"), G.width())));
  if (Reg.ValueExists(QStringLiteral("FrmCutting_H")))
    G.setHeight(std::max(minimumHeight(), Reg.ReadInteger(QStringLiteral("FrmCutting_H"), G.height())));
  resize(G.size());
  if (Designed) move(G.topLeft());
  if (Reg.ValueExists(QLatin1String(HintValue))) PanelHint->setVisible(Reg.ReadBool(QLatin1String(HintValue), true));
}

void TFormCuttingVideo::WritePlacement() {
  // The geometry of a maximized, minimized or full-screen window is no use as a normal size, so
  // the values of an earlier session stay in place.
  if (isMaximized() || isMinimized() || isFullScreen()) return;
  TRegistry Reg;
  if (!OpenSettingsKey(Reg)) return;
  const QRect G = geometry();
  Reg.WriteInteger(QStringLiteral("FrmCutting_L"), G.left());
  Reg.WriteInteger(QStringLiteral("FrmCutting_T"), G.top());
  Reg.WriteInteger(QStringLiteral("FrmCutting_W"), G.width());
  Reg.WriteInteger(QStringLiteral("FrmCutting_H"), G.height());
}

void TFormCuttingVideo::FormClose() {
  // Closing by the title bar comes here twice: closeEvent calls this, then QDialog's own
  // closeEvent rejects the dialog, which leads through done to here again. The flag keeps the
  // usage event from being sent twice.
  if (FClosed) return;
  FClosed = true;
  try {
    if (FFPlayer) {
      FFPlayer->SetMute(true);
      FFPlayer->Pause();
      FFPlayer->SetOnPosition(nullptr);
    }
    TimerPosition->SetEnabled(false);
    WritePlacement();
    // Without a host, or with its flag still false, the session counts as Cancel. With the flag
    // set, fConvSrcFormat decides between SplitOnly and Convert.
    const QString Value = !(FHost && FHost->ConvFlag()) ? QStringLiteral("Cancel")
                          : fConvSrcFormat             ? QStringLiteral("SplitOnly")
                                                       : QStringLiteral("Convert");
    if (SendUsage) SendUsage(QStringLiteral("FnSplitVideo"), Value);
    HideVolumeCuttingVideo();
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormCuttingVideo.FormClose Except"));
  }
}

// accept and reject both pass through here. The closing work comes first, while the window still
// has the state and geometry that WritePlacement stores.
void TFormCuttingVideo::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TFormCuttingVideo::closeEvent(QCloseEvent* Event) {
  FormClose();
  QDialog::closeEvent(Event);
}

void TFormCuttingVideo::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  if (SourceOpen() && ActivePage() == pageSelectVideo) PanelPageSelectVideoResize();
}

// Gathers the events of several child widgets in one place. The double click is consumed; the
// others are acted on here and still reach their widget. Exceptions stop here because they must
// not pass into Qt's event delivery.
bool TFormCuttingVideo::eventFilter(QObject* Watched, QEvent* Event) {
  try {
    if ((Watched == Image1 || Watched == Image2) && Event->type() == QEvent::MouseButtonDblClick) {
      sBitBtnAddVideoClick();
      return true;
    }
    if (Watched == PanelPageSelectVideo && Event->type() == QEvent::Resize) PanelPageSelectVideoResize();
    if (Watched == Panel1 && Event->type() == QEvent::Resize) Panel1Resize();
    // The filter is already active on the source page's widgets before the list is made, so the
    // pointer is tested first.
    if (ListBoxCutting && Watched == ListBoxCutting->viewport()) {
      if (Event->type() == QEvent::MouseMove) ListBoxCuttingMouseMove(static_cast<QMouseEvent*>(Event)->position().toPoint());
      if (Event->type() == QEvent::Leave) ListBoxCuttingMouseLeave();
      // The filter sees the release before the list does. Queuing lets the list finish with the
      // event first, so ListBoxCuttingClick runs outside its mouse handling and may change the
      // rows.
      if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        QMetaObject::invokeMethod(this, [this] { ListBoxCuttingClick(); }, Qt::QueuedConnection);
    }
    // Leaving a time field commits what was typed in it. The event still goes on to the field,
    // which needs it to drop its cursor.
    if ((Watched == CutBeginEdit || Watched == CutEndEdit) && Event->type() == QEvent::FocusOut) {
      if (Watched == CutBeginEdit)
        CutBeginEditExit();
      else
        CutEndEditExit();
    }
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormCuttingVideo.eventFilter Except"));
  }
  return QDialog::eventFilter(Watched, Event);
}
