// The music library window: the categories on the left (all tracks, favourites, the user's own
// collection, then the values of the category, genre, tempo, length and mood axes under their
// headers), a page title with a search box, the tracks as cards two a row (cover, title, second
// line, length, "new" mark, favourite mark), a player panel for listening and the buttons that add
// the selected tracks or cancel. Tracks whose audio file is not on disk yet are fetched from the
// music service when listened to or added; with no service set the window says so and works with
// what is installed.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QListView>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/VlmMusicLibrary.h"
#include "platform/base/Object.h"
#include "platform/widgets/InputTypes.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TActionsNewCtgMusics;
class TActionsNewMusics;
class TDownloadTrackThread;
class TImageButton;
class TPosbar;
class TThreadLoadCoverTracks;
struct TMusicLibraryPictures;

// The rows of a TsListBox: only their number, the window draws them.
class TRowCountModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : FRows; }
  QVariant data(const QModelIndex&, int) const override { return QVariant(); }
  void SetRows(int32_t Rows);

private:
  int32_t FRows = 0;
};

// The window's two lists: item views of rows the window draws itself (a list of thousands of tracks
// is only a number of rows), which paint nothing at all while LockPaint is set (the player panel
// being laid out).
class TsListBox : public QListView {
  Q_OBJECT
public:
  explicit TsListBox(QWidget* Parent = nullptr);
  bool LockPaint = false;
  int32_t count() const { return FRows.rowCount(); }
  void SetCount(int32_t Rows) { FRows.SetRows(Rows); }
  // The current row, -1 for none; setting it (also to the one it is) tells currentRowChanged only
  // when it changes.
  int32_t currentRow() const;
  void setCurrentRow(int32_t Row);

signals:
  void currentRowChanged(int Row);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TRowCountModel FRows;
};

// The rows of a TsListBox, drawn and measured by the window.
class TMusicRowDelegate : public QStyledItemDelegate {
public:
  using TDraw = std::function<void(QPainter& P, const QRect& R, int32_t Row)>;
  using TMeasure = std::function<int32_t(int32_t Row)>;
  TMusicRowDelegate(QObject* Parent, TDraw Draw, TMeasure Measure)
      : QStyledItemDelegate(Parent), FDraw(std::move(Draw)), FMeasure(std::move(Measure)) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
  TDraw FDraw;
  TMeasure FMeasure;
};

// Where one shown card was drawn, in the track list's viewport coordinates.
struct TLibraryTrackDrawInfo {
  TLibraryTrack* Track = nullptr;
  QRect TrackRect;
  QRect CoverRect;
  QRect FavoritesRect;
  QRect RatingRect;  // always empty: no card shows a rating
};

// The part of a card under a point.
enum TTrackPart : int32_t { tpNone = 0, tpCard = 1, tpCover = 2, tpFavorites = 3, tpRating = 4 };

class TFormMusicLibrary : public QDialog, public TObject {
  Q_OBJECT
public:
  // Geometry of the window and its lists.
  static constexpr int32_t ClientWidth = 914, ClientHeight = 612;
  static constexpr int32_t CategoryRowHeight = 28, TrackRowHeight = 114;
  static constexpr int32_t CardHeight = 106, CoverSize = 98, MarkSize = 16;

  explicit TFormMusicLibrary(QWidget* Owner = nullptr);
  ~TFormMusicLibrary() override;
  QString ClassName() const override { return QStringLiteral("TFormMusicLibrary"); }

  // ---- Controls ----
  QWidget* PanelCategories = nullptr;
  QWidget* PanelButtonBack = nullptr;
  QPushButton* ButtonBack = nullptr;
  TsListBox* ListBoxCategories = nullptr;
  QWidget* PanelRight = nullptr;
  QWidget* PanelTitle = nullptr;
  QLabel* LabelCategory = nullptr;
  QWidget* PanelSearch = nullptr;
  QLineEdit* EditSearch = nullptr;
  TImageButton* ButtonSearchClear = nullptr;
  TsListBox* ListBoxTracks = nullptr;
  QWidget* PanelPlayer = nullptr;
  QLabel* Image32Cover = nullptr;
  QLabel* LabelPlayerTitle = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonStop = nullptr;
  TPosbar* TrackBarPlayer = nullptr;
  QLabel* LabelPlayerTime1 = nullptr;
  QLabel* LabelPlayerTime2 = nullptr;
  TImageButton* ButtonClosePlayer = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QWidget* PanelEmpty = nullptr;
  QLabel* LabelEmpty = nullptr;
  QWidget* PanelEmptyMyCollection = nullptr;
  QLabel* LabelEmptyMyCollection = nullptr;
  QPushButton* ButtonAddUserTracks1 = nullptr;
  QWidget* PanelMyCollectionTop = nullptr;
  QPushButton* ButtonAddUserTracks2 = nullptr;
  QPushButton* ButtonDelUserTracks = nullptr;
  QTimer* TimerPlayer = nullptr;
  QFileDialog* OpenDialogMusic = nullptr;  // made on first use

  // ---- State ----
  int32_t FListCtgSoundsIndexMouse = -1;
  std::unique_ptr<TActionsNewMusics> ActionsNewMusics;
  std::unique_ptr<TActionsNewCtgMusics> ActionsNewCtgMusics;
  // Called after the window's own handling of a press and a release in the track list, when set.
  std::function<void(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> ListBoxTracksMouseDownEx;
  std::function<void(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> ListBoxTracksMouseUpEx;
  QString MusicLibraryPath;
  QString MusicLibraryLanguage;
  // The program's own library folder: its "new" lists, and the library shown when the user's folder
  // is missing.
  QString ProgramLibraryPath;
  std::unique_ptr<TVlmMusicLibrary> VlmMusicLibrary;
  // The category entries: "index/name\count", with their axis (null for the three fixed ones).
  QStringList CategoriesList;
  std::vector<TLibraryCategory*> CategoriesAxes;
  bool SearchMode = false;
  QString CurrentGenre;
  TDynArrayOfLibraryTracks CurrentTracks;
  // The selection, in the order of selecting.
  TDynArrayOfLibraryTracks SelectTracks;
  std::unique_ptr<TThreadLoadCoverTracks> ThreadLoadCoverTracks;
  std::vector<TLibraryTrackDrawInfo> CurrentTracksDrawInfo;
  TLibraryTrack* LastActivateHintTrack = nullptr;
  int32_t LastDownloadProgress = 0;
  TLibraryTrack* LastDownloadTrack = nullptr;
  TDownloadTrackThread* LastDownloadThread = nullptr;  // only to recognise its events
  TBassPlayer* BassPlayer = nullptr;
  TNotifyEvent BassPlayerEndPlayingOriginal;
  TLibraryTrack* LastBassTrack = nullptr;

  // ---- Loading and the lists ----
  void InitLibrary();
  void FillCategories();
  void UpdateFavoritesCount();
  void UpdateUserTracksCount();
  void UpdateTracksView();
  void ListBoxCategoriesClick();
  void EditSearchChange();
  void EditSearchEnter();
  void EditSearchExit();
  void ButtonSearchClearClick();
  // The entry's parts: its axis value index (before "/"), display name and count (after "\").
  static int32_t EntryIndex(const QString& Entry);
  static QString EntryName(const QString& Entry);
  static int32_t EntryCount(const QString& Entry);

  // ---- Drawing (the cards and both lists) ----
  void ResetDrawInfo();
  // Draws one card at (X, Y), W wide, and records its rectangles at InfoIndex.
  void DrawTrackItem(QPainter& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t InfoIndex, TLibraryTrack* Track);
  // The card under Point (track list viewport coordinates): the draw-info index (-1), the track and
  // the part.
  void GetTrackAtPos(const QPoint& Point, int32_t& Index, TLibraryTrack*& Track, TTrackPart& Part) const;
  static QString GetCategoryGroupTitle(const TLibraryCategory* Category);
  static QString GetCategoryTitle(const TLibraryCategory* Category);
  // "Длительность: m:ss", the minutes taken modulo 60.
  static QString DurationText(int64_t Milliseconds);
  // The pictures of the cards and marks, drawn by the program once (UI thread).
  static const TMusicLibraryPictures& Pictures();

  // ---- The track list's mouse ----
  void ListBoxTracksMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void ListBoxTracksMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, bool Double = false);
  void ListBoxTracksMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ListBoxTracksMouseLeave();
  bool TrackSelected(const TLibraryTrack* Track) const;

  // ---- Player ----
  void PlayTrack(TLibraryTrack* Track);
  void ClosePlayer();
  void ButtonPlayClick();
  void ButtonStopClick();
  void TimerPlayerTimer();
  void TrackBarPlayerChangePosEnd(int32_t MovingState, int64_t Position);

  // ---- Downloads ----
  bool CreateDownloadFolders();
  void StopLastDownload();
  void StartDownloadTrack(TLibraryTrack* Track, bool Playing);
  void DownloadProgress(TDownloadTrackThread* Sender, int32_t Progress, bool& Stop);
  void DownloadFinal(TDownloadTrackThread* Sender, bool IsStopped);
  // The track's audio file in the library folder; whether it is there.
  QString TrackAudioFile(const TLibraryTrack* Track) const;
  bool TrackInstalled(const TLibraryTrack* Track) const;

  // ---- Adding, the user's own tracks ----
  void ButtonAddClick();
  void ButtonAddUserTracks1Click();
  // The files the user chose join the collection (what the file dialog gives, or a test).
  void AddUserTrackFiles(const QStringList& Files);
  void ButtonDelUserTracksClick();
  void PanelEmptyMyCollectionResize();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;

private:
  void BuildControls();
  void BuildPlayer();
  void DrawCategoryItem(QPainter& P, const QRect& R, int32_t Row);
  int32_t MeasureCategoryItem(int32_t Row) const;
  void DrawTrackRow(QPainter& P, const QRect& R, int32_t Row);
  void RepaintLists();
  void ShowCurrent(const TDynArrayOfLibraryTracks& Tracks);
  void LayOutRight();
  void SelectOnly(TLibraryTrack* Track);
  void ToggleSelected(TLibraryTrack* Track);

  QPoint FMousePos{-1, -1};  // the pointer over the track list's viewport, (-1, -1) outside
  bool FMouseInTracks = false;
};

// The plural form of N: m = N mod 100 from 100 on, else N; from 20 on m mod 10; then 1 gives One,
// 2 to 4 give Few, anything else Many.
QString GetPluralForm(int32_t N, const QString& Many, const QString& One, const QString& Few);

// Refreshes the user's library copy (UpdateLocalMusicLibrary, whose failure is raised to the
// caller), shows the library window over Owner and gives, on OK, the chosen tracks' audio files and
// titles in the order they were selected (tracks whose file is still missing left out). 1 (OK) or 2.
int32_t ShowFormMusicLibrary(QWidget* Owner, const TFormMusicLibraryParams& Params, QStringList& FileNames,
                             QStringList& Titles);
// The library window while ShowFormMusicLibrary shows it, else null.
TFormMusicLibrary* ShownFormMusicLibrary();
