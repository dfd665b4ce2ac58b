// Layer tracks for layers already on the overlay canvas: a track over an interval or at the cursor,
// a further layer joining a track, and title templates turned into overlay layers gathered in one
// track at the cursor.
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "program/titles/MainAfterTitles.h"
#include "engine/content/TitleTemplatesPath.h"
#include "engine/overlay/TextLayerRules.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainForm.h"
#include "program/routines/LibMainFormFiles.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

// Puts overlay layers on the timeline as tracks and turns chosen title templates into new layers
// of the open project. The interval routine builds a track with one record, the cursor routine
// works out the interval and hands over to it, and a further layer joins an existing track under a
// new ID. The template routine reads its documents first, then copies their visible text and
// picture layers onto the first canvas page, the first copy opening the track and later ones
// joining it. Layer and track record are matched by ID, so the layer gets its ID before the record
// is added.
std::function<std::unique_ptr<TMainForm::IAfterTitlesDialog>(TMainForm&)> TMainForm::AfterTitlesDialogFactory;

// Lets the smart pointer release a document through the view's own Free, so one made for loading
// is let go on every way out, a skipped template or an exception included.
void TMainForm::TTitleDocumentFree::operator()(TPlxView* View) const {
  if (View) View->Free();
}

namespace {

void TracksLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

// Gives null for a missing view, an index outside the page list or an object that is not a page,
// so a caller can test the result alone.
TPlxPage* TracksPage(const TPlxView* View, int32_t Index) {
  return View && Index >= 0 && Index < View->Pages()->Count() ? dynamic_cast<TPlxPage*>(View->Pages()->Item(Index))
                                                              : nullptr;
}

// A text as one line: every carriage return and line feed a blank, trimmed.
QString OneLineTitle(const QString& Text) { return OneLineText(Text); }

// The longest length a template's description may give a title, ms (a day).
constexpr int64_t kTitleLengthLimit = 86400000;

}  // namespace

// ---- One layer's track ----

TLayerTrack* TMainForm::AddLayerTrackToInterval(TPlxLayer* Layer, int64_t CutBegin, int64_t CutEnd,
                                                uint32_t AnimationIn, uint32_t AnimationOut, int64_t AnimTimeIn,
                                                int64_t AnimTimeOut) {
  if (!Layer || !TimeLineEx) return nullptr;
  TTimeLineEx& TL = *TimeLineEx;
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer);
  // Only a picture layer whose image is a video goes to the video list; text, still pictures and a
  // picture without an image go to the plain layer list.
  const bool Video = Picture && Picture->Image() && Picture->Image()->IsVideo();
  TlayersList& List = Video ? TL.LayerVideoLayers() : TL.LayerLayers();
  std::unique_ptr<TLayerTrack> Own =
      Video ? std::unique_ptr<TLayerTrack>(std::make_unique<TVideoLayerTrack>(&List)) : std::make_unique<TLayerTrack>(&List);
  // The raw pointer is taken now because Own is empty once the list receives the track.
  TLayerTrack* Track = Own.get();
  if (auto* Text = dynamic_cast<TPlxLayerText*>(Layer); Text && Text->Text()) Track->Title = OneLineTitle(Text->Text()->Text());
  Track->CutBegin = CutBegin;
  Track->CutEnd = CutEnd;
  int32_t OverlayIdx = -1;
  // A negative result stops here, before the layer has been given an ID or a record.
  if (List.AddLayer(std::move(Own), true, OverlayIdx) < 0) return nullptr;
  // The first layer shares the track's own ID; layers that join later draw fresh ones from the
  // list.
  Layer->SetID(Track->ID);
  Track->AddPlxLayer(Track->ID, Layer);
  // The track is new, so index 0 is the record just added. It also takes the layer's current
  // transparency, which callers may change on the layer afterwards.
  if (TPlxRec* R = Track->GetPlxRecFromIndex(0)) {
    R->AnimationIn = AnimationIn;
    R->AnimationOut = AnimationOut;
    R->AnimTimeIn = AnimTimeIn;
    R->AnimTimeOut = AnimTimeOut;
    R->Transparent = Layer->Transparent();
  }
  return Track;
}

// Works out where a new track ends and, when that leaves a video less room than its length,
// shortens the video's cut to match. Begin, Length and the result are in ms.
int64_t TMainForm::NewLayerEnd(TPlxLayer* Layer, int64_t Begin, int64_t Length) {
  const int64_t End = NewLayerTrackEnd(Begin, Length, Editor ? Editor->GetProjectDuration() : 0);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  if (Image && Image->IsVideo() && End - Begin < Length) {
    // The layer is on no track yet; the painting lock keeps the play-time pass off its image.
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    // Cut positions count in thousandths of a ms. With Begin 5000, Length 10000 and an End of
    // 12000, the cut keeps 7000 ms, so its end becomes its start plus 7000000.
    Image->SetVideoCutEnd(Image->VideoCutBgn() + (End - Begin) * 1000);
  }
  return End;
}

TLayerTrack* TMainForm::AddLayerTrackAtCursor(TPlxLayer* Layer, int64_t Duration, bool EndWithProject) {
  if (!Layer || !TimeLineEx) return nullptr;
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer);
  const bool Video = Picture && Picture->Image() && Picture->Image()->IsVideo();
  const int64_t Begin = TimeLineEx->TimePosition();
  // A video's length comes from its cut and Duration is ignored: a cut from 2000000 to 9500000
  // gives 7500 ms. Other layers use Duration as passed.
  const int64_t Length = Video ? (Picture->Image()->VideoCutEnd() - Picture->Image()->VideoCutBgn()) / 1000 : Duration;
  // Without the flag the track keeps its full length, whatever the project's duration, and a
  // video's cut is not touched.
  const int64_t End = EndWithProject ? NewLayerEnd(Layer, Begin, Length) : Begin + Length;
  TLayerTrack* Track = AddLayerTrackToInterval(Layer, Begin, End, 0, 0, 1000, 1000);
  if (!Track) return nullptr;
  Track->SetSelect(true);
  ShowLayerTrackAnimation(Layer, Track);
  return Track;
}

// Copies the track's first record into the panel's controls. These are found by names built from
// the layer's kind, such as DecimalSpinEditTextAnimTimeIn, so renaming a widget silently
// disconnects it here: one that is not found is skipped.
void TMainForm::ShowLayerTrackAnimation(TPlxLayer* Layer, TLayerTrack* Track) {
  TPlxRec* R = Track ? Track->GetPlxRecFromIndex(0) : nullptr;
  if (!R) return;
  const bool Text = dynamic_cast<TPlxLayerText*>(Layer) != nullptr;
  if (!Text && !dynamic_cast<TPlxLayerPicture*>(Layer)) return;
  QWidget* Root = SidePanel ? SidePanel : this;
  const QString Page = Text ? QStringLiteral("Text") : QStringLiteral("Clipart");
  auto Box = [&](const QString& Name) { return Root->findChild<TsVxDecimalSpinEdit*>(Name); };
  auto Browser = [&](const QString& Name) { return Root->findChild<TImageEnMView*>(Name); };
  // The record holds ms and the box shows seconds, so 1500 appears as 1.5.
  if (auto* B = Box(QStringLiteral("DecimalSpinEdit%1AnimTimeIn").arg(Page))) B->SetValue(double(R->AnimTimeIn) / 1000);
  if (auto* B = Box(QStringLiteral("DecimalSpinEdit%1AnimTimeOut").arg(Page))) B->SetValue(double(R->AnimTimeOut) / 1000);
  // A set the browser has no item for leaves its selection as it is.
  const int32_t In = AnimationInBrowserItem(R->AnimationIn, Text);
  const int32_t Out = AnimationOutBrowserItem(R->AnimationOut);
  if (auto* B = Browser(QStringLiteral("Browser%1AnimationIn").arg(Page)); B && In >= 0 && In < B->ImageCount())
    B->SetSelectedImage(In);
  if (auto* B = Browser(QStringLiteral("Browser%1AnimationOut").arg(Page)); B && Out >= 0 && Out < B->ImageCount())
    B->SetSelectedImage(Out);
}

void TMainForm::AddLayerToLayerTrack(TPlxLayer* Layer, TLayerTrack* Track) {
  if (!Layer || !Track) return;
  // Every layer list draws from one counter, so the track's own list serves.
  TlayersList* List = Track->Parent;
  // A track without a parent list gets one by its own type. If neither is at hand the method
  // leaves before changing the layer or the track.
  if (!List && TimeLineEx)
    List = dynamic_cast<TVideoLayerTrack*>(Track) ? &TimeLineEx->LayerVideoLayers() : &TimeLineEx->LayerLayers();
  if (!List) return;
  const int64_t ID = List->GetNextID();
  Layer->SetID(ID);
  Track->AddPlxLayer(ID, Layer);
  // The record just added is taken to be the last one, hence the count less one.
  if (TPlxRec* R = Track->GetPlxRecFromIndex(Track->PlxCount() - 1)) {
    R->AnimTimeIn = 1000;
    R->AnimTimeOut = 1000;
  }
  if (auto* Text = dynamic_cast<TPlxLayerText*>(Layer); Text && Text->Text()) {
    const QString Line = OneLineTitle(Text->Text()->Text());
    // Titles add up: "First" joined by "Second" becomes "First \rSecond". An empty title takes no
    // separator, and an empty line of text adds nothing.
    if (!Line.isEmpty()) Track->Title += (Track->Title.isEmpty() ? QString() : QStringLiteral(" \r")) + Line;
  }
}

// ---- Title templates as overlay layers ----

QString TMainForm::TitleTemplateFileOf(const QString& Name, int32_t Kind) const {
  if (Name.isEmpty()) return QString();
  // The file on disk, whatever the case of its name, else the name the catalogue gives.
  const auto OnDisk = [](const QString& File) {
    const QString Matched = MatchPathNoCase(File);
    return Matched.isEmpty() ? File : Matched;
  };
  // Categories below the internal one have their path built from the folder for Kind and the name.
  // The others are looked up in the catalogue, and the extension found there is exchanged for
  // .acdt.
  if (GetTitlePresetCategory(Name) < FInternalTitleCtg)
    return OnDisk(GetTitleTemplatesPath(Kind) + Name + QStringLiteral(".acdt"));
  const QString Found = GetTitleTemplateFileName(Name);
  const QString Ext = QFileInfo(Found).suffix();
  // With nothing found, or no extension to exchange, the catalogue's answer goes back unchanged;
  // the caller checks that the file exists.
  if (Found.isEmpty() || Ext.isEmpty()) return Found;
  QString Result = Found;
  return OnDisk(Result.replace(QLatin1Char('.') + Ext, QStringLiteral(".acdt")));
}

// Passes the document through its text form: saved, edited, then loaded into a second document.
// Doc is replaced only after that load succeeds, so on every false return it still holds what it
// held before.
bool TMainForm::EditTitleTexts(TTitleDocument& Doc, const QString& MediaFolder, bool TVFlag) {
  if (!AfterTitlesDialogFactory || !Doc) return false;
  QString Data;
  if (!Doc->SaveToString(Data)) return false;
  if (!EditTitleTextsData(*this, Data, MediaFolder, TVFlag)) return false;
  Data = UnescapeLayersTemplate(Data);
  TTitleDocument Edited(TPlxView::Create(nullptr));
  TracksLog(QStringLiteral("TMainForm.AddLayersTitles <LoadImageFromTemplate> bgn"));
  const bool Loaded = LoadTemplateFromString(Edited.get(), Data, MediaFolder, QString(), QString());
  TracksLog(QStringLiteral("TMainForm.AddLayersTitles <LoadImageFromTemplate> end"));
  if (!Loaded) return false;
  Doc = std::move(Edited);
  return true;
}

// Works in two stages: reading the chosen templates, then copying their layers. The second stage
// holds failures back until the canvas update and the history lock have been closed.
void TMainForm::AddLayersTitles(TImageEnMView* Browser) {
  if (!Browser || !HistoryManager || !PlxView() || !TimeLineEx) return;
  const int32_t Kind = Browser->property("Tag").toInt();
  std::vector<int32_t> Items = Browser->MultiSelectedImages();
  if (Items.empty() && Browser->SelectedImage() >= 0) Items.push_back(Browser->SelectedImage());
  const int32_t Selected = Browser->SelectedImage();
  // The category of the single selected item decides the flag for all the chosen templates.
  const int32_t SelectedCategory = Selected >= 0 ? GetTitlePresetCategory(Browser->ImageBottomText(Selected)) : -1;
  const bool TVFlag = SelectedCategory == 4 || SelectedCategory == 5;

  // Every template is read first, each unpacked into a folder of its own (its pictures keep their
  // names apart from any other template's); the project changes only when one of them has a layer
  // to give, so a choice of missing or broken templates leaves the history as it was.
  struct TSource {
    TTitleDocument Doc;
    QString File;
    int64_t Length = 0;
  };
  std::vector<TSource> Sources;
  // Carries over from one template to the next. If the first gives 5000 and the second gives no
  // usable length, the second also gets 5000; 7000 applies until a template gives one.
  int64_t Length = 7000;
  for (int32_t Item : Items) {
    const QString File = TitleTemplateFileOf(Browser->ImageBottomText(Item), Kind);
    if (File.isEmpty() || !QFileInfo(File).isFile()) continue;
    const QString Folder = NewTitleUnpackFolder();
    TTitleDocument Doc(TPlxView::Create(nullptr));
    const QString Error = PlxLoadTemplateFromFile(Doc.get(), File, Folder);
    if (!Error.isEmpty()) {
      TracksLog(QStringLiteral("AddLayersTitles: the template does not load (%1): %2").arg(Error, File));
      continue;
    }
    // Done before the texts are edited, because the editing works from a saved copy of this
    // document.
    RepointUnpackedMedia(Doc.get(), Folder);
    // The result is not needed: after false, Doc still has the texts as read and the template goes
    // on with them.
    if (ShowDlgAfterTitles) EditTitleTexts(Doc, Folder, TVFlag);
    if (!Doc->UserData.isEmpty()) {
      int64_t Read = Length;
      QString Effects;
      ReadTemplateDurationAndEffects(Doc->UserData, Read, Effects);
      // Accepts 1 to 86400000 ms; a 0 or 86400001 leaves the earlier length standing.
      if (Read >= 1 && Read <= kTitleLengthLimit) Length = Read;
      // Must come after the text editing, which may swap in a new document; animation put on the
      // old layers would be gone with them.
      LoadLayersAnimationFromString(Doc.get(), Doc->UserData, Length);
    }
    Sources.push_back(TSource{std::move(Doc), File, Length});
  }
  // The same test as the copying loop below makes: visible, and either text or picture. Keep the
  // two in step, or a history record may be made for nothing.
  auto Copies = [](const TPlxLayer* L) {
    return L && L->Visible() && (dynamic_cast<const TPlxLayerText*>(L) || dynamic_cast<const TPlxLayerPicture*>(L));
  };
  bool AnyLayer = false;
  for (const TSource& S : Sources)
    for (int32_t p = 0; TPlxPage* Page = TracksPage(S.Doc.get(), p); ++p)
      for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
        AnyLayer = AnyLayer || Copies(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i)));
  if (!AnyLayer) {
    if (!Items.empty()) TracksLog(QStringLiteral("AddLayersTitles: no template gave a layer"));
    return;
  }

  // Added before the first change to the canvas, and taken away again at the end if no layer was
  // created.
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  PreparePLXUpdate();
  TLayerTrack* Track = nullptr;
  TPlxLayer* LastNew = nullptr;
  std::exception_ptr Failure;
  try {
    TPlxPage* Target = TracksPage(PlxView(), 0);
    const TFloatPoint Canvas = PlxView()->Format()->Size();
    for (const TSource& S : Sources) {
      // A template is drawn on a page of its own size (the shipped ones at 1920 x 1080): its layers
      // are brought to the canvas's size first, or they would land outside the picture.
      const TFloatPoint Own = S.Doc->Format()->Size();
      if (Canvas.X > 0 && Canvas.Y > 0 && Own.X > 0 && Own.Y > 0 && (Own.X != Canvas.X || Own.Y != Canvas.Y))
        S.Doc->Format()->SetSize(Canvas);
      // Without a target page the loop does not run, LastNew stays null and the history record is
      // dropped.
      for (int32_t p = 0; Target && p < S.Doc->Pages()->Count(); ++p) {
        TPlxPage* Page = TracksPage(S.Doc.get(), p);
        if (!Page) continue;
        for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
          auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
          if (!L || !L->Visible()) continue;
          TPlxLayer* N = nullptr;
          if (dynamic_cast<TPlxLayerText*>(L))
            N = TPlxLayerText::Create(Target);
          else if (dynamic_cast<TPlxLayerPicture*>(L))
            N = TPlxLayerPicture::Create(Target);
          if (N) {
            N->BeginUpdate();
            try {
              auto* NB = dynamic_cast<TPlxLayerBitmap*>(N);
              auto* LB = dynamic_cast<TPlxLayerBitmap*>(L);
              // Prop is off while the source is assigned and takes the source's value only
              // afterwards.
              if (NB) NB->SetProp(false);
              N->Assign(L);
              // The ID copied over belongs to the template's document; the track routines below
              // give the layer its new one.
              N->SetID(-1);
              if (NB && LB) NB->SetProp(LB->Prop());
            } catch (...) {
              // Each BeginUpdate needs its EndUpdate, on the failing path as well.
              N->EndUpdate(2);
              throw;
            }
            N->EndUpdate(2);
            // Set before the track work, so a layer already on the canvas keeps its history record
            // even if its track fails.
            LastNew = N;
            // If no track could be made for one layer, the next layer tries again to open it.
            if (!Track) {
              Track = AddLayerTrackAtCursor(N, S.Length);
            } else {
              AddLayerToLayerTrack(N, Track);
            }
            if (Track) {
              Track->TotalTitleDuration = S.Length;
              // The record is found by the layer's new ID, and the template's animation then
              // replaces the defaults set when the layer was added.
              const int64_t At = Track->GetPlxLayerIndexFromID(N->ID());
              if (const TLayerAnimRec* A = LayerAnimRec(L); A && At >= 0)
                if (TPlxRec* R = Track->GetPlxRecFromIndex(At)) CopyLayerAnimationToRec(*A, *R);
            }
          }
          SaveTemplateToString();
        }
      }
      TTrackingAPI::SendEvent(QStringLiteral("NewAddTitle"), QFileInfo(S.File).fileName(), QStringLiteral("TextTrack"));
      PlayerShow();
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  PLXUpdated();
  try {
    if (Track && Track->IsComplex()) UpdateLayerComponents();
    if (LastNew && Kind == 0)
      if (TPlxView* View = PlxView()) {
        View->UnSelectLayer(false);
        View->SelectLayer(LastNew, false);
      }
    if (Editor) Editor->Modified = true;
    TimeLineEx->Resize();
    TimeLineEx->InvalidateComponent(false);
  } catch (...) {
    // The first failure is the one reported; a later one here does not replace it.
    if (!Failure) Failure = std::current_exception();
  }
  if (!LastNew && HistoryManager->Locked()) HistoryManager->DelLastRecord();
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  // Thrown only now, so that the caller sees the error with the history already unlocked.
  if (Failure) std::rethrow_exception(Failure);
}
