// The program settings: the window's place, the default folders, the editing options and the
// hardware-encoder choices, read from the "Settings" key once while the window is made and written
// back when it closes, when options are applied and when the window state changes; and the program
// options dialog with its apply.
#include <QAction>
#include <QCheckBox>
#include <QSlider>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <algorithm>

#include "Dialogs/DlgProgramOptions/DlgProgramOptions.h"
#include "services/tracking/TrackingSDK.h"
#include <QScopeGuard>

#include "Main.h"
#include "engine/media/HardwareProbe.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"

namespace {

// LoadSettings, SaveSettings and ReadOneTimePanels all open this one key, so a value name written
// by one must be spelled the same where another reads it. LoadSettings fills ProgramOptions and
// the FSettings fields; ApplySettingsWindowState and ApplySettingsPanelSizes later use those
// fields for what could not be applied while the window was being made.
const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");

// One value read on its own: a value that cannot be read leaves what Body had not set yet as it was
// and is logged; the values after it are read all the same.
template <class TBody>
void ReadSetting(const QString& Name, TBody&& Body) {
  // Body has to assign its target as its last step, after the read that may throw. Callers put the
  // default in the target before the call, so a throw leaves that default standing. Exceptions not
  // derived from std::exception pass through.
  try {
    Body();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("LoadSettings: \"") + Name + QStringLiteral("\" kept its default (") +
                             ExceptionMessage(E) + QLatin1Char(')'));
  }
}

// A stored folder: a path cleaned and with its trailing "/"; "" for one that names a file.
QString CleanFolder(const QString& Path) {
  // Blank input gives "", which callers take as "no usable value". The folder need not exist: a
  // path that is absent from the disk passes, and only one that names an existing file is refused.
  if (Path.trimmed().isEmpty()) return QString();
  const QString Clean = QDir::cleanPath(QDir::fromNativeSeparators(Path.trimmed()));
  if (QFileInfo(Clean).isFile()) return QString();
  return IncludeTrailingPathDelimiter(Clean);
}

// The work area and the whole rectangle of the window's screen (the primary one before it has one).
QScreen* WindowScreen(const QWidget* W) {
  // The result is still null when there is no screen at all, so callers test it; LoadSettings then
  // assumes an area of 1920 by 1080.
  QScreen* S = W->screen();
  return S ? S : QGuiApplication::primaryScreen();
}

}  // namespace

// Works on its arguments alone and touches no window, so a place can be computed before anything
// is shown. State is 0 for normal, 1 for minimised and 2 for maximised, the same numbers
// SaveSettings writes and ApplySettingsWindowState switches on.
TMainForm::TWindowPlacement TMainForm::SettingsPlacement(bool Stored, int32_t Left, int32_t Top, int32_t Width,
                                                         int32_t Height, int32_t State, QSize Screen, QRect WorkArea,
                                                         QSize Minimum) {
  TWindowPlacement P;
  // A stored size of nothing, or a state the window does not have, is not a place to restore.
  if (Stored && (Width <= 0 || Height <= 0 || State < 0 || State > 2)) Stored = false;
  // The default place is the least size, centred in the work area and to be maximised. With a work
  // area of 1920 by 1040 at the origin and a minimum of 1280 by 720, the window gets left 320 and
  // top 160. Stored = false tells the callers to put off applying it.
  if (!Stored) {
    const int32_t W = Minimum.width(), H = Minimum.height();
    const int32_t T = std::max(WorkArea.top(), (WorkArea.height() - H) / 2);
    const int32_t L = std::max(WorkArea.left(), (WorkArea.width() - W) / 2);
    P.Rect = QRect(L, T, W, H);
    P.State = 2;
    P.Stored = false;
    return P;
  }
  // The lower bound is itself capped by the screen, since std::clamp needs its low bound not to
  // exceed the high one. On a screen 1366 wide with a minimum of 1400, both bounds are 1366 and so
  // is the width.
  const int32_t W = std::clamp(Width, std::min(Minimum.width(), Screen.width()), std::max(1, Screen.width()));
  const int32_t H = std::clamp(Height, std::min(Minimum.height(), Screen.height()), std::max(1, Screen.height()));
  // Moves one axis so that the window's extent fits in Total. With a size of 1280 on 1920,
  // position 100 stays, -50 becomes 0, and 1000 would end at 2280, so it becomes 640. Size has
  // already been clamped to Total, which keeps the last result from going negative.
  auto Place = [](int32_t Pos, int32_t Size, int32_t Total) {
    // The sum is made in 64 bits because a damaged stored position near the 32-bit limit would
    // overflow otherwise.
    if (Pos > 0 && int64_t(Pos) + Size <= Total) return Pos;
    return Pos < 1 ? 0 : Total - Size;
  };
  P.Rect = QRect(Place(Left, W, Screen.width()), Place(Top, H, Screen.height()), W, H);
  P.State = State;
  P.Stored = true;
  return P;
}

// Each setting gets its default before its stored value is tried, so a missing key, a missing
// value and a damaged value all end in a usable state. The order matters where one default is
// built from an earlier result, as with the speech folder.
void TMainForm::LoadSettings() {
  TProgramOptions& O = ProgramOptions;
  O.FormHintHistory = O.FormHintStretchInFrame = O.FormHintPanZoomType = O.FormHintPanZoomRegion = true;
  O.FormHintTextSpeech = O.FormHintPanZoomPhoto = O.FormHintPanZoomVideo = O.FormHintVideoLayers = true;
  O.FormOptionsBlurImageNewVisMode = 0;
  O.HintPanZoomPhotoCnt = O.HintPanZoomVideoCnt = 0;

  TRegistry Reg;
  try {
    // Failing to open the key is logged and not fatal: Open then stays false, Has answers false
    // for every name, and the defaults below are used throughout.
    Reg.OpenKey(SettingsKey, true);
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("LoadSettings: ") + ExceptionMessage(E));
  }
  const bool Open = Reg.HasCurrentKey();
  auto Has = [&](const QString& Name) { return Open && Reg.ValueExists(Name); };

  // The window's place.
  ReadSetting(QStringLiteral("EditPosition"), [&] {
    QScreen* Screen = WindowScreen(this);
    const QRect Whole = Screen ? Screen->geometry() : QRect(0, 0, 1920, 1080);
    const QRect Work = Screen ? Screen->availableGeometry() : Whole;
    const QSize Minimum(std::max(minimumWidth(), 1), std::max(minimumHeight(), 1));
    bool Stored = true;
    // The five slots follow the order of Names and of the arguments handed to SettingsPlacement
    // below; reordering one list means reordering the others.
    int32_t Values[5] = {0, 0, 0, 0, 2};
    const char* Names[5] = {"EditLeft", "EditTop", "EditWidth", "EditHeight", "EditPosition"};
    // A single missing or unreadable value rejects the whole place, as a left edge without its
    // width is of no use. The loop still goes on, so that each damaged value gets its own log
    // line.
    for (int i = 0; i < 5; ++i) {
      const QString Name = QString::fromLatin1(Names[i]);
      if (!Has(Name)) {
        Stored = false;
        continue;
      }
      try {
        Values[i] = Reg.ReadInteger(Name);
      } catch (const std::exception&) {
        // A damaged number makes the place unusable as a whole: the window opens at its default.
        Stored = false;
        if (AppLog) AppLog->LogW(QStringLiteral("LoadSettings: \"") + Name + QStringLiteral("\" kept its default"));
      }
    }
    const TWindowPlacement P =
        SettingsPlacement(Stored, Values[0], Values[1], Values[2], Values[3], Values[4], Whole.size(), Work, Minimum);
    // A stored place is taken at once; the first start's place comes with the showing.
    if (P.Stored) {
      setGeometry(P.Rect);
    } else {
      // The default rectangle is kept in the "old" place fields here, while
      // ApplySettingsWindowState is what sets it on the window.
      FLeftTopOld = TPoint(P.Rect.left(), P.Rect.top());
      FOldFormWidth = P.Rect.width();
      FOldFormHeight = P.Rect.height();
    }
    // ApplySettingsWindowState reads both fields: the placement to see whether the geometry is
    // still to be set, the state to choose between normal, minimised and maximised.
    FSettingsPlacement = P;
    FSettingsWindowState = P.State;
  });

  // Options.
  auto Bool = [&](const char* Name, bool& Target, bool Default) {
    const QString N = QString::fromLatin1(Name);
    Target = Default;
    ReadSetting(N, [&] {
      if (Has(N)) Target = Reg.ReadBool(N);
    });
  };
  Bool("TimelineSelectTrack", O.TimelineSelectTrack, true);
  Bool("TimeLineGetPositionAddFile", O.TimeLineGetPositionAddFile, false);
  Bool("UseNewPanelFiles", O.UseNewPanelFiles, false);

  // Folders.
  auto Folder = [&](const char* Name, QString& Target, const QString& Default) {
    const QString N = QString::fromLatin1(Name);
    Target = Default;
    ReadSetting(N, [&] {
      if (!Has(N)) return;
      const QString Value = CleanFolder(Reg.ReadString(N));
      if (!Value.isEmpty()) Target = Value;
    });
  };
  Folder("VideoPath", O.FVideoPath, GetSpecialFolderPath(14));
  Folder("AudioPath", O.FAudioPath, GetSpecialFolderPath(13));
  {
    const QString Music = GetSpecialFolderPath(13);
    const QString Records = Music.isEmpty() ? QString() : Music + QStringLiteral("Tessaro/Записи с микрофона/");
    Folder("AudioRecordsPath", O.FAudioRecordsPath, Records);
    // The default recordings folder is created only when no value is stored for it; a folder
    // chosen earlier is not created again here. If the base folder is unknown, Records is empty
    // and nothing is made.
    if (!Has(QStringLiteral("AudioRecordsPath")) && !Records.isEmpty() && !QDir(Records).exists())
      CreateFolderPath(Records);
  }
  // The default is the audio folder as just loaded, not the system's one, so this line must come
  // after AudioPath.
  Folder("SpeechPath", O.FSpeechPath, O.FAudioPath);
  Folder("ImagePath", O.FImagePath, GetSpecialFolderPath(39));

  // The projects folder: an existing folder other than the autosave one.
  O.FPathPrj.clear();
  ReadSetting(QStringLiteral("PathProjects"), [&] {
    if (!Has(QStringLiteral("PathProjects"))) return;
    QString Value = CleanFolder(Reg.ReadString(QStringLiteral("PathProjects")));
    // Both paths go through CleanFolder, so separators and the trailing "/" cannot make equal
    // folders differ in the comparison. A refused value becomes empty and falls to the default
    // below.
    const QString Autosave = CleanFolder(TProjectSplicer::BackupFolder());
    if (!Value.isEmpty() && (!QDir(Value).exists() || Value == Autosave)) Value.clear();
    O.FPathPrj = Value;
  });
  // Reached with an empty path when nothing was stored, the read failed or the value was refused.
  // Without a documents folder the path stays empty, and the code using it has to cope with that.
  if (O.FPathPrj.isEmpty()) {
    const QString Documents = GetMyDocumentsPath();
    if (!Documents.isEmpty()) {
      O.FPathPrj = Documents + QStringLiteral("Проекты Tessaro/");
      if (!QDir(O.FPathPrj).exists()) CreateFolderPath(O.FPathPrj);
    }
  }

  // Deinterlacing: the menu's check (unchecked as laid out) and the preview players, which took the
  // check before the settings were read.
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemDeinterlacing")))
    ReadSetting(QStringLiteral("Deinterlacing"), [&] {
      if (!Has(QStringLiteral("Deinterlacing"))) return;
      // Any stored number other than 1 unchecks the item. The players are told here directly, with
      // the state the item has after the change.
      Item->setChecked(Reg.ReadInteger(QStringLiteral("Deinterlacing")) == 1);
      if (FFPlayers) FFPlayers->SetDeinterlace(Item->isChecked());
    });
  ReadSetting(QStringLiteral("FormOptionsBlurImageNewVisMode"), [&] {
    if (Has(QStringLiteral("FormOptionsBlurImageNewVisMode")))
      O.FormOptionsBlurImageNewVisMode = Reg.ReadInteger(QStringLiteral("FormOptionsBlurImageNewVisMode"));
  });
  // The version is part of the value's name, so a mark stored under one version does not count for
  // another and FWelcome is true again.
  FWelcome = !Has(QStringLiteral("Welcome") + ProjectVersion);

  ReadSetting(QStringLiteral("MaxFrameFilterHeight"), [&] {
    // The limits keep a stored number within what the options dialog works with, whose slider ends
    // at 1080: 100 is read as 180 and 2000 as 1080. With nothing stored the member keeps the value
    // it already has.
    if (Has(QStringLiteral("MaxFrameFilterHeight")))
      MaxFrameFilterHeight = std::clamp(Reg.ReadInteger(QStringLiteral("MaxFrameFilterHeight")), 180, 1080);
  });
  if (TimeLineEx) {
    ReadSetting(QStringLiteral("DrawVolumePointOnlySelectTrack"), [&] {
      if (Has(QStringLiteral("DrawVolumePointOnlySelectTrack")))
        TimeLineEx->SetDrawVolumePointOnlySelectTrack(Reg.ReadBool(QStringLiteral("DrawVolumePointOnlySelectTrack")));
    });
    Bool("UseMagneticLayers", TimeLineEx->TimeLineBlock->UseMagneticLayers, true);
    Bool("UseMagneticTracks", TimeLineEx->TimeLineBlock->UseMagneticTracks, true);
  }
  Bool("ShowDlgAfterTitles", ShowDlgAfterTitles, true);
  Bool("ShowDlgAfterAddTextLayer", ShowDlgAfterAddTextLayer, true);

  // Panel sizes.
  QScreen* Screen = WindowScreen(this);
  // On the primary screen the sizes are reckoned from the area left free by the desktop's bars, on
  // another screen from its whole rectangle.
  const bool Primary = Screen == QGuiApplication::primaryScreen();
  const QRect Area = Screen ? (Primary ? Screen->availableGeometry() : Screen->geometry()) : QRect(0, 0, 1920, 1080);
  FSettingsPanelsStored = false;
  // A negative height means "nothing stored": a clamped stored value cannot be below the panel's
  // minimum height, so it cannot be mistaken for it.
  int32_t TimeLineHeight = -1;
  ReadSetting(QStringLiteral("PanelTimeLineHeightHD"), [&] {
    if (Has(QStringLiteral("PanelTimeLineHeightHD")))
      TimeLineHeight = std::clamp(Reg.ReadInteger(QStringLiteral("PanelTimeLineHeightHD")),
                                  PanelTimeLine->minimumHeight(), std::max(PanelTimeLine->minimumHeight(), Area.height()));
  });
  if (TimeLineHeight < 0) {
    // Rest is the height left for the timeline once the top panel, the tool row and five page
    // buttons have their room. For a panel laid out 250 high, a Rest of 500 gives 364, a Rest of
    // 300 gives 300, and a Rest of 200 leaves it at 250.
    const int32_t Rest = Area.height() - PanelMainTop->height() - PanelToolsButton->height() -
                         5 * ButtonImportFiles->height() - PanelTools->y();
    TimeLineHeight = PanelTimeLine->height() < Rest ? std::min(Rest, 364) : PanelTimeLine->height();
    TimeLineHeight = std::max(TimeLineHeight, PanelTimeLine->minimumHeight());
  } else {
    // One stored size is enough to set the flag; both sizes are then applied at once, the other
    // one with its computed default.
    FSettingsPanelsStored = true;
  }
  int32_t WorkWidth = -1;
  ReadSetting(QStringLiteral("WorkWidth"), [&] {
    if (Has(QStringLiteral("WorkWidth")))
      WorkWidth = std::clamp(Reg.ReadInteger(QStringLiteral("WorkWidth")), PanelWork->minimumWidth(),
                             std::max(PanelWork->minimumWidth(), Area.width()));
  });
  if (WorkWidth < 0) {
    // The work panel takes 840 parts of 1920 of the width: 840 on 1920, 598 on 1366.
    WorkWidth = std::max(int32_t(Round(Area.width() / 1920.0 * 840)), PanelWork->minimumWidth());
    const int32_t Split = SplitterPlayer->handleWidth();
    // The player must keep its least width plus 5. With an area of 1280, a handle of 4 and a least
    // player width of 750, a work width of 560 leaves 714, less than 755, so it shrinks to 519.
    // The work panel's own minimum wins if both cannot be met.
    if (Area.width() - Split - 2 - WorkWidth < FPanelPlayerMinWidth + 5)
      WorkWidth = std::max(PanelWork->minimumWidth(), Area.width() - Split - 2 - FPanelPlayerMinWidth - 5);
  } else {
    FSettingsPanelsStored = true;
  }
  FSettingsWorkWidth = WorkWidth;
  FSettingsTimeLineHeight = TimeLineHeight;
  // Stored sizes are taken at once; the first start's come with the showing.
  if (FSettingsPanelsStored) ApplySettingsPanelSizes();

  // Hardware encoders: only a maker whose decoding or encoding works may be chosen.
  bool* Gpu[3] = {&O.GPU_Nvidia, &O.GPU_Intel, &O.GPU_Amd};
  // The index also goes to GPUVendorWorks, so both arrays must keep its order of makers.
  const char* GpuNames[3] = {"GPU_Nvidia", "GPU_Intel", "GPU_Amd"};
  for (int i = 0; i < 3; ++i) {
    *Gpu[i] = false;
    // For a maker that does not work the flag stays false whatever is stored; for a working one
    // with nothing stored it defaults to true.
    if (!GPUVendorWorks(i)) continue;
    Bool(GpuNames[i], *Gpu[i], true);
  }
  if (Open) Reg.CloseKey();

  // The one-time hints of the product key: stored "shown" flags, negated.
  TRegistry Product;
  if (OpenProgramRegKey(&Product)) {
    struct THint {
      const char* Name;
      bool* Flag;
    };
    // The video hint must be read before the photo one. The photo entry may switch the video flag
    // off, and reading the video value afterwards could switch it on again.
    const THint Hints[] = {{"FormHintHistoryShow", &O.FormHintHistory},
                           {"FormHintStretchInFrame", &O.FormHintStretchInFrame},
                           {"FormHintPanZoomType", &O.FormHintPanZoomType},
                           {"FormHintPanZoomRegion", &O.FormHintPanZoomRegion},
                           {"FormHintPanZoomVideoShow", &O.FormHintPanZoomVideo},
                           {"FormHintPanZoomPhotoShow", &O.FormHintPanZoomPhoto},
                           {"FormHintVideoLayersShow", &O.FormHintVideoLayers},
                           {"FormHintTextSpeech", &O.FormHintTextSpeech}};
    for (const THint& H : Hints) {
      const QString N = QString::fromLatin1(H.Name);
      ReadSetting(N, [&] {
        if (!Product.ValueExists(N)) return;
        *H.Flag = !Product.ReadBool(N);
        // The photo's pan-and-zoom hint seen covers the video's too.
        if (H.Flag == &O.FormHintPanZoomPhoto && !O.FormHintPanZoomPhoto) O.FormHintPanZoomVideo = false;
      });
    }
    Product.CloseKey();
  }
}

// Needs the two FSettings sizes from LoadSettings. It runs from there for stored sizes and from
// ApplySettingsWindowState for default ones, where the splitters' current width and height decide
// what the other side gets.
void TMainForm::ApplySettingsPanelSizes() {
  FPanelWorkWidth = FSettingsWorkWidth;
  FPanelTimeLineHeight = FSettingsTimeLineHeight;
  // The other side gets at least 1, because QSplitter collapses a widget whose size is set to 0.
  SplitterPlayer->setSizes(
      {FSettingsWorkWidth, std::max(1, SplitterPlayer->width() - FSettingsWorkWidth - SplitterPlayer->handleWidth())});
  SplitterTimeLine->setSizes({std::max(1, SplitterTimeLine->height() - FSettingsTimeLineHeight -
                                              SplitterTimeLine->handleWidth()),
                              FSettingsTimeLineHeight});
}

// The second half of loading, run after LoadSettings. It applies what was put off, geometry first,
// then panel sizes, then the window state, so that the normal rectangle is in place before the
// window is maximised.
void TMainForm::ApplySettingsWindowState() {
  if (!FSettingsPlacement.Stored) setGeometry(FSettingsPlacement.Rect);
  if (!FSettingsPanelsStored) ApplySettingsPanelSizes();
  int32_t State = FSettingsWindowState;
  // A work area smaller than the window's least size cannot hold it maximised.
  if (QScreen* Screen = WindowScreen(this);
      State == 2 && Screen && (Screen->availableGeometry().width() < minimumWidth() ||
                               Screen->availableGeometry().height() < minimumHeight()))
    State = 0;
  switch (State) {
    case 1: setWindowState(Qt::WindowMinimized); break;
    case 2: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break;
  }
}

// Writes the current state under the names LoadSettings reads. Nothing is written if the key
// cannot be opened, and exceptions go to the caller; SaveSettingsNow is the variant that catches
// them.
void TMainForm::SaveSettings() {
  TRegistry Reg;
  if (!Reg.OpenKey(SettingsKey, true)) return;
  const TProgramOptions& O = ProgramOptions;
  // Full screen is no place to come back to: the place before it, maximised.
  const QRect R = FIsFullScreen && FFullScreenOldGeometry.isValid() ? FFullScreenOldGeometry : geometry();
  // Full screen is tested first so that it is stored as 2, whatever the window's own flags say.
  const int32_t State =
      FIsFullScreen ? 2 : (isMinimized() ? 1 : (isMaximized() ? 2 : 0));
  Reg.WriteInteger(QStringLiteral("EditTop"), R.top());
  Reg.WriteInteger(QStringLiteral("EditLeft"), R.left());
  Reg.WriteInteger(QStringLiteral("EditWidth"), R.width());
  Reg.WriteInteger(QStringLiteral("EditHeight"), R.height());
  Reg.WriteInteger(QStringLiteral("EditPosition"), State);
  // Written even when empty, unlike the folders below: LoadSettings treats an empty projects path
  // as absent and builds the default again.
  Reg.WriteString(QStringLiteral("PathProjects"), O.FPathPrj);
  Reg.WriteBool(QStringLiteral("TimelineSelectTrack"), O.TimelineSelectTrack);
  Reg.WriteBool(QStringLiteral("TimeLineGetPositionAddFile"), O.TimeLineGetPositionAddFile);
  Reg.WriteBool(QStringLiteral("UseNewPanelFiles"), O.UseNewPanelFiles);
  const std::pair<const char*, const QString*> Folders[] = {{"VideoPath", &O.FVideoPath},
                                                           {"AudioPath", &O.FAudioPath},
                                                           {"AudioRecordsPath", &O.FAudioRecordsPath},
                                                           {"SpeechPath", &O.FSpeechPath},
                                                           {"ImagePath", &O.FImagePath}};
  // An empty folder is skipped, so a value stored earlier stays in the key.
  for (const auto& [Name, Value] : Folders)
    if (!Value->isEmpty()) Reg.WriteString(QString::fromLatin1(Name), *Value);
  Reg.WriteBool(QStringLiteral("ShowDlgAfterTitles"), ShowDlgAfterTitles);
  Reg.WriteBool(QStringLiteral("ShowDlgAfterAddTextLayer"), ShowDlgAfterAddTextLayer);
  const QAction* Deinterlacing = MenuItem(QStringLiteral("MenuItemDeinterlacing"));
  const QAction* FilePreview = MenuItem(QStringLiteral("MenuItemFilePreview"));
  // Stored as 1 or 0 and not as a bool, since LoadSettings reads an integer and compares it with
  // 1.
  Reg.WriteInteger(QStringLiteral("Deinterlacing"), Deinterlacing && Deinterlacing->isChecked() ? 1 : 0);
  Reg.WriteInteger(QStringLiteral("FilePreview"), FilePreview && FilePreview->isChecked() ? 1 : 0);
  Reg.WriteInteger(QStringLiteral("MaxFrameFilterHeight"), MaxFrameFilterHeight);
  // Without a timeline these values are left as stored, not overwritten with made-up ones.
  if (TimeLineEx) {
    Reg.WriteBool(QStringLiteral("DrawVolumePointOnlySelectTrack"), TimeLineEx->DrawVolumePointOnlySelectTrack());
    Reg.WriteBool(QStringLiteral("UseMagneticLayers"), TimeLineEx->TimeLineBlock->UseMagneticLayers);
    Reg.WriteBool(QStringLiteral("UseMagneticTracks"), TimeLineEx->TimeLineBlock->UseMagneticTracks);
  }
  // A missing panel is stored as 0, which LoadSettings raises to the panel's minimum when it reads
  // it.
  Reg.WriteInteger(QStringLiteral("PanelTimeLineHeightHD"), PanelTimeLine ? PanelTimeLine->height() : 0);
  Reg.WriteInteger(QStringLiteral("WorkWidth"), PanelWork ? PanelWork->width() : 0);
  Reg.WriteBool(QStringLiteral("GPU_Nvidia"), O.GPU_Nvidia);
  Reg.WriteBool(QStringLiteral("GPU_Intel"), O.GPU_Intel);
  Reg.WriteBool(QStringLiteral("GPU_Amd"), O.GPU_Amd);
  Reg.CloseKey();
}

void TMainForm::SaveSettingsNow() {
  // Before the first showing the default place and sizes may not be applied yet, so a save would
  // store the laid-out ones instead. While the program closes this call does nothing either.
  if (!FShownOnce || ProgramClosing) return;
  try {
    // The registry file is replaced whole on each write: a kill mid-way leaves the one before.
    SaveSettings();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("SaveSettings Except: ") + ExceptionMessage(E));
  }
}

void TMainForm::ReadOneTimePanels() {
  PanelVideoEffectsStimHeight = PanelVideoEffectsStim ? PanelVideoEffectsStim->height() : 0;
  RegPnlVideoEffectsStim = true;
  // The guard updates the panel on each way out, including the early return when the key does not
  // open. It is declared after the flag has its default and before Reg, so it runs last, once the
  // flag is final and Reg is destroyed.
  const auto Show = qScopeGuard([this] { UpdateVideoEffectsStim(); });
  TRegistry Reg;
  if (!Reg.OpenKey(SettingsKey, true)) return;
  ReadSetting(QStringLiteral("VideoEffectsStim"), [&] {
    if (Reg.ValueExists(QStringLiteral("VideoEffectsStim")))
      RegPnlVideoEffectsStim = Reg.ReadBool(QStringLiteral("VideoEffectsStim"));
  });
  Reg.CloseKey();
}

// ---- The options dialog ----

void TMainForm::MenuItemProgramOptionsClick(QAction*) {
  // Playback, the project file's video and any recording end before the modal dialog opens, and
  // they stay ended if the dialog is cancelled. The play button is clicked only while it is down,
  // as the click is meant to release it.
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TFormProgramOptions Dialog(this);
  const int32_t Max = Dialog.TrackBarQuality->maximum();
  // The slider's right end stands for 1080 and each step for one line of height. With a maximum of
  // 900, a height of 720 shows as 540; the apply below turns 540 back into 1080 - (900 - 540) =
  // 720.
  Dialog.TrackBarQuality->setValue(Max + MaxFrameFilterHeightValue() - 1080);
  // The box says the opposite of the timeline's property, so it is negated here and again on
  // apply. Without a timeline this box and the two magnetic ones are unchecked.
  Dialog.CheckBoxAlwaysDrawVolumePoint->setChecked(TimeLineEx && !TimeLineEx->DrawVolumePointOnlySelectTrack());
  Dialog.CheckBoxMagneticLayers->setChecked(TimeLineEx && TimeLineEx->TimeLineBlock->UseMagneticLayers);
  Dialog.CheckBoxMagneticTracks->setChecked(TimeLineEx && TimeLineEx->TimeLineBlock->UseMagneticTracks);
  Dialog.CheckBoxTracking->setChecked(TTrackingAPI::IsEnabledAPIInRegistry());
  Dialog.CheckBoxTimelineSelectTrack->setChecked(ProgramOptions.TimelineSelectTrack);
  Dialog.CheckBoxTimeLineGetPositionAddFile->setChecked(ProgramOptions.TimeLineGetPositionAddFile);
  Dialog.CheckBoxUseNewPanelFiles->setChecked(ProgramOptions.UseNewPanelFiles);
  Dialog.FormCreate();
  // Anything but acceptance leaves the options, the tracking choice and the registry as they were.
  if (Dialog.exec() != QDialog::Accepted) return;

  if (TimeLineEx) {
    TimeLineEx->SetDrawVolumePointOnlySelectTrack(!Dialog.CheckBoxAlwaysDrawVolumePoint->isChecked());
    TimeLineEx->TimeLineBlock->UseMagneticLayers = Dialog.CheckBoxMagneticLayers->isChecked();
    TimeLineEx->TimeLineBlock->UseMagneticTracks = Dialog.CheckBoxMagneticTracks->isChecked();
    TimeLineEx->update();
  }
  if (Dialog.CheckBoxTracking->isChecked())
    TTrackingAPI::EnableAPIInRegistry();
  else
    TTrackingAPI::DisableAPIInRegistry();
  // Taken before the assignment, and read through the same function as the later value, so that
  // the two can be compared.
  const int32_t OldHeight = MaxFrameFilterHeightValue();
  MaxFrameFilterHeight = 1080 - (Max - Dialog.TrackBarQuality->value());
  ProgramOptions.TimelineSelectTrack = Dialog.CheckBoxTimelineSelectTrack->isChecked();
  ProgramOptions.TimeLineGetPositionAddFile = Dialog.CheckBoxTimeLineGetPositionAddFile->isChecked();
  // The media panel follows the option once it exists; until then the option is only kept.
  ProgramOptions.UseNewPanelFiles = Dialog.CheckBoxUseNewPanelFiles->isChecked();
  // The event goes out for a real change of height only, and the flag keeps further changes from
  // sending it again.
  if (!fPlayerOptionsChangeEndFlag && OldHeight != MaxFrameFilterHeightValue()) {
    TTrackingAPI::SendEvent(QStringLiteral("PlayerOptionsChange"));
    fPlayerOptionsChangeEndFlag = true;
  }
  if (FFPlayers) {
    FFPlayers->UpdateVideoFilters();
    // The picture on show was made with the old filters. With clips in the project, the loaded
    // player's frames are cleared and the current position is sought again; as that position has
    // not moved, ForcedSeek is set before the call.
    if (TimeLineEx && TimeLineEx->FrameList().Count() > 0 && FFPlayers->Tag() == 0) {
      const int64_t P = TimePosbarPosition(ProgressBar) * 1000;
      if (TPlayerContext* C = FFPlayers->MainPlayerContext(); C && C->FPlayer() && C->FileSuccessfullyLoaded())
        C->ClearFrames(FFPlayers->PlxViewColor());
      if (TimerView) TimerView->SetEnabled(false);
      FFPlayers->ForcedSeek = true;
      FFPlayersSeekThread(P, false, false);
    }
  }
  // These must be stored in ProgramOptions before the closing save, which takes the encoder
  // choices from there.
  ProgramOptions.GPU_Nvidia = Dialog.CheckBoxGPUNVidia->isChecked();
  ProgramOptions.GPU_Intel = Dialog.CheckBoxGPUIntel->isChecked();
  ProgramOptions.GPU_Amd = Dialog.CheckBoxGPUAmd->isChecked();
  // Applied options are kept from now on, not only by a clean exit.
  SaveSettingsNow();
}
