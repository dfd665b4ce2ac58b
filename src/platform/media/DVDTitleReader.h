// DVDTitleReader: the DVD library of the program, over libdvdread. It lists the titles of a DVD
// folder (a folder holding VIDEO_TS, or VIDEO_TS itself) with their picture, sound, sub-picture and
// chapter data in the library's fixed records, and opens a DVD title name ("opendvd:" + folder +
// "|Title=..." selection) as one MPEG program stream for our FFmpeg layer: every reader of media
// files (decoder, player, encoder task, sound mixer) opens a title through FFOpenInputFile, which
// hands such a name to DVDOpenTitleFormat.
//
// The title stream is the chosen chapters' cells (angle 1) one after another, read sector by sector
// across VTS_nn_1.VOB, _2 ...; its times are rebased cell by cell on the earlier cells' playback
// time, so a title starts at 0 and a seek is by title time. Only the picture, the sound stream of
// AudioID and the sub-picture of SubtitleID stay in it (every other packet becomes padding), and its
// length is the chain's playback time.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" {
struct AVFormatContext;
struct AVIOInterruptCB;
}

// The records the library fills, laid out byte for byte as its callers read them.
enum TDVDAspect : int32_t { daTV = 0, daHDTV = 1 };
enum TDVDNorm : int32_t { dnPAL = 0, dnNTSC = 1 };

// Format codes of TDVDAudio.Format and TDVDSubtitle.Type_.
enum TDVDStreamFormat : int32_t {
  dfMPEG1 = 1, dfMPEG2 = 2, dfMPA = 3, dfAC3 = 4, dfDTS = 5, dfPCM = 6, dfSUB = 7
};

struct TDVDVideo {
  int32_t Type_;  // dfMPEG1 or dfMPEG2
  uint32_t ID;    // 0xE0
  int32_t Width;
  int32_t Height;
  TDVDNorm Norm;
  TDVDAspect Aspect;
};

struct TDVDAudio {
  int32_t Format;     // dfMPA, dfAC3, dfDTS or dfPCM
  uint32_t ID;        // AC-3 0x80+n, DTS 0x88+n, LPCM 0xA0+n, MPEG audio 0xC0+n
  uint8_t Reserved1[4];
  int32_t Channels;
  char Language[4];   // two letters, zero-padded
  uint8_t Reserved2[64];
};

struct TDVDSubtitle {
  int32_t Type_;      // dfSUB
  uint32_t ID;        // 0x20+n (the library's own field)
  uint8_t Reserved1[4];
  char Name[64];      // the language's two letters, zero-padded
};

inline constexpr int32_t DVDMaxAudios = 8;
inline constexpr int32_t DVDMaxSubtitles = 32;
inline constexpr int32_t DVDMaxChapters = 100;

struct TDVDTitle {
  double Length;  // seconds
  TDVDVideo Video;
  int32_t AudioCount;
  TDVDAudio Audios[DVDMaxAudios];
  int32_t SubtitleCount;
  TDVDSubtitle Subtitles[DVDMaxSubtitles];
  int32_t ChapterCount;
  double Chapters[DVDMaxChapters];  // the library's: each chapter's start in seconds
  int32_t IsValid;
};

struct TDVDParam {
  uint32_t Title;  // from 0 in the library's calls; the name writes it from 1
  uint32_t FromChapter;
  uint32_t ToChapter;
  uint32_t AudioID;
  uint32_t SubtitleID;
  uint32_t AudioChannels;
  int32_t deinterlace;  // 32-bit Boolean
};

static_assert(sizeof(TDVDVideo) == 24);
static_assert(sizeof(TDVDAudio) == 84 && offsetof(TDVDAudio, ID) == 4 && offsetof(TDVDAudio, Channels) == 12 &&
              offsetof(TDVDAudio, Language) == 16);
static_assert(sizeof(TDVDSubtitle) == 76 && offsetof(TDVDSubtitle, Name) == 12);
static_assert(offsetof(TDVDTitle, Video) == 8 && offsetof(TDVDTitle, AudioCount) == 32 &&
              offsetof(TDVDTitle, Audios) == 36 && offsetof(TDVDTitle, SubtitleCount) == 708 &&
              offsetof(TDVDTitle, Subtitles) == 712 && offsetof(TDVDTitle, ChapterCount) == 3144 &&
              offsetof(TDVDTitle, Chapters) == 3152 && offsetof(TDVDTitle, IsValid) == 3952 &&
              sizeof(TDVDTitle) == 3960);
static_assert(sizeof(TDVDParam) == 28 && offsetof(TDVDParam, deinterlace) == 24);

// The library's four entries. DVDEnumTitle reads the titles of Folder (a zero-terminated name in
// the file system's encoding) and keeps them for DVDGetTitle: their number, 0 for a folder without a
// DVD. DVDGetTitle fills Title with title Index of the folder enumerated last: non-zero on success.
// DVDSetParam keeps a selection for the library's own use (non-zero); DVDGetLibVersion is
// libdvdread's version number.
int32_t DVDEnumTitle(const char* Folder);
int32_t DVDGetTitle(uint32_t Index, TDVDTitle* Title);
int32_t DVDSetParam(const TDVDParam* Param);
uint32_t DVDGetLibVersion();
// The address of one of the four entries by name, null for any other name.
void* FindDVDLibraryExport(const char* Name);

// A DVD title name taken apart. The keys are read only after the name's last "|Title=", so the
// folder's own name never changes the selection. Title is the title's number from 1; a chapter 0
// means "from the first" / "to the last"; AudioID 0 the title's first sound stream.
struct TDVDTitleName {
  QString Folder;
  TDVDParam Param{};
};
// True when FileName has at least 8 characters and its first 8, in lower case, are "opendvd:".
bool IsDVDFileName(const QString& FileName);
// True when Name has the prefix (any letter case) and a "|Title=" key with a number from 1.
bool ParseDVDTitleName(const QString& Name, TDVDTitleName& Out);
// Where the selection of a name begins: the position of its last "|Title=", -1 when none.
qsizetype DVDTitleSelectionStart(const QString& Name);
// The pseudo file name of a selection (Param.Title from 1, as the name writes it).
QString MakeDVDTitleName(const QString& Folder, const TDVDParam& Param);

// What a reader of a title does beyond its stream: its pictures through yadif (interlaced ones
// only) and its sound down- or up-mixed to AudioChannels channels. False for a name that is not a
// DVD title name.
struct TDVDTitleDecoding {
  bool Deinterlace = false;
  int32_t AudioChannels = 0;  // 0: the stream's own
};
bool DVDTitleDecodingOf(const QString& Name, TDVDTitleDecoding& Out);
// The video filter text that runs before Filters for a title (empty Filters: the title's alone).
QString DVDTitleVideoFilters(const QString& Name, const QString& Filters);

// Opens the title Name as an MPEG program stream and reads its header (the stream parameters are
// left to the caller's probe): a format context with our own input context, freed with the context
// by FFFormatContextCloser. False with Error in our words when the name, the folder, the title or its
// files cannot be read.
bool DVDOpenTitleFormat(const QString& Name, AVFormatContext*& Format, QString& Error,
                        const AVIOInterruptCB* Interrupt);
// The title's length in microseconds as the title's chain gives it (for the opened context).
int64_t DVDTitleDurationOf(const AVFormatContext* Format);
