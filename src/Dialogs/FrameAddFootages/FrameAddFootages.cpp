/*
 * Builds the stock-footage browser: a category list on the left, a thumbnail grid on the right,
 * and the logic that previews, downloads and drags the chosen items. A category click fills the
 * grid from the catalogue, and each grid item carries its catalogue name as bottom text, from
 * which its picture and footage file are later looked up. FFootageSelectFileName holds the footage
 * last previewed; it links selection, playback, download and the restoring of the selection after
 * a refill. Playback, still pictures and timeline drops go through the host, which may be null, so
 * its use is guarded. The catalogue has to be loaded before the list is filled and measured, and
 * MediaDragActive blocks playback while a drag runs.
 */
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "Dialogs/FrameAddFootages/DlgFootageActions.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/content/VlmFootageUtils.h"
#include "engine/media/ConversionTypes.h"
#include "platform/media/FFPlayer.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "controls/CategoryRows.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/UtilsPicture.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

constexpr int32_t FaCategoryRowHeight = 30;
constexpr int32_t FaNewMarkWidth = 28, FaNewMarkHeight = 13;
constexpr int32_t FaLoadingPanelFrom = 15;  // more entries than this show the loading box
const QString FaTxtCannotLoadPreview = QStringLiteral("Не удалось загрузить файл предпросмотра.");

// The icons of the built-in categories, by row ("All" first).
const char* const FaBuiltInIcons[] = {"storyboard", "gradient", "globe", "film", "postcard", "eye"};

// The download badge: a round arrow into a tray on a dark disc.
QImage FaBadgePicture() {
  QImage Img(24, 24, QImage::Format_ARGB32_Premultiplied);
  Img.fill(Qt::transparent);
  QPainter P(&Img);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0, 0, 0, 170));
  // The disc is inset by half a pixel so that its smoothed edge is not cut off at the 24 x 24
  // border; the 16 pixel arrow drawn at 4, 4 is then centred, as 4 + 16 + 4 = 24.
  P.drawEllipse(QRectF(0.5, 0.5, 23, 23));
  P.drawImage(4, 4, SkinArt(QStringLiteral("arrowdown"), 16, 16, Qt::white));
  return Img;
}

// A preview picture that does not read: a dark tile with a film frame.
QImage FaPlaceholderPicture() {
  QImage Img = SkinTile(TFrameAddFootages::ThumbWidth, TFrameAddFootages::ThumbHeight, SkinHeader, 6);
  QPainter P(&Img);
  P.drawImage((TFrameAddFootages::ThumbWidth - 32) / 2, (TFrameAddFootages::ThumbHeight - 32) / 2,
              SkinArt(QStringLiteral("film"), 32, 32, SkinIcon));
  return Img;
}

// Works on the path text alone and asks no catalogue, so the loader threads can call it. Only the
// last extension is replaced: "base/sea.v2.jpg" gives "base/sea.v2.tsrclip".
QString FaFootageBeside(const QString& Picture) {
  const QFileInfo I(Picture);
  return I.path() + QLatin1Char('/') + I.completeBaseName() + QStringLiteral(".tsrclip");
}

}  // namespace

// Turns the highest status reached into text; a value outside the four cases gives a null string.
QString FootageStatusValue(TFootageStatusType Status) {
  switch (Status) {
    case fstNoChange: return QStringLiteral("NoChange");
    case fstBrowse: return QStringLiteral("Browse");
    case fstPreview: return QStringLiteral("Preview ");
    case fstAddToProject: return QStringLiteral("AddToProject");
    default: return QString();
  }
}

// The order matters: the badge and placeholder must exist before BuildControls, which copies them
// into the thumbnail maker, and the controls must exist before LoadCatalogue fills them. An empty
// folder argument is replaced by the host's folder, and stays empty when there is no host.
TFrameAddFootages::TFrameAddFootages(IMediaPanelHost* Host, const QString& ProgramFolder, const QString& UserFolder,
                                     const QString& UserDataFolder, QWidget* Parent)
    : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FrameAddFootages"));
  FBadge = FaBadgePicture();
  FPlaceholder = FaPlaceholderPicture();
  for (const char* Name : FaBuiltInIcons) FBuiltInIcons.push_back(SkinArt(QLatin1String(Name), 21, 21, SkinIcon));
  BuildControls();
  LoadCatalogue(ProgramFolder.isEmpty() && Host ? Host->FootageProgramFolder() : ProgramFolder,
                UserFolder.isEmpty() && Host ? Host->FootageUserFolder() : UserFolder,
                UserDataFolder.isEmpty() && Host ? Host->SoundsUserFolder() : UserDataFolder);
}

// Can be called again to switch folders. The grid is emptied because its item names belong to the
// old catalogue, and it stays empty until ListCtgFootagesClick runs, since the list is refilled
// with its signals blocked.
void TFrameAddFootages::LoadCatalogue(const QString& ProgramFolder, const QString& UserFolder,
                                      const QString& UserDataFolder) {
  Catalogue.Load(ProgramFolder, UserFolder, UserDataFolder, ProjectVersion);
  ImageEnFootages->Clear();
  ListCtgFootagesInit();
  PanelCtgFootagesCalcWidth();
}

// The player frame is a child of the host's preview panel, not of this widget, so it is deleted by
// hand. Stopping it may still call the host, which therefore has to outlive this frame.
TFrameAddFootages::~TFrameAddFootages() {
  StopPlayerFootage();
  delete FFramePlayerFootage;
  FFramePlayerFootage = nullptr;
}

void TFrameAddFootages::BuildControls() {
  auto* Box = new QHBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  Box->setSpacing(0);

  PanelCtgFootages = new QWidget(this);
  PanelCtgFootages->setObjectName(QStringLiteral("PanelCtgFootages"));
  auto* CtgBox = new QVBoxLayout(PanelCtgFootages);
  CtgBox->setContentsMargins(0, 5, 0, 10);
  ListCtgFootages = new QListWidget(PanelCtgFootages);
  ListCtgFootages->setObjectName(QStringLiteral("ListCtgFootages"));
  ListCtgFootages->setUniformItemSizes(true);
  ListCtgFootages->setFrameShape(QFrame::NoFrame);
  ListCtgFootages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListCtgFootages->setMouseTracking(true);
  ListCtgFootages->setItemDelegate(new TCategoryRowDelegate(
      ListCtgFootages, FaCategoryRowHeight,
      [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) { DrawCategory(P, R, Row, Selected); }));
  // Mouse events of a Qt item view arrive at its viewport, so the filter for hover and leave is
  // installed there and not on the list.
  ListCtgFootages->viewport()->installEventFilter(this);
  // Reacts to a change of the current row, so moving through the list with the keyboard fills the
  // grid as a click does.
  connect(ListCtgFootages, &QListWidget::currentRowChanged, this, [this] { ListCtgFootagesClick(); });
  CtgBox->addWidget(ListCtgFootages, 1);
  ButtonBack = new QPushButton(QStringLiteral("Назад"), PanelCtgFootages);
  ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
  ButtonBack->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("arrowleft"), 14, 14, SkinIcon))));
  ButtonBack->setCursor(Qt::PointingHandCursor);
  // Hidden by default; whoever sets OnBack also has to show the button.
  ButtonBack->hide();
  connect(ButtonBack, &QPushButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  CtgBox->addWidget(ButtonBack, 0, Qt::AlignHCenter);
  Box->addWidget(PanelCtgFootages);

  auto* Line = new QFrame(this);
  Line->setObjectName(QStringLiteral("ImageVertLineFootages"));
  Line->setFixedWidth(2);
  Line->setStyleSheet(QStringLiteral("background: %1;").arg(SkinBorder.name()));
  Box->addWidget(Line);

  auto* Right = new QWidget(this);
  Right->setObjectName(QStringLiteral("PanelBrowserFiles"));
  auto* RightBox = new QVBoxLayout(Right);
  RightBox->setContentsMargins(8, 4, 0, 0);
  RightBox->setSpacing(6);
  PanelHintFiles = new QFrame(Right);
  PanelHintFiles->setObjectName(QStringLiteral("PanelHintFiles"));
  auto* HintBox = new QVBoxLayout(PanelHintFiles);
  HintBox->setContentsMargins(2, 2, 2, 4);
  HintBox->setSpacing(2);
  auto* Title = new QLabel(QStringLiteral("Видеофоны"), PanelHintFiles);
  Title->setObjectName(QStringLiteral("LabelFiles"));
  QFont TitleFont = Title->font();
  TitleFont.setBold(true);
  Title->setFont(TitleFont);
  HintBox->addWidget(Title);
  LabelHintFiles = new QLabel(QStringLiteral("Перетащите нужные файлы на монтажный стол."), PanelHintFiles);
  LabelHintFiles->setObjectName(QStringLiteral("PageHint"));
  LabelHintFiles->setWordWrap(true);
  HintBox->addWidget(LabelHintFiles);
  PanelHintFiles->hide();
  RightBox->addWidget(PanelHintFiles);

  ImageEnFootages = new TImageEnMView(Right);
  ImageEnFootages->setObjectName(QStringLiteral("ImageEnFootages"));
  ImageEnFootages->SetThumbWidth(ThumbWidth);
  ImageEnFootages->SetThumbHeight(ThumbHeight);
  ImageEnFootages->SetHorizBorder(0);
  ImageEnFootages->SetVertBorder(4);
  ImageEnFootages->SetSelectionWidth(3);
  ImageEnFootages->SetSelectionColor(SkinTColor(SkinAccent));
  ImageEnFootages->SetBackground(SkinTColor(SkinPanelDark));
  ImageEnFootages->SetThumbnailsBackground(SkinTColor(SkinPanelDark));
  ImageEnFootages->SetThumbnailsBorderWidth(0);
  ImageEnFootages->SetEnableSoftShadow(true);
  ImageEnFootages->SetEnableMultiSelect(true);
  ImageEnFootages->SetMouseInteract(false);
  // The bottom text is kept as data and not drawn: it holds the item name that ItemFootageFile,
  // ShowFootagePreview and the marker drawing read back.
  ImageEnFootages->SetShowText(false);
  ImageEnFootages->SetTextHints(false);
  // With two loader threads the thumbnail maker below can run twice at the same moment, so it must
  // not touch widgets or members of this frame.
  ImageEnFootages->SetLoaderThreads(2);
  ImageEnFootages->setFocusPolicy(Qt::StrongFocus);
  ImageEnFootages->setMouseTracking(true);
  ImageEnFootages->viewport()->setMouseTracking(true);
  ImageEnFootages->viewport()->installEventFilter(this);
  // The fit and the badge are made on the grid's loader threads: the UI thread decodes nothing.
  const QImage Badge = FBadge, Placeholder = FPlaceholder;
  // Badge and Placeholder are captured by value and "this" is not captured, which keeps the maker
  // independent of the frame's state. A picture that fails to load becomes the placeholder tile,
  // so the item still gets a thumbnail.
  ImageEnFootages->SetMakeThumbnail([Badge, Placeholder](const QString& File, int32_t MaxW, int32_t MaxH) {
    TBitmap32 B;
    QImage Img;
    // The loader returns an error text, so an empty result means success; the bitmap is checked as
    // well, because an empty one has nothing to convert.
    if (LoadPictureToBitmap32(&B, File, MaxW, MaxH).isEmpty() && !B.Empty()) Img = B.ToImage();
    Img = Img.isNull() ? Placeholder : TImageEnMView::FitThumbnail(Img, MaxW, MaxH);
    // The badge becomes part of the thumbnail's pixels. Once the footage file arrives, the
    // thumbnail has to be made again through UpdateFootageThumbnail, or the badge would remain.
    if (!QFileInfo::exists(FaFootageBeside(File))) {
      // QPainter cannot draw on every image format, for example not on indexed ones, so the
      // picture is first brought to one that takes a half-transparent badge.
      Img = Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter P(&Img);
      // Leaves one pixel free at the right and bottom. BadgeArea computes the clickable zone from
      // the same offsets, so both have to change together.
      P.drawImage(Img.width() - Badge.width() - 1, Img.height() - Badge.height() - 1, Badge);
    }
    return Img;
  });
  ImageEnFootages->OnThumbnailReady = [this](TObject*, int32_t) { ThumbnailReady(); };
  ImageEnFootages->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t, int32_t, const TRect& R, QPainter& Canvas) {
    if (Index < 0 || Index >= ImageEnFootages->ImageCount()) return;
    // The "new" marker is painted with the cell and not stored in the thumbnail, so it follows the
    // catalogue's answer at each repaint.
    if (Catalogue.IsNewFootage(ImageEnFootages->ImageBottomText(Index)))
      DrawNewMarker(Canvas, QRect(R.Right - FaNewMarkWidth, R.Top + 2, FaNewMarkWidth, FaNewMarkHeight));
  };
  ImageEnFootages->OnImageSelect = [this](TObject*, int32_t Index) { ImageEnFootagesImageSelect(Index); };
  ImageEnFootages->OnDblClick = [this](TObject*) { ImageEnFootagesDblClick(); };
  ImageEnFootages->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnFootagesMouseDown(B, S, X, Y);
  };
  ImageEnFootages->OnMouseMove = [this](TObject*, TShiftState S, int32_t X, int32_t Y) { ImageEnFootagesMouseMove(S, X, Y); };
  ImageEnFootages->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ImageEnFootagesMouseUp(B, S, X, Y);
  };
  RightBox->addWidget(ImageEnFootages, 1);
  Box->addWidget(Right, 1);

  // The loading box is a child of the grid and sits in no layout, so it floats above the
  // thumbnails and CentreLoadingBox has to place it.
  PanelLoadFiles = new QFrame(ImageEnFootages);
  PanelLoadFiles->setObjectName(QStringLiteral("PanelLoadFiles"));
  PanelLoadFiles->setAttribute(Qt::WA_StyledBackground);
  PanelLoadFiles->setFixedSize(260, 70);
  auto* LoadBox = new QVBoxLayout(PanelLoadFiles);
  LoadBox->addWidget(new QLabel(QStringLiteral("Загрузка списка файлов..."), PanelLoadFiles));
  ProgressBarLoadItems = new QProgressBar(PanelLoadFiles);
  ProgressBarLoadItems->setObjectName(QStringLiteral("ProgressBarLoadItems"));
  LoadBox->addWidget(ProgressBarLoadItems);
  PanelLoadFiles->hide();

  TimerFooragePlay = new TTimer(this);
  TimerFooragePlay->SetEnabled(false);
  // The delay between a selection and its playback, in milliseconds.
  TimerFooragePlay->SetInterval(100);
  TimerFooragePlay->OnTimer = [this](TObject*) { TimerFooragePlayTimer(); };
}

// The status only moves up, which relies on the order of the enum's values: browsing after a
// preview does not lower it.
void TFrameAddFootages::RaiseFootageStatus(TFootageStatusType AtLeast) {
  if (FFootageStatus < AtLeast) FFootageStatus = AtLeast;
}

// ---- Categories ----

void TFrameAddFootages::ListCtgFootagesInit() {
  // Without the blocker, clear and setCurrentRow would fire currentRowChanged and fill the grid
  // while the list is still being built.
  const QSignalBlocker Quiet(ListCtgFootages);
  ListCtgFootages->clear();
  for (int32_t Row = 0; Row < Catalogue.Categories.size(); ++Row) ListCtgFootages->addItem(Catalogue.DisplayName(Row));
  FPackIcons.clear();
  // A category without an icon gets a null image instead of being skipped, so that FPackIcons
  // keeps the same row numbers as the categories.
  for (const QString& Icon : Catalogue.Icons) FPackIcons.push_back(Icon.isEmpty() ? QImage() : PrepareCategoryIcon(Icon));
  if (ListCtgFootages->count() > 0) ListCtgFootages->setCurrentRow(0);
  // FShownTag is the shown row plus one, and 0 means that nothing has been shown yet, so the next
  // ListCtgFootagesClick fills the grid even for row 0.
  FShownTag = 0;
}

void TFrameAddFootages::DrawCategory(QPainter& P, const QRect& R, int32_t Row, bool Selected) {
  if (Row < 0 || Row >= Catalogue.Categories.size()) return;
  const QImage* Icon = nullptr;
  // There are six built-in icons. A built-in row past them falls through to FPackIcons, where
  // built-in categories have a null image, and is drawn without an icon.
  if (Row < Catalogue.InternalCtg && size_t(Row) < FBuiltInIcons.size())
    Icon = &FBuiltInIcons[size_t(Row)];
  else if (size_t(Row) < FPackIcons.size() && !FPackIcons[size_t(Row)].isNull())
    Icon = &FPackIcons[size_t(Row)];
  DrawCategoryRow(P, R, Icon, Catalogue.DisplayName(Row), Catalogue.IsNewCtg(Row), Selected,
                  Row == FListCtgFootagesIndexMouse, ListCtgFootages->font());
}

// Sizes the panel to its widest row, measured one point larger than the list's font. A 120 pixel
// name with a "new" marker needs 120 + 4 + 28 = 152, and with 41 + 8 + 40 added the panel is 241
// wide. The lower limit is 155 times the screen scale.
void TFrameAddFootages::PanelCtgFootagesCalcWidth() {
  QFont F = ListCtgFootages->font();
  F.setPointSizeF(F.pointSizeF() + 1);
  const QFontMetrics M(F);
  int32_t Widest = 0;
  for (int32_t Row = 0; Row < Catalogue.Categories.size(); ++Row) {
    const QString& Text = Catalogue.Categories[Row];
    if (Text.isEmpty()) continue;
    Widest = std::max(Widest, M.horizontalAdvance(Catalogue.DisplayName(Row)) + 4 + (Catalogue.IsNewCtg(Row) ? FaNewMarkWidth : 0));
  }
  // The text starts 41 from the row's left; the margins and the scroll bar's room follow.
  PanelCtgFootages->setFixedWidth(std::max<int32_t>(Widest + 41 + 8 + 40, int32_t(std::lround(155 * ScreenScale))));
}

void TFrameAddFootages::ListCtgFootagesClick() {
  // With no current row Qt reports -1, which is treated as the "All" row.
  const int32_t Row = std::max(ListCtgFootages->currentRow(), 0);
  // Choosing the row that is already shown does nothing, so the grid keeps its scroll position and
  // no folder is read again.
  if (Row + 1 == FShownTag || Row >= Catalogue.Categories.size()) return;
  if (Row == 0)
    ShowAllFootages();
  else
    ShowFootageCategory(Row, true);
  // The first fill after loading does not count as browsing by the user, hence the test before
  // FShownTag is set.
  if (FShownTag > 0) RaiseFootageStatus(fstBrowse);
  FShownTag = Row + 1;
}

// ---- The grid ----

void TFrameAddFootages::BeginFill(int32_t Count) {
  // Prepares the progress display for Count new thumbnails; ThumbnailReady advances it from here.
  FMade = 0;
  // A maximum of 0 would turn the Qt progress bar into an endless busy indicator, so an empty fill
  // uses a range of 0 to 1.
  ProgressBarLoadItems->setRange(0, std::max(Count, 1));
  ProgressBarLoadItems->setValue(0);
  if (Count > FaLoadingPanelFrom) {
    CentreLoadingBox();
    PanelLoadFiles->show();
    PanelLoadFiles->raise();
  }
}

void TFrameAddFootages::AppendItems(const std::vector<TFootageItem>& Items) {
  for (const TFootageItem& Item : Items) {
    const int32_t i = ImageEnFootages->AppendImage(Item.Preview);
    // Ties the cell to the catalogue: without this name the item could not be resolved to a
    // picture or a footage file.
    ImageEnFootages->SetImageBottomText(i, Item.Name);
  }
}

void TFrameAddFootages::ThumbnailReady() {
  // Remade thumbnails, such as one refreshed after a download, are counted too, so the value is
  // capped at the maximum.
  ProgressBarLoadItems->setValue(std::min(++FMade, ProgressBarLoadItems->maximum()));
  if (PanelLoadFiles->isVisible() && ImageEnFootages->RequestedIds().empty()) PanelLoadFiles->hide();
}

// True when no request is pending and the cells in view have their thumbnails. With rows of 100, 3
// columns, a view position of 250 and a height of 300, First is 2 * 3 = 6 and Last is 5 * 3 + 3 =
// 18, so cells 6 to 17 are checked, fewer when the grid ends earlier.
bool TFrameAddFootages::ThumbnailsMade() const {
  if (!ImageEnFootages->RequestedIds().empty()) return false;
  const int32_t Cols = ImageEnFootages->ColumnCount();
  const int32_t RowH = ThumbHeight + ImageEnFootages->VertBorder();
  const int32_t First = std::max(0, ImageEnFootages->ViewY() / RowH) * Cols;
  const int32_t Last = std::min(ImageEnFootages->ImageCount(),
                                (ImageEnFootages->ViewY() + ImageEnFootages->viewport()->height()) / RowH * Cols + Cols);
  for (int32_t i = First; i < Last; ++i)
    if (!ImageEnFootages->HasThumbnail(i)) return false;
  return true;
}

// The position depends on the grid's size, so the event filter repeats this on each resize of the
// viewport.
void TFrameAddFootages::CentreLoadingBox() {
  PanelLoadFiles->move((ImageEnFootages->width() - PanelLoadFiles->width()) / 2,
                       (ImageEnFootages->height() - PanelLoadFiles->height()) / 2);
}

// With Clear the grid is replaced, the selection restored and its preview started; without it the
// items are only appended and selection and progress stay untouched. A category outside the lists
// adds nothing, but Clear still empties the grid.
void TFrameAddFootages::ShowFootageCategory(int32_t Category, bool Clear) {
  // Read before Clear, which drops the items and with them the selection.
  const int32_t Remembered = ImageEnFootages->SelectedImage();
  ImageEnFootages->LockPaint();
  if (Clear) {
    ImageEnFootages->Clear();
    // Makes the catalogue read the folders again, so pictures added since the last fill are found.
    Catalogue.ForgetListings();
  }
  if (Category >= 0 && size_t(Category) < Catalogue.Lists.size()) {
    const std::vector<TFootageItem> Items = Catalogue.CategoryItems(Category);
    if (Clear) BeginFill(int32_t(Items.size()));
    AppendItems(Items);
    if (Clear) {
      // The order of these three calls counts: the restored selection is what
      // ShowFootagePreview(-1) reads, and that sets the file name that StartPlayFootage receives.
      RestoreCategorySelection(Remembered);
      ShowFootagePreview(-1);
      StartPlayFootage(FFootageSelectFileName);
    }
  }
  if (FHost) FHost->FilesAlignThumbnails(ImageEnFootages);
  ImageEnFootages->UnlockPaint();
  // When no thumbnail was requested, ThumbnailReady will not come to hide the loading box, so it
  // is hidden here.
  if (ImageEnFootages->RequestedIds().empty()) PanelLoadFiles->hide();
}

// Fills the "All" view. Unlike ShowFootageCategory it does not itself ask for a preview or
// playback after restoring the selection.
void TFrameAddFootages::ShowAllFootages() {
  const int32_t Remembered = ImageEnFootages->SelectedImage();
  ImageEnFootages->LockPaint();
  ImageEnFootages->Clear();
  Catalogue.ForgetListings();
  // The catalogue gives the items in the view's order: listed first, then the others by name.
  const std::vector<TFootageItem> Items = Catalogue.AllItems();
  BeginFill(int32_t(Items.size()));
  AppendItems(Items);
  if (FHost) FHost->FilesAlignThumbnails(ImageEnFootages);
  RestoreAllSelection(Remembered);
  ImageEnFootages->UnlockPaint();
  if (ImageEnFootages->RequestedIds().empty()) PanelLoadFiles->hide();
}

// Scrolls no further than needed. With rows of 100, a border of 4 and a view height of 300, an
// item at 500 seen from position 0 moves the view to 500 + 100 - 300 = 300; an item at 200 seen
// from position 700 moves it to 204.
void TFrameAddFootages::ScrollIntoView(int32_t Index) {
  TImageEnMView* G = ImageEnFootages;
  // At least one column is assumed, because a viewport narrower than a thumbnail would otherwise
  // cause a division by zero below.
  const int32_t Cols = std::max(1, G->viewport()->width() / (ThumbWidth + G->HorizBorder()));
  const int32_t RowH = ThumbHeight + G->VertBorder();
  const int32_t Top = (Index / Cols) * RowH;
  int32_t View = G->ViewY();
  if (View < Top + RowH - G->viewport()->height()) View = Top + RowH - G->viewport()->height();
  if (Top + G->VertBorder() < View) View = Top + G->VertBorder();
  G->SetViewY(View);
}

// S is the index selected before the refill. A grid with items always ends up with a selection:
// the same index if it still means the same footage, else the place where that footage is now,
// else the first item.
void TFrameAddFootages::RestoreAllSelection(int32_t S) {
  TImageEnMView* G = ImageEnFootages;
  if (G->ImageCount() == 0) return;
  if (S < 0 || S >= G->ImageCount()) {
    G->SetSelectedImage(0);
    G->SetViewY(0);
    return;
  }
  if (ItemFootageFile(S) == FFootageSelectFileName) {
    G->SetSelectedImage(S);
    return;
  }
  const int32_t I = IndexOfFootage(FFootageSelectFileName);
  if (I < 0) {
    G->SetSelectedImage(0);
    G->SetViewY(0);
  } else {
    G->SetSelectedImage(I);
    ScrollIntoView(I);
  }
}

// Differs from RestoreAllSelection in that nothing is selected when no footage was chosen before.
// If one was chosen but is not in this category, the first item is taken.
void TFrameAddFootages::RestoreCategorySelection(int32_t S) {
  TImageEnMView* G = ImageEnFootages;
  if (S < 0 || S >= G->ImageCount() || ItemFootageFile(S) != FFootageSelectFileName) {
    G->Deselect();
    G->SetViewY(0);
  } else {
    G->SetSelectedImage(S);
  }
  // Reached without a selection when the old index no longer fits, for example index 4 in a
  // category of three items; the remembered footage is then looked for by its file.
  if (G->SelectedImage() < 0 && !FFootageSelectFileName.isEmpty() && G->ImageCount() > 0) {
    const int32_t I = IndexOfFootage(FFootageSelectFileName);
    if (I < 0) {
      G->SetSelectedImage(0);
      G->SetViewY(0);
    } else {
      G->SetSelectedImage(I);
      ScrollIntoView(I);
    }
  }
}

// Gives the path where the footage belongs, whether or not the file has been downloaded, so
// callers test for the file themselves. The result is empty for a bad index or an item without a
// preview picture.
QString TFrameAddFootages::ItemFootageFile(int32_t Index) const {
  if (Index < 0 || Index >= ImageEnFootages->ImageCount()) return QString();
  return Catalogue.FootageFile(ImageEnFootages->ImageBottomText(Index));
}

int32_t TFrameAddFootages::IndexOfFootage(const QString& File) const {
  // Items without a preview picture also have an empty footage file, so an empty name would match
  // the first of them.
  if (File.isEmpty()) return -1;
  for (int32_t i = 0; i < ImageEnFootages->ImageCount(); ++i)
    if (ItemFootageFile(i) == File) return i;
  return -1;
}

// Has the thumbnail made again so that its badge matches the disk. Items are compared by bare
// name: "ADDITIONS/Pack/Info/clip1" matches a file "clip1.tsrclip" in any folder. The selected
// item is tried first because two folders can hold the same name.
void TFrameAddFootages::UpdateFootageThumbnail(const QString& FootageFile) {
  const QString Name = QFileInfo(FootageFile).completeBaseName();
  TImageEnMView* G = ImageEnFootages;
  auto NameOf = [G](int32_t i) {
    const QString N = G->ImageBottomText(i);
    return N.mid(N.lastIndexOf(QLatin1Char('/')) + 1);
  };
  int32_t Index = G->SelectedImage();
  if (Index < 0 || NameOf(Index) != Name) {
    Index = -1;
    for (int32_t i = 0; i < G->ImageCount() && Index < 0; ++i)
      if (NameOf(i) == Name) Index = i;
  }
  if (Index >= 0) G->UpdateImage(Index);
}

// The clickable zone of the badge, in the same viewport coordinates as the mouse events. It is
// worked out from the fitted picture and not from the cell, since a narrow or flat picture leaves
// room around it.
QRect TFrameAddFootages::BadgeArea(int32_t Index) const {
  TImageEnMView* G = ImageEnFootages;
  if (Index < 0 || Index >= G->ImageCount()) return QRect();
  const TRect Area = G->PictureArea(G->ImageX(Index), G->ImageY(Index));
  const QImage Thumb = G->Thumbnail(Index);
  // While the thumbnail is not made yet, the whole picture area stands in for it.
  const QSize Fitted = Thumb.isNull() ? QSize(Area.Width(), Area.Height())
                                      : FitThumbnailSize(Thumb.width(), Thumb.height(), Area.Width(), Area.Height());
  // The picture is centred in its cell; its bottom-right corner (R, B) is just past its last pixel.
  const int32_t R = Area.Left + (Area.Width() - Fitted.width()) / 2 + Fitted.width();
  const int32_t B = Area.Top + (Area.Height() - Fitted.height()) / 2 + Fitted.height();
  const int32_t W = FBadge.width(), H = FBadge.height();
  // Both QRect corners are inclusive. With R = 200, B = 150 and a 24 pixel badge the zone runs
  // from 175, 125 to 196, 146, while the badge is painted up to 198, 148, so its outermost two
  // pixels at the right and bottom do not react.
  return QRect(QPoint(R - W - 1, B - H - 1), QPoint(R - 4, B - 4));
}

// Makes the picture that follows the cursor in a drag; an item whose thumbnail is not ready gives
// a plain tile of the same size.
QImage TFrameAddFootages::CellPicture(int32_t Index) const {
  QImage Img(ThumbWidth, ThumbHeight, QImage::Format_ARGB32_Premultiplied);
  Img.fill(SkinPanelDark);
  const QImage Thumb = ImageEnFootages->Thumbnail(Index);
  if (!Thumb.isNull()) {
    QPainter P(&Img);
    P.drawImage((ThumbWidth - Thumb.width()) / 2, (ThumbHeight - Thumb.height()) / 2, Thumb);
  }
  return Img;
}

// ---- Preview ----

void TFrameAddFootages::ShowFootagePreview(int32_t Index) {
  // Shows the item's still picture and remembers its footage file; an index of -1 stands for the
  // selected item, or the first of a multiple selection. When there is no such item, the
  // remembered file name is kept.
  TImageEnMView* G = ImageEnFootages;
  if (Index == -1) {
    Index = G->SelectedImage();
    if (Index < 0 && !G->MultiSelectedImages().empty()) Index = G->MultiSelectedImages().front();
  }
  const TStillPreviewControls C = FHost ? FHost->FootageStillControls() : TStillPreviewControls();
  if (Index >= 0 && Index < G->ImageCount()) {
    const QString Name = G->ImageBottomText(Index);
    const QString Picture = Catalogue.FindFootagePreview(Name);
    // Set even when the footage is not on the disk, because PlayFootage and BadgeClick use this
    // name as the target of the download.
    FFootageSelectFileName = Catalogue.FootageFile(Name);
    if (FFramePlayerFootage) StopPlayerFootage();
    if (!Picture.isEmpty() && C.PreviewTitleSlideImage) {
      // The still is at least 1080 high: a control 700 high gives 1080, one 1200 high gives 1200.
      const int32_t H = C.PreviewTitleSlideImage->height() > 1079 ? C.PreviewTitleSlideImage->height() : 1080;
      TBitmap32 B;
      const QString Error = LoadPictureToBitmap32(&B, Picture, 0, 0);
      QImage Img = Error.isEmpty() && !B.Empty() ? B.ToImage() : QImage();
      // The width follows from the picture's own proportions: 320 x 180 at a height of 1080
      // becomes 1080 / 180 * 320 = 1920. A very narrow picture keeps at least one pixel.
      if (!Img.isNull()) Img = Img.scaled(std::max(1, int32_t(std::lround(double(H) / Img.height() * Img.width()))), H,
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (Img.isNull()) {
        ShowMessageBox(FaTxtCannotLoadPreview, MB_OK | MB_ICONINFORMATION);
      } else {
        C.PreviewTitleSlideImage->Bitmap().FromImage(Img);
        C.PreviewTitleSlideImage->update();
      }
    }
  }
  if (C.ButtonPlayFootage) C.ButtonPlayFootage->setEnabled(!FFootageSelectFileName.isEmpty());
}

void TFrameAddFootages::ImageEnFootagesImageSelect(int32_t) {
  ShowFootagePreview(-1);
  if (FHost) FHost->FootageStillShow();
  // Switching the timer off and on restarts the delay, so running quickly through the items plays
  // only the one the user stops at.
  TimerFooragePlay->SetEnabled(false);
  TimerFooragePlay->SetEnabled(true);
}

void TFrameAddFootages::TimerFooragePlayTimer() {
  // Makes the timer fire once per selection.
  TimerFooragePlay->SetEnabled(false);
  const int32_t Index = ImageEnFootages->SelectedImage();
  if (Index < 0) return;
  // Read again because the selection can have changed since the timer was started.
  FFootageSelectFileName = ItemFootageFile(Index);
  StartPlayFootage(FFootageSelectFileName);
}

// Plays a footage file that is on the disk; for an empty or absent one it returns to the still
// picture and the play button. It does nothing during a drag or without a host.
void TFrameAddFootages::StartPlayFootage(const QString& AFileName) {
  if (MediaDragActive || !FHost) return;
  const TStillPreviewControls C = FHost->FootageStillControls();
  if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile()) {
    if (FFramePlayerFootage) {
      StopPlayerFootage();
      FFramePlayerFootage->hide();
    }
    // Shown only after StopPlayerFootage, which hides this button.
    if (C.ButtonPlayFootage) C.ButtonPlayFootage->show();
    if (C.PreviewTitleSlideImage) C.PreviewTitleSlideImage->show();
    return;
  }
  if (C.ButtonPlayFootage) C.ButtonPlayFootage->hide();
  // The player is made at the first playback and then reused; it starts hidden and far outside its
  // panel.
  if (!FFramePlayerFootage) {
    FFramePlayerFootage = new TFramePlayerFootage(C, C.PanelTitleSlidePreview);
    FFramePlayerFootage->setObjectName(QStringLiteral("FFramePlayerFootage"));
    FFramePlayerFootage->move(-10000, FFramePlayerFootage->y());
    FFramePlayerFootage->hide();
  }
  TFFPlayer* P = FFramePlayerFootage->PlayerFootage();
  // Another clip is still playing, so it is stopped before the new file is opened.
  if (FFramePlayerFootage->FileName() != AFileName && FFramePlayerFootage->IsPlayng()) {
    P->Pause();
    if (C.ButtonPlayFootage) C.ButtonPlayFootage->hide();
    FFramePlayerFootage->PlayerStop();
  }
  RaiseFootageStatus(fstPreview);
  // The requested clip is already open and not stopped, so it is rewound and resumed instead of
  // being loaded again.
  if (FFramePlayerFootage->FileName() == AFileName && !FFramePlayerFootage->Loading() && P->PlayState() != psStop) {
    P->Pause();
    P->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
    FFramePlayerFootage->PlayerResume();
    return;
  }
  FFramePlayerFootage->ThreadPlayFootage(AFileName);
}

// Does nothing until a player has been created. It also hides the play button, so a caller that
// wants the button visible has to show it afterwards.
void TFrameAddFootages::StopPlayerFootage() {
  if (!FFramePlayerFootage || !FFramePlayerFootage->PlayerFootage()) return;
  FFramePlayerFootage->PlayerFootage()->Pause();
  if (FHost)
    if (QWidget* B = FHost->FootageStillControls().ButtonPlayFootage) B->hide();
  FFramePlayerFootage->PlayerStop();
}

// Plays the remembered footage and fetches it first when it is not on the disk; a failed or
// stopped download ends here without playback.
void TFrameAddFootages::PlayFootage() {
  if (FFootageSelectFileName.isEmpty()) return;
  if (QFileInfo(FFootageSelectFileName).isFile()) return StartPlayFootage(FFootageSelectFileName);
  RaiseFootageStatus(fstBrowse);
  if (DownloadFootagesFromSite(FFootageSelectFileName)) StartPlayFootage(FFootageSelectFileName);
}

// ---- Download ----

bool TFrameAddFootages::DownloadFootagesFromSite(const QString& FileName) {
  // Fetches one footage file behind a modal progress window and returns true only when the file is
  // on the disk at the end. It blocks its caller, but events are still handled meanwhile.
  if (FileName.isEmpty()) return false;
  const QString URL = FootageDownloadURL(FileName);
  if (URL.isEmpty()) {
    // No footage server: nothing is sent.
    ShowMessageBox(TxtFootageServerNotSet, MB_OK | MB_ICONINFORMATION);
    // Without a server the call can still succeed, if the file is already there.
    return QFileInfo(FileName).isFile();
  }
  TProgressForm Form(window());
  // Takes over the texts of the program's main progress window, when there is one.
  if (ProgressForm) {
    Form.setWindowTitle(ProgressForm->windowTitle());
    Form.CancelBtn->setText(ProgressForm->CancelBtn->text());
    Form.GroupBox1->setTitle(ProgressForm->GroupBox1->title());
  }
  Form.SetSettingsDlg(nullptr, true);
  Form.ProgressBar->setMaximum(100);
  Form.setWindowModality(Qt::ApplicationModal);
  QString Error;
  bool Stopped = false, Done = false;
  // The callbacks refer to Form and to local variables of this call, so they must not run once the
  // method has returned.
  std::shared_ptr<TDownloadTemplateThread> Thread = TDownloadTemplateThread::Create(
      URL, FileName,
      [this, &Form](int32_t Percent) {
        Form.ProgressBar->setValue(Percent);
        if (OnDownloadProgress) OnDownloadProgress(&Form, Percent);
      },
      [&](const QString& E, bool S) {
        Error = E;
        Stopped = S;
        Done = true;
        Form.CancelBtn->setEnabled(false);
        Form.ProgressBar->setValue(100);
        Form.done(QDialog::Accepted);
      });
  // Stop only asks the transfer to end; the window stays open until the finishing callback reports
  // it. The captured shared pointer keeps the thread object alive as long as the connection.
  connect(&Form, &TProgressForm::StopRequested, &Form, [Thread] { Thread->Stop(); });
  // If the transfer has already ended, its call to done came before exec, and a window opened now
  // would have nothing left to close it.
  if (!Done) Form.exec();
  if (!Done) {
    // The window went without the transfer's end (the program is closing): nothing more is told.
    Thread->Terminate();
    return false;
  }
  if (!Error.isEmpty()) {
    // A copy is needed because replace changes the string in place, and the shared message must
    // keep its "%s".
    QString Text = TxtEffectsCannotDownloadVideoBackground;
    ShowMessageBox(Text.replace(QStringLiteral("%s"), Error), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // A stop by the user returns false without a message, unlike an error.
  if (Stopped || !QFileInfo(FileName).isFile()) return false;
  UpdateFootageThumbnail(FileName);
  return true;
}

// ---- The mouse ----

void TFrameAddFootages::BadgeClick(int32_t Index, const QString& File) {
  // Comes first because it sets FFootageSelectFileName to the clicked item, which the download,
  // the playback and the append below all use.
  ShowFootagePreview(Index);
  RaiseFootageStatus(fstBrowse);
  DownloadFootagesFromSite(FFootageSelectFileName);
  ImageEnFootages->SetSelectedImage(Index);
  // Repeated after the selection has moved to this item: UpdateFootageThumbnail prefers the
  // selected item, so the right cell is refreshed even if another folder has the same name.
  UpdateFootageThumbnail(File);
  // The download failed or was stopped, so there is nothing to play or add.
  if (!QFileInfo(File).isFile() || !FHost) return;
  switch (ShowFootageActions(window())) {
    case 0: {
      const TStillPreviewControls C = FHost->FootageStillControls();
      if (C.PanelTitleSlidePreview && C.PanelTitleSlidePreview->isHidden()) FHost->FootageStillShow();
      StartPlayFootage(FFootageSelectFileName);
      break;
    }
    case 1: FHost->FootageAppendClip(FFootageSelectFileName); break;
    default: break;
  }
}

// Chooses what to preview, then applies the selection. A plain click selects at once and arms a
// drag, Ctrl toggles an item, and a Shift range is completed in ImageEnFootagesMouseUp.
void TFrameAddFootages::ImageEnFootagesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TImageEnMView* G = ImageEnFootages;
  if (FHost) FHost->MediaStopPreviews();
  FDownMousePos = TPoint(X, Y);
  const int32_t I = G->ImageAtPos(X, Y);
  const std::vector<int32_t> Multi = G->MultiSelectedImages();
  int32_t Target = I;
  // A Shift or Ctrl click on the current item of a multiple selection previews another selected
  // one. With 2, 5 and 7 selected in that order and 7 current, a click on 7 walks back from the
  // end and takes 5.
  if (I >= 0 && I == G->SelectedImage() && (Shift & (ssShift | ssCtrl)) && Multi.size() > 1) {
    Target = -1;
    for (auto It = Multi.rbegin(); It != Multi.rend() && Target < 0; ++It)
      if (*It != I) Target = *It;
  }
  if (Target >= 0) ShowFootagePreview(Target);
  const bool Plain = !(Shift & (ssDouble | ssShift | ssCtrl)) && (Button == mbLeft || Button == mbRight);
  if (!Plain) {
    if (I >= 0) {
      if ((Shift & ssCtrl) && !Multi.empty())
        G->SelectImage(I, !G->IsSelected(I));
      else if (I != G->SelectedImage())
        G->SetSelectedImage(I);
    }
  } else if (I >= 0) {
    FPosition = TPoint(X - G->ImageX(I), Y - G->ImageY(I));
    const QString File = ItemFootageFile(I);
    const bool RightHeld = QApplication::mouseButtons() & Qt::RightButton;
    // Only a left click on the badge of a footage that is not on the disk starts a download. The
    // early return leaves FNewPos unset, so this press cannot turn into a drag.
    if (Button == mbLeft && !RightHeld && !File.isEmpty() && !QFileInfo(File).isFile() && BadgeArea(I).contains(X, Y)) {
      BadgeClick(I, File);
      OldPosition = TPoint(X, Y);
      return;
    }
    // The whole thumbnail comes into view.
    const int32_t Top = G->ImageY(I), ViewH = G->viewport()->height();
    // With a thumbnail height of 100 and a view height of 300, an item at 250 reaches 50 below the
    // edge and the view moves down by 50; an item at -30 moves it up by 30.
    if (Top + ThumbHeight > ViewH)
      G->SetViewY(G->ViewY() + Top + ThumbHeight - ViewH);
    else if (Top < 0)
      G->SetViewY(G->ViewY() + Top);
    if (I != G->SelectedImage()) G->SetSelectedImage(I);
    // Allows ImageEnFootagesMouseMove to start a drag from this press; the mouse release clears
    // it.
    FNewPos = true;
    if (Button != mbRight) {
      MouseDx = X - G->ImageX(I);
      MouseDy = Y - G->ImageY(I);
    }
  }
  OldPosition = TPoint(X, Y);
}

void TFrameAddFootages::StartDrag(int32_t X, int32_t Y) {
  TImageEnMView* G = ImageEnFootages;
  // Uses the place of the press, because by now the cursor has moved and may be over a
  // neighbouring item.
  const int32_t Index = G->ImageAtPos(FDownMousePos.X, FDownMousePos.Y);
  if (Index < 0) return;
  if (G->SelectedImage() < 0 && G->MultiSelectedImages().empty()) G->SetSelectedImage(Index);
  // Keeps StartPlayFootage from starting a clip, for instance from the selection timer, while the
  // drag runs.
  MediaDragActive = true;
  FDragging = true;
  const QPoint Cursor = G->viewport()->mapToGlobal(QPoint(X, Y));
  // One item is dragged with its picture; for two or more the host gets a null image.
  const QImage Picture = G->MultiSelectedImages().size() < 2 ? CellPicture(Index) : QImage();
  if (FHost) FHost->FootageDragStart(Picture, QPoint(Cursor.x() - FPosition.X, Cursor.y()), MouseDy);
}

void TFrameAddFootages::ImageEnFootagesMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TImageEnMView* G = ImageEnFootages;
  if (!(Shift & ssLeft)) {
    if (!FDragging) G->viewport()->setCursor(G->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  if (!FDragging) {
    // A drag starts only beyond 4 pixels in either direction, so a shift of 4 is still a click and
    // one of 5 is a drag.
    if (FNewPos && (std::abs(X - OldPosition.X) > 4 || std::abs(Y - OldPosition.Y) > 4)) StartDrag(X, Y);
    return;
  }
  const QPoint Cursor = G->viewport()->mapToGlobal(QPoint(X, Y));
  if (FHost) FHost->FootageDragMove(QPoint(Cursor.x() - FPosition.X, Cursor.y()));
}

// Hands the drop to the host, which returns the zone hit and fills in Start or Index. Zone 1 adds
// video layers at the time Start, zone 2 adds clips at the position Index, and any other value
// adds nothing here.
void TFrameAddFootages::Drop(const QPoint& Cursor) {
  TImageEnMView* G = ImageEnFootages;
  if (!FHost) return;
  const int32_t Selected = G->SelectedImage();
  int64_t Start = 0;
  int32_t Index = -1;
  const int32_t Zone = FHost->FootageDragDrop(QPoint(Cursor.x() - FPosition.X, Cursor.y()), MouseDx, MouseDy, Start, Index);
  if (Zone == 1) {
    std::vector<int32_t> Taken = G->MultiSelectedImages();
    if (Taken.empty() && Selected >= 0) Taken.push_back(Selected);
    QStringList Files;
    for (int32_t i : Taken) {
      const QString F = ItemFootageFile(i);
      if (F.isEmpty()) break;
      // The first item that cannot be had ends the loop, but those before it are still added: of
      // three items with the second download stopped, only the first is placed.
      if (!QFileInfo(F).isFile() && !DownloadFootagesFromSite(F)) break;
      Files << F;
    }
    if (!Files.isEmpty()) FHost->FootageAddVideoLayers(Files, Start);
  } else if (Zone == 2) {
    FHost->FootageAddClips(G, true, Index);
  }
  // The host's work may have moved a single selection, so the one from before the drop is put
  // back; a multiple selection is left alone.
  if (Selected >= 0 && G->SelectedImage() != Selected && G->MultiSelectedImages().size() < 2) G->SetSelectedImage(Selected);
}

void TFrameAddFootages::ImageEnFootagesMouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TImageEnMView* G = ImageEnFootages;
  RaiseFootageStatus(fstBrowse);
  if (FDragging) {
    // Both flags are cleared before Drop, since that can open a modal download window and events
    // arriving then must not be taken for a drag in progress.
    FDragging = false;
    MediaDragActive = false;
    Drop(G->viewport()->mapToGlobal(QPoint(X, Y)));
  } else {
    const int32_t At = G->ImageAtPos(X, Y);
    if (!(Shift & ssShift)) {
      // A release without Shift sets the anchor from which the next Shift click spans its range.
      ImageEnFootagesStartIndex = At;
    } else if (!G->MultiSelectedImages().empty() && At >= 0) {
      int32_t Start = ImageEnFootagesStartIndex;
      // Without an anchor the first selected item serves, read before Deselect removes it. The
      // range works in both directions: anchor 6 and a release on 3 select 3 to 6.
      if (Start < 0) Start = G->MultiSelectedImages().front();
      G->Deselect();
      for (int32_t i = std::min(Start, At); i <= std::max(Start, At); ++i) G->SelectImage(i, true);
    }
  }
  FNewPos = false;
  MediaDragActive = false;
  if (FHost)
    if (QWidget* B = FHost->FootageStillControls().ButtonPlayFootage) B->setEnabled(!FFootageSelectFileName.isEmpty());
  G->viewport()->unsetCursor();
}

void TFrameAddFootages::ImageEnFootagesDblClick() {
  // The double click brings no coordinates, so the position of the last press tells whether it hit
  // an item or empty space.
  if (!FHost || ImageEnFootages->ImageAtPos(OldPosition.X, OldPosition.Y) < 0) return;
  FHost->FootageAppendByDoubleClick(ImageEnFootages);
}

// Only observes the two viewports: events are passed on to the base class, so scrolling and
// selecting go on as usual.
bool TFrameAddFootages::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ImageEnFootages->viewport()) {
    if (Event->type() == QEvent::Resize) {
      if (FHost) FHost->FilesAlignThumbnails(ImageEnFootages);
      CentreLoadingBox();
    } else if (Event->type() == QEvent::Wheel) {
      RaiseFootageStatus(fstBrowse);
    }
  } else if (Watched == ListCtgFootages->viewport()) {
    if (Event->type() == QEvent::MouseMove) {
      const int32_t Row = ListCtgFootages->indexAt(static_cast<QMouseEvent*>(Event)->position().toPoint()).row();
      // The list is repainted only when the hovered row changes, not at every mouse move; -1 means
      // that no row is under the cursor.
      if (Row != FListCtgFootagesIndexMouse) {
        FListCtgFootagesIndexMouse = Row;
        ListCtgFootages->viewport()->setCursor(Row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        ListCtgFootages->viewport()->update();
      }
    } else if (Event->type() == QEvent::Leave) {
      ListCtgFootages->viewport()->unsetCursor();
      if (FListCtgFootagesIndexMouse != -1) {
        FListCtgFootagesIndexMouse = -1;
        ListCtgFootages->viewport()->update();
      }
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
