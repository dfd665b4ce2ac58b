// The old back-end's decoder and player over the flat library: a DVD title read through them, the
// neutral answers when the library or one of its functions is missing, and the two protocols.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <functional>

#include "support/OldLibScope.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The tests below count on what this title holds: about 3 s of 720x576 video at 25 frames per
// second and one stereo ac3 stream. Changing the fixture or the chapter range means changing their
// numbers too.
QString PalTitle() { return DVDTitleNameIn(DVDFixture(QStringLiteral("pal")), 1, 1, 3, 0x80); }
QString NtscTitle() { return DVDTitleNameIn(DVDFixture(QStringLiteral("ntsc")), 1, 1, 1, 0x80); }

// The counters are globals because the functions that use them are bound as bare function
// pointers, which cannot capture anything. Each test sets its counter to 0 before the calls it
// counts.
int gTextCalls = 0;
// Reports success with a length of 0 and never touches the buffer, so a caller that came back to
// fetch the text would show up in the count.
bool ZeroLengthText(void*, char*, int32_t* Size) {
  ++gTextCalls;
  *Size = 0;
  return true;
}
int gFreeCalls = 0;
// Clears the handle as a real free would but releases nothing; it only records that a free was
// asked for.
void CountingFree(void** Handle) {
  ++gFreeCalls;
  *Handle = nullptr;
}

}  // namespace

TEST(TDecoderOld, ReadsADVDTitleAsTheProbeExpectsIt) {
  TOldLibScope Bound(true);
  TDecoderOld D;
  D.SetBitmapBitsPixel(32);
  EXPECT_EQ(D.BitmapBitsPixel(), 32);
  EXPECT_TRUE(D.AVLibLoaded());
  ASSERT_TRUE(D.LoadFile(PalTitle()));
  EXPECT_EQ(D.FileName(), PalTitle());
  EXPECT_EQ(D.FormatName(), QStringLiteral("mpeg"));
  EXPECT_EQ(D.VideoStreamCount(), 1);
  EXPECT_EQ(D.AudioStreamCount(), 1);
  // The duration is in microseconds; the tolerance of 0.05 s is a little more than one 40 ms
  // frame.
  EXPECT_NEAR(D.FileStreamInfo().Duration / 1e6, 3.0, 0.05);
  const TVideoStreamInfo V = D.FirstVideoStreamInfo();
  EXPECT_EQ(V.Width, 720);
  EXPECT_EQ(V.Height, 576);
  // SAR and DAR stay 0:0; the one ratio goes into both floats.
  EXPECT_EQ(V.SAR.num, 0);
  EXPECT_EQ(V.DAR.num, 0);
  EXPECT_EQ(V.SampleAspectRatio, V.DisplayAspectRatio);
  EXPECT_EQ(D.FirstAudioStreamInfo().CodecName, QStringLiteral("ac3"));
  EXPECT_EQ(D.FirstAudioStreamInfo().Channels, 2);
  TPoint Par, Dar;
  // With SAR and DAR at 0:0 in the stream record, the text is where the probe gets both ratios
  // from, so its wording has to suit the parser.
  EXPECT_TRUE(ParseDVDAspectText(D.FileInfoText(), Par, Dar)) << D.FileInfoText().toStdString();
  EXPECT_EQ(Par, TPoint(64, 45));
  EXPECT_EQ(Dar, TPoint(16, 9));
  ASSERT_TRUE(D.Decode(-1));
  EXPECT_TRUE(D.GetFrameInfo().Ready);
  EXPECT_EQ(D.GetFrameInfo().Width, 720);
  QImage Picture;
  ASSERT_TRUE(D.CopyToBitmap(Picture));
  EXPECT_EQ(Picture.size(), QSize(720, 576));
  QImage Later;
  ASSERT_TRUE(D.CopyToBitmap(Later, 2000000));
  EXPECT_NEAR(D.GetFrameInfo().PTS, 2000000, 40000);
  // The fixture brightens as it plays, so a much lighter centre pixel proves that the copy at 2 s
  // fetched a new picture instead of repeating the first.
  EXPECT_GT(qGray(Later.pixel(360, 288)), qGray(Picture.pixel(360, 288)) + 100);
  EXPECT_NE(D.GetBitmapPtr(), nullptr);
  EXPECT_NE(D.FileHandle(), nullptr);
  EXPECT_TRUE(D.Seek(0, {sfBackward}));
  D.CloseFile();
  EXPECT_EQ(D.VideoStreamCount(), 0);
}

TEST(TDecoderOld, EveryOperationAnswersNeutrallyWithoutItsFunction) {
  struct Row {
    const char* Function;
    // True when the operation gives its neutral answer.
    std::function<bool(TDecoderOld&)> IsDefault;
  };
  const Row Rows[] = {
      {"Decoder_VideoStreamCount", [](TDecoderOld& D) { return D.VideoStreamCount() == 0; }},
      {"Decoder_AudioStreamCount", [](TDecoderOld& D) { return D.AudioStreamCount() == 0; }},
      {"Decoder_FirstVideoStreamIndex", [](TDecoderOld& D) { return D.FirstVideoStreamIndex() == -1; }},
      {"Decoder_FirstAudioStreamIndex", [](TDecoderOld& D) { return D.FirstAudioStreamIndex() == -1; }},
      {"Decoder_FileName", [](TDecoderOld& D) { return D.FileName().isEmpty(); }},
      {"Decoder_FormatName", [](TDecoderOld& D) { return D.FormatName().isEmpty(); }},
      {"Decoder_FileInfoText", [](TDecoderOld& D) { return D.FileInfoText().isEmpty(); }},
      {"Decoder_FileStreamInfo", [](TDecoderOld& D) { return D.FileStreamInfo().Duration == -1; }},
      {"Decoder_VideoStreamInfo", [](TDecoderOld& D) { return D.FirstVideoStreamInfo().Width == 0; }},
      {"Decoder_AudioStreamInfo", [](TDecoderOld& D) { return D.FirstAudioStreamInfo().Channels == 0; }},
      {"Decoder_Decode", [](TDecoderOld& D) { return !D.Decode(-1); }},
      {"Decoder_DecodePTS", [](TDecoderOld& D) { return !D.Decode(-1, 1000000); }},
      {"Decoder_Seek", [](TDecoderOld& D) { return !D.Seek(0, {}); }},
      {"Decoder_CopyToBitmap",
       [](TDecoderOld& D) {
         QImage I;
         // The copy at a time needs both copy functions.
         D.Decode(-1);
         // A frame is already decoded, so the refusal comes from the copy itself. The image must
         // also stay null: a failed copy may not leave an allocated but unfilled picture.
         return !D.CopyToBitmap(I) && !D.CopyToBitmap(I, 0) && I.isNull();
       }},
      {"Decoder_GetFrameInfo", [](TDecoderOld& D) { return !D.Decode(-1) || !D.GetFrameInfo().Ready; }},
      {"Decoder_GetBitmapPtr", [](TDecoderOld& D) { return !D.Decode(-1) || D.GetBitmapPtr() == nullptr; }},
      {"Decoder_FileHandle", [](TDecoderOld& D) { return D.FileHandle() == nullptr; }},
      {"Decoder_AVLibLoaded", [](TDecoderOld& D) { return !D.AVLibLoaded(); }},
  };
  const QString Title = PalTitle();
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Function);
    // A fresh scope and decoder for each row keep one row's missing function from affecting the
    // next. The decoder is declared second, so it is destroyed while the scope still stands.
    TOldLibScope Bound(true);
    TDecoderOld D;
    ASSERT_TRUE(D.LoadFile(Title));
    // Unbinding comes after the load: with the title open, a neutral answer can only come from the
    // missing function, not from a decoder without a file.
    TOldLibScope::Unbind(R.Function);
    EXPECT_TRUE(R.IsDefault(D));
  }
  // With nothing bound there is no library decoder and every answer is neutral.
  TOldLibScope Unbound(false);
  TDecoderOld D;
  EXPECT_EQ(D.Decoder(), nullptr);
  EXPECT_FALSE(D.LoadFile(Title));
  // This succeeds even with nothing bound, so its result does not tell whether a library decoder
  // exists; Decoder() does.
  EXPECT_TRUE(D.LoadAVLib(QString(), true));
  for (const Row& R : Rows) EXPECT_TRUE(R.IsDefault(D)) << R.Function;
  // The probe's decoder then opens nothing either.
  const auto Probe = CreateDecoderForFile(Title);
  // The factory still hands out an object here, so callers learn of the missing library only when
  // the load fails.
  ASSERT_NE(Probe, nullptr);
  EXPECT_FALSE(Probe->LoadFile(Title));
}

TEST(TDecoderOld, ATextOfLengthZeroTakesOneCall) {
  TOldLibScope Bound(true);
  TDecoderOld D;
  ASSERT_TRUE(D.LoadFile(PalTitle()));
  // Replaced after the load, so that opening the title still runs with the library's own function.
  TOldLibScope::Bind("Decoder_FileName", reinterpret_cast<void*>(&ZeroLengthText));
  gTextCalls = 0;
  EXPECT_TRUE(D.FileName().isEmpty());
  EXPECT_EQ(gTextCalls, 1);
}

TEST(TPlayerOld, DefaultsWithoutAPlayerAndTheDecoderViewIsNotFreed) {
  {
    TOldLibScope Bound(true);
    TOldLibScope::Unbind("Player_Create");
    TOldLibScope::Bind("Player_Free", reinterpret_cast<void*>(&CountingFree));
    gFreeCalls = 0;
    {
      // The inner block ends the player's life before the count is read and while the counting
      // free is still bound.
      TPlayerOld P;
      EXPECT_EQ(P.PPlayer(), nullptr);
      EXPECT_EQ(P.GetDecoder(), nullptr);
      EXPECT_EQ(P.AudioVolume(), 128);
      EXPECT_EQ(P.PlayState(), psStop);
      EXPECT_EQ(P.AudioStreamIndex(), -1);
      EXPECT_EQ(P.FrameDuration(), 40000);
      EXPECT_FALSE(P.Open(PalTitle(), nullptr, nullptr, nullptr, true, 0, 0));
      EXPECT_TRUE(P.FileName().isEmpty());
      EXPECT_TRUE(P.CurrentFrame().isNull());
    }
    EXPECT_EQ(gFreeCalls, 0);  // no library call for a player the library never made
  }
  TOldLibScope Bound(true);
  TOldLibScope::Bind("Decoder_Free", reinterpret_cast<void*>(&CountingFree));
  gFreeCalls = 0;
  {
    TPlayerOld P;
    // The decoder belongs to the player, so destroying the wrapper must not pass it to
    // Decoder_Free.
    EXPECT_NE(P.GetDecoder(), nullptr);
  }
  EXPECT_EQ(gFreeCalls, 0);
}

TEST(TPlayerOld, PlaysATitleOnARenderTarget) {
  TWatchdog Dog;
  TOldLibScope Bound(true);
  // Declared before the player, so the target outlives the player that draws on it.
  TRecordingTarget Screen;
  TPlayerOld P;
  P.SetDisableAudio(true);
  std::atomic<int> Hooked{0};
  P.SetVideoHook(true);
  P.SetOnVideoHook([&](TObject* Sender, QImage&, int64_t, bool&) {
    // The sender has to be the wrapper object itself; with any other sender the count stays 0 and
    // the wait below fails.
    if (Sender == &P) ++Hooked;
  });
  ASSERT_TRUE(P.Open(PalTitle(), nullptr, &Screen, nullptr, false, 0, 0)) << P.LastErrMsg().toStdString();
  EXPECT_EQ(P.FileName(), PalTitle());
  Screen.WaitFrames(3);
  EXPECT_TRUE(WaitFor([&] { return Hooked.load() > 0; }));
  EXPECT_EQ(P.FrameWidth(), 720);
  EXPECT_EQ(P.FrameDuration(), 40000);
  P.SetAudioVolume(64);
  EXPECT_EQ(P.AudioVolume(), 64);
  P.SetMute(true);
  EXPECT_TRUE(P.Mute());
  // Paused first, so that the position stays where each seek puts it and does not run on while it
  // is polled.
  P.Pause();
  EXPECT_TRUE(WaitFor([&] { return P.Paused(); }));
  P.Seek(int64_t(2000000), {}, true);
  EXPECT_TRUE(WaitFor([&] { return std::llabs(P.CurrentPTS() - 2000000) <= 40000; })) << P.CurrentPTS();
  int64_t At = 0;
  const QImage Frame = P.CurrentFramePTS(At);
  ASSERT_FALSE(Frame.isNull());
  EXPECT_NEAR(At, 2000000, 40000);
  // The integer overload above takes an absolute time in microseconds, this floating-point one a
  // step in seconds: 2000000 - 1 s = 1000000. The tolerance is two frames, since the starting
  // point may already be one frame off.
  P.Seek(-1.0, {}, true);
  EXPECT_TRUE(WaitFor([&] { return std::llabs(P.CurrentPTS() - 1000000) <= 80000; })) << P.CurrentPTS();
  P.Stop(true);
  EXPECT_EQ(P.PlayState(), psStop);

  TPlayerOld Ntsc;
  Ntsc.SetDisableAudio(true);
  ASSERT_TRUE(Ntsc.Open(NtscTitle(), nullptr, nullptr, nullptr, true, 0, 0));
  // The frame rate may arrive only after Open returns, and the frame duration depends on it.
  EXPECT_TRUE(WaitFor([&] { return Ntsc.FirstVideoStreamInfo().FrameRate.num != 0; }));
  // At 30000/1001 frames per second a frame lasts 33366.67 microseconds; the fraction is cut off,
  // not rounded to 33367.
  EXPECT_EQ(Ntsc.FrameDuration(), 33366);
  Ntsc.Stop(true);
}
