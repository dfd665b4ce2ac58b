// The tools' sound tests: a render form whose audio stages are the real ones and whose video stage
// keeps the sound it is given, sources and music made at test time.
#pragma once

#include <QFileInfo>
#include <QString>
#include <vector>

#include "support/RenderAudioTestSupport.h"
#include "RenderTestSupport.h"
#include "support/MediaFixtures.h"

// The form's own audio stages; its video stage decodes the sound it was given (the job's files go
// when it ends) and ends the job.
class TToolAudioForm : public TStageRenderForm {
public:
  using TStageRenderForm::TStageRenderForm;
  void JoinAudioFile() override {
    Stages << QStringLiteral("JoinAudioFile");
    if (OnJoin) OnJoin();
    TfrmMain::JoinAudioFile();
  }
  void StartAddPrjAudioCreate() override {
    Stages << QStringLiteral("StartAddPrjAudioCreate");
    TfrmMain::StartAddPrjAudioCreate();
  }
  void StartAudioCreate() override {
    Stages << QStringLiteral("StartAudioCreate");
    TfrmMain::StartAudioCreate();
  }
  void StartAudioCreateOriginal() override {
    Stages << QStringLiteral("StartAudioCreateOriginal");
    TfrmMain::StartAudioCreateOriginal();
  }
  void StartAudioVCCreate() override {
    Stages << QStringLiteral("StartAudioVCCreate");
    TfrmMain::StartAudioVCCreate();
  }
  void StartMainMixAudio() override {
    Stages << QStringLiteral("StartMainMixAudio");
    TfrmMain::StartMainMixAudio();
  }
  int32_t WIAReadWaveData(TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info) override {
    return TfrmMain::WIAReadWaveData(Sender, Buffer, Info);
  }
  void StartVideoCreate() override { Given(); }
  void StartVideoCreateChromakey() override { Given(); }

  void Given() {
    Stages << QStringLiteral("video");
    Sound = FAudioStageFile;
    Samples = RenderDecodeAll(Sound, 48000, Channels);
    for (const auto& V : VideoList) Prepared.push_back(RenderDecodeAll(V->Audio.EndFile, 48000, Channels));
    PostHandOver(&TfrmMain::TimerFreeTimer, false);
  }
  // The seconds of sound the video stage was given.
  double Seconds() const { return double(Samples.size()) / Channels / 48000; }
  double Level(double At, double Frequency, int Channel = 0, double Length = 0.1) const {
    return RenderToneLevel(Samples, Channels, Channel, At, Length, Frequency);
  }

  int Channels = 2;
  QString Sound;
  std::vector<int16_t> Samples;
  // Each source's prepared sound, as the video stage began.
  std::vector<std::vector<int16_t>> Prepared;
  std::function<void()> OnJoin;
};

// A clip of Seconds: a small black picture at 5 frames a second and the sound Expr (an aevalsrc
// expression of t, the same on both channels; empty: no sound) at 48 kHz, in QuickTime (PCM sound,
// stream lengths stated).
inline QString ToolAudioClip(const QString& Name, const QString& Expr, double Seconds) {
  QStringList Args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=black:s=32x24:r=5:d=%1").arg(Seconds)};
  if (!Expr.isEmpty())
    Args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("aevalsrc='%1|%1':s=48000:d=%2").arg(Expr).arg(Seconds);
  Args << QStringLiteral("-c:v") << QStringLiteral("mpeg4");
  if (!Expr.isEmpty()) Args << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << QStringLiteral("-shortest");
  return MakeMediaFile(Name, Args);
}

// A tone of Frequency (amplitude 0.5) as an aevalsrc expression; Until: Frequency up to that second,
// Then after it.
inline QString ToolTone(int Frequency) { return QStringLiteral("0.5*sin(2*PI*%1*t)").arg(Frequency); }
inline QString ToolTones(int Frequency, double Until, int Then) {
  return QStringLiteral("0.5*sin(2*PI*if(lt(t,%2),%1,%3)*t)").arg(Frequency).arg(Until).arg(Then);
}

// Appends a source of File: its piece [Start, Start + Length) µs at speed 1, no transition.
inline TVideo& AddToolSource(TfrmMain& F, const QString& File, int64_t Start, int64_t Length,
                             TRenderAudioMode Mode = TRenderAudioMode::tmMixing) {
  F.VideoList.push_back(std::make_unique<TVideo>(&F));
  TVideo& V = *F.VideoList.back();
  V.FileName = File;
  V.TimeStart = V.OrigTimeStart = Start;
  V.TimeLength = V.OrigTimeLength = Length;
  V.Transition.Duration = 0;
  V.Audio.Mode = Mode;
  V.SetTag(static_cast<int32_t>(F.VideoList.size()) - 1);
  return V;
}

inline void AddToolMusic(TVideo& V, const QString& File, int64_t Start, int64_t Length) {
  V.Audio.AudioFiles.push_back(TRenderAudioFile{File, QString(), Start, Length});
}

// The job's sound options: Channels at 48 kHz; more than 2 channels in AC-3.
inline void ToolAudioOptions(TfrmMain& F, int32_t Channels = 2) {
  InitOldOutputOptions(F.ConvertOO);
  F.ConvertOO.AudioChannels = Channels;
  F.ConvertOO.AudioSampleRate = 48000;
  F.ConvertOO.AudioCodec = Channels > 2 ? QStringLiteral("ac3") : QStringLiteral("libmp3lame");
  F.ConvertOO.AudioBitrate = Channels > 2 ? 448000 : 192000;
  F.ConvertOO.VideoCodec = QStringLiteral("mpeg4");
}

// Begins a job of F in Mode, the open tool mixing its music at Volume when Mix.
inline bool BeginToolJob(TfrmMain& F, TRenderMode Mode, bool Mix = false, int32_t Volume = 128) {
  SetWizardActive(Mode == TRenderMode::rmWizard);
  SetChromakeyOpen(Mode == TRenderMode::rmChromakey);
  SetWizardMixMusic(Mix, Volume);
  SetChromakeyMixMusic(Mix, Volume);
  const bool Begun = F.BeginJob();
  SetWizardActive(false);
  SetChromakeyOpen(false);
  SetWizardMixMusic(false, 128);
  SetChromakeyMixMusic(false, 128);
  return Begun;
}

// Waits until the video stage got its sound or the job ended.
inline bool WaitForToolSound(const TToolAudioForm& F) {
  return WaitFor([&] { return F.Stages.contains(QStringLiteral("video")) || F.Verdict() != TRenderVerdict::rvRunning; },
                 120);
}
