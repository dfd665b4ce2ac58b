// The exception log: the rate of exceptions over all of them, one report and one request to end the
// program when they come in a storm, the tick's wrap, and the test the log makes once more at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/project/StoryboardThumbnails.h"
#include "platform/base/Exceptions.h"

namespace {

// A log on a clock the test sets, counting its reports and end requests.
struct TLogProbe {
  std::unique_ptr<TExceptionLog> Log = std::make_unique<TExceptionLog>();
  uint32_t Now = 0;
  int32_t Reports = 0, Ends = 0;
  QString Reported;
  TLogProbe() {
    Log->TickSource = [this] { return Now; };
    Log->OnReport = [this](const TExceptionLog::TInfo& I) {
      ++Reports;
      Reported = I.ExceptClass + QStringLiteral(": ") + I.ExceptText;
    };
    Log->OnTerminate = [this] { ++Ends; };
  }
  // Records one exception at tick At; the log's answer.
  bool At(uint32_t Tick, const std::exception& E) {
    Now = Tick;
    return Log->NewException(E);
  }
};

}  // namespace

TEST(SP_ClassesExceptionLog, StormsAreReportedOnceAndEndTheProgram) {
  struct TCase {
    const char* Name;
    std::vector<uint32_t> Ticks;
    // 'C' an EConvertError, anything else an Exception.
    QString Kinds;
    std::vector<bool> Answers;
    int32_t Reports;
  };
  const std::vector<TCase> Cases{
      {"four in quick succession", {0, 1, 2, 3}, QStringLiteral("EEEE"), {true, true, true, true}, 0},
      {"five 200 ms apart", {0, 200, 400, 600, 800}, QStringLiteral("EEEEE"), {true, true, true, true, false}, 1},
      {"five a second apart", {0, 1000, 2000, 3000, 4000}, QStringLiteral("EEEEE"), {true, true, true, true, true}, 0},
      {"five in one tick", {7, 7, 7, 7, 7}, QStringLiteral("EEEEE"), {true, true, true, true, true}, 0},
      {"the fifth a conversion error, the sixth not", {0, 100, 200, 300, 400, 500}, QStringLiteral("EEEECE"),
       {true, true, true, true, true, false}, 1},
      {"a late burst after a long run", {0, 60000, 60100, 60200, 60300, 60400}, QStringLiteral("EEEEEE"),
       {true, true, true, true, true, true}, 0},
      {"the tick wraps in the middle", {4294966896u, 4294967096u, 0, 200, 400}, QStringLiteral("EEEEE"),
       {true, true, true, true, false}, 1},
      {"the storm goes on after the report", {0, 100, 200, 300, 400, 500, 600}, QStringLiteral("EEEEEEE"),
       {true, true, true, true, false, false, false}, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLogProbe P;
    for (size_t i = 0; i < C.Ticks.size(); ++i) {
      const QString Text = QStringLiteral("Ошибка ") + QString::number(i);
      const bool Answer = C.Kinds[qsizetype(i)] == QLatin1Char('C') ? P.At(C.Ticks[i], EConvertError(Text))
                                                                     : P.At(C.Ticks[i], EInOutError(Text));
      EXPECT_EQ(Answer, C.Answers[i]) << i;
    }
    EXPECT_EQ(P.Log->Info().size(), C.Ticks.size());
    EXPECT_EQ(P.Reports, C.Reports);
    EXPECT_EQ(P.Ends, C.Reports);
    // The report shows the exception that made the storm.
    const auto Storm = std::find(C.Answers.begin(), C.Answers.end(), false);
    if (Storm != C.Answers.end()) {
      EXPECT_EQ(P.Reported, QStringLiteral("EInOutError: Ошибка %1").arg(Storm - C.Answers.begin()));
    }
    // The end of the log tests once more, and reports no second time.
    P.Log.reset();
    EXPECT_EQ(P.Reports, C.Reports);
  }
}

// A storm of conversion errors never ends the program while it comes, but the test at the log's end
// (which does not look at the class) reports the last one once.
TEST(SP_ClassesExceptionLog, TheEndOfTheLogReportsAStormOfConversionErrors) {
  TLogProbe P;
  for (uint32_t t = 0; t < 5; ++t) EXPECT_TRUE(P.At(t * 10, EConvertError(QStringLiteral("'x' is not a number"))));
  EXPECT_EQ(P.Reports, 0);
  P.Log.reset();
  EXPECT_EQ(P.Reports, 1);
  EXPECT_EQ(P.Ends, 1);
  EXPECT_EQ(P.Reported, QStringLiteral("EConvertError: 'x' is not a number"));
  EXPECT_EQ(TExceptionLog::MeanInterval({{4294967196u, {}, {}}, {100, {}, {}}}), 200u);
}
