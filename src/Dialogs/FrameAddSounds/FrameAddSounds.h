// The sound-effects library of the "Файлы" page: the categories on the left (icons, "new" markers),
// the sounds of the chosen one as a grid of waveform cells with their names on the right. A sound is
// heard through the window's sound strip (the play area of a cell, the strip's buttons and bar) and
// joins the project by a double click (a voice track after the last one) or by a drag onto the
// timeline (a music track on the music lane, else a voice track, at the drop's time).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "Dialogs/FrameAddSounds/SoundCatalogue.h"
#include "engine/audio/SoundPreview.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

class IMediaPanelHost;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TImageEnMView;
class TTimer;

class TFrameAddSounds : public QWidget {
  Q_OBJECT
public:
  // Reads the catalogue of SoundsFolder (the user's "NewSounds/" of UserFolder with it) and fills
  // the first category.
  TFrameAddSounds(IMediaPanelHost* Host, const QString& SoundsFolder, const QString& UserFolder,
                  QWidget* Parent = nullptr);
  ~TFrameAddSounds() override;

  // The window's sound strip, which the library drives while its page shows.
  void BindPreviewControls(const TSoundPreviewControls& Controls);

  // The page shows: the chosen category's sounds, the strip naming the loaded sound or asking for one.
  void PageShown();

  // ---- Categories ----
  // Fills the grid with the chosen category unless it shows already.
  void ListCtgSoundsClick();
  // The category column's width: the widest name (with its "new" marker) and the margins, at least 155.
  void PanelCtgSoundsCalcWidth();

  // ---- Preview ----
  void ButtonSoundPlayClick();
  void ButtonBackSoundStepClick();
  void ButtonNextSoundStepClick();
  void ProgressBarSoundChangePosBegin();
  void ProgressBarSoundChangePosMoving();
  void ProgressBarSoundChangePosEnd();
  // The strip follows the player; off the page the timer stops itself.
  void TimerSoundProgressTimer();

  // ---- The grid ----
  void ImageEnSoundsImageSelect(int32_t Index);
  // A click on the hovered cell's play area plays or pauses its sound.
  void ImageEnSoundsClick();
  // The selected sound becomes a voice track after the last one.
  void ImageEnSoundsDblClick();
  void ImageEnSoundsMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnSoundsMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnSoundsMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnSoundsMouseLeave();
  // A key with Shift or Ctrl while sounds are chosen, or any key while several are, clears the
  // hovered cell and pauses the preview.
  void ImageEnSoundsKeyDown(Qt::KeyboardModifiers Modifiers);
  void ImageEnSoundsImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas);
  void ButtonCloseHintSoundsClick();
  // The loading box stays centred in the grid.
  void CentreLoadingBox();

  // The file of a cell ("" when missing or unsafe), its display name, and its play area in the
  // grid's viewport.
  QString ItemFile(int32_t Index) const;
  QString ItemName(int32_t Index) const;
  QRect PlayArea(int32_t Index) const;
  // The cell under the mouse (-1 none), and whether the mouse is on its play area.
  int32_t ImageEnSoundsMouseIndex() const { return FImageEnSoundsMouseIndex; }
  bool SoundPlayerBtnEnter() const { return FSoundPlayerBtnEnter; }

  TSoundCatalogue Catalogue;
  QWidget* PanelCtgSounds = nullptr;
  QListWidget* ListCtgSounds = nullptr;
  QWidget* PanelHintSounds = nullptr;
  QLabel* LabelHintSounds = nullptr;
  QToolButton* ButtonCloseHintSounds = nullptr;
  // The hint bar a host panel shows in place of the one above (hidden until then).
  QWidget* PanelHintFiles = nullptr;
  QLabel* LabelHintFiles = nullptr;
  TImageEnMView* ImageEnSounds = nullptr;
  TTimer* TimerSoundProgress = nullptr;
  QPushButton* ButtonBack = nullptr;
  QWidget* PanelLoadSoundFiles = nullptr;
  QProgressBar* ProgressBarLoadSounds = nullptr;
  // The back button's click (the panel's last page).
  std::function<void()> OnBack;
  std::vector<QImage> Bitmap32ListCtgSounds;
  TSoundPreview FSoundPreview;

  // Press and drag state.
  TPoint OldPosition;
  TPoint FDownMousePos;
  TPoint FPosition;
  bool FNewPos = false;
  int32_t MouseDx = 0;
  int32_t MouseDy = 0;
  int32_t ImageEnSoundsStartIndex = -1;
  int32_t FListCtgSoundsIndexMouse = -1;
  int32_t FDragSoundIndex = -2;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void LoadIcons();
  void FillGrid(int32_t Row);
  void DrawCategory(QPainter& P, const QRect& R, int32_t Row, bool Selected);
  void CategoryMouseMove(int32_t X, int32_t Y);
  void DragMove(int32_t X, int32_t Y);
  void DragDrop(int32_t X, int32_t Y);
  // The cell's picture: the waveform, the name and the "new" marker, at (Left, Top).
  void DrawCell(QPainter& P, int32_t Index, int32_t Left, int32_t Top, bool Hover);
  QImage CellPicture(int32_t Index);
  // The taken sounds of a drop: the selected ones in selection order whose files exist, with their
  // names and usage values.
  void TakenSounds(QStringList& Files, QStringList& Names, QStringList& Usage) const;
  bool PreviewPlaying() const;
  void PausePreview();

  IMediaPanelHost* FHost = nullptr;
  int32_t FShownRow = -1;
  int32_t FImageEnSoundsMouseIndex = -1;
  bool FSoundPlayerBtnEnter = false;
  QImage FWave;
  QImage FPlay;
  QImage FPause;
};
