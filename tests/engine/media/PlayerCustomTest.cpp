// The player abstraction: what its shared fields answer without a back-end.
#include <gtest/gtest.h>

#include "engine/media/OldBackend.h"

namespace {

// A player with no back-end, as the still-picture player is: it stores what the abstraction
// stores, counts the calls that would reach a back-end, and has no decoder view.
class TPlayerDouble : public TPlayerCustom {
public:
  // Raised by Call alone, for getters and setters alike. An override that skips Call stays out of
  // the count, which is how a test tells a field access from a back-end call.
  int BackEndCalls = 0;

  // The handler is moved into the field inherited from the abstraction, and the counter stays as
  // it is.
  void SetOnVideoHook(TVideoHookEvent H) override { StoreEvent(FVideoHookEvent, std::move(H)); }
  void SetOnAudioHook(TAudioHookEvent H) override { StoreEvent(FAudioHookEvent, std::move(H)); }
  void SetOnFileOpen(TFileOpenEvent H) override { StoreEvent(FFileOpenEvent, std::move(H)); }
  void SetOnOpenFailed(TNotifyEvent H) override { StoreEvent(FOpenFailedEvent, std::move(H)); }
  // A getter built on Call answers the same constant each time; a value given to the matching
  // setter is not remembered.
  TVideoDriver GetVideoDriver() override { return Call(tsDefault); }
  // The 0 is a dummy argument whose result is dropped; the call is made for the count.
  void SetVideoDriver(TVideoDriver) override { Call(0); }
  void SetOnState(TPlayStateEvent H) override { StoreEvent(FStateEvent, std::move(H)); }
  TAudioVolume GetAudioVolume() override { return Call(128); }
  void SetAudioVolume(TAudioVolume) override { Call(0); }
  bool GetMute() override { return Call(false); }
  void SetMute(bool) override { Call(0); }
  bool GetDisableDisplay() override { return Call(false); }
  void SetDisableDisplay(bool) override { Call(0); }
  bool GetDisableVideo() override { return Call(false); }
  void SetDisableVideo(bool) override { Call(0); }
  bool GetDisableAudio() override { return Call(false); }
  void SetDisableAudio(bool) override { Call(0); }
  bool GetDisableSubtitle() override { return Call(false); }
  void SetDisableSubtitle(bool) override { Call(0); }
  bool GetVideoHook() override { return Call(false); }
  void SetVideoHook(bool) override { Call(0); }
  bool GetAudioHook() override { return Call(false); }
  void SetAudioHook(bool) override { Call(0); }
  bool GetDeinterlace() override { return Call(false); }
  void SetDeinterlace(bool) override { Call(0); }
  int32_t GetAudioStreamIndex() override { return Call(-1); }
  void SetAudioStreamIndex(int32_t) override { Call(0); }
  // Filter texts go straight into the inherited fields, unparsed and uncounted, and VideoFilters()
  // and AudioFilters() read them back.
  void SetVideoFilters(const QString& V) override { FVFilters = V; }
  void SetAudioFilters(const QString& V) override { FAFilters = V; }
  double GetPlaybackSpeed() override { return Call(1.0); }
  void SetPlaybackSpeed(double) override { Call(0); }
  bool GetTriggerEventInMainThread() override { return Call(false); }
  void SetTriggerEventInMainThread(bool) override { Call(0); }
  int32_t GetTag() override { return Call(0); }
  void SetTag(int32_t) override { Call(0); }
  Tav_sync_type GetSyncType() override { return Call(stAudio); }
  void SetSyncType(Tav_sync_type) override { Call(0); }
  int32_t Getframedrop() override { return Call(0); }
  void Setframedrop(int32_t) override { Call(0); }
  int32_t GetFrameWidth() override { return Call(0); }
  int32_t GetFrameHeight() override { return Call(0); }
  int32_t GetVideoHookBitsPixel() override { return Call(32); }
  void SetVideoHookBitsPixel(int32_t) override { Call(0); }
  // The library calls from here to register_vf_hue load nothing and leave the counter alone; those
  // with a result report success.
  void UnloadSDLLib() override {}
  bool AVLibLoaded() override { return true; }
  bool LoadAVLib(const QString&, bool) override { return true; }
  bool SDLLibLoaded() override { return true; }
  bool LoadSDLLib(const QString&, const QString&) override { return true; }
  void register_vf_eq() override {}
  void register_vf_hue() override {}
  TFileStreamInfo FileStreamInfo() override { return Call(TFileStreamInfo{}); }
  // AV_NOPTS_VALUE is FFmpeg's mark for "no timestamp", so the double reports no position rather
  // than position 0.
  int64_t CurrentPTS() override { return Call(AV_NOPTS_VALUE); }
  TPlayState PlayState() override { return Call(psStop); }
  bool Paused() override { return Call(false); }
  void Pause() override { Call(0); }
  void TogglePause() override { Call(0); }
  void Resume() override { Call(0); }
  void Stop(bool) override { Call(0); }
  void Seek(int64_t, TSeekFlags, bool) override { Call(0); }
  void SeekAbort() override { Call(0); }
  void UpdateScreenPosition() override {}
  bool Open(const QString& AFileName, void* AVideoItem, TRenderTarget*, TRenderTarget*, bool, int32_t,
            int32_t) override {
    // The file is not looked for, so a name that exists nowhere opens too. The item is kept as a
    // bare pointer and is neither read nor freed here.
    FFileName = AFileName;
    FVideoItem = AVideoItem;
    return true;
  }
  QImage CurrentFrame() override { return Call(QImage()); }
  QImage CurrentFramePTS(int64_t& APTS) override {
    // The caller's position is overwritten, whatever it held, so it agrees with CurrentPTS.
    APTS = AV_NOPTS_VALUE;
    return Call(QImage());
  }
  int32_t GetSubtitleStreamIndex() override { return Call(-1); }
  void SetSubtitleStreamIndex(int32_t) override { Call(0); }
  // Assigned directly, without StoreEvent, unlike the other handlers.
  void SetOnPosition(TPositionEvent H) override { FPositionEvent = std::move(H); }
  TVideoStreamInfo VideoStreamInfo(int32_t) override { return Call(TVideoStreamInfo{}); }
  TVideoStreamInfo FirstVideoStreamInfo() override { return Call(TVideoStreamInfo{}); }
  int32_t FirstSubtitleStreamIndex() override { return Call(-1); }
  QString LastErrMsg() override { return Call(QString()); }
  void StepToNextFrame() override { Call(0); }
  void StepToPreviousFrame() override { Call(0); }
  void SetAspectRatio(float) override { Call(0); }
  float GetAspectRatio() override { return Call(0.0f); }
  // Seeking, decoder and file name are answered without Call, so reading them does not move the
  // counter.
  bool GetSeeking() override { return false; }
  TDecoderCustom* GetDecoder() override { return nullptr; }
  QString GetFileName() override { return FFileName; }
  int64_t GetFrameDuration() override { return Call(int64_t(40000)); }
  TColor GetBackColor() override { return 0; }
  void SetBackColor(TColor) override {}

private:
  // T is deduced from the argument, so one helper serves plain numbers, enums, images and stream
  // records; the override's return type then converts the result, as with the 128 of
  // GetAudioVolume.
  template <typename T>
  T Call(T Value) {
    ++BackEndCalls;
    return Value;
  }
};

TEST(TPlayerCustom, StartsWithoutBackEndFiltersOrHandlers) {
  TPlayerDouble player;
  EXPECT_EQ(player.PPlayer(), nullptr);
  EXPECT_EQ(player.VideoItem(), nullptr);
  EXPECT_TRUE(player.VideoFilters().isEmpty());
  EXPECT_TRUE(player.AudioFilters().isEmpty());
  // A handler that was not set tests as false, so a caller can check it before calling.
  EXPECT_FALSE(player.OnVideoHook());
  EXPECT_FALSE(player.OnAudioHook());
  EXPECT_FALSE(player.OnFileOpen());
  EXPECT_FALSE(player.OnOpenFailed());
  EXPECT_FALSE(player.OnState());
  EXPECT_FALSE(player.OnPosition());
}

TEST(TPlayerCustom, FieldPropertiesAnswerWithoutTheBackEnd) {
  TPlayerDouble player;
  player.SetVideoFilters(QStringLiteral("yadif,scale=640:-2"));
  player.SetAudioFilters(QStringLiteral("volume=0.5"));
  int opened = 0;
  // The handler checks its sender itself and counts its runs in opened, so the test sees both that
  // it ran and for whom.
  player.SetOnFileOpen([&](TObject* Sender, int64_t, int32_t, int32_t, int32_t&, int32_t&) {
    EXPECT_EQ(Sender, &player);
    ++opened;
  });
  // Taken after the setters, so the comparison at the end covers just the reads and the handler
  // call.
  const int before = player.BackEndCalls;
  EXPECT_EQ(player.VideoFilters(), QStringLiteral("yadif,scale=640:-2"));
  EXPECT_EQ(player.AudioFilters(), QStringLiteral("volume=0.5"));
  // The handler read back is the one stored: calling it reaches the handler set.
  ASSERT_TRUE(player.OnFileOpen());
  // The handler's last two parameters are non-const references, so they need real variables; this
  // handler leaves them at 0.
  int32_t w = 0, h = 0;
  // The first parentheses fetch the stored handler, the second call it, which takes opened from 0
  // to 1.
  player.OnFileOpen()(&player, 1000000, 320, 240, w, h);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(player.BackEndCalls, before);
}

TEST(TPlayerCustom, APlayerWithoutDecoderViewAnswersNone) {
  TPlayerDouble player;
  // The address alone matters: the item travels as void*, so a plain int can stand for it.
  int item = 0;
  ASSERT_TRUE(player.Open(QStringLiteral("title.plx"), &item, nullptr, nullptr, true, 0, 0));
  // Null is a valid answer here, so code that asks a player for its decoder has to check the
  // result.
  EXPECT_EQ(player.Decoder(), nullptr);
  EXPECT_EQ(player.VideoItem(), &item);
  EXPECT_EQ(player.FileName(), QStringLiteral("title.plx"));
  EXPECT_FALSE(player.Seeking());
  // Senders are told apart by their class name.
  EXPECT_EQ(player.ClassName(), QStringLiteral("TPlayerCustom"));
  EXPECT_EQ(TFFPlayer().ClassName(), QStringLiteral("TFFPlayer"));
}

}  // namespace
