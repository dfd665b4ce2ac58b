#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "program/window/Main.h"
#include "engine/project/StoryboardThumbnails.h"
#include "program/MainWindowClips.h"
#include "program/app/Application.h"
#include "foundation/ExceptionDlg.h"
#include "foundation/Consts.h"
#include "platform/base/Exceptions.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A widget whose paint fails.
class TFailingPaint : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override { throw std::runtime_error("paint failed"); }
};

// The window's reports, answered at once; their memo texts.
struct TReports {
  explicit TReports(TMainForm& F) {
    F.ExceptionReportExec = [this](QDialog* D) {
      auto* Form = qobject_cast<TExceptionForm*>(D);
      Texts << (Form ? Form->MessageMemo->toPlainText() : QString());
    };
  }
  QStringList Texts;
};

}  // namespace

// An exception that leaves a timer slot, a paint or a queued call ends in one report after that
// dispatch, and the program goes on; EAbort and EConvertError show none.
TEST(MainAppEvents, AnExceptionInAnyHandlerShowsOneReport) {
  TWatchdog Dog;
  ASSERT_NE(TApplication::Instance(), nullptr);
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  ASSERT_NE(F.Editor, nullptr);
  // The cases raise more than five exceptions a second, which the exception log takes for a storm
  // and ends the program over (its own tests show that); here each one goes on to its report.
  F.Logger.reset();
  TReports Reports(F);

  struct TCase {
    const char* Name;
    std::function<void()> Raise;
    int Want;  // -1: at least one (the window system may ask for more than one paint)
  };
  TFailingPaint Painted;
  const TCase Cases[] = {
      {"timer", [] { QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); }); }, 1},
      {"queued", [&] { QMetaObject::invokeMethod(&F, [] { throw Exception(QStringLiteral("queued failed")); }, Qt::QueuedConnection); }, 1},
      {"paint", [&] { Painted.resize(20, 20); Painted.show(); ASSERT_TRUE(QTest::qWaitForWindowExposed(&Painted)); Painted.hide(); }, -1},
      {"throw of no exception class", [] { QTimer::singleShot(0, [] { throw 42; }); }, 1},
      {"EAbort", [] { QTimer::singleShot(0, [] { throw EAbort(QString()); }); }, 0},
      {"EConvertError", [] { QTimer::singleShot(0, [] { throw EConvertError(QStringLiteral("x")); }); }, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Reports.Texts.clear();
    C.Raise();
    // Two rounds of events: the failing dispatch, then the report posted after it.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (C.Want < 0)
      ASSERT_GE(Reports.Texts.size(), 1);
    else
      ASSERT_EQ(Reports.Texts.size(), C.Want);
    EXPECT_FALSE(F.FExceptionReportPending);
  }
  // Two failures in one round give one report.
  Reports.Texts.clear();
  QTimer::singleShot(0, [] { throw std::runtime_error("first"); });
  QTimer::singleShot(0, [] { throw std::runtime_error("second"); });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(Reports.Texts.size(), 1);
  EXPECT_TRUE(Reports.Texts[0].contains(QStringLiteral("first")));
}

// The report holds the project line (selection parts only for indexes >= 0, no separator after the
// last) and the failing routine's path; a message of any content enters as plain text.
TEST(MainAppEvents, ReportTextTellsTheProjectState) {
  EXPECT_EQ(TMainForm::ReportSelectionText(-1, -1, -1, -1, -1), QString());
  EXPECT_EQ(TMainForm::ReportSelectionText(2, -1, 0, -1, -1), QStringLiteral("FrameIndex = 2; VideoLayerIndex = 0"));
  EXPECT_EQ(TMainForm::ReportSelectionText(-1, -1, -1, -1, 3), QStringLiteral("RecordIndex = 3"));

  TWatchdog Dog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);
  W.AddClip(tiPhoto);
  W.SelectClip(1);
  TReports Reports(F);
  ClearExceptionPath();
  AppendExceptionPath(QStringLiteral("TestRoutine"));
  const QString Odd = QStringLiteral("<b>not bold</b>\n%1 %s \u0000 ") + QString(5000, QLatin1Char('x'));
  QTimer::singleShot(0, [Odd] { throw Exception(Odd); });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ClearExceptionPath();
  ASSERT_EQ(Reports.Texts.size(), 1);
  const QString& Text = Reports.Texts[0];
  EXPECT_TRUE(Text.contains(QStringLiteral("SlidesCount=2; LayersCount=0; VideoLayersCount=0; MusicsCount=0; "
                                           "RecordsCount=0; FrameIndex = 1")))
      << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("CurFunc= ")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<b>not bold</b>")));
}
