// The exception log: the rate of unhandled exceptions, one report and the end of the program when
// they come in a storm.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "engine/project/StoryboardThumbnails.h"
#include "foundation/ExceptionDlg.h"
#include "platform/base/Exceptions.h"

namespace {

// The entries needed before the rate counts.
constexpr size_t kExceptionLogMinEntries = 5;
// The mean gap below which the exceptions count as a storm, ms.
constexpr uint32_t kExceptionLogStormGap = 1000;

// An exception rebuilt from what the log kept, for the report window.
class TLoggedException : public Exception {
public:
  TLoggedException(const QString& Class, const QString& Text) : Exception(Text), FClass(Class) {}
  QString ClassName() const override { return FClass; }
  QString UnitName() const override { return QStringLiteral("SP_Classes"); }

private:
  QString FClass;
};

// The process's steady clock in milliseconds.
uint32_t ExceptionLogTick() {
  static QElapsedTimer Clock;
  if (!Clock.isValid()) Clock.start();
  return static_cast<uint32_t>(Clock.elapsed());
}

}  // namespace

TExceptionLog::TExceptionLog()
    : TickSource(ExceptionLogTick),
      OnReport([](const TInfo& Latest) {
        TExceptionForm Form;
        Form.LoadFromException(TLoggedException(Latest.ExceptClass, Latest.ExceptText), nullptr,
                               QStringLiteral("SP_Classes"));
        Form.exec();
      }),
      OnTerminate([] { QCoreApplication::exit(0); }) {}

TExceptionLog::~TExceptionLog() {
  try {
    if (FInfo.size() < kExceptionLogMinEntries) return;
    const uint32_t M = MeanInterval(FInfo);
    if (M > 0 && M < kExceptionLogStormGap) ReportAndClose();
  } catch (...) {
  }
}

uint32_t TExceptionLog::MeanInterval(const std::vector<TInfo>& Info) {
  if (Info.size() < 2) return 0;
  // The sum of the gaps is the last tick minus the first, both in 32-bit arithmetic.
  const uint32_t Sum = Info.back().ExceptTime - Info.front().ExceptTime;
  return Sum / static_cast<uint32_t>(Info.size() - 1);
}

bool TExceptionLog::NewException(const std::exception& Err) {
  bool Result = true;
  try {
    TInfo Entry;
    Entry.ExceptTime = TickSource ? TickSource() : ExceptionLogTick();
    Entry.ExceptClass = ExceptionClassName(Err);
    Entry.ExceptText = ExceptionMessage(Err);
    FInfo.push_back(std::move(Entry));
    if (FInfo.size() < kExceptionLogMinEntries) return true;
    const uint32_t M = MeanInterval(FInfo);
    if (FInfo.back().ExceptClass != QStringLiteral("EConvertError") && M > 0 && M < kExceptionLogStormGap) {
      Result = false;
      ReportAndClose();
    }
  } catch (...) {
  }
  return Result;
}

void TExceptionLog::ReportAndClose() {
  if (FShowCloseMessage || FInfo.empty()) return;
  FShowCloseMessage = true;
  try {
    if (OnReport) OnReport(FInfo.back());
  } catch (...) {
  }
  try {
    if (OnTerminate) OnTerminate();
  } catch (...) {
  }
}
