// The main window of TessaroMEDIA: one class, one block per area; the code of each area lives in its
// own Main*.cpp file (Main.cpp creation and destruction, MainLayout.cpp the window tree and its
// resize rules, MainSkin.cpp the look).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Units/project/ProjectHost.h"
#include "platform/base/Types.h"

class QLabel;
class QSplitter;
class QStackedWidget;
class QWidget;
class TBitmap32;
class TBitmap32List;
class TBassPlayer;
class THistorySPManager;
class TImageButton;
class TLabel;
class TPlayerVideoLayers;
class TPlayers;
class TPosbar;
class TProjectSplicer;
class TTimeLineEx;
class TTimeLineVideoLayers;
class TTransitionCatalogue;
class TVideoEffectsManager;

class TMainForm : public QMainWindow, public IProjectHost {
  Q_OBJECT
public:
  // Builds the window tree and runs the creation steps (FormCreate). An exception of a step leaves
  // the constructor: the start routine destroys the half-built window and builds a fresh one once.
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the mouse pointer again after it was hidden: while FMouseCursorState < 0 it takes the
  // display count that ShowCursor(true) returns.
  void ShowMouseCursor();
  // The pointer's display count as last returned by ShowCursor.
  int32_t FMouseCursorState = 0;

  // ---- The project host ----
  double GetAspect() override;
  void PlayerVideoLayersSetLevelCount(int32_t Value) override;
  // The window title: the product name, with " - " and Caption when Caption is not empty.
  void SetCaption(const QString& Caption) override;
  QWidget* DialogOwner() override { return this; }
  QString TitleText() override { return QStringLiteral("Tessaro"); }
  bool Down(TProjectOnButton Button) override;
  void SetDown(TProjectOnButton Button, bool Value) override;
  int32_t VideoWidth() override { return FVideoWidth; }
  int32_t VideoHeigth() override { return FVideoHeigth; }
  void SetVideoWidth(int32_t Value) override { FVideoWidth = Value; }
  void SetVideoHeigth(int32_t Value) override { FVideoHeigth = Value; }
  void UpdateStatusBar() override;
  int32_t ActivePageIndex() override;
  void SetActivePageIndex(int32_t Value) override;
  void PageControlChange() override;

  // ---- Creation and destruction ----
  // Test-only: called with the number of each creation step before it runs; a probe that throws
  // makes that step fail.
  static std::function<void(int32_t Step)> CreateStepProbe;
  // The creation steps, in order (called by the constructor).
  void FormCreate();
  // Stops the players, the thumbnail renderer and every thread of the window, then frees the owned
  // objects in reverse order of creation. Safe to call twice.
  void FormDestroy();

  // The preview work bitmaps, 800 x 450.
  std::unique_ptr<TBitmap32> FSource, FDestination, FSource32, FDestination32;
  int32_t _FFrameWidth = 800, _FFrameHeight = 450;
  // The project; its storyboard is TimeLine.
  std::unique_ptr<TProjectSplicer> Editor;
  std::unique_ptr<TPlayers> FFPlayers;
  std::unique_ptr<TTimeLineVideoLayers> fTimeLineVideoLayers;
  std::unique_ptr<TPlayerVideoLayers> fPlayerVideoLayers;
  std::unique_ptr<TBassPlayer> BassPlayer;
  std::unique_ptr<TTransitionCatalogue> TransitionCatalogue;
  std::unique_ptr<TVideoEffectsManager> ManagerEffects;
  std::unique_ptr<THistorySPManager> HistoryManager;
  // Guards the overlay layers between this thread and the overlay-video players.
  std::recursive_mutex CS_UpdateLayer;
  // Guards the effect-preset thumbnail updater.
  std::recursive_mutex CS_CurPrewUpdater;
  // Guards the layer-visibility worker's data.
  std::recursive_mutex PLXUpdateCS_;
  // Guards the loading of layer templates.
  std::recursive_mutex LockTemplate;
  // The per-user data folder (no trailing delimiter) and the program's work folder (with one).
  QString AppDataPath, ProgramTemp;
  // The private template folder of this window (below the process's temporary folder).
  QString TemplatesTempFolder;
  std::atomic<bool> FUpdatePosition{false};
  std::atomic<bool> FSource32Update{false};
  bool FStart = true;
  bool FLockResizeTimeLine = true;
  bool FLoadItem = false;
  bool Opens = false;
  int32_t FConstraintsMinWidth = 900;
  int32_t FConstraintsMinHeight = 740;
  int32_t fSectionButtonsHeight = 75;
  int32_t FPanelPlayerMinWidth = 300;
  TPoint FLeftTopOld;
  int32_t FOldFormWidth = 0, FOldFormHeight = 0;
  // The timeline skin: the pictures the lanes draw, owned by the window.
  std::unique_ptr<TBitmap32List> TimeLineBitmapList;

  // ---- The window tree ----
  QWidget* PanelMainTop = nullptr;
  QWidget* PanelMainMenu = nullptr;
  QLabel* ImageProgramName = nullptr;
  QWidget* PanelForm = nullptr;
  QSplitter* SplitterTimeLine = nullptr;
  QWidget* PanelMain = nullptr;
  QSplitter* SplitterPlayer = nullptr;
  QWidget* PanelWork = nullptr;
  QWidget* PanelTools4216 = nullptr;
  QWidget* PanelToolsButton = nullptr;
  QWidget* PanelTools = nullptr;
  QWidget* PanelTools_ = nullptr;
  QWidget* PanelNotch = nullptr;
  TImageButton* ButtonImportFiles = nullptr;
  TImageButton* ButtonTitles = nullptr;
  TImageButton* ButtonLayers = nullptr;
  TImageButton* ButtonTransitions = nullptr;
  TImageButton* ButtonEffects = nullptr;
  QLabel* ImageViewImportFiles = nullptr;
  QLabel* ImageViewTitles = nullptr;
  QLabel* ImageViewLayers = nullptr;
  QLabel* ImageViewTransitions = nullptr;
  QLabel* ImageViewEffects = nullptr;
  QWidget* PanelConteiner = nullptr;
  QStackedWidget* PageControl = nullptr;
  std::array<QWidget*, 7> Pages{};
  QWidget* PanelPlayer = nullptr;
  QWidget* PanelPLX = nullptr;
  QLabel* ImageLogo = nullptr;
  QWidget* PanelWaitPlay = nullptr;
  QWidget* sPanelStart = nullptr;
  QWidget* PanelPlayerControls = nullptr;
  TImageButton* ButtonBackStep = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonNextStep = nullptr;
  TPosbar* ProgressBar = nullptr;
  TLabel* LabelTime = nullptr;
  TImageButton* ButtonMute = nullptr;
  TImageButton* ButtonFrameSave = nullptr;
  TImageButton* ButtonPlayFullScreen = nullptr;
  QWidget* ButtonPrjRatio = nullptr;
  QWidget* PanelTimeLine = nullptr;
  QWidget* PanelTimeLineTools = nullptr;
  TImageButton* ButtonModeStoryBoard = nullptr;
  TImageButton* ButtonModeTimeLine = nullptr;
  TImageButton* SpeedButtonUndo = nullptr;
  TImageButton* SpeedButtonRedo = nullptr;
  TImageButton* ButtonZoomOut = nullptr;
  TImageButton* ButtonZoomIn = nullptr;
  TPosbar* PosbarZoom = nullptr;
  TTimeLineEx* TimeLine = nullptr;
  QWidget* PanelStatusBar = nullptr;
  TLabel* LabelPrjDuration = nullptr;
  TLabel* LabelPrjClipCount = nullptr;
  TLabel* LabelFPS = nullptr;
  QWidget* ImageShapeStatusBar1 = nullptr;
  QWidget* ImageShapeStatusBar2 = nullptr;

  // ---- Layout ----
  // The window's resize rules (also run when it is maximised or restored).
  void FormResize();
  // Whether PanelWork may take the width NewSize / PanelTimeLine the height NewSize.
  void SplitterPlayerCanResize(int32_t& NewSize, bool& Accept);
  void SplitterTimeLineCanResize(int32_t& NewSize, bool& Accept);
  // Shares the tools panel between the visible page buttons and places their icons.
  void PanelToolsResize();
  void PanelPLXResize() override;
  // Step 48 of the creation: the minimum size and the shrinking of the tool buttons on a work area
  // lower than 740 pixels of height H.
  void FitToWorkArea(int32_t H);
  // Shows the page button of ActiveButtonIndex as active (0 .. 4; other indexes change nothing).
  void PanelToolsRefrButtons(int32_t ActiveButtonIndex);
  // Enables the player controls when Value is set and the project has clips.
  void EnablePlayerConrtols(bool Value);
  // The texts written to the log by step 9 for the given monitor rectangles.
  static QStringList MonitorLogLines(const QList<QRect>& Monitors);
  // Whether the "new" icon of the overlay-video lane shows for this version and start count.
  static bool VideoLayersNewIconVisible(const QString& Version, int32_t RunsCount);

  // ---- Look ----
  // Gives every picture-drawn control of the window its pictures, drawn from the program's art.
  void LoadSkin();

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateLayout();
  QWidget* CreatePage(int32_t Index);
  void OnSplitterPlayerMoved();
  void OnSplitterTimeLineMoved();
  void RunCreateStep(int32_t Step, const std::function<void()>& Body);

  int32_t FVideoWidth = 0, FVideoHeigth = 0;
  std::array<bool, 4> FProjectButtonsDown{true, true, true, true};
  bool FDestroyed = false;
  int32_t FPanelWorkWidth = 0;
  int32_t FPanelTimeLineHeight = 0;
};

// The main window while it exists (set by its constructor, cleared by its destructor); null in
// processes without one.
extern TMainForm* MainForm;
// Whether the main window's creation reached its checkpoint.
extern bool MainWindowCreated;
