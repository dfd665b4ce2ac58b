// ActionsHistorySplicer: undo and redo of project edits. The history keeps up to 50 snapshot
// records, each of one kind (the whole project, the music and voice lanes, the layer lanes, or the
// volume envelopes of the storyboard clips) with a copy of the main window's view state, and puts
// them back: a whole-project restore keeps every clip object and frame whose element did not
// change and reloads, creates, deletes and reorders only what differs.
//
// Every editing command calls AddRecord (kind) and Lock before it changes the project, Unlock
// after, and DelLastRecord when it changed nothing; AddRecord is ignored while locked.
//
// Undo and Redo reach a record index t by restoring each part of the project from the newest
// record at an index <= t that covers it (a whole record covers every part): that whole record
// first (the music and voice lanes only when it is their source), then the newer partial records
// in index order, then the view state of the record at t.
//
// A whole-project record is kept by parts where it can be: a head (everything but the storyboard
// clips) and one shared record per clip. A clip whose record the history wrote before keeps that
// record while the clip's edit mark (TVideoItem::EditMark) and its storyboard frame (cuts, length,
// speed, transition, picture, icons, envelope) stay as they were, so a record costs what the edit
// changed. That holds only while every change of a clip shows in one of those: a command that keeps
// to that says so right after its AddRecord (TrustClipMarks); after any other, and whenever a clip
// cannot be matched, the whole project is written as one container as before. An undo or redo to
// a record kept by parts touches only the clips whose records differ from the ones the history
// knows to describe the present clips, reads the layers and lanes back only when its head differs
// from the one the history knows the project to hold, and queues new thumbnails only for the clips
// it reads back (a clip that only moved keeps its picture).
//
// Everything here runs on the user-interface thread; only Unlock may be called from another
// thread (its hint is then posted to the main thread).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/project/HistoryRecordStore.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Types.h"

class IProjectHost;
class IStoryboard;
class TElementDocXML;
class TProjectStream;
class TFrame;
class TProjectSplicer;
class TTrackList;
class TVideoItem;
class TlayersList;

// The decoding player of the slot holding V takes a video clip's brightness, contrast, saturation and
// hue (the values it shows, -100 .. 100) as its live filter commands, numbers written with ".".
void SendClipPictureCommands(IProjectHost* Form, const TVideoItem* V, int32_t Brightness, int32_t Contrast,
                             int32_t Saturation, int32_t Hue);

enum THistorySPRecordType : uint8_t {
  thssrtNone = 0,           // written and restored as a whole-project record
  thssrtStandard = 1,       // the whole project
  hssrtOnlyTracks = 2,      // the music and voice-record lanes
  hssrtOnlyLayers = 3,      // the overlay and video layer lanes with the layer-parameters document
  hssrtOnlyFrameTrack = 4,  // the volume envelopes of the storyboard clips
};

// The most records the history keeps.
inline constexpr int32_t HistoryMaxRecords = 50;

// A snapshot element that breaks the restore's rules (an unknown clip kind).
TM_DECLARE_EXCEPTION(EHistoryAssertion, Exception)

// One storyboard clip of a record kept by parts: its element and its storyboard group
// ("TimeLine_0") in a container of their own. Shared by every record that holds the clip unchanged;
// never changed once made.
struct THistoryClipRecord {
  int32_t ID = -1;
  THistoryPackedSnapshot Snapshot;
};

// A whole-project snapshot kept by parts: the head (the project without its storyboard clips) and
// the clips in storyboard order.
struct THistoryProjectParts {
  std::shared_ptr<const THistoryPackedSnapshot> Head;  // shared with the record before when equal
  std::vector<std::shared_ptr<const THistoryClipRecord>> Clips;
};

class THistorySPRecord {
public:
  THistorySPRecord() = default;

  // Writes the snapshot of RecordType and captures the view state; nothing unless both are given.
  // With a Store the snapshot is kept split (its larger records shared there, see ShareRecords),
  // a whole one written straight into that form.
  void FillFromSplicer(TProjectSplicer* SPContainer, IProjectHost* Form, THistoryRecordStore* Store = nullptr);
  // Restores the snapshot and the view state (the same guard). ASeekFlag seeks the players to
  // TimePosition; ATracks (whole records only) restores the music and voice lanes too.
  void PasteToSplicer(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag, bool ATracks);
  // The two halves of PasteToSplicer: the snapshot alone, and the view state alone. The timeline
  // is laid out by RestoreView, once, so a RestoreSnapshot is always followed by one.
  // Store: the one the snapshot's records are shared in, which also knows the pictures the
  // storyboard holds (a frame picture equal to the stored one is then kept as it is).
  void RestoreSnapshot(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag, bool ATracks,
                       const THistoryRecordStore* Store = nullptr);
  void RestoreView(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag);
  // The view state of FillFromSplicer alone (the same guard).
  void CaptureView(TProjectSplicer* SPContainer, IProjectHost* Form);
  // A whole-project record (thssrtStandard or thssrtNone).
  bool IsWhole() const { return RecordType == thssrtStandard || RecordType == thssrtNone; }

  THistorySPRecordType RecordType = thssrtStandard;
  // Moves the snapshot's larger embedded records into Store, shared with the equal records of other
  // snapshots; XMLData is emptied and Snapshot() gives the container back.
  void ShareRecords(THistoryRecordStore& Store);
  // The snapshot container: XMLData when it holds one, else the one ShareRecords kept (empty for a
  // record kept by parts).
  QByteArray Snapshot() const;
  // The bytes this record holds alone (its shared records not counted).
  int64_t OwnBytes() const;
  // A whole-project record kept by parts (see the header comment); XMLData and Packed are empty.
  std::shared_ptr<const THistoryProjectParts> Parts;

  // The snapshot container; empty when its writer failed or ShareRecords took it.
  QByteArray XMLData;
  THistoryPackedSnapshot Packed;
  TPoint PrjRatio;
  bool AutoRatioFlag = false;
  bool EditorModified = false;
  int32_t ActivePageIndex = 0;
  bool MusicMute = false, RecordsMute = false;
  bool LayersOn = false, VideoLayersOn = false;
  bool LayersLink = false, VideoLayersLink = false, MusicTracksLink = false, RecordTrackLink = false;
  int32_t PresetEffectIndex = -1;
  int32_t FrameIndex = 0;
  int64_t TimePosition = 0;  // ms
  std::vector<bool> SelectSlides;
  int32_t TrackSelIndex = -1, RecordsSelIndex = -1, LayerSelIndex = -1, VideoLayerSelIndex = 0;
  int32_t PlxLayerSelID = -1;
  bool ContainerOptionsVisible = false;
  int32_t TimeLineHScrollPos = 0, TimeLineHScrollMax = 0, TimeLineVScrollPos = 0, TimeLineVScrollMax = 0;
};

class THistorySPManager {
public:
  THistorySPManager();
  ~THistorySPManager();
  THistorySPManager(const THistorySPManager&) = delete;
  THistorySPManager& operator=(const THistorySPManager&) = delete;

  // Frees every record; unlocked, no position, the next record a whole one.
  void Clear();
  // A snapshot before an edit of RecordType (ignored while locked).
  void AddRecord(THistorySPRecordType RecordType);
  // A whole snapshot marked RecordType, not added to the history (the caller owns it); none while
  // locked. Drops the redo tail as AddRecord does.
  std::unique_ptr<THistorySPRecord> CreateRecord(THistorySPRecordType RecordType);
  // Drops the record the last AddRecord added, when it is still there; nothing when that call was
  // ignored (a command inside another's lock) or added nothing.
  void DelLastRecord();
  // Said by a command right after its AddRecord: it changes clips only through their storyboard
  // frames, by adding and removing clips, or marks the clips it changes otherwise (MarkEdited),
  // so the next record may keep the records of the clips that show no change. Ignored when that
  // AddRecord was.
  void TrustClipMarks();
  // Said when a command has changed clips in a way neither their frames nor their marks show after
  // all: the next whole record is written whole.
  void ClipsChangedUntracked() { FIntervalTrusted = false; }
  // Whether whole records may be kept by parts (true); false keeps every whole record as one
  // container, the reference the parts are measured against.
  void SetIncremental(bool Value);
  bool Incremental() const { return FIncremental; }
  // Writes the records of clips the history does not know yet (or no longer), as the next record
  // would, for at most about MaxMs ms; the number of clips left. Run when the window is idle, so
  // that a record after an open costs what the edit changed too: a whole record is kept by parts
  // only while the history knows most of the clips.
  int32_t PrepareClipRecords(double MaxMs);
  // Writes the head of the project as it stands, as the next record would, and keeps it until that
  // record: a record of an unchanged head then takes it instead of writing it. Run when the window is
  // idle after a command, so that the first undo, which records the state it leaves, finds the
  // head written.
  void PrepareHead();
  // The clips whose known record the next record would keep although the clip, written afresh,
  // differs from it (their IDs): a change that neither the clip's frame nor its mark shows. Empty
  // while every command keeps to what it says. For tests.
  std::vector<int32_t> StaleKnownClips();
  // The record at Index, nullptr outside the list.
  THistorySPRecord* GetItem(int32_t Index) const;
  void Lock();
  // Shows the one-time history hint at the outermost unlock when it is due.
  void Unlock();
  bool Locked() const { return FLockCounter > 0; }
  // Nothing while locked or when there is nothing to undo (redo).
  void Undo();
  void Redo();

  bool UndoActive() const { return !FList.empty() && FHistoryIndex > 0; }
  bool RedoActive() const { return !FList.empty() && FHistoryIndex < Count() - 1; }
  int32_t Count() const { return int32_t(FList.size()); }
  int32_t HistoryIndex() const { return FHistoryIndex; }
  THistorySPRecordType LastRecordType() const { return FLastRecordType; }
  bool LastRedoFound() const { return FLastRedoFound; }
  // The embedded records the snapshots share.
  const THistoryRecordStore& RecordStore() const { return FStore; }
  // The bytes the snapshots hold, each shared record counted once.
  int64_t MemoryBytes() const;
  int32_t LockCounter() const { return FLockCounter; }
  // The ms the last AddRecord that added a record took (for benchmarks).
  double LastRecordMs() const { return FLastRecordMs; }

  TProjectSplicer* SPContainer() const { return FSPContainer; }
  void SetSPContainer(TProjectSplicer* Value) { FSPContainer = Value; }
  IProjectHost* OwnerForm() const { return FOwnerForm; }
  void SetOwnerForm(IProjectHost* Value) { FOwnerForm = Value; }
  // 0: the hint is not due; 1: due at the next full unlock; 2: shown in this run.
  int32_t ShowHintState() const { return FShowHintState; }
  void SetShowHintState(int32_t Value) { FShowHintState = Value; }
  std::function<void(THistorySPManager* Sender)> OnAfterAddRecord;

private:
  // Frees the records from FHistoryIndex on (when it stands on one).
  void DropRedoTail();
  // Brings the project to the state of record Target (see the header comment).
  void RestoreTo(int32_t Target);
  // Undo (Back) or Redo.
  void Move(bool Back);
  // A whole record kept by parts of the present project; nullptr when it cannot be (a clip without
  // an ID, or two frames of one clip, or a writer failed).
  std::shared_ptr<const THistoryProjectParts> WriteParts();
  // The whole-project restore of a record kept by parts; false when it failed part way.
  bool RestoreParts(const THistorySPRecord& Record, bool ATracks);
  // Whole records: fills R by parts when the clips' marks can be trusted, else whole.
  void FillWhole(THistorySPRecord& R);

  // The record the history last wrote or restored of a clip, with the state of the clip and its
  // frame it describes (by clip ID).
  struct TKnownClip;
  std::unordered_map<int32_t, std::unique_ptr<TKnownClip>> FKnown;
  uint64_t FWriteRound = 0;
  // A clip may have changed where neither its frame nor its mark shows since FKnown was last
  // brought up to date; and whether the command running now keeps to the marks.
  bool FUntracked = false;
  bool FIntervalTrusted = true;
  bool FIncremental = true;
  // The head of the last record kept by parts (the next one shares it when equal).
  std::shared_ptr<const THistoryPackedSnapshot> FLastHead;
  std::shared_ptr<const THistoryPackedSnapshot> FPreparedHead;  // see PrepareHead
  // The head known to describe the present project (the record the undo just wrote, or the one the
  // last undo or redo put back whole), with the layer parameters and template the project held
  // then; nullptr once a command may have changed it. An undo or redo to an equal head leaves the
  // layers and the lanes as they are.
  std::shared_ptr<const THistoryPackedSnapshot> FPresentHead;
  QString FPresentParams, FPresentTemplate;
  void SetPresentHead(std::shared_ptr<const THistoryPackedSnapshot> Head);
  bool PresentHeadIs(const THistoryPackedSnapshot& Head) const;
  // The record of a clip just written: the one the history knows for the clip when equal, else new.
  std::shared_ptr<const THistoryClipRecord> SameOrNewClipRecord(int32_t ID, THistoryPackedSnapshot&& Snapshot);
  // The head of the present project (nullptr when it cannot be written): a head written lately whose
  // key (TProjectSplicer::SnapshotHeadKey) the project gives again, else written afresh.
  std::shared_ptr<const THistoryPackedSnapshot> WriteHead();
  struct TKnownHead {
    std::weak_ptr<const THistoryPackedSnapshot> Head;
    std::string Key;
    std::vector<QString> Texts;  // the long texts the key refers to
  };
  std::vector<TKnownHead> FKnownHeads;  // the newest last
  static constexpr size_t KnownHeadsKept = 8;
  // The documents of the heads read back last (an undo and its redo read two heads in turn), each
  // parsed once while a record still holds its head; the newest last.
  struct THeadDocument;
  std::vector<std::unique_ptr<THeadDocument>> FHeadDocuments;
  static constexpr size_t HeadDocumentsKept = 2;
  // The root of Head's document, parsed or kept, with the stream it is read through in PS; nullptr
  // when the head holds no project.
  TElementDocXML* OpenHeadDocument(const std::shared_ptr<const THistoryPackedSnapshot>& Head, TProjectStream*& PS);
  static void ShowHint(IProjectHost* Form);

  THistoryRecordStore FStore;
  std::vector<std::unique_ptr<THistorySPRecord>> FList;
  THistorySPRecordType FLastRecordType = thssrtStandard;
  TProjectSplicer* FSPContainer = nullptr;
  IProjectHost* FOwnerForm = nullptr;
  int32_t FLockCounter = 0;
  int32_t FHistoryIndex = -1;
  bool FLastRedoFound = false;
  int32_t FShowHintState = 0;
  double FLastRecordMs = 0;
  // The record the last AddRecord added and the kind it replaced in FLastRecordType.
  THistorySPRecord* FAdded = nullptr;
  THistorySPRecordType FAddedPreviousType = thssrtStandard;
};

// ---- Snapshot writers (each replaces Stream's bytes; an error leaves them empty) ----
void SaveSnapshotProject(QByteArray& Stream, TProjectSplicer* Project);
// The same written straight into a split snapshot whose pictures and larger records are shared in
// Store (the same container; empty when writing fails).
void SaveSnapshotProject(THistoryPackedSnapshot& Snapshot, TProjectSplicer* Project, THistoryRecordStore& Store);
void SaveSnapshotFrameTrack(QByteArray& Stream, TProjectSplicer* Project);
void SaveSnapshotTracks(QByteArray& Stream, TTrackList& Music, TTrackList& Records);
// Template: the project's overlay template, kept in the snapshot beside the lanes and parameters.
void SaveSnapshotLayers(QByteArray& Stream, TlayersList& Layers, TlayersList& VideoLayers, const QString& PlxParamsLayers,
                        const QString& Template);

// ---- Restores (each does nothing for an empty stream and catches its own errors) ----
// The whole-project restore; Record gives PrjRatio, AutoRatioFlag and TimePosition.
void PasteRecordToSPContainer(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form,
                              const THistorySPRecord* Record, bool ATracks, bool ASeek);
void PasteTracksRecord(const QByteArray& Stream, TProjectSplicer* Project);
void PasteLayersRecord(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form);
void PasteFrameTrackRecord(const QByteArray& Stream, TProjectSplicer* Project);
// Only the music and voice lanes, or only the layer lanes, out of a whole-project stream.
void PasteTracksFromProject(const QByteArray& Stream, TProjectSplicer* Project);
void PasteLayersFromProject(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form);

// Slides: one selected flag per clip frame, in storyboard order.
void GetSelectedSlides(IStoryboard* TimeLine, std::vector<bool>& Slides);
// The first clip frame, in storyboard order, whose clip has that ID; nullptr when none.
TFrame* FindFrameByItemID(int32_t ID, TProjectSplicer* Project);
// Whether the clip written afresh equals the snapshot's "Item" element; embedded files and
// streams are equal whatever their position. Any error gives False.
bool SameItemElement(TVideoItem* Clip, TElementDocXML* Element);
// A: the freshly written element, B: the snapshot's.
bool SameElementTree(const TElementDocXML* A, const TElementDocXML* B);
