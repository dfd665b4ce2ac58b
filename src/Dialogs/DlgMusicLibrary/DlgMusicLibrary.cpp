/*
 * Runs the music library window, where the user browses, searches, previews, downloads and picks
 * tracks. ShowFormMusicLibrary sets the paths and the player, calls InitLibrary and returns the
 * files of the chosen tracks. A category click or a search fills CurrentTracks, and
 * UpdateTracksView then sets the captions, panels and buttons to match. SelectTracks holds the
 * choice separately, so it lasts when the list changes. A track whose file is absent is downloaded
 * first and played from DownloadFinal. The track lists hold plain pointers into VlmMusicLibrary,
 * so they must be cleared of a track before it is deleted.
 */
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>

#include "Dialogs/DlgMusicError/DlgMusicError.h"
#include "Dialogs/DlgMusicLibrary/MusicCoverLoader.h"
#include "Dialogs/DlgMusicLibrary/MusicLibraryPictures.h"
#include "Dialogs/DlgMusicProgress/DlgMusicProgress.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "engine/content/ActionsCheckNew.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "platform/base/MainThread.h"
#include "platform/raster/PictureReader.h"
#include "platform/widgets/Controls.h"

namespace {

// Points at the window on ShowFormMusicLibrary's stack and owns nothing. It is cleared there after
// the window has run and, if still set to that window, in the destructor.
TFormMusicLibrary* gShownMusicLibrary = nullptr;

// Fixed sizes in pixels. The window does not resize, and LayOutRight gives the track list what the
// panels leave.
constexpr int32_t PanelCategoriesWidth = 249, PanelTitleHeight = 43, PanelPlayerHeight = 85;
constexpr int32_t PanelMyCollectionTopHeight = 55, PanelBottomHeight = 50;
constexpr int32_t SearchNarrow = 140, SearchWide = 180;

QString PlayerTimeText(int64_t Milliseconds) {
  // Negative times count as zero. The seconds are padded to two digits, so 125000 ms is 125
  // seconds and reads 2:05.
  const int64_t Seconds = std::max<int64_t>(0, Milliseconds) / 1000;
  return QString::number((Seconds / 60) % 60) + QLatin1Char(':') + QStringLiteral("%1").arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

QWidget* NewPanel(QWidget* Parent, const char* Name) {
  auto* P = new QWidget(Parent);
  P->setObjectName(QLatin1String(Name));
  return P;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, bool Bold = false) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  if (Bold) {
    QFont F = B->font();
    F.setBold(true);
    B->setFont(F);
  }
  return B;
}

// The cover of a track for the player, fitted into Size; null when it does not read.
QImage PlayerCover(const QString& File, int32_t Size) {
  const QFileInfo Info(File);
  // Links and files above the byte limit are turned down before anything in them is read.
  if (!Info.isFile() || Info.isSymLink() || Info.size() > TThreadLoadCoverTracks::MaxCoverBytes) return QImage();
  QImageReader Reader;
  SetUpPictureReader(Reader, File, QByteArray("png"));
  // The size comes from the picture's header, which allows the pixel limit to be applied before
  // the picture is decoded. The product is taken in 64 bits so that large sides cannot overflow
  // it.
  const QSize Full = Reader.size();
  if (!Full.isValid() || int64_t(Full.width()) * Full.height() > TThreadLoadCoverTracks::MaxCoverPixels) return QImage();
  // Scaling is left to the reader, with the proportions kept. A very flat cover of 1000 x 5 would
  // come to 77 x 0 in a 77 pixel box, and expandedTo makes that 77 x 1.
  Reader.setScaledSize(Full.scaled(Size, Size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return ReadPicture(Reader);
}

}  // namespace

TFormMusicLibrary* ShownFormMusicLibrary() { return gShownMusicLibrary; }

QString GetPluralForm(int32_t N, const QString& Many, const QString& One, const QString& Few) {
  // Follows the Russian plural rule, by the last two digits and then the last one. 111 gives 11,
  // which is below 20 and takes Many; 121 gives 21, then 1, and takes One; 122 takes Few and 100
  // takes Many.
  int32_t m = N >= 100 ? N % 100 : N;
  if (m >= 20) m %= 10;
  if (m == 1) return One;
  if (m >= 2 && m <= 4) return Few;
  return Many;
}

// ---- Construction ----

TFormMusicLibrary::TFormMusicLibrary(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormMusicLibrary"));
  setWindowTitle(TxtTimelineMusicCatalogTitle);
  setFixedSize(ClientWidth, ClientHeight);
  // No tracks are loaded yet. The host sets the paths after construction and then calls
  // InitLibrary, which reads from them.
  VlmMusicLibrary = std::make_unique<TVlmMusicLibrary>();
  BuildControls();
}

TFormMusicLibrary::~TFormMusicLibrary() {
  // The workers first: nothing of theirs reaches the window once its fields go.
  ThreadLoadCoverTracks.reset();
  // The download's callbacks capture this window, so the thread is ended and forgotten before the
  // fields they use are destroyed.
  if (LastDownloadThread) LastDownloadThread->Terminate();
  LastDownloadThread = nullptr;
  // The favourites and the user's tracks persist in the user's folder (the program's own library,
  // shown when the user's folder is missing, is never written).
  if (!MusicLibraryPath.isEmpty() && MusicLibraryPath != ProgramLibraryPath && VlmMusicLibrary)
    VlmMusicLibrary->SaveToFolder(MusicLibraryPath);
  if (gShownMusicLibrary == this) gShownMusicLibrary = nullptr;
}

// Makes the controls once, from the category list on the left to the buttons at the bottom. Event
// filters are installed while later controls do not exist yet, which is why eventFilter tests the
// list pointers before it uses them.
void TFormMusicLibrary::BuildControls() {
  PanelCategories = NewPanel(this, "PanelCategories");
  PanelCategories->setGeometry(0, 0, PanelCategoriesWidth, ClientHeight - PanelBottomHeight);
  PanelButtonBack = NewPanel(PanelCategories, "PanelButtonBack");
  PanelButtonBack->hide();
  ButtonBack = NewButton(PanelButtonBack, "ButtonBack", QStringLiteral("Назад"));
  ListBoxCategories = new TsListBox(PanelCategories);
  ListBoxCategories->setObjectName(QStringLiteral("ListBoxCategories"));
  ListBoxCategories->setGeometry(0, 0, PanelCategoriesWidth, PanelCategories->height());
  ListBoxCategories->setFrameShape(QFrame::NoFrame);
  ListBoxCategories->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Rows differ in height, because some carry a group header above the item. MeasureCategoryItem
  // gives the height of each.
  ListBoxCategories->setUniformItemSizes(false);
  ListBoxCategories->setMouseTracking(true);
  ListBoxCategories->viewport()->installEventFilter(this);
  ListBoxCategories->setItemDelegate(new TMusicRowDelegate(
      ListBoxCategories, [this](QPainter& P, const QRect& R, int32_t Row) { DrawCategoryItem(P, R, Row); },
      [this](int32_t Row) { return MeasureCategoryItem(Row); }));
  // Changing the current row loads its category. Code that sets the row or the number of rows
  // itself blocks the signals so that this does not run by accident.
  connect(ListBoxCategories, &TsListBox::currentRowChanged, this, [this] { ListBoxCategoriesClick(); });
  // A click on the row already chosen shows it again (leaving a search).
  connect(ListBoxCategories, &QAbstractItemView::clicked, this, [this] {
    if (SearchMode) ListBoxCategoriesClick();
  });

  PanelRight = NewPanel(this, "PanelRight");
  PanelRight->setGeometry(PanelCategoriesWidth, 0, ClientWidth - PanelCategoriesWidth, ClientHeight - PanelBottomHeight);
  const int32_t RightWidth = PanelRight->width();
  PanelTitle = NewPanel(PanelRight, "PanelTitle");
  PanelTitle->setGeometry(0, 0, RightWidth, PanelTitleHeight);
  LabelCategory = new QLabel(PanelTitle);
  LabelCategory->setObjectName(QStringLiteral("LabelCategory"));
  LabelCategory->setTextFormat(Qt::PlainText);
  QFont TitleFont = LabelCategory->font();
  TitleFont.setPixelSize(15);
  TitleFont.setBold(true);
  LabelCategory->setFont(TitleFont);
  LabelCategory->setGeometry(12, 0, RightWidth - SearchWide - 28, PanelTitleHeight);
  PanelSearch = NewPanel(PanelTitle, "PanelSearch");
  EditSearch = new QLineEdit(PanelSearch);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->setPlaceholderText(QStringLiteral("Поиск..."));
  EditSearch->installEventFilter(this);
  connect(EditSearch, &QLineEdit::textChanged, this, [this] { EditSearchChange(); });
  ButtonSearchClear = NewSkinIconButton(PanelSearch, "ButtonSearchClear", QStringLiteral("close"), 20, 0,
                                        QStringLiteral("Очистить поле поиска"));
  ButtonSearchClear->hide();
  ButtonSearchClear->OnClick = [this](TObject*) { ButtonSearchClearClick(); };
  // With the field still empty this puts the search box at its narrow size, so the start position
  // is worked out in one place.
  EditSearchExit();

  PanelMyCollectionTop = NewPanel(PanelRight, "PanelMyCollectionTop");
  PanelMyCollectionTop->setGeometry(0, PanelTitleHeight, RightWidth, PanelMyCollectionTopHeight);
  ButtonAddUserTracks2 = NewButton(PanelMyCollectionTop, "ButtonAddUserTracks2", QStringLiteral("Добавить треки в Мою коллекцию"));
  ButtonAddUserTracks2->setGeometry(12, 11, 250, 32);
  ButtonDelUserTracks = NewButton(PanelMyCollectionTop, "ButtonDelUserTracks", QStringLiteral("Удалить"));
  ButtonDelUserTracks->setGeometry(272, 11, 110, 32);
  auto* Bevel = new QFrame(PanelMyCollectionTop);
  Bevel->setObjectName(QStringLiteral("BevelMyCollection"));
  Bevel->setFrameShape(QFrame::HLine);
  Bevel->setGeometry(0, PanelMyCollectionTopHeight - 2, RightWidth, 2);
  PanelMyCollectionTop->hide();
  connect(ButtonAddUserTracks2, &QPushButton::clicked, this, [this] { ButtonAddUserTracks1Click(); });
  connect(ButtonDelUserTracks, &QPushButton::clicked, this, [this] { ButtonDelUserTracksClick(); });

  ListBoxTracks = new TsListBox(PanelRight);
  ListBoxTracks->setObjectName(QStringLiteral("ListBoxTracks"));
  ListBoxTracks->setFrameShape(QFrame::NoFrame);
  // A row holds two tracks, so the list's own row selection is of no use. The choice is kept per
  // track in SelectTracks.
  ListBoxTracks->setSelectionMode(QAbstractItemView::NoSelection);
  ListBoxTracks->setAutoScroll(false);
  ListBoxTracks->setUniformItemSizes(true);
  ListBoxTracks->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBoxTracks->setMouseTracking(true);
  ListBoxTracks->viewport()->setMouseTracking(true);
  ListBoxTracks->viewport()->installEventFilter(this);
  ListBoxTracks->setItemDelegate(new TMusicRowDelegate(
      ListBoxTracks, [this](QPainter& P, const QRect& R, int32_t Row) { DrawTrackRow(P, R, Row); },
      [](int32_t) { return TrackRowHeight; }));

  PanelEmpty = NewPanel(PanelRight, "PanelEmpty");
  LabelEmpty = new QLabel(PanelEmpty);
  LabelEmpty->setObjectName(QStringLiteral("LabelEmpty"));
  LabelEmpty->setAlignment(Qt::AlignCenter);
  PanelEmpty->hide();
  PanelEmptyMyCollection = NewPanel(PanelRight, "PanelEmptyMyCollection");
  LabelEmptyMyCollection = new QLabel(QStringLiteral("Ваша коллекция пуста, для добавления треков\nнажмите кнопку ниже"),
                                      PanelEmptyMyCollection);
  LabelEmptyMyCollection->setObjectName(QStringLiteral("LabelEmptyMyCollection"));
  LabelEmptyMyCollection->setAlignment(Qt::AlignCenter);
  LabelEmptyMyCollection->adjustSize();
  ButtonAddUserTracks1 =
      NewButton(PanelEmptyMyCollection, "ButtonAddUserTracks1", QStringLiteral("Добавить треки в Мою коллекцию"));
  ButtonAddUserTracks1->resize(250, 32);
  // Its label and button are centred by hand on each resize.
  PanelEmptyMyCollection->installEventFilter(this);
  PanelEmptyMyCollection->hide();
  connect(ButtonAddUserTracks1, &QPushButton::clicked, this, [this] { ButtonAddUserTracks1Click(); });

  BuildPlayer();

  PanelBottom = NewPanel(this, "PanelBottom");
  PanelBottom->setGeometry(0, ClientHeight - PanelBottomHeight, ClientWidth, PanelBottomHeight);
  ButtonAdd = NewButton(PanelBottom, "ButtonAdd", QStringLiteral("Добавить выделенные треки"), true);
  ButtonAdd->setDefault(true);
  ButtonAdd->setGeometry(ClientWidth - 12 - 120 - 8 - 240, 9, 240, 32);
  ButtonCancel = NewButton(PanelBottom, "ButtonCancel", TxtGeneralCancel);
  ButtonCancel->setGeometry(ClientWidth - 12 - 120, 9, 120, 32);
  connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Stays off until a track is selected; UpdateTracksView switches it from then on.
  ButtonAdd->setEnabled(false);
  // Comes last, since it places the list, the empty panels and the player, which must all exist.
  LayOutRight();
}

void TFormMusicLibrary::BuildPlayer() {
  PanelPlayer = NewPanel(PanelRight, "PanelPlayer");
  PanelPlayer->setAttribute(Qt::WA_StyledBackground, true);
  PanelPlayer->setStyleSheet(QStringLiteral("#PanelPlayer { background: %1; border-top: 1px solid %2; }")
                                 .arg(SkinHeader.name(), SkinBorder.name()));
  const int32_t W = PanelRight->width();
  PanelPlayer->resize(W, PanelPlayerHeight);
  Image32Cover = new QLabel(PanelPlayer);
  Image32Cover->setObjectName(QStringLiteral("Image32Cover"));
  Image32Cover->setGeometry(8, 4, 77, 77);
  LabelPlayerTitle = new QLabel(PanelPlayer);
  LabelPlayerTitle->setObjectName(QStringLiteral("LabelPlayerTitle"));
  LabelPlayerTitle->setTextFormat(Qt::PlainText);
  QFont Bold = LabelPlayerTitle->font();
  Bold.setBold(true);
  LabelPlayerTitle->setFont(Bold);
  LabelPlayerTitle->setStyleSheet(QStringLiteral("background: transparent;"));
  LabelPlayerTitle->setGeometry(96, 8, W - 96 - 40, 20);
  ButtonPlay = NewSkinIconButton(PanelPlayer, "ButtonPlay", QStringLiteral("play"), 32, 0, TxtTimelineTrackPlay,
                                 QStringLiteral("pause"));
  ButtonPlay->move(96, 40);
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonStop = NewSkinIconButton(PanelPlayer, "ButtonStop", QStringLiteral("stop"), 32, 0, TxtTimelineStop);
  ButtonStop->move(132, 40);
  ButtonStop->OnClick = [this](TObject*) { ButtonStopClick(); };
  LabelPlayerTime1 = new QLabel(QStringLiteral("0:00"), PanelPlayer);
  LabelPlayerTime1->setObjectName(QStringLiteral("LabelPlayerTime1"));
  LabelPlayerTime1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelPlayerTime1->setGeometry(170, 46, 40, 20);
  TrackBarPlayer = new TPosbar(PanelPlayer);
  TrackBarPlayer->setObjectName(QStringLiteral("TrackBarPlayer"));
  TrackBarPlayer->SetStyle(pbsGauge);
  SkinPosbar(TrackBarPlayer);
  TrackBarPlayer->SetMin(0);
  // Gives the bar a range that is not empty before the first track. PlayTrack replaces the maximum
  // with the track's length.
  TrackBarPlayer->SetMax(1);
  TrackBarPlayer->SetPosition(0);
  TrackBarPlayer->setGeometry(216, 44, W - 216 - 60, 24);
  // Seeking waits for the end of a drag, so the sound does not jump about while the slider moves.
  TrackBarPlayer->OnChangePosEnd = [this](TObject*, TMovingState State, int64_t Position) {
    TrackBarPlayerChangePosEnd(State, Position);
  };
  LabelPlayerTime2 = new QLabel(QStringLiteral("0:00"), PanelPlayer);
  LabelPlayerTime2->setObjectName(QStringLiteral("LabelPlayerTime2"));
  LabelPlayerTime2->setGeometry(W - 54, 46, 44, 20);
  ButtonClosePlayer = NewSkinIconButton(PanelPlayer, "ButtonClosePlayer", QStringLiteral("close"), 24, 0, TxtGeneralClose);
  ButtonClosePlayer->move(W - 32, 6);
  ButtonClosePlayer->OnClick = [this](TObject*) { ClosePlayer(); };
  PanelPlayer->hide();
  TimerPlayer = new QTimer(this);
  TimerPlayer->setObjectName(QStringLiteral("TimerPlayer"));
  // About 30 updates a second. The timer is started by PlayTrack and stopped by ClosePlayer.
  TimerPlayer->setInterval(33);
  connect(TimerPlayer, &QTimer::timeout, this, [this] { TimerPlayerTimer(); });
}

void TFormMusicLibrary::LayOutRight() {
  const int32_t W = PanelRight->width(), H = PanelRight->height();
  // The list gets the space between the panels now in use. With the right panel 550 high, the
  // collection bar and the player shown, it starts at 43 + 55 = 98, ends at 550 - 85 = 465 and is
  // 367 high.
  int32_t Top = PanelTitleHeight;
  // isVisibleTo tells whether the panel would show along with its parent, so the layout also comes
  // out right before the window itself is on screen.
  if (PanelMyCollectionTop->isVisibleTo(PanelRight)) Top += PanelMyCollectionTopHeight;
  int32_t Bottom = H;
  if (PanelPlayer->isVisibleTo(PanelRight)) {
    Bottom -= PanelPlayerHeight;
    PanelPlayer->setGeometry(0, Bottom, W, PanelPlayerHeight);
  }
  const QRect List(0, Top, W, std::max(0, Bottom - Top));
  ListBoxTracks->setGeometry(List);
  // The empty panels get the same rectangle as the list; UpdateTracksView decides which of them is
  // seen.
  PanelEmpty->setGeometry(List);
  LabelEmpty->setGeometry(0, 0, List.width(), List.height());
  PanelEmptyMyCollection->setGeometry(List);
  PanelEmptyMyCollectionResize();
}

// ---- Loading and the category list ----

void TFormMusicLibrary::InitLibrary() {
  // The program's path is settled first because the user's path falls back to it. When the two end
  // up equal, the other methods take the library as read-only and do not save it.
  if (ProgramLibraryPath.isEmpty()) ProgramLibraryPath = AppPath + QStringLiteral("Audio/MusicLibrary/");
  if (!ProgramLibraryPath.endsWith(QLatin1Char('/'))) ProgramLibraryPath += QLatin1Char('/');
  if (MusicLibraryPath.isEmpty() || !QFileInfo(MusicLibraryPath).isDir()) MusicLibraryPath = ProgramLibraryPath;
  // Both paths must end in a slash: file names are appended to them directly, and they are
  // compared as plain strings to recognise the program's own library.
  if (!MusicLibraryPath.endsWith(QLatin1Char('/'))) MusicLibraryPath += QLatin1Char('/');
  if (MusicLibraryLanguage.isEmpty()) MusicLibraryLanguage = QStringLiteral("russian");
  ActionsNewCtgMusics = std::make_unique<TActionsNewCtgMusics>();
  // Both lists of new items come from the program's folder, even when the tracks come from the
  // user's.
  ActionsNewCtgMusics->LoadNewCtgMusicsFromFile(ProgramLibraryPath + QStringLiteral("NewAudioCtg.dat"), true);
  ActionsNewMusics = std::make_unique<TActionsNewMusics>();
  ActionsNewMusics->LoadNewMusicsFromFile(ProgramLibraryPath + QStringLiteral("NewTracks.dat"), true);
  VlmMusicLibrary->LoadFromFolder(MusicLibraryPath, MusicLibraryLanguage, false);
  // Started after the library is loaded. A finished cover asks for a repaint of the track list,
  // and that is skipped while the window is hidden.
  ThreadLoadCoverTracks = std::make_unique<TThreadLoadCoverTracks>(MusicLibraryPath, CoverSize);
  ThreadLoadCoverTracks->OnLoadCover = [this] {
    if (isVisible()) ListBoxTracks->viewport()->update();
  };
  FillCategories();
  if (ListBoxCategories->count() > 0) {
    {
      // Blocked so that setting the row does not load the category through currentRowChanged. The
      // direct call below then loads it once, also when row 0 was current already.
      const QSignalBlocker Quiet(ListBoxCategories);
      ListBoxCategories->setCurrentRow(0);
    }
    ListBoxCategoriesClick();
  }
}

int32_t TFormMusicLibrary::EntryIndex(const QString& Entry) {
  // Takes the number before the slash: "3/Rock\12" gives 3. An entry without a slash, as the first
  // rows have, gives -1.
  const qsizetype Slash = Entry.indexOf(QLatin1Char('/'));
  return Slash < 0 ? -1 : Entry.left(Slash).toInt();
}

QString TFormMusicLibrary::EntryName(const QString& Entry) {
  const qsizetype Slash = Entry.indexOf(QLatin1Char('/'));
  const qsizetype Back = Entry.lastIndexOf(QLatin1Char('\\'));
  // The name lies between the first slash and the last backslash. In "3/Rock\12" these are at 1
  // and 6, so the 4 characters from position 2 are taken. Without a slash before the backslash the
  // name starts at the beginning, and without a backslash it runs to the end.
  const qsizetype End = Back < 0 ? Entry.size() : Back;
  return Slash < 0 || Slash > End ? Entry.left(End) : Entry.mid(Slash + 1, End - Slash - 1);
}

int32_t TFormMusicLibrary::EntryCount(const QString& Entry) {
  const qsizetype Back = Entry.lastIndexOf(QLatin1Char('\\'));
  // Ok stays false when there is no backslash or the text after it is not a number, and both cases
  // give -1.
  bool Ok = false;
  const int32_t N = Back < 0 ? -1 : Entry.mid(Back + 1).toInt(&Ok);
  return Ok ? N : -1;
}

void TFormMusicLibrary::FillCategories() {
  // Rebuilding the rows would otherwise emit currentRowChanged and load a category while the lists
  // are half filled.
  const QSignalBlocker Quiet(ListBoxCategories);
  CategoriesList.clear();
  CategoriesAxes.clear();
  // The two lists run in parallel: an entry is text of the form index/name\count, and the axis at
  // the same position tells what the index refers to. Adding through this one helper keeps them
  // the same length.
  const auto Add = [this](const QString& Entry, TLibraryCategory* Axis) {
    CategoriesList << Entry;
    CategoriesAxes.push_back(Axis);
  };
  TVlmMusicLibrary& L = *VlmMusicLibrary;
  const auto Count = [](const TDynArrayOfLibraryTracks& Tracks) { return QString::number(Tracks.size()); };
  // These rows have no axis and are known by position: 1 is the favourites and 2 the user's
  // tracks. ListBoxCategoriesClick, UpdateTracksView and the count updates rely on that order.
  Add(TxtTimelineAllTracks + QLatin1Char('\\') + QString::number(L.Count()), nullptr);
  Add(TxtTimelineFavorites + QLatin1Char('\\') + Count(L.SearchFavoritesTracks()), nullptr);
  Add(TxtTimelineMyCollection + QLatin1Char('\\') + Count(L.SearchUserTracks()), nullptr);
  const std::vector<const TLibraryCategory*> Listed{&L.CategoryCategories(), &L.CategoryGenres(), &L.CategoryTempo(),
                                                    &L.CategoryTimes(), &L.CategoryMoods()};
  // The counts for these axes come from one call, and Counts[a][i] belongs to value i of axis a.
  const std::vector<std::vector<int32_t>> Counts = L.CountTracks(Listed);
  for (size_t a = 0; a < Listed.size(); ++a) {
    auto* Axis = const_cast<TLibraryCategory*>(Listed[a]);
    // The first value of the category, genre, tempo and mood axes is the unlisted one.
    const int32_t From = Axis == &L.CategoryTimes() ? 0 : 1;
    for (int32_t i = From; i < Axis->Count(); ++i)
      Add(QString::number(i) + QLatin1Char('/') + Axis->GetGUIValue(i) + QLatin1Char('\\') + QString::number(Counts[a][size_t(i)]),
          Axis);
  }
  ListBoxCategories->SetCount(int32_t(CategoriesList.size()));
}

void TFormMusicLibrary::UpdateFavoritesCount() {
  // Row 1 exists once FillCategories has run. Just its text is replaced, so the current row and
  // the scroll position stay as they are.
  if (CategoriesList.size() < 2) return;
  CategoriesList[1] = TxtTimelineFavorites + QLatin1Char('\\') + QString::number(VlmMusicLibrary->SearchFavoritesTracks().size());
  ListBoxCategories->viewport()->update();
}

void TFormMusicLibrary::UpdateUserTracksCount() {
  if (CategoriesList.size() < 3) return;
  CategoriesList[2] = TxtTimelineMyCollection + QLatin1Char('\\') + QString::number(VlmMusicLibrary->SearchUserTracks().size());
  ListBoxCategories->viewport()->update();
}

void TFormMusicLibrary::ShowCurrent(const TDynArrayOfLibraryTracks& Tracks) {
  // The order matters: the view takes its row count from CurrentTracks, and the draw data is reset
  // for the new tracks before the lists are repainted.
  CurrentTracks = Tracks;
  UpdateTracksView();
  ResetDrawInfo();
  RepaintLists();
}

void TFormMusicLibrary::ListBoxCategoriesClick() {
  // Leaving search mode first makes UpdateTracksView empty the search field and show the
  // category's title. SelectTracks is not touched, so a choice can be gathered across several
  // categories.
  SearchMode = false;
  CurrentGenre.clear();
  CurrentTracks.clear();
  CurrentTracksDrawInfo.clear();
  ClosePlayer();
  const int32_t i = ListBoxCategories->currentRow();
  TDynArrayOfLibraryTracks Tracks;
  if (i >= 0 && i < CategoriesList.size()) {
    TLibraryCategory* Axis = CategoriesAxes[size_t(i)];
    if (i == 1) {
      Tracks = VlmMusicLibrary->SearchFavoritesTracks();
    } else if (i == 2) {
      Tracks = VlmMusicLibrary->SearchUserTracks();
    } else {
      // Row 0 has no slash and no axis, so it searches with a null axis and an empty value. The
      // other rows turn their index back into the axis's stored value.
      const int32_t Value = EntryIndex(CategoriesList[i]);
      Tracks = VlmMusicLibrary->SearchTracks(Axis, Axis ? Axis->GetValue(Value) : QString());
      // Set just for a row of the genre axis; the clearing above covers the others and searches.
      if (Axis == &VlmMusicLibrary->CategoryGenres()) CurrentGenre = Axis->GetGUIValue(Value);
    }
  }
  ShowCurrent(Tracks);
}

void TFormMusicLibrary::EditSearchChange() {
  SearchMode = !EditSearch->text().isEmpty();
  ClosePlayer();
  // An emptied field returns to the category that is still current in the left list.
  if (!SearchMode) return ListBoxCategoriesClick();
  CurrentGenre.clear();
  ShowCurrent(VlmMusicLibrary->SearchTracks(EditSearch->text()));
}

void TFormMusicLibrary::EditSearchEnter() {
  // The right edge stays 12 pixels from the panel's edge, so the field grows to the left from 140
  // to 180 pixels.
  PanelSearch->setGeometry(PanelTitle->width() - SearchWide - 12, 8, SearchWide, 27);
  EditSearch->setGeometry(0, 0, SearchWide, 27);
  ButtonSearchClear->move(SearchWide - 24, 3);
}

void TFormMusicLibrary::EditSearchExit() {
  // A field with text in it stays wide when it loses the focus.
  if (!EditSearch->text().isEmpty()) return;
  PanelSearch->setGeometry(PanelTitle->width() - SearchNarrow - 12, 8, SearchNarrow, 27);
  EditSearch->setGeometry(0, 0, SearchNarrow, 27);
  ButtonSearchClear->move(SearchNarrow - 24, 3);
}

void TFormMusicLibrary::ButtonSearchClearClick() {
  // Clearing text emits textChanged, and EditSearchChange then loads the current category again.
  // Moving the focus away afterwards lets the field go back to its narrow size.
  EditSearch->clear();
  SearchMode = false;
  UpdateTracksView();
  ListBoxCategories->setFocus();
}

void TFormMusicLibrary::UpdateTracksView() {
  const int32_t n = int32_t(CurrentTracks.size());
  const int32_t Row = ListBoxCategories->currentRow();
  if (SearchMode) {
    // The form is chosen by the count before the number replaces %d in the text.
    LabelCategory->setText(GetPluralForm(n, TxtTimelineSearchFoundTracksMany, TxtTimelineSearchFoundTrackOne,
                                         TxtTimelineSearchFoundTracksFew)
                               .replace(QStringLiteral("%d"), QString::number(n)));
  } else if (Row >= 0 && Row < CategoriesList.size()) {
    LabelCategory->setText(GetCategoryTitle(CategoriesAxes[size_t(Row)]) + QStringLiteral(" - ") + EntryName(CategoriesList[Row]));
  }
  ButtonSearchClear->setVisible(SearchMode && !EditSearch->text().isEmpty());
  if (!SearchMode) {
    // Without the block, clearing the text would run EditSearchChange, which closes the player and
    // loads the category again in the middle of this update.
    const QSignalBlocker Quiet(EditSearch);
    EditSearch->clear();
    EditSearchExit();
  }
  // Two tracks share a row, so the count is rounded up: 5 tracks take 2 + 1 = 3 rows.
  ListBoxTracks->SetCount(n / 2 + n % 2);
  // Row 2 is the user's collection. When empty it shows its own panel with an add button, and
  // another empty list or a search without results shows the plain message.
  const bool Collection = !SearchMode && Row == 2;
  PanelMyCollectionTop->setVisible(Collection && n > 0);
  PanelEmptyMyCollection->setVisible(Collection && n == 0);
  PanelEmpty->setVisible(n == 0 && !PanelEmptyMyCollection->isVisibleTo(PanelRight));
  LabelEmpty->setText(SearchMode ? TxtTimelineNoTracksFound : TxtTimelineEmptyList);
  ListBoxTracks->setVisible(n > 0);
  if (PanelMyCollectionTop->isVisibleTo(PanelRight))
    ButtonDelUserTracks->setEnabled(std::any_of(SelectTracks.begin(), SelectTracks.end(),
                                                [](const TLibraryTrack* T) { return T->IsUserTrack; }));
  // Depends on the whole selection and not on the tracks now listed, so tracks chosen in another
  // category still count.
  ButtonAdd->setEnabled(!SelectTracks.empty());
  // The panels' visibility was settled above, and the layout reads it.
  LayOutRight();
}

void TFormMusicLibrary::RepaintLists() {
  ListBoxCategories->viewport()->update();
  ListBoxTracks->viewport()->update();
}

// ---- The track list's mouse ----

bool TFormMusicLibrary::TrackSelected(const TLibraryTrack* Track) const {
  return std::find(SelectTracks.begin(), SelectTracks.end(), Track) != SelectTracks.end();
}

void TFormMusicLibrary::SelectOnly(TLibraryTrack* Track) { SelectTracks.assign(1, Track); }

void TFormMusicLibrary::ToggleSelected(TLibraryTrack* Track) {
  // New tracks go to the end, so SelectTracks keeps the order of choosing, and
  // ShowFormMusicLibrary returns the files in that order.
  const auto It = std::find(SelectTracks.begin(), SelectTracks.end(), Track);
  if (It == SelectTracks.end())
    SelectTracks.push_back(Track);
  else
    SelectTracks.erase(It);
}

void TFormMusicLibrary::ListBoxTracksMouseMove(TShiftState, int32_t X, int32_t Y) {
  FMousePos = QPoint(X, Y);
  FMouseInTracks = true;
  int32_t Index = -1;
  TLibraryTrack* Track = nullptr;
  TTrackPart Part = tpNone;
  GetTrackAtPos(FMousePos, Index, Track, Part);
  ListBoxTracks->viewport()->setCursor(Part != tpNone ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (Part == tpFavorites) {
    // The hint text is set when the pointer comes to another track's mark and not on each move.
    // LastActivateHintTrack remembers which track it was made for.
    if (Track != LastActivateHintTrack) {
      LastActivateHintTrack = Track;
      ListBoxTracks->setToolTip(Track->IsFavorites ? TxtTimelineRemoveFromFavorites : TxtTimelineAddToFavorites);
    }
  } else {
    ListBoxTracks->setToolTip(QString());
    LastActivateHintTrack = nullptr;
    QToolTip::hideText();
  }
  ListBoxTracks->viewport()->update();
}

void TFormMusicLibrary::ListBoxTracksMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y,
                                               bool Double) {
  int32_t Index = -1;
  TLibraryTrack* Track = nullptr;
  TTrackPart Part = tpNone;
  GetTrackAtPos(QPoint(X, Y), Index, Track, Part);
  // Shift and Ctrl do the same here: both add a track to the selection or take it out, and there
  // is no range selection.
  const bool Multiple = Shift.testFlag(ssShift) || Shift.testFlag(ssCtrl);
  if (Track && Button == mbLeft) {
    switch (Part) {
      case tpCard:
        // A click on another track's card ends the preview, while one on the track being played
        // lets it go on.
        if (Track != LastBassTrack) ClosePlayer();
        Multiple ? ToggleSelected(Track) : SelectOnly(Track);
        break;
      case tpCover:
        if (Multiple)
          ToggleSelected(Track);
        else if (!TrackSelected(Track))
          SelectOnly(Track);
        // A click on the cover of the track in the player pauses or resumes it. A different track,
        // or a player in another mode, starts from the beginning.
        if (!BassPlayer || Track != LastBassTrack) {
          PlayTrack(Track);
        } else if (BassPlayer->Mode() == bsmPlay || BassPlayer->Mode() == bsmPause) {
          // If pausing or resuming throws, the track is opened anew instead.
          try {
            ButtonPlayClick();
          } catch (...) {
            PlayTrack(Track);
          }
        } else {
          PlayTrack(Track);
        }
        break;
      case tpFavorites:
        // Forgetting the hinted track makes the next move write a new hint, since the click has
        // changed what the mark does.
        LastActivateHintTrack = nullptr;
        Multiple ? ToggleSelected(Track) : SelectOnly(Track);
        Track->IsFavorites = !Track->IsFavorites;
        UpdateFavoritesCount();
        break;
      case tpRating:
      case tpNone: break;
    }
  }
  // A double click on a card selects the track above and then adds the selection. It returns here
  // because adding can close the window, which leaves nothing to refresh.
  if (Double && Part == tpCard && Button == mbLeft) return ButtonAddClick();
  if (ListBoxTracksMouseDownEx) ListBoxTracksMouseDownEx(Button, Shift, X, Y);
  // The click may have changed the selection, and the add and delete buttons depend on it.
  UpdateTracksView();
  RepaintLists();
}

void TFormMusicLibrary::ListBoxTracksMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (ListBoxTracksMouseUpEx) ListBoxTracksMouseUpEx(Button, Shift, X, Y);
}

void TFormMusicLibrary::ListBoxTracksMouseLeave() {
  FMouseInTracks = false;
  // Puts the remembered pointer position outside the list, so that no track is drawn as pointed
  // at.
  FMousePos = QPoint(-1, -1);
  ListBoxTracks->viewport()->update();
}

bool TFormMusicLibrary::eventFilter(QObject* Watched, QEvent* Event) {
  if (ListBoxTracks && Watched == ListBoxTracks->viewport()) {
    switch (Event->type()) {
      case QEvent::MouseMove: {
        auto* M = static_cast<QMouseEvent*>(Event);
        const QPoint P = M->position().toPoint();
        ListBoxTracksMouseMove(ShiftStateOf(M->modifiers(), M->buttons()), P.x(), P.y());
        // Returning true ends the handling here, so the list view does not act on the move itself.
        return true;
      }
      // Presses are the window's own: the list never selects or scrolls to a row on a click, also
      // not to one only partly shown.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* M = static_cast<QMouseEvent*>(Event);
        const QPoint P = M->position().toPoint();
        const TMouseButton B = M->button() == Qt::RightButton ? mbRight : M->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
        ListBoxTracksMouseDown(B, ShiftStateOf(M->modifiers(), M->buttons()), P.x(), P.y(),
                               Event->type() == QEvent::MouseButtonDblClick);
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* M = static_cast<QMouseEvent*>(Event);
        const QPoint P = M->position().toPoint();
        const TMouseButton B = M->button() == Qt::RightButton ? mbRight : M->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
        ListBoxTracksMouseUp(B, ShiftStateOf(M->modifiers(), M->buttons()), P.x(), P.y());
        return true;
      }
      case QEvent::Leave: ListBoxTracksMouseLeave(); break;
      default: break;
    }
  } else if (ListBoxCategories && Watched == ListBoxCategories->viewport()) {
    if (Event->type() == QEvent::MouseMove) {
      const QPoint P = static_cast<QMouseEvent*>(Event)->position().toPoint();
      const QModelIndex At = ListBoxCategories->indexAt(P);
      // A row with a group header is taller than CategoryRowHeight and has the header at its top,
      // so the pointer counts as on the item from CategoryRowHeight below the row's top.
      int32_t Row = At.isValid() ? At.row() : -1;
      // Over a group header there is no item.
      if (Row >= 0 && MeasureCategoryItem(Row) > CategoryRowHeight &&
          P.y() < ListBoxCategories->visualRect(At).top() + CategoryRowHeight)
        Row = -1;
      ListBoxCategories->viewport()->setCursor(Row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
      // Repaints when the pointer reaches another row, not on each move.
      if (Row != FListCtgSoundsIndexMouse) {
        FListCtgSoundsIndexMouse = Row;
        ListBoxCategories->viewport()->update();
      }
    } else if (Event->type() == QEvent::Leave) {
      ListBoxCategories->viewport()->setCursor(Qt::ArrowCursor);
      if (FListCtgSoundsIndexMouse != -1) {
        FListCtgSoundsIndexMouse = -1;
        ListBoxCategories->viewport()->update();
      }
    }
  } else if (Watched == EditSearch) {
    if (Event->type() == QEvent::FocusIn) EditSearchEnter();
    if (Event->type() == QEvent::FocusOut) EditSearchExit();
  } else if (Watched == PanelEmptyMyCollection && Event->type() == QEvent::Resize) {
    PanelEmptyMyCollectionResize();
  }
  return QDialog::eventFilter(Watched, Event);
}

// ---- Player ----

QString TFormMusicLibrary::TrackAudioFile(const TLibraryTrack* Track) const {
  // Gives the path whether or not the file is there: TrackInstalled tests it and a download uses
  // it as its target. A null track gives an empty path.
  return Track ? MusicLibraryPath + QStringLiteral("Audio/") + Track->FileName : QString();
}

bool TFormMusicLibrary::TrackInstalled(const TLibraryTrack* Track) const {
  return Track && QFileInfo(TrackAudioFile(Track)).isFile();
}

void TFormMusicLibrary::PlayTrack(TLibraryTrack* Track) {
  if (!BassPlayer || !Track) return;
  // A track without its file is downloaded instead, and DownloadFinal calls PlayTrack again once
  // the file is in place.
  if (!TrackInstalled(Track)) return StartDownloadTrack(Track, true);
  // Held while the player panel is filled and the list shrinks, so the steps are not seen one by
  // one. The release below is reached in both outcomes, since an exception from opening is caught.
  LockWindowUpdateNested(this);
  // The player's end arrives on the sound engine's thread: the window closes its player on its own.
  BassPlayer->SetOnEndPlaying([this](TObject*) { PostToMainThread(this, [this] { ClosePlayer(); }); });
  bool Opened = false;
  try {
    BassPlayer->ClearParams();
    BassPlayer->SetFileName(TrackAudioFile(Track));
    Opened = BassPlayer->Open() != 0;
  } catch (...) {
    Opened = false;
  }
  if (Opened) {
    // Set after a successful opening, because clicks compare with it to decide between pausing and
    // starting.
    LastBassTrack = Track;
    QImage Cover(77, 77, QImage::Format_ARGB32_Premultiplied);
    Cover.fill(SkinLightestPanel);
    // An empty cover name or a picture that does not read leaves this null, and the note picture
    // is drawn instead.
    const QImage Picture = Track->Cover.isEmpty()
                               ? QImage()
                               : PlayerCover(MusicLibraryPath + QStringLiteral("Cover/") + Track->Cover, 77);
    {
      // The painter has a block of its own so that it is finished before the image is turned into
      // a pixmap. A cover of 77 x 40 is centred at y (77 - 40) / 2 = 18.
      QPainter P(&Cover);
      if (!Picture.isNull())
        P.drawImage((77 - Picture.width()) / 2, (77 - Picture.height()) / 2, Picture);
      else
        P.drawImage(0, 0, Pictures().PlayerNote);
    }
    Image32Cover->setPixmap(QPixmap::fromImage(Cover));
    const QString Title = Track->Author.isEmpty() ? Track->Title : Track->Author + QStringLiteral(" - ") + Track->Title;
    // The title may run up to 8 pixels before the close button. Longer text is cut with an
    // ellipsis, and the label is then made as wide as its text plus 4 pixels, within that room.
    const int32_t Room = ButtonClosePlayer->x() - 8 - LabelPlayerTitle->x();
    LabelPlayerTitle->setText(LabelPlayerTitle->fontMetrics().elidedText(Title, Qt::ElideRight, Room));
    LabelPlayerTitle->resize(std::min(Room, LabelPlayerTitle->fontMetrics().horizontalAdvance(LabelPlayerTitle->text()) + 4),
                             LabelPlayerTitle->height());
    // A length of 0 still gives the bar a maximum of 1, so its range does not become empty.
    TrackBarPlayer->SetMax(std::max<int64_t>(1, BassPlayer->Length()));
    TrackBarPlayer->SetMin(0);
    ListBoxTracks->LockPaint = true;
    PanelPlayer->show();
    LayOutRight();
    PanelPlayer->update();
    BassPlayer->Play();
    // Called directly so that the times and the button are right at once instead of at the first
    // tick.
    TimerPlayerTimer();
    TimerPlayer->start();
  }
  LockWindowUpdateNested(nullptr);
  ListBoxTracks->LockPaint = false;
  ListBoxTracks->viewport()->update();
}

void TFormMusicLibrary::ClosePlayer() {
  // May be called again when nothing plays, as list changes, the end of a track and closing the
  // window all come through here. The test covers a call before the player panel is built.
  if (!PanelPlayer) return;
  LockWindowUpdateNested(this);
  TimerPlayer->stop();
  PanelPlayer->hide();
  // Cleared so that the next click on that track's cover opens it again instead of asking a closed
  // player to resume.
  LastBassTrack = nullptr;
  if (BassPlayer) BassPlayer->Close();
  // Gives the hidden player's 85 pixels back to the track list.
  LayOutRight();
  LockWindowUpdateNested(nullptr);
}

void TFormMusicLibrary::ButtonPlayClick() {
  if (!BassPlayer) return;
  if (BassPlayer->Mode() == bsmPlay)
    BassPlayer->Pause();
  else
    BassPlayer->Play();
  // Brings the button and the times in line with the player's new mode without waiting for a tick.
  TimerPlayerTimer();
}

void TFormMusicLibrary::ButtonStopClick() {
  if (BassPlayer) BassPlayer->Stop();
  TimerPlayerTimer();
}

void TFormMusicLibrary::TimerPlayerTimer() {
  // The timer is stopped for the length of the update and started again at the end while the panel
  // is visible. Calls from the buttons therefore restart the interval, and a hidden player stops
  // ticking.
  TimerPlayer->stop();
  if (!BassPlayer) return;
  // While the user drags the slider, the time follows the slider and not the sound, and the
  // position is not written back, which would pull the slider out of the user's hand.
  const bool Dragged = TrackBarPlayer->Moving() == msProgress;
  const int64_t Position = Dragged ? TrackBarPlayer->Position() : BassPlayer->Position();
  const bool Playing = BassPlayer->Mode() == bsmPlay;
  ButtonPlay->SetDown(Playing);
  ButtonPlay->setToolTip(Playing ? TxtTimelineTrackPause : TxtTimelineTrackPlay);
  LabelPlayerTime1->setText(PlayerTimeText(Position));
  LabelPlayerTime2->setText(PlayerTimeText(BassPlayer->Length()));
  if (!Dragged) TrackBarPlayer->SetPosition(std::clamp<int64_t>(Position, 0, TrackBarPlayer->Max()));
  if (PanelPlayer->isVisible()) TimerPlayer->start();
}

void TFormMusicLibrary::TrackBarPlayerChangePosEnd(int32_t MovingState, int64_t Position) {
  // Seeks when the bar reports the end of a move in progress; other states leave the position
  // alone.
  if (MovingState == msProgress && BassPlayer) BassPlayer->SetPosition(Position);
}

// ---- Downloads ----

bool TFormMusicLibrary::CreateDownloadFolders() {
  const QString Temp = MusicLibraryPath + QStringLiteral("Temp");
  // A folder that exists already counts as success, and mkpath also makes missing parents.
  return QFileInfo(Temp).isDir() || QDir().mkpath(Temp);
}

void TFormMusicLibrary::StopLastDownload() {
  // Asks the thread to stop but keeps the fields. DownloadFinal clears them when the thread
  // reports its end.
  if (LastDownloadThread) LastDownloadThread->StopThread();
}

void TFormMusicLibrary::StartDownloadTrack(TLibraryTrack* Track, bool Playing) {
  // A second click on a track already being fetched changes nothing, so its download is not
  // started over.
  if (!Track || (Track == LastDownloadTrack && LastDownloadThread)) return;
  // Without the service nothing is sent: the window says so.
  if (!MusicLibraryServiceSet()) {
    ShowMessageBox(TxtClipMusicLibraryAddressNotSet, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const QString Key = MusicLibraryKey();
  CreateDownloadFolders();
  // One track is fetched at a time. Forgetting the old thread makes its late callbacks fail the
  // Sender test, so they cannot change the state of the new download.
  if (LastDownloadThread) LastDownloadThread->StopThread();
  LastDownloadThread = nullptr;
  LastDownloadTrack = nullptr;
  const QString URL = MusicTrackRequestURL(Key, *Track, Playing);
  // Names held by running downloads are passed as well, so a thread that is still stopping does
  // not share its temporary file with the new one.
  const QString TempFile = GetUniqueFileName(MusicLibraryPath + QStringLiteral("Temp/"), QStringLiteral("TempDownload"),
                                             QStringLiteral(".dat"), QStringLiteral("_"),
                                             TDownloadTrackThread::TempFilesInUse());
  LastDownloadThread = TDownloadTrackThread::Create(
      true, URL, TempFile, TrackAudioFile(Track),
      [this](TDownloadTrackThread* S, int32_t P, bool& Stop) { DownloadProgress(S, P, Stop); },
      [this](TDownloadTrackThread* S, bool IsStopped) { DownloadFinal(S, IsStopped); });
  LastDownloadProgress = 0;
  LastDownloadTrack = Track;
  // Started after the fields are set, because the callbacks compare their sender with
  // LastDownloadThread and read LastDownloadTrack.
  LastDownloadThread->Start();
  ListBoxTracks->viewport()->update();
}

void TFormMusicLibrary::DownloadProgress(TDownloadTrackThread* Sender, int32_t Progress, bool&) {
  // Reports from a thread that has been replaced are dropped.
  if (Sender != LastDownloadThread) return;
  LastDownloadProgress = Progress;
  ListBoxTracks->viewport()->update();
}

void TFormMusicLibrary::DownloadFinal(TDownloadTrackThread* Sender, bool IsStopped) {
  if (Sender != LastDownloadThread) return;
  // The track is copied and the fields are cleared before anything else. The error window below
  // runs its own event loop, and by then the download must no longer count as running.
  TLibraryTrack* Track = LastDownloadTrack;
  LastDownloadProgress = 100;
  LastDownloadTrack = nullptr;
  LastDownloadThread = nullptr;
  ListBoxTracks->viewport()->update();
  if (IsStopped) return;
  // Status 200 alone is not enough: a response text or an error message also makes it a failure.
  if (Sender->ResponseCode == 200 && Sender->ResponseText.isEmpty() && Sender->ErrMessage.isEmpty()) {
    // Tested first because PlayTrack would start another download for a file that is still absent.
    if (TrackInstalled(Track)) PlayTrack(Track);
  } else if (Sender->ResponseCode == 404) {
    // A 404 is reported as a missing track with the server's text, and other failures as no access
    // with the thread's error message.
    ShowMusicError(this, TxtTimelineMusicFileNotFound + QStringLiteral("\r\n\r\n(") + Sender->ResponseText + QLatin1Char(')'));
  } else {
    ShowMusicError(this, TxtTimelineMusicNoAccess + QStringLiteral("\r\n\r\n(") + Sender->ErrMessage + QLatin1Char(')'));
  }
}

// ---- Adding ----

void TFormMusicLibrary::ButtonAddClick() {
  if (SelectTracks.empty()) return;
  // The single preview download is stopped first, since the progress window below fetches the
  // missing tracks itself.
  StopLastDownload();
  TDynArrayOfLibraryTracks Missing;
  for (TLibraryTrack* T : SelectTracks)
    if (!TrackInstalled(T)) Missing.push_back(T);
  if (!Missing.empty()) {
    // Without the service nothing is fetched and the window stays, as after a failed download.
    if (!MusicLibraryServiceSet()) {
      ShowMessageBox(TxtClipMusicLibraryAddressNotSet, MB_OK | MB_ICONINFORMATION);
      return;
    }
    CreateDownloadFolders();
    TFormMusicProgress Progress(this);
    Progress.Key = MusicLibraryKey();
    Progress.MusicLibraryPath = MusicLibraryPath;
    Progress.Tracks = Missing;
    // If the progress window is not accepted, this window stays open with the selection unchanged.
    if (Progress.exec() != QDialog::Accepted) return;
  }
  // Tracks still without a file are taken out before the window closes with success, so the
  // selection holds just installed ones.
  SelectTracks.erase(std::remove_if(SelectTracks.begin(), SelectTracks.end(),
                                    [this](const TLibraryTrack* T) { return !TrackInstalled(T); }),
                     SelectTracks.end());
  accept();
}

void TFormMusicLibrary::ButtonAddUserTracks1Click() {
  // Made when first asked for: a file dialog takes a while to build.
  if (!OpenDialogMusic) {
    OpenDialogMusic = new QFileDialog(this, TxtTimelineMusicCatalogTitle);
    OpenDialogMusic->setObjectName(QStringLiteral("OpenDialogMusic"));
    OpenDialogMusic->setFileMode(QFileDialog::ExistingFiles);
    OpenDialogMusic->setDefaultSuffix(QStringLiteral("mp3"));
    OpenDialogMusic->setNameFilter(TxtTimelineMusicFiles + QStringLiteral(" (*.mp3 *.wma *.wav *.wave *.flac)"));
  }
  if (OpenDialogMusic->exec() != QDialog::Accepted) return;
  // The dialog is kept and used again, and adding is a method of its own that needs just the file
  // names.
  AddUserTrackFiles(OpenDialogMusic->selectedFiles());
}

void TFormMusicLibrary::AddUserTrackFiles(const QStringList& Files) {
  if (Files.isEmpty()) return;
  // The same player object is handed to GetTrackInfoFromFile below, so the preview is closed
  // first.
  ClosePlayer();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (const QString& File : Files) {
    int64_t Duration = 0;
    QString Author, Title;
    GetTrackInfoFromFile(File, BassPlayer, Duration, Author, Title);
    const QFileInfo Info(File);
    // A taken name gets a variant, so an existing track is not overwritten. "a.b.mp3" is split
    // into "a.b" and ".mp3", and a file without a suffix gets no dot.
    const QString Target = GetUniqueFileName(MusicLibraryPath + QStringLiteral("Audio/"), Info.completeBaseName(),
                                             Info.suffix().isEmpty() ? QString() : QLatin1Char('.') + Info.suffix(),
                                             QStringLiteral("_"));
    // A file that cannot be copied is skipped without an entry in the library, and the rest go on.
    if (!QFile::copy(File, Target)) continue;
    auto T = std::make_unique<TLibraryTrack>();
    // The name is stored without its folder, because TrackAudioFile puts the library path and
    // "Audio/" before it.
    T->FileName = QFileInfo(Target).fileName();
    T->Author = Author;
    T->Title = Title;
    T->Duration = Duration;
    T->IsFromSite = false;
    T->IsUserTrack = true;
    // The library takes over ownership; the lists elsewhere keep plain pointers.
    VlmMusicLibrary->AddTrack(std::move(T));
  }
  QApplication::restoreOverrideCursor();
  // Saved at once when the library is the user's own.
  if (!MusicLibraryPath.isEmpty() && MusicLibraryPath != ProgramLibraryPath) VlmMusicLibrary->SaveToFolder(MusicLibraryPath);
  UpdateUserTracksCount();
  // Loads the current category again, which also leaves a search and shows the new tracks if they
  // belong there.
  ListBoxCategoriesClick();
}

void TFormMusicLibrary::ButtonDelUserTracksClick() {
  if (ShowMessageBox(TxtClipDeleteTracksFromCollection, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Closed before the files are removed, as one of them may be open in the player.
  ClosePlayer();
  // A copy is walked because the loop takes tracks out of SelectTracks. Selected tracks that are
  // not the user's own are passed over and stay selected.
  const TDynArrayOfLibraryTracks Selected = SelectTracks;
  for (TLibraryTrack* T : Selected) {
    if (!T->IsUserTrack) continue;
    // The name is one plain file name of "Audio/" (the list refuses others): a link there goes
    // itself, never what it points at.
    QFile::remove(TrackAudioFile(T));
    // The pointer leaves the selection before DelTrack removes the track, since it must not be
    // used afterwards.
    SelectTracks.erase(std::remove(SelectTracks.begin(), SelectTracks.end(), T), SelectTracks.end());
    VlmMusicLibrary->DelTrack(T);
  }
  // These may still point at deleted tracks, so they are emptied before anything can be drawn; the
  // call at the end fills them anew.
  CurrentTracks.clear();
  CurrentTracksDrawInfo.clear();
  if (!MusicLibraryPath.isEmpty() && MusicLibraryPath != ProgramLibraryPath) VlmMusicLibrary->SaveToFolder(MusicLibraryPath);
  UpdateUserTracksCount();
  ListBoxCategoriesClick();
}

void TFormMusicLibrary::PanelEmptyMyCollectionResize() {
  const QSize S = PanelEmptyMyCollection->size();
  const QSize L = LabelEmptyMyCollection->sizeHint();
  // The label is centred and the button goes below it. In a panel 400 high with a 40 pixel label
  // and a 32 pixel button, the label covers 180 to 220 and the button starts at 184 + 40 + 16 =
  // 240.
  LabelEmptyMyCollection->setGeometry((S.width() - L.width()) / 2, (S.height() - L.height()) / 2, L.width(), L.height());
  ButtonAddUserTracks1->move((S.width() - ButtonAddUserTracks1->width()) / 2,
                             (S.height() - ButtonAddUserTracks1->height()) / 2 + L.height() + 16);
}

void TFormMusicLibrary::closeEvent(QCloseEvent* Event) {
  ClosePlayer();
  QDialog::closeEvent(Event);
}

void TFormMusicLibrary::done(int Result) {
  // QDialog's accept and reject both end here, so the preview and a running download stop however
  // the window is answered.
  ClosePlayer();
  StopLastDownload();
  QDialog::done(Result);
}

// ---- The routine every host runs ----

int32_t ShowFormMusicLibrary(QWidget* Owner, const TFormMusicLibraryParams& Params, QStringList& FileNames,
                             QStringList& Titles) {
  // The lists are emptied first, so a cancelled or failed run returns no files. The result is 1
  // for accepted and 2 otherwise.
  FileNames.clear();
  Titles.clear();
  // Runs before the window exists, so that InitLibrary reads the folder as this call leaves it.
  UpdateLocalMusicLibrary(Params);
  int32_t Result = 2;
  TFormMusicLibrary Form(Owner);
  gShownMusicLibrary = &Form;
  try {
    Form.MusicLibraryPath = Params.DstAppDataPath;
    Form.MusicLibraryLanguage = Params.Language;
    Form.ProgramLibraryPath = Params.SrcPath;
    Form.BassPlayer = Params.BassPlayer;
    // PlayTrack puts the window's own handler into the shared player, so the host's handler is
    // kept for putting back.
    if (Form.BassPlayer) Form.BassPlayerEndPlayingOriginal = Form.BassPlayer->OnEndPlaying();
    Form.InitLibrary();
    Result = Form.exec() == QDialog::Accepted ? 1 : 2;
    if (Result == 1)
      for (const TLibraryTrack* T : Form.SelectTracks)
        if (Form.TrackInstalled(T)) {
          // The files and titles are added in pairs, so the same position in both lists belongs to
          // one track.
          FileNames << Form.TrackAudioFile(T);
          Titles << T->GetTitleStr();
        }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("ShowFormMusicLibrary: ") + ExceptionMessage(E));
  }
  // Placed after the catch so that it also runs when an exception was caught. The window's handler
  // captures Form, which is destroyed on return, so it must be out of the player by then.
  if (Form.BassPlayer) Form.BassPlayer->SetOnEndPlaying(Form.BassPlayerEndPlayingOriginal);
  gShownMusicLibrary = nullptr;
  return Result;
}
