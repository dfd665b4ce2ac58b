// Codecs: the video and audio codecs the export pages offer, the container formats that hold
// them, and the format manager.
//
// A codec description knows the encoder name it writes into an output record, its display name,
// the choices the quality page lists (sizes "WxH", rates in frames per second, bit rates in kbit/s,
// channel layouts, sample rates in Hz), the limits its setters force, how it recognises itself in
// a record and which record fields it reads and writes. Bit rates held by a codec are in bit/s.
//
// Codecs start with their start values through their own setters, which a constructor cannot
// dispatch to: make them with NewVideoCodec / NewAudioCodec, which run those setters after
// construction.
//
// The name tables and the global FormatManager are built by InitializeCodecs (a start step of
// InitFoundation, between "vx_Codecs: initialization bgn" and "end") and freed by
// FinalizeCodecs. Lookups in the name tables ignore letter case; recognition compares exactly.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/ConversionTypes.h"

// ---- Name tables (parallel sequences) ----
extern QStringList VideoCodecNames;
extern QStringList VideoCodecUserNames;
extern std::vector<float> VideoCodecFactors;
extern QStringList AudioCodecNames;
extern QStringList AudioCodecUserNames;
extern QStringList AudioCodecFileExts;

// Position of Name in Names ignoring case, -1 when absent.
int32_t IndexOfCodecName(const QStringList& Names, const QString& Name);
// The factor of a video encoder (case ignored); false when the encoder has no row.
bool VideoCodecFactor(const QString& Name, float& Factor);

// ---- Video ----

class TVideoCodec {
public:
  TVideoCodec();
  virtual ~TVideoCodec() = default;
  TVideoCodec(const TVideoCodec&) = delete;
  TVideoCodec& operator=(const TVideoCodec&) = delete;

  QString Name = QStringLiteral("mpeg4");

  const QString& FrameSize() const { return FFrameSize; }
  const QString& FrameRate() const { return FFrameRate; }
  int32_t Bitrate() const { return FBitrate; }
  bool IsSmoothFrameRate() const { return FIsSmoothFrameRate; }
  bool Support4K() const { return FSupport4K; }

  virtual void SetFrameSize(const QString& Value);
  virtual void SetFrameRate(const QString& Value);
  virtual void SetBitrate(int32_t Value);
  virtual void SetIsSmoothFrameRate(bool Value) { FIsSmoothFrameRate = Value; }
  virtual bool IsThisCodec(const TOldOutputOptions& OO) const;
  virtual void LoadParams(const TOldOutputOptions& OO);
  virtual void SaveParams(TOldOutputOptions& OO) const;
  virtual bool GetFrameSizeValues(QStringList& Strings) const;
  virtual bool GetFrameRateValues(QStringList& Strings) const;
  virtual bool GetBitrateValues(QStringList& Strings) const;
  virtual QString GetUserName() const;
  virtual bool SupportSmooth() const { return true; }
  virtual void CopyFrom(const TVideoCodec& Codec);

  // IsThisCodec of a record whose only non-empty field is VideoCodec = Codec.
  bool IsThisCodecName(const QString& Codec) const;

  // The start setters (size "320x240", rate "30", 768000 bit/s), then AfterStart.
  void RunStartSetters();

protected:
  virtual void AfterStart() {}

  QString FFrameSize;
  QString FFrameRate;
  int32_t FBitrate = 0;
  bool FIsSmoothFrameRate = false;
  bool FSupport4K = false;
};

template <class T, class... A>
std::unique_ptr<T> NewVideoCodec(A&&... Args) {
  auto codec = std::make_unique<T>(std::forward<A>(Args)...);
  codec->RunStartSetters();
  return codec;
}

class TMPEG4Codec : public TVideoCodec {
public:
  TMPEG4Codec();

protected:
  void AfterStart() override { FFrameSize = QStringLiteral("1920x1080"); }
};

class TH264MobileCodec : public TVideoCodec {
public:
  TH264MobileCodec();
  bool IsThisCodec(const TOldOutputOptions& OO) const override;
  void SaveParams(TOldOutputOptions& OO) const override;
  QString GetUserName() const override { return QStringLiteral("H.264"); }
};

class TH264HighCodec : public TVideoCodec {
public:
  TH264HighCodec();
  static bool IsThisCodecClass(const TOldOutputOptions& OO);
  bool IsThisCodec(const TOldOutputOptions& OO) const override { return IsThisCodecClass(OO); }
  void SaveParams(TOldOutputOptions& OO) const override;
  QString GetUserName() const override { return QStringLiteral("H.264 HQ"); }
};

class TH265HighCodec : public TVideoCodec {
public:
  TH265HighCodec();
  bool IsThisCodec(const TOldOutputOptions& OO) const override;
  void SaveParams(TOldOutputOptions& OO) const override;
  QString GetUserName() const override { return QStringLiteral("HEVC (H.265)"); }
};

// Codecs recognised by their own encoder name or by "mpeg4" with a tag.
class TTaggedMPEG4Codec : public TVideoCodec {
public:
  TTaggedMPEG4Codec(const QString& AName, const QString& ATag, bool A4K);
  bool IsThisCodec(const TOldOutputOptions& OO) const override;

private:
  QString FTag;
};
class TXVIDCodec : public TTaggedMPEG4Codec {
public:
  TXVIDCodec() : TTaggedMPEG4Codec(QStringLiteral("libxvid"), QStringLiteral("XVID"), true) {}
};
class TXVIDH263Codec : public TTaggedMPEG4Codec {
public:
  TXVIDH263Codec() : TTaggedMPEG4Codec(QStringLiteral("xvid"), QStringLiteral("XVID"), false) {}
};
class TDIVXCodec : public TTaggedMPEG4Codec {
public:
  TDIVXCodec() : TTaggedMPEG4Codec(QStringLiteral("divx"), QStringLiteral("DIVX"), false) {}
};

// Codecs that differ only by name (4K support on).
class TNamedVideoCodec : public TVideoCodec {
public:
  TNamedVideoCodec(const QString& AName, const QString& AUserName);
  QString GetUserName() const override;

private:
  QString FUserName;  // empty: from the name table
};
class TWMV7Codec : public TNamedVideoCodec {
public:
  TWMV7Codec() : TNamedVideoCodec(QStringLiteral("wmv1"), QString()) {}
};
class TWMV8Codec : public TNamedVideoCodec {
public:
  TWMV8Codec() : TNamedVideoCodec(QStringLiteral("wmv2"), QString()) {}
};
class TMSMPEG4Codec : public TNamedVideoCodec {
public:
  TMSMPEG4Codec() : TNamedVideoCodec(QStringLiteral("msmpeg4"), QString()) {}
};
class TMJPEGCodec : public TNamedVideoCodec {
public:
  TMJPEGCodec() : TNamedVideoCodec(QStringLiteral("mjpeg"), QString()) {}
};
class TFLVCodec : public TNamedVideoCodec {
public:
  TFLVCodec() : TNamedVideoCodec(QStringLiteral("flv"), QString()) {}
};
class THVP8Codec : public TNamedVideoCodec {
public:
  THVP8Codec() : TNamedVideoCodec(QStringLiteral("libvpx"), QStringLiteral("Google VP8")) {}
};
class THVP9Codec : public TNamedVideoCodec {
public:
  THVP9Codec() : TNamedVideoCodec(QStringLiteral("libvpx-vp9"), QStringLiteral("Google VP9")) {}
};

// H.263 and H.263+: a few sizes and rates; any other value snaps to one of them.
class TH263BaseCodec : public TVideoCodec {
public:
  void SetFrameSize(const QString& Value) override;
  void SetFrameRate(const QString& Value) override;
  bool IsThisCodec(const TOldOutputOptions& OO) const override { return OO.VideoCodec == Name; }
  void SaveParams(TOldOutputOptions& OO) const override;
  bool GetFrameSizeValues(QStringList& Strings) const override;
  bool GetFrameRateValues(QStringList& Strings) const override;
  bool SupportSmooth() const override { return false; }
  QString GetUserName() const override { return FUserName; }
  // The listed size or rate a value snaps to.
  QString SnapSize(const QString& Value) const;
  QString SnapRate(const QString& Value) const;

protected:
  TH263BaseCodec(const QString& AName, const QString& AUserName, bool APlus);

private:
  QString FUserName;
  bool FPlus;
};
class TH263NormalCodec : public TH263BaseCodec {
public:
  TH263NormalCodec() : TH263BaseCodec(QStringLiteral("h263"), QStringLiteral("H.263"), false) {}
};
class TH263PlusCodec : public TH263BaseCodec {
public:
  TH263PlusCodec() : TH263BaseCodec(QStringLiteral("h263p"), QStringLiteral("H.263+"), true) {}
};

// MPEG-1 and MPEG-2 for a television norm (and, for MPEG-2, DVD or not).
class TNormCodec : public TVideoCodec {
public:
  bool IsThisCodec(const TOldOutputOptions& OO) const override;
  void SaveParams(TOldOutputOptions& OO) const override;
  QString GetUserName() const override;
  bool SupportSmooth() const override { return false; }
  bool IsDVD = false;

protected:
  TNormCodec(const QString& AName, const QString& AUserName, TOptionNormType_ ANorm, bool AMpeg2, bool AIsDVD);

private:
  QString FUserName;
  TOptionNormType_ FNorm;
  bool FMpeg2;
};
class TMPEG1PALCodec : public TNormCodec {
public:
  TMPEG1PALCodec() : TNormCodec(QStringLiteral("mpeg1video"), QStringLiteral("MPEG1 PAL"), ntPAL, false, false) {}
};
class TMPEG1NTSCCodec : public TNormCodec {
public:
  TMPEG1NTSCCodec() : TNormCodec(QStringLiteral("mpeg1video"), QStringLiteral("MPEG1 NTSC"), ntNTSC, false, false) {}
};
class TMPEG2PALCodec : public TNormCodec {
public:
  explicit TMPEG2PALCodec(bool AIsDVD)
      : TNormCodec(QStringLiteral("mpeg2video"), QStringLiteral("MPEG2 PAL"), ntPAL, true, AIsDVD) {}
};
class TMPEG2NTSCCodec : public TNormCodec {
public:
  explicit TMPEG2NTSCCodec(bool AIsDVD)
      : TNormCodec(QStringLiteral("mpeg2video"), QStringLiteral("MPEG2 NTSC"), ntNTSC, true, AIsDVD) {}
};

// ---- Audio ----

class TAudioCodec {
public:
  TAudioCodec();
  virtual ~TAudioCodec() = default;
  TAudioCodec(const TAudioCodec&) = delete;
  TAudioCodec& operator=(const TAudioCodec&) = delete;

  QString Name = QStringLiteral("libfaac");

  int32_t ChannelsIndex() const { return FChannelsIndex; }
  int32_t SampleRate() const { return FSampleRate; }
  int32_t Bitrate() const { return FBitrate; }
  // Keeps 0 .. 2.
  void SetChannelsIndex(int32_t Value);
  // Keeps 8000 .. 192000.
  void SetSampleRate(int32_t Value);
  // Keeps the class's range.
  virtual void SetBitrate(int32_t Value);
  virtual bool IsThisCodec(const TOldOutputOptions& OO) const { return OO.AudioCodec == Name; }
  virtual void LoadParams(const TOldOutputOptions& OO);
  virtual void SaveParams(TOldOutputOptions& OO) const;
  virtual bool GetChannelsValues(QStringList& Strings) const;
  virtual bool GetSampleValues(QStringList& Strings) const;
  virtual bool GetBitrateValues(QStringList& Strings) const;
  virtual int32_t GetMinBitrate() const { return 32; }
  virtual int32_t GetMaxBitrate() const { return 320; }
  QString GetUserName() const;
  void CopyFrom(const TAudioCodec& Codec);

  // The start setters: stereo, 44100 Hz, 128000 bit/s.
  void RunStartSetters();

protected:
  // The SetBitrate range in bit/s.
  virtual int32_t MaxBitrateBps() const { return 320000; }

  int32_t FChannelsIndex = 1;
  int32_t FSampleRate = 44100;
  int32_t FBitrate = 128000;
};

template <class T>
std::unique_ptr<T> NewAudioCodec() {
  auto codec = std::make_unique<T>();
  codec->RunStartSetters();
  return codec;
}

class TAACCodec : public TAudioCodec {
public:
  bool GetSampleValues(QStringList& Strings) const override;
};
class TMP3Codec : public TAudioCodec {
public:
  TMP3Codec() { Name = QStringLiteral("libmp3lame"); }
};
class TMP2Codec : public TAudioCodec {
public:
  TMP2Codec() { Name = QStringLiteral("mp2"); }
};
class TAC3Codec : public TAudioCodec {
public:
  TAC3Codec() { Name = QStringLiteral("ac3"); }
  bool GetChannelsValues(QStringList& Strings) const override;
  bool GetSampleValues(QStringList& Strings) const override;
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMaxBitrate() const override { return 640; }

protected:
  int32_t MaxBitrateBps() const override { return 640000; }
};
class TDTSCodec : public TAudioCodec {
public:
  TDTSCodec() { Name = QStringLiteral("dts"); }
  void SaveParams(TOldOutputOptions& OO) const override;
  bool GetChannelsValues(QStringList& Strings) const override;
  bool GetSampleValues(QStringList& Strings) const override;
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMinBitrate() const override { return -1; }
  int32_t GetMaxBitrate() const override { return -1; }
};
class TOGGCodec : public TAudioCodec {
public:
  TOGGCodec() { Name = QStringLiteral("libvorbis"); }
  bool GetChannelsValues(QStringList& Strings) const override;
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMaxBitrate() const override { return 500; }

protected:
  int32_t MaxBitrateBps() const override { return 500000; }
};
class TWMA7Codec : public TAudioCodec {
public:
  TWMA7Codec() { Name = QStringLiteral("wmav1"); }
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMaxBitrate() const override { return 512; }

protected:
  int32_t MaxBitrateBps() const override { return 512000; }
};
class TWMA8Codec : public TWMA7Codec {
public:
  TWMA8Codec() { Name = QStringLiteral("wmav2"); }
};
// Lossless codecs: no bit-rate choice.
class TLosslessAudioCodec : public TAudioCodec {
public:
  bool GetSampleValues(QStringList& Strings) const override;
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMinBitrate() const override { return -1; }
  int32_t GetMaxBitrate() const override { return -1; }
};
class TFLACCodec : public TLosslessAudioCodec {
public:
  TFLACCodec() { Name = QStringLiteral("flac"); }
  void SaveParams(TOldOutputOptions& OO) const override;
};
class TPCMCodec : public TLosslessAudioCodec {
public:
  TPCMCodec() { Name = QStringLiteral("pcm_s16le"); }
  void SaveParams(TOldOutputOptions& OO) const override;
};
class TAMRCodec : public TAudioCodec {
public:
  TAMRCodec() { Name = QStringLiteral("libopencore_amrnb"); }
  void SaveParams(TOldOutputOptions& OO) const override;
  bool GetChannelsValues(QStringList& Strings) const override;
  bool GetSampleValues(QStringList& Strings) const override;
  bool GetBitrateValues(QStringList& Strings) const override;
  int32_t GetMinBitrate() const override { return -1; }
  int32_t GetMaxBitrate() const override { return -1; }
};

// ---- Container formats ----

class TMediaFormat {
public:
  TMediaFormat() = default;
  TMediaFormat(const TMediaFormat&) = delete;
  TMediaFormat& operator=(const TMediaFormat&) = delete;

  QString Ext = QStringLiteral("mp4");  // without the dot

  int32_t IndexVideoCodec() const { return FIndexVideo; }
  int32_t IndexAudioCodec() const { return FIndexAudio; }
  // Ignore the current, a negative or too large value; else the new codec copies the old one's
  // settings through its own setters.
  void SetIndexVideoCodec(int32_t Value);
  void SetIndexAudioCodec(int32_t Value);
  int32_t CountVideoCodecs() const { return static_cast<int32_t>(FVideoCodecs.size()); }
  int32_t CountAudioCodecs() const { return static_cast<int32_t>(FAudioCodecs.size()); }
  TVideoCodec* GetVideoCodec(int32_t Index) const;
  TAudioCodec* GetAudioCodec(int32_t Index) const;
  bool GetVideoCodecs(QStringList& Strings) const;
  bool GetAudioCodecs(QStringList& Strings) const;
  bool IsVideoFormat() const { return !FVideoCodecs.empty(); }
  bool IsAudioFormat() const { return !FAudioCodecs.empty(); }
  // Selects the first codec of each kind that recognises the record (-1 for none) and loads it.
  void LoadParams(const TOldOutputOptions& OO);
  // FileExt := "." + Ext, then the selected codecs' SaveParams.
  void SaveParams(TOldOutputOptions& OO) const;

  void AddVideoCodec(std::unique_ptr<TVideoCodec> Codec) { FVideoCodecs.push_back(std::move(Codec)); }
  void AddAudioCodec(std::unique_ptr<TAudioCodec> Codec) { FAudioCodecs.push_back(std::move(Codec)); }

private:
  int32_t FIndexVideo = -1;
  int32_t FIndexAudio = -1;
  std::vector<std::unique_ptr<TVideoCodec>> FVideoCodecs;
  std::vector<std::unique_ptr<TAudioCodec>> FAudioCodecs;
};

class TFormatManager {
public:
  // Format 0 selected; the 24 formats with their default codecs.
  TFormatManager();
  TFormatManager(const TFormatManager&) = delete;
  TFormatManager& operator=(const TFormatManager&) = delete;

  int32_t IndexFormat() const { return FIndex; }
  void SetIndexFormat(int32_t Value);
  int32_t Count() const { return static_cast<int32_t>(FFormats.size()); }
  TMediaFormat* GetFormat(int32_t Index) const;
  // Selects the format whose Ext equals FileExt exactly (its codecs by recognition) and gives
  // every codec of every format the record's values.
  void LoadParams(const TOldOutputOptions& OO);
  // Display names from the name tables; "unkown" when no codec recognises the record.
  QString GetVideoCodecName(const TOldOutputOptions& OO) const;
  QString GetAudioCodecName(const TOldOutputOptions& OO) const;

private:
  void FillFormats();

  int32_t FIndex = 0;
  std::vector<std::unique_ptr<TMediaFormat>> FFormats;
};

// The global manager (null outside InitializeCodecs .. FinalizeCodecs).
extern TFormatManager* FormatManager;

// The extension, with its dot, of an audio encoder ("" when unknown).
QString GetAudioCodecFileExt(const QString& AudioCodec);

void InitializeCodecs();
void FinalizeCodecs();
