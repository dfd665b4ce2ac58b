// The slideshow wizard's files page and its tools: adding and replacing files and folders, the
// thumbnails with their time panels and names, the trim and display-time windows a time panel
// opens, the project's length, and the per-file buttons (turn, crop, mute), moving, shuffling,
// deleting and clearing. Every command changes the thumbnails and FileItems together.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTransform>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/DlgProgressEvent.h"
#include "controls/FolderList.h"
#include "controls/FormState.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "controls/SkinArt.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The files the open dialog offers. ".DAT" is among the videos but no video extension, so such a
// file comes in as a picture.
const QString WizardVideoMasks = QStringLiteral(
    "*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;"
    "*.WMV;*.MTS;*.M2T; *.MOD");
// The trailing semicolon is harmless, because WizardFilter skips empty parts; it also trims the
// space before the last video mask.
const QString WizardPictureMasks =
    QStringLiteral("*.BMP;*.GIF;*.JP2;*.JPC;*.JPE;*.JPEG;*.JPG;*.WBMP;*.WDP;*.X3F;*.XIF;*.PNG;");

// A picture's display time when it comes in, ms.
constexpr int64_t WizardPhotoDuration = 7000;
// The cell of a thumbnail.
constexpr int32_t WizardThumbWidth = 140, WizardThumbHeight = 140;

// A filter entry of the Qt dialog: the caption and its masks, each also in lower case (the dialog
// compares names with their case).
QString WizardFilter(const QString& Caption, const QString& Masks) {
  // With the caption "Video" and the masks "*.AVI;*.MP4" the entry becomes "Video (*.AVI *.avi
  // *.MP4 *.mp4)": Qt wants the patterns in brackets, parted by spaces and not by semicolons.
  QStringList Patterns;
  for (QString M : Masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    M = M.trimmed();
    if (M.isEmpty()) continue;
    Patterns << M << M.toLower();
  }
  return Caption + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Hours, minutes and seconds, each at least two digits ("00:01:05"); hours without a limit.
QString WizardTimeText(int64_t Milliseconds) {
  // A negative time counts as zero and part seconds are dropped, so 65 999 ms gives 65 s and
  // "00:01:05". The field width of 2 is a minimum, so 360 000 s reads "100:00:00".
  const int64_t S = std::max<int64_t>(Milliseconds, 0) / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(S / 3600, 2, 10, QLatin1Char('0'))
      .arg((S / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(S % 60, 2, 10, QLatin1Char('0'));
}

// A turn as the display-time window takes it: 0, 90, 180 or 270.
int32_t WizardPlainAngle(int32_t Angle) { return ((Angle % 360) + 360) % 360; }

// The pieces of a time panel, drawn in the look's colours: a rounded left end, a middle that
// stretches and a rounded right end with a clock.
QImage TimePanelPiece(int32_t W, int32_t H, int32_t Part) {
  QImage I(W, H, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  QColor Fill = SkinPanelDark;
  Fill.setAlpha(220);
  P.setPen(Qt::NoPen);
  P.setBrush(Fill);
  const qreal R = H / 2.0;
  // The rectangle is wider than the piece by one radius, so its right-hand corners fall outside
  // the image and are cut off. For the 10 x 24 piece R is 12 and the rectangle runs from 0 to 22,
  // which leaves a straight edge for the middle piece to join.
  if (Part == 0) P.drawRoundedRect(QRectF(0, 0, W + R, H), R, R);
  else if (Part == 1) P.fillRect(I.rect(), Fill);
  else {
    // The mirror case: the rectangle starts one radius before the image, so only its right end
    // shows rounded. In the 25 px piece the 14 px clock sits at x = 5, which leaves 6 px to its
    // right.
    P.drawRoundedRect(QRectF(-R, 0, W + R, H), R, R);
    P.drawImage(QPoint(W - 20, (H - 14) / 2), SkinArt(QStringLiteral("clock"), 14, 14, SkinAccent));
  }
  return I;
}

// The frame every thumbnail is drawn on.
QImage ThumbFramePicture(int32_t W, int32_t H) {
  QImage I(W, H, QImage::Format_ARGB32);
  I.fill(SkinPanel);
  QPainter P(&I);
  P.setPen(SkinBorder);
  // With a one-pixel pen drawRect covers one pixel more than the given size each way, so W - 1 and
  // H - 1 keep the right and bottom border inside the picture.
  P.drawRect(0, 0, W - 1, H - 1);
  return I;
}

}  // namespace

// Builds the page and wires its controls. The browser has to come first, since the empty-list
// label and the three floating buttons are children of its viewport. The tool buttons and the menu
// items end in the same handlers, so a command behaves alike from either place.
void TFormWizardProject::CreateFilesPage() {
  PanelPageFiles = NewStepPanel("PanelPageFiles");
  auto* Col = new QVBoxLayout(PanelPageFiles);
  Col->setContentsMargins(12, 4, 12, 8);
  Col->setSpacing(8);

  BrowserFiles = new TImageEnMView(PanelPageFiles);
  BrowserFiles->setObjectName(QStringLiteral("BrowserFiles"));
  BrowserFiles->SetThumbWidth(WizardThumbWidth);
  BrowserFiles->SetThumbHeight(WizardThumbHeight);
  BrowserFiles->SetVertBorder(4);
  BrowserFiles->SetHorizBorder(0);
  BrowserFiles->SetEnableMultiSelect(true);
  BrowserFiles->SetSelectionWidth(3);
  BrowserFiles->SetSelectionColor(SkinTColor(SkinAccent));
  BrowserFiles->SetBackground(SkinTColor(SkinPanelDark));
  BrowserFiles->SetThumbnailsBackground(SkinTColor(SkinPanelDark));
  BrowserFiles->SetShowText(false);
  BrowserFiles->SetTextHints(true);
  BrowserFiles->SetEnableSoftShadow(false);
  BrowserFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BrowserFiles->viewport()->installEventFilter(this);
  BrowserFiles->OnDblClick = [this](TObject*) { BrowserFilesDblClick(); };
  BrowserFiles->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    // Kept for every mouse button, because OnDblClick brings no position: BrowserFilesDblClick
    // looks here to find the thumbnail that was hit.
    FLastMouse = QPoint(X, Y);
    BrowserFilesMouseDown(Button == mbRight, X, Y);
  };
  BrowserFiles->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button == mbLeft) BrowserFilesClick(X, Y);
  };
  BrowserFiles->OnMouseMove = [this](TObject*, TShiftState, int32_t X, int32_t Y) { BrowserFilesMouseMove(X, Y); };
  BrowserFiles->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t, int32_t, const TRect& R, QPainter& Canvas) {
    BrowserFilesImageDraw2(Index, R, Canvas);
  };
  BrowserFiles->OnImageSelect = [this](TObject*, int32_t) { BrowserFilesImageSelect(); };
  // Deselecting takes the same way as selecting, so the floating buttons also hide when the
  // selection goes away.
  BrowserFiles->OnImageDeselect = [this](TObject*, int32_t) { BrowserFilesImageSelect(); };
  Col->addWidget(BrowserFiles, 1);

  LabelEmptyPhotos = new QLabel(QStringLiteral("Для добавления видео и фото дважды кликните мышью..."), BrowserFiles->viewport());
  LabelEmptyPhotos->setObjectName(QStringLiteral("LabelEmptyPhotos"));
  LabelEmptyPhotos->setAlignment(Qt::AlignCenter);
  // The label lies over the browser's viewport; without this attribute it would take the very
  // double click its text asks for.
  LabelEmptyPhotos->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelEmptyPhotos->setStyleSheet(QStringLiteral("background: transparent; color: #8b94a3; font-size: 11pt;"));

  ButtonRotate = NewSkinIconButton(BrowserFiles->viewport(), "ButtonRotate", QStringLiteral("rotate"), 28, 0,
                                   QStringLiteral("Повернуть клип"));
  ButtonCrop = NewSkinIconButton(BrowserFiles->viewport(), "ButtonCrop", QStringLiteral("crop"), 28, 0,
                                 QStringLiteral("Кадрировать"));
  ButtonMute = NewSkinIconButton(BrowserFiles->viewport(), "ButtonMute", QStringLiteral("volume"), 28, 0,
                                 TxtClipMuteSound, QStringLiteral("mute"));
  for (TImageButton* B : {ButtonRotate, ButtonCrop, ButtonMute}) {
    B->hide();
    B->OnMouseDown = [this, B](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ButtonCropMouseDown(B); };
  }
  ButtonRotate->OnClick = ButtonRotate->OnDblClick = [this](TObject*) { ButtonRotateClick(); };
  ButtonCrop->OnClick = ButtonCrop->OnDblClick = [this](TObject*) { ButtonCropClick(); };
  ButtonMute->OnClick = ButtonMute->OnDblClick = [this](TObject*) { ButtonMuteClick(); };

  ImageTimePanel1 = TimePanelPiece(10, 24, 0);
  ImageTimePanel2 = TimePanelPiece(49, 24, 1);
  ImageTimePanel3 = TimePanelPiece(25, 24, 2);
  // ButtonAddPhotos1Click copies this picture's size into ThumbFrameWidth and ThumbFrameHeight,
  // from which RecordPicture works out how large a picture may be. Another size here therefore
  // changes the thumbnails' pictures too.
  ImageThumb = ThumbFramePicture(116, 116);

  auto* Tools = new QHBoxLayout;
  Tools->setSpacing(6);
  const auto NewTool = [this](const char* Name, const QString& Text, const QString& Icon, const QString& Hint) {
    return NewWizardButton(PanelPageFiles, Name, Text, Icon, Hint);
  };
  ButtonAddPhotos1 = NewTool("ButtonAddPhotos1", QStringLiteral("Добавить\r\nфайлы"), QStringLiteral("addfiles"), QString());
  ButtonAddPhotos2 = NewTool("ButtonAddPhotos2", QStringLiteral("Добавить\r\nпапку"), QStringLiteral("folder"), QString());
  ButtonMoveImage1 = NewTool("ButtonMoveImage1", QString(), QStringLiteral("arrowleft"), QStringLiteral("Переместить назад"));
  ButtonMoveImage2 = NewTool("ButtonMoveImage2", QString(), QStringLiteral("arrowright"), QStringLiteral("Переместить вперед"));
  ButtonRandom = NewTool("ButtonRandom", QStringLiteral("Перемешать"), QStringLiteral("random"), QString());
  ButtonDelPhotos = NewTool("ButtonDelPhotos", QStringLiteral("Удалить файл"), QStringLiteral("delete"), QString());
  ButtonClearPhotos = NewTool("ButtonClearPhotos", QStringLiteral("Очистить"), QString(), QString());
  ButtonAddPhotos1->setAutoDefault(true);
  ButtonAddPhotos1->setDefault(true);
  Tools->addWidget(ButtonAddPhotos1);
  Tools->addWidget(ButtonAddPhotos2);
  Tools->addStretch(1);
  for (QPushButton* B : {ButtonMoveImage1, ButtonMoveImage2, ButtonRandom, ButtonDelPhotos, ButtonClearPhotos})
    Tools->addWidget(B);
  Col->addLayout(Tools);
  connect(ButtonAddPhotos1, &QPushButton::clicked, this, [this] { ButtonAddPhotos1Click(ButtonAddPhotos1); });
  connect(ButtonAddPhotos2, &QPushButton::clicked, this, [this] { ButtonAddPhotos2Click(); });
  connect(ButtonMoveImage1, &QPushButton::clicked, this, [this] { ButtonMoveImage1Click(); });
  connect(ButtonMoveImage2, &QPushButton::clicked, this, [this] { ButtonMoveImage2Click(); });
  connect(ButtonRandom, &QPushButton::clicked, this, [this] { ButtonRandomClick(); });
  connect(ButtonDelPhotos, &QPushButton::clicked, this, [this] { ButtonDelPhotosClick(); });
  connect(ButtonClearPhotos, &QPushButton::clicked, this, [this] { ButtonClearPhotosClick(); });

  PopupBrowserPhotos = new QMenu(this);
  PopupBrowserPhotos->setObjectName(QStringLiteral("PopupBrowserPhotos"));
  auto NewItem = [this](const char* Name, const QString& Text, const QKeySequence& Keys) {
    QAction* A = PopupBrowserPhotos->addAction(Text);
    A->setObjectName(QString::fromLatin1(Name));
    A->setShortcut(Keys);
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action belongs to the page panel as well as to the menu: with WidgetWithChildrenShortcut
    // its key works while the focus is in the panel or one of its children, without the menu being
    // open.
    PanelPageFiles->addAction(A);
    return A;
  };
  ItemAddPhotos1 = NewItem("ItemAddPhotos1", QStringLiteral("Добавить файлы..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  ItemAddPhotos2 = NewItem("ItemAddPhotos2", QStringLiteral("Добавить папку с файлами..."),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  PopupBrowserPhotos->addSeparator();
  ItemDelPhotos = NewItem("ItemDelPhotos", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
  ItemClearPhotos = NewItem("ItemClearPhotos", QStringLiteral("Очистить..."), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  connect(ItemAddPhotos1, &QAction::triggered, this, [this] { ButtonAddPhotos1Click(ButtonAddPhotos1); });
  connect(ItemAddPhotos2, &QAction::triggered, this, [this] { ButtonAddPhotos2Click(); });
  connect(ItemDelPhotos, &QAction::triggered, this, [this] { ButtonDelPhotosClick(); });
  connect(ItemClearPhotos, &QAction::triggered, this, [this] { ButtonClearPhotosClick(); });

  // Carries a click on a time panel out of the mouse handler: BrowserFilesClick puts the
  // thumbnail's index into Tag and starts the timer, and the trim or display-time window opens
  // from its tick. A Tag of -1 means that nothing is waiting.
  TimerClickForTimePanel = new TTimer(this);
  TimerClickForTimePanel->SetInterval(50);
  TimerClickForTimePanel->SetEnabled(false);
  TimerClickForTimePanel->Tag = -1;
  TimerClickForTimePanel->OnTimer = [this](TObject*) { TimerClickForTimePanelTimer(); };
}

// ---- Adding and replacing ----

QStringList TFormWizardProject::RunFileDialog(bool Multiple) {
  // Without a host or a dialog the result is an empty list, the same as after a cancel, so callers
  // have one case to check.
  QFileDialog* D = FHost ? FHost->OpenDialogFiles() : nullptr;
  if (!D) return {};
  // The dialog is the main window's; while it shows it belongs to the wizard, over which it opens.
  QWidget* OldParent = D->parentWidget();
  const Qt::WindowFlags Flags = D->windowFlags();
  // The flags are handed over with the parent because setParent without them resets them, and the
  // dialog would then become a plain child inside the wizard instead of a window of its own.
  D->setParent(this, Flags);
  D->setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!ProgramOptions.FVideoPath.isEmpty()) D->setDirectory(ProgramOptions.FVideoPath);
  const QStringList Filters{WizardFilter(TxtMediaVideoFiles, WizardVideoMasks), WizardFilter(TxtWizardPhotos, WizardPictureMasks),
                            WizardFilter(TxtWizardVideosAndPhotos, WizardVideoMasks + QLatin1Char(';') + WizardPictureMasks)};
  D->setNameFilters(Filters);
  D->selectNameFilter(Filters[2]);
  D->selectFile(QString());
  const QStringList Chosen = D->exec() == QDialog::Accepted ? D->selectedFiles() : QStringList();
  // Multiple selection off again; the dialog goes back to its window.
  D->setFileMode(QFileDialog::ExistingFiles);
  // The dialog must be handed back before the wizard goes: a Qt parent deletes its children, so it
  // would otherwise be destroyed together with this window.
  D->setParent(OldParent, Flags);
  return Chosen;
}

std::unique_ptr<TBitmap32> TFormWizardProject::RecordPicture(TWizardFileItem& Item, bool ReadRotation) {
  // Two pixels less than the frame leave its one-pixel border visible on each side: a frame of 116
  // gives a picture of at most 114.
  const int32_t W = ThumbFrameWidth - 2, H = ThumbFrameHeight - 2;
  if (Item.IsVideoFile) return LoadWizardVideoThumbnail(Item, W, H, ReadRotation);
  auto B = std::make_unique<TBitmap32>();
  LoadPictureToBitmap32Ex(B.get(), Item.FileName, W, H, true);
  // A file that does not read leaves the bitmap empty. It is returned as it is, and
  // ComposeThumbnail then shows the bare frame.
  if (!B->Empty()) ResizeBitmap32(B.get(), W, H, true);
  return B;
}

// Centres twice, the picture on the frame and the frame on the cell. A 114 x 64 picture goes to
// (1, 26) on a 116 px frame, and the frame goes to (12, 12) on the 140 px square. Only its
// arguments and constants are used, so workers can run it side by side.
std::unique_ptr<TBitmap32> TFormWizardProject::ComposeThumbnail(const QImage& Frame, const TBitmap32& Picture) {
  TBitmap32 Work;
  Work.FromImage(Frame);
  if (!Picture.Empty()) {
    Work.SetDrawMode(dmBlend);
    Work.Draw((Work.Width() - Picture.Width()) / 2, (Work.Height() - Picture.Height()) / 2, Picture);
  }
  auto Result = std::make_unique<TBitmap32>(WizardThumbWidth, WizardThumbWidth);
  Result->Clear(0xFF000000u | SkinPanelDark.rgb());
  Result->Draw((WizardThumbWidth - Work.Width()) / 2, (WizardThumbWidth - Work.Height()) / 2, Work);
  return Result;
}

// Decides what a record keeps before its file is read. It runs on the window's thread for each
// file before the workers start, so each worker gets a finished copy and needs no look at
// FileItems.
TWizardFileItem TFormWizardProject::PrepareRecord(const TWizardFileItem& Old, const QString& FileName, bool AddMode) {
  TWizardFileItem Item = Old;
  // The same file keeps what the steps below do not overwrite.
  if (Item.FileName != FileName) InitWizardFileItem(Item);
  Item.FileName = FileName;
  Item.IsVideoFile = IsVideoFileExt(FileName);
  if (Item.IsVideoFile) {
    // A video loses its trim even when it is replaced by itself; the length stays 0 until
    // RecordPicture takes it from the file.
    Item.CutBegin = 0;
    Item.Duration = 0;
  } else {
    // When adding, the record comes from a freshly initialised one, so only a replacement can
    // bring a crop along, namely when the picture is replaced by itself.
    if (!AddMode) ResetWizardItemCrop(Item);
    // A picture that comes in, also in place of another file, shows for 7 s; one replaced by itself
    // keeps its time.
    if (AddMode || Item.Duration <= 0) Item.Duration = WizardPhotoDuration;
  }
  return Item;
}

// The order matters: RecordPicture comes first because it fills the record from the file, and only
// then is the turn copied out of MetaInfo. The picture may be empty but not null, since it is
// dereferenced for the thumbnail.
TFormWizardProject::TRecordRead TFormWizardProject::ReadRecord(TWizardFileItem Item, const QImage& Frame) {
  TRecordRead R;
  std::unique_ptr<TBitmap32> Picture = RecordPicture(Item, true);
  // A video's thumbnail fills its length and turn; its crop goes.
  if (Item.IsVideoFile) ResetWizardItemCrop(Item);
  R.Thumb = ComposeThumbnail(Frame, *Picture);
  // The turn starts again from MetaInfo, so one made with ButtonRotate is dropped when a file is
  // read anew. For a picture the reading does not touch MetaInfo, and the value is the one
  // PrepareRecord handed over.
  Item.RotateAngle = Item.MetaInfo.AngleRotate;
  R.Item = std::move(Item);
  return R;
}

// Works in three stages: records are prepared here, read by workers, and put into the grid and
// FileItems here in the order of Files, whichever read ends first. The lock and the wait cursor
// set at the start are given back by Finish, which therefore has to run on each way out.
void TFormWizardProject::AddFiles(const QStringList& Files, bool Replace) {
  LockWindowUpdate(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::unique_ptr<TFormProgressEvent> Progress;
  // The files are read on workers, in order, while this thread puts each in its place as its turn
  // comes. A stop lets the reads not begun yet end at once; the end waits for those under way.
  std::unique_ptr<TWorkInTurn<std::shared_ptr<TRecordRead>>> Reads;
  bool Added = false;
  auto Finish = [&] {
    // The workers are stopped and joined before anything else is taken down. The scroll to the end
    // follows only if something was added, and the window is unlocked last, after the controls are
    // up to date.
    Reads.reset();
    Progress.reset();
    if (!Replace && Added) BrowserFiles->SetViewY(BrowserFiles->MaxViewY());
    UpdateComponents();
    LockWindowUpdate(false);
    QApplication::restoreOverrideCursor();
  };
  try {
    if (Files.size() > 4) {
      Progress = std::make_unique<TFormProgressEvent>(this);
      Progress->setWindowModality(Qt::ApplicationModal);
      Progress->show();
      Progress->ProgressBar->setValue(0);
      Progress->ProcessMessages();
    }
    const int32_t Count = int32_t(Files.size());
    // The selection is read once, before any events run, so a later change of it cannot send the
    // file to another thumbnail. When adding, the -1 is not used, as each file gets an index of
    // its own.
    const int32_t Replaced = Replace ? BrowserFiles->SelectedImage() : -1;
    if (Replace && (Replaced < 0 || Replaced >= int32_t(FileItems.size()))) {
      Finish();
      return;
    }
    TWizardFileItem Fresh;
    InitWizardFileItem(Fresh);
    // A deep copy, so the workers do not share pixels with the member. The copies inside the jobs
    // share this one, which they only read.
    const QImage Frame = ImageThumb.copy();
    std::vector<TWorkInTurn<std::shared_ptr<TRecordRead>>::TJob> Jobs;
    for (int32_t j = 0; j < Count; ++j) {
      // When replacing, each file starts from the selected record, since that record tells whether
      // the file is the same one and may keep its settings.
      TWizardFileItem Item = PrepareRecord(Replace ? FileItems[size_t(Replaced)] : Fresh, Files[j], !Replace);
      // The job owns its record and frame and touches neither widgets nor FileItems. The shared
      // pointer gives a job skipped by a stop a plain result, null, which the loop below tests
      // for.
      Jobs.push_back([Item = std::move(Item), Frame] { return std::make_shared<TRecordRead>(ReadRecord(Item, Frame)); });
    }
    // Between one and four threads: two cores give 2, sixteen give 4.
    Reads = std::make_unique<TWorkInTurn<std::shared_ptr<TRecordRead>>>(std::move(Jobs),
                                                                       std::clamp(QThread::idealThreadCount(), 1, 4));
    for (int32_t j = 0; j < Count; ++j) {
      if (Progress && Progress->Stop) break;
      // While a read is under way the window's events run: with the progress window up all of them
      // (its Cancel answers, other windows ignore input), else all but input.
      const std::shared_ptr<TRecordRead> Read =
          Reads->Take(size_t(j), Progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
      // Asked again after the wait, because Cancel may have been pressed while Take was running
      // the events. The file just read is then not added, and those already in place stay.
      if (Progress && Progress->Stop) break;
      if (!Read) break;
      int32_t Index = Replaced;
      if (!Replace) {
        BrowserFiles->AppendImage();
        // The grid and the records grow together, one entry each; this index is then used for
        // both, so they have to have the same length beforehand.
        Index = AddWizardFileItem(FileItems);
      }
      // The index is checked again because events ran during Take, and a replaced record chosen
      // before the loop need not be there any more.
      if (Index >= 0 && Index < int32_t(FileItems.size())) {
        FileItems[size_t(Index)] = Read->Item;
        BrowserFiles->SetImage(Index, *Read->Thumb);
        BrowserFiles->SetImageBottomText(Index, QFileInfo(Files[j]).fileName());
        BrowserFiles->SetImageFileName(Index, Files[j]);
        Added = Added || !Replace;
      }
      if (Progress) {
        // The progress window exists only from five files on, so Count - 1 is at least 4 and the
        // division is sound. With five files and a maximum of 100 the third one (j = 2) gives 50
        // and the last one 100.
        Progress->ProgressBar->setValue(
            int32_t(std::nearbyint(double(j) / (Count - 1) * Progress->ProgressBar->maximum())));
        Progress->ProcessMessages();
      }
    }
  } catch (...) {
    // An exception thrown in a worker arrives here through Take. The cleanup runs first, then the
    // error goes on to the caller; files placed before it stay.
    Finish();
    throw;
  }
  Finish();
}

// Sender is only compared, never used as an object: the browser itself means that the selected
// file is replaced and one file may be chosen, anything else means adding with a multiple choice.
void TFormWizardProject::ButtonAddPhotos1Click(QObject* Sender) {
  const bool Replace = Sender == BrowserFiles;
  const QStringList Chosen = RunFileDialog(!Replace);
  if (!Chosen.isEmpty()) {
    // Set before AddFiles, because its workers read these two static values in RecordPicture; they
    // must not change while reads are under way.
    ThumbFrameWidth = ImageThumb.width();
    ThumbFrameHeight = ImageThumb.height();
    AddFiles(Chosen, Replace);
    // The next call of RunFileDialog opens in the folder of the first chosen file.
    ProgramOptions.FVideoPath = QFileInfo(Chosen.first()).absolutePath() + QLatin1Char('/');
  }
  AdjustThumbnailSpacing(BrowserFiles);
}

void TFormWizardProject::ButtonAddPhotos2Click() {
  const QString Folder = SelectFolder(TxtWizardChooseFolder, false);
  if (!Folder.isEmpty()) {
    QStringList Names;
    ScanFolder(Folder, nullptr, &Names, -1, true, true);
    if (Names.isEmpty()) {
      ShowMessageBox(TxtClipNoImagesInFolder, MB_OK | MB_ICONINFORMATION);
      UpdateComponents();
    } else {
      // The scanned names are made whole by putting the folder straight in front. No separator is
      // added here, so the join relies on the one Folder ends with.
      for (QString& Name : Names) Name.prepend(Folder);
      AddFiles(Names, false);
    }
  }
  AdjustThumbnailSpacing(BrowserFiles);
}

void TFormWizardProject::BrowserFilesDblClick() {
  // The position is that of the press belonging to this double click. On a thumbnail the file is
  // replaced, on an empty place files are added.
  const int32_t Index = BrowserFiles->ImageAtPos(FLastMouse.x(), FLastMouse.y());
  if (Index >= 0)
    ButtonAddPhotos1Click(BrowserFiles);
  else
    ButtonAddPhotos1Click(ButtonAddPhotos1);
}

// ---- Drawing and the time panels ----

void TFormWizardProject::CheckBrowserTimePanels() {
  const size_t Count = size_t(std::max(BrowserFiles->ImageCount(), 0));
  // Both lists run parallel to the thumbnails. A change in their number voids every entry until
  // its thumbnail is drawn again; the rectangle of -1 values cannot be hit, since no X is both at
  // least -1 and below -1.
  if (BrowserTimePanels.size() != Count) {
    BrowserTimePanels.assign(Count, TRect(-1, -1, -1, -1));
    BrowserPhotosRects.assign(Count, TRect());
  }
}

// Runs for each thumbnail drawn and does more than paint: it records where the thumbnail and its
// time panel lie, which UpdateCropButtonPos and HitTestTimePanel depend on, and it keeps the
// floating buttons in place while the grid scrolls.
void TFormWizardProject::BrowserFilesImageDraw2(int32_t Index, const TRect& R, QPainter& Canvas) {
  CheckBrowserTimePanels();
  if (Index < 0 || size_t(Index) >= BrowserPhotosRects.size()) return;
  BrowserPhotosRects[size_t(Index)] = R;
  // The floating buttons follow their thumbnail, and hide once it has scrolled out of view.
  const int32_t Selected = BrowserFiles->SelectedImage();
  if (Selected >= 0 && ButtonCrop->Tag == Index) UpdateCropButtonPos();
  // A thumbnail out of view brings no draw of its own, so the drawing of any other one checks
  // where the selected one has gone.
  if (Selected >= 0 && ButtonCrop->isVisible()) {
    const int32_t Top = BrowserFiles->ImageY(Selected);
    if (Top >= BrowserFiles->viewport()->height() || Top + BrowserFiles->ThumbHeight() <= 0) UpdateCropButtonPos();
  }
  // A thumbnail can be drawn before it has a record, because AddFiles appends the image first; the
  // time panel is then left out.
  if (Index < int32_t(FileItems.size())) {
    const TWizardFileItem& Item = FileItems[size_t(Index)];
    QFont Font = Canvas.font();
    Font.setPointSize(9);
    Canvas.setFont(Font);
    const QString Text = FormatMilliseconds(Item.Duration);
    const int32_t tw = Canvas.fontMetrics().horizontalAdvance(Text);
    const int32_t w1 = ImageTimePanel1.width(), w3 = ImageTimePanel3.width();
    const int32_t h1 = ImageTimePanel1.height(), h2 = ImageTimePanel2.height();
    // Laid out from the right edge. With R.Right = 140 and a text 50 px wide the clock piece
    // starts at 111 and L is 49: the left piece covers 49 to 59, the middle is stretched over the
    // 52 px up to 111, and the text is centred between 49 and 111, clear of the clock.
    const int32_t Right = R.Right - w3 - 4;
    const int32_t L = Right - (tw + 12);
    Canvas.drawImage(QPoint(Right, R.Top + 2), ImageTimePanel3);
    Canvas.drawImage(QPoint(L, R.Top + 2), ImageTimePanel1);
    Canvas.drawImage(QRect(L + w1, R.Top + 2, std::max(0, tw + 12 - w1), h2), ImageTimePanel2);
    Canvas.setPen(SkinText);
    Canvas.drawText(QRect(L, R.Top + 2, tw + 12, h1 - 2), Qt::AlignCenter | Qt::TextSingleLine, Text);
    // Kept in viewport coordinates for HitTestTimePanel, so a panel can be clicked only after its
    // thumbnail has been drawn.
    BrowserTimePanels[size_t(Index)] = TRect(L, R.Top + 2, R.Right - 4, R.Top + h1);
  }
  // The file name on a strip below the frame.
  QRect Strip(QPoint(R.Left, R.Bottom - (BrowserFiles->ThumbWidth() - ThumbFrameWidth) / 2),
              QPoint(R.Right - 1, R.Top + BrowserFiles->ThumbHeight() - 1));
  Canvas.fillRect(Strip, SkinPanelDark);
  QFont Small = Canvas.font();
  Small.setPixelSize(10);
  Canvas.setFont(Small);
  const int32_t Side = 8;
  const int32_t TextH = Canvas.fontMetrics().height();
  Strip.adjust(Side, 0, -Side, 0);
  // The strip shrinks to one text line around its own middle; the width left after the side
  // margins also sets where a long name is cut with an ellipsis.
  Strip = QRect(Strip.left(), Strip.center().y() - TextH / 2, Strip.width(), TextH);
  Canvas.setPen(SkinTextDim);
  Canvas.drawText(Strip, Qt::AlignCenter | Qt::TextSingleLine,
                  Canvas.fontMetrics().elidedText(BrowserFiles->ImageBottomText(Index), Qt::ElideRight, Strip.width()));
}

int32_t TFormWizardProject::HitTestTimePanel(int32_t X, int32_t Y) const {
  // A move or release can come with a point outside the viewport while a button is held, so the
  // point is checked before a thumbnail is looked up.
  if (!BrowserFiles->viewport()->rect().contains(X, Y)) return -1;
  const int32_t Index = BrowserFiles->ImageAtPos(X, Y);
  if (Index < 0 || size_t(Index) >= BrowserTimePanels.size()) return -1;
  const TRect& P = BrowserTimePanels[size_t(Index)];
  // The right and bottom edges do not belong to the panel, so a panel from 49 to 136 answers to X
  // from 49 to 135.
  return X >= P.Left && Y >= P.Top && X < P.Right && Y < P.Bottom ? Index : -1;
}

void TFormWizardProject::BrowserFilesClick(int32_t X, int32_t Y) {
  const int32_t Index = HitTestTimePanel(X, Y);
  if (Index < 0) return;
  TimerClickForTimePanel->Tag = Index;
  // Off and on again restarts the interval, so a second click within it leaves one tick, for the
  // index clicked last.
  TimerClickForTimePanel->SetEnabled(false);
  TimerClickForTimePanel->SetEnabled(true);
}

void TFormWizardProject::BrowserFilesMouseMove(int32_t X, int32_t Y) {
  BrowserFiles->viewport()->setCursor(HitTestTimePanel(X, Y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormWizardProject::BrowserFilesImageSelect() {
  // Restarting the timer gathers a run of selection events into one update of the controls after
  // the last of them; the floating buttons do not wait and move at once.
  TimerUpdateComponents->SetEnabled(false);
  TimerUpdateComponents->SetEnabled(true);
  UpdateCropButtonPos();
}

void TFormWizardProject::TimerClickForTimePanelTimer() {
  // The timer is stopped and Tag emptied before the window opens, because that window runs an
  // event loop of its own in which a timer still running would tick again.
  TimerClickForTimePanel->SetEnabled(false);
  const int32_t Index = TimerClickForTimePanel->Tag;
  TimerClickForTimePanel->Tag = -1;
  if (Index >= 0) OnClickForTimePanel(Index);
}

void TFormWizardProject::OnClickForTimePanel(int32_t Index) {
  if (Index < 0 || Index >= int32_t(FileItems.size()) || FTrimOpen) return;
  FTrimOpen = true;
  // Clears the flag on every way out, exceptions included; a flag left set would keep time panels
  // from opening anything more.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{FTrimOpen};
  // A copy, not a reference: events run while the window is open, and FileItems may change or move
  // in memory. The result is therefore written through the index, after a new check of the range.
  const TWizardFileItem Item = FileItems[size_t(Index)];
  if (Item.IsVideoFile) {
    std::unique_ptr<TVideoItemFile> Clip = WizardFileItemToVideoItem(Item, *ManagerEffects);
    if (!Clip) {
      ShowMessageBox(TxtClipCannotLoadFileDamaged, MB_OK | MB_ICONERROR);
    } else {
      TFormCutVideo D(this);
      D.SoundButton->hide();
      // Records count in milliseconds, the trim window in units a thousand times finer, and it
      // takes an end instead of a length. A start of 2000 and a length of 5000 go in as 2 000 000
      // and 7 000 000; 3 000 000 and 6 000 000 coming back are stored as 3000 and 3000.
      int64_t Begin = Item.CutBegin * 1000, End = (Item.CutBegin + Item.Duration) * 1000;
      if (D.ShowModalEx(TxtClipTrimVideo, Item.FileName, Clip->CropInfo, Clip->GetAngleRotate(), Begin, End, 0,
                        Item.IsVideoMute, FFrameDuration) == 1 &&
          Index < int32_t(FileItems.size())) {
        FileItems[size_t(Index)].CutBegin = Begin / 1000;
        FileItems[size_t(Index)].Duration = (End - Begin) / 1000;
      }
    }
  } else {
    std::unique_ptr<TVideoItemPhoto> Clip = WizardFileItemToPhotoItem(Item, *ManagerEffects);
    if (Clip) {
      TFormCutPhoto D(this);
      D.CheckBoxApplyAll->show();
      int64_t Duration = Item.Duration;
      bool ApplyAll = false;
      if (D.ShowModalEx(TxtClipPhotoDuration, Item.FileName, Clip->CropInfo, WizardPlainAngle(Clip->GetAngleRotate()),
                        Duration, ApplyAll) == 1 &&
          Index < int32_t(FileItems.size())) {
        // Accepting sets the chosen picture's time; with the box ticked the other pictures get it
        // too, while videos keep the length of their trim.
        FileItems[size_t(Index)].Duration = Duration;
        if (ApplyAll)
          for (TWizardFileItem& Other : FileItems)
            if (!Other.IsVideoFile) Other.Duration = Duration;
      }
    }
  }
  // Runs after a cancel as well, which changes nothing. The repaint below is needed because the
  // time is painted into the grid and no thumbnail is set anew here.
  UpdateProjectDuration();
  BrowserFiles->viewport()->update();
}

int64_t TFormWizardProject::TitleDurationMs(double Seconds) {
  // Not-a-number and infinity are turned away first, since rounding them to an integer gives no
  // defined value. 2.5 s becomes 2500 ms, and zero or less gives 0.
  if (!std::isfinite(Seconds) || Seconds <= 0) return 0;
  return int64_t(std::llround(Seconds * 1000.0));
}

// Plain sums, with nothing taken off for transitions. Two pictures of 7000 and a video of 12 500
// make 26 500 ms, shown as "00:00:26". The files page's label gets the files alone; the music
// page's label also gets the titles that have a file name.
void TFormWizardProject::UpdateProjectDuration() {
  int64_t Total = 0;
  for (const TWizardFileItem& Item : FileItems) Total += Item.Duration;
  LabelProjectDuration->setText(TxtClipTotalProjectDuration + QLatin1Char(' ') + WizardTimeText(Total));
  if (!FirstFileName.isEmpty()) Total += TitleDurationMs(EditTitleBgnDur->Value());
  if (!SecondFileName.isEmpty()) Total += TitleDurationMs(EditTitleEndDur->Value());
  LabelMusicTime2->setText(TxtClipTotalProjectDuration + QLatin1Char(' ') + WizardTimeText(Total));
  int64_t Music = 0;
  for (int32_t i = 0; i < TempTrackList->Count(); ++i)
    if (const TMusicTrack* T = TempTrackList->GetTrack(i)) Music += T->CutEnd - T->CutBegin;
  LabelMusicTime1->setText(TxtClipTotalMusicDuration + QLatin1Char(' ') + WizardTimeText(Music));
}

// ---- The floating buttons ----

void TFormWizardProject::UpdateCropButtonPos() {
  const int32_t Index = BrowserFiles->SelectedImage();
  // The tags are set even when the buttons are about to hide. The click handlers take their file
  // from them, and -1 makes those handlers return.
  for (TImageButton* B : {ButtonRotate, ButtonCrop, ButtonMute}) B->Tag = Index;
  const int32_t Top = Index >= 0 ? BrowserFiles->ImageY(Index) : 0;
  // The buttons need a thumbnail whose place is listed, a record, and at least one visible row:
  // with a height of 140 a Top of -139 still counts, -140 does not.
  if (Index >= 0 && size_t(Index) < BrowserPhotosRects.size() && Index < int32_t(FileItems.size()) &&
      -BrowserFiles->ThumbHeight() < Top && Top < BrowserFiles->viewport()->height()) {
    const bool Video = FileItems[size_t(Index)].IsVideoFile;
    const QRect Rect(BrowserFiles->ImageX(Index), Top, BrowserFiles->ThumbWidth(), BrowserFiles->ThumbHeight());
    // The group is centred as a whole, so its start depends on the kind of file. With buttons 28
    // px wide a picture has 62 px and starts 39 px into a 140 px thumbnail, a video has 96 px and
    // starts at 22.
    int32_t Total = ButtonRotate->width() + ButtonCrop->width() + 6;
    if (Video) Total += ButtonMute->width() + 6;
    const int32_t Left = Rect.left() + (Rect.width() - Total) / 2;
    const int32_t ButtonTop = Rect.top() + (Rect.height() - ButtonRotate->height()) / 2;
    ButtonRotate->move(Left, ButtonTop);
    ButtonCrop->move(Left + ButtonRotate->width() + 6, ButtonTop);
    ButtonMute->move(ButtonCrop->x() + ButtonCrop->width() + 6, ButtonTop);
    ButtonRotate->show();
    ButtonCrop->show();
    ButtonMute->setVisible(Video);
    const bool Mute = FileItems[size_t(Index)].IsVideoMute;
    // The button takes its state from the record each time, which ButtonMuteClick relies on when
    // it flips the two side by side.
    ButtonMute->SetDown(Mute);
    ButtonMute->setToolTip(Mute ? TxtClipUnmuteSound : TxtClipMuteSound);
    for (TImageButton* B : {ButtonRotate, ButtonCrop, ButtonMute}) B->raise();
  } else {
    for (TImageButton* B : {ButtonRotate, ButtonCrop, ButtonMute}) B->hide();
  }
}

void TFormWizardProject::ButtonCropMouseDown(TImageButton* Sender) {
  const int32_t Index = Sender ? Sender->Tag : -1;
  // The press selects the thumbnail the button stands on before the click acts, unless it is the
  // selected one already. Both the records and the grid are checked, since Tag may be older than
  // the last change.
  if (Index >= 0 && Index < int32_t(FileItems.size()) && Index < BrowserFiles->ImageCount() &&
      BrowserFiles->SelectedImage() != Index)
    BrowserFiles->SetSelectedImage(Index);
}

void TFormWizardProject::ButtonRotateClick() {
  const int32_t Index = ButtonCrop->Tag;
  if (Index < 0 || Index >= int32_t(FileItems.size()) || Index >= BrowserFiles->ImageCount()) return;
  TWizardFileItem& Item = FileItems[size_t(Index)];
  // Only quarter turns are stepped through; 270 and any other value go back to 0.
  switch (Item.RotateAngle) {
    case 0: Item.RotateAngle = 90; break;
    case 90: Item.RotateAngle = 180; break;
    case 180: Item.RotateAngle = 270; break;
    default: Item.RotateAngle = 0; break;
  }
  // The thumbnail in the grid turns a quarter clockwise; the crop stays.
  const QImage Thumb = BrowserFiles->Thumbnail(Index);
  // The picture already in the grid is turned instead of reading the file again. The frame turns
  // with it, which does not show because it is square.
  if (!Thumb.isNull()) BrowserFiles->SetImage(Index, Thumb.transformed(QTransform().rotate(90)));
}

void TFormWizardProject::ButtonCropClick() {
  if (FCropFlag) return;
  FCropFlag = true;
  // Lowers the flag on each of the returns below, so that the crop command can run again.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{FCropFlag};
  const int32_t Index = ButtonCrop->Tag;
  if (Index < 0 || Index >= int32_t(FileItems.size()) || Index >= BrowserFiles->ImageCount()) return;
  // The clip is made from a copy because events run while the crop window is open; the record is
  // looked up again by index afterwards.
  const TWizardFileItem Item = FileItems[size_t(Index)];
  std::unique_ptr<TVideoItem> Clip;
  if (Item.IsVideoFile)
    Clip = WizardFileItemToVideoItem(Item, *ManagerEffects);
  else
    Clip = WizardFileItemToPhotoItem(Item, *ManagerEffects);
  if (!Clip) return;
  // The clip and its crop data are both given the record's present turn before the window opens,
  // so the two agree on how the picture stands.
  Clip->SetAngleRotate(Item.RotateAngle);
  Clip->CropInfo.AngleRotate = Clip->GetAngleRotate();
  const TPoint Ratio = FHost ? FHost->GetEditorRatio() : FRatio;
  if (ShowCropVideoItem(*Clip, 0, nullptr, Ratio) != 1 || Index >= int32_t(FileItems.size())) return;
  TWizardFileItem& Now = FileItems[size_t(Index)];
  Now.CropInfo = Clip->CropInfo;
  std::unique_ptr<TBitmap32> Picture;
  if (Now.IsVideoFile) {
    // The last argument keeps the turn in the record from being read from the file again, which
    // would undo the user's own.
    Picture = LoadWizardVideoThumbnail(Now, ThumbFrameWidth - 2, ThumbFrameHeight - 2, false);
  } else {
    Picture = RecordPicture(Now, false);
    CropAndRotateBitmap32(*Picture, Now.CropInfo, Now.RotateAngle);
    // RecordPicture has already fitted the picture into the frame, but cutting makes it smaller
    // and a turn may swap its sides, so it is fitted once more.
    if (!Picture->Empty()) ResizeBitmap32(Picture.get(), ThumbFrameWidth - 2, ThumbFrameHeight - 2, true);
  }
  // If no picture can be made the old thumbnail stays, while the new crop is already in the
  // record.
  if (!Picture->Empty()) BrowserFiles->SetImage(Index, *ComposeThumbnail(ImageThumb, *Picture));
}

void TFormWizardProject::ButtonMuteClick() {
  const int32_t Index = ButtonMute->Tag;
  if (Index < 0 || Index >= int32_t(FileItems.size())) return;
  TWizardFileItem& Item = FileItems[size_t(Index)];
  Item.IsVideoMute = !Item.IsVideoMute;
  ButtonMute->SetDown(!ButtonMute->Down());
  ButtonMute->setToolTip(ButtonMute->Down() ? TxtClipUnmuteSound : TxtClipMuteSound);
}

// ---- Order ----

void TFormWizardProject::SelectedIndexes(std::vector<int32_t>& Out) const {
  Out = BrowserFiles->MultiSelectedImages();
  // The callers count on ascending order: front and back are then the lowest and highest index,
  // and the moves go through neighbours in turn.
  std::sort(Out.begin(), Out.end());
}

void TFormWizardProject::ButtonMoveImage1Click() {
  std::vector<int32_t> S;
  SelectedIndexes(S);
  if (S.empty()) return;
  // Goes from the front so that a block moves as one: with 1 and 2 selected, 1 goes to 0, which
  // frees place 1 for 2. An item at the front or behind a selected one stays, so 0, 1 and 3 become
  // 0, 1 and 2. The selection has to travel with the thumbnails for this.
  for (const int32_t B : S) {
    if (B > 0 && !BrowserFiles->IsSelected(B - 1)) {
      BrowserFiles->MoveImage(B, B - 1);
      MoveWizardFileItem(FileItems, B, B - 1);
    }
  }
  SelectedIndexes(S);
  // ImageY counts from the visible top, so adding ViewY gives the place within the whole list;
  // less the border, it puts the first selected thumbnail at the top.
  if (!S.empty()) BrowserFiles->SetViewY(BrowserFiles->ImageY(S.front()) + BrowserFiles->ViewY() - BrowserFiles->VertBorder());
  LockWindowUpdate(true);
  UpdateComponents();
  LockWindowUpdate(false);
}

void TFormWizardProject::ButtonMoveImage2Click() {
  std::vector<int32_t> S;
  SelectedIndexes(S);
  if (S.empty()) return;
  const int32_t Count = BrowserFiles->ImageCount();
  // Goes from the back for the same reason as the other direction goes from the front: with 1 and
  // 2 selected, 2 has to leave first, or 1 would find a selected neighbour and stay behind.
  for (auto It = S.rbegin(); It != S.rend(); ++It) {
    const int32_t B = *It;
    if (B < Count - 1 && !BrowserFiles->IsSelected(B + 1)) {
      BrowserFiles->MoveImage(B, B + 1);
      MoveWizardFileItem(FileItems, B, B + 1);
    }
  }
  SelectedIndexes(S);
  if (!S.empty()) {
    // The scroll position at which the last selected thumbnail just fits at the bottom. For a top
    // at 432, a height of 140, a border of 4 and a view of 300 it is 276; the view only moves down
    // to it, never up.
    const int32_t Bottom = BrowserFiles->ImageY(S.back()) + BrowserFiles->ViewY() + BrowserFiles->ThumbHeight() +
                           BrowserFiles->VertBorder() - BrowserFiles->viewport()->height();
    if (Bottom > BrowserFiles->ViewY()) BrowserFiles->SetViewY(Bottom);
  }
  LockWindowUpdate(true);
  UpdateComponents();
  LockWindowUpdate(false);
}

void TFormWizardProject::UpdateMoveButtons() {
  std::vector<int32_t> S;
  SelectedIndexes(S);
  const int32_t Count = BrowserFiles->ImageCount();
  const bool Some = !S.empty() && int32_t(S.size()) < Count;
  // A gap means that moving can still close the selection up, even at an end. Of five files with 0
  // and 2 selected the span is 3 against 2 items, so moving back stays enabled; with 0 and 1 it
  // does not. With all files selected neither button is enabled.
  const bool Gap = !S.empty() && S.back() - S.front() + 1 != int32_t(S.size());
  ButtonMoveImage1->setEnabled(Some && (S.front() > 0 || Gap));
  ButtonMoveImage2->setEnabled(Some && (S.back() < Count - 1 || Gap));
}

void TFormWizardProject::ButtonRandomClick() {
  const int32_t Count = BrowserFiles->ImageCount();
  BrowserFiles->LockPaint();
  try {
    // The upper bound is held at 0 because a distribution must not have its end below its start,
    // which an empty list would give.
    std::uniform_int_distribution<int32_t> Draw(0, std::max(Count - 1, 0));
    for (int32_t i = 0; i < Count; ++i) {
      const int32_t To = Draw(Random);
      if (To == i) continue;
      BrowserFiles->MoveImage(i, To);
      MoveWizardFileItem(FileItems, i, To);
    }
  } catch (...) {
    // The moves made so far stay, in the grid and in the records alike.
  }
  // Reached after an exception too, since the handler above swallows it; without this call the
  // grid would stay locked for painting.
  BrowserFiles->UnlockPaint();
  UpdateComponents();
}

void TFormWizardProject::UpdateBrowserScrollBar() { BrowserFiles->SetViewY(BrowserFiles->ViewY()); }

void TFormWizardProject::ButtonDelPhotosClick() {
  if (!BrowserFiles->MultiSelectedImages().empty()) {
    // The records go first, while the grid still tells which ones are selected. t walks the
    // unchanged grid and P the shrinking records: with 1 and 2 of four selected, t = 1 deletes
    // record 1, then t = 2 finds its record at P = 1 again, and t = 3 meets the next one there.
    int32_t P = 0;
    for (int32_t t = 0; t < BrowserFiles->ImageCount(); ++t, ++P) {
      if (!BrowserFiles->IsSelected(t)) continue;
      DeleteWizardFileItem(FileItems, P);
      --P;
    }
    // From the end, so that a deletion does not shift the thumbnails still to be looked at.
    for (int32_t t = BrowserFiles->ImageCount() - 1; t >= 0; --t)
      if (BrowserFiles->IsSelected(t)) BrowserFiles->DeleteImage(t);
    BrowserFiles->Deselect();
    AdjustThumbnailSpacing(BrowserFiles);
    UpdateBrowserScrollBar();
  }
  UpdateComponents();
}

void TFormWizardProject::ButtonClearPhotosClick() {
  // Only an explicit yes clears the list; grid and records are then emptied together, so that
  // their indexes keep matching.
  if (ShowMessageBox(TxtClipConfirmClearFileList, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  BrowserFiles->Clear();
  FileItems.clear();
  UpdateComponents();
}

void TFormWizardProject::BrowserFilesMouseDown(bool RightButton, int32_t X, int32_t Y) {
  if (!RightButton) return;
  const int32_t Index = BrowserFiles->ImageAtPos(X, Y);
  if (Index >= 0) {
    // A right click on a thumbnail that is already selected leaves a multiple selection alone, so
    // the menu's delete command acts on all of it. On an empty place the selection is dropped.
    if (!BrowserFiles->IsSelected(Index)) BrowserFiles->SetSelectedImage(Index);
  } else {
    BrowserFiles->Deselect();
  }
  // The controls are brought up to date here at once, because the selection events only start a
  // timer, and the menu must not open with item states from before the click.
  const int32_t Count = BrowserFiles->ImageCount();
  LabelEmptyPhotos->setVisible(Count == 0);
  ButtonDelPhotos->setEnabled(!BrowserFiles->MultiSelectedImages().empty());
  ButtonClearPhotos->setEnabled(Count > 0);
  ItemDelPhotos->setEnabled(ButtonDelPhotos->isEnabled());
  ItemClearPhotos->setEnabled(ButtonClearPhotos->isEnabled());
  ButtonRandom->setEnabled(Count >= 2);
  UpdateMoveButtons();
  UpdateCropButtonPos();
  UpdateProjectDuration();
  const QPointer<QMenu> Menu(PopupBrowserPhotos);
  // The menu opens from the event loop, after the mouse handler has returned. With this window as
  // its context the call is dropped if the window is destroyed first, and the menu and the
  // window's visibility are checked again at that moment.
  QTimer::singleShot(0, this, [this, Menu, X, Y] {
    if (Menu && isVisible()) Menu->popup(BrowserFiles->viewport()->mapToGlobal(QPoint(X, Y)));
  });
}
