// SplicerClass: the project in memory. The storyboard clips of four kinds (video file, photo, slide,
// titles) with every setting they carry, their records, the attached audio list and each clip's
// own work folder; the project object that keeps the clips in step with the storyboard's frames;
// the blurred background of fitted pictures; and the routines that bring title templates into a
// layer document.
//
// The sources are split by area: SplicerClassItem.cpp (records, TAudioList, TVideoItem, work
// folders), SplicerClassKinds.cpp (the four kinds: probing and previews), SplicerClassProject.cpp
// (TProjectSplicer), SplicerClassTitles.cpp (title template loading, layer texts and files) and
// SplicerClassBlur.cpp (DrawBlurBackground).
//
// Layer documents are headless TPlxView documents. Clips and the project are used on the
// user-interface thread; a clip may also be made and drawn on a worker thread that owns it (the
// work-folder claim is safe between threads and processes).
#pragma once

#include <atomic>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/EditorRoutines.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Types.h"

class TBitmap32;
class TElementDocXML;
class TProjectFile;
class TProjectStream;
class TContainerRecordSink;
class TSectionKey;
class TFrame;
class TPlxView;
class TVideoEffectsManager;
class TImageEffect;
class IStoryboard;
class IProjectHost;
class QIODevice;
class QMenu;
class QWidget;
class QAction;
class TRecentFile;

// ---- Enumerations and records of a clip ----

enum TMode : uint8_t { tmMixing, tmReplace };
enum TMotionType : uint8_t { mtLinear, mtSineInOut, mtBounceOut, mtBounceInOut, mtCubicIn, mtCubicOut };
enum TFilterMode : uint8_t { fmOff, fmBiLine, fmThreeLine };

// The transition into the next clip: its kind (an index into the transition catalogue) and length.
struct TTransition {
  int32_t Index = 0;
  int32_t Duration = 2000;  // ms
};

struct TAudioFile {
  QString FileName;
  QString EndFile;
  int64_t TimeStart = 0;   // ms into the audio file
  int64_t TimeLength = 0;  // ms
  QString Title;
};

struct TUpdateVideo {
  int32_t Brightness = 0;
  int32_t Contrast = 0;
  int32_t Saturation = 0;
  int32_t Hue = 0;
  bool AutoLevels = false;
  bool AutoContrastAndSatur = false;
  int32_t VideoStabFilter = 0;  // above 0: stabilisation on
  float SpeedVideo = 1.0f;      // the clip plays in CutDuration / SpeedVideo
  int32_t SpeedItemIndex = 3;
};

// Placement of a clip in the output frame: Tp 0 covers the output (overflow cut off), 1 fits the
// whole frame with bars (background colour or blurred background), 2 places it at X, Y, Width,
// Height (output pixels).
struct TPositionInfo {
  int32_t Tp = 1;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct TPanZoomInfo {
  bool Apply = false;
  QString PresetName;  // the motion preset file, relative to the program folder
  int32_t PresetIndex = 0;
  TMotionType TpMotion = mtLinear;
  TFloatRect RectBgn;  // fractions 0..1 of the source frame
  TFloatRect RectEnd;
  int64_t TimeBgn = -1;   // ms; -1 = the whole clip (kept for the editor)
  int64_t Duration = -1;  // ms; -1 = the whole clip (kept for the editor)
  TFilterMode FilterMode = fmThreeLine;
  TFloatRect PaintRect;
};

struct TBlurInfo {
  bool UseBackgroundBlur = false;
  double BlurRadius = 6.0;
  double BlurScale = 1.0;
  bool BlurFlip = false;
  uint8_t BlurTransparent = 127;
  TPoint OutRatio{-1, -1};  // the output canvas's width and height terms; (-1, -1) unset
};

// The audio files attached to a clip (or to the project).
class TAudioList {
public:
  TAudioList() = default;
  std::vector<TAudioFile> AudioFiles;
  QString EndFile;
  TMode Mode = tmMixing;
  // Clears EndFile of every entry.
  void ResetEndFileName();
};

enum TVideoItemType : int32_t { tiNone = 0, tiVideo = 1, tiPhoto = 2, tiSlide = 3, tiTitle = 4 };

// The lowest 64-bit position: a composed preview of the first frame.
inline constexpr int64_t PreviewFirstFrame = INT64_MIN;

// A size composed previews are made at: both sides 1 .. 16384 and its pixels within the limit of
// decoded pictures (PictureAllocationLimitMB at 4 bytes a pixel). GetPreview makes none of any other
// size.
bool PreviewSizeUsable(const TPoint& Size);
// The size a preview of Shape's proportions is made at to be shown in Box: the largest size of those
// proportions within Box, each side at least 1; (0, 0) when Shape or Box has a side below 1. A size
// read from a file gives a preview its shape, never its size.
TPoint PreviewShownSize(const TPoint& Shape, const TPoint& Box);

// ---- A clip whose media is missing ----

// An embedded file of a clip's element that a load could not unpack, kept as it was stored.
struct TOfflineRecord {
  QString Tag;   // the value element's name ("TitleFile", "VideoItem" ...)
  QString Text;  // the value element's text
  QString Name;  // the record's bare file name
  QByteArray Bytes;
};

// What an offline clip keeps of the element it was read from.
struct TOfflineClip {
  std::unique_ptr<TElementDocXML> Element;  // a copy of the stored element (values; records not followed)
  std::vector<TOfflineRecord> Records;
};

// ---- The clip ----

class TVideoItem {
public:
  // The defaults, then the clip's own work folder with the blank layer document unpacked into it.
  TVideoItem();
  virtual ~TVideoItem();
  TVideoItem(const TVideoItem&) = delete;
  TVideoItem& operator=(const TVideoItem&) = delete;

  int32_t ID() const { return FID; }
  void SetID(int32_t Value) { FID = Value; }
  // A number no other state of any clip had: taken anew by MarkEdited. The undo history keeps the
  // record it wrote of a clip while this number and the clip's storyboard frame stay the same, so
  // an edit that changes the clip otherwise than through its frame marks it.
  uint64_t EditMark() const { return FEditMark.load(std::memory_order_relaxed); }
  void MarkEdited();
  TBitmap32& PreviewMini() const { return *FPreviewMini; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
  bool UseBackgroundColor() const { return FUseBackgroundColor; }
  void SetUseBackgroundColor(bool Value) { FUseBackgroundColor = Value; }
  TCensors* Censors() const { return FCensors.get(); }
  const QString& PlxTempDir() const { return FPlxTempDir; }
  // An empty censorship list when the clip has none.
  void CreateCensors();

  // ---- The clip's element in project containers ----
  // Writers append one "Item" under Element (kept in NewElement) holding the clip; the file writer
  // embeds the packed layer document and pictures as files, the stream writer (undo snapshots, the
  // clipboard) adds the original size and the mini preview. Readers take the "Item" element itself
  // and treat it as untrusted: values outside their limits read as the defaults.
  virtual void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile);
  virtual void SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream);
  // Paths: folders (ending with "/") searched for media files missing at their stored paths; may be
  // null.
  virtual void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths);
  // NewFileName replaces the clip's media file (and every audio entry's file).
  virtual void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName);
  virtual void LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream);
  // Forgets the packed layer document kept for the next write (the next write packs afresh).
  void DropLayerPackCache();
  // Brings ProjectPLX up to date with LayersData: the document packed with its pictures (Folder: the
  // folder the title writer packs in, "" for a private scratch folder). A cached pack is reused
  // while LayersData, Folder and the files it names are unchanged, and a document naming no file
  // reuses the pack of another clip with the same one. False when packing fails. Held (when given)
  // gets the pack kept in memory when ProjectPLX is known to hold exactly those bytes, else nullptr;
  // it stays valid until the next pack or DropLayerPackCache.
  bool PackLayerDocument(const QString& Folder, const QByteArray** Held = nullptr) const;

  // ---- Virtual operations ----
  // The kind's picture into BitMap (the base draws nothing).
  virtual void GetPreview(TBitmap32* BitMap, const QString& VideoFilters);
  // The composed preview of Size at Position; the caller owns it. The base gives none.
  virtual std::unique_ptr<TBitmap32> GetPreview(TPoint Size, int64_t Position, bool ADisableImageEffects);
  // The picture of a clip prepared for a layer view; the caller owns it. The base gives none.
  virtual std::unique_ptr<TBitmap32> GetPreviewToPlx(TPoint Size, TPlxView* Plx);
  // The length of the used part of the source, ms: Duration, a video its cut.
  virtual int64_t GetCutDuration() const { return Duration; }
  int64_t CutDuration() const { return GetCutDuration(); }
  // The players' name for the same length.
  int64_t PlayingDuration() const { return GetCutDuration(); }

  // ---- Rotation and flips (system effects inside EffectsData) ----
  // The sum of the enabled turns, not reduced: a left turn reports -90.
  int32_t GetAngleRotate() const;
  int32_t GetAngleRotate(bool& HFlip, bool& VFlip) const;
  int32_t GetAngleRotateAndFlips(bool& AHFlip, bool& AVFlip) const { return GetAngleRotate(AHFlip, AVFlip); }
  void GetFlips(bool& HFlip, bool& VFlip) const;
  // Turns the clip by Value degrees (reduced modulo 360, sign kept: 90 and -270 right, 180 half,
  // 270 and -90 left, anything else none); flips and image effects stay.
  void SetAngleRotate(int32_t Value);

  // ---- Pan and zoom ----
  // The pan-and-zoom rectangle at APTS (ms: into the source for a video, from the clip's start
  // otherwise); False, CurRect empty, when pan and zoom is off. A clip of no length is at its end.
  bool GetCurrentRectPanAndZoom(int64_t APTS, TFloatRect& CurRect) const;
  // Fills PanZoomInfo from a motion preset file for a picture of ImgSize (as stored, before the
  // clip's turn). A missing file leaves Apply False; one that does not open sets Apply True with
  // the rectangles as they were.
  void LoadMotionPreset(TPanZoomInfo& APanZoomInfo, const QString& AFileName, TPoint ImgSize,
                        bool NotChangeProportions, IProjectHost* Host = nullptr) const;

  // ---- The layer document drawn over the clip ----
  static bool LoadPlxTemplateFromString(TPlxView* PlxView, const QString& TemplateValue);
  static bool SavePlxTemplateToString(TPlxView* PlxView, QString& TemplateValue);
  // Unpacks a packed layer file into the work folder and makes it LayersData; ErrorKey "" or a
  // message key. LayersData is a usable document in every case.
  void LoadPlxTemplateFromFile(QString& ErrorKey, const QString& FileName);
  // Unpacks the packed layer file FileName (its document and pictures) into the work folder, the
  // document left unread; False when the file is missing or does not unpack.
  bool UnpackPlxTemplateFiles(const QString& FileName);
  // Packs LayersData into FileName. The clip's own ProjectPLX is written Replaced, not Synced: see
  // ProjectPLX.
  bool SavePlxTemplateToFile(const QString& FileName, TFileDurability Durability = TFileDurability::Synced) const;

  // Claims the clip's work folder and loads the blank layer document (called by the constructor).
  void InitTemplateWorkFolder();

  // ---- Offline clips ----
  // A clip whose media file was not found (a video or photo), or whose embedded pictures could not
  // be unpacked (a title or slide), stays in the project offline: with the values it was read with,
  // drawn with the missing-file picture, refused by the export. Every write of it also gives back
  // the children of its stored element that the writers do not write themselves (a volume envelope
  // of a sound the clip cannot probe, elements of a newer program), and a file save writes the
  // embedded records the load could not unpack from the bytes kept here. Copies of the clip share
  // what it keeps.
  bool Offline() const { return FOffline != nullptr; }
  const TOfflineClip* OfflineState() const { return FOffline.get(); }
  std::shared_ptr<const TOfflineClip> OfflineShared() const { return FOffline; }
  // Marks the clip offline with a copy of Stored (may be null) and the records kept for it.
  void MarkOffline(const TElementDocXML* Stored, std::vector<TOfflineRecord> Records = {});
  // The clip is online again (relinked).
  void ClearOffline() { FOffline.reset(); }
  // The clip shares Other's offline state (a copy of an offline clip is offline too).
  void ShareOfflineOf(const TVideoItem& Other) { FOffline = Other.FOffline; }
  // The file the clip shows: a video's or photo's media file, a title's or slide's picture; "" when
  // the kind has none.
  virtual QString MediaFile() const { return QString(); }

  // ---- Fields ----
  TVideoItemType TypeItem = tiNone;
  int64_t Duration = 7000;  // ms (a video: the whole file)
  TTransition Transition;
  std::unique_ptr<TAudioList> AudioList;
  TUpdateVideo UpdateVideo;
  int32_t Tag = -1;
  QString Data;
  TPlxView* PaintPLX = nullptr;  // the editor's layer document, not owned
  TPoint Size;
  TPoint OrigSize;
  TPositionInfo PositionInfo;
  TCropInfo CropInfo;
  TPanZoomInfo PanZoomInfo;
  TBlurInfo BlurInfo;
  TElementDocXML* NewElement = nullptr;
  // The clip's own packed layer file. Like everything in the work folder it is derived data, written
  // Replaced and never flushed to disk one by one: each write of the clip packs it afresh from
  // LayersData, and a project file or snapshot carries both its bytes and the text, so a copy lost
  // to a power loss is rebuilt by the next write or load. Only the project file (and its autosave
  // copy) is Synced, once per save; a flush per clip cost a first save of 1,000 clips seconds.
  QString ProjectPLX;
  QString EffectsData;
  QString EffectsQtData;
  QString LayersData;
  int32_t Volume = 128;
  double GainVolume = 1.0;
  bool Mute = false;
  uint16_t NumberToReplace = 0;
  bool AutoCrop = false;
  int64_t time_offset_abs = 0;  // µs
  int64_t time_offset_us = 0;   // µs
  std::unique_ptr<TCensors> FCensors;
  QString FPlxTempDir;  // the work folder, with a trailing "/"

  // The used part of a video's source, ms (0 for the other kinds); the video kind's field, kept
  // here for the players that read it through the base.
  int64_t CutBegin = 0;
  // The displayed frame size of a video ((0, 0) for the other kinds); float for the players.
  TFloatPoint VideoSize;

protected:
  // The packed layer document of the last write and what it was packed from.
  struct TLayerPackCache {
    QByteArray Key;
    QByteArray Bytes;
  };
  int32_t FID = -1;
  std::atomic<uint64_t> FEditMark{0};
  std::shared_ptr<const TOfflineClip> FOffline;  // set while the clip is offline
  mutable std::unique_ptr<TLayerPackCache> FPackCache;  // what ProjectPLX was last packed to
  std::unique_ptr<TBitmap32> FPreviewMini;
  TColor FBackgroundColor = 0;
  bool FUseBackgroundColor = false;

  // Loads the clip's layer document, sizes its page to B and prints its first page onto B. False
  // when the document does not load.
  bool PrintLayersOnto(TBitmap32& B) const;
  // Sizes View's page to B, aligns it and enables its first page with its fill and picture.
  static void PreparePhotoDocument(TPlxView* View, const TBitmap32& B);
  // Applies EffectsData to B (a temporary chain); flips only as reported when IgnoreFlips.
  void PaintEffects(TBitmap32& B, bool ADisableImageEffects, bool IgnoreFlips, bool* HFlip, bool* VFlip) const;
};

// The time on Clip's source (µs) under the timeline position TimeLineMs (ms): the clip starts at
// its time offset with its cut beginning.
inline int64_t SourceTimeUnderCursor(const TVideoItem& Clip, int64_t TimeLineMs) {
  return TimeLineMs * 1000 + Clip.CutBegin * 1000 - Clip.time_offset_us;
}

// A video file or DVD title.
class TVideoItemFile : public TVideoItem {
public:
  TVideoItemFile();
  ~TVideoItemFile() override;
  using TVideoItem::GetPreview;
  void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) override;
  void SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName) override;
  void LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;

  // Probes a media file into the clip; False for the current file or one no decoder loads.
  bool LoadFromFileVideo(const QString& FileName);
  // The same for a DVD title (False while no DVD source is present).
  bool LoadFromDVDFileVideo(const QString& FileName);
  void GetPreview(TBitmap32* BitMap, const QString& VideoFilters) override;
  // The frame at Position (µs of the source) corrected for the display aspect.
  void GetPreviewPosition(TBitmap32* BitMap, int64_t Position, const QString& VideoFilters);
  std::unique_ptr<TBitmap32> GetPreview(TPoint ASize, int64_t Position, bool ADisableImageEffects) override;
  int64_t GetCutDuration() const override { return CutEnd - CutBegin; }
  // True for a ".tsrclip" file in any letter case.
  bool isFootage() const;
  void SetFileDuration(int64_t Value) { FFileDuration = Value; }

  int32_t AudioStreamCount() const { return FAudioStreamCount; }
  int32_t VideoStreamCount() const { return FVideoStreamCount; }
  double FrameDuration() const { return FFrameDuration; }
  int64_t FileDuration() const { return FFileDuration; }
  int32_t Interlaced() const { return FInterlaced; }
  int64_t AudioDelayRelativeToVideo() const { return FAudioDelayRelativeToVideo; }
  QString MediaFile() const override { return VideoFile; }

  QString VideoFile;
  TPoint PARInfo;
  TPoint DARInfo;
  TPoint OrigDARInfo;
  TPoint DARUserInfo;
  bool isDVD = false;
  QString DVDFolder;
  QString DVDDisc;
  int32_t AudioStreamIndex = -1;
  int32_t FAudioStreamCount = 0;
  int32_t FVideoStreamCount = 0;
  double FFrameDuration = 0;  // ms; 0 when the stream states no rate
  int64_t FFileDuration = 0;  // µs
  int32_t FInterlaced = -1;
  int64_t FAudioDelayRelativeToVideo = 0;  // ms
  int64_t CutEnd = 0;
  AVRational FrameRate{0, 0};
  TMetaInfo MetaInfo;

private:
  bool ProbeVideo(const QString& FileName, bool DVD);
};

class TVideoItemPhoto : public TVideoItem {
public:
  TVideoItemPhoto();
  ~TVideoItemPhoto() override;
  using TVideoItem::GetPreview;
  void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) override;
  void SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName) override;
  void LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void GetPreview(TBitmap32* BitMap, const QString& VideoFilters) override;
  std::unique_ptr<TBitmap32> GetPreview(TPoint ASize, int64_t Position, bool ADisableImageEffects) override;
  std::unique_ptr<TBitmap32> GetPreviewToPlx(TPoint ASize, TPlxView* Plx) override;
  QString MediaFile() const override { return PhotoFile; }

  QString PhotoFile;
  TPoint PhotoSize;
};

class TVideoItemSlide : public TVideoItem {
public:
  TVideoItemSlide();
  ~TVideoItemSlide() override;
  using TVideoItem::GetPreview;
  // The replacement reader is the base's: a slide or title read that way gets the base children.
  using TVideoItem::LoadFromFile;
  void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) override;
  void SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) override;
  void LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void GetPreview(TBitmap32* BitMap, const QString& VideoFilters) override;
  std::unique_ptr<TBitmap32> GetPreview(TPoint ASize, int64_t Position, bool ADisableImageEffects) override;

  QString MediaFile() const override { return SlideFile; }

  QString SlideFile;
  TPoint SlideSize;
  QString PathImage;
  QString NameImage;
  QString SlideTemplateFile;
};

class TVideoItemTitles : public TVideoItem {
public:
  TVideoItemTitles();
  ~TVideoItemTitles() override;
  using TVideoItem::GetPreview;
  // The replacement reader is the base's: a slide or title read that way gets the base children.
  using TVideoItem::LoadFromFile;
  void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) override;
  void SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;
  void LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) override;
  void LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) override;

  void GetPreview(TBitmap32* BitMap, const QString& VideoFilters) override;
  std::unique_ptr<TBitmap32> GetPreview(TPoint ASize, int64_t Position, bool ADisableImageEffects) override;

  QString MediaFile() const override { return TitleFile; }

  QString TitleFile;
  TPoint TitleSize;
  QString PathImage;
  QString NameImage;
  QString TitleTemplateFile;
  bool FAnimatedLayers = false;
};

// A new empty clip of Kind (nullptr for tiNone and unknown kinds).
std::unique_ptr<TVideoItem> CreateVideoItem(TVideoItemType Kind);

// ---- Offline clips ----
// Appends to Written (the element a writer has just written for the offline clip Item) a copy of
// every child of its stored element that Written lacks (names compared without letter case);
// children that point at embedded records are left to the writers.
void WriteOfflineChildren(const TVideoItem& Item, TElementDocXML* Written);
// A clip read back from a snapshot (an undo or redo) is offline as the snapshot recorded it (its
// element's "Offline"; Stored kept unless the clip was offline already), online once its media file
// is there again.
void SyncOfflineWithMedia(TVideoItem& Item, const TElementDocXML* Stored, bool WasOffline);
// The record of Tag an offline clip keeps; nullptr when it keeps none.
const TOfflineRecord* OfflineRecordOf(const TVideoItem& Item, const QString& Tag);
// The missing-file picture, W x H (each side at least 1): a crossed-out sheet and "Файл не найден" on
// a dark ground. Any thread.
void DrawMissingMediaPicture(TBitmap32& B, int32_t W, int32_t H);
// The same picture at 1280 x 720, a PNG file in the process's temporary folder written at the first
// call; "" when it cannot be written. Any thread.
QString MissingMediaPictureFile();

// Stein's greatest common divisor; 0 for (0, 0).
int32_t GreatestCommonDivisor(int32_t A, int32_t B);

// ---- Work folders ----
// The clips' root: the per-user data folder + TempFolderName + "/" (TempFolderName itself when it is a path).
QString TemplateWorkRoot();
// Claims a fresh "template_" + N folder below Root (made when missing): the lowest N whose folder
// this call itself creates, searched from the number after the one this process claimed last
// below Root (from 0 when it has claimed none there yet, or when that folder and the first one are
// both gone: the root was emptied), at most 100,000 tries; when none can be made (or Root cannot), a
// fresh folder below the process's temporary folder. Never Root itself. With a trailing "/"; "" only
// when not even the temporary folder can hold one.
QString ClaimTemplateWorkFolder(const QString& Root);
// The same claim below Root only: "" when no folder can be made there. Any thread.
QString ClaimWorkFolderBelow(const QString& Root);
// A fresh template work folder below TemplateWorkRoot(), added to the layer engine's base folders.
QString CreateTemplateWorkFolder();

// ---- Title templates ----
// Unpacks a title template file into Folder (ending with "/") and loads its document into View;
// "" on success or for a missing file, else "MSG_ERR_FILE_NOT_READ_1" (document unreadable) or
// "MSG_ERR_FILE_NOT_READ_2" (container unreadable).
QString LoadTitleTemplateFile(TPlxView* View, const QString& FileName, const QString& Folder);
// Points the first page's picture layers (missing files, or all with Force) and its background
// (when the new file exists) at Folder + their file names.
void CorrectPlxPathLayers(TPlxView* View, const QString& Folder, bool Force);
// Points every picture layer of every page, and every page's background, whose file name lies in
// Folder (a template's own unpack folder, ending with "/") at that file: a stored name that another
// folder of the same name would answer first is repointed to the template's own copy.
void RepointUnpackedMedia(TPlxView* View, const QString& Folder);
// Packs View with its pictures into the title template FileName (written whole or not at all).
bool SaveTitleTemplateFile(TPlxView* View, const QString& FileName);
// Packs a copy of View into FileName (written whole or not at all) with only those pictures that
// lie in the layer engine's temporary folders: they are gone in a later session, while a picture
// elsewhere (a user's photo or video) is named by the document and stays where it is.
bool SaveTemporaryPicturesFile(TPlxView* View, const QString& FileName);
// Out becomes a copy of the document's paint buffer; False without a view or with an empty buffer.
bool CopyDocumentBuffer(TPlxView* View, TBitmap32& Out);
// Copies every existing picture of every picture layer into Folder unless a file of that name is
// there.
void CopyPictureLayerFiles(TPlxView* View, const QString& Folder);
// Duration := "TotalDuration" and EffectsData := "EffectsData" of a layer animation description;
// both unchanged when it has no root.
void ReadTemplateDurationAndEffects(const QString& Description, int64_t& Duration, QString& EffectsData);

// Writes the blank layer document (one empty 720 x 408 page, transparent) as a packed layer file:
// the program's "Data/ClearTemplate.acdt".
bool WriteBlankLayerTemplate(const QString& FileName);

// ---- Blurred background ----
// Centres Src on Dst (sized and filled by the caller) and fills the two margins from Src's adjoining
// edge strips, blurred, zoomed by BlurScale and given BlurTransparent as alpha. A scale that is not
// above 0 or not finite counts as 1; an empty source or a strip of no pixels draws only the picture.
void DrawBlurBackground(TBlurInfo BlurInfo, const TBitmap32& Src, TBitmap32& Dst);

// ---- Pan-and-zoom rectangles (fractions of a picture) ----
// R turned by Angle: -90, 90 (the top-left corner goes to the bottom left) or 180; any other angle
// leaves it.
TFloatRect RotateFloatRect(const TFloatRect& R, int32_t Angle);
// R mirrored, then turned as RotateFloatRect: horizontally when FlipH is set at angle 0 or FlipV at
// 90 or 270, vertically when FlipV is set at angle 0 or FlipH at 90 or 270 (a quarter turn's flips act
// on the axes as they lie before it; other angles mirror nothing).
TFloatRect RotateFlipFloatRect(const TFloatRect& R, int32_t Angle, bool FlipH, bool FlipV);

// ---- Thumbnail pictures ----
// Turns B by Angle: 90, 180, 270 (-90 counts as 270); other angles leave it.
void TurnPictureByAngle(TBitmap32& B, int32_t Angle);
// B fitted into W x H keeping its aspect; nothing for an empty picture or a box without area.
void FitPictureInto(TBitmap32& B, int32_t W, int32_t H);
// An effect that exists and is switched on.
bool EffectSwitchedOn(const TImageEffect* E);

// ---- The project ----

// A project file or stream that cannot be read: "Ошибка загрузки проекта. Файл проекта поврежден."
TM_DECLARE_EXCEPTION(EProjectLoadError, Exception)

// What a relink did.
struct TRelinkResult {
  QStringList Relinked;        // the missing files that were given a file
  QString Refused;             // the chosen file, when it does not suit the missing one
  std::vector<int32_t> Clips;  // the storyboard indexes of the clips relinked
};

using TOnAfterUpdateItem = std::function<void(int32_t IndexUpdate, TVideoItem* Video, TBitmap32* Preview)>;
using TOnUpdateRatio = std::function<void(void* Sender)>;

// The project's unsaved-changes flag: read and assigned as a bool; a change of its value calls
// OnChange with the new value (the host's modified mark).
class TModifiedFlag {
public:
  TModifiedFlag& operator=(bool Value) {
    if (Value == FValue) return *this;
    FValue = Value;
    if (OnChange) OnChange(Value);
    return *this;
  }
  TModifiedFlag& operator=(const TModifiedFlag& Other) { return *this = Other.FValue; }
  operator bool() const { return FValue; }
  std::function<void(bool Value)> OnChange;

private:
  bool FValue = false;
};

class TProjectSplicer {
public:
  // The host may be null (working projects, tests): its calls are skipped then.
  explicit TProjectSplicer(IProjectHost* Host = nullptr);
  ~TProjectSplicer();
  TProjectSplicer(const TProjectSplicer&) = delete;
  TProjectSplicer& operator=(const TProjectSplicer&) = delete;

  void Clear();
  void NewProject();

  // A clip's composed picture made ahead of AddItem (off the user-interface thread) and the size it
  // was composed at.
  struct TComposedPicture {
    std::unique_ptr<TBitmap32> Picture;
    TPoint At;
  };
  // Adds a clip (the project takes it) with a new storyboard frame; the frame's index, or -1 when
  // nothing was added. A given PreviewItem is resized in place to the storyboard's ratio. Without
  // one, a given Composed picture made at the current ComposeSize() is taken (emptied) in place of
  // composing the clip here; one made at another size is stale, and the clip is queued for the
  // thumbnail renderer instead.
  int32_t AddItem(std::unique_ptr<TVideoItem> VideoItem, bool Drop, bool GenerateID, int32_t Index,
                  bool AddVolumePoints, TBitmap32* PreviewItem, TComposedPicture* Composed = nullptr);
  // A given preview picture composed for the storyboard's ratio (Ratio, both parts above 0): the
  // picture is resized in place, and Tile becomes Ratio's size, black, with the picture fitted in its
  // middle. AddItem does this to its PreviewItem; a worker may do it ahead and hand Tile over as the
  // Composed picture.
  static void ComposePreviewItem(TBitmap32& PreviewItem, TPoint Ratio, TBitmap32& Tile);
  // The size a clip's storyboard picture is composed at for the storyboard's ratio now.
  TPoint ComposeSize() const { return RatioPreviewSize(); }
  // Inserts a frame for VideoItem at Index without touching List: the project keeps the clip aside
  // until UpdateFromTimeLine (or the caller's own insertion, as DoubleItem does) puts it into List.
  // The clip, or nullptr when none was given.
  TVideoItem* InsertItem(int32_t Index, std::unique_ptr<TVideoItem> VideoItem, bool GenerateID, bool AddVolumePoints,
                         bool MoveLayers, TBitmap32* PreviewItem);
  // A deep copy of FromItem into ToItem, a clip of the same kind (no project state used).
  static void CopyItem(const TVideoItem* FromItem, TVideoItem* ToItem);
  // Places a copy of the clip at Index right after it.
  void DoubleItem(int32_t Index, bool MoveLayers);
  // Deletes every selected clip.
  void Delete();
  void Delete(int32_t Index);
  void MoveItem();
  void UpdateFromTimeLine();
  void UpdateItem(TPlxView* APaintPLX, TVideoEffectsManager* ManagerEffectItem);
  void UpdatePreviewVideoItem(TVideoItem* VideoItem, int32_t AWidth, int32_t AHeight, TPlxView* APaintPLX,
                              TVideoEffectsManager* ManagerEffectItem, int64_t Position);

  int32_t Count() const { return static_cast<int32_t>(List.size()); }
  int32_t GetCount() const { return Count(); }
  int32_t GetFirstVideoIndex() const;
  int32_t GetCountTextLayers(int32_t Index) const;
  int64_t GetProjectDuration();
  // The longest transition the clip of frame Index can hold to the next one: half of each of the two
  // clips, or the whole of a clip that meets its other neighbour without a transition (the halves of
  // a split clip give their whole length to the one transition each keeps); with no next clip, the
  // clip's own part.
  int64_t TransitionRoom(int32_t Index) const;
  // The clip of frame Index, nullptr outside the frames.
  TVideoItem* FrameItem(int32_t Index) const;

  const TPoint& Ratio() const { return FRatio; }
  void SetRatio(int32_t X, int32_t Y) { SetRatio(TPoint(X, Y)); }
  void SetRatio(const TPoint& Value);
  bool AutoRatio() const { return FAutoRatio; }
  void SetAutoRatio(bool Value) { FAutoRatio = Value; }
  int64_t ProjectDuration() const { return FProjectDuration; }
  const QString& LayersData() const { return FLayersData; }
  void SetLayersData(const QString& Value) { FLayersData = Value; }
  int32_t PrjMajor() const { return FPrjMajor; }
  int32_t PrjMinor() const { return FPrjMinor; }
  const QStringList& ProjectFiles() const { return FProjectFiles; }
  // The media list itself, which the files panel fills.
  QStringList& ProjectFiles() { return FProjectFiles; }
  bool VideoPostCard() const { return FVideoPostCard; }
  bool ProjectFilesExists() const { return FProjectFilesExists; }
  void SetProjectFilesExists(bool Value) { FProjectFilesExists = Value; }
  const QString& PrjFileName() const { return FPrjFileName; }
  // Stores the name (an autosave name, ".bkpsp" in any case, changes nothing) and puts a
  // non-empty one at the top of the recent projects.
  void SetPrjFileName(const QString& Value);
  bool PrjLoadFlag() const { return FPrjLoadFlag; }
  void SetPrjLoadFlag(bool Value) { FPrjLoadFlag = Value; }
  // While set, a load gives its clips no storyboard picture and no small preview: the caller queues
  // every clip for the thumbnail renderer once the load is done, so that the project is shown and
  // answers before its pictures are made (a photo's small preview is made when first asked for).
  bool LoadPicturesLater = false;
  const QString& FileNameBkp() const { return FFileNameBkp; }
  const QString& FileNameBkpOld() const { return FFileNameBkpOld; }
  const QString& ProgramTemp() const { return FProgramTemp; }
  // The folder of the recent lists (ending with a delimiter): loads them and builds the menus.
  void SetProgramTemp(const QString& Value);
  bool MixMusic() const { return FMixMusic; }
  void SetMixMusic(bool Value) { FMixMusic = Value; }
  int32_t MixVol() const { return FMixVol; }
  void SetMixVol(int32_t Value) { FMixVol = Value; }
  int32_t FrameIdCounter() const { return FFrameIdCounter; }
  IProjectHost* Host() const { return FHost; }

  // ---- Previews made at once on the user-interface thread ----
  // A preview of clip Index at Position, at most 160 x 160 (a photo: a copy of its PreviewMini); a title
  // with AppyEffects gets its chain. Null outside the storyboard or without a preview.
  std::unique_ptr<TBitmap32> GetMiniPreview(int32_t Index, int64_t Position, bool AppyEffects);
  // A preview of video layer track Index (its first picture layer's image through the track's chain;
  // without AppyEffects only the fixed effects such as turns and flips), at most 160 x 160. Position is
  // not used. Null for a track that is no video layer or has no picture layer first.
  std::unique_ptr<TBitmap32> GetMiniPreviewLayer(int32_t Index, int64_t Position, bool AppyEffects);
  // Rebuilds the storyboard thumbnail and the PreviewMini of clip Index from its default picture.
  void UpdateMiniPreview(int32_t Index);
  // The same for every clip, from the middle of a video's trimmed part or the first frame otherwise.
  void UpdateMiniPreviewAll();
  // What UpdateMiniPreviewAll does for clip Index; without Tile only its PreviewMini (the storyboard
  // thumbnail and its rotate icon left to the thumbnail renderer).
  void UpdateMiniPreviewAt(int32_t Index, bool Tile);

  // The copy of a clip that DoubleItem places: a new clip of the same kind filled by CopyItem.
  static std::unique_ptr<TVideoItem> DuplicateItem(const TVideoItem& Source);
  // ---- Lanes from containers (TDoc: TProjectFile or TProjectStream) ----
  // A "Layers" element (name compared exactly; anything else is passed over): the layer document
  // text into LayersData (the legacy value "LayersData", else the text stream "StreamLayersData",
  // else as it was), repaired at its head, and the two lane sections into the storyboard's layer
  // lanes; when both sections are empty LayersData is cleared. An empty LayersData ends it early.
  template <class TDoc>
  void PasteLayersData(TDoc& ProjectFile, TElementDocXML* Element);
  // The layers part of an undo snapshot: PlxParamsLayers from "PLXParamsLayers" and the two
  // sections into the lanes; LayersData stays. Without Element both lanes are emptied.
  template <class TDoc>
  void PastePartParamsLayersData(TDoc& ProjectFile, TElementDocXML* Element, QString& PlxParamsLayers);
  // One track lane from Element: "MusicsData" (its text) or "Musics" (its child "MusicsData") into
  // the music lane, "RecordsData" or "Records" into the voice-record lane (only a non-empty
  // section); other names and nullptr do nothing. See LoadTracksFromString for the rest.
  void PasteTracksData(TElementDocXML* Element, const QStringList* Paths, bool AClear,
                       QString* MissingMessage = nullptr);

  // Deletes the current and the previous autosave files.

  // ---- Autosave copies and project numbering ----
  // Writes the autosave copy of a modified project (never during a load); a failure is logged and
  // leaves the previous copy, its name and "LastBackupFile" as they were.
  void SaveProjectBkp();
  // The same, the copy's file written and made durable on a thread of its own: the project's state
  // is taken here (each unchanged clip's element kept from the copy before), the thread makes the
  // bytes from it alone, and "LastBackupFile" follows once the file is complete (at the
  // user-interface thread's next turn, or WaitBackupWritten). The copy is byte for byte what
  // ProjectFileBytes gives at the moment of the call. Everything that names, deletes or writes the
  // copies or the project file waits for that write first.
  void SaveProjectBkpLater();
  // Waits until the autosave copy being written is complete (or failed) and takes its outcome.
  void WaitBackupWritten();
  // Until the first autosave copy of a project's clips (after an open, a new project), and once the
  // project is modified, writes the clip elements that copy would write, for at most about MaxMs ms;
  // the number of clips left (0 once a copy was taken or every clip was written). Run when the window
  // is idle, so that the first copy takes on the window's thread only what the clips edited since
  // need, as every later one does.
  int32_t PrepareBackupClips(double MaxMs);
  // Tests: called on the writing thread once the copy's bytes are in its temporary file, before it
  // replaces the copy.
  std::function<void()> BackupBeforeCommit;
  // Tests: called on the writing thread before it turns the state taken into the copy's bytes.
  std::function<void()> BackupBeforeWrite;
  // Whether an autosave copy is being written now.
  bool BackupWriting() const;
  // The project file's bytes, as SaveProject writes them (names and flags unchanged).
  QByteArray ProjectFileBytes(bool ASaveProjectFiles);
  // Deletes the current copy and chooses a new name in the backup folder that no file has.
  void GenFileNameBkp();
  // Delete the current (previous) autosave copy and forget its name.
  void DelFileNameBkp();
  void DelFileNameBkpOld();
  // Removes "LastBackupFile".
  static void DelBkpFromRegisrty();
  // The number the next default project name carries (0: none).
  static int64_t GetPrjCurrentNumber();
  // The next default project name.
  static QString GenPrjCurrentName();
  static void SaveIncPrjCurrentNumber();
  static void SaveRegPrjCurrentNumber(int64_t CurNumber);
  // The backup folder: the per-user data folder + "LastBackup/".
  static QString BackupFolder();
  // The autosave copy beside a project file: its folder + its name without extension + ".bkpsp".
  static QString BackupNameFor(const QString& FileName);
  // Removes what saves that were killed before their end left beside the files the program knows
  // (stale temporary siblings, see RemoveStaleSiblings): of the autosave copies in the backup
  // folder and of "LastBackupFile", of the recent lists in ListFolder (the program's ProgramTemp)
  // and of every project in the recent-projects list and its autosave copy beside it. Called once
  // at the program's start; answers how many files were removed (logged when any).
  static int32_t RemoveInterruptedSaves(const QString& ListFolder);

  // ---- Project files ----
  // Writes the project file (or, with fBackup, the autosave copy). The file is replaced only once
  // it is complete: any failure leaves the previous file as it was, reaches the caller and skips
  // the steps after the save.
  void SaveProject(const QString& FileName, bool fBackup, bool ASaveProjectFiles);
  // The same container written into AStream at its position; no name or flag changes.
  void SaveProjectMemory(QIODevice* AStream, bool ASaveProjectFiles);
  // The snapshot container (with the storyboard data of each clip) replacing Stream's content;
  // True when the tree was written completely. A TContainerRecordSink takes the container as it
  // is written, from its position on (errors are raised then).
  bool SaveProjectToStream(QIODevice* Stream);
  // The two halves of a snapshot kept by parts (each a container of its own, written into Sink):
  // everything but the storyboard clips, and one clip's element with its storyboard group
  // ("TimeLine_0"). The clip takes its frame's transition and length as the whole writer does.
  void SaveSnapshotHead(TContainerRecordSink& Sink);
  void SaveSnapshotClip(TContainerRecordSink& Sink, TFrame& Frame);
  // What SaveSnapshotHead writes, as a key into Key (see TSectionKey): equal keys write equal heads.
  void WriteSnapshotHeadKey(TSectionKey& Key);

  // ---- Loading ----
  // Opens a project file or autosave copy. A file without a readable document raises
  // EProjectLoadError; after any failed load PrjFileName is cleared and the project is modified.
  // Does nothing (logged) while a load runs.
  void LoadProject(const QString& FileName, TVideoEffectsManager* ManagerEffects);
  // The same from a container in memory; False for an empty stream or while a load runs.
  bool LoadProjectFromStream(QIODevice* AStream, TVideoEffectsManager* ManagerEffects, QWidget* Form);
  // Whether a media file may join ProjectFiles.
  bool TestAddProjectFiles(const QString& FileName) const;
  // ---- Missing media ----
  // Every media file the project's export needs that does not exist, once each, in the order the
  // export meets them: the clips' videos and photos (offline ones included; DVD titles not), the
  // music and voice tracks.
  QStringList MissingMediaFiles() const;
  // The offline titles and slides (pictures that could not be unpacked), as "Титры 3", "Слайд 5".
  QStringList OfflinePictureClips() const;
  // Gives the missing file Missing the file Chosen, and every other missing file of the project
  // whose name exists in Chosen's folder the file there: video and photo clips (probed, their frame
  // and storyboard picture made as adding them makes them; a stored volume envelope comes back),
  // music and voice tracks, audio entries. A Chosen that does not suit what uses Missing (a picture
  // for a video, a video for a photo, no sound for a track, a file that does not open) changes
  // nothing and comes back in Refused; the other files are taken only where they suit. Offline
  // clips whose file exists again count as missing. The project is modified when anything changed.
  TRelinkResult RelinkMissingMedia(const QString& Missing, const QString& Chosen);
  // The same for every missing file whose name exists in Folder.
  TRelinkResult RelinkMissingMediaIn(const QString& Folder);

  // The folders of the files the user chose in the missing-file question of the last load: the
  // clips that stayed offline before the question are looked for there afterwards.
  const QStringList& LoadRelinkFolders() const { return FLoadRelinkFolders; }

  // ---- Project templates (SplicerClassTemplates.cpp) ----
  // A template is a project file (".vpt") whose clips, layer tracks and music tracks with a
  // "NumberToReplace" of n >= 1 are placeholder n of their kind, and whose root counts them.
  // The placeholder counts, each 0 .. 65535 (anything else reads as 0); False (counts 0) for a
  // template without children.
  static bool LoadFileCountForReplace(const QString& FileName, int32_t& VideoCount, int32_t& ImageCount,
                                      int32_t& AudioCount);
  // Per video placeholder n the longest span (ms) the template gives it, in Durations[n - 1]: its video
  // clips' cuts (a clip without "CutEnd" to its file's end) and its video-layer tracks' spans. The
  // number of video placeholders, 0 (Durations empty) when it has none.
  static int32_t LoadVideoDurationForReplace(const QString& FileName, std::vector<int64_t>& Durations);
  // Loads a whole template like a project, keeping its placeholders (also without their files) and
  // looking for its fixed media in TemplateSearchFolders; its layer document goes into PlxView when
  // given, the main window's overlay is not touched. Form owns the progress window. The project is
  // unmodified afterwards and a postcard for a ".vpt" file. False after a too-new or damaged
  // template (said in a message) or a Cancel in the missing-file question.
  bool LoadTemplate(const QString& FileName, TPlxView* PlxView, const QString& AppPostcardPath,
                    TVideoEffectsManager* ManagerEffects, QWidget* Form);
  // Only the music lane of a template (its first "Musics" or "MusicsData"), and its "ProjectDuration"
  // into PrjDuration when it has children; clips, layers and voice records stay. True.
  bool LoadTraksTemplate(const QString& FileName, const QString& AppPostcardPath, int64_t& PrjDuration);
  // The folders a template's media are looked for in, in order: its own folder, its "Backgrounds/"
  // and "Audio/", then AppPostcardPath's and its "Backgrounds/" and "Audio/"; each with a trailing "/".
  static QStringList TemplateSearchFolders(const QString& FileName, const QString& AppPostcardPath);

  // ---- Recent lists ----
  void UpdateRecentRecord(const QString& FileName);
  // The entry at Index when its file exists; a missing file's entry is removed ("" then).
  QString GetRecentProject(int32_t Index);
  QString GetRecentRecord(int32_t Index);
  bool FoundRecentProjects() const;
  int32_t RecentProjectsCount() const;
  void SetOnAfterUpdateMenu(std::function<void(TRecentFile* Sender)> Value);
  // A preview AWidth wide of recent project Index from its first video, photo or slide that can be
  // shown, into APreview (made when empty). Safe on a worker thread: it raises no project event and
  // works only on objects it makes; any failure answers False.
  bool GetPrjPreview(int32_t Index, int32_t AWidth, std::unique_ptr<TBitmap32>& APreview) const;
  std::unique_ptr<TRecentFile> RecentFile;
  QMenu* MenuItemRecentProjects = nullptr;
  QMenu* MenuItemRecentRecords = nullptr;
  std::function<void(QAction* Sender)> MenuItemRecentProjectsClick;
  std::function<void(QAction* Sender)> MenuItemRecentRecordsClick;

  // The clips in storyboard order; the project owns them.
  std::vector<std::unique_ptr<TVideoItem>> List;
  IStoryboard* StoryBoard = nullptr;  // not owned
  std::unique_ptr<TAudioList> AudioList;
  int32_t TextStyleCurIndex = 0;
  int32_t StickerCurIndex = 0;
  QString Name;
  // The project has changes that are not saved; the host shows it (OnChange).
  TModifiedFlag Modified;
  QString PlxParamsLayers;
  int32_t VideoWidth = 0;
  int32_t VideoHeigth = 0;
  TOnAfterUpdateItem OnAfterUpdateItem;
  TOnUpdateRatio OnUpdateRatio;

  // The default project name.
  static const QString DefaultName;

  // The probe answers of the project's media files: those the project's load read, kept while the
  // project is open, and any probed later through it (keyed by path, size and modification time,
  // so a file that changed is probed afresh). An export takes its clips' facts from here instead
  // of opening the files again. Safe to ask from any thread.
  TProjectLoadCache& MediaProbes() const { return *FMediaProbes; }

private:
  std::unique_ptr<TProjectLoadCache> FMediaProbes = std::make_unique<TProjectLoadCache>();
  // True (logged) while a load runs: operations that would free its clips return at once.
  bool RefuseDuringLoad(const char* Operation) const;
  // Clear and NewProject without the guard (the load itself uses them).
  void ClearProject();
  void ResetToNewProject();
  // The reader shared by both loaders.
  friend class TProjectLoader;
  // The frame of a clip, filled as AddItem and InsertItem share it.
  std::unique_ptr<class TFrame> BuildFrame(TVideoItem* VideoItem, bool GenerateID, bool AddVolumePoints);
  // The frame's fields that follow the clip's media: lengths, cuts, file, sound and picture data.
  void SetFrameMedia(class TFrame& Frame, TVideoItem* VideoItem, bool AddVolumePoints);
  // The missing files a relink may give a file: MissingMediaFiles, the project's audio entries and
  // media list, and the offline clips' files.
  QStringList RelinkCandidates() const;
  // Gives each missing file of Files its file (clips, tracks, audio entries).
  TRelinkResult ApplyRelink(const QHash<QString, QString>& Files);
  bool RelinkClip(int32_t Index, TVideoItem& Clip, const QString& File);
  // Makes room for a clip dropped at Index: moves the linked lanes and shifts the time offsets.
  void MakeRoomForDrop(TVideoItem* VideoItem, int32_t Index);
  void SetImproveIcon(class TFrame& Frame, const TVideoItem& VideoItem) const;
  // The steps UpdateMiniPreview and UpdateMiniPreviewAll share for clip Index and its picture P.
  // Without Tile only the PreviewMini is rebuilt.
  void RebuildMiniPreview(int32_t Index, TVideoItem& VideoItem, TBitmap32& P, TVideoEffectsManager& Manager,
                          bool Tile = true);
  void UpdateMiniPreviewAt(int32_t Index, bool Tile, TVideoEffectsManager& Manager);
  // The clip's composed preview at the storyboard's ratio (first frame, image effects on).
  std::shared_ptr<TBitmap32> RatioPreview(TVideoItem& VideoItem) const;
  // What the storyboard shows a clip's pictures in: its tile and the 160-pixel preview, the larger
  // of the two on each side.
  TPoint ShownPreviewBox() const;
  // The size of the pictures made at the storyboard's ratio: the ratio itself, or, when that is no
  // preview size (a frame taken from a stored canvas of an extreme shape), its shape within
  // ShownPreviewBox.
  TPoint RatioPreviewSize() const;
  void SetCaption();
  // Removes the first occurrence of Item from List (or from the clips kept aside) and frees it.
  void FreeFromList(TVideoItem* Item);
  // Takes Item out of the clips kept aside; nullptr when it is not there.
  std::unique_ptr<TVideoItem> TakeAside(TVideoItem* Item);

  // Clips the project owns whose frames are not (yet) reflected in List: inserted by InsertItem,
  // or left without a frame by UpdateFromTimeLine.
  std::vector<std::unique_ptr<TVideoItem>> FAside;

  IProjectHost* FHost;
  TPoint FRatio{0, 0};
  bool FAutoRatio = true;
  int64_t FProjectDuration = 0;
  int32_t FFrameIdCounter = 0;
  QString FLayersData;
  int32_t FPrjMajor = 0;
  int32_t FPrjMinor = 0;
  QStringList FProjectFiles;
  bool FVideoPostCard = false;
  bool FProjectFilesExists = false;
  QString FPrjFileName;
  bool FPrjLoadFlag = false;
  QString FFileNameBkp;
  QString FFileNameBkpOld;
  // The write of the autosave copy in flight and its outcome (shared with the thread).
  struct TBackupWrite;
  std::shared_ptr<TBackupWrite> FBackupWrite;
  void TakeBackupOutcome();
  // The state an autosave copy is written from: taken on the user-interface thread (the project's
  // head and tail and every clip's element with its records), turned into the copy's bytes on the
  // copy's own thread without reading the project again. A clip's element is kept from one copy to
  // the next (FBackupClips) while the clip, its frame and the files it embeds are unchanged.
  struct TBackupSnapshot;
  struct TBackupClips;
  std::shared_ptr<TBackupClips> FBackupClips;
  bool FBackupClipsWarm = false;  // every clip's element known once (see PrepareBackupClips)
  std::shared_ptr<TBackupSnapshot> TakeBackupSnapshot(bool ASaveProjectFiles);
  static QByteArray BackupSnapshotBytes(TBackupSnapshot& Snapshot);
  QStringList FLoadRelinkFolders;
  int32_t FLastFrameIndex = -1;
  QString FProgramTemp;
  bool FMixMusic = true;
  int32_t FMixVol = 32;
};
