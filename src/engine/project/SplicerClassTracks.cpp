// Track sections of the music and voice-record lanes.
#include "engine/project/SplicerClassTracks.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/project/SectionTextCache.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"

namespace {

// The bare file name: the part after the last "/" or "\".
QString TracksBareName(const QString& Name) {
  // lastIndexOf gives -1 for an absent separator, so a name with neither is returned whole. For
  // "C:\Music\a.mp3" the cut is 8 and "a.mp3" remains.
  const qsizetype Cut = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
  return Name.mid(Cut + 1);
}

// Finds the file a track refers to when the project may have moved. A stored name that exists is
// taken as it is, ahead of any folder in Paths. When nothing is found the stored name comes back
// unchanged, so the caller can keep it in the track and show it in its message.
QString TracksResolveFile(const QString& Name, const QStringList* Paths) {
  if (Name.isEmpty() || QFileInfo::exists(Name) || !Paths) return Name;
  const QString Bare = TracksBareName(Name);
  if (Bare.isEmpty()) return Name;
  // The first folder with a match wins, and the folder must already end with a separator because
  // the bare name is appended directly.
  for (const QString& Folder : *Paths)
    if (!Folder.isEmpty() && QFileInfo::exists(Folder + Bare)) return Folder + Bare;
  return Name;
}

// The common condition for writing and reading a frame's volume map: the frame has a map, and its
// wave data names a file. A frame that fails it is passed over in silence in both directions.
bool TracksFrameHasSound(const TFrame* Frame) {
  return Frame && Frame->VolumeMapControl && Frame->WavePaintData && !Frame->WavePaintData->FileName.isEmpty();
}

// Shared by the stream and project file writers. Item may be null, as when the lookup of the last
// "Item" finds none; nothing is written then.
template <class TDoc>
void TracksWriteFrameMap(const TFrame* Frame, TDoc& Doc, TElementDocXML* Item) {
  if (Item && TracksFrameHasSound(Frame)) WriteVolumeMapGroup(Doc, Item, *Frame->VolumeMapControl);
}

// Root is the element that directly holds the "VolumeMapControl" group. Replace empties the map
// before the read; without it the points already there are not cleared here.
template <class TDoc>
void TracksReadFrameMap(TFrame* Frame, TDoc& Doc, TElementDocXML* Root, bool Replace) {
  if (!Root || !TracksFrameHasSound(Frame)) return;
  TVolumeMapControl& Map = *Frame->VolumeMapControl;
  if (Replace) Map.Clear();
  ReadVolumeMapGroup(Doc, Doc.GetElementXML(QStringLiteral("VolumeMapControl"), Root), Map, Map.MaxDuration(), 0);
}

// Frees Lane's tracks that are not in Read and leaves the others in Read's order.
void TracksKeepInOrder(TTrackList& Lane, const std::vector<TMusicTrack*>& Read) {
  // The handler is detached while tracks are deleted, taken out and put back, so it cannot be
  // reached through a half-built lane. It is put back once the new order stands.
  const TNotifyEvent Invalidate = Lane.OnInvalidateComponent;
  Lane.OnInvalidateComponent = nullptr;
  // Runs from the end because deleting a track shifts the indexes of those after it.
  for (int32_t i = Lane.Count() - 1; i >= 0; --i)
    if (std::find(Read.begin(), Read.end(), Lane.GetTrack(i)) == Read.end()) Lane.DelTrack(i, true);
  // Ownership leaves the lane here and returns track by track in the order of Read. With a lane of
  // A, B, C and Read holding C, A, the loop above has deleted B and the lane ends as C, A. The
  // surviving objects are the same ones, so pointers to them stay valid.
  std::vector<std::unique_ptr<TMusicTrack>> Kept = Lane.ClearWithoutFree();
  for (TMusicTrack* T : Read)
    for (auto& K : Kept)
      if (K.get() == T) Lane.AddTrack(std::move(K), false);
  Lane.OnInvalidateComponent = Invalidate;
}

}  // namespace

namespace {

// Writes the lane's settings and then its tracks in lane order. TracksReadSection is the
// counterpart: the value names, the "Item_" prefix and TrackCount must stay the same on both
// sides. The document type is a template parameter because the section cache passes in the
// document it wants filled.
template <class TDoc>
void TracksWriteSection(TDoc& Doc, const QString& RootName, const TTrackList& Lane) {
  TElementDocXML* Root = Doc.AddElementXML(RootName);
  // The reader uses this number to collect the items, and in a merge a value of 0 makes it empty
  // the lane.
  Doc.WriteInteger(Root, QStringLiteral("TrackCount"), Lane.Count());
  Doc.WriteInteger(Root, QStringLiteral("Volume"), Lane.Volume);
  Doc.WriteBoolean(Root, QStringLiteral("FadersEnabled"), Lane.FadersEnabled);
  Doc.WriteInteger(Root, QStringLiteral("FadersStart"), Lane.FadersStart);
  Doc.WriteInteger(Root, QStringLiteral("FadersEnd"), Lane.FadersEnd);
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    const TMusicTrack* T = Lane.GetTrack(i);
    // Items are numbered by place, not by ID: a lane of two tracks gives Item_0 and Item_1,
    // whatever their IDs are.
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
    // A track without a volume map gets no group; on reading, the track still receives a map
    // object.
    if (T->VolumeMapControl) WriteVolumeMapGroup(Doc, E, *T->VolumeMapControl);
  }
}

}  // namespace

QString SaveTracksToString(const QString& RootName, const TTrackList& Lane) {
  // The history writes both sound lanes at every record: a lane as it was gives its text back.
  return CachedSectionText([&](auto& Doc) { TracksWriteSection(Doc, RootName, Lane); });
}

namespace {

// LoadTracksFromString; with Prune, a merge (not AClear) frees the lane's tracks Text does not name
// and leaves the lane in Text's order, else the tracks read are only updated or added.
// The tracks read, in order.
std::vector<TMusicTrack*> TracksReadSection(const QString& Text, TTrackList& Lane, const QStringList* Paths,
                                            bool AClear, bool Prune, QString* MissingMessage) {
  // This comes before the check for empty text, so an empty text with AClear leaves an empty lane,
  // while a merge of an empty text keeps the tracks and drops just the selection index.
  if (AClear)
    Lane.Clear(true, true);
  else
    Lane.SetLastSelectIndex(-1);
  if (Text.isEmpty()) return {};

  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Text);
  std::vector<TMusicTrack*> Read;
  QSet<int64_t> ReadIds;
  QStringList Missing;
  if (TElementDocXML* Root = Doc.GetRoot()) {
    // The lane's present values serve as defaults, so a setting absent from the text keeps what
    // the lane has. The range 0 to 255 makes the cast to uint8_t lossless.
    Lane.Volume = uint8_t(ReadCheckedInteger(Doc, Root, QStringLiteral("Volume"), Lane.Volume, 0, 255));
    Lane.FadersEnabled = Doc.ReadBoolean(Root, QStringLiteral("FadersEnabled"), Lane.FadersEnabled);
    Lane.FadersStart =
        int32_t(ReadCheckedInteger(Doc, Root, QStringLiteral("FadersStart"), Lane.FadersStart, 0, kCheckedMaxInt32));
    Lane.FadersEnd = int32_t(ReadCheckedInteger(Doc, Root, QStringLiteral("FadersEnd"), Lane.FadersEnd, 0, kCheckedMaxInt32));
    const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("TrackCount"), 0);
    // A merge of a section without tracks (an undo step of an empty lane) empties the lane and keeps
    // the settings just read: resetting them here lost the lane's fades at every undo.
    if (Count <= 0 && !AClear) Lane.Clear(false, false);
    for (const TNumberedChild& Item : NumberedChildren(Root, QStringLiteral("Item_"), Count)) {
      TElementDocXML* E = Item.second;
      // From here on FileName is the resolved name. It is also what the track stores, so a file
      // found through Paths replaces the old location in the project.
      const QString FileName = TracksResolveFile(Doc.ReadString(E, QStringLiteral("FileName"), QString()),
                                                 Paths);
      if (FileName.isEmpty() || !QFileInfo::exists(FileName)) {
        // Several tracks can use one missing file; it is listed once, and names that differ only
        // in case count as the same. This affects the message alone, not which tracks are read.
        bool Known = false;
        for (const QString& M : Missing) Known = Known || M.compare(FileName, Qt::CaseInsensitive) == 0;
        if (!Known) Missing << FileName;
        // The track stays in its place, its file still missing, with the values it was stored with:
        // a save writes it back as it was read, the export names its file.
        if (FileName.isEmpty()) continue;
      }
      // The default of -1 marks an item without an ID, which is skipped. The upper bound keeps the
      // later casts to int32_t lossless.
      const int64_t Id = ReadCheckedInteger(Doc, E, QStringLiteral("ID"), -1, -1, kCheckedMaxInt32);
      // A second item of an id already read would put one track twice into the lane.
      if (Id < 0 || ReadIds.contains(Id)) continue;
      ReadIds.insert(Id);
      // In a merge a track with this ID is updated in place and keeps its object. After AClear the
      // lane starts empty and ReadIds bars repeats, so a new track is made for each item accepted.
      TMusicTrack* T = Lane.FindTrack(int32_t(Id));
      std::unique_ptr<TMusicTrack> New;
      if (!T) {
        // New owns the track until it is handed to the lane. T points at the same heap object and
        // stays usable after that move.
        New = std::make_unique<TMusicTrack>(&Lane);
        T = New.get();
        T->LoadFull = true;
      }
      T->ID = int32_t(Id);
      T->FileName = FileName;
      // Unlike the lane settings, the track values below fall back to fixed defaults: in a merge,
      // a value missing from the item resets the track's old one.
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
      // A merged track may still hold the points of its earlier state, which must go before the
      // stored ones are read. With AClear the track has just been created.
      if (!AClear) T->VolumeMapControl->Clear();
      ReadVolumeMapGroup(Doc, Doc.GetElementXML(QStringLiteral("VolumeMapControl"), E), *T->VolumeMapControl,
                         T->VolumeMapControl->MaxDuration(), 0);
      // The track joins the lane after its fields are filled, so the lane never holds it half
      // read.
      if (New) Lane.AddTrack(std::move(New), false);
      // Updated and new tracks are both recorded, in item order; TracksKeepInOrder relies on this
      // list for what survives and where it goes.
      Read.push_back(T);
    }
  }

  // New tracks were appended and updated ones kept their old places, so the lane's order need not
  // match the text yet. Pruning has to be off when Text holds just part of the lane, or the tracks
  // it does not name would be freed.
  if (!AClear && Prune) TracksKeepInOrder(Lane, Read);

  // Written to MissingMessage if the caller gave one, else shown in a message box. The caller's
  // string is not touched when no file is missing, so it should be passed in empty.
  if (!Missing.isEmpty()) {
    QString Message = Missing.size() == 1 ? QStringLiteral("При открытии проекта не найден аудиофайл:")
                                          : QStringLiteral("При открытии проекта не найдены аудиофайлы:");
    for (const QString& M : Missing) Message += QStringLiteral("\r\n") + M;
    if (MissingMessage)
      *MissingMessage = Message;
    else
      ShowMessageBox(Message, 16);
  }
  // The pointers do not own anything: the lane does, and they are valid only as long as it keeps
  // the tracks.
  return Read;
}

}  // namespace

// Loads a whole section. With AClear the old tracks are replaced; without it the section is merged
// by ID, and tracks it does not name are freed. Callers that need the list of tracks read use
// TracksReadSection directly.
void LoadTracksFromString(const QString& Text, TTrackList& Lane, const QStringList* Paths, bool AClear,
                          QString* MissingMessage) {
  TracksReadSection(Text, Lane, Paths, AClear, true, MissingMessage);
}

// A shorter way to merge Text when Present is the section text the lane corresponds to: just the
// items that differ are read. A false return comes before the lane is touched, so the caller can
// still run the whole merge with LoadTracksFromString.
bool LoadChangedTracksFromString(const QString& Text, const QString& Present, TTrackList& Lane,
                                 QString* MissingMessage) {
  std::vector<int64_t> LaneIds, Order, ChangedIds;
  for (int32_t i = 0; i < Lane.Count(); ++i) LaneIds.push_back(Lane.GetTrack(i)->ID);
  QString Changed;
  if (!ChangedSectionItems(Text, Present, QStringLiteral("TrackCount"), LaneIds, Changed, Order, &ChangedIds))
    return false;
  // An ID a track cannot have is left to the whole merge, which leaves its item out.
  for (const int64_t ID : Order)
    if (ID > INT32_MAX) return false;
  // The same reset a merge makes, needed here because the read below is skipped when no item
  // changed.
  Lane.SetLastSelectIndex(-1);
  std::vector<TMusicTrack*> Changes;
  // Changed holds a part of the section, so this read must not prune: it would free the unchanged
  // tracks. Without Paths, file names are taken as stored.
  if (!Changed.isEmpty()) Changes = TracksReadSection(Changed, Lane, nullptr, false, false, MissingMessage);
  // The lane keeps the tracks left as they were and those read; an item the read left out (no file
  // name) takes its track away, as a merge of the whole section does.
  std::vector<TMusicTrack*> Read;
  // Order lists the IDs the lane must end with. If it is 1, 2, 3 and only 2 changed, tracks 1 and
  // 3 are kept as they stand and 2 is kept if the read returned it.
  for (const int64_t ID : Order) {
    TMusicTrack* T = Lane.FindTrack(int32_t(ID));
    // An ID without a track belongs to an item that the read left out.
    if (!T) continue;
    const bool Item = std::find(ChangedIds.begin(), ChangedIds.end(), ID) != ChangedIds.end();
    if (!Item || std::find(Changes.begin(), Changes.end(), T) != Changes.end()) Read.push_back(T);
  }
  // Does the pruning that was held back above, now with the full list: tracks not in Read are
  // freed and the rest follow Order.
  TracksKeepInOrder(Lane, Read);
  return true;
}

// The section is stored as XML text inside the element, not as child elements, so readers pass
// that text to LoadTracksFromString. A null Element is ignored.
void SaveTracksDataInfo(TElementDocXML* Element, const TTrackList& Lane) {
  if (Element) Element->SetText(SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane));
}

// Sends a music or record element to its lane; other element names are ignored. Both come in two
// shapes: the "...Data" element carries the section as its own text, the other one holds it in a
// child of that name.
void TProjectSplicer::PasteTracksData(TElementDocXML* Element, const QStringList* Paths, bool AClear,
                                      QString* MissingMessage) {
  if (!Element || !StoryBoard) return;
  const QString& Name = Element->Name();
  const auto ChildText = [Element](const QString& Child) {
    const TElementDocXML* E = nullptr;
    for (const TElementDocXML* C : Element->Elements())
      if (C->Name() == Child) {
        E = C;
        break;
      }
    return E ? E->Text() : QString();
  };
  if (Name == QStringLiteral("MusicsData") || Name == QStringLiteral("Musics")) {
    const QString Text = Name == QStringLiteral("Musics") ? ChildText(QStringLiteral("MusicsData")) : Element->Text();
    // Passed on even when empty, so with AClear an empty music section clears the lane. The record
    // branch differs: an empty text there leaves its lane alone.
    LoadTracksFromString(Text, StoryBoard->LayerMusic(), Paths, AClear, MissingMessage);
  } else if (Name == QStringLiteral("RecordsData") || Name == QStringLiteral("Records")) {
    const QString Text = Name == QStringLiteral("Records") ? ChildText(QStringLiteral("RecordsData")) : Element->Text();
    if (!Text.isEmpty()) LoadTracksFromString(Text, StoryBoard->LayerRecords(), Paths, AClear, MissingMessage);
  }
}

// Writes one track in the form PasteTracksFromStream looks for. SilenceDuration is left out
// because it describes the gap in the old lane; pasting works out a new one from the cursor.
void WriteTrackItem(const TMusicTrack& Track, TElementDocXML* Parent, TProjectStream& Stream) {
  TElementDocXML* E = Stream.AddElementXML(QStringLiteral("TrackItem"), Parent);
  Stream.WriteInteger(E, QStringLiteral("ID"), Track.ID);
  Stream.WriteString(E, QStringLiteral("FileName"), Track.FileName);
  Stream.WriteString(E, QStringLiteral("Title"), Track.Title);
  Stream.WriteInteger(E, QStringLiteral("Duration"), Track.Duration);
  Stream.WriteInteger(E, QStringLiteral("CutBegin"), Track.CutBegin);
  Stream.WriteInteger(E, QStringLiteral("CutEnd"), Track.CutEnd);
  Stream.WriteInteger(E, QStringLiteral("FaderIn"), Track.FaderIn);
  Stream.WriteInteger(E, QStringLiteral("FaderOut"), Track.FaderOut);
  Stream.WriteInteger(E, QStringLiteral("VolumeTrack"), Track.VolumeTrack);
  Stream.WriteBoolean(E, QStringLiteral("Mute"), Track.Mute);
  if (Track.VolumeMapControl) WriteVolumeMapGroup(Stream, E, *Track.VolumeMapControl);
}

// Inserts the stream's tracks at the cursor and returns how many the lane accepted. A lane stores
// no start times: a track starts where the previous one ends plus its own SilenceDuration. So
// placing a track means choosing its silence and correcting that of the track after it.
int32_t PasteTracksFromStream(TProjectStream& Stream, const IStoryboard& TimeLine, TTrackList& Tracks) {
  const int64_t Cursor = std::max<int64_t>(TimeLine.TimePosition(), 0);
  // The anchor: the last track that starts before the cursor.
  int32_t Anchor = -1;
  int64_t End = 0;
  // Tracks with silence 0 and length 5000, then silence 1000, start at 0 and 6000. For a cursor at
  // 5500 the second start stops the loop and the anchor is track 0. A track that starts exactly at
  // the cursor is not the anchor, so the paste goes in front of it.
  for (int32_t i = 0; i < Tracks.Count(); ++i) {
    const TMusicTrack* T = Tracks.GetTrack(i);
    const int64_t Start = End + T->SilenceDuration;
    if (Start >= Cursor) break;
    End = Start + T->CutEnd - T->CutBegin;
    Anchor = i;
  }
  TElementDocXML* Root = Stream.GetRoot();
  // Any other stream content is refused here, before the lane has been changed.
  if (!Root || Root->Name() != QStringLiteral("CutMusic")) return 0;

  int32_t Pasted = 0;
  for (TElementDocXML* E : Root->Elements()) {
    if (E->Name() != QStringLiteral("TrackItem")) continue;
    // The ID in the stream is not taken over: the copied track may still be in this lane, and
    // lanes look tracks up by ID.
    auto New = std::make_unique<TMusicTrack>(&Tracks);
    TMusicTrack* T = New.get();
    T->FileName = Stream.ReadString(E, QStringLiteral("FileName"), QString());
    T->Title = Stream.ReadString(E, QStringLiteral("Title"), QString());
    T->Duration = ReadCheckedInteger(Stream, E, QStringLiteral("Duration"), 0, 0, kCheckedMaxTime);
    T->CutBegin = ReadCheckedInteger(Stream, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    T->CutEnd = ReadCheckedInteger(Stream, E, QStringLiteral("CutEnd"), 0, 0, kCheckedMaxTime);
    T->FaderIn = int32_t(ReadCheckedInteger(Stream, E, QStringLiteral("FaderIn"), T->FaderIn, 0, kCheckedMaxInt32));
    T->FaderOut = int32_t(ReadCheckedInteger(Stream, E, QStringLiteral("FaderOut"), T->FaderOut, 0, kCheckedMaxInt32));
    T->VolumeTrack =
        int32_t(ReadCheckedInteger(Stream, E, QStringLiteral("VolumeTrack"), T->VolumeTrack, 0, kCheckedMaxInt32));
    T->Mute = Stream.ReadBoolean(E, QStringLiteral("Mute"), false);
    TElementDocXML* Map = Stream.GetElementXML(QStringLiteral("VolumeMapControl"), E);
    // An absent or empty group leaves the map as the new track was created with it.
    if (Map && Stream.ReadInteger(Map, QStringLiteral("Count"), 0) > 0) {
      T->VolumeMapControl->SetMaxDuration(
          ReadCheckedInteger(Stream, Map, QStringLiteral("MaxDuration"), 0, 0, kCheckedMaxTime));
      if (T->WavePaintData) T->WavePaintData->FileName = T->FileName;
      if (!T->FileName.isEmpty()) {
        T->VolumeMapControl->Clear();
        ReadVolumeMapGroup(Stream, Map, *T->VolumeMapControl, 0, 100);
      }
    }
    // Nothing starts before the cursor, so the new track becomes the first. With the cursor at
    // 2000 and a first silence of 3000, the new track waits 2000 and the old first keeps 1000: it
    // moves later by just the length of the new track.
    if (Anchor < 0) {
      T->SilenceDuration = Cursor;
      if (Tracks.Count() > 0) {
        TMusicTrack* First = Tracks.GetTrack(0);
        First->SilenceDuration = std::max<int64_t>(0, First->SilenceDuration - Cursor);
      }
    } else {
      const TMusicTrack* A = Tracks.GetTrack(Anchor);
      const int64_t AnchorEnd = Tracks.GetOffsetTimeTrack(Anchor) + A->CutEnd - A->CutBegin;
      // The gap from the anchor's end to the cursor: 500 for an end at 5000 and a cursor at 5500.
      // A cursor inside the anchor gives 0, and the new track follows directly after it.
      T->SilenceDuration = std::max<int64_t>(0, Cursor - AnchorEnd);
      if (Anchor + 1 < Tracks.Count()) {
        TMusicTrack* Next = Tracks.GetTrack(Anchor + 1);
        // The new track's gap is taken out of the next one's silence: 1000 + 5000 - 5500 leaves
        // 500, so the next track moves later by the length inserted and no more.
        Next->SilenceDuration = std::max<int64_t>(0, Next->SilenceDuration + AnchorEnd - Cursor);
      }
    }
    // The lane may refuse the track; it is counted and selected only once it is in.
    if (Tracks.InsertTrack(Anchor + 1, std::move(New), true)) {
      ++Pasted;
      T->SetSelect(true);
    }
  }
  return Pasted;
}

// The map goes into the last "Item" under Root, so this must be called right after the frame's own
// item is written and before the next one is added.
void WriteFrameVolumeMap(const TFrame* Frame, TElementDocXML* Root, TProjectStream& Stream) {
  if (Root) TracksWriteFrameMap(Frame, Stream, Stream.GetLastElementXML(QStringLiteral("Item"), Root));
}

// Element may be the frame's "Item" itself or its parent; for a parent the last "Item" in it is
// used, with the same demand on call order as for the stream.
void WriteFrameVolumeMapToFile(const TFrame* Frame, TElementDocXML* Element, TProjectFile& ProjectFile) {
  if (!Element) return;
  TracksWriteFrameMap(Frame, ProjectFile,
                      Element->Name() == QStringLiteral("Item")
                          ? Element
                          : ProjectFile.GetLastElementXML(QStringLiteral("Item"), Element));
}

// Root is the frame's own item here, not its parent as in the writer. The map is not emptied
// first.
void ReadFrameVolumeMap(TFrame* Frame, TElementDocXML* Root, TProjectStream& Stream) {
  TracksReadFrameMap(Frame, Stream, Root, false);
}

// Empties the frame's map before reading. If the frame has sound but the item has no group, the
// earlier points are gone all the same.
void ReadFrameVolumeMapFromFile(TFrame* Frame, TElementDocXML* Root, TProjectFile& ProjectFile) {
  TracksReadFrameMap(Frame, ProjectFile, Root, true);
}
