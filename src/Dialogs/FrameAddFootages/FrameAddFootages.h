// The stock-footage library of the "Файлы" page: categories on the left (icons, "new" markers), the
// footage of the chosen one as a grid of preview pictures on the right, a download badge on those
// still on the footage server. A chosen footage shows its still in the window's preview and plays
// there shortly after; footage joins the project by a double click (clips after the last one), by a
// drag onto the timeline (clips where they land, or overlay videos at the drop's time on the
// video-layer lane) or from the question after a badge's download.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "Dialogs/FrameAddFootages/FootageCatalogue.h"
#include "engine/preview/StillPreviewControls.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

class IMediaPanelHost;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TDownloadTemplateThread;
class TFramePlayerFootage;
class TImageEnMView;
class TProgressForm;
class TTimer;

// How far the user went in the library since the window last reported it; only ever raised by the
// library.
enum TFootageStatusType : uint8_t { fstNone, fstNoChange, fstBrowse, fstPreview, fstAddToProject };
// The usage value of a status ("" for fstNone).
QString FootageStatusValue(TFootageStatusType Status);

class TFrameAddFootages : public QWidget {
  Q_OBJECT
public:
  // The thumbnails' size.
  static constexpr int32_t ThumbWidth = 140;
  static constexpr int32_t ThumbHeight = 90;

  // Reads the catalogue of the host's folders (ProgramFolder, UserFolder and UserDataFolder given
  // replace them) and selects the first category without filling the grid.
  TFrameAddFootages(IMediaPanelHost* Host, const QString& ProgramFolder, const QString& UserFolder,
                    const QString& UserDataFolder, QWidget* Parent = nullptr);
  ~TFrameAddFootages() override;

  // ---- Catalogue and grid ----
  // Reads the catalogue of these folders anew (the grid fills at the next click or page visit).
  void LoadCatalogue(const QString& ProgramFolder, const QString& UserFolder, const QString& UserDataFolder);
  void ListCtgFootagesInit();
  // Fills the grid with the chosen category unless it shows already; raises the status to Browse
  // once a category showed before.
  void ListCtgFootagesClick();
  void PanelCtgFootagesCalcWidth();
  void ShowFootageCategory(int32_t Category, bool Clear);
  void ShowAllFootages();
  // The item of a footage file gets its thumbnail made again (its badge goes once the file exists).
  void UpdateFootageThumbnail(const QString& FootageFile);
  // The first item whose footage file is File exactly, -1 when none.
  int32_t IndexOfFootage(const QString& File) const;
  // The footage file of an item ("" when it has no preview picture or is unsafe).
  QString ItemFootageFile(int32_t Index) const;
  // The item's badge area in the grid's viewport (empty when none).
  QRect BadgeArea(int32_t Index) const;
  // Whether every shown thumbnail has been made.
  bool ThumbnailsMade() const;

  // ---- Preview ----
  void ShowFootagePreview(int32_t Index);
  void StartPlayFootage(const QString& AFileName);
  void StopPlayerFootage();
  // The window's footage play button: plays the current footage, fetching it first when missing.
  void PlayFootage();
  void TimerFooragePlayTimer();

  // ---- Download ----
  // Fetches a footage file from the footage server, showing the progress window until the transfer
  // ends; a failure says so with its reason. Without a server set it says that and sends nothing.
  // True when the file exists afterwards.
  bool DownloadFootagesFromSite(const QString& FileName);

  // ---- The grid's mouse ----
  void ImageEnFootagesImageSelect(int32_t Index);
  void ImageEnFootagesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFootagesMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFootagesMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFootagesDblClick();

  TFootageStatusType FootageStatus() const { return FFootageStatus; }
  void SetFootageStatus(TFootageStatusType Value) { FFootageStatus = Value; }
  void RaiseFootageStatus(TFootageStatusType AtLeast);
  const QString& FootageSelectFileName() const { return FFootageSelectFileName; }
  TFramePlayerFootage* FramePlayerFootage() const { return FFramePlayerFootage; }

  TFootageCatalogue Catalogue;
  QWidget* PanelCtgFootages = nullptr;
  QListWidget* ListCtgFootages = nullptr;
  QPushButton* ButtonBack = nullptr;
  QWidget* PanelHintFiles = nullptr;
  QLabel* LabelHintFiles = nullptr;
  TImageEnMView* ImageEnFootages = nullptr;
  QWidget* PanelLoadFiles = nullptr;
  QProgressBar* ProgressBarLoadItems = nullptr;
  TTimer* TimerFooragePlay = nullptr;
  std::function<void()> OnBack;
  // Called with the progress window of a download once it shows, and at each step of its bar
  // (tests press its stop button there).
  std::function<void(TProgressForm* Form, int32_t Percent)> OnDownloadProgress;

  // Press and drag state.
  TPoint OldPosition;
  TPoint FDownMousePos;
  TPoint FPosition;
  bool FNewPos = false;
  int32_t MouseDx = 0;
  int32_t MouseDy = 0;
  int32_t ImageEnFootagesStartIndex = -1;
  int32_t FListCtgFootagesIndexMouse = -1;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void DrawCategory(QPainter& P, const QRect& R, int32_t Row, bool Selected);
  void AppendItems(const std::vector<TFootageItem>& Items);
  void BeginFill(int32_t Count);
  void ThumbnailReady();
  void CentreLoadingBox();
  void ScrollIntoView(int32_t Index);
  void RestoreAllSelection(int32_t Remembered);
  void RestoreCategorySelection(int32_t Remembered);
  void StartDrag(int32_t X, int32_t Y);
  void Drop(const QPoint& Cursor);
  QImage CellPicture(int32_t Index) const;
  void BadgeClick(int32_t Index, const QString& File);

  IMediaPanelHost* FHost = nullptr;
  QString FFootageSelectFileName;
  TFootageStatusType FFootageStatus = fstNone;
  TFramePlayerFootage* FFramePlayerFootage = nullptr;
  QImage FBadge;
  QImage FPlaceholder;
  std::vector<QImage> FBuiltInIcons;
  std::vector<QImage> FPackIcons;
  int32_t FShownTag = 0;  // the category shown last + 1, 0 for none
  int32_t FMade = 0;      // thumbnails made since the last fill
  bool FDragging = false;
};
