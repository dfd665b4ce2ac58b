// The Decoder and Player families of the older back-end's flat library: a decoder handle is our
// TFFDecoder, a player handle our TFFPlayer (with the few settings the old player keeps beside it).
// Texts go out as UTF-8, pictures as 32-bit BMP files, records as OldBackendFlat.h lays them out.
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/media/OldBackendFlat.h"
#include "platform/base/Conversions.h"
#include "platform/media/DVDTitleReader.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

// Serves a flat, handle-based interface over the media classes: FindOldFlatMediaExport looks a
// name up in a fixed table and gives back the address of one of the functions here. A handle comes
// from DecoderCreate or PlayerCreate, goes into the later calls, is checked for null before use,
// and ends in the matching free function. Buffered texts and pictures take two calls, one for the
// size and one for the bytes. A picture waits between its two calls in gPictures, the only
// changing state that handles share. Filter texts and seek flags are translated on their way into
// the player.
uint8_t OldSeekFlagsByte(TSeekFlags Flags) {
  uint8_t B = 0;
  // The enum value of a flag is its bit number, so the order of TSeekFlag is part of the byte's
  // layout: a flag with value 2 gives 1 << 2 = 4.
  for (TSeekFlag F : {sfBackward, sfByte, sfAny, sfFrame})
    if (Flags.Contains(F)) B |= uint8_t(1u << F);
  return B;
}

// The reverse of OldSeekFlagsByte. Bits that belong to none of the four flags are dropped, so an
// unknown bit changes nothing.
TSeekFlags OldSeekFlagsOf(uint8_t Byte) {
  TSeekFlags Flags;
  for (TSeekFlag F : {sfBackward, sfByte, sfAny, sfFrame})
    if (Byte & (1u << F)) Flags = Flags.With(F);
  return Flags;
}

// Rewrites the two native filter names into libavfilter's eq and hue and passes other filters on
// unchanged, in their order. For example "nativeeq=20:150,nativehue=3000:50" first gives
// "eq=contrast=1.5", "hue=b=0.2" and "hue=H=30:s=1.5", and the merge at the end makes
// "eq=contrast=1.5,hue=b=0.2:H=30:s=1.5" of them.
QString OldPlayerFilterText(const QString& Filters) {
  QStringList Out;
  for (const QString& Part : Filters.split(u',', Qt::SkipEmptyParts)) {
    const QString F = Part.trimmed();
    const qsizetype Eq = F.indexOf(u'=');
    const QString Name = Eq < 0 ? F : F.left(Eq);
    const QStringList V = Eq < 0 ? QStringList() : F.mid(Eq + 1).split(u':');
    // A value that is absent or not a number counts as 0, so a short argument list needs no check
    // of its own.
    auto Num = [&](int I) { return I < V.size() ? V[I].trimmed().toDouble() : 0.0; };
    auto Text = [](double X) { return QString::number(X, 'g', 6); };
    if (Name == QLatin1String("nativeeq")) {
      // The brightness goes with the hue below, as the old player's pair of filters had it.
      Out << QStringLiteral("eq=contrast=%1").arg(Text(Num(1) / 100.0));
      // The first value is the brightness in hundredths; at 0 no hue entry is written, which
      // leaves the merge below nothing to join.
      const double B = Num(0) / 100.0;
      if (B != 0) Out << QStringLiteral("hue=b=%1").arg(Text(B));
    } else if (Name == QLatin1String("nativehue")) {
      // The hue is given in hundredths, the saturation as an offset around 1: a second value of 0
      // gives s=1, 50 gives s=1.5 and -100 gives s=0.
      Out << QStringLiteral("hue=H=%1:s=%2").arg(Text(Num(0) / 100.0), Text(Num(1) / 100.0 + 1.0));
    } else if (!F.isEmpty()) {
      Out << F;
    }
  }
  // One hue filter takes the brightness and the hue together.
  for (qsizetype i = 0; i + 1 < Out.size(); ++i)
    if (Out[i].startsWith(QLatin1String("hue=b=")) && Out[i + 1].startsWith(QLatin1String("hue=H="))) {
      // mid(6) takes the bare brightness number and mid(4) what follows "hue=". Only direct
      // neighbours are joined; another filter between the two keeps them apart, because moving one
      // across it could change the picture.
      Out[i + 1] = QStringLiteral("hue=b=") + Out[i].mid(6) + QLatin1Char(':') + Out[i + 1].mid(4);
      // The joined text went into the later entry, so the earlier one can go; the joined entry
      // then sits at i and the loop steps past it.
      Out.removeAt(i);
    }
  return Out.join(QLatin1Char(','));
}

// Brings the decoder to the first frame at or after PTS. The seeks run from the plain one to the
// more lenient ones and stop at the first that succeeds; if all three fail, nothing is decoded.
// With frames at 0, 40 and 80, a seek that lands on 0 and a PTS of 50, decoding goes on until the
// frame at 80.
void PositionDecoderOn(TFFDecoder& D, int64_t PTS) {
  if (!D.Seek(PTS, {}) && !D.Seek(PTS, {sfBackward}) && !D.Seek(PTS, {sfAny})) return;
  if (!D.Decode(-1)) return;
  // A seek can land before the wanted time, hence the decoding forward. A PTS of 0 or less is
  // content with the first decoded frame, and a failed Decode ends the loop, so reaching PTS is
  // not guaranteed.
  while (PTS > 0 && D.FrameInfo().PTS < PTS && D.Decode(-1)) {
  }
}

namespace {

// Text must end in a zero unit, since no length comes with it; null counts as an empty text.
QString FlatText(const char16_t* Text) { return Text ? QString::fromUtf16(Text) : QString(); }

// The text protocol over a text the library holds.
bool AnswerText(const QString& Value, char* Buffer, int32_t* Size) {
  // Size is needed in both calls: it carries the length out in the first, and the room in and the
  // copied count out in the second.
  if (!Size) return false;
  const QByteArray Bytes = Value.toUtf8();
  // The size is in UTF-8 bytes without a terminator, and none is written later either; a caller
  // that wants one must make room for it and add it.
  if (!Buffer) {
    *Size = int32_t(Bytes.size());
    return true;
  }
  // A buffer that is too small gets as many bytes as fit, and the call still succeeds: with 10
  // bytes of text and room for 4, 4 are copied and Size becomes 4.
  const int32_t N = std::min<int32_t>(*Size, int32_t(Bytes.size()));
  // A negative size would turn into a huge count in the size_t cast below.
  if (N < 0) return false;
  std::memcpy(Buffer, Bytes.constData(), size_t(N));
  *Size = N;
  return true;
}

// Fills a text record with a length byte in front. That byte can count to 255 at most, which sets
// the limit on the text.
void PutShortText(TOldShortText& To, const QString& Value) {
  QByteArray Bytes = Value.toUtf8();
  if (Bytes.size() > 255) {
    // The cut may fall inside a UTF-8 character, so trailing continuation bytes (10xxxxxx) go
    // first and then their lead byte. A three-byte character that starts at the 254th byte leaves
    // two bytes after the cut; both go and the length becomes 253.
    Bytes.truncate(255);
    while (!Bytes.isEmpty() && (uint8_t(Bytes.back()) & 0xC0) == 0x80) Bytes.chop(1);  // a whole character
    if (!Bytes.isEmpty() && uint8_t(Bytes.back()) >= 0xC0) Bytes.chop(1);
  }
  // Clears the whole record, so that the bytes after the text hold nothing left from an earlier
  // use.
  std::memset(&To, 0, sizeof(To));
  To.Length = uint8_t(Bytes.size());
  std::memcpy(To.Text, Bytes.constData(), size_t(Bytes.size()));
}

// Gives a zero-terminated UTF-8 copy from malloc, or null for an empty text. Nothing here keeps or
// frees the block: it belongs to whoever receives the record and has to be released with the
// matching free.
char* HeapText(const QString& Value) {
  if (Value.isEmpty()) return nullptr;
  const QByteArray Bytes = Value.toUtf8();
  char* P = static_cast<char*>(std::malloc(size_t(Bytes.size()) + 1));
  if (!P) throw std::bad_alloc();
  // The extra byte is the zero that QByteArray keeps behind its data.
  std::memcpy(P, Bytes.constData(), size_t(Bytes.size()) + 1);
  return P;
}

// The UTF-16 counterpart of HeapText, with the same ownership, but an empty text gives a block
// holding just the terminator, not null. A text of two units takes (2 + 1) * 2 = 6 bytes.
char16_t* HeapText16(const QString& Value) {
  char16_t* P = static_cast<char16_t*>(std::malloc((size_t(Value.size()) + 1) * sizeof(char16_t)));
  if (!P) throw std::bad_alloc();
  std::memcpy(P, Value.utf16(), (size_t(Value.size()) + 1) * sizeof(char16_t));
  return P;
}

// Shared by the decoder's and the player's stream calls. The record holds its texts inline, so the
// caller has nothing to free.
void PutVideoRecord(TOldVideoStreamRecord& R, const TVideoStreamInfo& V) {
  // Must come before the fields are set; it also clears the padding and any field that is not
  // assigned below.
  std::memset(&R, 0, sizeof(R));
  PutShortText(R.Language, V.Language);
  PutShortText(R.CodecName, V.CodecName);
  R.StartTime = V.StartTime;
  R.StartTimeScaled = V.StartTimeScaled;
  R.Duration = V.Duration;
  R.DurationScaled = V.DurationScaled;
  R.BitRate = V.BitRate;
  R.Height = V.Height;
  R.Width = V.Width;
  R.AspectRatio = V.DisplayAspectRatio;
  R.PixFmt = int32_t(V.PixFmt);
  R.FrameRateNum = V.FrameRate.num;
  R.FrameRateDen = V.FrameRate.den;
}

// Size is what the caller believes the record takes. A smaller one is refused before anything is
// written; a larger one is accepted and only the known part is filled. The text pointers are
// overwritten without being freed, so a record that is used again must have its texts released
// first.
bool PutFileStreamInfo(TFileStreamInfoOld* R, int32_t Size, const TFileStreamInfo& F) {
  if (!R || Size < int32_t(sizeof(TFileStreamInfoOld))) return false;
  R->StartTime = F.StartTime;
  R->Duration = F.Duration;
  // The record has 32 bits for the rate: a negative rate becomes 0, and one above INT32_MAX
  // becomes INT32_MAX instead of wrapping.
  R->BitRate = int32_t(std::clamp<int64_t>(F.BitRate, 0, INT32_MAX));
  R->TimeStamp = 0;
  // Takes the year from the front of a date: "2004-05-01" gives 2004. Text that is not a number
  // gives 0.
  R->Year = F.Year.left(4).toInt();
  // A track can be written as number and total: "3/12" gives 3.
  R->Track = F.Track.section(u'/', 0, 0).toInt();
  R->Title = HeapText(F.Title);
  R->Author = HeapText(F.Author);
  R->Copyright = HeapText(F.Copyright);
  R->Comment = HeapText(F.Comment);
  R->Album = HeapText(F.Album);
  R->Genre = HeapText(F.Genre);
  return true;
}

// The pictures a decoder copied out by the picture protocol, kept from the call that asked for the
// size to the call that takes the bytes; guarded by gPicturesLock.
std::mutex gPicturesLock;
// Holds one picture per handle, with the key it was asked under. A new first call on a handle
// replaces the picture that was waiting, whatever its key.
std::map<const void*, std::pair<int64_t, QByteArray>> gPictures;

// Has to run when a handle dies: a later object may get the same address and would otherwise find
// the dead one's picture waiting. A handle with no picture is fine.
void ForgetPicture(const void* Handle) {
  std::lock_guard<std::mutex> Guard(gPicturesLock);
  gPictures.erase(Handle);
}

QByteArray PictureOf(const QImage& Image) {
  TBitmap32 B;
  B.FromImage(Image);
  return EncodeBmp32(B, true);
}

// The picture protocol: the first call (no Block) makes the picture with Make and reports its size,
// the second hands it over. Key tells apart the pictures of one handle (a frame time).
bool AnswerPicture(const void* Handle, int64_t Key, void* Block, int64_t* Size,
                   const std::function<bool(QImage&)>& Make) {
  // The null handle is turned away here, before Make runs, so the callers' lambdas can use their
  // handle without a check.
  if (!Handle || !Size) return false;
  if (!Block) {
    QImage Image;
    // When no picture can be made, Size stays as it was, and so does a picture kept from an
    // earlier call.
    if (!Make(Image) || Image.isNull()) return false;
    QByteArray Bmp = PictureOf(Image);
    *Size = Bmp.size();
    // The lock is taken only now, after the decoding and encoding, so that slow work on one handle
    // does not hold up the others.
    std::lock_guard<std::mutex> Guard(gPicturesLock);
    gPictures[Handle] = {Key, std::move(Bmp)};
    return true;
  }
  // Held through the copy, so that no other thread can replace or erase the bytes while they are
  // being read.
  std::lock_guard<std::mutex> Guard(gPicturesLock);
  const auto It = gPictures.find(Handle);
  // A wrong key or too little room fails but leaves the picture in place, so the caller can try
  // again with the right key or a larger block.
  if (It == gPictures.end() || It->second.first != Key || *Size < It->second.second.size()) return false;
  std::memcpy(Block, It->second.second.constData(), size_t(It->second.second.size()));
  *Size = It->second.second.size();
  // A picture is handed over once; the next one needs a new first call.
  gPictures.erase(It);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Decoder

TFFDecoder* Dec(void* Handle) { return static_cast<TFFDecoder*>(Handle); }

// The library's media libraries are linked in: they are made ready with its first decoder or
// player, so that its answer to "loaded?" does not hang on what the new back-end did before.
void ReadyMediaLibraries() { TFFDecoder::LoadAVLib(QString()); }

// The text argument is accepted for the sake of the signature and not used.
void* DecoderCreate(const char16_t*) {
  ReadyMediaLibraries();
  auto* D = new TFFDecoder();
  D->SetBitmapBitsPixel(32);
  return D;
}
// Takes the address of the caller's handle so that it can be set to null; a second call with the
// same variable then does nothing.
void DecoderFree(void** Handle) {
  if (!Handle || !*Handle) return;
  // Done while the address still belongs to this decoder; after the delete another thread could
  // already have a new object there.
  ForgetPicture(*Handle);
  delete Dec(*Handle);
  *Handle = nullptr;
}
bool DecoderAVLibLoaded(void* H) { return H && TFFDecoder::AVLibLoaded(); }
// The path is ignored. The libraries were made ready when the handle was created, so a handle is
// all that is asked for.
bool DecoderLoadAVLib(void* H, const char16_t*) { return H != nullptr; }
bool DecoderLoadFile(void* H, const char16_t* Name) { return H && Dec(H)->LoadFile(FlatText(Name), QString()); }
void DecoderCloseFile(void* H) {
  if (H) Dec(H)->CloseFile();
}
bool DecoderFileName(void* H, char* B, int32_t* S) { return H && AnswerText(Dec(H)->FileName(), B, S); }
bool DecoderForceFormat(void* H, char* B, int32_t* S) { return H && AnswerText(Dec(H)->ForceFormat(), B, S); }
bool DecoderFormatName(void* H, char* B, int32_t* S) { return H && AnswerText(Dec(H)->FormatName(), B, S); }
// A DVD title's picture aspect as "[PAR a:b DAR c:d]", the way its probe reads it.
bool DecoderFileInfoText(void* H, char* B, int32_t* S) {
  if (!H) return false;
  // Only the marker's name changes for a DVD title, the numbers stay: "[SAR 16:15 DAR 4:3]"
  // becomes "[PAR 16:15 DAR 4:3]".
  QString Text = Dec(H)->FileInfoText();
  if (IsDVDFileName(Dec(H)->FileName()))
    Text.replace(QLatin1String("[SAR "), QLatin1String("[PAR "));
  return AnswerText(Text, B, S);
}
bool DecoderFileStreamInfo(void* H, TFileStreamInfoOld* R, int32_t Size) {
  return H && PutFileStreamInfo(R, Size, Dec(H)->FileStreamInfo());
}
int32_t DecoderVideoStreamCount(void* H) { return H ? Dec(H)->VideoStreamCount() : 0; }
int32_t DecoderFirstVideoStreamIndex(void* H) { return H ? Dec(H)->FirstVideoStreamIndex() : -1; }
bool DecoderVideoStreamInfo(void* H, TOldVideoStreamRecord* R, int32_t Index) {
  // The stream's type is checked before its details are fetched, so an index of another kind of
  // stream gives false and leaves the record untouched. The audio and subtitle calls below do the
  // same.
  if (!H || !R || !FFStreamIs(Dec(H)->FileHandle(), Index, AVMEDIA_TYPE_VIDEO)) return false;
  PutVideoRecord(*R, Dec(H)->GetVideoStreamInfos(Index));
  return true;
}
int32_t DecoderAudioStreamCount(void* H) { return H ? Dec(H)->AudioStreamCount() : 0; }
int32_t DecoderFirstAudioStreamIndex(void* H) { return H ? Dec(H)->FirstAudioStreamIndex() : -1; }
bool DecoderAudioStreamInfo(void* H, TOldAudioStreamRecord* R, int32_t Index) {
  if (!H || !R || !FFStreamIs(Dec(H)->FileHandle(), Index, AVMEDIA_TYPE_AUDIO)) return false;
  const TAudioStreamInfo A = Dec(H)->GetAudioStreamInfos(Index);
  std::memset(R, 0, sizeof(*R));
  PutShortText(R->Language, A.Language);
  PutShortText(R->CodecName, A.CodecName);
  R->StartTime = A.StartTime;
  R->StartTimeScaled = A.StartTimeScaled;
  R->Duration = A.Duration;
  R->DurationScaled = A.DurationScaled;
  R->BitRate = A.BitRate;
  R->Channels = A.Channels;
  R->SampleRate = A.SampleRate;
  R->SampleFormat = int8_t(A.SampleFormat);
  return true;
}
int32_t DecoderSubtitleStreamCount(void* H) { return H ? Dec(H)->SubtitleStreamCount() : 0; }
int32_t DecoderFirstSubtitleStreamIndex(void* H) { return H ? Dec(H)->FirstSubtitleStreamIndex() : -1; }
// Unlike the video and audio records, this one carries its texts as malloc blocks, which the
// caller takes over with each successful call.
bool DecoderSubtitleStreamInfo(void* H, TSubtitleStreamInfoOld* R, int32_t Index) {
  if (!H || !R || !FFStreamIs(Dec(H)->FileHandle(), Index, AVMEDIA_TYPE_SUBTITLE)) return false;
  const TSubtitleStreamInfo S = Dec(H)->GetSubtitleStreamInfos(Index);
  R->Language = HeapText16(S.Language);
  R->CodecName = HeapText16(S.CodecName);
  return true;
}
bool DecoderDecode(void* H, int32_t Stream) { return H && Dec(H)->Decode(Stream); }
// The result is that of the last Decode alone; whether the positioning reached PTS is not
// reported.
bool DecoderDecodePTS(void* H, int32_t Stream, int64_t PTS) {
  if (!H) return false;
  PositionDecoderOn(*Dec(H), PTS);
  return Dec(H)->Decode(Stream);
}
bool DecoderSeek(void* H, int64_t PTS, uint8_t Flags) { return H && Dec(H)->Seek(PTS, OldSeekFlagsOf(Flags)); }
bool DecoderCopyToBitmap(void* H, void* Block, int64_t* Size) {
  // INT64_MIN serves as the key for "the current frame", a value apart from ordinary frame times.
  return AnswerPicture(H, INT64_MIN, Block, Size, [H](QImage& I) { return Dec(H)->CopyToBitmap(I); });
}
bool DecoderCopyToBitmapPTS(void* H, void* Block, int64_t* Size, int64_t PTS) {
  // PTS is the key, so the second call must repeat the time of the first. The seeking and decoding
  // happen in the first call only. As a handle has one slot, a DecoderCopyToBitmap size call in
  // between displaces this picture.
  return AnswerPicture(H, PTS, Block, Size, [H, PTS](QImage& I) {
    PositionDecoderOn(*Dec(H), PTS);
    return Dec(H)->CopyToBitmap(I);
  });
}
bool DecoderGetFrameInfo(void* H, TOldFrameInfoRecord* R) {
  if (!H || !R) return false;
  const TFrameInfo& F = Dec(H)->FrameInfo();
  std::memset(R, 0, sizeof(*R));
  R->PixFmt = int32_t(F.PixFmt);
  R->Width = F.Width;
  R->Height = F.Height;
  R->IsKeyFrame = F.KeyFrame ? 1 : 0;
  R->PictureType = int32_t(F.PictType);
  R->PTS = F.PTS;
  R->OriginalDTS = F.OriginalDTS;
  R->OriginalPTS = F.OriginalPTS;
  R->StreamIndex = F.StreamIndex;
  R->Position = F.Position;
  R->Ready = F.Ready ? 1 : 0;
  R->Buffer = F.Buffer;
  R->Size = F.Size;
  return true;
}
// Hands out the decoder's bitmap pointer itself, without the BMP encoding or the two calls of the
// picture protocol. When there is none, B is set to null and the answer is false.
bool DecoderGetBitmapPtr(void* H, PBitmap* B) {
  if (!H || !B) return false;
  *B = Dec(H)->GetBitmapPtr();
  return *B != nullptr;
}
AVFormatContext* DecoderFileHandle(void* H) { return H ? Dec(H)->FileHandle() : nullptr; }
int32_t DecoderGetBitmapBitsPixel(void* H) { return H ? Dec(H)->BitmapBitsPixel() : 0; }
void DecoderSetBitmapBitsPixel(void* H, int32_t V) {
  if (H) Dec(H)->SetBitmapBitsPixel(V);
}

// ---------------------------------------------------------------------------------------------
// Player

// The library's player: our player with what the old one keeps beside it.
class TFFPlayerOld : public TFFPlayer {
public:
  QString ClassName() const override { return QStringLiteral("FFPlayerOld"); }
  // Only stored and read back here; PlayerSetVideoDriver keeps it within 0 to 2.
  uint8_t Driver = 0;
  // Changing this or Filters has no effect on the player until ApplyFilters runs.
  bool Deinterlace = false;
  QString Filters;  // as the caller gave them
  // The filters the player runs: the old text in libavfilter's words, after yadif for a
  // deinterlacing player (a DVD title that asks for it gets yadif from the player itself).
  void ApplyFilters(const QString& Name) {
    // Starts from the caller's text each time, never from an earlier result, so repeated calls
    // cannot pile up a second yadif.
    QString F = OldPlayerFilterText(Filters);
    if (Deinterlace && !DVDTitleVideoFilters(Name, QString()).startsWith(QLatin1String("yadif")))
      F = F.isEmpty() ? QStringLiteral("yadif=deint=interlaced") : QStringLiteral("yadif=deint=interlaced,") + F;
    // With deinterlacing on and "nativehue=0:0" as the text, this sets
    // "yadif=deint=interlaced,hue=H=0:s=1". An empty result is passed on as well, which is how
    // cleared filters reach the player.
    SetVideoFilters(F);
  }
};

// Goes back through TObject because PlayerCreate handed the handle out as a TObject*. The two
// casts must mirror each other: where a base class lies at an offset, a direct cast from void*
// would give a wrong address.
TFFPlayerOld* Ply(void* Handle) { return static_cast<TFFPlayerOld*>(static_cast<TObject*>(Handle)); }

void* PlayerCreate() {
  ReadyMediaLibraries();
  return static_cast<TObject*>(new TFFPlayerOld());
}
void PlayerFree(void** Handle) {
  if (!Handle || !*Handle) return;
  TFFPlayerOld* P = Ply(*Handle);
  ForgetPicture(P);
  // The player's decoder can be used as a decoder handle through PlayerGetDecoder and may have a
  // picture waiting under its own address. That address must be asked for before the player is
  // deleted.
  ForgetPicture(P->Decoder());
  delete P;
  *Handle = nullptr;
}
void PlayerUnloadSDLLib(void*) {}
// The event is passed by pointer, and null sets an empty event, which removes the handler. The
// other event setters follow the same rule.
void PlayerSetFileOpenEvent(void* H, const TFFFileOpenEvent* E) {
  if (H) Ply(H)->SetOnFileOpen(E ? *E : TFFFileOpenEvent());
}
void PlayerSetOpenFailedEvent(void* H, const TNotifyEvent* E) {
  if (H) Ply(H)->SetOnOpenFailed(E ? *E : TNotifyEvent());
}
void PlayerSetVideoHookEvent(void* H, const TFFVideoHookEvent* E) {
  if (H) Ply(H)->SetOnVideoHook(E ? *E : TFFVideoHookEvent());
}
bool PlayerAVLibLoaded(void*) { return TFFPlayer::AVLibLoaded(); }
bool PlayerLoadAVLib(void* H, const char16_t*) { return H != nullptr; }
// The player's sound and picture output are SDL's already: there is no older SDL to load.
bool PlayerSDLLibLoaded(void*) { return true; }
bool PlayerLoadSDLLib(void*, const char16_t*, const char16_t*) { return true; }
// Stands behind both register names in the table. There is nothing to register, as
// OldPlayerFilterText turns the native filters into libavfilter's own.
void PlayerRegisterNothing() {}
uint8_t PlayerGetVideoDriver(void* H) { return H ? Ply(H)->Driver : 0; }
void PlayerSetVideoDriver(void* H, uint8_t V) {
  // A value above 2 is taken as 0 rather than refused.
  if (H) Ply(H)->Driver = V <= 2 ? V : 0;
}
void PlayerSetStateEvent(void* H, const TFFPlayStateEvent* E) {
  if (H) Ply(H)->SetOnState(E ? *E : TFFPlayStateEvent());
}
int32_t PlayerGetAudioVolume(void* H) { return H ? Ply(H)->AudioVolume() : 128; }
void PlayerSetAudioVolume(void* H, int32_t V) {
  if (H) Ply(H)->SetAudioVolume(V);
}
bool PlayerGetMute(void* H) { return H && Ply(H)->Mute(); }
void PlayerSetMute(void* H, bool V) {
  if (H) Ply(H)->SetMute(V);
}
bool PlayerFileStreamInfo(void* H, TFileStreamInfoOld* R, int32_t Size) {
  // The player may have no decoder to ask, so that is checked as well as the handle.
  return H && Ply(H)->Decoder() && PutFileStreamInfo(R, Size, Ply(H)->Decoder()->FileStreamInfo());
}
int64_t PlayerCurrentPTS(void* H) { return H ? Ply(H)->CurrentPTS() : 0; }
uint8_t PlayerPlayState(void* H) { return H ? uint8_t(Ply(H)->PlayState()) : uint8_t(psStop); }
bool PlayerGetDisableDisplay(void* H) { return H && Ply(H)->DisableDisplay(); }
bool PlayerGetDisableVideo(void* H) { return H && Ply(H)->DisableVideo(); }
bool PlayerGetDisableAudio(void* H) { return H && Ply(H)->DisableAudio(); }
bool PlayerGetDisableSubtitle(void* H) { return H && Ply(H)->DisableSubtitle(); }
void PlayerSetDisableDisplay(void* H, bool V) {
  if (H) Ply(H)->SetDisableDisplay(V);
}
void PlayerSetDisableVideo(void* H, bool V) {
  if (H) Ply(H)->SetDisableVideo(V);
}
void PlayerSetDisableAudio(void* H, bool V) {
  if (H) Ply(H)->SetDisableAudio(V);
}
void PlayerSetDisableSubtitle(void* H, bool V) {
  if (H) Ply(H)->SetDisableSubtitle(V);
}
bool PlayerGetVideoHook(void* H) { return H && Ply(H)->VideoHook(); }
void PlayerSetVideoHook(void* H, bool V) {
  if (H) Ply(H)->SetVideoHook(V);
}
bool PlayerPaused(void* H) { return H && Ply(H)->Paused(); }
void PlayerPause(void* H) {
  if (H) Ply(H)->Pause();
}
void PlayerTogglePause(void* H) {
  if (H) Ply(H)->TogglePause();
}
bool PlayerGetDeinterlace(void* H) { return H && Ply(H)->Deinterlace; }
void PlayerSetDeinterlace(void* H, bool V) {
  if (!H) return;
  Ply(H)->Deinterlace = V;
  // The filters depend on the file name too, since a DVD title may bring its own yadif, so they
  // are built again for the file the player has now.
  Ply(H)->ApplyFilters(Ply(H)->FileName());
}
void PlayerResume(void* H) {
  if (H) Ply(H)->Resume();
}
void PlayerStop(void* H, bool Wait) {
  if (H) Ply(H)->Stop(Wait);
}
int32_t PlayerGetAudioStream(void* H) { return H ? Ply(H)->AudioStreamIndex() : -1; }
void PlayerSetAudioStream(void* H, int32_t V) {
  if (H) Ply(H)->SetAudioStreamIndex(V);
}
void PlayerSeekA(void* H, int64_t PTS, uint8_t Flags, bool Wait) {
  if (H) Ply(H)->Seek(PTS, OldSeekFlagsOf(Flags), Wait);
}
// The double picks the other Seek overload, which takes a distance; PlayerSeekA's int64_t picks
// the one that takes a time. Changing either parameter's type could silently switch the overload.
void PlayerSeekB(void* H, double Delta, uint8_t Flags, bool Wait) {
  if (H) Ply(H)->Seek(Delta, OldSeekFlagsOf(Flags), Wait);
}
void PlayerUpdateScreenPosition(void*) {}
bool PlayerOpen(void* H, const char16_t* Name, TRenderTarget* Screen, bool Paused) {
  if (!H) return false;
  const QString File = FlatText(Name);
  // Comes before Open, so that the file starts with its filters in place, and uses the new name,
  // because the player's FileName() is not yet that of this file.
  Ply(H)->ApplyFilters(File);
  return Ply(H)->Open(File, Screen, Paused);
}
bool PlayerCurrentFrame(void* H, void* Block, int64_t* Size) {
  return AnswerPicture(H, INT64_MIN, Block, Size, [H](QImage& I) {
    // A null image means there is no current frame; the first call then fails and no picture is
    // kept.
    I = Ply(H)->CurrentFrame();
    return !I.isNull();
  });
}
bool PlayerCurrentFramePTS(void* H, int64_t* PTS, void* Block, int64_t* Size) {
  if (!PTS) return false;
  // The first call takes the frame and its time; the second hands over that frame.
  if (!Block) {
    int64_t At = 0;
    // The key differs from PlayerCurrentFrame's, so that neither call can collect the other's
    // picture. The lambda may hold At by reference because AnswerPicture runs it before returning.
    const bool Ok = AnswerPicture(H, INT64_MIN + 1, nullptr, Size, [H, &At](QImage& I) {
      I = Ply(H)->CurrentFramePTS(At);
      return !I.isNull();
    });
    // The time is written only when a picture was kept, and the second call leaves it alone, so
    // the caller must hold on to it from the first.
    if (Ok) *PTS = At;
    return Ok;
  }
  // With a Block, AnswerPicture never calls Make, so an empty function is enough here.
  return AnswerPicture(H, INT64_MIN + 1, Block, Size, nullptr);
}
void PlayerSetVFilters(void* H, const char16_t* Filters, int32_t Length) {
  if (!H) return;
  // Length counts UTF-16 units, so the text needs no terminator. Null or a length of 0 or less
  // clears the filters.
  Ply(H)->Filters = Filters && Length > 0 ? QString::fromUtf16(Filters, Length) : QString();
  Ply(H)->ApplyFilters(Ply(H)->FileName());
}
int32_t PlayerGetSubtitleStreamIndex(void* H) { return H ? Ply(H)->SubtitleStreamIndex() : -1; }
void PlayerSetSubtitleStreamIndex(void* H, int32_t V) {
  if (H) Ply(H)->SetSubtitleStreamIndex(V);
}
void PlayerSetPositionEvent(void* H, const TFFPositionEvent* E) {
  if (H) Ply(H)->SetOnPosition(E ? *E : TFFPositionEvent());
}
void PlayerStepToNextFrame(void* H) {
  if (H) Ply(H)->StepToNextFrame();
}
bool PlayerVideoStreamInfo(void* H, TOldVideoStreamRecord* R, int32_t Index) {
  // The player's decoder serves as a decoder handle here, so the index check and the record layout
  // stay in one place.
  return H && Ply(H)->Decoder() && DecoderVideoStreamInfo(Ply(H)->Decoder(), R, Index);
}
bool PlayerFirstVideoStreamInfo(void* H, TOldVideoStreamRecord* R) {
  // A file without a video stream needs no test of its own: the type check in
  // DecoderVideoStreamInfo turns its index away.
  return H && Ply(H)->Decoder() &&
         DecoderVideoStreamInfo(Ply(H)->Decoder(), R, Ply(H)->Decoder()->FirstVideoStreamIndex());
}
// The message is read anew in each of the two calls and may have changed in between; the copy is
// limited to the given room, and Size tells how much was really written.
bool PlayerLastErrMsg(void* H, char* B, int32_t* S) { return H && AnswerText(Ply(H)->LastErrMsg(), B, S); }
float PlayerGetAspectRatio(void* H) { return H ? Ply(H)->AspectRatio() : 0.0f; }
void PlayerSetAspectRatio(void* H, float V) {
  if (H) Ply(H)->SetAspectRatio(V);
}
int32_t PlayerFirstSubtitleStreamIndex(void* H) {
  return H && Ply(H)->Decoder() ? Ply(H)->Decoder()->FirstSubtitleStreamIndex() : -1;
}
bool PlayerGetSeeking(void* H) { return H && Ply(H)->Seeking(); }
// The result works as a handle for the decoder functions, but it goes with the player: PlayerFree
// clears the picture kept under it.
void* PlayerGetDecoder(void* H) { return H ? Ply(H)->Decoder() : nullptr; }
bool PlayerGetTriggerEventInMainThread(void* H) { return H && Ply(H)->TriggerEventInMainThread(); }
void PlayerSetTriggerEventInMainThread(void* H, bool V) {
  if (H) Ply(H)->SetTriggerEventInMainThread(V);
}
int32_t PlayerGetTag(void* H) { return H ? Ply(H)->Tag() : 0; }
void PlayerSetTag(void* H, int32_t V) {
  if (H) Ply(H)->SetTag(V);
}
int32_t PlayerGetFrameDrop(void* H) { return H ? Ply(H)->framedrop() : 0; }
void PlayerSetFrameDrop(void* H, int32_t V) {
  if (H) Ply(H)->Setframedrop(V);
}
int32_t PlayerGetFrameWidth(void* H) { return H ? Ply(H)->FrameWidth() : 0; }
int32_t PlayerGetFrameHeight(void* H) { return H ? Ply(H)->FrameHeight() : 0; }
int32_t PlayerGetVideoHookBitsPixel(void* H) { return H ? Ply(H)->VideoHookBitsPixel() : 0; }
void PlayerSetVideoHookBitsPixel(void* H, int32_t V) {
  if (H) Ply(H)->SetVideoHookBitsPixel(V);
}

// One row of the lookup table. The address carries no type, so the caller has to cast it back to
// the exact signature; changing a function's parameters here breaks such callers without a compile
// error.
struct TExport {
  const char* Name;
  void* Address;
};
template <typename F>
void* Address(F Function) {
  // Turning a function pointer into void* is only conditionally supported in C++; it works where
  // the platform itself hands out functions as plain addresses.
  return reinterpret_cast<void*>(Function);
}

// The names are the contract with the callers and must stay as spelled, while the functions behind
// them can be renamed freely.
const TExport Exports[] = {
    {"Decoder_Create", Address(&DecoderCreate)},
    {"Decoder_Free", Address(&DecoderFree)},
    {"Decoder_AVLibLoaded", Address(&DecoderAVLibLoaded)},
    {"Decoder_LoadAVLib", Address(&DecoderLoadAVLib)},
    {"Decoder_LoadFile", Address(&DecoderLoadFile)},
    {"Decoder_CloseFile", Address(&DecoderCloseFile)},
    {"Decoder_FileName", Address(&DecoderFileName)},
    {"Decoder_ForceFormat", Address(&DecoderForceFormat)},
    {"Decoder_FileStreamInfo", Address(&DecoderFileStreamInfo)},
    {"Decoder_FormatName", Address(&DecoderFormatName)},
    {"Decoder_VideoStreamCount", Address(&DecoderVideoStreamCount)},
    {"Decoder_FirstVideoStreamIndex", Address(&DecoderFirstVideoStreamIndex)},
    {"Decoder_VideoStreamInfo", Address(&DecoderVideoStreamInfo)},
    {"Decoder_AudioStreamCount", Address(&DecoderAudioStreamCount)},
    {"Decoder_FirstAudioStreamIndex", Address(&DecoderFirstAudioStreamIndex)},
    {"Decoder_AudioStreamInfo", Address(&DecoderAudioStreamInfo)},
    {"Decoder_SubtitleStreamCount", Address(&DecoderSubtitleStreamCount)},
    {"Decoder_FirstSubtitleStreamIndex", Address(&DecoderFirstSubtitleStreamIndex)},
    {"Decoder_SubtitleStreamInfo", Address(&DecoderSubtitleStreamInfo)},
    {"Decoder_Decode", Address(&DecoderDecode)},
    {"Decoder_DecodePTS", Address(&DecoderDecodePTS)},
    {"Decoder_Seek", Address(&DecoderSeek)},
    {"Decoder_CopyToBitmap", Address(&DecoderCopyToBitmap)},
    {"Decoder_CopyToBitmapPTS", Address(&DecoderCopyToBitmapPTS)},
    {"Decoder_GetFrameInfo", Address(&DecoderGetFrameInfo)},
    {"Decoder_FileInfoText", Address(&DecoderFileInfoText)},
    {"Decoder_GetBitmapPtr", Address(&DecoderGetBitmapPtr)},
    {"Decoder_FileHandle", Address(&DecoderFileHandle)},
    {"Decoder_GetBitmapBitsPixel", Address(&DecoderGetBitmapBitsPixel)},
    {"Decoder_SetBitmapBitsPixel", Address(&DecoderSetBitmapBitsPixel)},
    {"Player_Create", Address(&PlayerCreate)},
    {"Player_Free", Address(&PlayerFree)},
    {"Player_UnloadSDLLib", Address(&PlayerUnloadSDLLib)},
    {"Player_SetFileOpenEvent", Address(&PlayerSetFileOpenEvent)},
    {"Player_SetOpenFailedEvent", Address(&PlayerSetOpenFailedEvent)},
    {"Player_SetVideoHookEvent", Address(&PlayerSetVideoHookEvent)},
    {"Player_AVLibLoaded", Address(&PlayerAVLibLoaded)},
    {"Player_LoadAVLib", Address(&PlayerLoadAVLib)},
    {"Player_SDLLibLoaded", Address(&PlayerSDLLibLoaded)},
    {"Player_LoadSDLLib", Address(&PlayerLoadSDLLib)},
    {"Player_register_vf_eq", Address(&PlayerRegisterNothing)},
    {"Player_register_vf_hue", Address(&PlayerRegisterNothing)},
    {"Player_GetVideoDriver", Address(&PlayerGetVideoDriver)},
    {"Player_SetVideoDriver", Address(&PlayerSetVideoDriver)},
    {"Player_SetStateEvent", Address(&PlayerSetStateEvent)},
    {"Player_GetAudioVolume", Address(&PlayerGetAudioVolume)},
    {"Player_SetAudioVolume", Address(&PlayerSetAudioVolume)},
    {"Player_GetMute", Address(&PlayerGetMute)},
    {"Player_SetMute", Address(&PlayerSetMute)},
    {"Player_FileStreamInfo", Address(&PlayerFileStreamInfo)},
    {"Player_CurrentPTS", Address(&PlayerCurrentPTS)},
    {"Player_PlayState", Address(&PlayerPlayState)},
    {"Player_GetDisableDisplay", Address(&PlayerGetDisableDisplay)},
    {"Player_GetDisableVideo", Address(&PlayerGetDisableVideo)},
    {"Player_GetDisableAudio", Address(&PlayerGetDisableAudio)},
    {"Player_GetDisableSubtitle", Address(&PlayerGetDisableSubtitle)},
    {"Player_SetDisableDisplay", Address(&PlayerSetDisableDisplay)},
    {"Player_SetDisableVideo", Address(&PlayerSetDisableVideo)},
    {"Player_SetDisableAudio", Address(&PlayerSetDisableAudio)},
    {"Player_SetDisableSubtitle", Address(&PlayerSetDisableSubtitle)},
    {"Player_GetVideoHook", Address(&PlayerGetVideoHook)},
    {"Player_SetVideoHook", Address(&PlayerSetVideoHook)},
    {"Player_Paused", Address(&PlayerPaused)},
    {"Player_Pause", Address(&PlayerPause)},
    {"Player_TogglePause", Address(&PlayerTogglePause)},
    {"Player_GetDeinterlace", Address(&PlayerGetDeinterlace)},
    {"Player_SetDeinterlace", Address(&PlayerSetDeinterlace)},
    {"Player_Resume", Address(&PlayerResume)},
    {"Player_Stop", Address(&PlayerStop)},
    {"Player_GetAudioStream", Address(&PlayerGetAudioStream)},
    {"Player_SetAudioStream", Address(&PlayerSetAudioStream)},
    {"Player_SeekA", Address(&PlayerSeekA)},
    {"Player_SeekB", Address(&PlayerSeekB)},
    {"Player_UpdateScreenPosition", Address(&PlayerUpdateScreenPosition)},
    {"Player_Open", Address(&PlayerOpen)},
    {"Player_CurrentFrame", Address(&PlayerCurrentFrame)},
    {"Player_CurrentFramePTS", Address(&PlayerCurrentFramePTS)},
    {"Player_SetVFilters", Address(&PlayerSetVFilters)},
    {"Player_GetSubtitleStreamIndex", Address(&PlayerGetSubtitleStreamIndex)},
    {"Player_SetSubtitleStreamIndex", Address(&PlayerSetSubtitleStreamIndex)},
    {"Player_SetPositionEvent", Address(&PlayerSetPositionEvent)},
    {"Player_StepToNextFrame", Address(&PlayerStepToNextFrame)},
    {"Player_VideoStreamInfo", Address(&PlayerVideoStreamInfo)},
    {"Player_FirstVideoStreamInfo", Address(&PlayerFirstVideoStreamInfo)},
    {"Player_LastErrMsg", Address(&PlayerLastErrMsg)},
    {"Player_GetAspectRatio", Address(&PlayerGetAspectRatio)},
    {"Player_SetAspectRatio", Address(&PlayerSetAspectRatio)},
    {"Player_FirstSubtitleStreamIndex", Address(&PlayerFirstSubtitleStreamIndex)},
    {"Player_GetSeeking", Address(&PlayerGetSeeking)},
    {"Player_GetDecoder", Address(&PlayerGetDecoder)},
    {"Player_GetTriggerEventInMainThread", Address(&PlayerGetTriggerEventInMainThread)},
    {"Player_SetTriggerEventInMainThread", Address(&PlayerSetTriggerEventInMainThread)},
    {"Player_GetTag", Address(&PlayerGetTag)},
    {"Player_SetTag", Address(&PlayerSetTag)},
    {"Player_GetFrameDrop", Address(&PlayerGetFrameDrop)},
    {"Player_SetFrameDrop", Address(&PlayerSetFrameDrop)},
    {"Player_GetFrameWidth", Address(&PlayerGetFrameWidth)},
    {"Player_GetFrameHeight", Address(&PlayerGetFrameHeight)},
    {"Player_GetVideoHookBitsPixel", Address(&PlayerGetVideoHookBitsPixel)},
    {"Player_SetVideoHookBitsPixel", Address(&PlayerSetVideoHookBitsPixel)},
};

}  // namespace

// The comparison is exact, including case, and runs through the table from the top. Null or an
// unknown name gives null, which the caller must test before casting and calling.
void* FindOldFlatMediaExport(const char* Name) {
  if (!Name) return nullptr;
  for (const TExport& E : Exports)
    if (std::strcmp(E.Name, Name) == 0) return E.Address;
  return nullptr;
}
