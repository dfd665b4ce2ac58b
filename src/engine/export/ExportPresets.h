// ExportPresets: the export preset database in memory and in its files.
//
// A four-level tree: the database holds six numbered sections (0 formats, 1 devices, 2 sites, ...),
// a section an ordered list of groups, a group an ordered list of entries (a format, device or site
// with names, an icon and a largest frame size), an entry one or more encoding presets (an output
// record plus three modes: frame size, rate and video bit rate fixed or following the project).
// Besides the sections the database owns three special groups (recent entries, the user's own
// entries, search results) and LastDevice, a copy of the last chosen entry.
//
// Ownership: an entry belongs to the group named in its Parent, a preset to the entry named in its
// Parent. A list may also hold references to items of another owner (the recent and search groups
// refer to section entries). Emptying or deleting frees only the items whose Parent is the list's
// own object; DelPreset hands an owned preset back instead; TSectionGroups::DelGroup frees its
// group, ClearGroups every group but the database's GroupUser. A group the database deletes or
// frees takes its references out of the recent and search groups and LastDevice first.
//
// Files (all ".dat" files are TProjectFile containers, written beside the target and renamed over
// it when complete; "Recent.lst" is UTF-8 with CR LF, written the same way):
//   program folder "Presets/": "Presets.dat", the sheets "GroupIcons<n>.png" (16-pixel cells on
//     128-pixel sheets) and "DeviceIcons<n>.png" (90 on 1350), "icon_recent.png", "icon_user.png",
//     "icon_find.png";
//   user folder "Presets/": "Last.dat", "Recent.lst", "User.dat", icon pictures named by the
//     CRC-32 of their key ("<group>" or "<group> - <entry>") as eight upper-case hex digits, and
//     "LastPsk/" with the last entry of each section.
// Files are untrusted: counts are bounded by the elements present, text fields that do not have
// the form the program writes read as their reset value, icon paths must lie inside the user's
// folder, and every refusal is one log line naming the file and the reason (the first one is kept
// in the database's LastError).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "engine/media/DVDRipping.h"
#include "engine/media/OldBackend.h"
#include "platform/base/Types.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"

class QObject;
class TElementDocXML;
class TProjectFile;
class TPreviewIconsManager;
struct TPreviewIconPos;
class TDevicePresets;
class TGroupDevices;
class TSectionGroups;
class TDatabasePresets;

enum TFrameSizeMode : uint8_t { fsmSize, fsmOriginalSize };
enum TFrameRateMode : uint8_t { frmRate, frmOriginalRate };
enum TVideoBitrateMode : uint8_t { vbmBitrate, vbmAuto };

// The size factor of the quality estimates: 1.0 at 75600 pixels, 1.8 at 1280x720, linear in
// W x H (computed in 64 bits); above 1920 pixels of width the slope is reduced.
double FrameSizeQualityIndex(int32_t W, int32_t H);

// A text of the whole tree (sections, groups, entries, every stored preset value, the icons'
// sizes and pixel digests, the special groups and LastDevice): two trees are equal when their
// texts are.
QString PresetsTreeText(const TDatabasePresets& Database);

// Writes "Last.dat" (root "Last": "Group", "Section", the entry, "IconFile") over FileName; raises
// when the file cannot be written (the old file stays).
void WriteLastDeviceFile(const QString& FileName, const TDevicePresets& Device);

// The icon file name of a key text: CRC-32 as eight upper-case hex digits + ".png".
QString PresetIconFileName(const QString& Key);

class TPreset {
public:
  explicit TPreset(TDevicePresets* AParent);

  TOldOutputOptions OO;
  TPoint FirstFrameSize;
  bool IsSetAutoSettings = false;
  TFrameSizeMode FrameSizeMode = fsmSize;
  TFrameRateMode FrameRateMode = frmRate;
  TVideoBitrateMode VideoBitrateMode = vbmBitrate;
  TDevicePresets* Parent = nullptr;
  bool Default = false;

  QString GetName() const;
  // Two lines: codecs, then sizes and rates.
  QStringList GetInfoStrings() const;
  // 1 (lowest) to 5; 1 for a zero side or frame rate.
  int32_t GetQuality() const;
  // Adapts the preset to a project of Size at FrameRate.
  void SetFrameSize(TPoint Size, float FrameRate);
  void CopyFrom(const TPreset* Preset);

  void LoadFromXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, const QString& ChildName);
  void SaveToXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, const QString& ChildName) const;
};

class TDevicePresets {
public:
  explicit TDevicePresets(TGroupDevices* AParent);
  ~TDevicePresets();
  TDevicePresets(const TDevicePresets&) = delete;
  TDevicePresets& operator=(const TDevicePresets&) = delete;

  TGroupDevices* Parent = nullptr;
  QString FullName;
  QString ShortName;
  QString IconFile;
  std::unique_ptr<TBitmap32> IconImage;

  const QString& MaxFrameSize() const { return FMaxFrameSize; }
  void SetMaxFrameSize(const QString& Value) { FMaxFrameSize = Value; }

  // The index, -1 for none. An added preset does not change its Parent.
  int32_t AddPreset(TPreset* Preset);
  TPreset* GetPreset(int32_t Index) const;
  // Removes without freeing; an owned preset is handed back to the caller.
  std::unique_ptr<TPreset> DelPreset(int32_t Index);
  void MovePreset(int32_t OldIndex, int32_t NewIndex);
  void ClearPresets();
  int32_t CountPresets() const { return static_cast<int32_t>(FPresets.size()); }

  int32_t GetDefaultPreset() const;
  void SetDefaultPreset(int32_t Index);
  TPoint GetMaxFrameSize(const QString& CodecName) const;
  QString GetMaxFrameSizeString() const;
  void UpdateMaxFrameSize();
  bool CodecExist(const QString& CodecName) const;
  void SetFrameSize(TPoint Size, float FrameRate, bool CheckSize);
  void CopyFrom(const TDevicePresets* Device);

  void GetPresetNames(QStringList* Strings) const;
  void GetVideoCodecList(QStringList& Strings) const;
  void GetAudioCodecList(QStringList& Strings) const;
  void GetVideoSizeList(QStringList& Strings) const;

  void LoadIcon();
  void LoadIcon(TPreviewIconsManager* PreviewIconsManager90x90, const TPreviewIconPos& Pos);
  // A QAbstractButton gets ShortName and the icon, a TImage the picture, anything else nothing.
  void SetIconTo(QObject* Dst, bool SmallSize) const;
  // "<group> - <FullName>"; empty without a group.
  QString IconKey() const;

  void LoadFromFile(const QString& FileName, TSectionGroups* SectionGroups);
  // False when the file could not be written (the old file stays).
  bool SaveToFile(const QString& FileName) const;
  void LoadFromXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, int32_t GroupIndex, int32_t DeviceIndex,
                   TPreviewIconsManager* PreviewIconsManager90x90);
  void SaveToXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, int32_t GroupIndex, int32_t DeviceIndex,
                 TPreviewIconsManager* PreviewIconsManager90x90, bool IconFileSave) const;

  // Empties the entry as a new one is: no presets, names, icon, size or group.
  void Reset();

private:
  std::vector<TPreset*> FPresets;
  QString FMaxFrameSize;
};

class TGroupDevices {
public:
  explicit TGroupDevices(TSectionGroups* AParent);
  ~TGroupDevices();
  TGroupDevices(const TGroupDevices&) = delete;
  TGroupDevices& operator=(const TGroupDevices&) = delete;

  bool Sorting = false;
  QString Name;
  int32_t Section = 0;
  TSectionGroups* Parent = nullptr;
  QString IconFile;
  std::unique_ptr<TBitmap32> IconImage;

  // -1 when an entry of that name exists; else a new owned entry.
  int32_t AddDevice(const QString& AName);
  // Appends without a duplicate test; the entry's Parent stays. -1 for none.
  int32_t AddDevice(TDevicePresets* NewDevice);
  bool InsertDevice(int32_t Index, TDevicePresets* NewDevice);
  bool MoveDevice(int32_t OldIndex, int32_t NewIndex);
  TDevicePresets* GetDevice(int32_t Index) const;
  TDevicePresets* GetDevice(const QString& AName) const { return GetDevice(FindDevice(AName)); }
  bool DelDevice(int32_t Index);
  bool DelDevice(const QString& AName) { return DelDevice(FindDevice(AName)); }
  int32_t CountDevices() const { return static_cast<int32_t>(FDevices.size()); }
  int32_t FindDevice(const QString& AName) const;
  int32_t FindDevice(const TDevicePresets* Device) const;
  bool ClearDevices();
  // Drops every reference to an entry of Group (owned entries stay).
  void DropReferencesTo(const TGroupDevices* Group);

  void LoadIcon();
  void LoadIcon(TPreviewIconsManager* PreviewIconsManager16x16, const TPreviewIconPos& Pos);

  void LoadFromXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, int32_t GroupIndex,
                   TPreviewIconsManager* PreviewIconsManager16x16, TPreviewIconsManager* PreviewIconsManager90x90);
  void SaveToXML(TProjectFile* XMLFile, TElementDocXML* ElementXML, int32_t GroupIndex,
                 TPreviewIconsManager* PreviewIconsManager16x16, TPreviewIconsManager* PreviewIconsManager90x90) const;

private:
  std::vector<TDevicePresets*> FDevices;
};

class TSectionGroups {
public:
  explicit TSectionGroups(TDatabasePresets* AParent);
  ~TSectionGroups();
  TSectionGroups(const TSectionGroups&) = delete;
  TSectionGroups& operator=(const TSectionGroups&) = delete;

  TDatabasePresets* Parent() const { return FParent; }
  QString DefaultGroup;
  QString DefaultDevice;

  int32_t AddGroup(const QString& Name);
  // Takes ownership; -1 for none.
  int32_t AddGroup(TGroupDevices* GroupDevices);
  TGroupDevices* GetGroup(int32_t Index) const;
  bool DelGroup(int32_t Index);
  int32_t MoveGroup(int32_t OldIndex, int32_t NewIndex);
  int32_t CountGroups() const { return static_cast<int32_t>(FGroups.size()); }
  int32_t FindGroup(const QString& Name) const;
  bool ClearGroups();
  TDevicePresets* GetDefaultDevice() const;
  // Removes the group from the list without freeing it.
  TGroupDevices* TakeGroup(int32_t Index);

private:
  TDatabasePresets* FParent;
  std::vector<TGroupDevices*> FGroups;
};

class TDatabasePresets {
public:
  TDatabasePresets();
  ~TDatabasePresets();
  TDatabasePresets(const TDatabasePresets&) = delete;
  TDatabasePresets& operator=(const TDatabasePresets&) = delete;

  int32_t DefaultSection() const { return FDefaultSection; }
  void SetDefaultSection(int32_t Value) { FDefaultSection = Value; }
  bool Sorting = false;
  std::unique_ptr<TDevicePresets> LastDevice;
  std::unique_ptr<TGroupDevices> GroupRecent;
  std::unique_ptr<TGroupDevices> GroupUser;
  std::unique_ptr<TGroupDevices> GroupForFind;
  // The first refusal of the last load, empty when none.
  QString LastError;

  TSectionGroups* GetSection(int32_t Index) const;
  int32_t CountSections() const { return static_cast<int32_t>(FSections.size()); }
  // Six empty sections when there are none yet.
  void EnsureSections();
  bool ClearSections();
  TGroupDevices* GetGroup(int32_t Section, int32_t Index) const;
  int32_t FindGroup(int32_t Section, const QString& Name) const;
  int32_t CountGroups(int32_t Section) const;
  bool ClearGroups(int32_t Section);
  int32_t AddGroup(int32_t Section, const QString& Name);
  bool DelGroup(int32_t Section, int32_t Index);
  int32_t MoveGroup(int32_t Section, int32_t OldIndex, int32_t NewIndex);
  bool MoveGroup(int32_t OldSection, int32_t NewSection, const QString& Name);
  bool GetGroups(QStringList& Strings, int32_t Section, bool ShowAdditionals) const;
  bool GetDevices(QStringList& Strings, int32_t Section, int32_t IndexGroup, int32_t IndexShowAdditionals) const;
  void FindDevices(const QString& Str, int32_t Category);
  void SetLastDevice(TDevicePresets* NewLastDevice);
  void SetLastDevice(int32_t Section, const QString& GroupName, const QString& DeviceName);
  // Takes every reference to the group's entries out of the recent and search groups and LastDevice.
  void ForgetGroup(const TGroupDevices* Group);

  void LoadFromPath(const QString& Path, const QString& AppDataPath);
  // False when "Presets.dat" could not be written.
  bool SaveToPath(const QString& Path, const QString& AppDataPath);
  void LoadRecentAndUserGroups(const QString& Path);
  // False when a file could not be written (the old files stay).
  bool SaveRecentAndUserGroups(const QString& Path);
  void RemoveFiles(const QString& Path, TDatabasePresets* NewDataBase);

private:
  std::vector<std::unique_ptr<TSectionGroups>> FSections;
  int32_t FDefaultSection = -1;
};

// ---- The facts of an input file ----

// The audio stream choice of a conversion: absolute stream indexes, -1 when none is chosen.
struct TAudioEncodeParams {
  int32_t FirstAudioStream = -1;
  int32_t DefaultAudioStream = -1;
  int32_t ActiveAudioStream = -1;
  int32_t Volume = 100;
  bool RemoveAudio = false;
  bool ReplaceAudio = false;
  QString ReplaceSounds;
};

// What the single-clip player reads of an input file: its name, its streams, the subtitle stream
// chosen and the audio stream to play. Read from an open decoder (ReadFromDecoder); the rest of the
// conversion's facts come with the conversion's own reader.
class TInputInfo {
public:
  TInputInfo();
  // Fills the facts from an open decoder: the file name, the video, audio and subtitle streams, the
  // first audio stream as the one chosen; no subtitle stream is chosen.
  // Video streams without a bit rate get an estimate: what the file's total leaves over the streams
  // that have one, shared among the video and audio streams that have none (0 when the total is
  // below their sum).
  // For a DVD title's name with its item (DVDItem): the item is kept, and the audio choice counts
  // among the title's sound entries (the one its name chooses; an ID the title lacks stays as it is).
  void ReadFromDecoder(const TFFDecoder& Decoder, const TDVDItem* DVDItem = nullptr);
  // The same through the old back-end's decoder (DVD titles): the audio choice as above, then the
  // title's sub-pictures from its item (language and kind, "dtSUB"; FirstSubtitleStream their count - 1),
  // or a file's subtitle streams from the decoder.
  void ReadFromDecoder(TDecoderCustom& Decoder, const TDVDItem* DVDItem);
  // One display name per audio stream: its codec before "(" (trimmed) in upper case ("LIBFAAD" reads "AAC"),
  // " Mono", " Stereo", " 5.1" or " nCh", then " (language)" when it has one.
  // For a DVD title, one per sound entry of its item: "AC3", "DTS", "PCM", "MPA" ... by its kind, the
  // channel part, then its language ("AC3 Stereo (en)").
  QStringList GetAudioStreamsNames() const;
  // Chooses the audio stream at ItemIndex of that list (-1: nothing changes); the sound is then
  // neither removed nor replaced.
  // For a DVD title the name is rewritten to choose that sound entry.
  void SetActiveAudioStream(int32_t ItemIndex);
  // The input options, container facts, video and audio streams and audio choice of Info (not its
  // subtitles or interlacing).
  void CopyFrom(const TInputInfo& Info);

  TOldInputOptions IO;
  TFileStreamInfo FileStreamInfo;
  QString FormatName;
  std::vector<TVideoStreamInfo> VideoStreams;
  std::vector<TAudioStreamInfo> AudioStreams;
  std::vector<TSubtitleStreamInfo> SubtitleStreams;
  int32_t ActiveSubtitleStream = -1;
  bool Interlaced = false;
  int32_t FFirstSubtitleStream = -1;
  int32_t FirstSubtitleStream() const { return FFirstSubtitleStream; }
  TAudioEncodeParams AudioParams;
  TDVDItem DVDItem;  // the DVD title's item when IO.FileName names one

private:
  // The file facts and the video and audio streams (steps both decoders share).
  void ReadStreams(TDecoderCustom& Decoder);
  void ChooseDVDAudio(const TDVDItem* Item);
  void EstimateVideoBitRates();
};

