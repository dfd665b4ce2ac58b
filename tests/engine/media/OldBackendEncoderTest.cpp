/*
 * Runs the old encoder and frame-output wrappers against a table of flat function pointers that
 * TOldLibScope binds or leaves empty. In each test using a scope, it is created before the
 * wrappers, so they are destroyed while it still stands. Settings go in as records, a task index
 * comes back, and results return through event handlers while the test pumps the event loop. The
 * sender handed to those handlers is the library's encoder, whose tag GetOldEncoderSenderTag
 * reads. The last test covers the separately loaded interlace probe.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/media/InterlaceProbe.h"
#include "engine/media/OldBackendEncoder.h"
#include "engine/media/OldBackendBinding.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"
#include "support/OldLibScope.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// Takes the first stream whose type is video, so later video streams are ignored; without one the
// name is empty and the comparison in the caller fails.
QString OldEncTestVideoCodec(const QJsonObject& Probe) {
  for (const auto& s : Probe.value(QStringLiteral("streams")).toArray())
    if (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
      return s.toObject().value(QStringLiteral("codec_name")).toString();
  return {};
}

// Lives at namespace scope because a plain function pointer cannot capture a local; a test has to
// set it to zero before counting.
int gOldEncTestErrCalls = 0;
// Stands in for Encoder_LastErrMsg: it reports success with a length of zero and leaves the buffer
// alone, so a caller has no text to fetch.
bool OldEncTestEmptyErr(void*, char*, int32_t* Size) {
  ++gOldEncTestErrCalls;
  *Size = 0;
  return true;
}

}  // namespace

TEST(OldMediaLibrary, BindsEveryExportNameOnce) {
  std::vector<std::string> names(std::begin(OldMediaProcNames), std::end(OldMediaProcNames));
  // Sorting a copy brings equal names side by side for adjacent_find and leaves the real table in
  // its order, which the index checks below depend on.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(OldMediaProcIndex("av_find_best_stream_old"), 0);
  EXPECT_EQ(OldMediaProcIndex("FOA_SetWriteCloseEvent"), OldMediaProcCount - 1);
  EXPECT_EQ(OldMediaProcIndex("Encoder_Nothing"), -1);

  TOldLibScope scope(true);
  int32_t bound = 0;
  for (int32_t i = 0; i < OldMediaProcCount; ++i) {
    // Name i and pointer i belong together. A family name contains an underscore and does not
    // start with "av_": FOA_SetWriteCloseEvent qualifies and must be bound,
    // av_find_best_stream_old does not and must stay null.
    const std::string name = OldMediaProcNames[i];
    // Every family is bound; the three general names are not implemented.
    const bool family = name.find('_') != std::string::npos && name.rfind("av_", 0) != 0;
    EXPECT_EQ(OldMediaProcs[i] != nullptr, family) << name;
    bound += OldMediaProcs[i] != nullptr;
  }
  // The fixed total notices a family name dropped from the table, which the loop above would not,
  // since it looks only at names still listed.
  EXPECT_EQ(bound, 130);
  EXPECT_TRUE(UnloadOldMediaLibrary());
  for (void* proc : OldMediaProcs) EXPECT_EQ(proc, nullptr);
}

// With no library, or with one function missing, each wrapper gives its neutral answer.
TEST(TEncoderOld, AnswersNeutrallyWithoutTheLibraryOrAFunction) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(gray.isEmpty());
  {
    TOldLibScope scope(false);
    TEncoderOld encoder;
    TFOA_Old foa;
    EXPECT_EQ(encoder.Handle(), nullptr);
    EXPECT_EQ(foa.FOA(), nullptr);
    TOldInputOptions in;
    InitOldInputOptions(in);
    EXPECT_EQ(encoder.AddTask(gray, &in), -1);
    EXPECT_EQ(encoder.AddTask(gray, QString()), -1);
    EXPECT_FALSE(encoder.AddInputFile(0, gray, &in));
    EXPECT_FALSE(encoder.SetOutputFile(0, QStringLiteral("x.mp4"), QString()));
    EXPECT_FALSE(encoder.Working());
    EXPECT_FALSE(encoder.Paused());
    EXPECT_FALSE(encoder.AVLibLoaded());
    // LoadAVLib answers true even with nothing bound, so its result does not tell whether the
    // library is there; AVLibLoaded just above does.
    EXPECT_TRUE(encoder.LoadAVLib(QStringLiteral("/x/"), true));
    EXPECT_EQ(encoder.tag(), -1);
    EXPECT_EQ(encoder.TasksCount(), -1);
    EXPECT_TRUE(encoder.LastErrMsg().isEmpty());
    // These calls have no result to compare; the check is that they return with a null handle.
    encoder.Pause();
    encoder.Resume();
    encoder.Start(1);
    encoder.Stop(true);
    encoder.SetOnTerminate([](TObject*, const TTerminateInfo&) {});
    // The handler is still reported as set although no library encoder exists to receive it.
    EXPECT_TRUE(encoder.OnTerminate());
    EXPECT_EQ(GetOldEncoderSenderTag(&encoder), OldEncoderNoTag);
  }
  {
    // The library present, one function missing: the others work, the missing one is neutral.
    TOldLibScope scope(true);
    // Unbound before the encoder is constructed, so the non-null handle below also shows that
    // creation does not need this function.
    TOldLibScope::Unbind("Encoder_GetTag");
    TEncoderOld encoder;
    ASSERT_NE(encoder.Handle(), nullptr);
    EXPECT_EQ(encoder.tag(), -1);
    EXPECT_EQ(encoder.TasksCount(), 0);
    EXPECT_TRUE(encoder.AVLibLoaded());
    // The sender is a real library encoder here, yet its tag is read through the unbound function,
    // so the answer is the same as for a foreign sender.
    EXPECT_EQ(GetOldEncoderSenderTag(static_cast<TObject*>(encoder.Handle())), OldEncoderNoTag);
  }
}

// A sender that is not the library's encoder is never read as one.
TEST(TEncoderOld, SenderTagOnlyFromTheLibrarysEncoder) {
  TOldLibScope scope(true);
  TEncoderOld encoder;
  encoder.Settag(42);
  EXPECT_EQ(encoder.tag(), 42);
  EXPECT_EQ(GetOldEncoderSenderTag(static_cast<TObject*>(encoder.Handle())), 42);
  TFFEncoder other;
  // A tag of its own makes the check below meaningful: the answer must come from refusing the
  // sender, not from a tag that was never set.
  other.Tag = 7;
  TObject plain;
  EXPECT_EQ(GetOldEncoderSenderTag(&other), OldEncoderNoTag);
  EXPECT_EQ(GetOldEncoderSenderTag(&plain), OldEncoderNoTag);
  EXPECT_EQ(GetOldEncoderSenderTag(nullptr), OldEncoderNoTag);
}

TEST(TEncoderOld, ErrorTextAsksForTheLengthFirst) {
  TOldLibScope scope(true);
  TEncoderOld encoder;
  EXPECT_EQ(encoder.AddTask(QStringLiteral("/nonexistent/in.mp4"), QString()), -1);
  EXPECT_FALSE(encoder.LastErrMsg().isEmpty());
  // A second failure of another kind: the text must now start with the DVD message, so the one
  // left by the missing file has been replaced.
  EXPECT_EQ(encoder.AddTask(QStringLiteral("opendvd:/nonexistent/dvd|Title=1"), QString()), -1);
  EXPECT_TRUE(encoder.LastErrMsg().startsWith(QStringLiteral("No DVD found"))) << encoder.LastErrMsg().toStdString();

  gOldEncTestErrCalls = 0;
  // Bound after the encoder was constructed and still called, so the wrapper takes the function
  // from the table at the time of the call.
  TOldLibScope::Bind("Encoder_LastErrMsg", reinterpret_cast<void*>(&OldEncTestEmptyErr));
  EXPECT_TRUE(encoder.LastErrMsg().isEmpty());
  // One call means the zero length ended the exchange; a second call to fetch the text would make
  // this 2.
  EXPECT_EQ(gOldEncTestErrCalls, 1);
}

// Records become option texts: a file transcodes through the flat functions with its events.
TEST(TEncoderOld, TranscodesThroughTheFlatFunctions) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(gray.isEmpty());
  const QString dir = MakeTestDir(QStringLiteral("old-encoder"));
  TOldLibScope scope(true);
  TEncoderOld encoder;
  encoder.Settag(5);
  std::vector<TTerminateInfo> terminates;
  std::vector<int32_t> senderTags;
  // Starting below zero lets a first event at duration 0 pass the comparison in the handler, which
  // also accepts repeated values.
  int64_t lastProgress = -1;
  bool progressNeverFell = true;
  encoder.SetOnTerminate([&](TObject* Sender, const TTerminateInfo& Info) {
    terminates.push_back(Info);
    senderTags.push_back(GetOldEncoderSenderTag(Sender));
  });
  encoder.SetOnProgress([&](TObject*, TProgressInfo* Info) {
    progressNeverFell = progressNeverFell && Info->CurrentDuration >= lastProgress;
    lastProgress = Info->CurrentDuration;
  });

  TOldInputOptions in;
  InitOldInputOptions(in);
  in.TimeStart = 1000000;  // the second half
  const int32_t task = encoder.AddTask(gray, &in);
  ASSERT_EQ(task, 0) << encoder.LastErrMsg().toStdString();
  EXPECT_EQ(encoder.TasksCount(), 1);
  TOldOutputOptions out;
  InitOldOutputOptions(out);
  out.FileExt = QStringLiteral(".mkv");
  out.VideoCodec = QStringLiteral("ffv1");
  out.DisableAudio = true;
  const QString target = dir + QStringLiteral("/old.mkv");
  ASSERT_TRUE(encoder.SetOutputFile(task, target, &out)) << encoder.LastErrMsg().toStdString();
  encoder.Start(1);
  // The wait processes events while it polls. Task events carry the task's index and the end of
  // the whole run carries -1, so one task gives exactly two entries: its own, then the run's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !terminates.empty() && terminates.back().TaskIndex == -1; }, 60000));
  ASSERT_EQ(terminates.size(), 2u);
  EXPECT_TRUE(terminates[0].Finished) << terminates[0].ExceptionMsg.toStdString();
  EXPECT_TRUE(terminates[1].Finished);
  EXPECT_EQ(senderTags, (std::vector<int32_t>{5, 5}));
  EXPECT_TRUE(progressNeverFell);
  EXPECT_GT(lastProgress, 0);
  EXPECT_FALSE(encoder.Working());

  const QJsonObject probe = ProbeMediaHere(target);
  EXPECT_EQ(OldEncTestVideoCodec(probe), QStringLiteral("ffv1"));
  EXPECT_NEAR(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
              1.0, 0.1);
}

// A DVD title decoded as the render decodes it: raw pictures at the record's size to the output hook,
// the output named by the old frame-output adapter's id, the old player's corrections in the words of
// libavfilter and a deinterlacing request read from the record's ExtOptions.
TEST(TEncoderOld, DecodesADVDTitleToItsOutputHookInTheOldPlayersWords) {
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Folder.isEmpty());
  const QString Title = DVDTitleNameIn(Folder, 2, 1, 1, 0x80);  // 2 s, frame N luma 16 + 3N
  TOldLibScope scope(true);
  struct TCase {
    const char* Name;
    QString Filters;
    QString Ext;
  };
  // The order matters: the unfiltered case runs first, because its brightness is the baseline for
  // the second.
  const TCase Cases[] = {
      {"as decoded", QString(), QStringLiteral("pix_fmt=bgr24")},
      {"brighter, deinterlaced", QStringLiteral("nativeeq=200:100:0:0, nativehue=0:0:0:0"),
       QStringLiteral("pix_fmt=bgr24\r\ndeinterlace=1;")},
  };
  // Negative means no baseline yet; a gray value lies in 0 to 255 and cannot be mistaken for it.
  int PlainLuma = -1;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEncoderOld encoder;
    TFOA_Old foa;
    ASSERT_NE(foa.FOA(), nullptr);
    EXPECT_EQ(foa.OutputName(), QString::number(static_cast<TFrameOutputAdapter*>(foa.FOA())->Id()));
    encoder.Settag(3);
    std::mutex Lock;
    std::vector<int> Lumas;
    std::vector<int32_t> Tags;
    QSize Size;
    encoder.SetOnVideoOutputHook([&](TObject* Sender, THookInfo* Info) {
      // The picture is either ready in the record or made on request by ConvertBitmap; with
      // neither, the event counts only for its tag.
      TBitmap32* B = Info->Bitmap ? Info->Bitmap : (Info->ConvertBitmap ? Info->ConvertBitmap() : nullptr);
      std::lock_guard L(Lock);
      // Stored before the null check, so Tags can be longer than Lumas; the later check therefore
      // compares the count of 3s with the size of Tags itself.
      Tags.push_back(GetOldEncoderSenderTag(Sender));
      if (!B) return;
      Size = QSize(B->Width(), B->Height());
      Lumas.push_back(qGray(B->Pixel(B->Width() / 2, B->Height() / 2)));
    });
    bool Ended = false, Finished = false;
    encoder.SetOnTerminate([&](TObject*, const TTerminateInfo& Info) {
      // A task's result and the end of the run arrive through the same event; waiting on Ended
      // rather than Finished lets a failed task end the wait too.
      if (Info.TaskIndex >= 0) Finished = Info.Finished;
      else Ended = true;
    });
    TOldInputOptions in;
    InitOldInputOptions(in);
    in.FileName = Title;
    const int32_t task = encoder.AddTask(Title, &in);
    ASSERT_EQ(task, 0) << encoder.LastErrMsg().toStdString();
    TOldOutputOptions out;
    InitOldOutputOptions(out);
    out.ForceFormat = QStringLiteral("rawrgb");
    out.VideoCodec = QStringLiteral("rawvideo");
    out.ExtOptions = C.Ext;
    out.VideoOutputHook = true;
    out.DisableAudio = true;
    out.FrameSize = QStringLiteral("160x90");
    out.FrameRate = QStringLiteral("25");
    out.VideoFilters = C.Filters;
    ASSERT_TRUE(encoder.SetOutputFile(task, foa.OutputName(), &out)) << encoder.LastErrMsg().toStdString();
    encoder.Start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended; }, 60000));
    EXPECT_TRUE(Finished) << encoder.LastErrMsg().toStdString();
    std::lock_guard L(Lock);
    // 2 s at 25 frames per second gives 50 pictures, with one more or less allowed.
    EXPECT_NEAR(double(Lumas.size()), 50.0, 1.0);
    EXPECT_EQ(Size, QSize(160, 90));
    EXPECT_EQ(std::count(Tags.begin(), Tags.end(), 3), std::ptrdiff_t(Tags.size()));
    // Stops the test before index 25 is read from a shorter list.
    ASSERT_GT(Lumas.size(), 25u);
    if (PlainLuma < 0) {
      PlainLuma = Lumas[25];
      // Frame 25 has luma 16 + 3 x 25 = 91. Stretching the video range 16 to 235 to 0 to 255 gives
      // 75 x 255 / 219 = 87 in integers.
      EXPECT_NEAR(PlainLuma, (91 - 16) * 255 / 219, 8);
    } else {
      // The margin of 20 exceeds the tolerance of 8 above, so decoding noise alone should not pass
      // for the brighter filter.
      EXPECT_GT(Lumas[25], PlainLuma + 20);
    }
  }
}

TEST(TFOA_Old, HandsItsEventsToTheAdapter) {
  TOldLibScope scope(true);
  TFOA_Old foa;
  ASSERT_NE(foa.FOA(), nullptr);
  int headers = 0;
  foa.SetOnWriteHeader([&](TObject*) { ++headers; });
  foa.SetOnWriteFrame([](TObject*, TOutputFrameInfo*) {});
  foa.SetOnWriteClose([](TObject*) {});
  auto* adapter = static_cast<TFrameOutputAdapter*>(foa.FOA());
  ASSERT_TRUE(adapter->OnWriteHeader && adapter->OnWriteFrame && adapter->OnWriteClose);
  // Raises the event on the adapter directly, without an encode; the count shows that it travels
  // back to the wrapper's handler.
  adapter->OnWriteHeader(adapter);
  EXPECT_EQ(headers, 1);
  EXPECT_TRUE(foa.OnWriteFrame());
}

TEST(vxFFLibUtils, TellsInterlacedFromProgressive) {
  // The encoder flags ask for interlaced motion estimation and DCT, and "-top 1" puts the top
  // field first, so the pictures are coded as interlaced.
  const QString interlaced = MakeMediaFile(
      QStringLiteral("interlaced.mpg"),
      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
       QStringLiteral("testsrc=size=320x240:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
       QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"), QStringLiteral("-top"), QStringLiteral("1")});
  const QString progressive = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(interlaced.isEmpty());
  ASSERT_FALSE(progressive.isEmpty());

  // Starts from a known state whatever ran before; unloaded, even a valid progressive file gives
  // -1, which stays distinct from 0 for progressive.
  UnloadFFLibUtils();
  EXPECT_EQ(IsVideoInterlaced(progressive.toUtf8(), 20), -1);
  LoadFFLibUtils(AppPath + QStringLiteral("FFLibUtils.dll"));
  const TFFLibIsInterlaced first = FFLibUtilsProcs.IsInterlaced;
  ASSERT_NE(first, nullptr);
  LoadFFLibUtils(QStringLiteral("/elsewhere/FFLibUtils.dll"));
  // A second load with another path keeps the function already bound.
  EXPECT_EQ(FFLibUtilsProcs.IsInterlaced, first);
  EXPECT_EQ(FFLibUtilsProcs.GetLevelVF(nullptr), -1);
  EXPECT_EQ(FFLibUtilsProcs.GetReframes(nullptr), -1);

  struct TCase {
    QString File;
    int32_t Expected;
  } cases[] = {{interlaced, 1}, {progressive, 0}, {QStringLiteral("/nonexistent/clip.mp4"), -1}};
  for (const TCase& c : cases) EXPECT_EQ(IsVideoInterlaced(c.File.toUtf8(), 20), c.Expected) << c.File.toStdString();
  EXPECT_TRUE(UnloadFFLibUtils());
}
