/*
 * Describes the output formats with their video and audio codecs, and moves settings between codec
 * objects and a TOldOutputOptions record. InitializeCodecs fills the global name tables and
 * creates FormatManager, which builds a TMediaFormat with its own codec objects from each row of
 * FormatRows. On loading, the manager passes the record to formats and codecs, and IsThisCodec
 * decides which codec is chosen; on saving, a format's chosen codecs write the record. A change of
 * format or codec carries the old settings over through CopyFrom. User names come from the global
 * tables, so InitializeCodecs has to run before they are asked for.
 */
#include "engine/export/Codecs.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"

// The three video lists are parallel: one index means the same codec in each. The three audio
// lists below follow the same rule, so a row has to be added to all lists of its group.
QStringList VideoCodecNames;
QStringList VideoCodecUserNames;
std::vector<float> VideoCodecFactors;
QStringList AudioCodecNames;
QStringList AudioCodecUserNames;
QStringList AudioCodecFileExts;
// Owned here: InitializeCodecs creates the manager and FinalizeCodecs deletes it and sets the
// pointer back to null.
TFormatManager* FormatManager = nullptr;

namespace VxCodecs {

// Changes the separator in a local copy of the settings, so the number is written as 29.97 under a
// locale with a decimal comma too, matching the spelling in the rate lists.
QString PointText(double Value) {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = QLatin1Char('.');
  return FloatToStr(Value, settings);
}

void Fill(QStringList& Strings, std::initializer_list<const char*> Items) {
  Strings.clear();
  for (const char* item : Items) Strings << QString::fromLatin1(item);
}

int32_t ClampInt(int32_t Value, int32_t Low, int32_t High) { return std::clamp(Value, Low, High); }

}  // namespace VxCodecs

// Returns the first match, or -1. Case is ignored, so "MPEG4" finds the "mpeg4" row, while the
// IsThisCodec tests compare names exactly.
int32_t IndexOfCodecName(const QStringList& Names, const QString& Name) {
  for (int32_t i = 0; i < Names.size(); ++i)
    if (Names[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Factor is written only on success; after false the caller still has its old value.
bool VideoCodecFactor(const QString& Name, float& Factor) {
  const int32_t i = IndexOfCodecName(VideoCodecNames, Name);
  if (i < 0 || static_cast<size_t>(i) >= VideoCodecFactors.size()) return false;
  Factor = VideoCodecFactors[static_cast<size_t>(i)];
  return true;
}

// ---- TVideoCodec ----

TVideoCodec::TVideoCodec()
    : FFrameSize(QStringLiteral("320x240")), FFrameRate(QStringLiteral("30")), FBitrate(768000) {}

// Sends the start values through the setters, so a codec class with its own rules can adjust them:
// 320x240 becomes 176x144 in a plain H.263 codec. AfterStart comes last, so what it changes is not
// overwritten here.
void TVideoCodec::RunStartSetters() {
  SetFrameSize(QStringLiteral("320x240"));
  SetFrameRate(QStringLiteral("30"));
  SetBitrate(768000);
  AfterStart();
}

// Width and height are limited separately, so the aspect ratio may change: 4000 by 20 is stored as
// 3600 by 32.
void TVideoCodec::SetFrameSize(const QString& Value) {
  TPoint size = ParseSizeText(Value);
  size.X = std::clamp(size.X, 32, 3600);
  size.Y = std::clamp(size.Y, 32, 3600);
  FFrameSize = SizeToText(size);
}

// Text that is not a number gives 25. The rate is stored as text again, and no range is applied to
// it.
void TVideoCodec::SetFrameRate(const QString& Value) {
  FFrameRate = VxCodecs::PointText(StrToFloatDefAnySep(Value, 25));
}

// The limits are in bits per second; a record with bitrate 0 therefore ends up at 200000.
void TVideoCodec::SetBitrate(int32_t Value) { FBitrate = VxCodecs::ClampInt(Value, 200000, 50000000); }

bool TVideoCodec::IsThisCodec(const TOldOutputOptions& OO) const { return OO.VideoCodec == Name; }

// IsThisCodec takes a whole record, so one is made up around the name, with its numbers set to
// zero.
bool TVideoCodec::IsThisCodecName(const QString& Codec) const {
  TOldOutputOptions oo;
  oo.VideoCodec = Codec;
  oo.AudioVolume = 0;
  oo.PacketSize = oo.MuxRate = 0;
  oo.AudioChannels = oo.AudioSampleRate = oo.AudioBitrate = oo.AudioBitRateTolerance = 0;
  oo.GroupPictureSize = oo.VideoBitrate = oo.VideoMaxRate = oo.VideoMinRate = 0;
  oo.VideoBitRateTolerance = oo.VideoBufSize = oo.VideoSyncMethod = 0;
  return IsThisCodec(oo);
}

void TVideoCodec::LoadParams(const TOldOutputOptions& OO) {
  SetFrameSize(OO.FrameSize);
  SetFrameRate(OO.FrameRate);
  SetBitrate(OO.VideoBitrate);
}

// Tag, preset and extra options are cleared so that values left by a previously saved codec do not
// stay in the record. Classes that need one of them set it after calling this method.
void TVideoCodec::SaveParams(TOldOutputOptions& OO) const {
  OO.VideoCodec = Name;
  OO.VideoTag.clear();
  OO.VideoPreset.clear();
  OO.FrameSize = FFrameSize;
  OO.FrameRate = FFrameRate;
  OO.VideoBitrate = FBitrate;
  OO.NormType = ntAuto;
  OO.NormDefault = ntPAL;
  OO.ExtOptions.clear();
  // Replaces only the rate in the record; FFrameRate keeps the chosen value, which is written
  // again once the flag is off.
  if (FIsSmoothFrameRate) OO.FrameRate = QStringLiteral("60");
}

bool TVideoCodec::GetFrameSizeValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"176x144", "320x240", "352x288", "480x320", "640x480", "720x480", "720x576", "800x480",
                           "800x600", "852x480", "1024x600", "1280x720", "1920x1080"});
  // Has to follow Fill, which clears the list first. The entry lands at index 0 and moves the real
  // sizes up by one.
  Strings.prepend(TxtGeneralFromOriginal);
  return true;
}

bool TVideoCodec::GetFrameRateValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"10", "15", "20", "23.97", "24", "25", "29.97", "30", "50", "60"});
  return true;
}

bool TVideoCodec::GetBitrateValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"200", "512", "768", "1024", "1576", "1800", "2048", "3000", "4000", "5000", "7000", "8000"});
  Strings.prepend(TxtGeneralAuto);
  return true;
}

// Falls back to the internal name when the codec has no row in the tables, which is also the case
// while they are empty.
QString TVideoCodec::GetUserName() const {
  const int32_t i = IndexOfCodecName(VideoCodecNames, Name);
  return i >= 0 && i < VideoCodecUserNames.size() ? VideoCodecUserNames[i] : Name;
}

// Uses the setters instead of copying the fields, so the values pass the receiving codec's limits;
// the H.263 classes have setters that snap to their own sizes and rates.
void TVideoCodec::CopyFrom(const TVideoCodec& Codec) {
  SetFrameSize(Codec.FrameSize());
  SetFrameRate(Codec.FrameRate());
  SetBitrate(Codec.Bitrate());
}

// ---- Video classes ----

TMPEG4Codec::TMPEG4Codec() {
  Name = QStringLiteral("mpeg4");
  FSupport4K = true;
}

TH264MobileCodec::TH264MobileCodec() { Name = QStringLiteral("libx264"); }

// Both H.264 classes are named libx264, so the preset tells them apart: mobile.ffpreset belongs
// here and any other preset to TH264HighCodec.
bool TH264MobileCodec::IsThisCodec(const TOldOutputOptions& OO) const {
  return OO.VideoCodec == Name && OO.VideoPreset == QLatin1String("mobile.ffpreset");
}

void TH264MobileCodec::SaveParams(TOldOutputOptions& OO) const {
  TVideoCodec::SaveParams(OO);
  OO.VideoPreset = QStringLiteral("mobile.ffpreset");
}

TH264HighCodec::TH264HighCodec() { Name = QStringLiteral("libx264"); }

bool TH264HighCodec::IsThisCodecClass(const TOldOutputOptions& OO) {
  return OO.VideoCodec == QLatin1String("libx264") && OO.VideoPreset != QLatin1String("mobile.ffpreset");
}

// Does not call the base method, because that clears VideoPreset and this class keeps a preset
// already in the record.
void TH264HighCodec::SaveParams(TOldOutputOptions& OO) const {
  OO.VideoCodec = Name;
  OO.VideoTag.clear();
  OO.FrameSize = FFrameSize;
  OO.FrameRate = FFrameRate;
  OO.VideoBitrate = FBitrate;
  OO.NormType = ntAuto;
  OO.NormDefault = ntPAL;
  OO.ExtOptions.clear();
  // An empty preset gets the default. The mobile one must be replaced too, or the record would be
  // recognised as TH264MobileCodec when it is loaded.
  if (OO.VideoPreset.isEmpty() || OO.VideoPreset == QLatin1String("mobile.ffpreset"))
    OO.VideoPreset = QStringLiteral("libx264-default");
}

TH265HighCodec::TH265HighCodec() {
  Name = QStringLiteral("libx265");
  FSupport4K = true;
}

bool TH265HighCodec::IsThisCodec(const TOldOutputOptions& OO) const {
  return OO.VideoCodec == Name || OO.VideoPreset == QLatin1String("libx265-default");
}

void TH265HighCodec::SaveParams(TOldOutputOptions& OO) const {
  TVideoCodec::SaveParams(OO);
  OO.VideoPreset = QStringLiteral("libx265-default");
}

TTaggedMPEG4Codec::TTaggedMPEG4Codec(const QString& AName, const QString& ATag, bool A4K) : FTag(ATag) {
  Name = AName;
  FSupport4K = A4K;
}

// Accepts the codec's own name, or plain mpeg4 with this codec's tag; the tag alone is not enough.
bool TTaggedMPEG4Codec::IsThisCodec(const TOldOutputOptions& OO) const {
  return OO.VideoCodec == Name || (OO.VideoCodec == QLatin1String("mpeg4") && OO.VideoTag == FTag);
}

TNamedVideoCodec::TNamedVideoCodec(const QString& AName, const QString& AUserName) : FUserName(AUserName) {
  Name = AName;
  FSupport4K = true;
}

// A name given to the constructor wins; an empty one leaves the lookup to the global tables.
QString TNamedVideoCodec::GetUserName() const {
  return FUserName.isEmpty() ? TVideoCodec::GetUserName() : FUserName;
}

TH263BaseCodec::TH263BaseCodec(const QString& AName, const QString& AUserName, bool APlus)
    : FUserName(AUserName), FPlus(APlus) {
  Name = AName;
}

// Keeps a size from the codec's own list and otherwise goes by width alone. For 320x240 the plain
// codec gives 176x144, while with FPlus the width is above 220 and gives 352x288; a width of 150
// gives 128x96 in both. The list has no "from original" entry, so a match is a real size.
QString TH263BaseCodec::SnapSize(const QString& Value) const {
  QStringList sizes;
  GetFrameSizeValues(sizes);
  if (sizes.contains(Value)) return Value;
  const int32_t width = ParseSizeText(Value).X;
  if (width < 151) return QStringLiteral("128x96");
  if (!FPlus || width <= 220) return QStringLiteral("176x144");
  return QStringLiteral("352x288");
}

// Works like SnapSize. A rate of 25 gives 15 in the plain codec and 23.97 with FPlus; 13 gives 12
// in both. Text that is not a number counts as 15.
QString TH263BaseCodec::SnapRate(const QString& Value) const {
  QStringList rates;
  GetFrameRateValues(rates);
  if (rates.contains(Value)) return Value;
  // Rounded before the comparison, so 13.6 counts as 14 and gives 15, not 12.
  const int64_t rate = Round(StrToFloatDefAnySep(Value, 15));
  if (rate < 14) return QStringLiteral("12");
  if (!FPlus || rate <= 20) return QStringLiteral("15");
  return QStringLiteral("23.97");
}

void TH263BaseCodec::SetFrameSize(const QString& Value) {
  TVideoCodec::SetFrameSize(Value);
  // Replaces the clamped size the base method has just stored, and snaps the original text, not
  // the clamped one.
  FFrameSize = SnapSize(Value);
}

void TH263BaseCodec::SetFrameRate(const QString& Value) {
  TVideoCodec::SetFrameRate(Value);
  FFrameRate = SnapRate(Value);
}

// Snaps once more after the base method, because that may have written a smooth rate of 60, which
// is in neither rate list: it becomes 23.97 with FPlus and 15 without.
void TH263BaseCodec::SaveParams(TOldOutputOptions& OO) const {
  TVideoCodec::SaveParams(OO);
  OO.FrameSize = SnapSize(OO.FrameSize);
  OO.FrameRate = SnapRate(OO.FrameRate);
}

bool TH263BaseCodec::GetFrameSizeValues(QStringList& Strings) const {
  if (FPlus)
    VxCodecs::Fill(Strings, {"128x96", "176x144", "352x288"});
  else
    VxCodecs::Fill(Strings, {"128x96", "176x144"});
  return true;
}

bool TH263BaseCodec::GetFrameRateValues(QStringList& Strings) const {
  if (FPlus)
    VxCodecs::Fill(Strings, {"12", "15", "23.97"});
  else
    VxCodecs::Fill(Strings, {"12", "15"});
  return true;
}

TNormCodec::TNormCodec(const QString& AName, const QString& AUserName, TOptionNormType_ ANorm, bool AMpeg2,
                       bool AIsDVD)
    : IsDVD(AIsDVD), FUserName(AUserName), FNorm(ANorm), FMpeg2(AMpeg2) {
  Name = AName;
}

bool TNormCodec::IsThisCodec(const TOldOutputOptions& OO) const {
  if (OO.VideoCodec != Name || OO.NormType != FNorm) return false;
  // The DVD and the ordinary MPEG-2 codec share name and norm, so the target type decides: ttDVD
  // matches only an IsDVD codec, any other target only the ordinary one. Without FMpeg2 the target
  // is not looked at.
  return !FMpeg2 || (OO.TargetType == ttDVD) == IsDVD;
}

void TNormCodec::SaveParams(TOldOutputOptions& OO) const {
  TVideoCodec::SaveParams(OO);
  // Must come after the base call, which sets the norm to ntAuto; IsThisCodec would then not find
  // this codec again by its norm.
  OO.NormType = FNorm;
  OO.NormDefault = FNorm;
  // Without FMpeg2 the record keeps the target type it had.
  if (FMpeg2) OO.TargetType = IsDVD ? ttDVD : ttIgnore;
}

QString TNormCodec::GetUserName() const {
  // Puts the word after the first five characters: "MPEG2 PAL" would become "MPEG2 DVD PAL". A
  // name of another shape would be split in the wrong place.
  if (FMpeg2 && IsDVD) return FUserName.left(5) + QStringLiteral(" DVD") + FUserName.mid(5);
  return FUserName;
}

// ---- TAudioCodec ----

TAudioCodec::TAudioCodec() = default;

void TAudioCodec::RunStartSetters() {
  SetChannelsIndex(1);
  SetSampleRate(44100);
  SetBitrate(128000);
}

// The limit also protects SaveParams, which uses the index to read a table of three entries.
void TAudioCodec::SetChannelsIndex(int32_t Value) { FChannelsIndex = VxCodecs::ClampInt(Value, 0, 2); }
void TAudioCodec::SetSampleRate(int32_t Value) { FSampleRate = VxCodecs::ClampInt(Value, 8000, 192000); }
// std::clamp needs a lower limit that is not above the upper one, so MaxBitrateBps must return at
// least 32000.
void TAudioCodec::SetBitrate(int32_t Value) { FBitrate = VxCodecs::ClampInt(Value, 32000, MaxBitrateBps()); }

void TAudioCodec::LoadParams(const TOldOutputOptions& OO) {
  // The reverse of the table in SaveParams: 1, 2 and 6 channels give index 0, 1 and 2. Another
  // count, such as 4, leaves the index as it was.
  if (OO.AudioChannels == 1) FChannelsIndex = 0;
  else if (OO.AudioChannels == 2) FChannelsIndex = 1;
  else if (OO.AudioChannels == 6) FChannelsIndex = 2;
  SetSampleRate(OO.AudioSampleRate);
  SetBitrate(OO.AudioBitrate);
}

void TAudioCodec::SaveParams(TOldOutputOptions& OO) const {
  static const int32_t channels[] = {1, 2, 6};
  OO.AudioCodec = Name;
  OO.AudioChannels = channels[FChannelsIndex];
  OO.AudioSampleRate = FSampleRate;
  OO.AudioBitrate = FBitrate;
}

bool TAudioCodec::GetChannelsValues(QStringList& Strings) const {
  Strings = QStringList{TxtMediaMono, TxtMediaStereo};
  return true;
}

bool TAudioCodec::GetSampleValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"8000", "11025", "22050", "32000", "44100", "48000"});
  return true;
}

bool TAudioCodec::GetBitrateValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"32", "56", "64", "96", "128", "160", "192", "224", "256", "320"});
  return true;
}

QString TAudioCodec::GetUserName() const {
  const int32_t i = IndexOfCodecName(AudioCodecNames, Name);
  return i >= 0 && i < AudioCodecUserNames.size() ? AudioCodecUserNames[i] : Name;
}

// The bitrate is limited again by this codec's own MaxBitrateBps, so a high value from the other
// codec may come out lower.
void TAudioCodec::CopyFrom(const TAudioCodec& Codec) {
  SetChannelsIndex(Codec.ChannelsIndex());
  SetSampleRate(Codec.SampleRate());
  SetBitrate(Codec.Bitrate());
}

// ---- Audio classes ----

namespace VxCodecs {

// The third entry has index 2, which TAudioCodec::SaveParams turns into 6 channels.
bool With51(QStringList& Strings) {
  Strings = QStringList{TxtMediaMono, TxtMediaStereo, TxtMediaSound51};
  return true;
}
// Returning false with an empty list tells the caller that there is nothing to choose.
bool NoChoice(QStringList& Strings) {
  Strings.clear();
  return false;
}
bool DvdSampleRates(QStringList& Strings) {
  Fill(Strings, {"32000", "44100", "48000"});
  return true;
}

}  // namespace VxCodecs

bool TAACCodec::GetSampleValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"8000", "11025", "22050", "32000", "44100", "48000", "96000"});
  return true;
}

bool TAC3Codec::GetChannelsValues(QStringList& Strings) const { return VxCodecs::With51(Strings); }
bool TAC3Codec::GetSampleValues(QStringList& Strings) const { return VxCodecs::DvdSampleRates(Strings); }
bool TAC3Codec::GetBitrateValues(QStringList& Strings) const {
  // The base list has to come first, since Fill clears Strings and would drop entries added before
  // it.
  TAudioCodec::GetBitrateValues(Strings);
  Strings << QStringLiteral("448") << QStringLiteral("640");
  return true;
}

void TDTSCodec::SaveParams(TOldOutputOptions& OO) const {
  TAudioCodec::SaveParams(OO);
  // Overwrites the bitrate from the base method with a fixed one; FBitrate itself stays, so
  // CopyFrom can still pass it to another codec.
  OO.AudioBitrate = 1000000;
}
bool TDTSCodec::GetChannelsValues(QStringList& Strings) const { return VxCodecs::With51(Strings); }
bool TDTSCodec::GetSampleValues(QStringList& Strings) const { return VxCodecs::DvdSampleRates(Strings); }
bool TDTSCodec::GetBitrateValues(QStringList& Strings) const { return VxCodecs::NoChoice(Strings); }

bool TOGGCodec::GetChannelsValues(QStringList& Strings) const { return VxCodecs::With51(Strings); }
bool TOGGCodec::GetBitrateValues(QStringList& Strings) const {
  TAudioCodec::GetBitrateValues(Strings);
  Strings << QStringLiteral("500");
  return true;
}

bool TWMA7Codec::GetBitrateValues(QStringList& Strings) const {
  TAudioCodec::GetBitrateValues(Strings);
  Strings << QStringLiteral("512");
  return true;
}

bool TLosslessAudioCodec::GetSampleValues(QStringList& Strings) const {
  VxCodecs::Fill(Strings, {"8000", "11025", "22050", "32000", "44100", "48000", "96000", "192000"});
  return true;
}
bool TLosslessAudioCodec::GetBitrateValues(QStringList& Strings) const { return VxCodecs::NoChoice(Strings); }

void TFLACCodec::SaveParams(TOldOutputOptions& OO) const {
  TAudioCodec::SaveParams(OO);
  OO.AudioBitrate = 1000000;
}

void TPCMCodec::SaveParams(TOldOutputOptions& OO) const {
  TAudioCodec::SaveParams(OO);
  // Computed from the record, so the base call has to fill in channels and rate first. Stereo at
  // 44100 gives 2 * 16 * 44100 = 1411200 bits per second.
  OO.AudioBitrate = OO.AudioChannels * 16 * OO.AudioSampleRate;
}

// Writes fixed values and ignores the channels, sample rate and bitrate held by the object, which
// is why the three lists below offer no choice.
void TAMRCodec::SaveParams(TOldOutputOptions& OO) const {
  OO.AudioCodec = Name;
  OO.AudioChannels = 1;
  OO.AudioSampleRate = 8000;
  OO.AudioBitrate = 12200;
}
bool TAMRCodec::GetChannelsValues(QStringList& Strings) const { return VxCodecs::NoChoice(Strings); }
bool TAMRCodec::GetSampleValues(QStringList& Strings) const { return VxCodecs::NoChoice(Strings); }
bool TAMRCodec::GetBitrateValues(QStringList& Strings) const { return VxCodecs::NoChoice(Strings); }

// ---- TMediaFormat ----

void TMediaFormat::SetIndexVideoCodec(int32_t Value) {
  // An index out of range is ignored, not clamped. This lets the default of -1 in the audio-only
  // rows pass through without effect.
  if (Value == FIndexVideo || Value < 0 || Value >= CountVideoCodecs()) return;
  // Copies before the index moves on, while FIndexVideo still names the old codec. With no valid
  // old index there is nothing to copy, and the new codec keeps its own values.
  if (TVideoCodec* old = GetVideoCodec(FIndexVideo)) FVideoCodecs[static_cast<size_t>(Value)]->CopyFrom(*old);
  FIndexVideo = Value;
}

void TMediaFormat::SetIndexAudioCodec(int32_t Value) {
  if (Value == FIndexAudio || Value < 0 || Value >= CountAudioCodecs()) return;
  if (TAudioCodec* old = GetAudioCodec(FIndexAudio)) FAudioCodecs[static_cast<size_t>(Value)]->CopyFrom(*old);
  FIndexAudio = Value;
}

// The format still owns the codec, so the pointer must not be deleted or kept longer than the
// format. An index outside the list gives nullptr.
TVideoCodec* TMediaFormat::GetVideoCodec(int32_t Index) const {
  return Index >= 0 && Index < CountVideoCodecs() ? FVideoCodecs[static_cast<size_t>(Index)].get() : nullptr;
}

TAudioCodec* TMediaFormat::GetAudioCodec(int32_t Index) const {
  return Index >= 0 && Index < CountAudioCodecs() ? FAudioCodecs[static_cast<size_t>(Index)].get() : nullptr;
}

// False means that the format has no video codecs, as with mp3 or wav.
bool TMediaFormat::GetVideoCodecs(QStringList& Strings) const {
  Strings.clear();
  for (const auto& codec : FVideoCodecs) Strings << codec->GetUserName();
  return !FVideoCodecs.empty();
}

bool TMediaFormat::GetAudioCodecs(QStringList& Strings) const {
  Strings.clear();
  for (const auto& codec : FAudioCodecs) Strings << codec->GetUserName();
  return !FAudioCodecs.empty();
}

void TMediaFormat::LoadParams(const TOldOutputOptions& OO) {
  // Set directly, not through SetIndexVideoCodec, which would copy settings from the codec chosen
  // before. The first match wins, so the order in the format's row matters; without a match the
  // index stays -1 and no codec is loaded below.
  FIndexVideo = -1;
  for (int32_t i = 0; i < CountVideoCodecs(); ++i)
    if (FVideoCodecs[static_cast<size_t>(i)]->IsThisCodec(OO)) {
      FIndexVideo = i;
      break;
    }
  FIndexAudio = -1;
  for (int32_t i = 0; i < CountAudioCodecs(); ++i)
    if (FAudioCodecs[static_cast<size_t>(i)]->IsThisCodec(OO)) {
      FIndexAudio = i;
      break;
    }
  if (TVideoCodec* video = GetVideoCodec(FIndexVideo)) video->LoadParams(OO);
  if (TAudioCodec* audio = GetAudioCodec(FIndexAudio)) audio->LoadParams(OO);
}

void TMediaFormat::SaveParams(TOldOutputOptions& OO) const {
  OO.FileExt = QLatin1Char('.') + Ext;
  // With no codec chosen, the record keeps whatever it held for that stream.
  if (TVideoCodec* video = GetVideoCodec(FIndexVideo)) video->SaveParams(OO);
  if (TAudioCodec* audio = GetAudioCodec(FIndexAudio)) audio->SaveParams(OO);
}

// ---- TFormatManager ----

TFormatManager::TFormatManager() { FillFormats(); }

namespace VxCodecs {

using TVideoMaker = std::unique_ptr<TVideoCodec> (*)();
using TAudioMaker = std::unique_ptr<TAudioCodec> (*)();

// V, VD and A turn codec creation into plain functions without arguments, so a table row can store
// pointers to them and FillFormats can make new objects for each format.
template <class T>
std::unique_ptr<TVideoCodec> V() {
  return NewVideoCodec<T>();
}
// The DVD flag is a template argument because the maker's function type has no parameter to pass
// it in.
template <class T, bool DVD>
std::unique_ptr<TVideoCodec> VD() {
  return NewVideoCodec<T>(DVD);
}
template <class T>
std::unique_ptr<TAudioCodec> A() {
  return NewAudioCodec<T>();
}

// The defaults are zero-based positions in the lists beside them: 3 in the mkv row selects
// TH264HighCodec. Reordering a list means checking its default as well. Audio-only rows have an
// empty video list and -1.
struct TFormatRow {
  const char* Ext;
  std::vector<TVideoMaker> Video;
  int32_t DefaultVideo;
  std::vector<TAudioMaker> Audio;
  int32_t DefaultAudio;
};

const std::vector<TFormatRow>& FormatRows() {
  // Built once, on the first call, and shared afterwards; it holds makers, not codec objects.
  static const std::vector<TFormatRow> rows = {
      {"mp4", {V<TMPEG4Codec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TXVIDCodec>, V<TH265HighCodec>}, 1,
       {A<TAACCodec>, A<TMP3Codec>, A<TDTSCodec>}, 0},
      {"m4v", {V<TMPEG4Codec>, V<TH264MobileCodec>, V<TH264HighCodec>}, 1, {A<TAACCodec>, A<TAC3Codec>}, 0},
      {"avi",
       {V<TXVIDCodec>, V<TDIVXCodec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TWMV8Codec>, V<TWMV7Codec>,
        V<TXVIDH263Codec>, V<TMPEG4Codec>, V<TMSMPEG4Codec>, V<TMJPEGCodec>, V<TH263NormalCodec>, V<TH263PlusCodec>},
       0,
       {A<TMP3Codec>, A<TAC3Codec>, A<TWMA7Codec>, A<TWMA8Codec>, A<TPCMCodec>},
       0},
      {"mkv", {V<TMPEG4Codec>, V<TXVIDCodec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TH265HighCodec>}, 3,
       {A<TAACCodec>, A<TAC3Codec>, A<TMP3Codec>, A<TDTSCodec>}, 0},
      {"webm", {V<THVP8Codec>, V<THVP9Codec>}, 0, {A<TOGGCodec>}, 0},
      {"flv", {V<TFLVCodec>, V<TH264MobileCodec>}, 0, {A<TMP3Codec>}, 0},
      {"f4v", {V<TH264MobileCodec>}, 0, {A<TMP3Codec>}, 0},
      {"swf", {V<TFLVCodec>}, 0, {A<TMP3Codec>}, 0},
      {"mpg",
       {VD<TMPEG2PALCodec, false>, VD<TMPEG2NTSCCodec, false>, VD<TMPEG2PALCodec, true>, VD<TMPEG2NTSCCodec, true>,
        V<TMPEG1PALCodec>, V<TMPEG1NTSCCodec>},
       0,
       {A<TMP2Codec>, A<TMP3Codec>, A<TAC3Codec>},
       0},
      {"vob", {VD<TMPEG2PALCodec, true>, VD<TMPEG2NTSCCodec, true>}, 0, {A<TMP2Codec>, A<TAC3Codec>, A<TDTSCodec>}, 0},
      {"asf", {V<TMSMPEG4Codec>, V<TWMV7Codec>, V<TWMV8Codec>}, 0, {A<TWMA7Codec>, A<TWMA8Codec>}, 1},
      {"wmv", {V<TWMV7Codec>, V<TWMV8Codec>}, 1, {A<TWMA7Codec>, A<TWMA8Codec>}, 1},
      {"3gp", {V<TH263NormalCodec>, V<TMPEG4Codec>, V<TH264MobileCodec>}, 0, {A<TAMRCodec>, A<TAACCodec>}, 0},
      {"3g2", {V<TH264MobileCodec>, V<TH263NormalCodec>}, 0, {A<TAMRCodec>, A<TAACCodec>}, 0},
      {"mov", {V<TMPEG4Codec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TMJPEGCodec>, V<TXVIDH263Codec>}, 1,
       {A<TAACCodec>, A<TDTSCodec>}, 0},
      {"ts", {VD<TMPEG2PALCodec, false>, VD<TMPEG2NTSCCodec, false>, V<TH264MobileCodec>, V<TH264HighCodec>}, 2,
       {A<TAC3Codec>}, 0},
      {"aac", {}, -1, {A<TAACCodec>}, 0},
      {"m4a", {}, -1, {A<TAACCodec>}, 0},
      {"ac3", {}, -1, {A<TAC3Codec>}, 0},
      {"flac", {}, -1, {A<TFLACCodec>}, 0},
      {"mp3", {}, -1, {A<TMP3Codec>}, 0},
      {"ogg", {}, -1, {A<TOGGCodec>}, 0},
      {"wav", {}, -1, {A<TPCMCodec>}, 0},
      {"wma", {}, -1, {A<TWMA7Codec>, A<TWMA8Codec>}, 1},
  };
  return rows;
}

}  // namespace VxCodecs

void TFormatManager::FillFormats() {
  for (const VxCodecs::TFormatRow& row : VxCodecs::FormatRows()) {
    auto format = std::make_unique<TMediaFormat>();
    format->Ext = QString::fromLatin1(row.Ext);
    for (VxCodecs::TVideoMaker make : row.Video) format->AddVideoCodec(make());
    for (VxCodecs::TAudioMaker make : row.Audio) format->AddAudioCodec(make());
    // Selected only after the codecs are added, because the setters reject an index that is not
    // below the current count.
    format->SetIndexVideoCodec(row.DefaultVideo);
    format->SetIndexAudioCodec(row.DefaultAudio);
    FFormats.push_back(std::move(format));
  }
}

TMediaFormat* TFormatManager::GetFormat(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FFormats[static_cast<size_t>(Index)].get() : nullptr;
}

// The settings of the codecs chosen in the current format are carried over to those chosen in the
// next one. Video and audio are handled separately, so going from mp4 to mp3 copies the audio
// settings only.
void TFormatManager::SetIndexFormat(int32_t Value) {
  if (Value == FIndex || Value < 0 || Value >= Count()) return;
  TMediaFormat* next = GetFormat(Value);
  if (TMediaFormat* current = GetFormat(FIndex)) {
    TVideoCodec* nv = next->GetVideoCodec(next->IndexVideoCodec());
    TVideoCodec* cv = current->GetVideoCodec(current->IndexVideoCodec());
    if (nv && cv) nv->CopyFrom(*cv);
    TAudioCodec* na = next->GetAudioCodec(next->IndexAudioCodec());
    TAudioCodec* ca = current->GetAudioCodec(current->IndexAudioCodec());
    if (na && ca) na->CopyFrom(*ca);
  }
  // Changed last, since the copying above still needs the old index.
  FIndex = Value;
}

void TFormatManager::LoadParams(const TOldOutputOptions& OO) {
  for (int32_t i = 0; i < Count(); ++i) {
    TMediaFormat* format = FFormats[static_cast<size_t>(i)].get();
    if (format->Ext == OO.FileExt) {
      format->LoadParams(OO);
      SetIndexFormat(i);
    }
    // Loads the record into the format's other codecs too, so they show the same values when
    // chosen later. It has to come after SetIndexFormat, which may just have copied the previous
    // format's settings over the loaded ones.
    for (int32_t v = 0; v < format->CountVideoCodecs(); ++v) format->GetVideoCodec(v)->LoadParams(OO);
    for (int32_t a = 0; a < format->CountAudioCodecs(); ++a) format->GetAudioCodec(a)->LoadParams(OO);
  }
}

QString TFormatManager::GetVideoCodecName(const TOldOutputOptions& OO) const {
  QString result = QStringLiteral("unkown");
  for (const auto& format : FFormats)
    for (int32_t v = 0; v < format->CountVideoCodecs(); ++v) {
      const TVideoCodec* codec = format->GetVideoCodec(v);
      if (!codec->IsThisCodec(OO)) continue;
      const int32_t row = IndexOfCodecName(VideoCodecNames, codec->Name);
      if (row >= 0 && row < VideoCodecUserNames.size()) result = VideoCodecUserNames[row];
      // Leaves only the loop over one format's codecs. A later format with a match sets the result
      // again, so the last one whose codec is in the name table decides.
      break;
    }
  return result;
}

QString TFormatManager::GetAudioCodecName(const TOldOutputOptions& OO) const {
  QString result = QStringLiteral("unkown");
  for (const auto& format : FFormats)
    for (int32_t a = 0; a < format->CountAudioCodecs(); ++a) {
      const TAudioCodec* codec = format->GetAudioCodec(a);
      if (!codec->IsThisCodec(OO)) continue;
      // The codec's own name is looked up, not the record's. If it is not in the table, the result
      // found so far stays.
      const int32_t row = IndexOfCodecName(AudioCodecNames, codec->Name);
      if (row >= 0 && row < AudioCodecUserNames.size()) result = AudioCodecUserNames[row];
      break;
    }
  return result;
}

// Gives an empty string for a codec that is not in the table. The extension includes its dot, for
// example ".ogg" for libvorbis.
QString GetAudioCodecFileExt(const QString& AudioCodec) {
  const int32_t i = IndexOfCodecName(AudioCodecNames, AudioCodec);
  return i >= 0 && i < AudioCodecFileExts.size() ? AudioCodecFileExts[i] : QString();
}

// AppLog is used at once, so it has to exist before this call.
void InitializeCodecs() {
  AppLog->LogI(QStringLiteral("vx_Codecs: initialization bgn"));
  struct TVideoRow {
    const char* Name;
    const char* UserName;
    float Factor;
  };
  static const TVideoRow videoRows[] = {
      {"libx265", "HEVC", 1.85f},     {"libvpx", "Google VP8", 1.4f}, {"libvpx-vp9", "Google VP9", 1.55f},
      {"mpeg4", "MPEG4", 0.8f},       {"libx264", "H.264", 0.89f},    {"h263", "H.263", 0.8f},
      {"h263p", "H.263+", 0.8f},      {"libxvid", "XviD", 0.78f},     {"divx", "DivX", 0.7f},
      {"mjpeg", "MJPEG", 1.0f},       {"mpeg1video", "MPEG1", 1.0f},  {"mpeg2video", "MPEG2", 1.1f},
      {"wmv2", "WMV8", 0.9f},         {"wmv1", "WMV7", 0.8f},         {"flv", "FLV", 1.0f},
      {"dvvideo", "DV", 1.0f},        {"msmpeg4", "MS MPEG4", 0.8f},  {"xvid", "XviD (H.263)", 1.0f},
  };
  static const char* const audioRows[][3] = {
      {"libfaac", "AAC", ".mp4"}, {"libmp3lame", "MP3", ".mp3"}, {"libopencore_amrnb", "AMR", ".amr"},
      {"mp2", "MP2", ".mp2"},     {"ac3", "AC3", ".ac3"},        {"libvorbis", "OGG", ".ogg"},
      {"wmav1", "WMAV1", ".wma"}, {"wmav2", "WMAV2", ".wma"},    {"flac", "FLAC", ".flac"},
      {"pcm_s16le", "PCM", ".wav"}, {"dts", "DTS", ".dts"},
  };
  // Cleared first, so a second call rebuilds the tables instead of adding the rows twice.
  VideoCodecNames.clear();
  VideoCodecUserNames.clear();
  VideoCodecFactors.clear();
  for (const TVideoRow& row : videoRows) {
    VideoCodecNames << QString::fromLatin1(row.Name);
    VideoCodecUserNames << QString::fromLatin1(row.UserName);
    VideoCodecFactors.push_back(row.Factor);
  }
  AudioCodecNames.clear();
  AudioCodecUserNames.clear();
  AudioCodecFileExts.clear();
  for (const auto& row : audioRows) {
    AudioCodecNames << QString::fromLatin1(row[0]);
    AudioCodecUserNames << QString::fromLatin1(row[1]);
    AudioCodecFileExts << QString::fromLatin1(row[2]);
  }
  // An existing manager is kept with its current choices and settings.
  if (!FormatManager) FormatManager = new TFormatManager;
  AppLog->LogI(QStringLiteral("vx_Codecs: initialization end"));
}

// Pointers to formats or codecs taken from the manager are no longer valid after this. A repeated
// call does no harm, since deleting a null pointer has no effect, and InitializeCodecs can then
// start anew.
void FinalizeCodecs() {
  VideoCodecNames.clear();
  VideoCodecUserNames.clear();
  VideoCodecFactors.clear();
  AudioCodecNames.clear();
  AudioCodecUserNames.clear();
  AudioCodecFileExts.clear();
  delete FormatManager;
  FormatManager = nullptr;
}
