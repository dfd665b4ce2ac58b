// The music and voice-record lanes in project containers: the volume-envelope group shared by
// every item that carries an envelope, the track section of one lane (its volume and fade
// settings and every track), written as a small XML text and read back either replacing the lane
// or merging into it by track id, the music clipboard ("CutMusic" with one "TrackItem" per track)
// and the envelope of a storyboard clip in clip copies and one-clip undo snapshots.
// TProjectSplicer::PasteTracksData lives in SplicerClassTracks.cpp too.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/project/CheckedReaders.h"
#include "engine/timeline/VolumeEnvelope.h"

class IStoryboard;
class TFrame;
class TMusicTrack;
class TProjectFile;
class TProjectStream;
class TTrackList;

// Appends "VolumeMapControl" to Parent: "Count", "MaxDuration", then "Point_" + i with "Time" and
// "Volume" for each point in order.
template <class TDoc>
void WriteVolumeMapGroup(TDoc& Doc, TElementDocXML* Parent, const TVolumeMapControl& Map) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("VolumeMapControl"), Parent);
  Doc.WriteInteger(G, QStringLiteral("Count"), Map.Count());
  Doc.WriteInteger(G, QStringLiteral("MaxDuration"), Map.MaxDuration());
  for (int32_t i = 0; i < Map.Count(); ++i) {
    TElementDocXML* P = Doc.AddElementXML(QStringLiteral("Point_") + QString::number(i), G);
    const TVolumePoint Point = Map.GetPoint(i);
    Doc.WriteInteger(P, QStringLiteral("Time"), Point.Time);
    Doc.WriteInteger(P, QStringLiteral("Volume"), Point.Volume);
  }
}

// Reads the group Group (nothing without one) into Map without emptying it: "MaxDuration" (default
// MaxDurationDefault), then a point per "Point_" + i present below "Count", in number order, and
// one sort at the end. A point with a negative time is dropped; a time beyond 2^53 ms or a volume
// outside 0 .. 2^31 - 1 reads as its default (0 and VolumeDefault).
template <class TDoc>
void ReadVolumeMapGroup(const TDoc& Doc, TElementDocXML* Group, TVolumeMapControl& Map, int64_t MaxDurationDefault,
                        int32_t VolumeDefault) {
  if (!Group) return;
  Map.SetMaxDuration(ReadCheckedInteger(Doc, Group, QStringLiteral("MaxDuration"), MaxDurationDefault, 0, kCheckedMaxTime));
  const int64_t Count = Doc.ReadInteger(Group, QStringLiteral("Count"), 0);
  for (const TNumberedChild& P : NumberedChildren(Group, QStringLiteral("Point_"), Count)) {
    TVolumePoint Point;
    Point.Time = Doc.ReadInteger(P.second, QStringLiteral("Time"), 0);
    if (Point.Time > kCheckedMaxTime) Point.Time = 0;
    Point.Volume = int32_t(ReadCheckedInteger(Doc, P.second, QStringLiteral("Volume"), VolumeDefault, 0, kCheckedMaxInt32));
    Map.AddPoint(Point, false);
  }
  Map.Sort();
}

// The track section of Lane under a root named RootName.
QString SaveTracksToString(const QString& RootName, const TTrackList& Lane);

// Reads a track section into Lane. AClear replaces the lane; without it the lane is merged by id:
// tracks of the section update the lane's tracks of the same id in place, others are added, the
// lane's tracks not in the section are deleted, and the lane ends in the section's order. A file
// missing at its path is looked for in Paths (folders ending with a delimiter) by its bare name;
// files still missing are reported together in one message, which goes to MissingMessage when given
// and to an error box otherwise. Their tracks stay, with the file name they have and the values
// they were stored with (a save writes them back; an undo or redo restores the lane as it was,
// missing files and all). Items without a file name, with a negative id, or with an id already read
// in this section, are left out.
void LoadTracksFromString(const QString& Text, TTrackList& Lane, const QStringList* Paths, bool AClear,
                          QString* MissingMessage = nullptr);

// A merge of the section Text into Lane (as LoadTracksFromString without AClear) that reads only
// the items differing from Present, the section Lane writes now; the lane's other tracks stay as
// they stand, and the lane ends in Text's order. False, with the lane untouched, when the two
// sections differ otherwise than item by item (the caller merges the whole section then).
bool LoadChangedTracksFromString(const QString& Text, const QString& Present, TTrackList& Lane,
                                 QString* MissingMessage);

// Sets the text of Element to the section of Lane under the root "TracksDataInfo".
void SaveTracksDataInfo(TElementDocXML* Element, const TTrackList& Lane);

// Appends the "TrackItem" of Track to Parent: "ID", "FileName", "Title", "Duration", "CutBegin",
// "CutEnd", "FaderIn", "FaderOut", "VolumeTrack", "Mute" and its envelope.
void WriteTrackItem(const TMusicTrack& Track, TElementDocXML* Parent, TProjectStream& Stream);

// Inserts the tracks of a "CutMusic" stream (the root's "TrackItem" children, names compared
// exactly) into Tracks right after the last track that starts before TimeLine's cursor (at the
// front when none does), each with a new id and selected; the track that followed moves later by
// the pasted length. Returns how many were inserted; 0 without the "CutMusic" root.
int32_t PasteTracksFromStream(TProjectStream& Stream, const IStoryboard& TimeLine, TTrackList& Tracks);

// The envelope of a storyboard clip, only for a clip with sound (a waveform cache with a file
// name): appended to the last "Item" child of Root, or to Element itself when it is an "Item"
// (else to its last "Item" child); read back from the first "VolumeMapControl" of Root, adding to
// the points the clip has (stream) or replacing them (file).
void WriteFrameVolumeMap(const TFrame* Frame, TElementDocXML* Root, TProjectStream& Stream);
void WriteFrameVolumeMapToFile(const TFrame* Frame, TElementDocXML* Element, TProjectFile& ProjectFile);
void ReadFrameVolumeMap(TFrame* Frame, TElementDocXML* Root, TProjectStream& Stream);
void ReadFrameVolumeMapFromFile(TFrame* Frame, TElementDocXML* Root, TProjectFile& ProjectFile);
