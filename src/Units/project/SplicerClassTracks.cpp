// Track sections of the music and voice-record lanes.
#include "Units/project/SplicerClassTracks.h"

#include <QFileInfo>
#include <QSet>
#include <memory>
#include <vector>

#include "Units/foundation/MemoryDataFileClass.h"
#include "Units/foundation/VlmMessageDialog.h"
#include "Units/timeline/TimeLineClasses.h"

namespace {

// The bare file name: the part after the last "/" or "\".
QString TracksBareName(const QString& Name) {
  // lastIndexOf gives -1 when a separator is absent, so a name without either one starts at 0 and
  // comes back whole. Taking the later of the two cuts handles mixed paths: "D:\music/a.mp3" gives
  // "a.mp3".
  const qsizetype Cut = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
  return Name.mid(Cut + 1);
}

// An existing name wins over the folders, and the first folder that holds the bare name wins over
// later ones. Folder and name are joined as they are, so each entry of Paths must end with its
// separator. A name that cannot be found comes back unchanged, which is why the caller tests for
// existence again.
QString TracksResolveFile(const QString& Name, const QStringList* Paths) {
  if (Name.isEmpty() || QFileInfo::exists(Name) || !Paths) return Name;
  const QString Bare = TracksBareName(Name);
  if (Bare.isEmpty()) return Name;
  for (const QString& Folder : *Paths)
    if (!Folder.isEmpty() && QFileInfo::exists(Folder + Bare)) return Folder + Bare;
  return Name;
}

}  // namespace

QString SaveTracksToString(const QString& RootName, const TTrackList& Lane) {
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(RootName);
  // The loader passes this count on when it collects the "Item_" children, so it must agree with
  // the numbering from 0 in the loop below.
  Doc.WriteInteger(Root, QStringLiteral("TrackCount"), Lane.Count());
  Doc.WriteInteger(Root, QStringLiteral("Volume"), Lane.Volume);
  Doc.WriteBoolean(Root, QStringLiteral("FadersEnabled"), Lane.FadersEnabled);
  Doc.WriteInteger(Root, QStringLiteral("FadersStart"), Lane.FadersStart);
  Doc.WriteInteger(Root, QStringLiteral("FadersEnd"), Lane.FadersEnd);
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    const TMusicTrack* T = Lane.GetTrack(i);
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("Item_") + QString::number(i), Root);
    Doc.WriteInteger(E, QStringLiteral("ID"), T->ID);
    Doc.WriteString(E, QStringLiteral("FileName"), T->FileName);
    Doc.WriteString(E, QStringLiteral("Title"), T->Title);
    Doc.WriteInteger(E, QStringLiteral("Duration"), T->Duration);
    Doc.WriteInteger(E, QStringLiteral("CutBegin"), T->CutBegin);
    Doc.WriteInteger(E, QStringLiteral("CutEnd"), T->CutEnd);
    Doc.WriteInteger(E, QStringLiteral("SilenceDuration"), T->SilenceDuration);
    Doc.WriteInteger(E, QStringLiteral("MaxDurationForWaveData"), T->MaxDurationForWaveData);
    Doc.WriteInteger(E, QStringLiteral("FaderIn"), T->FaderIn);
    Doc.WriteInteger(E, QStringLiteral("FaderOut"), T->FaderOut);
    Doc.WriteBoolean(E, QStringLiteral("Mute"), T->Mute);
    Doc.WriteInteger(E, QStringLiteral("VolumeTrack"), T->VolumeTrack);
    if (T->VolumeMapControl) WriteVolumeMapGroup(Doc, E, *T->VolumeMapControl);
  }
  return Doc.SimploXML()->AsString(true);
}

// With AClear the lane is emptied and filled with new tracks. Without it the text is merged in: a
// track whose id is already in the lane keeps its object and gets the values read, tracks that
// were not read are removed, and the lane takes the order of the text.
void LoadTracksFromString(const QString& Text, TTrackList& Lane, const QStringList* Paths, bool AClear,
                          QString* MissingMessage) {
  if (AClear)
    Lane.Clear(true, true);
  else
    Lane.SetLastSelectIndex(-1);
  // Empty text leaves an emptied lane with AClear; without it the tracks stay and just the
  // selection is dropped.
  if (Text.isEmpty()) return;

  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Text);
  std::vector<TMusicTrack*> Read;
  QSet<int64_t> ReadIds;
  QStringList Missing;
  if (TElementDocXML* Root = Doc.GetRoot()) {
    // The lane's present value is handed in as the default, and the range 0 to 255 matches the
    // cast to uint8_t.
    Lane.Volume = uint8_t(ReadCheckedInteger(Doc, Root, QStringLiteral("Volume"), Lane.Volume, 0, 255));
    Lane.FadersEnabled = Doc.ReadBoolean(Root, QStringLiteral("FadersEnabled"), Lane.FadersEnabled);
    Lane.FadersStart =
        int32_t(ReadCheckedInteger(Doc, Root, QStringLiteral("FadersStart"), Lane.FadersStart, 0, kCheckedMaxInt32));
    Lane.FadersEnd = int32_t(ReadCheckedInteger(Doc, Root, QStringLiteral("FadersEnd"), Lane.FadersEnd, 0, kCheckedMaxInt32));
    const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("TrackCount"), 0);
    if (Count <= 0 && !AClear) Lane.Clear(true, true);
    for (const TNumberedChild& Item : NumberedChildren(Root, QStringLiteral("Item_"), Count)) {
      TElementDocXML* E = Item.second;
      const QString FileName = TracksResolveFile(Doc.ReadString(E, QStringLiteral("FileName"), QString()),
                                                 Paths);
      // An item without its file is skipped before it reaches Read, so in a merge the lane's track
      // of that id is removed as well. Names that differ only in case are reported once.
      if (FileName.isEmpty() || !QFileInfo::exists(FileName)) {
        bool Known = false;
        for (const QString& M : Missing) Known = Known || M.compare(FileName, Qt::CaseInsensitive) == 0;
        if (!Known) Missing << FileName;
        continue;
      }
      // The default of -1 marks an item without an id, which is skipped below.
      const int64_t Id = ReadCheckedInteger(Doc, E, QStringLiteral("ID"), -1, -1, kCheckedMaxInt32);
      // A second item of an id already read would put one track twice into the lane.
      if (Id < 0 || ReadIds.contains(Id)) continue;
      ReadIds.insert(Id);
      TMusicTrack* T = Lane.FindTrack(int32_t(Id));
      std::unique_ptr<TMusicTrack> New;
      if (!T) {
        // New owns the track until it is handed to the lane; T stays valid after that move because
        // the object itself does not move.
        New = std::make_unique<TMusicTrack>(&Lane);
        T = New.get();
        T->LoadFull = true;
      }
      T->ID = int32_t(Id);
      T->FileName = FileName;
      T->Title = Doc.ReadString(E, QStringLiteral("Title"), QString());
      T->Duration = ReadCheckedInteger(Doc, E, QStringLiteral("Duration"), 0, 0, kCheckedMaxTime);
      T->CutBegin = ReadCheckedInteger(Doc, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
      T->CutEnd = ReadCheckedInteger(Doc, E, QStringLiteral("CutEnd"), 0, 0, kCheckedMaxTime);
      T->SilenceDuration = ReadCheckedInteger(Doc, E, QStringLiteral("SilenceDuration"), 0, 0, kCheckedMaxTime);
      T->MaxDurationForWaveData =
          ReadCheckedInteger(Doc, E, QStringLiteral("MaxDurationForWaveData"), 0, 0, kCheckedMaxTime);
      T->FaderIn = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("FaderIn"), 0, 0, kCheckedMaxInt32));
      T->FaderOut = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("FaderOut"), 0, 0, kCheckedMaxInt32));
      T->Mute = Doc.ReadBoolean(E, QStringLiteral("Mute"), false);
      T->VolumeTrack = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("VolumeTrack"), 0, 0, kCheckedMaxInt32));
      T->NumberToReplace = uint16_t(ReadCheckedInteger(Doc, E, QStringLiteral("NumberToReplace"), 0, 0, 65535));
      if (!T->VolumeMapControl) T->VolumeMapControl = std::make_unique<TVolumeMapControl>();
      // A reused track still holds its old volume points, which must not mix with those read next.
      if (!AClear) T->VolumeMapControl->Clear();
      ReadVolumeMapGroup(Doc, Doc.GetElementXML(QStringLiteral("VolumeMapControl"), E), *T->VolumeMapControl,
                         T->VolumeMapControl->MaxDuration(), 0);
      if (New) Lane.AddTrack(std::move(New), false);
      Read.push_back(T);
    }
  }

  // Second half of the merge. With tracks 1, 2, 3 in the lane and items 3, 1 in the text, track 2
  // is deleted, the others are taken out and put back as 3, 1. The invalidate handler is detached
  // meanwhile, so that it is not called for a half-built lane.
  if (!AClear) {
    const TNotifyEvent Invalidate = Lane.OnInvalidateComponent;
    Lane.OnInvalidateComponent = nullptr;
    // Counting down keeps the indexes still to be visited valid after a deletion.
    for (int32_t i = Lane.Count() - 1; i >= 0; --i)
      if (std::find(Read.begin(), Read.end(), Lane.GetTrack(i)) == Read.end()) Lane.DelTrack(i, true);
    // Ownership passes to Kept, and each track read is moved back from there. A moved entry is
    // null and so matches no later T.
    std::vector<std::unique_ptr<TMusicTrack>> Kept = Lane.ClearWithoutFree();
    for (TMusicTrack* T : Read)
      for (auto& K : Kept)
        if (K.get() == T) Lane.AddTrack(std::move(K), false);
    Lane.OnInvalidateComponent = Invalidate;
  }

  if (!Missing.isEmpty()) {
    QString Message = Missing.size() == 1 ? QStringLiteral("При открытии проекта не найден аудиофайл:")
                                          : QStringLiteral("При открытии проекта не найдены аудиофайлы:");
    for (const QString& M : Missing) Message += QStringLiteral("\r\n") + M;
    // The caller's string is written only when something is missing, so the caller has to start
    // with an empty one to tell the cases apart.
    if (MissingMessage)
      *MissingMessage = Message;
    else
      ShowMessageBox(Message, 16);
  }
}
