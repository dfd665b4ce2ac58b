/*
 * Keeps a grid of thumbnails in step with the project's media list and passes chosen files on to
 * the timeline. The cells hold the shared state: the bottom text is the file name shown, the top
 * text is the full path that identifies the cell, the tag combines the file's kind with its
 * thumbnail state, and the user data is the duration in milliseconds. InitImageEnFiles adds a cell
 * for each new path, sorts the grid and resumes a thumbnail thread, which gets its work from
 * PickNextPreview and hands results to StorePreview. Sorting and deleting move cells, so anything
 * that outlives such a change must go by path or image id, not by index. The window is reached
 * through FHost, which can be null.
 */
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/preview/FrameFootagePlayer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/NaturalSort.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Reading and writing the sort settings share this key, so a changed path would make both start
// over from the defaults.
const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");
const QString TxtFileMissing = QStringLiteral("Файл не найден. Возможно он был удален или переименован.");
const QString TxtSomeMissing =
    QStringLiteral("Некоторые из выбранных файлов не найдены. Возможно они были удалены или переименованы.");
const QString TxtAllMissing =
    QStringLiteral("Выбранные файлы не найдены. Возможно они были удалены или переименованы.");

// The drawing code keeps the lowest 25 pixels of a cell for the name, which leaves a picture box
// of 140 by 79, close to 16:9.
constexpr int32_t CellWidth = 140;
constexpr int32_t CellHeight = 104;
constexpr int32_t CellBorder = 12;

// The look of the cells in the dark skin.
const QColor CellBack = SkinPanelDark;
const QColor BoxFill = SkinHeader;
const QColor BoxPen = SkinBorder;
// The alpha of 0x40 is about a quarter, so the thumbnail stays visible under the hover tint.
const QColor HoverTint(0xAD, 0xDF, 0xEB, 0x40);
const QColor SelectionPen(0x31, 0xAF, 0xCC);


}  // namespace

// ---- Construction ----

TFrameProjectFiles::TFrameProjectFiles(IProjectFilesHost* Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  // The order of these calls matters. BuildControls loads the stub icons that BuildPlaceholders
  // draws, the sort settings must be known before the first fill sorts the grid, and
  // InitImageEnFiles gives NoLoadImgPhoto to the thumbnail thread, so the placeholders have to
  // exist by then.
  setObjectName(QStringLiteral("FrameProjectFiles"));
  BuildControls();
  ReadSortSettings();
  ClearImageEnFiles();
  ButtonDeleteUpdate();
  BuildPlaceholders();
  InitImageEnFiles();
}

TFrameProjectFiles::~TFrameProjectFiles() {
  // The window is going too: the preview stops without bringing its player back.
  FHost = nullptr;
  StopVideo();
  // The workers end (a decode running now is interrupted) before anything they use goes.
  if (ThreadPreview) ThreadPreview->StopLoad();
  if (ThreadFilePreview) ThreadFilePreview->StopLoad();
  // The thumbnail thread's callbacks capture this object and read ImageEnFiles. The threads are
  // therefore destroyed in the destructor's body, while the members and child widgets still exist.
  ThreadPreview.reset();
  ThreadFilePreview.reset();
  // The preview player lives in the window's still preview: it goes with the browser.
  if (FFramePlayerVideo) delete FFramePlayerVideo.data();
}

// Builds every control in code and connects it to its handler. It needs neither the host nor the
// sort settings, so it can run first; the handlers look at FHost only when they are called.
void TFrameProjectFiles::BuildControls() {
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  PanelProjectFiles = new QWidget(this);
  PanelProjectFiles->setObjectName(QStringLiteral("PanelProjectFiles"));
  Outer->addWidget(PanelProjectFiles);
  auto* ProjectBox = new QVBoxLayout(PanelProjectFiles);
  ProjectBox->setContentsMargins(0, 0, 0, 0);
  PanelBrowserFiles = new QFrame(PanelProjectFiles);
  PanelBrowserFiles->setObjectName(QStringLiteral("PanelBrowserFiles"));
  ProjectBox->addWidget(PanelBrowserFiles);
  auto* Box = new QVBoxLayout(PanelBrowserFiles);
  Box->setContentsMargins(1, 1, 1, 1);
  Box->setSpacing(0);

  PanelHintFiles = new QWidget(PanelBrowserFiles);
  PanelHintFiles->setObjectName(QStringLiteral("PanelHintFiles"));
  auto* Bar = new QHBoxLayout(PanelHintFiles);
  Bar->setContentsMargins(8, 6, 8, 6);
  Bar->setSpacing(6);
  // SpeedButtonAddFileClick compares its sender with this pointer to tell the button from a double
  // click on the empty grid.
  ButtonAddFiles = new QPushButton(QStringLiteral("Добавить файлы"), PanelHintFiles);
  ButtonAddFiles->setObjectName(QStringLiteral("ButtonAddFiles"));
  LabelHintFiles = new QLabel(QStringLiteral("Перетащите нужные файлы на монтажный стол."), PanelHintFiles);
  LabelHintFiles->setObjectName(QStringLiteral("LabelHintFiles"));
  LabelHintFiles->setWordWrap(true);
  LabelHintFiles->hide();
  ButtonDelete = new QPushButton(QStringLiteral("Удалить"), PanelHintFiles);
  ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
  ButtonDelete->setToolTip(QStringLiteral("Удалить выбранные файлы"));
  ButtonDelete->hide();
  ButtonInfo = new QToolButton(PanelHintFiles);
  ButtonInfo->setObjectName(QStringLiteral("ButtonInfo"));
  ButtonInfo->setToolTip(QStringLiteral("Добавьте нужные файлы на монтажный стол"));
  ButtonInfo->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("info"), 18, 18, SkinIcon))));
  SpeedButtonSort = new QToolButton(PanelHintFiles);
  SpeedButtonSort->setObjectName(QStringLiteral("SpeedButtonSort"));
  SpeedButtonSort->setToolTip(QStringLiteral("Изменить сортировку"));
  SpeedButtonSort->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("arrowdown"), 18, 18, SkinIcon))));
  Bar->addWidget(ButtonAddFiles);
  Bar->addWidget(LabelHintFiles, 1);
  Bar->addStretch(1);
  Bar->addWidget(ButtonDelete);
  Bar->addWidget(ButtonInfo);
  Bar->addWidget(SpeedButtonSort);
  Box->addWidget(PanelHintFiles);

  ImageEnFiles = new TImageEnMView(PanelBrowserFiles);
  ImageEnFiles->setObjectName(QStringLiteral("ImageEnFiles"));
  ImageEnFiles->SetThumbWidth(CellWidth);
  ImageEnFiles->SetThumbHeight(CellHeight);
  ImageEnFiles->SetHorizBorder(CellBorder);
  ImageEnFiles->SetVertBorder(CellBorder);
  ImageEnFiles->SetBackground(SkinTColor(CellBack));
  ImageEnFiles->SetThumbnailsBackground(SkinTColor(BoxFill));
  ImageEnFiles->SetEnableMultiSelect(true);
  // Selecting by mouse is done by the handlers in this class, which need their own rules for
  // ranges, right clicks and drags, so the grid's own mouse handling is switched off.
  ImageEnFiles->SetMouseInteract(false);
  // The grid draws neither texts nor a selection frame, because ImageEnFilesImageDraw2 paints
  // both. The texts are still stored: they carry the file name and the path that the rest of the
  // class reads.
  ImageEnFiles->SetShowText(false);
  ImageEnFiles->SetSelectionWidth(0);
  ImageEnFiles->SetEnableSoftShadow(false);
  ImageEnFiles->setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a button is held, and the hover tint, the
  // tooltip and the hand cursor would not follow the pointer.
  ImageEnFiles->setMouseTracking(true);
  ImageEnFiles->viewport()->setMouseTracking(true);
  // Keys are watched on the grid itself, while leave and resize events are watched on its
  // viewport. Both filters are needed, and ImageEnFiles must be set before they are installed,
  // since eventFilter uses it for whatever object it is called with.
  ImageEnFiles->installEventFilter(this);
  ImageEnFiles->viewport()->installEventFilter(this);
  Box->addWidget(ImageEnFiles, 1);

  // A child of the grid rather than of the layout, so it lies over the cells without moving them.
  PanelLoadFiles = new QWidget(ImageEnFiles);
  PanelLoadFiles->setObjectName(QStringLiteral("PanelLoadFiles"));
  auto* LoadBox = new QVBoxLayout(PanelLoadFiles);
  LoadBox->addWidget(new QLabel(QStringLiteral("Загрузка списка файлов..."), PanelLoadFiles));
  ProgressBarLoadItems = new QProgressBar(PanelLoadFiles);
  LoadBox->addWidget(ProgressBarLoadItems);
  PanelLoadFiles->hide();

  ImageEnFiles->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t Left, int32_t Top, const TRect&,
                                      QPainter& Canvas) { ImageEnFilesImageDraw2(Index, Left, Top, Canvas); };
  ImageEnFiles->OnImageSelect = [this](TObject*, int32_t Index) { ImageEnFilesImageSelect(Index); };
  ImageEnFiles->OnImageDeselect = [this](TObject*, int32_t Index) { ImageEnFilesImageDeselect(Index); };
  ImageEnFiles->OnDblClick = [this](TObject*) { ImageEnFilesDblClick(); };
  ImageEnFiles->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnFilesMouseDown(B, S, X, Y);
  };
  ImageEnFiles->OnMouseMove = [this](TObject*, TShiftState S, int32_t X, int32_t Y) { ImageEnFilesMouseMove(S, X, Y); };
  ImageEnFiles->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnFilesMouseUp(B, S, X, Y);
  };

  // The sort menu: two radio groups.
  PopupMenuSortFiles = new QMenu(this);
  PopupMenuSortFiles->setObjectName(QStringLiteral("PopupMenuSortFiles"));
  auto* Orders = new QActionGroup(PopupMenuSortFiles);
  auto* Directions = new QActionGroup(PopupMenuSortFiles);
  // All the sort actions share one handler, which reads the state of both groups instead of being
  // told which action fired. It hangs on triggered, which setChecked does not emit, so
  // PopupMenuSortFilesPopup can set the marks without starting a sort.
  auto Radio = [this](QActionGroup* Group, const char* Name, const QString& Caption, bool Checked) {
    QAction* A = PopupMenuSortFiles->addAction(Caption);
    A->setObjectName(QString::fromLatin1(Name));
    A->setCheckable(true);
    A->setChecked(Checked);
    Group->addAction(A);
    connect(A, &QAction::triggered, this, [this] { MI_SortNameClick(); });
    return A;
  };
  MI_SortAddTime = Radio(Orders, "MI_SortAddTime", QStringLiteral("Сортировать в порядке добавления"), true);
  MI_SortName = Radio(Orders, "MI_SortName", QStringLiteral("Сортировать по имени"), false);
  MI_SortType = Radio(Orders, "MI_SortType", QStringLiteral("Сортировать по типу"), false);
  MI_SortTime = Radio(Orders, "MI_SortTime", QStringLiteral("Сортировать по дате изменения"), false);
  PopupMenuSortFiles->addSeparator();
  MI_SortAsc = Radio(Directions, "MI_SortAsc", QStringLiteral("По возрастанию"), true);
  MI_SortDesc = Radio(Directions, "MI_SortDesc", QStringLiteral("По убыванию"), false);
  connect(PopupMenuSortFiles, &QMenu::aboutToShow, this, [this] { PopupMenuSortFilesPopup(); });

  PopupMenuActionFiles = new QMenu(this);
  PopupMenuActionFiles->setObjectName(QStringLiteral("PopupMenuActionFiles"));
  // Takes the handler as a member pointer, so each entry needs only its name, caption and method.
  auto Item = [this](const char* Name, const QString& Caption, void (TFrameProjectFiles::*Click)()) {
    QAction* A = PopupMenuActionFiles->addAction(Caption);
    A->setObjectName(QString::fromLatin1(Name));
    connect(A, &QAction::triggered, this, [this, Click] { (this->*Click)(); });
    return A;
  };
  MI_AddBgn = Item("MI_AddBgn", QStringLiteral("Добавить в начало"), &TFrameProjectFiles::MI_AddBgnClick);
  MI_AddEnd = Item("MI_AddEnd", QStringLiteral("Добавить в конец"), &TFrameProjectFiles::MI_AddEndClick);
  // Runs the same handler as MI_AddEnd. The two entries differ only in caption, and
  // PopupMenuActionFilesPopup shows this one in place of the other when the selection holds audio.
  MI_AddPrj = Item("MI_AddPrj", QStringLiteral("Добавить в проект"), &TFrameProjectFiles::MI_AddEndClick);
  MI_AddPrj->setVisible(false);
  MI_Insert = Item("MI_Insert", QStringLiteral("Добавить после выделенного клипа"), &TFrameProjectFiles::MI_InsertClick);
  PopupMenuActionFiles->addSeparator();
  MI_ShowDirectory = Item("MI_ShowDirectory", QStringLiteral("Показать в папке"), &TFrameProjectFiles::MI_ShowDirectoryClick);
  MI_OpenPlayer = Item("MI_OpenPlayer", QStringLiteral("Открыть во встроенном плеере"), &TFrameProjectFiles::MI_OpenPlayerClick);
  MI_FileInfo = Item("MI_FileInfo", QStringLiteral("Информация о файле"), &TFrameProjectFiles::MI_FileInfoClick);
  PopupMenuActionFiles->addSeparator();
  MI_Delete = Item("MI_Delete", QStringLiteral("Удалить из списка"), &TFrameProjectFiles::MI_DeleteClick);
  connect(PopupMenuActionFiles, &QMenu::aboutToShow, this, [this] { PopupMenuActionFilesPopup(); });

  TimerFilesNotExists = new TTimer(this);
  TimerFilesNotExists->SetInterval(10);
  TimerFilesNotExists->OnTimer = [this](TObject*) { TimerFilesNotExistsTimer(); };
  // An interval of 55 ms gives about 18 ticks a second for the progress timers, and 100 ms gives
  // 10 a second for SeekTimer.
  auto MakeTimer = [this](const char* Name, int32_t Interval, void (TFrameProjectFiles::*Handler)()) {
    auto* T = new TTimer(this);
    T->setObjectName(QString::fromLatin1(Name));
    T->SetInterval(Interval);
    T->OnTimer = [this, Handler](TObject*) { (this->*Handler)(); };
    return T;
  };
  TimerVideoProgress = MakeTimer("TimerVideoProgress", 55, &TFrameProjectFiles::TimerVideoProgressTimer);
  SeekTimer = MakeTimer("SeekTimer", 100, &TFrameProjectFiles::SeekTimerTimer);
  TimerSoundProgress = MakeTimer("TimerSoundProgress", 55, &TFrameProjectFiles::TimerSoundProgressTimer);

  connect(ButtonAddFiles, &QPushButton::clicked, this, [this] { SpeedButtonAddFileClick(ButtonAddFiles); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  connect(ButtonInfo, &QToolButton::clicked, this, [this] { ButtonInfoClick(); });
  connect(SpeedButtonSort, &QToolButton::clicked, this, [this] { SpeedButtonSortClick(); });

  // The stub icons: picture, video, audio.
  const char* Stubs[3] = {"camera", "film", "music"};
  // The order of FStubs is picture, video, audio, which is not the order of the kind values.
  // InitImageEnFiles translates between the two with StubOfKind.
  for (int32_t i = 0; i < 3; ++i) FStubs[i] = SkinArt(QString::fromLatin1(Stubs[i]), 31, 31, SkinTextDim);
}

void TFrameProjectFiles::BuildPlaceholders() {
  // Pictures for files whose thumbnail cannot be made: a gradient, the kind's icon and a two-line note.
  auto Make = [this](TBitmap32& B, int32_t Stub, const QString& Text) {
    B.SetSize(CellWidth, CellHeight);
    QImage View = B.ImageView();
    QPainter P(&View);
    QLinearGradient G(0, 0, 0, CellHeight);
    G.setColorAt(0, SkinLightestPanel);
    G.setColorAt(1, SkinHeader);
    P.fillRect(View.rect(), G);
    QFont F = font();
    int32_t Size = 10;
    // Looks for the largest point size from 10 down at which the longest line of the notes stays
    // under 130 pixels, the cell's width less 10. If not even size 1 fits, the picture keeps only
    // its gradient.
    for (; Size >= 1; --Size) {
      F.setPointSize(Size);
      if (QFontMetrics(F).horizontalAdvance(QStringLiteral("загрузить видео")) < CellWidth - 10) break;
    }
    if (Size < 1) return;
    P.setFont(F);
    const int32_t TextH = QFontMetrics(F).height() * 2;
    // Centres the icon, a gap of 5 and two text lines as one block. With a line height of 15,
    // TextH is 30 and Top is (104 - 31 - 30 - 5) / 2 = 19; the text then starts at 55 and its
    // rectangle is 104 - 19 - 55 = 30 high, exactly the two lines.
    const int32_t Top = (CellHeight - 31 - TextH - 5) / 2;
    P.drawImage((CellWidth - 31) / 2, Top, FStubs[Stub]);
    P.setPen(SkinTextDim);
    P.drawText(QRect(0, Top + 31 + 5, CellWidth, CellHeight - Top - (Top + 31 + 5)), Qt::AlignCenter, Text);
  };
  Make(NoLoadImgPhoto, 0, QStringLiteral("Не удалось\r\nзагрузить фото").replace(QStringLiteral("\r"), QString()));
  Make(NoLoadImgVideo, 1, QStringLiteral("Не удалось\r\nзагрузить видео").replace(QStringLiteral("\r"), QString()));
}

// The defaults are set before the registry is touched, so a missing key, a missing value or an
// exception leaves a usable order. A failure here is swallowed because the browser works without
// stored settings.
void TFrameProjectFiles::ReadSortSettings() {
  fTypeSortFiles = tsfName;
  fSortingDirection = sdAscending;
  try {
    TRegistry Reg;
    if (Reg.OpenKey(SettingsKey, true)) {
      // Stored values outside their lists keep the defaults.
      if (Reg.ValueExists(QStringLiteral("TypeSortFiles"))) {
        const int32_t V = Reg.ReadInteger(QStringLiteral("TypeSortFiles"), 1);
        // The range check comes before the cast, since a number outside the enum would match none
        // of the cases that the sorting code tests for.
        if (V >= tsfNoSort && V <= tsfDuration) fTypeSortFiles = TTypeSortFiles(V);
      }
      if (Reg.ValueExists(QStringLiteral("DirectionSortFiles"))) {
        const int32_t V = Reg.ReadInteger(QStringLiteral("DirectionSortFiles"), 0);
        if (V == 0 || V == 1) fSortingDirection = TSortingDirection(V);
      }
      Reg.CloseKey();
    }
  } catch (...) {
  }
}

// Stores the enum values as plain numbers, so reordering TTypeSortFiles or TSortingDirection would
// change the meaning of settings already saved.
void TFrameProjectFiles::WriteSortSettings() {
  try {
    TRegistry Reg;
    if (Reg.OpenKey(SettingsKey, true)) {
      Reg.WriteInteger(QStringLiteral("TypeSortFiles"), int32_t(fTypeSortFiles));
      Reg.WriteInteger(QStringLiteral("DirectionSortFiles"), int32_t(fSortingDirection));
      Reg.CloseKey();
    }
  } catch (...) {
  }
}

// ---- The list ----

int32_t TFrameProjectFiles::KindOfFile(const QString& FileName) {
  // Goes by the two file tests alone: whatever is neither a picture nor audio counts as video,
  // including files of an unknown type. The result also serves as an index into the stub pictures.
  if (IsPictureFile(FileName)) return pfkPicture;
  if (IsAudioFile(FileName)) return pfkAudio;
  return pfkVideo;
}

// Gives the order for sorting by type: video, then pictures, then the rest. The remainder by 10
// strips the thumbnail state, so a full cell tag can be passed in and a cell keeps its place
// whether or not its thumbnail has loaded.
int32_t TFrameProjectFiles::KindRank(int32_t Kind) {
  switch (Kind % 10) {
    case pfkVideo:
      return 1;
    case pfkPicture:
      return 2;
    default:
      return 3;
  }
}

// Packs the modification time into the DOS layout, with the date in the upper 16 bits and the time
// in the lower 16, so that comparing two numbers compares two times. Seconds are halved: 14:30:20
// and 14:30:21 give the same value and count as a tie. A missing file or an unusable time gives
// -1, which sorts below every real time.
int64_t TFrameProjectFiles::FileDosDateTime(const QString& FileName) {
  const QFileInfo I(FileName);
  if (!I.exists()) return -1;
  const QDateTime T = I.lastModified();
  if (!T.isValid()) return -1;
  const QDate D = T.date();
  const QTime Tm = T.time();
  // The year has seven bits counted from 1980, so 2107, which gives 127, is the last one that
  // fits.
  if (D.year() < 1980 || D.year() > 2107) return -1;
  // For 5 March 2024 this is (44 << 9) | (3 << 5) | 5 = 22629. The 64-bit type matters for the
  // shift below: from 2044 on the date part reaches 32768, and shifted by 16 it no longer fits a
  // signed 32-bit number.
  const int64_t Date = ((D.year() - 1980) << 9) | (D.month() << 5) | D.day();
  const int64_t Time = (Tm.hour() << 11) | (Tm.minute() << 5) | (Tm.second() / 2);
  return (Date << 16) | Time;
}

void TFrameProjectFiles::ClearImageEnFiles() {
  if (!ImageEnFiles) return;
  ImageEnFiles->Clear();
  // The hovered index would otherwise point at a cell that is gone, and the next cell to take that
  // place would be drawn with the tint.
  FImageEnFilesMouseIndex = -1;
  ImageEnFiles->viewport()->update();
}

// Finds a cell by its exact path and returns its index, or -1. The index holds only until the next
// sort or deletion.
int32_t TFrameProjectFiles::ImageEnFilesFileExists(const QString& FileName) const {
  for (int32_t i = 0; i < ImageEnFiles->ImageCount(); ++i)
    if (ImageEnFiles->ImageTopText(i) == FileName) return i;
  return -1;
}

// Without a host or an open project every file is refused.
bool TFrameProjectFiles::TestAddFile(const QString& FileName) const {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  return Editor && Editor->TestAddProjectFiles(FileName);
}

// Returns true only when this call did the holding. A false result means that there is no thread
// or that it was already paused, so a caller can tell whether the release is its own to make.
bool TFrameProjectFiles::HoldThumbnails() {
  if (!ThreadPreview || ThreadPreview->Paused()) return false;
  ThreadPreview->HoldLoad();
  return true;
}

void TFrameProjectFiles::ReleaseThumbnails() {
  if (ThreadPreview && ThreadPreview->Paused()) ThreadPreview->ResumeLoad();
}

// Brings the grid up to date with the project's media list. It can be called repeatedly: cells
// already there keep their thumbnails, and only new paths are added. The thread is paused before
// the cells change and resumed once they are sorted, so it picks its next item from the finished
// order.
void TFrameProjectFiles::InitImageEnFiles() {
  StopVideo();
  if (ThreadPreview) ThreadPreview->PauseLoad();
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  // No project and an empty media list are treated alike: the grid is emptied and the thread is
  // left paused, as there is nothing to load.
  if (!Editor || Editor->ProjectFiles().isEmpty()) {
    ClearImageEnFiles();
    ButtonDeleteUpdate();
    return;
  }
  try {
    if (ImageEnFiles->ImageCount() == 0) ClearImageEnFiles();
    const QStringList& Files = Editor->ProjectFiles();
    ProgressBarLoadItems->setMaximum(int(Files.size()));
    ProgressBarLoadItems->setValue(0);
    // Placeholders of the three kinds: the stub icon on a plain cell.
    // Each is one picture the grid fits once and shares among all the cells that wait for a thumbnail.
    QImage Stubs[3];
    // Maps a kind to its place in FStubs: kind 1 takes stub 2, the music icon, and kind 2 takes
    // stub 1, the film icon.
    const int32_t StubOfKind[3] = {0, 2, 1};
    for (int32_t k = 0; k < 3; ++k) {
      TBitmap32 Stub;
      Stub.SetSize(CellWidth, CellHeight);
      QImage View = Stub.ImageView();
      QPainter P(&View);
      P.fillRect(View.rect(), BoxFill);
      P.setPen(BoxPen);
      P.drawRect(View.rect().adjusted(0, 0, -1, -1));
      P.drawImage((CellWidth - 31) / 2, (CellHeight - 31) / 2, FStubs[StubOfKind[k]]);
      // The painter has to be finished before the picture is taken from the bitmap.
      P.end();
      Stubs[k] = Stub.ToImage();
    }
    ImageEnFiles->LockPaint();
    // A path the grid has is kept with its thumbnail; one that left the list stays as well.
    QSet<QString> Known;
    // The set keeps the check for each file cheap; searching the grid for every path would take
    // time growing with the square of the list.
    for (int32_t i = 0; i < ImageEnFiles->ImageCount(); ++i) Known.insert(ImageEnFiles->ImageTopText(i));
    for (qsizetype i = 0; i < Files.size(); ++i) {
      const QString& Path = Files[i];
      if (Known.contains(Path)) continue;
      // Recording the path here also keeps a path that is listed twice from getting a second cell.
      Known.insert(Path);
      const int32_t Kind = KindOfFile(Path);
      const int32_t Index = ImageEnFiles->AppendImage();
      // The tag's last digit is the kind and its tens are the thumbnail state. A bare kind means
      // not tried yet, the tens become 1 on success, and 2 and up count failures. Code that wants
      // the kind takes the remainder by 10.
      ImageEnFiles->SetImageTag(Index, Kind);
      ImageEnFiles->SetImage(Index, Stubs[Kind]);
      ImageEnFiles->SetImageBottomText(Index, QFileInfo(Path).fileName());
      ImageEnFiles->SetImageTopText(Index, Path);
      if (PanelLoadFiles->isVisible()) ProgressBarLoadItems->setValue(int(i + 1));
    }
    SortFiles();
    ImageEnFiles->UnlockPaint();
    if (FHost) FHost->FilesAlignThumbnails(ImageEnFiles);
    // The thread is made on the first fill that has files and kept from then on; later fills only
    // pause and resume it.
    if (!ThreadPreview)
      ThreadPreview = std::make_unique<TThreadPreview>(
          this, [this] { return PickNextPreview(); }, [this](TPreviewResult& R) { StorePreview(R); }, NoLoadImgPhoto);
    ThreadPreview->ResumeLoad();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("InitImageEnFiles: ") + ExceptionMessage(E));
  }
  // Reached after a failure too, so the loading box cannot stay over the grid.
  PanelLoadFiles->hide();
  ButtonDeleteUpdate();
}

// ---- Sorting ----

int TFrameProjectFiles::CompareProjectFiles(int32_t Index1, int32_t Index2) const {
  // Returns a negative number when the first cell belongs before the second. The direction is
  // already applied in both helpers, so the result must not be negated again. Sorting by type, a
  // video (rank 1) against audio (rank 3) gives -1 ascending and 1 descending.
  const bool Asc = fSortingDirection == sdAscending;
  auto Natural = [&](const QString& A, const QString& B) { return NaturalCompareText(A, B, fSortingDirection); };
  // Expects two different keys; callers test for equality first and fall back to the names.
  auto Ordered = [&](int64_t A, int64_t B) { return A < B ? (Asc ? -1 : 1) : (Asc ? 1 : -1); };
  if (fTypeSortFiles == tsfNoSort) {
    const QString P1 = ImageEnFiles->ImageTopText(Index1), P2 = ImageEnFiles->ImageTopText(Index2);
    TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
    // The order of adding is the position in the project's list. A cell whose file has left that
    // list gets -1, so it comes first when ascending and last when descending, and several such
    // cells are ordered among themselves by path.
    const int64_t I1 = Editor ? Editor->ProjectFiles().indexOf(P1) : -1;
    const int64_t I2 = Editor ? Editor->ProjectFiles().indexOf(P2) : -1;
    if (I1 != I2) return Ordered(I1, I2);
    return Natural(P1, P2);
  }
  const QString N1 = ImageEnFiles->ImageBottomText(Index1), N2 = ImageEnFiles->ImageBottomText(Index2);
  int64_t K1 = 0, K2 = 0;
  switch (fTypeSortFiles) {
    case tsfType:
      K1 = KindRank(ImageEnFiles->ImageTag(Index1));
      K2 = KindRank(ImageEnFiles->ImageTag(Index2));
      break;
    case tsfTime:
      K1 = FileDosDateTime(ImageEnFiles->ImageTopText(Index1));
      K2 = FileDosDateTime(ImageEnFiles->ImageTopText(Index2));
      break;
    case tsfDuration:
      K1 = ImageEnFiles->ImageUserData(Index1);
      K2 = ImageEnFiles->ImageUserData(Index2);
      break;
    // Sorting by name ends up here: both keys stay 0 and the names decide.
    default:
      break;
  }
  if (K1 != K2) return Ordered(K1, K2);
  return Natural(N1, N2);
}

// Sorts the cells in place, so indices taken earlier no longer name the same files.
void TFrameProjectFiles::SortFiles() {
  if (fTypeSortFiles == tsfTime) {
    // The file times are read once per sort, not once per comparison.
    std::vector<int64_t> Times(size_t(ImageEnFiles->ImageCount()));
    for (int32_t i = 0; i < ImageEnFiles->ImageCount(); ++i) {
      Times[size_t(i)] = FileDosDateTime(ImageEnFiles->ImageTopText(i));
    }
    const bool Asc = fSortingDirection == sdAscending;
    // Times is indexed by the positions the cells had before the sort, so A and B must be those
    // positions and not places in a half-sorted order.
    ImageEnFiles->Sort([&](int32_t A, int32_t B) {
      const int64_t K1 = Times[size_t(A)], K2 = Times[size_t(B)];
      if (K1 != K2) return K1 < K2 ? (Asc ? -1 : 1) : (Asc ? 1 : -1);
      return NaturalCompareText(ImageEnFiles->ImageBottomText(A), ImageEnFiles->ImageBottomText(B), fSortingDirection);
    });
    return;
  }
  ImageEnFiles->Sort([this](int32_t A, int32_t B) { return CompareProjectFiles(A, B); });
}

// Brings the marks in line with the settings read from the registry, which may differ from the
// ones the menu was built with.
void TFrameProjectFiles::PopupMenuSortFilesPopup() {
  if (fTypeSortFiles == tsfName) MI_SortName->setChecked(true);
  if (fTypeSortFiles == tsfType) MI_SortType->setChecked(true);
  if (fTypeSortFiles == tsfTime) MI_SortTime->setChecked(true);
  (fSortingDirection == sdAscending ? MI_SortAsc : MI_SortDesc)->setChecked(true);
}

void TFrameProjectFiles::SpeedButtonSortClick() {
  PopupMenuSortFiles->popup(SpeedButtonSort->mapToGlobal(QPoint(0, SpeedButtonSort->height() + 2)));
}

// Applies the marked order and direction, re-sorts, restores the selection and saves the choice.
void TFrameProjectFiles::MI_SortNameClick() {
  if (MI_SortAddTime->isChecked())
    fTypeSortFiles = tsfNoSort;
  else if (MI_SortName->isChecked())
    fTypeSortFiles = tsfName;
  else if (MI_SortType->isChecked())
    fTypeSortFiles = tsfType;
  else if (MI_SortTime->isChecked())
    fTypeSortFiles = tsfTime;
  if (MI_SortAsc->isChecked())
    fSortingDirection = sdAscending;
  else if (MI_SortDesc->isChecked())
    fSortingDirection = sdDescending;
  // Sorting moves the cells, so the selection is carried over by file name and not by index.
  QStringList Names;
  for (int32_t i : ImageEnFiles->MultiSelectedImages()) Names << ImageEnFiles->ImageBottomText(i);
  SortFiles();
  ImageEnFiles->Deselect();
  for (int32_t i = 0; i < ImageEnFiles->ImageCount(); ++i)
    if (Names.contains(ImageEnFiles->ImageBottomText(i))) ImageEnFiles->SelectImage(i, true);
  WriteSortSettings();
  ImageEnFiles->viewport()->update();
}

// ---- Drawing ----

void TFrameProjectFiles::ImageEnFilesImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
  // Draws one cell completely, from back to front: background, picture box, thumbnail, frame,
  // duration, name, selection and the mark of a used file. Exceptions stop here so that one bad
  // cell does not break the painting of the others.
  try {
    const int32_t W = ImageEnFiles->ThumbWidth(), H = ImageEnFiles->ThumbHeight();
    Canvas.fillRect(QRect(Left, Top, W, H), CellBack);
    const QRect BoxR(Left, Top, W, H - 25);
    Canvas.fillRect(BoxR, BoxFill);
    const QImage Thumb = ImageEnFiles->Thumbnail(Index);
    if (!Thumb.isNull()) {
      // The thumbnail is fitted to the box by its proportions and centred, so the hover tint below
      // covers only the picture and not the empty margins.
      const QSize S = FitThumbnailSize(Thumb.width(), Thumb.height(), BoxR.width(), BoxR.height());
      const QRect Target(BoxR.left() + (BoxR.width() - S.width()) / 2, BoxR.top() + (BoxR.height() - S.height()) / 2,
                         S.width(), S.height());
      Canvas.drawImage(Target, Thumb);
      if (Index == FImageEnFilesMouseIndex) Canvas.fillRect(Target, HoverTint);
    }
    Canvas.setPen(QPen(BoxPen, 2));
    Canvas.drawRect(BoxR.adjusted(1, 1, -1, -1));
    const int64_t Ms = ImageEnFiles->ImageUserData(Index);
    QFont F = Canvas.font();
    F.setPointSize(8);
    Canvas.setFont(F);
    const QFontMetrics M(F);
    // The duration is zero for a cell whose thumbnail has not loaded and for a file without one,
    // and then no badge is drawn.
    if (Ms > 0) {
      const QString Text = SecondsToTimeText(Ms / 1000, false);
      // A text 30 pixels wide gives a badge starting at Left + 139 - 30 - 13 = Left + 96 and 40
      // wide, so it ends 4 pixels before the cell's right edge.
      const QRect Badge(BoxR.right() - M.horizontalAdvance(Text) - 13, BoxR.top() + 3, M.horizontalAdvance(Text) + 10,
                        M.height() + 6);
      Canvas.setPen(Qt::NoPen);
      Canvas.setBrush(QColor(0, 0, 0, 0xA0));
      Canvas.drawRoundedRect(Badge, 4, 4);
      Canvas.setPen(SkinText);
      Canvas.drawText(Badge, Qt::AlignCenter, Text);
    }
    const QRect NameR(Left, BoxR.bottom() + 5, W, M.height());
    Canvas.setPen(SkinText);
    Canvas.drawText(NameR, Qt::AlignCenter, M.elidedText(ImageEnFiles->ImageBottomText(Index), Qt::ElideRight, W));
    // The current cell is framed even when it is not part of the multiple selection.
    if (Index == ImageEnFiles->SelectedImage() || ImageEnFiles->IsSelected(Index)) {
      Canvas.setBrush(Qt::NoBrush);
      Canvas.setPen(QPen(SelectionPen, 3));
      Canvas.drawRect(BoxR.adjusted(1, 1, -1, 0));
    }
    // This search runs for each cell at each repaint, so FindFileInProject has to stay quick. Only
    // the sign of its result matters here.
    if (FindFileInProject(ImageEnFiles->ImageTopText(Index), ImageEnFiles->ImageTag(Index)) >= 0) {
      const QImage Ok = SkinArt(QStringLiteral("check"), 16, 16, SelectionPen);
      Canvas.drawImage(BoxR.left() + 5, BoxR.bottom() - Ok.height() - 5, Ok);
    }
  } catch (...) {
  }
}

// Tells whether the project uses the file, by exact path. Audio is looked for in the music and
// voice tracks, other kinds among the clips and then in the picture layers. The number returned is
// a position in whichever list matched, so it cannot say where the file is, only that it is there;
// -1 means not found.
int32_t TFrameProjectFiles::FindFileInProject(const QString& FileName, int32_t Tag) const {
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  if (Tag % 10 == pfkAudio) {
    if (!TL) return -1;
    for (TTrackList* List : {&TL->LayerMusic(), &TL->LayerRecords()})
      for (int32_t i = 0; i < List->Count(); ++i)
        if (const TMusicTrack* T = List->GetTrack(i); T && T->FileName == FileName) return i;
    return -1;
  }
  if (Editor) {
    int32_t i = 0;
    for (const auto& Item : Editor->List) {
      const TVideoItem* V = Item.get();
      // Each clip type keeps its path in a field of its own, hence the separate casts. A new clip
      // type with a file needs its own line here, or its files will not be marked as used.
      if (auto* F = dynamic_cast<const TVideoItemFile*>(V); F && F->VideoFile == FileName) return i;
      if (auto* P = dynamic_cast<const TVideoItemPhoto*>(V); P && P->PhotoFile == FileName) return i;
      if (auto* S = dynamic_cast<const TVideoItemSlide*>(V); S && S->SlideFile == FileName) return i;
      if (auto* T = dynamic_cast<const TVideoItemTitles*>(V); T && T->TitleFile == FileName) return i;
      ++i;
    }
  }
  return FHost ? FHost->FilesFindPictureLayer(FileName) : -1;
}

// ---- Selection and the mouse ----

int32_t TFrameProjectFiles::CurrentItem() const { return ImageEnFiles->SelectedImage(); }

// The multiple selection wins; the current item stands in only when that selection is empty. An
// empty result means there is nothing to act on.
std::vector<int32_t> TFrameProjectFiles::DraggedOrSelected() const {
  std::vector<int32_t> Items = ImageEnFiles->MultiSelectedImages();
  if (Items.empty() && CurrentItem() >= 0) Items.push_back(CurrentItem());
  return Items;
}

// Returns true only for a valid index whose file exists on disk. For a missing file the path is
// filled in all the same; for a bad index, -1 included, FileName is left as it was.
bool TFrameProjectFiles::FileOf(int32_t Index, QString& FileName) const {
  if (Index < 0 || Index >= ImageEnFiles->ImageCount()) return false;
  FileName = ImageEnFiles->ImageTopText(Index);
  return QFileInfo(FileName).isFile();
}

// Sets the selection at the press and notes what a drag would need. A press on empty space clears
// the selection. With the right button the menu opens, Ctrl toggles one cell, Shift waits for the
// release, and a plain left press selects and prepares a drag.
void TFrameProjectFiles::ImageEnFilesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FDownMousePos = TPoint(X, Y);
  const int32_t Index = ImageEnFiles->ImageAtPos(X, Y);
  // The tag is 1 after a double click on empty space has opened the file dialog. The next press
  // there then skips the deselection, so the files just added stay selected, and resets the tag.
  if (Index < 0 && ImageEnFilesTag == 0) {
    ImageEnFiles->Deselect();
    ButtonDeleteUpdate();
    OldPosition = TPoint(X, Y);
    return;
  }
  if (Button == mbRight && !(Shift & ssDouble) && Index >= 0) {
    const std::vector<int32_t> Sel = ImageEnFiles->MultiSelectedImages();
    // A right click inside a selection of two or more keeps it, so the menu acts on all of them.
    // Anywhere else the clicked cell becomes the selected one first.
    if (Sel.size() < 2 || !ImageEnFiles->IsSelected(Index)) ImageEnFiles->SetSelectedImage(Index);
    PopupMenuActionFiles->popup(ImageEnFiles->viewport()->mapToGlobal(QPoint(X, Y)));
  } else if (Index >= 0 && (Shift & ssCtrl)) {
    ImageEnFiles->SelectImage(Index, !ImageEnFiles->IsSelected(Index));
  } else if (Index >= 0 && (Shift & ssShift)) {
    // The range is made at the release.
  } else if (Button == mbLeft) {
    const TRect Cell(ImageEnFiles->ImageX(std::max(Index, 0)), ImageEnFiles->ImageY(std::max(Index, 0)), 0, 0);
    FPosition = TPoint(X - Cell.Left, Y - Cell.Top);
    if (Index >= 0) {
      // The whole cell comes into view.
      const int32_t CellTop = Cell.Top, CellH = ImageEnFiles->ThumbHeight();
      // Cell positions are relative to the visible part. In a view 300 high, a cell at 250 with
      // height 104 ends at 354, so the view scrolls down by 54; a cell at -20 scrolls it up by 20.
      const int32_t ViewH = ImageEnFiles->viewport()->height();
      if (CellTop + CellH > ViewH)
        ImageEnFiles->SetViewY(ImageEnFiles->ViewY() + CellTop + CellH - ViewH);
      else if (CellTop < 0)
        ImageEnFiles->SetViewY(ImageEnFiles->ViewY() + CellTop);
      // Pressing the current, already selected cell changes nothing, so a multiple selection
      // survives the press and can be dragged.
      if (Index != CurrentItem() || !ImageEnFiles->IsSelected(Index)) ImageEnFiles->SetSelectedImage(Index);
      FNewPos = true;
      MouseDx = X - ImageEnFiles->ImageX(Index);
      MouseDy = Y - ImageEnFiles->ImageY(Index);
    }
  }
  OldPosition = TPoint(X, Y);
  ImageEnFilesTag = 0;
  ImageEnFiles->viewport()->update();
}

// With the left button down the move belongs to a drag. Otherwise only the hover state is updated,
// with a repaint just when the pointer enters another cell.
void TFrameProjectFiles::ImageEnFilesMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Shift & ssLeft) return ImageEnFilesDragMove(X, Y);
  const int32_t Index = ImageEnFiles->ImageAtPos(X, Y);
  if (Index >= 0) {
    QFont F = font();
    F.setPointSize(10);
    const QString Name = ImageEnFiles->ImageBottomText(Index);
    // The tooltip appears only for names too long for the cell, measured against its width less 4
    // pixels; shorter names are readable as drawn.
    const QString Hint = QFontMetrics(F).horizontalAdvance(Name) > ImageEnFiles->ThumbWidth() - 4 ? Name : QString();
    if (ImageEnFiles->toolTip() != Hint) ImageEnFiles->setToolTip(Hint);
    ImageEnFiles->viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    ImageEnFiles->setToolTip(QString());
    ImageEnFiles->viewport()->unsetCursor();
  }
  if (Index != FImageEnFilesMouseIndex) {
    FImageEnFilesMouseIndex = Index;
    ImageEnFiles->viewport()->update();
  }
}

void TFrameProjectFiles::ImageEnFilesMouseLeave() {
  FImageEnFilesMouseIndex = -1;
  ImageEnFiles->viewport()->update();
}

// Ends a drag if one is running, and then nothing of the click handling below takes place.
// Otherwise it completes a Shift range or remembers the anchor for the next one.
void TFrameProjectFiles::ImageEnFilesMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (MediaDragActive) return ImageEnFilesDragDrop(X, Y);
  const int32_t At = ImageEnFiles->ImageAtPos(X, Y);
  if (!(Shift & ssShift)) {
    // Each release without Shift sets the anchor, so several Shift clicks in a row extend from the
    // same cell. A release on empty space stores -1.
    ImageEnFilesStartIndex = At;
  } else if (!ImageEnFiles->MultiSelectedImages().empty() || CurrentItem() >= 0) {
    int32_t Start = ImageEnFilesStartIndex;
    // Without an anchor the range starts at the first selected cell, or at the current one if none
    // is selected.
    if (Start < 0) {
      const std::vector<int32_t> Sel = ImageEnFiles->MultiSelectedImages();
      Start = Sel.empty() ? CurrentItem() : Sel.front();
    }
    if (At >= 0 && Start >= 0) {
      ImageEnFiles->Deselect();
      // The range works in both directions: with the anchor at 6 and a release on 2, cells 2 to 6
      // are selected.
      for (int32_t i = std::min(Start, At); i <= std::max(Start, At); ++i) ImageEnFiles->SelectImage(i, true);
    }
  }
  FNewPos = false;
  MediaDragActive = false;
  if (Button == mbLeft) ImageEnFilesClick();
  ImageEnFiles->viewport()->update();
}

// Runs after a left release, once the selection is settled. If nothing is selected any more, the
// window is asked to show its player.
void TFrameProjectFiles::ImageEnFilesClick() {
  ButtonDeleteUpdate();
  if (ImageEnFiles->MultiSelectedImages().empty() && FHost) FHost->FilesPlayerShow();
}

void TFrameProjectFiles::ImageEnFilesImageDeselect(int32_t) {
  StopVideo();
  ButtonDeleteUpdate();
}

// The double click arrives without a position, so the one saved at the last press is used. On
// empty space it opens the file dialog; on a cell it adds the file to the project.
void TFrameProjectFiles::ImageEnFilesDblClick() {
  const int32_t Index = ImageEnFiles->ImageAtPos(FDownMousePos.X, FDownMousePos.Y);
  if (Index < 0) {
    SpeedButtonAddFileClick(ImageEnFiles);
    // Set only after the dialog has closed, and read by the next press in ImageEnFilesMouseDown.
    ImageEnFilesTag = 1;
    return;
  }
  ImageEnFiles->SetSelectedImage(Index);
  QString File;
  if (FileOf(Index, File)) {
    // The number of clips as an index means the place after the last one. It has to be set before
    // FilesAddFile is called.
    DropClipIndex = FHost && FHost->FilesTimeLine() ? FHost->FilesTimeLine()->FrameList().Count() : 0;
    if (FHost) {
      FHost->FilesSetPhotosOrVideos(true);
      FHost->FilesAddFile(File);
    }
  } else {
    ShowFileMissing();
  }
}

void TFrameProjectFiles::ImageEnFilesKeyPress(int32_t Key) {
  // Enter acts on the item under the last press, as a double click there does.
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) ImageEnFilesDblClick();
}

bool TFrameProjectFiles::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ImageEnFiles && Event->type() == QEvent::KeyPress) {
    auto* K = static_cast<QKeyEvent*>(Event);
    if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) {
      ImageEnFilesKeyPress(K->key());
      // Enter is consumed here, so the grid does not handle the same key again.
      return true;
    }
  }
  if (Watched == ImageEnFiles->viewport() && Event->type() == QEvent::Leave) ImageEnFilesMouseLeave();
  if (Watched == ImageEnFiles->viewport() && Event->type() == QEvent::Resize && FHost)
    FHost->FilesAlignThumbnails(ImageEnFiles);
  return QWidget::eventFilter(Watched, Event);
}

void TFrameProjectFiles::ShowFileMissing() { ShowMessageBox(TxtFileMissing, MB_ICONERROR); }

// ---- Registering files ----

void TFrameProjectFiles::SpeedButtonAddFileClick(QObject* Sender) {
  // Wraps the file dialog for both the button and the double click. The preview is stopped and the
  // grid disabled while the dialog is open, so the list cannot be clicked while it is about to
  // change.
  StopVideo();
  if (Sender == ButtonAddFiles && FHost) FHost->FilesPlayerShow();
  ImageEnFiles->setEnabled(false);
  ImageEnFiles->Deselect();
  try {
    ButtonAddFilesClick();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("ButtonAddFilesClick: ") + ExceptionMessage(E));
  }
  ImageEnFiles->setEnabled(true);
  // The preview was stopped above, so the handler for a selected item is run again for the current
  // cell.
  if (CurrentItem() >= 0) ImageEnFilesImageSelect(CurrentItem());
  ImageEnFiles->setFocus();
  ButtonDeleteUpdate();
}

// Returns true once the user has chosen something, even if every file was refused; false means a
// cancelled dialog or no project to add to.
bool TFrameProjectFiles::ButtonAddFilesClick() {
  if (!FHost) return false;
  const QStringList Chosen = FHost->FilesOpenDialog();
  if (Chosen.isEmpty()) return false;
  TProjectSplicer* Editor = FHost->FilesEditor();
  if (!Editor) return false;
  int32_t Added = 0;
  for (const QString& F : Chosen)
    if (TestAddFile(F)) {
      Editor->ProjectFiles().append(F);
      ++Added;
    }
  // Only a file that joined changes the project: a dialog whose every file was refused leaves it
  // as it was, so closing asks nothing.
  if (Added > 0) Editor->Modified = true;
  // The grid must be rebuilt before the selection is made, because the new cells get their final
  // places only in its sort.
  InitImageEnFiles();
  ImageEnFiles->Deselect();
  // Goes through all the chosen files, not just the new ones, so a file listed before is selected
  // too. A refused file without a cell is passed over.
  for (const QString& F : Chosen)
    if (const int32_t i = ImageEnFilesFileExists(F); i >= 0) ImageEnFiles->SelectImage(i, true);
  ButtonDeleteUpdate();
  return true;
}

// ---- Queueing for the timeline ----

void TFrameProjectFiles::RunQueue(int32_t InsertIndex) {
  // Common path of the menu's adding commands. The insertion place is stored in DropClipIndex
  // before the queue is filled, and nothing happens without a selected or current item.
  if (CurrentItem() < 0 && ImageEnFiles->MultiSelectedImages().empty()) return;
  DropClipIndex = InsertIndex;
  if (FHost) FHost->FilesSetPhotosOrVideos(true);
  QueueSelectedFiles();
}

void TFrameProjectFiles::MI_AddBgnClick() { RunQueue(0); }

void TFrameProjectFiles::MI_AddEndClick() {
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  RunQueue(TL ? TL->FrameList().Count() : 0);
}

void TFrameProjectFiles::MI_InsertClick() {
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  // Inserts behind the current clip; with no clip selected and an index of -1, that is place 0.
  RunQueue(TL ? TL->FrameIndex() + 1 : 0);
}

// Hands the selected files to the window's queue in grid order. Files missing on disk are left out
// and reported once at the end, so one lost file does not hold back the others.
void TFrameProjectFiles::QueueSelectedFiles() {
  if (!FHost) return;
  FHost->FilesQueueBegin();
  // The queue's timer comes back on every path, so a failure never leaves adding switched off.
  try {
    const std::vector<int32_t> Sel = ImageEnFiles->MultiSelectedImages();
    const std::vector<int32_t> Items = DraggedOrSelected();
    int32_t Found = 0;
    for (int32_t i : Items) {
      QString File;
      if (!FileOf(i, File)) continue;
      // Called once for each file that really joins the queue, just before it does.
      if (OnQueueAppend) OnQueueAppend();
      const int32_t Kind = ImageEnFiles->ImageTag(i) % 10;
      FHost->FilesEnqueue(Kind == pfkPicture ? 1 : Kind == pfkAudio ? 5 : 0, i, File);
      ++Found;
    }
    // Compares the files found with the number selected. With three selected and one missing,
    // Found is 2 and the message speaks of some files; with none of the three found it speaks of
    // all; a single missing file has its own wording.
    const int32_t S = int32_t(Sel.size());
    if (Found == 0 && S >= 2)
      ShowMessageBox(TxtAllMissing, MB_ICONERROR);
    else if (Found < S)
      ShowMessageBox(S == 1 ? TxtFileMissing : TxtSomeMissing, MB_ICONERROR);
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("QueueSelectedFiles: ") + ExceptionMessage(E));
    ShowMessageBox(QStringLiteral("Не удалось добавить файлы: ") + ExceptionMessage(E), MB_ICONERROR);
  } catch (...) {
    ShowMessageBox(QStringLiteral("Не удалось добавить файлы."), MB_ICONERROR);
  }
  FHost->FilesQueueEnd();
}

// ---- Removing files ----

void TFrameProjectFiles::ButtonDeleteClick() {
  // The preview stops first, as it may be playing one of the files about to leave the list.
  StopVideo();
  MI_DeleteClick();
}

// Takes the selected files off the project's media list and out of the grid; the files on disk are
// not touched. Clips already on the timeline are not touched here either.
void TFrameProjectFiles::MI_DeleteClick() {
  std::vector<int32_t> Sel = ImageEnFiles->MultiSelectedImages();
  if (Sel.empty() || CurrentItem() < 0) return;
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  bool Changed = false;
  for (int32_t i : Sel)
    if (Editor) {
      // The grid is sorted and the project's list is not, so the entry is found by path. This has
      // to be done before any cell is deleted, while the indices in Sel still match.
      const qsizetype At = Editor->ProjectFiles().indexOf(ImageEnFiles->ImageTopText(i));
      if (At >= 0) {
        Editor->ProjectFiles().removeAt(At);
        Changed = true;
      }
    }
  // The project keeps its media list: a removal is a change to save.
  if (Changed && Editor) Editor->Modified = true;
  // Deleting from the highest index down keeps the lower ones valid. With cells 1 and 3 selected,
  // removing 1 first would move 3 to place 2, and the second deletion would hit the wrong cell.
  std::sort(Sel.begin(), Sel.end(), std::greater<int32_t>());
  ImageEnFiles->LockPaint();
  for (int32_t i : Sel) ImageEnFiles->DeleteImage(i);
  ImageEnFiles->Deselect();
  ImageEnFiles->UnlockPaint();
  FImageEnFilesMouseIndex = -1;
  if (ImageEnFiles->ImageCount() == 0) {
    ClearImageEnFiles();
    // When the last file is gone the browser has nothing to show, so the window is asked to change
    // the page.
    if (FHost) FHost->FilesShowFilesPage();
  }
  ButtonDeleteUpdate();
  if (FHost) FHost->FilesPlayerShow();
}

// To be called after each change of the selection or the number of cells. The button is visible as
// long as the grid has cells and enabled only when some are selected.
void TFrameProjectFiles::ButtonDeleteUpdate() {
  const bool Any = !ImageEnFiles->MultiSelectedImages().empty();
  ButtonDelete->setEnabled(Any);
  ButtonDelete->setVisible(ImageEnFiles->ImageCount() > 0);
}

// ---- The action menu and its commands ----

void TFrameProjectFiles::PopupMenuActionFilesPopup() {
  // Fits the menu to the selection each time it opens. One audio file among the selected is enough
  // to replace the commands that place clips with the single command for adding to the project.
  const std::vector<int32_t> Sel = ImageEnFiles->MultiSelectedImages();
  bool Audio = false, Video = false, Other = false;
  for (int32_t i : Sel) {
    const int32_t Kind = ImageEnFiles->ImageTag(i) % 10;
    if (Kind == pfkAudio) Audio = true;
    if (Kind == pfkVideo) Video = true;
    if (Kind != pfkAudio) Other = true;
    // Stopping here can leave Video unset, which does no harm: audio together with another kind
    // means at least two files, and the player entry needs fewer than two.
    if (Audio && Other) break;
  }
  const bool Current = CurrentItem() >= 0;
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  const bool ClipSelected = TL && TL->FrameIndex() >= 0 && TL->FrameList().Count() > 0;
  MI_AddEnd->setEnabled(Current && !Audio);
  MI_AddEnd->setVisible(!Audio);
  MI_AddPrj->setEnabled(Current && Audio);
  MI_AddPrj->setVisible(Audio);
  MI_AddBgn->setEnabled(MI_AddEnd->isEnabled() && !Audio);
  MI_Insert->setEnabled(Current && ClipSelected && !Audio);
  // Video is gathered from the multiple selection, so a current item outside that selection does
  // not enable this entry.
  MI_OpenPlayer->setEnabled(Current && Sel.size() < 2 && Video);
  MI_ShowDirectory->setEnabled(Sel.size() == 1);
  MI_FileInfo->setEnabled(Sel.size() == 1);
  MI_Delete->setEnabled(Current);
}

void TFrameProjectFiles::MI_ShowDirectoryClick() {
  QString File;
  if (CurrentItem() < 0) return;
  if (FileOf(CurrentItem(), File))
    ShowFileInExplorer(File);
  else
    ShowFileMissing();
}

void TFrameProjectFiles::MI_OpenPlayerClick() {
  QString File;
  // A missing file is passed over without a message here, unlike in the two neighbouring commands.
  if (FileOf(CurrentItem(), File) && FHost) FHost->FilesOpenPlayer(File);
}

void TFrameProjectFiles::MI_FileInfoClick() {
  StopVideo();
  if (CurrentItem() < 0) return;
  QString File;
  if (!FileOf(CurrentItem(), File)) {
    ShowFileMissing();
    return;
  }
  if (FHost) FHost->FilesFileInfo(File, ImageEnFiles->ImageTag(CurrentItem()) % 10);
}

void TFrameProjectFiles::ButtonInfoClick() {
  if (FHost) FHost->FilesShowHintInfo(ButtonInfo->mapToGlobal(QPoint(ButtonInfo->width() / 2, ButtonInfo->height() / 2 - 2)));
}

void TFrameProjectFiles::TimerFilesNotExistsTimer() {
  // Makes the timer fire once. It has to be switched off before the message box, whose event loop
  // would otherwise let it fire again every 10 ms and stack up boxes.
  TimerFilesNotExists->SetEnabled(false);
  const int32_t Tag = TimerFilesNotExists->Tag;
  ShowMessageBox(Tag == 1 ? TxtFileMissing : Tag == 2 ? TxtSomeMissing : TxtAllMissing, MB_ICONERROR);
}

// ---- The thumbnail thread's side on this thread ----

std::optional<TPreviewJob> TFrameProjectFiles::PickNextPreview() {
  // Chooses the next thumbnail to make, or returns nothing when no item is left to try. The job
  // carries copies of all it needs and names its cell by id, since sorting or deleting may move
  // the cell while the thread works.
  const int32_t Count = ImageEnFiles->ImageCount();
  auto Job = [&](int32_t i) {
    TPreviewJob J;
    J.Id = ImageEnFiles->ImageId(i);
    J.FileName = ImageEnFiles->ImageTopText(i);
    J.Kind = ImageEnFiles->ImageTag(i) % 10;
    J.ThumbWidth = ImageEnFiles->ThumbWidth();
    J.ThumbHeight = ImageEnFiles->ThumbHeight();
    return std::optional<TPreviewJob>(J);
  };
  // Visible items first, then any item not processed, then the failed ones for another try.
  int32_t Start = ImageEnFiles->ImageAtPos(ImageEnFiles->HorizBorder() + 4, 4);
  if (Start < 0) Start = ImageEnFiles->ImageAtPos(ImageEnFiles->HorizBorder() + 8, 8);
  if (Start < 0) Start = 0;
  const int32_t Index = FPickCursor.Next(
      ImageEnFiles->ListVersion(), Start, Count, [this](int32_t i) { return ImageEnFiles->ImageTag(i); },
      [this](int32_t i) { return ThreadPreview && ThreadPreview->Out(ImageEnFiles->ImageId(i)); });
  if (Index < 0) return std::nullopt;
  return Job(Index);
}

// Puts a finished thumbnail into its cell, or records the failure in the cell's tag.
void TFrameProjectFiles::StorePreview(TPreviewResult& Result) {
  const int32_t Index = ImageEnFiles->IndexOfId(Result.Job.Id);
  // The cell may have been deleted while the thread was working, or its id may now belong to
  // another file. Such a late result is dropped.
  if (Index < 0 || ImageEnFiles->ImageTopText(Index) != Result.Job.FileName) return;
  const int32_t Tag = ImageEnFiles->ImageTag(Index);
  if (!Result.Success) {
    // Counts failures in the tens without losing the kind. A tag of 2 becomes 22, then 32, then 42
    // after three failures in a row.
    ImageEnFiles->SetImageTag(Index, Tag < 10 ? Tag + 20 : Tag + 10);
    // Tag still holds the value from before this failure, so a video gets its placeholder at the
    // third failure; until then it keeps the stub icon.
    if (Tag / 10 == 3 && Tag % 10 == pfkVideo) ImageEnFiles->SetImage(Index, NoLoadImgVideo);
    return;
  }
  ImageEnFiles->SetImageTag(Index, Tag % 10 + 10);
  // The division turns microseconds into the milliseconds that the badge expects: 65000000 is
  // stored as 65000 and shown as 65 seconds. An unknown or negative duration is stored as 0, which
  // hides the badge.
  ImageEnFiles->SetImageUserData(Index, Result.Duration > 0 ? Result.Duration / 1000 : 0);
  // An empty bitmap still counts as success, so the cell keeps its stub and is not tried again as
  // a failed one.
  if (Result.Bitmap->Width() > 0 && Result.Bitmap->Height() > 0) ImageEnFiles->SetImage(Index, *Result.Bitmap);
  ImageEnFiles->viewport()->update();
}
