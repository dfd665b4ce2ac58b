/*
 * Makes test projects and compares them. Media files are made first and copied beside the project;
 * a fill function then puts clips, tracks, layers and settings into a project over an empty
 * storyboard, which is saved. ProjectModel turns a project into lines of text and SameProject
 * reports the first line that differs, so a newly generated field is not compared until
 * ProjectModel prints it. Values are derived from the item's index, so one shape gives the same
 * values in each run. A separate writer builds a project file element by element.
 */
#include "support/ProjectGenerator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <array>
#include <tuple>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsToning.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// The id of the picture layer video-layer track i shows.
int64_t GenVideoLayerId(int32_t i) { return 5000 + i; }

// The file video-layer track i shows, the file's length and the part of it the track shows (us).
constexpr int64_t GenVideoLayerLength = 2000000, GenVideoLayerCutEnd = 1900000;
// Cycles through 0, 100000, 200000 and 300000, so track 5 gets 100000. These stay below
// GenVideoLayerCutEnd, which keeps the shown part from being empty.
int64_t GenVideoLayerCutBgn(int32_t i) { return 100000 * (i % 4); }
// Tracks take the files in turn: with two videos, track 3 shows number 1. Media.Videos must not be
// empty, as the remainder would divide by zero.
QString GenVideoLayerFile(const TGeneratedMedia& Media, int32_t i) { return Media.Videos[size_t(i) % Media.Videos.size()]; }

// The overlay template a generated project carries, as the window keeps it: a layer document written
// by the layer engine (one 16:9 page holding a video picture layer for each video-layer track, by the
// ids those tracks refer to, showing the track's file), with its byte-order mark, escaped for the
// project file. A video-layer track is always bound to a video picture layer, as the window adds
// them: the layer parameters an undo reads back can make one again after a delete took it away.
QString GenTemplate(const TProjectShape& Shape, const TGeneratedMedia& Media) {
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetSize(TFloatPoint(1280, 720));
  View->ApplyPageSize(TFloatPoint(1280, 720));
  if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0)))
    for (int32_t i = 0; i < Shape.VideoLayerTracks; ++i) {
      TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
      // GenerateProject passes the same id to AddPlxLayer. Track and picture are tied by this
      // number alone, so both sides must take it from GenVideoLayerId.
      L->SetID(GenVideoLayerId(i));
      L->Image()->SetIsVideo(true);
      L->Image()->SetFileName(GenVideoLayerFile(Media, i));
      // The window takes the track's source length and cut from its layer's picture.
      L->Image()->SetVideoDuration(GenVideoLayerLength);
      // In microseconds like the length, while a track's place on the timeline is in milliseconds.
      L->Image()->SetVideoCutBgn(GenVideoLayerCutBgn(i));
      L->Image()->SetVideoCutEnd(GenVideoLayerCutEnd);
      L->SetLocation(TFloatRect(0, 0, 320, 240));
    }
  QString Text;
  const bool Saved = View->SaveToString(Text);
  View->Free();
  EXPECT_TRUE(Saved);
  return EscapeLayersTemplate(QChar(0xFEFF) + Text);
}

QString GenPicture(const QString& Path, int W, int H, QRgb Colour) {
  QImage I(W, H, QImage::Format_RGB32);
  // The ending chooses the format: ".png" in small letters gives PNG and anything else JPEG. The
  // folder must exist already, since save does not make one.
  I.fill(Colour);
  I.save(Path, Path.endsWith(QStringLiteral(".png")) ? "PNG" : "JPEG");
  return Path;
}

void GenEnvelope(TVolumeMapControl* M, int32_t Points, int64_t Length) {
  if (!M) return;
  // Spreads the points evenly from 0 and stops short of the end: 3 points over a Length of 900 get
  // the times 0, 300 and 600 and the volumes 40, 60 and 80. Zero points add nothing. The volume
  // grows with k and has no upper limit here.
  for (int32_t k = 0; k < Points; ++k) M->AddPoint({Length * k / std::max(1, Points), 40 + 20 * k}, false);
  M->Sort();
}

// The clip kind of clip i: fourteen videos, four photos, a title and a slide in every twenty; in a
// project of fewer clips the first four hold one of each kind.
TVideoItemType GenKind(int32_t i, int32_t Clips) {
  // A project of 6 clips gets video, photo, title, slide, video, video: past the first four the
  // rule below takes over, and it begins with videos.
  if (Clips < 20 && i < 4) return std::array{tiVideo, tiPhoto, tiTitle, tiSlide}[size_t(i)];
  const int32_t r = i % 20;
  // Remainders 0..13 are videos, 14..17 photos, 18 a title and 19 a slide, so clip 38 is a title.
  // With 20 clips or more the first photo is clip 14.
  return r < 14 ? tiVideo : r < 18 ? tiPhoto : r == 18 ? tiTitle : tiSlide;
}

// Seventeen significant digits tell any two different doubles apart, so a value changed in its
// last bit still gives a different line. A float is widened first: 0.1f prints as
// 0.10000000149011612.
QString GenNumber(double X) { return QString::number(X, 'g', 17); }

QString GenBytes(const QString& File) {
  QFile F(File);
  // The marker keeps a file that cannot be read apart from an empty one, whose text is empty.
  return F.open(QIODevice::ReadOnly) ? QString::fromLatin1(F.readAll().toBase64()) : QStringLiteral("<none>");
}

QString GenEnvelopeText(const TVolumeMapControl* M) {
  // A missing map gives a dash and a map without points an empty text. Otherwise the points follow
  // in their stored order as time and volume, for example 0@40 300@60.
  if (!M) return QStringLiteral("-");
  QStringList L;
  for (int32_t k = 0; k < M->Count(); ++k)
    L << GenNumber(M->GetPoint(k).Time) + u'@' + GenNumber(M->GetPoint(k).Volume);
  return L.join(u' ');
}

// Builds a project over an empty storyboard with Fill and saves it as Folder + Name.
QString GenSaveProject(const QString& Folder, const QString& Name, const std::function<void(TProjectSplicer&)>& Fill) {
  // Board is declared before P so that it outlives the project pointing at it. StoryBoard must be
  // set before Fill runs, because Fill places tracks and layers through it.
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  Fill(P);
  const QString File = Folder + Name;
  P.SaveProject(File, false, true);
  return File;
}

// Copies a made media file into Folder, so that media and project share one folder; "" on failure.
QString GenOwnCopy(const QString& Made, const QString& Folder, const QString& Name) {
  // An empty path means the file was not made, and is passed on as the failure it is.
  if (Made.isEmpty()) return QString();
  const QString Own = Folder + Name;
  // QFile::copy does not overwrite, so a copy left by an earlier run must go first, or the media
  // would be reported as failed.
  QFile::remove(Own);
  return QFile::copy(Made, Own) ? Own : QString();
}

}  // namespace

TGeneratedMedia GenerateProjectMedia(const QString& Folder, const TProjectShape& Shape) {
  TGeneratedMedia M;
  QDir().mkpath(Folder);
  for (int32_t i = 0; i < Shape.VideoFiles; ++i) {
    // A file holds 2 s of test pattern with a sine tone of its own, 300 Hz for file 0 and 320 Hz
    // for file 1. GenerateProject relies on this length and on the size of 320 x 240 for its cuts
    // and crops, so a change here must be followed there.
    const QString Made = MakeMediaFile(
        QStringLiteral("gen-v%1.mp4").arg(i),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=%1:d=2").arg(300 + 20 * i), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
         QStringLiteral("aac"), QStringLiteral("-shortest")});
    const QString Own = GenOwnCopy(Made, Folder, QStringLiteral("v%1.mp4").arg(i));
    if (Own.isEmpty()) return M;
    M.Videos << Own;
  }
  // The red part grows by 20 from photo to photo and tells them apart. The size of 640 x 480 is
  // repeated as PhotoSize in GenerateProject.
  for (int32_t i = 0; i < Shape.PhotoFiles; ++i)
    M.Photos << GenPicture(Folder + QStringLiteral("p%1.jpg").arg(i), 640, 480, qRgb(20 * i, 100, 200));
  const QString Tone = MakeMediaFile(QStringLiteral("gen-tone.m4a"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=f=500:d=1"), QStringLiteral("-c:a"), QStringLiteral("aac")});
  M.Tone = GenOwnCopy(Tone, Folder, QStringLiteral("tone.m4a"));
  // Reached only when each video was made and copied, so the tone alone decides here.
  M.Ok = !M.Tone.isEmpty();
  return M;
}

// Changes nothing without a storyboard or usable media. Clips, video layers and audio entries pick
// their files by remainder, so the set needs at least one video, and one photo where photo clips
// occur. Items, tracks and layers move into their lists when added, so their fields are set before
// that; a clip's envelope is the exception, as it belongs to the frame that the storyboard holds
// for the clip.
void GenerateProject(TProjectSplicer& P, const TGeneratedMedia& Media, const TProjectShape& Shape) {
  IStoryboard* SB = P.StoryBoard;
  if (!SB || !Media.Ok) return;
  // One probe per video file; the clips are copies.
  std::vector<std::unique_ptr<TVideoItemFile>> Probed;
  for (const QString& V : Media.Videos) {
    Probed.push_back(std::make_unique<TVideoItemFile>());
    Probed.back()->LoadFromFileVideo(V);
  }
  // Effects texts of a turn and two image effects, and a colour correction.
  QString Effects[2];
  // Text 0 carries a turn of 180 and text 1 a turn of 90. Even clips and video-layer tracks take
  // the first, odd ones the second.
  for (int32_t k = 0; k < 2; ++k) {
    TVideoEffectsManager M;
    M.SetAngleRotate(k ? 90 : 180);
    auto Toning = std::make_unique<TToningEffect>();
    Toning->Enabled = true;
    M.AddImageEffect(std::move(Toning));
    auto Light = std::make_unique<TNewCoolLightEffect>();
    Light->Enabled = true;
    M.AddImageEffect(std::move(Light));
    Effects[k] = M.SaveToString();
  }
  TVlmQtEffects Correction;
  Correction.Saturation = 20;
  Correction.Temperature = -10;
  Correction.Contrast = 15;
  const QString Colour = Correction.SaveToString();
  // Derived from the first photo's path, so the slides' pictures end up in the media folder
  // although no folder is passed in.
  const QString Pictures = QFileInfo(Media.Photos.value(0)).path() + QStringLiteral("/");
  for (int32_t i = 0; i < Shape.Clips; ++i) {
    std::unique_ptr<TVideoItem> V;
    switch (GenKind(i, Shape.Clips)) {
      case tiVideo: {
        // With 3 files, clip 7 copies number 1. F below refers into the item that V owns and is
        // good until V is moved away.
        V = TProjectSplicer::DuplicateItem(*Probed[size_t(i) % Probed.size()]);
        auto& F = static_cast<TVideoItemFile&>(*V);
        // A copy leaves the file's length out; a clip added from its file has it.
        F.SetFileDuration(Probed[size_t(i) % Probed.size()]->FileDuration());
        // Begins at 0, 100 or 200 ms and ends at 1800, inside the 2000 ms the file lasts, so each
        // video clip is trimmed at its end.
        F.CutBegin = 100 * (i % 3);
        F.CutEnd = 1800;
        break;
      }
      case tiPhoto: {
        auto F = std::make_unique<TVideoItemPhoto>();
        F->PhotoFile = Media.Photos[i % Media.Photos.size()];
        // Must match the size GenerateProjectMedia gives its photos, since no file is opened here
        // to find it.
        F->PhotoSize = TPoint(640, 480);
        F->Duration = 3000 + 100 * (i % 5);
        V = std::move(F);
        break;
      }
      case tiTitle: {
        auto T = std::make_unique<TVideoItemTitles>();
        // A title's pictures live in its work folder.
        T->TitleFile = GenPicture(T->PlxTempDir() + QStringLiteral("title.png"), 48, 27, qRgb(250, 250, 0));
        T->PathImage = GenPicture(T->PlxTempDir() + QStringLiteral("tfill.png"), 16, 9, qRgb(0, 250, 250));
        T->TitleSize = TPoint(1920, 1080);
        T->OrigSize = T->TitleSize;
        T->Duration = 4000;
        V = std::move(T);
        break;
      }
      default: {
        auto S = std::make_unique<TVideoItemSlide>();
        // These pictures lie beside the photos and not in a work folder of the item, so their
        // names carry the clip number to keep one slide from overwriting another's.
        S->SlideFile = GenPicture(Pictures + QStringLiteral("slide%1.png").arg(i), 64, 36, qRgb(0, 200, i % 256));
        S->PathImage = GenPicture(Pictures + QStringLiteral("fill%1.png").arg(i), 16, 9, qRgb(0, 0, 250));
        S->SlideSize = TPoint(1280, 720);
        S->OrigSize = S->SlideSize;
        S->Duration = 5000;
        V = std::move(S);
        break;
      }
    }
    // From here down to the blur settings the values repeat with different periods, so the
    // switches meet in changing combinations: clip 12 has pan and zoom with a background blur,
    // clip 13 is muted and cropped. Changing one period changes which combinations a project of a
    // given size covers.
    V->Transition.Index = i % 7;
    V->Transition.Duration = 400 + 10 * (i % 5);
    V->Volume = 60 + i % 60;
    V->Mute = i % 9 == 4;
    V->EffectsData = Effects[size_t(i % 2)];
    V->EffectsQtData = Colour;
    V->UpdateVideo.Brightness = 10 + i % 20;
    V->UpdateVideo.Contrast = -5;
    V->UpdateVideo.Saturation = 7;
    V->CropInfo.FApply = i % 4 == 1;
    // Set with the crop switched off as well, so an unused crop still carries values through a
    // save. These are fractions, while the crop of a video-layer track below is in pixels.
    V->CropInfo.X = 0.1f;
    V->CropInfo.W = 0.5f;
    V->CropInfo.SrcSize = TPoint(640, 480);
    V->PanZoomInfo.Apply = i % 5 == 2;
    V->PanZoomInfo.RectEnd = TFloatRect(0.1f, 0.1f, 0.9f, 0.9f);
    V->BlurInfo.UseBackgroundBlur = i % 3 == 0;
    V->BlurInfo.BlurRadius = 12;
    // Zero or less switches censorship off and also keeps the remainder from dividing by zero. A
    // value of 3 picks the clips 0, 3, 6 and so on.
    if (Shape.CensoredEvery > 0 && i % Shape.CensoredEvery == 0) {
      // Only the kinds that carry a censorship list get an area.
      if (V->Censors()) {
        TCensorArea* A = V->Censors()->GetCensorArea(V->Censors()->AddCensorship());
        A->SetMode(tcmBlur);
        // Counts from 1: CensorKeyPoints of 4 adds three points, at 100, 200 and 300, and a value
        // of 1 adds none.
        for (int32_t k = 1; k < Shape.CensorKeyPoints; ++k) A->AddKeyPoint(k * 100);
      }
    }
    // A ready storyboard picture spares each clip a composed preview.
    TBitmap32 Preview(32, 18);
    // V is empty after the move, so the envelope is reached through the frame at the returned
    // index.
    const int32_t Index = P.AddItem(std::move(V), false, true, -1, true, &Preview);
    if (TFrame* F = SB->FrameList().GetFrame(Index); F && F->VolumeMapControl) {
      // Points that came with the added clip are dropped, so the map holds just the ones made
      // below. A frame without a volume map is passed over.
      F->VolumeMapControl->Clear();
      GenEnvelope(F->VolumeMapControl.get(), Shape.EnvelopePoints, F->Duration());
    }
  }

  // Fills either sound lane. FirstId keeps their ids apart, music counting from 1 and voice from
  // 100001, which holds for up to 100000 music tracks.
  const auto AddTracks = [&](TTrackList& Lane, int32_t Count, int32_t FirstId) {
    for (int32_t i = 0; i < Count; ++i) {
      auto T = std::make_unique<TMusicTrack>(&Lane);
      T->ID = FirstId + i;
      T->FileName = Media.Tone;
      T->Title = QStringLiteral("Дорожка %1").arg(i);
      T->Duration = 1000;
      T->CutBegin = 50;
      // Ends at 950, 949 or 948 ms. The envelope's length of 900 below is the span from CutBegin
      // 50 to the latest of these ends.
      T->CutEnd = 950 - i % 3;
      T->SilenceDuration = 200 * i;
      T->FaderIn = 100;
      T->FaderOut = 150;
      T->Mute = i % 4 == 3;
      T->VolumeTrack = 80 + i % 20;
      GenEnvelope(T->VolumeMapControl.get(), Shape.EnvelopePoints, 900);
      Lane.AddTrack(std::move(T), false);
    }
  };
  AddTracks(SB->LayerMusic(), Shape.MusicTracks, 1);
  AddTracks(SB->LayerRecords(), Shape.VoiceTracks, 100001);

  TlayersList& Overlay = SB->LayerLayers();
  for (int32_t i = 0; i < Shape.OverlayTracks; ++i) {
    auto T = std::make_unique<TLayerTrack>(&Overlay);
    T->ID = i + 1;
    // The lower limit of 1 keeps a shape without levels from dividing by zero; its tracks then lie
    // on level 0.
    T->Level = i % std::max(1, Shape.OverlayLevels);
    // Tracks start 500 ms apart and last 1500, so up to three run at once. With three levels the
    // tracks of one level just meet: track 0 ends at 1500, where track 3 begins. Fewer levels make
    // them overlap.
    T->CutBegin = 500 * i;
    T->CutEnd = 500 * i + 1500;
    T->Title = QStringLiteral("Надпись %1").arg(i);
    Overlay.AppendLayer(std::move(T));
  }
  TlayersList& VideoLane = SB->LayerVideoLayers();
  for (int32_t i = 0; i < Shape.VideoLayerTracks; ++i) {
    auto T = std::make_unique<TVideoLayerTrack>(&VideoLane);
    T->ID = 1000 + i;
    T->Level = i % 3;
    // Neighbours overlap by 800 ms but lie on different levels. Tracks 0 and 3 share level 0 and
    // stay clear of each other at 0..1800 and 3000..4800.
    T->CutBegin = 1000 * i;
    T->CutEnd = 1000 * i + 1800;
    // The picture layer lives in the overlay canvas, which a model without one never binds: the
    // record holds only its id, and the track the source, crop and sound it shows.
    T->AddPlxLayer(GenVideoLayerId(i), nullptr);
    // File, length and cut must equal those GenTemplate writes into the picture layer of the same
    // i, hence the shared functions. The source times are in microseconds, unlike CutBegin and
    // CutEnd above.
    T->VideoFileName = GenVideoLayerFile(Media, i);
    T->VideoMaxDuration = GenVideoLayerLength;
    T->VideoCutBgn = GenVideoLayerCutBgn(i);
    T->VideoCutEnd = GenVideoLayerCutEnd;
    T->AudioStreamCount = 1;
    T->AudioVolume = 70 + i % 50;
    T->GainVolume = 1.5;
    T->Mute = i % 3 == 2;
    T->EffectsData = Effects[size_t(i % 2)];
    T->CropInfo.FApply = true;
    T->CropInfo.SrcSize = TPoint(320, 240);
    // The crop stays inside the 320 x 240 source: at most 16 + 249 = 265 across and 8 + 150 = 158
    // down.
    T->CropInfo.X = 16;
    T->CropInfo.Y = 8;
    T->CropInfo.W = 200 + i % 50;
    T->CropInfo.H = 150;
    GenEnvelope(T->VolumeMapControl.get(), Shape.EnvelopePoints, 1800);
    VideoLane.AppendLayer(std::move(T));
  }

  P.SetLayersData(GenTemplate(Shape, Media));
  P.SetRatio(16, 9);
  P.SetAutoRatio(false);
  P.SetMixMusic(true);
  P.SetMixVol(40);
  P.TextStyleCurIndex = 3;
  // Entries start 1000 apart and last 2000, so each overlaps the one after it by 1000.
  for (int32_t i = 0; i < Shape.AudioEntries; ++i)
    P.AudioList->AudioFiles.push_back(
        TAudioFile{Media.Videos[i % Media.Videos.size()], QStringLiteral("end%1").arg(i), 1000 * i, 2000, QString()});
  P.ProjectFiles() << Media.Videos << Media.Photos;
}

// Clips are read from the project's own list; frames, lanes and layers come from the storyboard,
// so the text of a project without one ends after its clips. The lines follow the order of the
// lists, which makes a moved item count as a difference. A change of wording must reach both sides
// of a comparison, so expected texts should be made by this function too.
QStringList ProjectModel(const TProjectSplicer& P) {
  QStringList L;
  L << QStringLiteral("ratio %1:%2 auto %3").arg(P.Ratio().X).arg(P.Ratio().Y).arg(P.AutoRatio());
  L << QStringLiteral("mix %1 %2 style %3 postcard %4")
           .arg(P.MixMusic())
           .arg(P.MixVol())
           .arg(P.TextStyleCurIndex)
           .arg(P.VideoPostCard());
  L << QStringLiteral("template ") + P.LayersData();
  for (const TAudioFile& A : P.AudioList->AudioFiles)
    L << QStringLiteral("audio %1 %2 %3 %4").arg(A.FileName, A.EndFile).arg(A.TimeStart).arg(A.TimeLength);
  L << QStringLiteral("files ") + P.ProjectFiles().join(QLatin1Char('|'));
  IStoryboard* SB = P.StoryBoard;
  // List and the storyboard's frames are read with the same index, so frame i has to belong to
  // clip i.
  for (int32_t i = 0; i < int32_t(P.List.size()); ++i) {
    const TVideoItem& V = *P.List[size_t(i)];
    // Effects texts as the file carries them ("#" stands for "<"), by their digest.
    const auto Digest = [](const QString& Text) {
      // The replacement lets a text taken from a file and the text it was saved from give the same
      // digest. It works on a copy, because replace changes the string in place.
      return QString::fromLatin1(
          QCryptographicHash::hash(QString(Text).replace(u'<', u'#').toUtf8(), QCryptographicHash::Md5).toHex());
    };
    const QString Effects = Digest(V.EffectsData) + u'/' + Digest(V.EffectsQtData);
    const TUpdateVideo& U = V.UpdateVideo;
    L << QStringLiteral("clip %1 kind %2 id %3 dur %4 tr %5/%6 vol %7 mute %8 fx %9 gain %10")
             .arg(i)
             .arg(V.TypeItem)
             .arg(V.ID())
             .arg(V.Duration)
             .arg(V.Transition.Index)
             .arg(V.Transition.Duration)
             .arg(V.Volume)
             .arg(V.Mute)
             .arg(Effects)
             .arg(GenNumber(V.GainVolume));
    L << QStringLiteral("  colour %1 %2 %3 crop %4 %5 %6 %7x%8 panzoom %9")
             .arg(U.Brightness)
             .arg(U.Contrast)
             .arg(U.Saturation)
             .arg(V.CropInfo.FApply)
             .arg(GenNumber(V.CropInfo.X), GenNumber(V.CropInfo.W))
             .arg(V.CropInfo.SrcSize.X)
             .arg(V.CropInfo.SrcSize.Y)
             .arg(V.PanZoomInfo.Apply);
    L << QStringLiteral("  blur %1 %2 scale %3 flip %4 opacity %5 background %6 %7")
             .arg(V.BlurInfo.UseBackgroundBlur)
             .arg(V.BlurInfo.BlurRadius)
             .arg(GenNumber(V.BlurInfo.BlurScale))
             .arg(V.BlurInfo.BlurFlip)
             .arg(V.BlurInfo.BlurTransparent)
             .arg(V.UseBackgroundColor())
             .arg(V.BackgroundColor());
    // An item without a censorship list gives null here and adds no lines.
    if (const TCensors* C = V.Censors())
      for (int32_t a = 0; a < C->Count(); ++a) {
        const TCensorArea* A = C->GetCensorArea(a);
        QStringList Times;
        for (int32_t k = 0; k < A->Count(); ++k) Times << GenNumber(A->GetCensorKeyPoint(k)->Time);
        L << QStringLiteral("  censor %1 mode %2 at %3").arg(a).arg(int(A->Mode())).arg(Times.join(u' '));
      }
    if (V.TypeItem == tiVideo) {
      const auto& F = static_cast<const TVideoItemFile&>(V);
      L << QStringLiteral("  video %1 cut %2..%3 size %4x%5")
               .arg(F.VideoFile)
               .arg(F.CutBegin)
               .arg(F.CutEnd)
               .arg(GenNumber(F.VideoSize.X), GenNumber(F.VideoSize.Y));
    } else if (V.TypeItem == tiPhoto) {
      const auto& F = static_cast<const TVideoItemPhoto&>(V);
      L << QStringLiteral("  photo %1 size %2x%3").arg(F.PhotoFile).arg(F.PhotoSize.X).arg(F.PhotoSize.Y);
    } else if (V.TypeItem == tiSlide) {
      const auto& S = static_cast<const TVideoItemSlide&>(V);
      // PathImage and SlideFile enter by their bytes and not by their paths, so pictures kept in
      // another folder still match, while a changed or unreadable picture gives a different line.
      L << QStringLiteral("  slide %1 fill %2 size %3x%4 picture %5")
               .arg(S.NameImage, GenBytes(S.PathImage))
               .arg(S.SlideSize.X)
               .arg(S.SlideSize.Y)
               .arg(GenBytes(S.SlideFile));
    } else if (V.TypeItem == tiTitle) {
      const auto& T = static_cast<const TVideoItemTitles&>(V);
      L << QStringLiteral("  title %1 size %2x%3").arg(T.NameImage).arg(T.TitleSize.X).arg(T.TitleSize.Y);
    }
    if (const TFrame* F = SB ? SB->FrameList().GetFrame(i) : nullptr) {
      // The envelope is printed for frames whose wave data names a file. For the others a dash
      // stands in, whatever points the map holds.
      const bool Sound = F->WavePaintData && !F->WavePaintData->FileName.isEmpty();
      L << QStringLiteral("  frame %1 transition %2 envelope %3")
               .arg(F->Duration())
               .arg(F->EffectDuration())
               .arg(Sound ? GenEnvelopeText(F->VolumeMapControl.get()) : QStringLiteral("-"));
    }
  }
  if (!SB) return L;
  L << QStringLiteral("links %1 %2 %3 %4")
           .arg(SB->LayerLayersLink())
           .arg(SB->LayerVideoLayersLink())
           .arg(SB->MusicTracksLink())
           .arg(SB->RecordsTracksLink());
  // Both lanes are written in the same form and the line does not name its lane; music comes
  // first, so the order tells them apart.
  for (TTrackList* Lane : {&SB->LayerMusic(), &SB->LayerRecords()}) {
    L << QStringLiteral("lane volume %1 faders %2 %3 %4")
             .arg(Lane->Volume)
             .arg(Lane->FadersEnabled)
             .arg(Lane->FadersStart)
             .arg(Lane->FadersEnd);
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      const TMusicTrack* T = Lane->GetTrack(i);
      L << QStringLiteral("  track %1 %2 %3 dur %4 cut %5..%6 silence %7 faders %8 %9")
               .arg(T->ID)
               .arg(T->FileName, T->Title)
               .arg(T->Duration)
               .arg(T->CutBegin)
               .arg(T->CutEnd)
               .arg(T->SilenceDuration)
               .arg(T->FaderIn)
               .arg(T->FaderOut);
      L << QStringLiteral("    mute %1 volume %2 envelope %3")
               .arg(T->Mute)
               .arg(T->VolumeTrack)
               .arg(GenEnvelopeText(T->VolumeMapControl.get()));
    }
  }
  for (TlayersList* Lane : {&SB->LayerLayers(), &SB->LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      const TLayerTrack* T = Lane->GetLayer(i);
      L << QStringLiteral("layer %1 %2 level %3 cut %4..%5 title %6")
               .arg(T->ClassName())
               .arg(T->ID)
               .arg(T->Level)
               .arg(T->CutBegin)
               .arg(T->CutEnd)
               .arg(T->Title);
      QStringList Ids;
      // Ids are listed in the track's own order, so the same layers in another order are a
      // difference.
      for (int64_t k = 0; k < T->PlxCount(); ++k) Ids << QString::number(T->GetPlxIDFromIndex(k));
      L << QStringLiteral("  layers %1").arg(Ids.join(u' '));
      // Null for a track that is no video layer; it then has no source, crop and sound lines.
      if (const TVideoLayerTrack* V = Lane->GetVideoLayer(i)) {
        const TVLCropInfo& C = V->CropInfo;
        L << QStringLiteral("  source %1 %2 %3..%4")
                 .arg(V->VideoFileName)
                 .arg(V->VideoMaxDuration)
                 .arg(V->VideoCutBgn)
                 .arg(V->VideoCutEnd);
        L << QStringLiteral("  crop %1 %2x%3 at %4,%5 %6x%7")
                 .arg(C.FApply)
                 .arg(C.SrcSize.X)
                 .arg(C.SrcSize.Y)
                 .arg(GenNumber(C.X), GenNumber(C.Y), GenNumber(C.W), GenNumber(C.H));
        // The effects text enters by its length alone, unlike the digests of the clips: another
        // text of equal length gives the same line.
        L << QStringLiteral("  sound %1 %2 mute %3 streams %4 fx %5 envelope %6")
                 .arg(V->AudioVolume)
                 .arg(GenNumber(V->GainVolume))
                 .arg(V->Mute)
                 .arg(V->AudioStreamCount)
                 .arg(V->EffectsData.size())
                 .arg(GenEnvelopeText(V->VolumeMapControl.get()));
      }
    }
  return L;
}

::testing::AssertionResult SameProject(const TProjectSplicer& P, const QStringList& Expected) {
  const QStringList Got = ProjectModel(P);
  // Goes on to the end of the longer list. Past the shorter one value yields an end marker, so a
  // missing or extra line is found as a difference and no index runs out of range. The search
  // stops at the first difference, and the reported number counts from 0.
  for (qsizetype i = 0; i < std::max(Got.size(), Expected.size()); ++i)
    if (Got.value(i, QStringLiteral("<end>")) != Expected.value(i, QStringLiteral("<end>")))
      return ::testing::AssertionFailure() << "line " << i << ": got \"" << Got.value(i).toStdString()
                                           << "\", expected \"" << Expected.value(i).toStdString() << "\"";
  return ::testing::AssertionSuccess();
}

// Writes the elements one by one and not through SaveProject, which leaves the major version and
// the choice of elements to this function. The element names are part of the file format, so a
// changed literal here makes a different file and not just a different label.
void WriteLegacyProject(const QString& FileName, const QString& Photo, const QString& Video, const QString& Tone,
                        int32_t Major, const std::vector<TLegacyAudio>& Audio) {
  // The sections come from our own writers, over lanes made for the purpose.
  TTrackList Music, Records;
  for (TTrackList* Lane : {&Music, &Records}) {
    auto T = std::make_unique<TMusicTrack>(Lane);
    // Follows the generator's ranges, where voice ids lie above 100000, so the two lanes share no
    // id.
    T->ID = Lane == &Music ? 7 : 100007;
    T->FileName = Tone;
    T->Title = QStringLiteral("Старая дорожка");
    T->Duration = 1000;
    T->CutEnd = 1000;
    Lane->AddTrack(std::move(T), false);
  }
  TlayersList Overlay;
  auto L = std::make_unique<TLayerTrack>(&Overlay);
  L->ID = 3;
  L->Level = 1;
  L->CutEnd = 2500;
  L->Title = QStringLiteral("Старая надпись");
  Overlay.AppendLayer(std::move(L));

  TProjectFile PF;
  // The name comes before OpenFile, which has no other way to learn it. Elements are then added
  // from the root down, as each one is hung under the parent passed to AddElementXML.
  PF.SetFileName(FileName);
  PF.OpenFile(false, 0, false);
  TElementDocXML* Root = PF.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Ver = PF.AddElementXML(QStringLiteral("VersionInfo"), Root);
  PF.WriteInteger(Ver, QStringLiteral("MajNumber"), Major);
  PF.WriteInteger(Ver, QStringLiteral("MinNumber"), 0);
  PF.WriteBoolean(Root, QStringLiteral("VideoPostCardFlag"), true);
  TElementDocXML* Layers = PF.AddElementXML(QStringLiteral("Layers"), Root);
  PF.WriteString(Layers, QStringLiteral("LayersData"), QStringLiteral("?xml version=\"1.0\"?>&#62;<PlxProject/>"));
  PF.WriteString(Layers, QStringLiteral("LayersDataInfo"), SaveLayersToString(Overlay, false));
  PF.WriteString(PF.AddElementXML(QStringLiteral("Musics"), Root), QStringLiteral("MusicsData"),
                 SaveTracksToString(QStringLiteral("TracksDataInfo"), Music));
  PF.WriteString(PF.AddElementXML(QStringLiteral("Records"), Root), QStringLiteral("RecordsData"),
                 SaveTracksToString(QStringLiteral("TracksDataInfo"), Records));
  // The track lists' settings after the sections, which carry their own.
  TElementDocXML* Params = PF.AddElementXML(QStringLiteral("TrackListParams"), Root);
  // Just a part of the settings is written: the music list gets no FadersEnd, and the records list
  // gets its volume alone.
  PF.WriteInteger(Params, QStringLiteral("Volume"), 200);
  PF.WriteBoolean(Params, QStringLiteral("FadersEnabled"), true);
  PF.WriteInteger(Params, QStringLiteral("FadersStart"), 700);
  TElementDocXML* RecordParams = PF.AddElementXML(QStringLiteral("RecordsListParams"), Root);
  PF.WriteInteger(RecordParams, QStringLiteral("Volume"), 90);
  // Written as the text 0, where the flags above go through WriteBoolean.
  PF.WriteString(Root, QStringLiteral("MusicOn"), QStringLiteral("0"));
  TElementDocXML* PhotoItem = PF.AddElementXML(QStringLiteral("Item"), Root);
  // The photo is written without its size and the video without CutBegin and Duration, so a reader
  // has to get these from elsewhere.
  PF.WriteInteger(PhotoItem, QStringLiteral("TypeItem"), tiPhoto);
  PF.WriteInteger(PhotoItem, QStringLiteral("ID"), 5);
  PF.WriteInteger(PhotoItem, QStringLiteral("Duration"), 3500);
  PF.WriteString(PhotoItem, QStringLiteral("FileName"), Photo);
  TElementDocXML* VideoItem = PF.AddElementXML(QStringLiteral("Item"), Root);
  PF.WriteInteger(VideoItem, QStringLiteral("TypeItem"), tiVideo);
  PF.WriteInteger(VideoItem, QStringLiteral("ID"), 6);
  PF.WriteString(VideoItem, QStringLiteral("FileName"), Video);
  PF.WriteInteger(VideoItem, QStringLiteral("CutEnd"), 1500);
  // Lists the video alone; the photo is used by an item but is absent here.
  TElementDocXML* Files = PF.AddElementXML(QStringLiteral("ProjectFiles"), Root);
  PF.WriteString(PF.AddElementXML(QStringLiteral("ProjectFile"), Files), QStringLiteral("FileName"), Video);
  // With no entries the AudioProject element is left out altogether and not written empty.
  if (!Audio.empty()) {
    TElementDocXML* List = PF.AddElementXML(QStringLiteral("AudioProject"), Root);
    for (const TLegacyAudio& A : Audio) {
      TElementDocXML* E = PF.AddElementXML(QStringLiteral("AudioFile"), List);
      PF.WriteString(E, QStringLiteral("FileName"), A.FileName);
      PF.WriteInteger(E, QStringLiteral("TimeStart"), A.TimeStart);
      PF.WriteInteger(E, QStringLiteral("TimeLength"), A.TimeLength);
    }
  }
  // Flushed first, while the file is still open to take the elements.
  PF.FlushXML();
  PF.CloseFile();
}

QString GenerateProjectFile(const QString& Folder, const TProjectShape& Shape, const QString& Name) {
  QDir().mkpath(Folder);
  // The slash at the end is needed, as file names are joined to the folder directly. The project
  // file itself goes one level up, into Folder.
  const TGeneratedMedia Media = GenerateProjectMedia(Folder + QStringLiteral("media/"), Shape);
  if (!Media.Ok) return QString();
  // The fill runs before GenSaveProject returns, so it may hold the local Media by reference.
  return GenSaveProject(Folder, Name, [&](TProjectSplicer& P) { GenerateProject(P, Media, Shape); });
}

TGeneratedMedia GenerateDemoMedia(const QString& Folder) {
  TGeneratedMedia M;
  QDir().mkpath(Folder);
  // Two moving gradients of their own colours, each with a tone of its own pitch.
  const std::array<std::pair<const char*, int>, 2> Clips{{{"c0=0x1b4f9c:c1=0xf2a33a:c2=0x2bb3a0", 440},
                                                          {"c0=0x7a2a8c:c1=0x31c4e8:c2=0xf5e663", 660}}};
  // i + 1 seeds the gradient and numbers the file: clip1.mp4 has a tone of 440 Hz and clip2.mp4
  // one of 660 Hz, 5 s each. A clip that fails ends the function at once, before Ok is reached.
  for (size_t i = 0; i < Clips.size(); ++i) {
    const QString Made = MakeMediaFile(
        QStringLiteral("demo-clip%1.mp4").arg(i),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("gradients=s=640x360:r=25:d=5:n=3:seed=%1:speed=0.03:%2").arg(i + 1).arg(QLatin1String(Clips[i].first)),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=f=%1:d=5").arg(Clips[i].second), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-shortest")});
    const QString Own = GenOwnCopy(Made, Folder, QStringLiteral("clip%1.mp4").arg(i + 1));
    if (Own.isEmpty()) return M;
    M.Videos << Own;
  }
  // A single frame is taken as the picture. Its size of 1600 x 1200 is repeated as PhotoSize in
  // GenerateDemoProjectFile, and the two must change together.
  const QString Photo = GenOwnCopy(
      MakeMediaFile(QStringLiteral("demo-photo.jpg"),
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("gradients=s=1600x1200:n=4:seed=7:c0=0xe4572e:c1=0x17bebb:c2=0xffc914:c3=0x2e282a"),
                     QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-q:v"), QStringLiteral("3")}),
      Folder, QStringLiteral("photo.jpg"));
  if (Photo.isEmpty()) return M;
  M.Photos << Photo;
  // Sounds whose loudness changes, so that the lanes draw a shape.
  M.Tone = GenOwnCopy(MakeMediaFile(QStringLiteral("demo-music.m4a"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("aevalsrc=0.5*(sin(2*PI*262*t)+sin(2*PI*330*t))*(0.55+0.45*sin(2*PI*0.4*t)):"
                                                    "s=44100:d=12"),
                                     QStringLiteral("-c:a"), QStringLiteral("aac")}),
                      Folder, QStringLiteral("music.m4a"));
  // A tone of 180 Hz shaped by the absolute value of a 1.3 Hz sine, so it swells 2.6 times a
  // second. Its 4 s and the music's 12 s return as track lengths in GenerateDemoProjectFile.
  M.Voice = GenOwnCopy(MakeMediaFile(QStringLiteral("demo-voice.m4a"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("aevalsrc=0.9*sin(2*PI*180*t)*abs(sin(2*PI*1.3*t)):s=44100:d=4"),
                                      QStringLiteral("-c:a"), QStringLiteral("aac")}),
                       Folder, QStringLiteral("voice.m4a"));
  // Clips and photo were checked on the way, so the two sounds are what is left to test.
  M.Ok = !M.Tone.isEmpty() && !M.Voice.isEmpty();
  return M;
}

QString GenerateDemoProjectFile(const QString& Folder, const QString& Name) {
  QDir().mkpath(Folder);
  const TGeneratedMedia Media = GenerateDemoMedia(Folder + QStringLiteral("media/"));
  if (!Media.Ok) return QString();
  return GenSaveProject(Folder, Name, [&](TProjectSplicer& P) {
    // As the window adds them: each clip with the new clips' transition, the photo at its own size.
    for (const QString& V : Media.Videos) {
      auto F = std::make_unique<TVideoItemFile>();
      if (!F->LoadFromFileVideo(V)) return;
      // Passes no ready storyboard picture, unlike GenerateProject, which hands one in to save the
      // project that work.
      P.AddItem(std::move(F), false, true, -1, true, nullptr);
    }
    auto Photo = std::make_unique<TVideoItemPhoto>();
    Photo->PhotoFile = Media.Photos.value(0);
    Photo->PhotoSize = TPoint(1600, 1200);
    Photo->OrigSize = Photo->PhotoSize;
    P.AddItem(std::move(Photo), false, true, -1, false, nullptr);
    P.SetRatio(16, 9);
    // The music from the start, the voice-over after 2 s.
    for (auto [Lane, File, Length, Silence] : {std::tuple{&P.StoryBoard->LayerMusic(), Media.Tone, 12000, 0},
                                               std::tuple{&P.StoryBoard->LayerRecords(), Media.Voice, 4000, 2000}}) {
      auto T = std::make_unique<TMusicTrack>(Lane);
      T->FileName = File;
      // The cut ends where the file does, so the track plays to its end. Length must equal the
      // duration given to the sound in GenerateDemoMedia.
      T->Duration = T->CutEnd = Length;
      // Silence delays the sound: the voice is heard from 2000 to 6000 ms, inside the 12000 of the
      // music.
      T->SilenceDuration = Silence;
      // A point at either end makes the envelope span the whole track.
      T->VolumeMapControl->AddDefPoint(0);
      T->VolumeMapControl->AddDefPoint(Length);
      Lane->AddTrack(std::move(T), true);
    }
    P.ProjectFiles() << Media.Videos << Media.Photos << Media.Tone << Media.Voice;
  });
}
