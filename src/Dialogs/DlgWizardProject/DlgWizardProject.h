// The slideshow wizard ("Создание нового проекта"): in five steps the user gathers photos and
// videos (trimmed, timed, turned, cropped, muted, ordered), titles, music, a transition style and an
// effect; "ГОТОВО" closes the window with 1, and its caller then has GenerateProject build the whole
// project into the main window's project and timeline. The titles, music and effect steps are laid
// out but not there yet: their controls are greyed, "Далее" and "Пропустить" pass them, and the
// project is built without titles, music and effect.
//
// The window reaches the main window only through IWizardProjectHost; the project and its timeline
// are handed to it directly. Its parts, one source each: the window and its steps
// (DlgWizardProject.cpp), the files page and its tools (DlgWizardProjectFiles.cpp), the transition
// styles (DlgWizardProjectTransitions.cpp) and the generation (DlgWizardProjectGenerate.cpp).
// Everything runs on the user-interface thread.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/wizards/WizardFileItems.h"
#include "platform/base/MainThread.h"
#include "platform/base/Types.h"

class QFileDialog;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPainter;
class QPushButton;
class QStackedWidget;
class TBitmap32;
class TFormProgressEvent;
class TImageButton;
class TImageEnMView;
class TProjectSplicer;
class TTimeLineEx;
class TTimer;
class TTrackList;
class TVideoEffectsManager;
class TVideoItem;
class TVideoItemTitles;
class TsVxDecimalSpinEdit;

// What the wizard asks of the main window.
class IWizardProjectHost {
public:
  virtual ~IWizardProjectHost() = default;

  // The main window's file-open dialog, which the files page borrows.
  virtual QFileDialog* OpenDialogFiles() = 0;
  // The project's frame ratio (width : height).
  virtual TPoint GetEditorRatio() = 0;
  // The usage record of the project the main window holds: its kind (1 new, 2 opened, 3 built by
  // this wizard) and whether it was saved or exported; SendProjectUsageEvent closes it.
  virtual int32_t TrkTpPrj() const = 0;
  virtual void SetTrkTpPrj(int32_t Value) = 0;
  virtual bool TrkPrjSave() const = 0;
  virtual void SetTrkPrjSave(bool Value) = 0;
  virtual bool TrkVideoCreate() const = 0;
  virtual void SetTrkVideoCreate(bool Value) = 0;
  virtual void SendProjectUsageEvent() = 0;

  // ---- What the generation does in the main window ----
  // The start panel shows; NewProjectForWizard then starts an empty 16:9 project (the save question
  // first), leaving the usage kind as it is.
  virtual bool StartPanelVisible() = 0;
  virtual void NewProjectForWizard() = 0;
  // The automatic frame size (used while the project has no ratio of its own), then the
  // storyboard's shape from it.
  virtual void SetAutoVideoSize(int32_t Width, int32_t Height) = 0;
  // Gives the project the ratio Ratio as its own, as the ratio menu does, without an undo step.
  virtual void FixProjectRatio(TPoint Ratio) = 0;
  // The overlay update held and given back.
  virtual void PreparePLXUpdate() = 0;
  virtual void PLXUpdated() = 0;
  // Fits the transition of clip Index to it and its neighbours.
  virtual void CorrectEffectDuration(int32_t Index) = 0;
  // Binds the timeline's clip selection events to the main window's handlers again.
  virtual void BindTimeLineSelectEvents() = 0;
  // Forgets the overlay interval, so that the visible overlays are worked out anew.
  virtual void ResetOverlayTimes() = 0;
  // The effects page follows the selection.
  virtual void SelectTimeLineFrame() = 0;
  // The overlay canvas laid out again, with the preview's seeks held meanwhile.
  virtual void PlxProjectViewRealign() = 0;
  // The selected clip into the preview, which then follows the position. The players open it away
  // from the window's thread, which keeps answering meanwhile.
  virtual void LoadVideo() = 0;
  // The clips' time offsets, the status bar, the position bar, the music envelopes and the tool
  // buttons brought up to date.
  virtual void RefreshAfterGeneration() = 0;
  // The music logic's envelopes from the timeline's tracks.
  virtual void FillVolumeMapAll() = 0;
  // The media panel's lists refreshed, its page "Мои файлы" shown.
  virtual void UpdateMediaPanel() = 0;
};

class TFormWizardProject : public QDialog {
  Q_OBJECT
public:
  // Host, Editor and TimeLine stay the caller's; the window lives for one use.
  TFormWizardProject(IWizardProjectHost* Host, TProjectSplicer* Editor, TTimeLineEx* TimeLine,
                     QWidget* Owner = nullptr);
  ~TFormWizardProject() override;

  // The steps.
  enum TStep : int32_t { stFiles = 0, stTitles = 1, stMusic = 2, stTransitions = 3, stEffects = 4 };
  int32_t ActivePageIndex() const;
  // The tool-tip time of the window's controls, ms (-1: Qt's own); FOldHintHidePause outside step 3.
  int32_t HintHidePause() const { return FHintHidePause; }

  // ---- The window and its steps ----
  void UpdateComponents();
  void ButtonNextClick();
  void ButtonBackClick();
  void TimerUpdateComponentsTimer();
  void PanelTransitions_Resize();
  // Closing: cancel (2) sends the usage report and marks the main window's project new.
  void done(int Result) override;
  void reject() override { done(2); }

  // ---- The files page ----
  // Sender: BrowserFiles replaces the selected file, anything else adds.
  void ButtonAddPhotos1Click(QObject* Sender);
  void ButtonAddPhotos2Click();
  // Fills a record for each of Files (whole paths): a new one at the end, or the selected one when
  // Replace; from 5 files on a progress window shows, whose Cancel ends the adding after the file it
  // is at. Then the page is refreshed.
  void AddFiles(const QStringList& Files, bool Replace);
  void BrowserFilesDblClick();
  void BrowserFilesClick(int32_t X, int32_t Y);
  void BrowserFilesMouseMove(int32_t X, int32_t Y);
  void BrowserFilesMouseDown(bool RightButton, int32_t X, int32_t Y);
  void BrowserFilesImageDraw2(int32_t Index, const TRect& R, QPainter& Canvas);
  void BrowserFilesImageSelect();
  void TimerClickForTimePanelTimer();
  void UpdateProjectDuration();
  void CheckBrowserTimePanels();
  // The thumbnail whose time panel holds the point (viewport coordinates), -1 for none.
  int32_t HitTestTimePanel(int32_t X, int32_t Y) const;
  void OnClickForTimePanel(int32_t Index);

  // ---- The file tools ----
  void UpdateCropButtonPos();
  void ButtonRotateClick();
  void ButtonCropClick();
  void ButtonMuteClick();
  void ButtonCropMouseDown(TImageButton* Sender);
  void ButtonMoveImage1Click();
  void ButtonMoveImage2Click();
  void UpdateMoveButtons();
  void ButtonRandomClick();
  void ButtonDelPhotosClick();
  void ButtonClearPhotosClick();

  // ---- The transition styles ----
  void ButtonTransitionClick(TImageButton* Sender);
  // The eight state pictures of Source become Target's.
  static void CopyButtonPictures(const TImageButton& Source, TImageButton& Target);

  // ---- Generation ----
  // Builds the project into the main window under a progress window owned by ParentForm.
  void GenerateProject(QWidget* ParentForm);
  void OnGenerateEvent(TFormProgressEvent* Sender);
  void LoadTransitionSet();
  int32_t GetNextTransition();
  void ApplyTransitions();
  // A title clip of the template with the title's edited document, printed at Size.
  std::unique_ptr<TVideoItemTitles> CreateTitleClip(const QString& TemplateFile, const QString& LayersData,
                                                    TPoint Size);
  // A record as a clip of the project (null for a file that does not read, or a video without a
  // picture or of no length) and the clip's length, made with Effects. Any thread.
  struct TConvertedFile {
    std::unique_ptr<TVideoItem> Clip;
    int64_t Length = 0;
  };
  static TConvertedFile ConvertFile(const TWizardFileItem& Item, TVideoEffectsManager& Effects);
  // The files of the last generation that no longer read, in the files page's order.
  const QStringList& SkippedFiles() const { return FSkippedFiles; }

  // A title's length in ms from its time box (seconds), rounded.
  static int64_t TitleDurationMs(double Seconds);
  // The transition indexes of a set file, in file order: lines that, trimmed, read as an integer
  // from 0 to below Count; every other line, and a missing or unreadable file, gives none.
  static std::vector<int32_t> ReadTransitionSet(const QString& FileName, int32_t Count);
  // The folder of the transition sets: "Transitions/" beside the program.
  static QString TransitionSetsFolder();

  // ---- State ----
  int32_t FTransitionIndex = 0;
  std::vector<int32_t> ArrTransition;
  bool FClose = false;
  int32_t FOldHintHidePause = -1;
  bool FCropFlag = false;
  TWizardFileItems FileItems;
  std::vector<TRect> BrowserTimePanels;
  std::vector<TRect> BrowserPhotosRects;
  std::unique_ptr<TBitmap32> FirstBMP, SecondBMP;
  QString FirstFileName, SecondFileName;
  QString FirstTemplateFile, SecondTemplateFile;
  QString TempPath1, TempPath2;
  QString BgnTitleLayersData, EndTitleLayersData;
  QString BgnTitleEffectData, EndTitleEffectData;
  int32_t TitleWidth = 1920, TitleHeight = 1080;
  std::unique_ptr<TTrackList> TempTrackList;
  double FFrameDuration = 40;
  std::unique_ptr<TVideoEffectsManager> ManagerEffects;
  QString FNameNoEffects;
  int32_t FPeviewClipIndex = 0;
  TPoint FRatio{16, 9};
  // The two working folders of the title step, below the private temporary folder (not made yet).
  QString FSlideTemplatesFolder1, FSlideTemplatesFolder2;
  // Draws the random transitions and the shuffle; tests seed it.
  std::mt19937 Random{std::random_device{}()};
  // Test seam: runs on this thread before each file of the generation is taken into the project (may
  // throw).
  std::function<void(int32_t Index)> BeforeFileConversion;

  // The size of the frame every thumbnail is drawn on (ImageThumb's picture).
  static int32_t ThumbFrameWidth;
  static int32_t ThumbFrameHeight;

  // ---- Controls ----
  QStackedWidget* PageControl = nullptr;
  QWidget *PageFiles = nullptr, *PageTitles = nullptr, *PageMusic = nullptr, *PageTransitions = nullptr,
          *PageEffects = nullptr;
  QWidget* PanelTop = nullptr;
  QLabel* ImagePage = nullptr;
  QLabel* LabelPage = nullptr;
  QLabel* LabelProjectDuration = nullptr;
  QPushButton* ButtonSkip = nullptr;
  QWidget* PanelClient = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton *ButtonClose = nullptr, *ButtonBack = nullptr, *ButtonNext = nullptr, *ButtonFinish = nullptr;
  TTimer* TimerUpdateComponents = nullptr;

  // Files page.
  QWidget* PanelPageFiles = nullptr;
  TImageEnMView* BrowserFiles = nullptr;
  QLabel* LabelEmptyPhotos = nullptr;
  TImageButton *ButtonRotate = nullptr, *ButtonCrop = nullptr, *ButtonMute = nullptr;
  QImage ImageTimePanel1, ImageTimePanel2, ImageTimePanel3;
  QImage ImageThumb;
  QPushButton *ButtonAddPhotos1 = nullptr, *ButtonAddPhotos2 = nullptr;
  QPushButton *ButtonRandom = nullptr, *ButtonMoveImage1 = nullptr, *ButtonMoveImage2 = nullptr,
              *ButtonDelPhotos = nullptr, *ButtonClearPhotos = nullptr;
  QMenu* PopupBrowserPhotos = nullptr;
  QAction *ItemAddPhotos1 = nullptr, *ItemAddPhotos2 = nullptr, *ItemDelPhotos = nullptr, *ItemClearPhotos = nullptr;
  TTimer* TimerClickForTimePanel = nullptr;

  // Titles step (not there yet: greyed).
  QWidget* PanelTitles = nullptr;
  QLabel *FirstSlideShow = nullptr, *SecondSlideShow = nullptr;
  TImageButton *ButtonAddTitleBgn = nullptr, *ButtonAddTitleEnd = nullptr;
  TImageButton *ButtonEditTitleBgn = nullptr, *ButtonEditTitleEnd = nullptr;
  TImageButton *ButtonDelTitleBgn = nullptr, *ButtonDelTitleEnd = nullptr;
  TsVxDecimalSpinEdit *EditTitleBgnDur = nullptr, *EditTitleEndDur = nullptr;

  // Music step (not there yet: greyed).
  QWidget* PanelClientMusic = nullptr;
  QWidget* PanelBoxMusic = nullptr;
  QPushButton *ButtonMusicLibrary = nullptr, *ButtonAddMusicFromFile = nullptr;
  QListWidget* ListBoxMusic = nullptr;
  QPushButton *ButtonMusicFaders = nullptr, *ButtonDeleteMusic = nullptr, *ButtonClearMusic = nullptr,
              *ButtonGoTop = nullptr, *ButtonGoBottom = nullptr;
  QLabel *LabelMusicTime1 = nullptr, *LabelMusicTime2 = nullptr;

  // Transitions step.
  QWidget* PanelTransitions = nullptr;
  QWidget* PanelTransitions_ = nullptr;
  TImageButton *ButtonNoTransition = nullptr, *ButtonRndTransition = nullptr, *ButtonSimpleTransition = nullptr,
               *ButtonDissolvingTransition = nullptr, *ButtonArtTransition = nullptr;

  // Effects step (not there yet: greyed).
  QWidget* PanelPageEffects = nullptr;
  TImageEnMView* BrowserEffects = nullptr;
  QPushButton* BtnCategoryList = nullptr;
  QWidget* PanelPlayer = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CreateFrame();
  // A step's content panel, in the client area under the others.
  QWidget* NewStepPanel(const char* Name);
  void CreateFilesPage();
  void CreateTitlesPage();
  void CreateMusicPage();
  void CreateTransitionsPage();
  void CreateEffectsPage();
  void SetHintHidePause(int32_t Value) { FHintHidePause = Value; }
  // The step pictures and titles.
  void ShowStep(int32_t Step);
  // A thumbnail of the files page: Picture (may be empty) centred on the frame picture Frame, on a
  // ThumbWidth square. Any thread.
  static std::unique_ptr<TBitmap32> ComposeThumbnail(const QImage& Frame, const TBitmap32& Picture);
  // The picture of a record for its thumbnail, fitted into the frame; empty when it does not read.
  // A video's record takes its length (and with ReadRotation its turn) from the file. Any thread.
  static std::unique_ptr<TBitmap32> RecordPicture(TWizardFileItem& Item, bool ReadRotation);
  // A record of the files page and its thumbnail, as its file fills them.
  struct TRecordRead {
    TWizardFileItem Item;
    std::unique_ptr<TBitmap32> Thumb;
  };
  // The record FileName makes of Old (a default one when adding): the same file keeps what the
  // file does not give anew, a picture shows 7 s unless it replaced itself.
  static TWizardFileItem PrepareRecord(const TWizardFileItem& Old, const QString& FileName, bool AddMode);
  // Reads Item's file into it and makes its thumbnail on Frame: a worker's part. Any thread.
  static TRecordRead ReadRecord(TWizardFileItem Item, const QImage& Frame);
  // Jobs run on a few threads of their own and their results taken back in order on the window's
  // thread (the main thread): Take(j) runs its events (Flags say which) until job j's result is
  // there. A stop lets the jobs not begun yet end at once (they give no result); the end of the work
  // waits for the jobs under way. The results pass under a lock of ours and each finished job wakes
  // the waiting thread with a posted call, two hand-offs every sanitizer sees.
  template <class T>
  class TWorkInTurn {
  public:
    using TJob = std::function<T()>;
    TWorkInTurn(std::vector<TJob> Jobs, int32_t Threads)
        : FJobs(std::move(Jobs)), FResults(FJobs.size()), FErrors(FJobs.size()), FDone(FJobs.size(), false) {
      const size_t Count = std::min(size_t(std::max(Threads, 1)), FJobs.size());
      for (size_t k = 0; k < Count; ++k) FThreads.emplace_back([this] { Run(); });
    }
    ~TWorkInTurn() { Finish(); }
    TWorkInTurn(const TWorkInTurn&) = delete;
    TWorkInTurn& operator=(const TWorkInTurn&) = delete;
    void Stop() { FStopped = true; }
    // Stops and waits for the jobs under way.
    void Finish() {
      Stop();
      for (std::thread& Thread : FThreads)
        if (Thread.joinable()) Thread.join();
    }
    T Take(size_t Job, QEventLoop::ProcessEventsFlags Flags = QEventLoop::AllEvents) {
      for (;;) {
        {
          std::lock_guard Lock(FLock);
          if (FDone[Job]) {
            if (FErrors[Job]) std::rethrow_exception(FErrors[Job]);
            return std::move(FResults[Job]);
          }
        }
        // A finished job posts a wake-up, which ends this wait; one posted before it is still there.
        QCoreApplication::processEvents(Flags | QEventLoop::WaitForMoreEvents);
      }
    }

  private:
    void Run() {
      for (;;) {
        const size_t Job = FNext++;
        if (Job >= FJobs.size()) return;
        T Result{};
        std::exception_ptr Error;
        if (!FStopped) {
          try {
            Result = FJobs[Job]();
          } catch (...) {
            Error = std::current_exception();
          }
        }
        {
          std::lock_guard Lock(FLock);
          FResults[Job] = std::move(Result);
          FErrors[Job] = Error;
          FDone[Job] = true;
        }
        PostToMainThread([] {});
      }
    }

    std::vector<TJob> FJobs;
    std::mutex FLock;  // guards FResults, FErrors and FDone
    std::vector<T> FResults;
    std::vector<std::exception_ptr> FErrors;
    std::vector<bool> FDone;
    std::atomic<size_t> FNext{0};
    std::atomic<bool> FStopped{false};
    std::vector<std::thread> FThreads;  // last: they start once everything above is there
  };
  // A push button of the window in the look: its caption (Windows line breaks on two lines), an
  // icon of the art and a tool tip.
  static QPushButton* NewWizardButton(QWidget* Parent, const char* Name, const QString& Text,
                                      const QString& Icon = QString(), const QString& Hint = QString());
  // Runs a borrowed file dialog parented to the window; the chosen files.
  QStringList RunFileDialog(bool Multiple);
  void SelectedIndexes(std::vector<int32_t>& Out) const;
  void UpdateBrowserScrollBar();
  void LockWindowUpdate(bool Lock);
  // The usage report of the project the main window held before.
  void SendUsageReport();
  // Shows the files that did not read at generation.
  void ReportSkippedFiles();

  IWizardProjectHost* FHost;
  TProjectSplicer* FEditor;
  TTimeLineEx* FTimeLine;
  int32_t FHintHidePause = -1;
  int32_t FUpdateLock = 0;
  QStringList FSkippedFiles;
  bool FGenerating = false;
  // Where the last press on the files page was (viewport coordinates).
  QPoint FLastMouse;
  // A trim or display-time window is open.
  bool FTrimOpen = false;
};
