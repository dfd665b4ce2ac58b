// The project container: one tree written for project files and autosave copies (F), memory
// containers (M) and undo snapshots (S).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "Units/project/ProjectHost.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/SplicerClassElementsIO.h"
#include "Units/project/SplicerClassLayers.h"
#include "Units/project/SplicerClassTracks.h"
#include "Units/project/Storyboard.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineWavePaint.h"
#include "Units/timeline/VlmAudioUtils.h"
#include "foundation/Utils.h"
#include "foundation/VlmLog.h"
#include "foundation/vx_Consts.h"
#include "foundation/vx_ProjectFile.h"
#include "foundation/vx_ProjectStream.h"
#include "platform/base/FileNames.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

// Empty after trimming spaces and control characters.
bool ProjectTextBlank(const QString& Text) {
  for (const QChar C : Text)
    if (C.unicode() > 32) return false;
  return true;
}

// A text as the UTF-16LE code units of a stream entry.
QByteArray ProjectUtf16Bytes(const QString& Text) {
  QByteArray B(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  return B;
}

template <class TDoc>
void ProjectWriteTextStream(TDoc& Doc, TElementDocXML* Parent, const QString& Tag, const QString& Text) {
  QByteArray Bytes = ProjectUtf16Bytes(Text);
  QBuffer Source(&Bytes);
  Source.open(QIODevice::ReadOnly);
  Doc.WriteStream(Parent, Tag, &Source);
}

// The layer-track section of a lane (root "TimeLineLayers" or "TimeLineVideoLayers"); empty for a lane
// without tracks.
QString ProjectLayerSection(TlayersList& Lane, const QString& RootName) {
  return SaveLayersToString(Lane, RootName == QStringLiteral("TimeLineVideoLayers"));
}

// A frame's storyboard picture (only snapshots write it).
void ProjectWriteFramePicture(TProjectStream& Doc, TElementDocXML* G, const TBitmap32& Picture) {
  Doc.WritePicture(G, QStringLiteral("Preview"), Picture, false);
}
void ProjectWriteFramePicture(TProjectFile& Doc, TElementDocXML* G, const TBitmap32& Picture) {
  QBuffer Bmp;
  Bmp.open(QIODevice::ReadWrite);
  if (WriteBmp32(&Bmp, Picture, false)) Doc.WriteStream(G, QStringLiteral("Preview"), &Bmp);
}

// The clip element of one clip: the file form in project files and memory containers, the stream
// form in snapshots.
TElementDocXML* ProjectWriteClip(TProjectFile& Doc, TElementDocXML* Root, TVideoItem& Item) {
  Item.SaveToFile(Root, Doc);
  return Item.NewElement;
}
TElementDocXML* ProjectWriteClip(TProjectStream& Doc, TElementDocXML* Root, TVideoItem& Item) {
  Item.SaveToStream(Root, Doc);
  return Item.NewElement;
}

template <class TDoc>
void ProjectWriteTimeLineGroup(TDoc& Doc, TElementDocXML* Root, const TFrame& Frame, int32_t Index) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("TimeLine_") + QString::number(Index), Root);
  try {
    if (Frame.Bitmap32) ProjectWriteFramePicture(Doc, G, *Frame.Bitmap32);
  } catch (...) {
    // The group is written without its picture.
  }
  static const struct {
    const char* Name;
    TIconIndex Icon;
  } Icons[] = {{"EffectIconVisible", iiEffect}, {"RotateIconVisible", iiRotate}, {"SoundIconVisible", iiSound},
               {"ImproveIconVisible", iiImprove}, {"CutIconVisible", iiCut},       {"SpeedIconVisible", iiSpeed},
               {"CropIconVisible", iiCrop},       {"TextIconVisible", iiText},     {"MuteIconVisible", iiMute},
               {"PanZoomIconVisible", iiPanZoom}};
  for (const auto& I : Icons) Doc.WriteBoolean(G, QString::fromLatin1(I.Name), Frame.IconsVisible[I.Icon]);
}

}  // namespace

// One storyboard clip as the tree holds it: its element (with the frame's envelope) and, in
// snapshots, its storyboard group named "TimeLine_" + Index. The clip takes the frame's transition
// and length first.
template <class TDoc>
void ProjectWriteFrameClip(TDoc& Doc, TElementDocXML* Root, TFrame& Frame, int32_t Index, bool S) {
  TVideoItem* Item = Frame.DataPointer;
  if (!Item) return;
  if (Item->Transition.Duration != Frame.EffectDuration()) Item->Transition.Duration = Frame.EffectDuration();
  if (Item->TypeItem != tiVideo && Item->Duration < Frame.Duration()) Item->Duration = Frame.Duration();
  TElementDocXML* E = ProjectWriteClip(Doc, Root, *Item);
  if (E && Frame.VolumeMapControl && Frame.WavePaintData && !Frame.WavePaintData->FileName.isEmpty())
    WriteVolumeMapGroup(Doc, E, *Frame.VolumeMapControl);
  // An offline clip gives back what its stored element held beyond what was written.
  if (E && Item->Offline()) WriteOfflineChildren(*Item, E);
  if (S) ProjectWriteTimeLineGroup(Doc, Root, Frame, Index);
}

// The writer of the project tree; Variant 'F' (file), 'M' (memory container), 'S' (snapshot) or
// 'H' (a snapshot's head: everything but the storyboard clips).
template <class TDoc>
void ProjectWriteTree(TProjectSplicer& P, TDoc& Doc, char Variant, bool ASaveProjectFiles) {
  IProjectHost* Host = P.Host();
  IStoryboard* SB = P.StoryBoard;
  const bool S = Variant == 'S' || Variant == 'H';
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Ver = Doc.AddElementXML(QStringLiteral("VersionInfo"), Root);
  int32_t Major = 0, Minor = 0;
  GetProjectVersion(Major, Minor);
  Doc.WriteInteger(Ver, QStringLiteral("MajNumber"), Major);
  Doc.WriteInteger(Ver, QStringLiteral("MinNumber"), Minor);
  if (P.VideoPostCard()) Doc.WriteBoolean(Root, QStringLiteral("VideoPostCardFlag"), true);
  if (Variant == 'F') Doc.WriteInteger(Root, QStringLiteral("ProjectDuration"), P.ProjectDuration());

  const QString LayersText = SB ? ProjectLayerSection(SB->LayerLayers(), QStringLiteral("TimeLineLayers")) : QString();
  const QString VideoText =
      SB ? ProjectLayerSection(SB->LayerVideoLayers(), QStringLiteral("TimeLineVideoLayers")) : QString();
  const bool Sections = !ProjectTextBlank(LayersText) || !ProjectTextBlank(VideoText);
  if (S || (!P.LayersData().isEmpty() && Sections)) {
    TElementDocXML* Layers = Doc.AddElementXML(QStringLiteral("Layers"), Root);
    if (!S && Host) {
      // The overlay document, packed into a temporary file that is removed once embedded.
      const QString Temp =
          QDir::tempPath() + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".xml");
      try {
        if (Host->SaveOverlayDocument(Temp)) Doc.WriteFile(Layers, QStringLiteral("PlxProjectData"), Temp);
      } catch (const EInOutError&) {
        QFile::remove(Temp);
        throw;  // the container itself failed
      } catch (...) {
        // The project is written without the overlay document.
      }
      QFile::remove(Temp);
    }
    if (S) ProjectWriteTextStream(Doc, Layers, QStringLiteral("PLXParamsLayers"), P.PlxParamsLayers);
    if (!ProjectTextBlank(P.LayersData()) && (!S || Sections)) {
      // With the head before its declaration that a load looks for (a text that declares nothing is
      // no layer document, and goes as it is).
      // An undo snapshot keeps the template exactly as the project holds it (its restore puts it back).
      const QString& Template = P.LayersData();
      ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersData"),
                             S || ProjectLayersDataDeclaration(Template) <= 0 ? Template : ProjectLayersDataWithHead(Template));
      if (!ProjectTextBlank(LayersText)) ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersDataInfo"), LayersText);
      if (!ProjectTextBlank(VideoText))
        ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamVideoLayersDataInfo"), VideoText);
    } else if (S && !P.LayersData().isEmpty()) {
      // A snapshot without layer tracks still carries the template.
      ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersData"), P.LayersData());
    }
  }

  const QString Musics = SB ? SaveTracksToString(QStringLiteral("TracksDataInfo"), SB->LayerMusic()) : QString();
  const QString Records = SB ? SaveTracksToString(QStringLiteral("TracksDataInfo"), SB->LayerRecords()) : QString();
  if (!S) Doc.WriteString(Root, QStringLiteral("MusicsData"), Musics);
  // A snapshot's head leaves the clips out, so their number too: heads that differ only in it are
  // equal, and an undo puts back nothing of the head when only clips changed.
  if (Variant != 'H') Doc.WriteInteger(Root, QStringLiteral("SlideCount"), SB ? SB->FrameList().Count() : 0);
  Doc.WriteBoolean(Root, QStringLiteral("LayersLink"), SB ? SB->LayerLayersLink() : true);
  Doc.WriteBoolean(Root, QStringLiteral("VideoLayersLink"), SB ? SB->LayerVideoLayersLink() : true);
  Doc.WriteBoolean(Root, QStringLiteral("MusicsLink"), SB ? SB->MusicTracksLink() : false);
  Doc.WriteBoolean(Root, QStringLiteral("RecordsLink"), SB ? SB->RecordsTracksLink() : false);
  Doc.WriteBoolean(Root, QStringLiteral("LayersOn"), Host ? Host->Down(pobLayersOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("VideoLayersOn"), Host ? Host->Down(pobVideoLayersOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("MusicOn"), Host ? Host->Down(pobMusicOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("RecordsOn"), Host ? Host->Down(pobRecordsOn) : true);
  if (S) Doc.WriteString(Root, QStringLiteral("MusicsData"), Musics);
  if (!S || !Records.isEmpty()) Doc.WriteString(Root, QStringLiteral("RecordsData"), Records);
  Doc.WriteInteger(Doc.AddElementXML(QStringLiteral("TextStyle"), Root), QStringLiteral("CurIndex"), P.TextStyleCurIndex);
  TElementDocXML* Ratio = Doc.AddElementXML(QStringLiteral("Ratio"), Root);
  const bool ZeroRatio = !S && P.AutoRatio();
  Doc.WriteInteger(Ratio, QStringLiteral("X"), ZeroRatio ? 0 : P.Ratio().X);
  Doc.WriteInteger(Ratio, QStringLiteral("Y"), ZeroRatio ? 0 : P.Ratio().Y);
  TElementDocXML* Mix = Doc.AddElementXML(QStringLiteral("MixMusic"), Root);
  Doc.WriteBoolean(Mix, QStringLiteral("FMixMusic"), P.MixMusic());
  Doc.WriteInteger(Mix, QStringLiteral("FMixVol"), P.MixVol());

  if (SB && Variant != 'H') {
    TFrameList& Frames = SB->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (TFrame* Frame = Frames.GetFrame(i)) ProjectWriteFrameClip(Doc, Root, *Frame, i, S);
  }

  TElementDocXML* Audio = Doc.AddElementXML(QStringLiteral("AudioProject"), Root);
  for (const TAudioFile& A : P.AudioList->AudioFiles) {
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("AudioFile"), Audio);
    Doc.WriteString(E, QStringLiteral("FileName"), A.FileName);
    Doc.WriteString(E, QStringLiteral("EndFile"), A.EndFile);
    Doc.WriteInteger(E, QStringLiteral("TimeStart"), A.TimeStart / 1000);
    Doc.WriteInteger(E, QStringLiteral("TimeLength"), A.TimeLength / 1000);
  }
  if (S ? !P.ProjectFiles().isEmpty() : ASaveProjectFiles) {
    TElementDocXML* Files = Doc.AddElementXML(QStringLiteral("ProjectFiles"), Root);
    for (const QString& F : P.ProjectFiles())
      Doc.WriteString(Doc.AddElementXML(QStringLiteral("ProjectFile"), Files), QStringLiteral("FileName"), F);
  }
}

void TProjectSplicer::SaveProject(const QString& FileName, bool fBackup, bool ASaveProjectFiles) {
  WaitBackupWritten();
  GetProjectVersion(FPrjMajor, FPrjMinor);
  {
    // The target is replaced only by the flush of a complete container; until then (and when
    // anything fails) the previous file stays as it was and the new one is removed.
    TProjectFile PF;
    PF.SetFileName(FileName);
    PF.OpenFile(false, 0, false);
    ProjectWriteTree(*this, PF, 'F', ASaveProjectFiles);
    PF.FlushXML();
    PF.CloseFile();
  }
  if (fBackup) return;
  if (!FFileNameBkp.isEmpty() && QFileInfo::exists(FFileNameBkp)) {
    DelBkpFromRegisrty();
    QFile::remove(FFileNameBkp);
  }
  FFileNameBkp = BackupNameFor(FileName);
  Name = QFileInfo(FileName).fileName();
  if (const QString Ext = ExtractFileExt(FileName); !Ext.isEmpty()) Name.remove(Ext);
  SetCaption();
  SetPrjFileName(FileName);
  Modified = false;
}

QByteArray TProjectSplicer::ProjectFileBytes(bool ASaveProjectFiles) {
  GetProjectVersion(FPrjMajor, FPrjMinor);
  QBuffer Buffer;
  Buffer.open(QIODevice::ReadWrite);
  TProjectFile PF;
  PF.AttachStream(&Buffer, false, 0, false);
  ProjectWriteTree(*this, PF, 'F', ASaveProjectFiles);
  PF.FlushXML();
  PF.CloseFile();
  return Buffer.data();
}

void TProjectSplicer::SaveProjectMemory(QIODevice* AStream, bool ASaveProjectFiles) {
  if (!AStream) return;
  GetProjectVersion(FPrjMajor, FPrjMinor);
  TProjectFile PF;
  PF.AttachStream(AStream, false, 0, false);
  ProjectWriteTree(*this, PF, 'M', ASaveProjectFiles);
  PF.FlushXML();
  PF.CloseFile();
}

namespace {

// A snapshot written by Write into Sink: the container goes straight to the device, layer packs the
// clips hold in memory go in from there.
template <class TWrite>
void ProjectWriteSnapshotTo(TContainerRecordSink& Sink, TWrite&& Write) {
  TProjectStream PS;
  PS.WriteTo(&Sink);
  const TClipHeldPackScope HeldPacks(PS, &Sink);
  Write(PS);
  PS.FlushXML();
}

}  // namespace

void TProjectSplicer::SaveSnapshotHead(TContainerRecordSink& Sink) {
  ProjectWriteSnapshotTo(Sink, [&](TProjectStream& PS) { ProjectWriteTree(*this, PS, 'H', false); });
}

void TProjectSplicer::SaveSnapshotClip(TContainerRecordSink& Sink, TFrame& Frame) {
  ProjectWriteSnapshotTo(Sink, [&](TProjectStream& PS) {
    ProjectWriteFrameClip(PS, PS.AddElementXML(QStringLiteral("Project")), Frame, 0, true);
  });
}

bool TProjectSplicer::SaveProjectToStream(QIODevice* Stream) {
  TProjectStream PS;
  auto CopyOut = [&] {
    if (!Stream) return;
    if (auto* B = qobject_cast<QBuffer*>(Stream)) {
      B->seek(0);
      if (B->isWritable()) {
        // The container's bytes are handed over rather than copied: they are not used here again.
        B->buffer() = std::move(PS.Stream()->buffer());
        B->seek(B->buffer().size());
        return;
      }
      B->buffer().clear();
    }
    Stream->write(PS.Stream()->data());
  };
  if (auto* Sink = dynamic_cast<TContainerRecordSink*>(Stream)) {
    ProjectWriteSnapshotTo(*Sink, [&](TProjectStream& Doc) { ProjectWriteTree(*this, Doc, 'S', false); });
    return true;
  }
  try {
    ProjectWriteTree(*this, PS, 'S', false);
    PS.FlushXML();
  } catch (...) {
    CopyOut();
    throw;
  }
  CopyOut();
  return true;
}
