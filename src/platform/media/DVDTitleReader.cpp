#include "platform/media/DVDTitleReader.h"

#include <QFile>
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <dvdread/version.h>
}

#include "platform/media/FFmpegUtils.h"

namespace {

constexpr int64_t kTicksPerSecond = 90000;  // the MPEG system clock of DVD times
constexpr int kSector = DVD_VIDEO_LB_LEN;

// libdvdread's messages are not ours to show: a failure is reported in our own words.
void DVDQuietLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kDVDLogger{&DVDQuietLog};

struct TDVDReaderClose {
  void operator()(dvd_reader_t* p) const {
    if (p) DVDClose(p);
  }
};
struct TIfoClose {
  void operator()(ifo_handle_t* p) const {
    if (p) ifoClose(p);
  }
};
struct TDVDFileClose {
  void operator()(dvd_file_t* p) const {
    if (p) DVDCloseFile(p);
  }
};
using TDVDReaderPtr = std::unique_ptr<dvd_reader_t, TDVDReaderClose>;
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoClose>;
using TDVDFilePtr = std::unique_ptr<dvd_file_t, TDVDFileClose>;

TDVDReaderPtr OpenDVD(const QString& Folder) {
  if (Folder.isEmpty()) return nullptr;
  const QByteArray Path = QFile::encodeName(Folder);
  return TDVDReaderPtr(DVDOpen2(nullptr, &kDVDLogger, Path.constData()));
}

// A DVD time (BCD, the two high bits of the frame byte naming the rate) in 90 kHz ticks.
int64_t DVDTimeTicks(const dvd_time_t& T) {
  auto Bcd = [](uint8_t V) { return int64_t((V >> 4) & 0x0F) * 10 + (V & 0x0F); };
  int64_t Ticks = (Bcd(T.hour) * 3600 + Bcd(T.minute) * 60 + Bcd(T.second)) * kTicksPerSecond;
  const int64_t Frames = Bcd(T.frame_u & 0x3F);
  switch (T.frame_u >> 6) {
    case 1: Ticks += Frames * (kTicksPerSecond / 25); break;
    case 3: Ticks += Frames * 3003; break;
    default: break;
  }
  return Ticks;
}

struct TDVDCell {
  uint32_t First = 0;  // sectors of the title set's VOBs
  uint32_t Last = 0;
  int64_t Ticks = 0;   // playback time
};

// A title's chain: its angle-1 cells in playback order and where each chapter begins among them.
struct TDVDChain {
  int Vts = 0;
  std::vector<TDVDCell> Cells;
  std::vector<size_t> ChapterCell;  // one per chapter
  TDVDTitle Title{};
};

void CopyLanguage(char* To, size_t Size, uint16_t Code) {
  std::memset(To, 0, Size);
  const char A = char(Code >> 8), B = char(Code & 0xFF);
  if (A >= 'a' && A <= 'z' && B >= 'a' && B <= 'z') {
    To[0] = A;
    To[1] = B;
  }
}

// Reads title Index (from 0) of the disc: False when its tables do not describe it. Counts and
// numbers are checked against the tables they index, so no crafted table reads past its end or
// gives more entries than it holds.
bool ReadTitleChain(dvd_reader_t* Dvd, const ifo_handle_t* Vmg, int Index, TDVDChain& Out) {
  Out = TDVDChain();
  if (!Vmg || !Vmg->tt_srpt || Index < 0 || Index >= Vmg->tt_srpt->nr_of_srpts || !Vmg->tt_srpt->title) return false;
  const title_info_t& Info = Vmg->tt_srpt->title[Index];
  TIfoPtr Vts(ifoOpen(Dvd, Info.title_set_nr));
  if (!Info.title_set_nr || !Vts || !Vts->vtsi_mat || !Vts->vts_ptt_srpt || !Vts->vts_pgcit) return false;
  const vts_ptt_srpt_t* Ptt = Vts->vts_ptt_srpt;
  if (Info.vts_ttn < 1 || Info.vts_ttn > Ptt->nr_of_srpts || !Ptt->title) return false;
  const ttu_t& Ttu = Ptt->title[Info.vts_ttn - 1];
  if (Ttu.nr_of_ptts < 1 || !Ttu.ptt) return false;
  const int Pgcn = Ttu.ptt[0].pgcn;
  const pgcit_t* Pgcit = Vts->vts_pgcit;
  if (Pgcn < 1 || Pgcn > Pgcit->nr_of_pgci_srp || !Pgcit->pgci_srp) return false;
  const pgc_t* Pgc = Pgcit->pgci_srp[Pgcn - 1].pgc;
  if (!Pgc || !Pgc->program_map || !Pgc->cell_playback || Pgc->nr_of_cells < 1) return false;

  // Each chapter's first cell number (from 1); a chapter of another chain, or one whose program
  // does not come after the one before (a chain looping back), ends the list.
  std::vector<int> FirstCells;
  int LastPgn = 0;
  for (int j = 0; j < Ttu.nr_of_ptts && int(FirstCells.size()) < DVDMaxChapters; ++j) {
    const ptt_info_t& P = Ttu.ptt[j];
    if (P.pgcn != Pgcn || P.pgn <= LastPgn || P.pgn > Pgc->nr_of_programs) break;
    const int Cell = Pgc->program_map[P.pgn - 1];
    if (Cell < 1 || Cell > Pgc->nr_of_cells || (!FirstCells.empty() && Cell <= FirstCells.back())) break;
    FirstCells.push_back(Cell);
    LastPgn = P.pgn;
  }
  if (FirstCells.empty()) return false;

  Out.Vts = Info.title_set_nr;
  int64_t Ticks = 0;
  TDVDTitle& T = Out.Title;
  size_t Chapter = 0;
  for (int c = FirstCells.front(); c <= Pgc->nr_of_cells; ++c) {
    while (Chapter < FirstCells.size() && c >= FirstCells[Chapter]) {
      Out.ChapterCell.push_back(Out.Cells.size());
      T.Chapters[Chapter] = double(Ticks) / kTicksPerSecond;
      ++Chapter;
    }
    const cell_playback_t& P = Pgc->cell_playback[c - 1];
    // Angle 1 only: of an angle block, its first cell.
    if (P.block_type == 1 && P.block_mode > 1) continue;
    if (P.first_sector > P.last_sector) continue;
    TDVDCell Cell{P.first_sector, P.last_sector, DVDTimeTicks(P.playback_time)};
    Out.Cells.push_back(Cell);
    Ticks += Cell.Ticks;
  }
  // A chapter whose cells were all left out starts where the next one does.
  T.ChapterCount = int32_t(Out.ChapterCell.size());
  T.Length = double(Ticks) / kTicksPerSecond;

  const vtsi_mat_t* Mat = Vts->vtsi_mat;
  const video_attr_t& V = Mat->vts_video_attr;
  T.Video.Type_ = V.mpeg_version == 0 ? dfMPEG1 : dfMPEG2;
  T.Video.ID = 0xE0;
  T.Video.Norm = V.video_format == 1 ? dnPAL : dnNTSC;
  T.Video.Aspect = V.display_aspect_ratio == 3 ? daHDTV : daTV;
  static const int32_t Widths[4] = {720, 704, 352, 352};
  T.Video.Width = Widths[V.picture_size & 3];
  T.Video.Height = (T.Video.Norm == dnPAL ? 576 : 480) / (V.picture_size == 3 ? 2 : 1);

  const int Audios = std::min<int>(Mat->nr_of_vts_audio_streams, DVDMaxAudios);
  for (int i = 0; i < Audios; ++i) {
    const uint16_t Control = Pgc->audio_control[i];
    if (!(Control & 0x8000)) continue;
    const uint32_t N = (Control >> 8) & 0x1F;
    const audio_attr_t& A = Mat->vts_audio_attr[i];
    TDVDAudio& E = T.Audios[T.AudioCount];
    switch (A.audio_format) {
      case 0: E.Format = dfAC3; E.ID = 0x80 + (N & 7); break;
      case 2:
      case 3: E.Format = dfMPA; E.ID = 0xC0 + (N & 7); break;
      case 4: E.Format = dfPCM; E.ID = 0xA0 + (N & 7); break;
      case 6: E.Format = dfDTS; E.ID = 0x88 + (N & 7); break;
      default: continue;
    }
    E.Channels = A.channels + 1;
    CopyLanguage(E.Language, sizeof(E.Language), A.lang_type == 1 ? A.lang_code : 0);
    ++T.AudioCount;
  }
  const int Subs = std::min<int>(Mat->nr_of_vts_subp_streams, DVDMaxSubtitles);
  for (int i = 0; i < Subs; ++i) {
    const uint32_t Control = Pgc->subp_control[i];
    if (!(Control & 0x80000000u)) continue;
    TDVDSubtitle& E = T.Subtitles[T.SubtitleCount++];
    E.Type_ = dfSUB;
    E.ID = 0x20 + ((Control >> 24) & 0x1F);
    const subp_attr_t& S = Mat->vts_subp_attr[i];
    CopyLanguage(E.Name, sizeof(E.Name), S.type == 1 ? S.lang_code : 0);
  }
  T.IsValid = 1;
  return true;
}

// The titles DVDEnumTitle read last, for DVDGetTitle; guarded by gEnumLock.
std::mutex gEnumLock;
std::vector<TDVDTitle> gEnumTitles;
std::vector<bool> gEnumValid;
TDVDParam gParam{};

int TitleCountOf(const ifo_handle_t* Vmg) {
  return Vmg && Vmg->tt_srpt && Vmg->tt_srpt->title ? Vmg->tt_srpt->nr_of_srpts : 0;
}

}  // namespace

int32_t DVDEnumTitle(const char* Folder) {
  std::vector<TDVDTitle> Titles;
  std::vector<bool> Valid;
  if (Folder) {
    TDVDReaderPtr Dvd = OpenDVD(QFile::decodeName(Folder));
    TIfoPtr Vmg(Dvd ? ifoOpen(Dvd.get(), 0) : nullptr);
    const int N = TitleCountOf(Vmg.get());
    for (int i = 0; i < N; ++i) {
      TDVDChain Chain;
      const bool Ok = ReadTitleChain(Dvd.get(), Vmg.get(), i, Chain);
      Titles.push_back(Ok ? Chain.Title : TDVDTitle{});
      Valid.push_back(Ok);
    }
  }
  std::lock_guard<std::mutex> Guard(gEnumLock);
  gEnumTitles = std::move(Titles);
  gEnumValid = std::move(Valid);
  return int32_t(gEnumTitles.size());
}

int32_t DVDGetTitle(uint32_t Index, TDVDTitle* Title) {
  if (!Title) return 0;
  std::lock_guard<std::mutex> Guard(gEnumLock);
  if (Index >= gEnumTitles.size() || !gEnumValid[Index]) return 0;
  *Title = gEnumTitles[Index];
  return 1;
}

int32_t DVDSetParam(const TDVDParam* Param) {
  if (!Param) return 0;
  std::lock_guard<std::mutex> Guard(gEnumLock);
  gParam = *Param;
  return 1;
}

uint32_t DVDGetLibVersion() { return DVDREAD_VERSION; }

void* FindDVDLibraryExport(const char* Name) {
  if (!Name) return nullptr;
  if (std::strcmp(Name, "DVDEnumTitle") == 0) return reinterpret_cast<void*>(&DVDEnumTitle);
  if (std::strcmp(Name, "DVDGetTitle") == 0) return reinterpret_cast<void*>(&DVDGetTitle);
  if (std::strcmp(Name, "DVDSetParam") == 0) return reinterpret_cast<void*>(&DVDSetParam);
  if (std::strcmp(Name, "DVDGetLibVersion") == 0) return reinterpret_cast<void*>(&DVDGetLibVersion);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Names

bool IsDVDFileName(const QString& FileName) {
  return FileName.size() >= 8 && FileName.left(8).toLower() == QLatin1String("opendvd:");
}

qsizetype DVDTitleSelectionStart(const QString& Name) { return Name.lastIndexOf(QLatin1String("|Title=")); }

namespace {

// The number after Key in Selection up to the next "," (or the end); Default when the key is not
// there, -1 when its text is no number.
int64_t SelectionNumber(const QString& Selection, const QString& Key, int64_t Default) {
  const qsizetype At = Selection.indexOf(Key);
  if (At < 0) return Default;
  const qsizetype From = At + Key.size();
  const qsizetype Comma = Selection.indexOf(u',', From);
  bool Ok = false;
  const int64_t V = Selection.mid(From, Comma < 0 ? -1 : Comma - From).trimmed().toLongLong(&Ok);
  return Ok ? V : -1;
}

}  // namespace

bool ParseDVDTitleName(const QString& Name, TDVDTitleName& Out) {
  Out = TDVDTitleName();
  if (!IsDVDFileName(Name)) return false;
  const qsizetype At = DVDTitleSelectionStart(Name);
  if (At < 8) return false;
  Out.Folder = Name.mid(8, At - 8);
  // The selection begins with "Title=", read with the others after the bar.
  const QString Selection = QLatin1Char(',') + Name.mid(At + 1);
  const int64_t T = SelectionNumber(Selection, QStringLiteral(",Title="), -1);
  if (T < 1 || T > 99) return false;
  auto Field = [&](const char* Key, int64_t Default) -> uint32_t {
    const int64_t V = SelectionNumber(Selection, QLatin1Char(',') + QLatin1String(Key) + QLatin1Char('='), Default);
    return V < 0 || V > 0xFFFF ? uint32_t(Default) : uint32_t(V);
  };
  Out.Param.Title = uint32_t(T);
  Out.Param.FromChapter = Field("FromChapter", 0);
  Out.Param.ToChapter = Field("ToChapter", 0);
  Out.Param.AudioID = Field("AudioID", 0);
  Out.Param.SubtitleID = Field("SubtitleID", 0);
  Out.Param.AudioChannels = Field("AudioChannels", 0);
  Out.Param.deinterlace = SelectionNumber(Selection, QStringLiteral(",Deinterlace="), 0) != 0 ? -1 : 0;
  return true;
}

QString MakeDVDTitleName(const QString& Folder, const TDVDParam& Param) {
  return QStringLiteral("opendvd:%1|Title=%2,FromChapter=%3,ToChapter=%4,AudioID=%5,SubtitleID=%6,"
                        "AudioChannels=%7,Deinterlace=%8")
      .arg(Folder)
      .arg(Param.Title)
      .arg(Param.FromChapter)
      .arg(Param.ToChapter)
      .arg(Param.AudioID)
      .arg(Param.SubtitleID)
      .arg(Param.AudioChannels)
      .arg(Param.deinterlace ? -1 : 0);
}

bool DVDTitleDecodingOf(const QString& Name, TDVDTitleDecoding& Out) {
  Out = TDVDTitleDecoding();
  TDVDTitleName N;
  if (!ParseDVDTitleName(Name, N)) return false;
  Out.Deinterlace = N.Param.deinterlace != 0;
  Out.AudioChannels = int32_t(std::min<uint32_t>(N.Param.AudioChannels, 8));
  return true;
}

QString DVDTitleVideoFilters(const QString& Name, const QString& Filters) {
  TDVDTitleDecoding D;
  if (!DVDTitleDecodingOf(Name, D) || !D.Deinterlace) return Filters;
  const QString Yadif = QStringLiteral("yadif=deint=interlaced");
  return Filters.isEmpty() ? Yadif : Yadif + QLatin1Char(',') + Filters;
}

// ---------------------------------------------------------------------------------------------
// The title stream

namespace {

// The 33-bit time of a PES time field (five bytes), and the field rewritten with another time.
int64_t ReadPesTime(const uint8_t* P) {
  return (int64_t((P[0] >> 1) & 7) << 30) | (int64_t(P[1]) << 22) | (int64_t(P[2] >> 1) << 15) |
         (int64_t(P[3]) << 7) | (P[4] >> 1);
}
void WritePesTime(uint8_t* P, int64_t V) {
  V &= (int64_t(1) << 33) - 1;
  P[0] = uint8_t((P[0] & 0xF0) | ((V >> 29) & 0x0E) | 1);
  P[1] = uint8_t(V >> 22);
  P[2] = uint8_t(((V >> 14) & 0xFE) | 1);
  P[3] = uint8_t(V >> 7);
  P[4] = uint8_t(((V << 1) & 0xFE) | 1);
}

class TDVDTitleStream : public TFFCustomInput {
public:
  struct TCell {
    uint32_t First = 0;
    uint32_t Count = 0;      // sectors
    int64_t StartSector = 0; // in the stream
    int64_t Shift = 0;       // ticks added to each time of the cell
  };

  TDVDReaderPtr Dvd;
  TDVDFilePtr File;
  std::vector<TCell> Cells;
  int64_t Sectors = 0;
  int64_t Pos = 0;  // bytes
  int64_t DurationUs = 0;
  uint32_t AudioID = 0;     // the private-stream sub-id (0x80.., 0x88.., 0xA0..) or MPEG audio's (0xC0..)
  uint32_t SubtitleID = 0;  // 0x20..; 0 = none

  static constexpr int kBatch = 16;
  std::vector<uint8_t> Batch = std::vector<uint8_t>(size_t(kBatch) * kSector);
  int64_t BatchFirst = -1;
  int64_t BatchCount = 0;
  bool Damaged = false;  // a read failed: the stream ends there

  // The sector's bytes, read, filtered and rebased; null past the end or at damage.
  const uint8_t* SectorAt(int64_t S) {
    if (S >= BatchFirst && S < BatchFirst + BatchCount) return &Batch[size_t(S - BatchFirst) * kSector];
    if (Damaged || S < 0 || S >= Sectors) return nullptr;
    auto It = std::upper_bound(Cells.begin(), Cells.end(), S,
                               [](int64_t V, const TCell& C) { return V < C.StartSector; });
    const TCell& C = *(It - 1);
    const int64_t Into = S - C.StartSector;
    const int64_t N = std::min<int64_t>(kBatch, C.Count - Into);
    const ssize_t Got = DVDReadBlocks(File.get(), int(C.First + Into), size_t(N), Batch.data());
    if (Got <= 0) {
      Damaged = true;
      BatchFirst = -1;
      BatchCount = 0;
      return nullptr;
    }
    BatchFirst = S;
    BatchCount = Got;
    for (ssize_t i = 0; i < Got; ++i) Patch(&Batch[size_t(i) * kSector], C.Shift);
    if (Got < N) Damaged = true;  // what follows a short read is not read
    return Batch.data();
  }

  // Turns the packets of unchosen streams into padding and moves the kept ones' times.
  void Patch(uint8_t* S, int64_t Shift) const {
    if (S[0] || S[1] || S[2] != 1 || S[3] != 0xBA) return;
    size_t P;
    if ((S[4] & 0xC0) == 0x40)
      P = 14 + (S[13] & 7);
    else if ((S[4] & 0xF0) == 0x20)
      P = 12;
    else
      return;
    while (P + 6 <= size_t(kSector)) {
      if (S[P] || S[P + 1] || S[P + 2] != 1) break;
      const uint8_t Id = S[P + 3];
      const size_t End = P + 6 + ((size_t(S[P + 4]) << 8) | S[P + 5]);
      if (End > size_t(kSector)) break;
      const bool Pes = Id == 0xBD || (Id >= 0xC0 && Id <= 0xEF);
      if (Id == 0xBF) {
        S[P + 3] = 0xBE;  // the navigation packets are the reader's, not a stream of the title
      } else if (Pes && P + 9 <= End && (S[P + 6] & 0xC0) == 0x80) {
        const size_t Header = P + 9 + S[P + 8];
        bool Keep = true;
        if (Id == 0xBD && Header < End) {
          const uint8_t Sub = S[Header];
          if (Sub >= 0x20 && Sub <= 0x3F)
            Keep = Sub == SubtitleID;
          else if ((Sub >= 0x80 && Sub <= 0x8F) || (Sub >= 0xA0 && Sub <= 0xAF))
            Keep = Sub == AudioID;
        } else if (Id >= 0xC0 && Id <= 0xDF) {
          Keep = Id == AudioID;
        }
        const int Flags = S[P + 7] >> 6;
        const bool Timed = (Flags & 2) && P + 14 <= Header && Header <= End;
        // Sound muxed ahead of the chain's first picture belongs before the title's start.
        if (Keep && Timed && (Id & 0xF0) != 0xE0 && ReadPesTime(&S[P + 9]) + Shift < 0) Keep = false;
        if (!Keep) {
          S[P + 3] = 0xBE;  // padding: the demuxer skips it
        } else if (Timed) {
          WritePesTime(&S[P + 9], std::max<int64_t>(0, ReadPesTime(&S[P + 9]) + Shift));
          if (Flags == 3 && P + 19 <= Header)
            WritePesTime(&S[P + 14], std::max<int64_t>(0, ReadPesTime(&S[P + 14]) + Shift));
        }
      }
      P = End;
    }
  }

  static int Read(void* Opaque, uint8_t* Buf, int Size) {
    auto* T = static_cast<TDVDTitleStream*>(Opaque);
    int Done = 0;
    while (Done < Size) {
      const uint8_t* S = T->SectorAt(T->Pos / kSector);
      if (!S) break;
      const int Off = int(T->Pos % kSector);
      const int N = std::min(kSector - Off, Size - Done);
      std::memcpy(Buf + Done, S + Off, size_t(N));
      Done += N;
      T->Pos += N;
    }
    return Done > 0 ? Done : AVERROR_EOF;
  }

  static int64_t Seek(void* Opaque, int64_t Offset, int Whence) {
    auto* T = static_cast<TDVDTitleStream*>(Opaque);
    const int64_t Size = T->Sectors * kSector;
    int64_t To;
    switch (Whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return Size;
      case SEEK_SET: To = Offset; break;
      case SEEK_CUR: To = T->Pos + Offset; break;
      case SEEK_END: To = Size + Offset; break;
      default: return AVERROR(EINVAL);
    }
    if (To < 0) return AVERROR(EINVAL);
    T->Pos = To;
    return To;
  }
};

// The first VOBU start time of the cell beginning at sector First, from its navigation pack; -1
// when the sector is no navigation pack.
int64_t CellStartPtm(dvd_file_t* File, uint32_t First) {
  uint8_t S[kSector];
  if (DVDReadBlocks(File, int(First), 1, S) != 1) return -1;
  // pack header (14 bytes), system header, then the PCI packet at 0x26
  if (S[0] || S[1] || S[2] != 1 || S[3] != 0xBA) return -1;
  if (S[0x26] || S[0x27] || S[0x28] != 1 || S[0x29] != 0xBF) return -1;
  pci_t Pci;
  navRead_PCI(&Pci, &S[0x2D]);
  return Pci.pci_gi.vobu_s_ptm;
}

}  // namespace

bool DVDOpenTitleFormat(const QString& Name, AVFormatContext*& Format, QString& Error,
                        const AVIOInterruptCB* Interrupt) {
  Format = nullptr;
  TDVDTitleName N;
  if (!ParseDVDTitleName(Name, N)) {
    Error = QStringLiteral("\"%1\" is no DVD title name").arg(Name);
    return false;
  }
  auto T = std::make_unique<TDVDTitleStream>();
  T->Dvd = OpenDVD(N.Folder);
  TIfoPtr Vmg(T->Dvd ? ifoOpen(T->Dvd.get(), 0) : nullptr);
  if (!Vmg) {
    Error = QStringLiteral("No DVD found in \"%1\"").arg(N.Folder);
    return false;
  }
  TDVDChain Chain;
  if (int(N.Param.Title) > TitleCountOf(Vmg.get()) ||
      !ReadTitleChain(T->Dvd.get(), Vmg.get(), int(N.Param.Title) - 1, Chain)) {
    Error = QStringLiteral("The DVD in \"%1\" has no title %2").arg(N.Folder).arg(N.Param.Title);
    return false;
  }
  T->File.reset(DVDOpenFile(T->Dvd.get(), Chain.Vts, DVD_READ_TITLE_VOBS));
  const ssize_t FileSectors = T->File ? DVDFileSize(T->File.get()) : -1;
  if (FileSectors <= 0) {
    Error = QStringLiteral("The video files of title %1 in \"%2\" cannot be read").arg(N.Param.Title).arg(N.Folder);
    return false;
  }

  // The chosen chapters' cells: chapter L ends where chapter L + 1 begins, or at the chain's end.
  const size_t Chapters = Chain.ChapterCell.size();
  const size_t From = N.Param.FromChapter >= 1 ? std::min<size_t>(N.Param.FromChapter, Chapters) : 1;
  const size_t To = N.Param.ToChapter >= 1 ? std::clamp<size_t>(N.Param.ToChapter, From, Chapters) : Chapters;
  const size_t FirstCell = Chain.ChapterCell[From - 1];
  const size_t EndCell = To < Chapters ? Chain.ChapterCell[To] : Chain.Cells.size();
  int64_t Base = 0;
  for (size_t c = FirstCell; c < EndCell; ++c) {
    const TDVDCell& C = Chain.Cells[c];
    if (C.First >= uint32_t(FileSectors)) break;  // a cell past the files' end
    const uint32_t Last = std::min<uint32_t>(C.Last, uint32_t(FileSectors - 1));
    TDVDTitleStream::TCell Cell;
    Cell.First = C.First;
    Cell.Count = Last - C.First + 1;
    Cell.StartSector = T->Sectors;
    const int64_t Ptm = CellStartPtm(T->File.get(), C.First);
    Cell.Shift = Ptm >= 0 ? Base - Ptm : 0;
    T->Cells.push_back(Cell);
    T->Sectors += Cell.Count;
    Base += C.Ticks;
  }
  if (T->Cells.empty()) {
    Error = QStringLiteral("Title %1 in \"%2\" holds no picture").arg(N.Param.Title).arg(N.Folder);
    return false;
  }
  T->DurationUs = av_rescale(Base, AV_TIME_BASE, kTicksPerSecond);
  // The sound: the named stream when the title has it, else its first; sub-pictures only when named.
  const TDVDTitle& Title = Chain.Title;
  T->AudioID = Title.AudioCount > 0 ? Title.Audios[0].ID : 0;
  for (int32_t i = 0; i < Title.AudioCount; ++i)
    if (Title.Audios[i].ID == N.Param.AudioID) T->AudioID = N.Param.AudioID;
  for (int32_t i = 0; i < Title.SubtitleCount; ++i)
    if (N.Param.SubtitleID != 0 && Title.Subtitles[i].ID == N.Param.SubtitleID) T->SubtitleID = N.Param.SubtitleID;

  constexpr int kBuffer = 16 * kSector;
  uint8_t* Buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
  if (!Buffer) throw std::bad_alloc();
  TDVDTitleStream* Raw = T.release();
  AVIOContext* Pb = avio_alloc_context(Buffer, kBuffer, 0, Raw, &TDVDTitleStream::Read, nullptr,
                                       &TDVDTitleStream::Seek);
  if (!Pb) {
    av_free(Buffer);
    delete Raw;
    throw std::bad_alloc();
  }
  AVFormatContext* Ctx = avformat_alloc_context();
  if (!Ctx) {
    FFFreeCustomInput(Pb);
    throw std::bad_alloc();
  }
  Ctx->pb = Pb;
  Ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (Interrupt) Ctx->interrupt_callback = *Interrupt;
  const int R = avformat_open_input(&Ctx, Name.toUtf8().constData(), av_find_input_format("mpeg"), nullptr);
  if (R < 0) {  // the context is freed, our input is not
    FFFreeCustomInput(Pb);
    Error = QStringLiteral("Cannot open title %1 in \"%2\": %3").arg(N.Param.Title).arg(N.Folder, FFErrorText(R));
    return false;
  }
  Format = Ctx;
  return true;
}

int64_t DVDTitleDurationOf(const AVFormatContext* Format) {
  if (!Format || !(Format->flags & AVFMT_FLAG_CUSTOM_IO) || !Format->pb) return AV_NOPTS_VALUE;
  const auto* T = dynamic_cast<const TDVDTitleStream*>(static_cast<const TFFCustomInput*>(Format->pb->opaque));
  return T ? T->DurationUs : AV_NOPTS_VALUE;
}
