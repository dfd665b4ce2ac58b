/*
 * Shows a sound library as a list of categories beside a grid of waveform cells, and lets the user
 * listen to a sound or add it to the project. Choosing a category runs FillGrid, which refills the
 * grid from Catalogue and empties the player; each cell keeps a text key from which its file is
 * looked up when needed. Selecting a cell loads its sound paused, a click on its picture plays or
 * pauses it, and a double click or a drag hands it to FHost. Mouse press, move and release share
 * the drag state (FNewPos, MediaDragActive, OldPosition, FPosition), so they rely on arriving in
 * that order. The preview controls come from outside through BindPreviewControls, after the
 * constructor has already filled the first category.
 */
#include "Dialogs/FrameAddSounds/FrameAddSounds.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/audio/BassPlayer.h"
#include "controls/CategoryRows.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

namespace {

// The grid's cells: a waveform picture with the name under it.
constexpr int32_t CellWidth = 106;
// At a ScreenScale of 1 the name starts 98 + 4 = 102 below the cell's top, which leaves 20 pixels
// of the 122 for it.
constexpr int32_t CellHeight = 122;
// Size before scaling: DrawCell and PlayArea multiply it by ScreenScale, while the cell's own
// width and height are used as they are.
constexpr int32_t WaveSize = 98;
constexpr int32_t CategoryRowHeight = 30;
// Also counted by PanelCtgSoundsCalcWidth, which widens the category panel by this width for a
// name with a marker.
constexpr int32_t NewMarkWidth = 28, NewMarkHeight = 13;

const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");
const QString TxtChooseSound = QStringLiteral("Выберите звук для прослушивания");

// The waveform picture every cell shows: bars of a made-up sound on a rounded dark tile.
QImage WavePicture() {
  QImage Img = SkinTile(WaveSize, WaveSize, SkinHeader, 8);
  QPainter P(&Img);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(SkinAccent);
  // The last bar has no gap after it, hence the + 2: 15 bars of 3 pixels with gaps of 2 span 73,
  // and (98 - 75 + 2) / 2 gives a left margin of 12.
  const int32_t Bars = 15, Step = 5, Left = (WaveSize - Bars * Step + 2) / 2;
  for (int32_t i = 0; i < Bars; ++i) {
    // The product of sine and cosine never exceeds 1, so A runs from 0.25 to at most 0.95 and the
    // bars from 14 to at most 53 pixels, inside the 98 pixel tile. No random numbers are used, so
    // the picture is the same at every start.
    const double A = 0.25 + 0.7 * std::fabs(std::sin(i * 0.9) * std::cos(i * 0.31));
    const int32_t H = std::max<int32_t>(4, int32_t(A * 56));
    P.drawRoundedRect(QRectF(Left + i * Step, (WaveSize - H) / 2.0, 3, H), 1.5, 1.5);
  }
  return Img;
}

// The play and pause pictures over the hovered cell's waveform.
QImage OverlayPicture(const QString& Icon) {
  QImage Img(WaveSize, WaveSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; without this fill, garbage would show around the disc.
  Img.fill(Qt::transparent);
  QPainter P(&Img);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0, 0, 0, 150));
  P.drawEllipse(QRectF(WaveSize / 2.0 - 22, WaveSize / 2.0 - 22, 44, 44));
  P.drawImage((WaveSize - 24) / 2, (WaveSize - 24) / 2, SkinArt(Icon, 24, 24, Qt::white));
  return Img;
}

// DrawCell paints with this font and ImageEnSoundsMouseMove measures with it, so the tool tip test
// judges the name at the size it is drawn.
QFont NameFont(const QFont& Base) {
  QFont F = Base;
  F.setPointSize(10);
  return F;
}

}  // namespace

TFrameAddSounds::TFrameAddSounds(IMediaPanelHost* Host, const QString& SoundsFolder, const QString& UserFolder,
                                 QWidget* Parent)
    : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FrameAddSounds"));
  FWave = WavePicture();
  FPlay = OverlayPicture(QStringLiteral("play"));
  FPause = OverlayPicture(QStringLiteral("pause"));
  Catalogue.Load(SoundsFolder, UserFolder, ProjectVersion);
  BuildControls();
  LoadIcons();
  for (const QString& Key : Catalogue.Categories) ListCtgSounds->addItem(Catalogue.CategoryName(Key));
  // FSoundPreview asks here which sound to work on. The answer is false for an empty grid or an
  // item without a file; File and Name may then be unset or empty and must not be used.
  FSoundPreview.CurrentSound = [this](QString& File, QString& Name) {
    // The selected sound; the first one when none is.
    if (ImageEnSounds->ImageCount() == 0) return false;
    if (ImageEnSounds->SelectedImage() < 0) ImageEnSounds->SetSelectedImage(0);
    const int32_t Index = ImageEnSounds->SelectedImage();
    File = ItemFile(Index);
    Name = ItemName(Index);
    return !File.isEmpty();
  };
  // Changing the current row fires currentRowChanged, which already fills the grid. The direct
  // call after it then finds the row shown and returns, so the first category is not filled twice.
  if (ListCtgSounds->count() > 0) ListCtgSounds->setCurrentRow(0);
  ListCtgSoundsClick();
  PanelCtgSoundsCalcWidth();
  TRegistry Reg;
  if (Reg.OpenKey(SettingsKey, true)) {
    // The value exists only once the hint has been closed or the setting was written elsewhere;
    // until then the hint keeps the visible state BuildControls gave it.
    if (Reg.ValueExists(QStringLiteral("PanelHintSounds"))) PanelHintSounds->setVisible(Reg.ReadBool(QStringLiteral("PanelHintSounds")));
    Reg.CloseKey();
  }
}

TFrameAddSounds::~TFrameAddSounds() = default;

void TFrameAddSounds::BuildControls() {
  auto* Box = new QHBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  Box->setSpacing(0);

  PanelCtgSounds = new QWidget(this);
  PanelCtgSounds->setObjectName(QStringLiteral("PanelCtgSounds"));
  auto* CtgBox = new QVBoxLayout(PanelCtgSounds);
  CtgBox->setContentsMargins(0, 5, 0, 10);
  ListCtgSounds = new QListWidget(PanelCtgSounds);
  ListCtgSounds->setObjectName(QStringLiteral("ListCtgSounds"));
  ListCtgSounds->setUniformItemSizes(true);
  ListCtgSounds->setFrameShape(QFrame::NoFrame);
  ListCtgSounds->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListCtgSounds->setMouseTracking(true);
  ListCtgSounds->setItemDelegate(new TCategoryRowDelegate(
      ListCtgSounds, CategoryRowHeight,
      [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) { DrawCategory(P, R, Row, Selected); }));
  // Qt sends mouse events to the viewport of a scroll area, not to the list itself, so the hover
  // handling in eventFilter has to watch the viewport.
  ListCtgSounds->viewport()->installEventFilter(this);
  connect(ListCtgSounds, &QListWidget::currentRowChanged, this, [this] { ListCtgSoundsClick(); });
  CtgBox->addWidget(ListCtgSounds, 1);
  ButtonBack = new QPushButton(QStringLiteral("Назад"), PanelCtgSounds);
  ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
  ButtonBack->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("arrowleft"), 14, 14, SkinIcon))));
  ButtonBack->setCursor(Qt::PointingHandCursor);
  connect(ButtonBack, &QPushButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  CtgBox->addWidget(ButtonBack, 0, Qt::AlignHCenter);
  Box->addWidget(PanelCtgSounds);

  auto* Line = new QFrame(this);
  Line->setObjectName(QStringLiteral("ImageVertLineSounds"));
  Line->setFixedWidth(2);
  Line->setStyleSheet(QStringLiteral("background: %1;").arg(SkinBorder.name()));
  Box->addWidget(Line);

  auto* Right = new QWidget(this);
  auto* RightBox = new QVBoxLayout(Right);
  RightBox->setContentsMargins(8, 4, 0, 0);
  RightBox->setSpacing(6);
  PanelHintSounds = new QFrame(Right);
  PanelHintSounds->setObjectName(QStringLiteral("PanelHintSounds"));
  PanelHintSounds->setAttribute(Qt::WA_StyledBackground);
  auto* HintBox = new QHBoxLayout(PanelHintSounds);
  HintBox->setContentsMargins(10, 6, 6, 6);
  LabelHintSounds = new QLabel(QStringLiteral("Выберите звук и перетащите его на монтажный стол."), PanelHintSounds);
  LabelHintSounds->setObjectName(QStringLiteral("PageHint"));
  LabelHintSounds->setWordWrap(true);
  HintBox->addWidget(LabelHintSounds, 1);
  ButtonCloseHintSounds = new QToolButton(PanelHintSounds);
  ButtonCloseHintSounds->setObjectName(QStringLiteral("ButtonCloseHintSounds"));
  ButtonCloseHintSounds->setToolTip(QStringLiteral("Закрыть подсказку"));
  ButtonCloseHintSounds->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("close"), 12, 12, SkinIcon))));
  ButtonCloseHintSounds->setAutoRaise(true);
  ButtonCloseHintSounds->setCursor(Qt::PointingHandCursor);
  connect(ButtonCloseHintSounds, &QToolButton::clicked, this, [this] { ButtonCloseHintSoundsClick(); });
  HintBox->addWidget(ButtonCloseHintSounds, 0, Qt::AlignTop);
  RightBox->addWidget(PanelHintSounds);
  PanelHintFiles = new QFrame(Right);
  PanelHintFiles->setObjectName(QStringLiteral("PanelHintFiles"));
  auto* FilesHintBox = new QVBoxLayout(PanelHintFiles);
  FilesHintBox->setContentsMargins(2, 2, 2, 4);
  FilesHintBox->setSpacing(2);
  auto* FilesTitle = new QLabel(QStringLiteral("Звуки"), PanelHintFiles);
  FilesTitle->setObjectName(QStringLiteral("LabelHintFilesTitle"));
  QFont TitleFont = FilesTitle->font();
  TitleFont.setBold(true);
  FilesTitle->setFont(TitleFont);
  FilesHintBox->addWidget(FilesTitle);
  LabelHintFiles = new QLabel(QStringLiteral("Перетащите нужные файлы на монтажный стол."), PanelHintFiles);
  LabelHintFiles->setObjectName(QStringLiteral("PageHint"));
  LabelHintFiles->setWordWrap(true);
  FilesHintBox->addWidget(LabelHintFiles);
  PanelHintFiles->hide();
  RightBox->addWidget(PanelHintFiles);

  ImageEnSounds = new TImageEnMView(Right);
  ImageEnSounds->setObjectName(QStringLiteral("ImageEnSounds"));
  ImageEnSounds->SetThumbWidth(CellWidth);
  ImageEnSounds->SetThumbHeight(CellHeight);
  ImageEnSounds->SetHorizBorder(0);
  ImageEnSounds->SetVertBorder(12);
  ImageEnSounds->SetSelectionWidth(3);
  ImageEnSounds->SetSelectionColor(SkinTColor(SkinAccent));
  ImageEnSounds->SetBackground(SkinTColor(SkinPanelDark));
  ImageEnSounds->SetThumbnailsBackground(SkinTColor(SkinPanelDark));
  ImageEnSounds->SetThumbnailsBorderWidth(0);
  ImageEnSounds->SetEnableSoftShadow(false);
  ImageEnSounds->SetEnableMultiSelect(true);
  // Selecting, range selection and dragging are done by the mouse handlers of this class, which
  // need to decide themselves when a press keeps or replaces the selection.
  ImageEnSounds->SetMouseInteract(false);
  // The item texts are data here: the top text is the key for Catalogue and the info text the
  // name. DrawCell paints the name itself.
  ImageEnSounds->SetShowText(false);
  ImageEnSounds->setFocusPolicy(Qt::StrongFocus);
  ImageEnSounds->setMouseTracking(true);
  // Hover pictures and tool tips depend on moves without a button held, which Qt delivers only to
  // widgets with mouse tracking on.
  ImageEnSounds->viewport()->setMouseTracking(true);
  ImageEnSounds->viewport()->installEventFilter(this);
  // The second filter is on the grid itself because key presses go to the widget with the focus,
  // while Leave and Resize are taken from the viewport.
  ImageEnSounds->installEventFilter(this);
  ImageEnSounds->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t Left, int32_t Top, const TRect&, QPainter& Canvas) {
    ImageEnSoundsImageDraw2(Index, Left, Top, Canvas);
  };
  ImageEnSounds->OnImageSelect = [this](TObject*, int32_t Index) { ImageEnSoundsImageSelect(Index); };
  ImageEnSounds->OnDblClick = [this](TObject*) { ImageEnSoundsDblClick(); };
  ImageEnSounds->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnSoundsMouseDown(B, S, X, Y);
  };
  ImageEnSounds->OnMouseMove = [this](TObject*, TShiftState S, int32_t X, int32_t Y) { ImageEnSoundsMouseMove(S, X, Y); };
  ImageEnSounds->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnSoundsMouseUp(B, S, X, Y);
  };
  RightBox->addWidget(ImageEnSounds, 1);
  Box->addWidget(Right, 1);

  // A child of the grid outside any layout, so it floats over the cells; CentreLoadingBox has to
  // place it before it shows and after each resize.
  PanelLoadSoundFiles = new QFrame(ImageEnSounds);
  PanelLoadSoundFiles->setObjectName(QStringLiteral("PanelLoadSoundFiles"));
  PanelLoadSoundFiles->setAttribute(Qt::WA_StyledBackground);
  PanelLoadSoundFiles->setFixedSize(260, 70);
  auto* LoadBox = new QVBoxLayout(PanelLoadSoundFiles);
  LoadBox->addWidget(new QLabel(QStringLiteral("Загрузка списка файлов..."), PanelLoadSoundFiles));
  ProgressBarLoadSounds = new QProgressBar(PanelLoadSoundFiles);
  ProgressBarLoadSounds->setObjectName(QStringLiteral("ProgressBarLoadSounds"));
  LoadBox->addWidget(ProgressBarLoadSounds);
  PanelLoadSoundFiles->hide();

  TimerSoundProgress = new TTimer(this);
  TimerSoundProgress->SetEnabled(false);
  // 55 ms gives about 18 refreshes a second. The timer is created switched off, and its handler
  // switches it off again once the page is no longer in view.
  TimerSoundProgress->SetInterval(55);
  TimerSoundProgress->OnTimer = [this](TObject*) { TimerSoundProgressTimer(); };
}

void TFrameAddSounds::LoadIcons() {
  // One icon per category; a missing one leaves its row without (the rows never shift).
  Bitmap32ListCtgSounds.clear();
  for (const QString& File : Catalogue.Icons) Bitmap32ListCtgSounds.push_back(File.isEmpty() ? QImage() : PrepareCategoryIcon(File));
}

void TFrameAddSounds::BindPreviewControls(const TSoundPreviewControls& Controls) { FSoundPreview.Controls = Controls; }

void TFrameAddSounds::PageShown() {
  // Does nothing when the current category is shown already, so coming back to the page keeps the
  // grid and its selection.
  ListCtgSoundsClick();
  // The strip names the chosen sound, or asks for one.
  TBassPlayer* Bass = FSoundPreview.Controls.BassPlayer;
  const int32_t Index = ImageEnSounds->SelectedImage();
  // An open player is not enough, since it may hold a sound of another page: the open file must be
  // the one of the selected cell. Only then do the caption, the selection and the playback stay as
  // they are.
  const bool Loaded = Bass && Index >= 0 && Bass->Mode() != bsmClose && Bass->FileName() == ItemFile(Index);
  if (FSoundPreview.Controls.LabelSoundName)
    FSoundPreview.Controls.LabelSoundName->SetCaption(Loaded ? ItemName(Index) : TxtChooseSound);
  if (!Loaded && Index >= 0) ImageEnSounds->Deselect();
  // Another page's sound does not play on over the library.
  if (!Loaded) PausePreview();
}

// ---- Categories ----

void TFrameAddSounds::DrawCategory(QPainter& P, const QRect& R, int32_t Row, bool Selected) {
  if (Row < 0 || Row >= Catalogue.Categories.size()) return;
  const QString& Key = Catalogue.Categories[Row];
  // The icon list is checked separately from the categories; a row beyond its end is drawn with no
  // icon instead of reading past it.
  const QImage* Icon = size_t(Row) < Bitmap32ListCtgSounds.size() ? &Bitmap32ListCtgSounds[size_t(Row)] : nullptr;
  DrawCategoryRow(P, R, Icon, Catalogue.CategoryName(Key), Catalogue.IsNewCtg(Key), Selected,
                  Row == FListCtgSoundsIndexMouse, ListCtgSounds->font());
}

void TFrameAddSounds::CategoryMouseMove(int32_t X, int32_t Y) {
  // A name the row cuts is its tool tip (the rows' delegate gives it).
  const int32_t Row = ListCtgSounds->indexAt(QPoint(X, Y)).row();
  if (Row == FListCtgSoundsIndexMouse) return;
  FListCtgSoundsIndexMouse = Row;
  ListCtgSounds->viewport()->setCursor(Row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  ListCtgSounds->viewport()->update();
}

void TFrameAddSounds::PanelCtgSoundsCalcWidth() {
  QFont F = ListCtgSounds->font();
  // Measured one point larger than the list's own font, so the names get a little more room than
  // that font needs.
  F.setPointSizeF(F.pointSizeF() + 1);
  const QFontMetrics M(F);
  int32_t Widest = 0;
  for (const QString& Key : Catalogue.Categories) {
    const QString Name = Catalogue.CategoryName(Key);
    if (Name.isEmpty()) continue;
    Widest = std::max(Widest, M.horizontalAdvance(Name) + 4 + (Catalogue.IsNewCtg(Key) ? NewMarkWidth : 0));
  }
  // The text starts 41 from the row's left; the margins and the scroll bar's room follow.
  const int32_t Width = Widest + 41 + 8 + 40;
  // With a widest name of 100 pixels that has a marker, the sum is 100 + 4 + 28 + 41 + 8 + 40 =
  // 221. Short names or an empty catalogue fall back to the minimum of 155 times ScreenScale.
  PanelCtgSounds->setFixedWidth(std::max<int32_t>(Width, int32_t(std::lround(155 * ScreenScale))));
}

void TFrameAddSounds::ListCtgSoundsClick() {
  // No current row (-1) counts as the first one. The test for the shown row below matters because
  // a refill drops the selection, scrolls to the top and closes the player.
  const int32_t Row = std::max(ListCtgSounds->currentRow(), 0);
  if (Row == FShownRow || Row >= Catalogue.Categories.size()) return;
  FillGrid(Row);
}

void TFrameAddSounds::CentreLoadingBox() {
  PanelLoadSoundFiles->move((ImageEnSounds->width() - PanelLoadSoundFiles->width()) / 2,
                            (ImageEnSounds->height() - PanelLoadSoundFiles->height()) / 2);
}

// Replaces the grid's contents with one category and resets what belonged to the old list: player,
// selection, scroll position and hover state. Cells are added with painting locked, and the host
// aligns them only once their number is final.
void TFrameAddSounds::FillGrid(int32_t Row) {
  PausePreview();
  // Must be matched by the UnlockPaint near the end. That is why the catch below swallows
  // exceptions: one leaving the function here would keep the grid locked and the loading box on
  // screen.
  ImageEnSounds->LockPaint();
  try {
    ImageEnSounds->Clear();
    const std::vector<TSoundItem> Items = Catalogue.Fill(Row);
    // A long list shows the loading box while the cells are made.
    ProgressBarLoadSounds->setRange(0, int(Items.size()));
    ProgressBarLoadSounds->setValue(0);
    // The box appears from 16 sounds on; shorter lists fill without it.
    if (Catalogue.BaseSoundCount() > 15) {
      CentreLoadingBox();
      PanelLoadSoundFiles->show();
    }
    for (const TSoundItem& Item : Items) {
      ProgressBarLoadSounds->setValue(ProgressBarLoadSounds->value() + 1);
      const int32_t i = ImageEnSounds->AppendImage();
      // This key is what ItemFile, IsNewSound and UsageValue work from later, so a cell without it
      // could not be played, marked or added properly.
      ImageEnSounds->SetImageTopText(i, Item.TopText);
      ImageEnSounds->SetImageBottomText(i, Item.BottomText);
      ImageEnSounds->SetImageInfoText(i, Item.Name);
    }
  } catch (...) {
    // What was added stays; the closing steps run.
  }
  // Set even when the filling broke off, so another click on the same category does not try again;
  // choosing a different one and returning does.
  FShownRow = Row;
  // A new list: nothing chosen, nothing loaded.
  if (TBassPlayer* Bass = FSoundPreview.Controls.BassPlayer; Bass && Bass->Mode() != bsmClose) {
    Bass->SetPosition(0);
    Bass->Close();
  }
  if (FSoundPreview.Controls.ProgressBarSound) FSoundPreview.Controls.ProgressBarSound->SetPosition(0);
  ImageEnSounds->Deselect();
  ImageEnSounds->SetViewY(0);
  if (FSoundPreview.Controls.LabelSoundName) FSoundPreview.Controls.LabelSoundName->SetCaption(TxtChooseSound);
  // The hover index counts cells of the old list; kept, it would put the play picture on whichever
  // new cell has the same number.
  FImageEnSoundsMouseIndex = -1;
  FSoundPlayerBtnEnter = false;
  PanelLoadSoundFiles->hide();
  ImageEnSounds->UnlockPaint();
  if (FHost) FHost->FilesAlignThumbnails(ImageEnSounds);
}

void TFrameAddSounds::ButtonCloseHintSoundsClick() {
  PanelHintSounds->hide();
  TRegistry Reg;
  if (Reg.OpenKey(SettingsKey, true)) {
    // The constructor reads this value, so the hint stays closed the next time the page is
    // created.
    Reg.WriteBool(QStringLiteral("PanelHintSounds"), false);
    Reg.CloseKey();
  }
}

// ---- Items ----

QString TFrameAddSounds::ItemFile(int32_t Index) const {
  // An index outside the grid, such as -1 for no selection, gives an empty string, which the
  // callers treat as no sound.
  if (Index < 0 || Index >= ImageEnSounds->ImageCount()) return QString();
  return Catalogue.FileOf(ImageEnSounds->ImageTopText(Index));
}

QString TFrameAddSounds::ItemName(int32_t Index) const {
  if (Index < 0 || Index >= ImageEnSounds->ImageCount()) return QString();
  return ImageEnSounds->ImageInfoText(Index);
}

QRect TFrameAddSounds::PlayArea(int32_t Index) const {
  if (Index < 0 || Index >= ImageEnSounds->ImageCount()) return QRect();
  const int32_t W = int32_t(std::lround(WaveSize * ScreenScale));
  // In the coordinates of the viewport. At a ScreenScale of 1 it is a 98 by 98 square starting 4
  // pixels right of and 2 below the cell's corner; the whole square reacts to a click, not just
  // the disc in its middle.
  return QRect(ImageEnSounds->ImageX(Index) + (CellWidth - W) / 2, ImageEnSounds->ImageY(Index) + 2, W, W);
}

void TFrameAddSounds::TakenSounds(QStringList& Files, QStringList& Names, QStringList& Usage) const {
  // Several chosen cells win over the single selected one, which serves only when the multiple
  // selection is empty.
  std::vector<int32_t> Taken = ImageEnSounds->MultiSelectedImages();
  if (Taken.empty() && ImageEnSounds->SelectedImage() >= 0) Taken.push_back(ImageEnSounds->SelectedImage());
  for (int32_t i : Taken) {
    const QString File = ItemFile(i);
    // Skipped for all three lists together: they are parallel, and entry n of each must describe
    // the same sound.
    if (File.isEmpty()) continue;
    Files << File;
    Names << ItemName(i);
    Usage << TSoundCatalogue::UsageValue(ImageEnSounds->ImageTopText(i));
  }
}

// ---- Drawing ----

void TFrameAddSounds::DrawCell(QPainter& P, int32_t Index, int32_t Left, int32_t Top, bool Hover) {
  const int32_t W = int32_t(std::lround(FWave.width() * ScreenScale)), H = int32_t(std::lround(FWave.height() * ScreenScale));
  const int32_t Dx = (CellWidth - W) / 2, Dy = (CellWidth - H) / 2;
  // The width serves for both directions because the picture fills a square at the top of the
  // cell: at a ScreenScale of 1 that is 106 - 2 * 4 = 98 pixels each way.
  const QRect Wave(Left + Dx, Top + Dy, CellWidth - 2 * Dx, CellWidth - 2 * Dy);
  P.drawImage(Wave, FWave);
  const QFont F = NameFont(P.font());
  // The painter belongs to the caller, so the font and pen set for the name are put back before
  // anything else is drawn.
  P.save();
  P.setFont(F);
  P.setPen(SkinText);
  const QFontMetrics M(F);
  const QRect Text(Left + Dx, Top + H + 4, CellWidth - 4, M.height());
  P.drawText(Text, Qt::AlignCenter | Qt::TextSingleLine, M.elidedText(ItemName(Index), Qt::ElideRight, Text.width()));
  P.restore();
  if (Catalogue.IsNewSound(ImageEnSounds->ImageTopText(Index)))
    DrawNewMarker(P, QRect(Left + CellWidth - NewMarkWidth - 2, Top + 2, NewMarkWidth, NewMarkHeight));
  if (Hover) {
    TBassPlayer* Bass = FSoundPreview.Controls.BassPlayer;
    // The pause picture appears only while this cell's own file plays; a paused sound, or another
    // one playing, gives the play picture.
    const bool Playing = Bass && Bass->Mode() == bsmPlay && Bass->FileName() == ItemFile(Index);
    P.drawImage(Wave, Playing ? FPause : FPlay);
  }
}

void TFrameAddSounds::ImageEnSoundsImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
  if (Index < 0 || !isVisible()) return;
  if (FHost && !FHost->FilesPageActive()) return;
  // The play picture needs the pointer on the cell's play area and fewer than two chosen cells,
  // since a click plays a single sound.
  const bool Hover = Index == FImageEnSoundsMouseIndex && ImageEnSounds->MultiSelectedImages().size() < 2 &&
                     FSoundPlayerBtnEnter;
  DrawCell(Canvas, Index, Left, Top, Hover);
}

// Draws the cell for the drag picture through DrawCell directly, without the visibility and page
// checks of the grid's own drawing and without the play picture.
QImage TFrameAddSounds::CellPicture(int32_t Index) {
  QImage Img(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
  Img.fill(SkinPanelDark);
  QPainter P(&Img);
  // A painter on an image starts with a default font; the grid's font is set so that the copy
  // matches the cell on screen.
  P.setFont(ImageEnSounds->font());
  DrawCell(P, Index, 0, 0, false);
  return Img;
}

// ---- Preview ----

bool TFrameAddSounds::PreviewPlaying() const {
  const TBassPlayer* Bass = FSoundPreview.Controls.BassPlayer;
  return Bass && Bass->Mode() == bsmPlay;
}

void TFrameAddSounds::PausePreview() {
  // Also makes sure the player exists, so the next line can use it without a check of its own. The
  // repaint after it turns a hovered pause picture back into the play one.
  if (!PreviewPlaying()) return;
  FSoundPreview.Controls.BassPlayer->Pause();
  ImageEnSounds->viewport()->update();
}

void TFrameAddSounds::ImageEnSoundsImageSelect(int32_t Index) {
  TBassPlayer* Bass = FSoundPreview.Controls.BassPlayer;
  if (!Bass) return;
  const QString File = ItemFile(Index);
  bool Stopped = false;
  // Selecting the sound that is already open skips both blocks, so it goes on playing or keeps its
  // position. With no item selected File is empty: the open sound stops and none is loaded.
  if (Bass->Mode() != bsmClose && Bass->FileName() != File) {
    Bass->Pause();
    Bass->Stop();
    // Remembered separately because a stopped player need not report the closed mode, and the new
    // sound must still be opened.
    Stopped = true;
    ImageEnSounds->viewport()->update();
  }
  if ((Bass->Mode() == bsmClose || Stopped) && Index >= 0 && !File.isEmpty()) {
    // Loaded paused at 0; a sound that does not open shows nothing.
    FSoundPreview.Open(false);
    FSoundPreview.Refresh();
  }
  if (FHost) FHost->FilesPlayerSoundShow();
}

void TFrameAddSounds::ImageEnSoundsClick() {
  // Works on the cell under the pointer as the last mouse move left it, not on the selection; a
  // click beside the play area does nothing here.
  const int32_t Index = FImageEnSoundsMouseIndex;
  if (Index < 0 || !FSoundPlayerBtnEnter || !FSoundPreview.Controls.BassPlayer) return;
  if (ItemFile(Index).isEmpty()) return;
  // The selection has to move first, since PlayClick gets its sound from CurrentSound, which reads
  // the selected cell.
  if (ImageEnSounds->SelectedImage() != Index) ImageEnSounds->SetSelectedImage(Index);
  FSoundPreview.PlayClick();
  ImageEnSounds->viewport()->update();
  if (FHost) FHost->FilesPlayerSoundShow();
}

void TFrameAddSounds::ButtonSoundPlayClick() {
  FSoundPreview.PlayClick();
  ImageEnSounds->viewport()->update();
}
void TFrameAddSounds::ButtonBackSoundStepClick() { FSoundPreview.BackStep(); }
void TFrameAddSounds::ButtonNextSoundStepClick() { FSoundPreview.NextStep(); }
void TFrameAddSounds::ProgressBarSoundChangePosBegin() { FSoundPreview.BarBegin(); }
void TFrameAddSounds::ProgressBarSoundChangePosMoving() { FSoundPreview.BarMoving(); }
void TFrameAddSounds::ProgressBarSoundChangePosEnd() { FSoundPreview.BarMoving(); }

void TFrameAddSounds::TimerSoundProgressTimer() {
  FSoundPreview.Refresh();
  // The cell's play or pause picture follows the player.
  if (FImageEnSoundsMouseIndex >= 0) ImageEnSounds->viewport()->update();
  // Checked after the refresh, so the controls are brought up to date once more before the timer
  // stops on a hidden or inactive page.
  if ((FHost && !FHost->FilesPageActive()) || !isVisible()) TimerSoundProgress->SetEnabled(false);
}

// ---- Adding ----

void TFrameAddSounds::ImageEnSoundsDblClick() {
  PausePreview();
  const int32_t Index = ImageEnSounds->SelectedImage();
  if (Index < 0 || !FHost) return;
  const QString File = ItemFile(Index);
  if (File.isEmpty()) return;
  // Adds the one selected sound even when several are chosen. False marks it as not dropped, so
  // the point and the grab offsets are left empty; DragDrop passes true with real ones.
  FHost->SoundsAdd({File}, {ItemName(Index)}, {TSoundCatalogue::UsageValue(ImageEnSounds->ImageTopText(Index))}, false,
                   QPoint(), 0, 0);
}

// ---- The mouse ----

void TFrameAddSounds::ImageEnSoundsMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FHost) FHost->MediaStopPreviews();
  FDownMousePos = TPoint(X, Y);
  const int32_t Index = ImageEnSounds->ImageAtPos(X, Y);
  // A plain press selects and prepares a drag. With Shift, Ctrl or a double click, or with another
  // button, it only changes the selection, and FNewPos stays unset.
  const bool Plain = !(Shift & (ssDouble | ssShift | ssCtrl)) && (Button == mbLeft || Button == mbRight);
  if (!Plain) {
    // Ctrl switches a cell on or off only when some are chosen already; otherwise the cell simply
    // becomes the selected one. A Shift range is made on release, in ImageEnSoundsMouseUp.
    if (Index >= 0 && (Shift & ssCtrl) && !ImageEnSounds->MultiSelectedImages().empty())
      ImageEnSounds->SelectImage(Index, !ImageEnSounds->IsSelected(Index));
    else if (Index >= 0 && Index != ImageEnSounds->SelectedImage())
      ImageEnSounds->SetSelectedImage(Index);
  } else {
    FDragSoundIndex = Index >= 0 ? Index : -2;
    if (Index >= 0) {
      FPosition = TPoint(X - ImageEnSounds->ImageX(Index), Y - ImageEnSounds->ImageY(Index));
      // The whole cell comes into view.
      const int32_t CellTop = ImageEnSounds->ImageY(Index), ViewH = ImageEnSounds->viewport()->height();
      // Scrolls by just the missing part: a cell at 300 in a view 400 high ends at 422, so the
      // view moves down by 22.
      if (CellTop + CellHeight > ViewH)
        ImageEnSounds->SetViewY(ImageEnSounds->ViewY() + CellTop + CellHeight - ViewH);
      else if (CellTop < 0)
        ImageEnSounds->SetViewY(ImageEnSounds->ViewY() + CellTop);
      // A cell that is already chosen keeps the whole selection, so several sounds can be dragged
      // by pressing on any of them.
      if (!ImageEnSounds->IsSelected(Index)) ImageEnSounds->SetSelectedImage(Index);
      // Allows DragMove to start a drag from this press; it is cleared on release.
      FNewPos = true;
      if (Button != mbRight) {
        MouseDx = X - ImageEnSounds->ImageX(Index);
        MouseDy = Y - ImageEnSounds->ImageY(Index);
      }
    }
  }
  OldPosition = TPoint(X, Y);
  ImageEnSounds->viewport()->update();
}

void TFrameAddSounds::ImageEnSoundsMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Shift & ssLeft) return DragMove(X, Y);
  const int32_t Index = ImageEnSounds->ImageAtPos(X, Y);
  if (Index < 0) {
    ImageEnSounds->setToolTip(QString());
    ImageEnSounds->viewport()->unsetCursor();
    return;
  }
  ImageEnSounds->viewport()->setCursor(Qt::PointingHandCursor);
  const QString Name = ItemName(Index);
  // At a ScreenScale of 1 a name wider than 98 - 4 = 94 pixels gets a tool tip with its full text.
  const bool Wide = QFontMetrics(NameFont(ImageEnSounds->font())).horizontalAdvance(Name) >
                    WaveSize - int32_t(std::lround(4 * ScreenScale));
  if (ImageEnSounds->toolTip() != (Wide ? Name : QString())) ImageEnSounds->setToolTip(Wide ? Name : QString());
  const bool OnPlay = PlayArea(Index).contains(X, Y);
  // Repaints only when the cell or the play area changes, not on each mouse move.
  if (Index != FImageEnSoundsMouseIndex || OnPlay != FSoundPlayerBtnEnter) {
    FImageEnSoundsMouseIndex = Index;
    FSoundPlayerBtnEnter = OnPlay;
    ImageEnSounds->viewport()->update();
  }
}

void TFrameAddSounds::ImageEnSoundsMouseLeave() {
  FImageEnSoundsMouseIndex = -1;
  FSoundPlayerBtnEnter = false;
  ImageEnSounds->viewport()->update();
}

void TFrameAddSounds::DragMove(int32_t X, int32_t Y) {
  const QPoint Cursor = ImageEnSounds->viewport()->mapToGlobal(QPoint(X, Y));
  // The left edge of the dragged cell horizontally, but the pointer itself vertically; the
  // vertical grab offset goes to FilesDragStart separately as MouseDy.
  const QPoint DragPoint(Cursor.x() - FPosition.X, Cursor.y());
  if (!MediaDragActive) {
    if (!FNewPos) return;
    // Keeps a slightly shaky click from becoming a drag: pressed at x = 100, the drag starts at
    // 105 or 95, while 104 and 96 still count as a click. Either direction is enough.
    if (!(X > OldPosition.X + 4 || X < OldPosition.X - 4 || Y > OldPosition.Y + 4 || Y < OldPosition.Y - 4)) return;
    // The cell is taken where the button went down, since the pointer may have reached its
    // neighbour by now.
    const int32_t Index = ImageEnSounds->ImageAtPos(FDownMousePos.X, FDownMousePos.Y);
    if (Index < 0) return;
    MediaDragActive = true;
    // Has to come before TakenSounds, which reads the selection to fill the list of dragged files.
    if (ImageEnSounds->MultiSelectedImages().empty()) ImageEnSounds->SetSelectedImage(Index);
    if (FImageEnSoundsMouseIndex != -1) {
      FImageEnSoundsMouseIndex = -1;
      FSoundPlayerBtnEnter = false;
    }
    PausePreview();
    ImageEnSounds->viewport()->update();
    QStringList Files, Names, Usage;
    TakenSounds(Files, Names, Usage);
    // One sound shows its cell; several the picture of several files.
    const QImage Picture = ImageEnSounds->MultiSelectedImages().size() < 2 ? CellPicture(Index) : QImage();
    if (FHost) FHost->FilesDragStart(Files, Picture, DragPoint, MouseDy);
    return;
  }
  if (FHost) FHost->FilesDragMove(DragPoint);
}

void TFrameAddSounds::DragDrop(int32_t X, int32_t Y) {
  const QPoint Cursor = ImageEnSounds->viewport()->mapToGlobal(QPoint(X, Y));
  QStringList Files, Names, Usage;
  TakenSounds(Files, Names, Usage);
  // Both flags are cleared before the host is called, so a mouse move handled while it adds the
  // sounds can neither continue this drag nor start another.
  FNewPos = false;
  MediaDragActive = false;
  if (FHost) FHost->SoundsAdd(Files, Names, Usage, true, QPoint(Cursor.x() - FPosition.X, Cursor.y()), MouseDx, MouseDy);
}

void TFrameAddSounds::ImageEnSoundsMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (MediaDragActive) {
    DragDrop(X, Y);
  } else {
    const int32_t At = ImageEnSounds->ImageAtPos(X, Y);
    if (!(Shift & ssShift)) {
      // A release without Shift sets the anchor for ranges. Shift clicks leave it alone, so
      // several in a row all extend from the same cell.
      ImageEnSoundsStartIndex = At;
    } else if (!ImageEnSounds->MultiSelectedImages().empty() && At >= 0) {
      int32_t Start = ImageEnSoundsStartIndex;
      // Without an anchor the range starts at the first chosen cell. This has to be read before
      // Deselect empties the selection.
      if (Start < 0) Start = ImageEnSounds->MultiSelectedImages().front();
      ImageEnSounds->Deselect();
      // Works in both directions: anchor 7 and release on 3 choose cells 3 to 7.
      for (int32_t i = std::min(Start, At); i <= std::max(Start, At); ++i) ImageEnSounds->SelectImage(i, true);
    }
    FDownMousePos = TPoint(X, Y);
    if (Button == mbLeft && !(Shift & (ssShift | ssCtrl))) ImageEnSoundsClick();
  }
  // Cleared on the click path too; otherwise a press that never became a drag would leave the next
  // move able to start one.
  FNewPos = false;
  MediaDragActive = false;
  ImageEnSounds->viewport()->update();
}

void TFrameAddSounds::ImageEnSoundsKeyDown(Qt::KeyboardModifiers Modifiers) {
  // Keys that choose several sounds take the play picture off the hovered cell.
  const size_t Chosen = ImageEnSounds->MultiSelectedImages().size();
  // Goes on when two or more sounds are chosen, whatever the key, or when one is chosen and Shift
  // or Ctrl is held. One chosen sound and a plain arrow key return here, so playback continues.
  if (!((Modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && Chosen > 0) && Chosen <= 1) return;
  FImageEnSoundsMouseIndex = -1;
  FSoundPlayerBtnEnter = false;
  PausePreview();
  ImageEnSounds->viewport()->update();
}

bool TFrameAddSounds::eventFilter(QObject* Watched, QEvent* Event) {
  // Runs before the grid handles the key, so ImageEnSoundsKeyDown counts the selection as it was
  // before this press.
  if (Watched == ImageEnSounds && Event->type() == QEvent::KeyPress)
    ImageEnSoundsKeyDown(static_cast<QKeyEvent*>(Event)->modifiers());
  if (Watched == ImageEnSounds->viewport()) {
    if (Event->type() == QEvent::Leave) ImageEnSoundsMouseLeave();
    if (Event->type() == QEvent::Resize) {
      // A new width changes how many cells fit in a row, so the host aligns the grid again, and
      // the loading box moves to the new centre.
      if (FHost) FHost->FilesAlignThumbnails(ImageEnSounds);
      CentreLoadingBox();
    }
  } else if (Watched == ListCtgSounds->viewport()) {
    if (Event->type() == QEvent::MouseMove) {
      const QPoint At = static_cast<QMouseEvent*>(Event)->position().toPoint();
      CategoryMouseMove(At.x(), At.y());
    } else if (Event->type() == QEvent::Leave) {
      FListCtgSoundsIndexMouse = -1;
      ListCtgSounds->viewport()->unsetCursor();
      ListCtgSounds->viewport()->update();
    }
  }
  // The events are only observed, never held back, so the grid and the list still do their own
  // work with them.
  return QWidget::eventFilter(Watched, Event);
}
