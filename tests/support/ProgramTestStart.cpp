#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <QVariant>
#include <utility>
#include <vector>

#include "program/app/Application.h"
#include "program/app/Startup.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/TestStart.h"

namespace {

// The settings as the start left them: every test begins with them again, so that what one test's
// windows stored on closing (the window's place, panel sizes, switches, hint marks) is no later
// test's start, whichever tests ran before it in the process.
class TSettingsForEachTest : public ::testing::EmptyTestEventListener {
public:
  TSettingsForEachTest() : FFile(TRegistry::FileName()) {
    QSettings Start(FFile, QSettings::IniFormat);
    for (const QString& Key : Start.allKeys()) FValues.emplace_back(Key, Start.value(Key));
  }
  void OnTestStart(const ::testing::TestInfo&) override {
    QSettings Now(FFile, QSettings::IniFormat);
    Now.clear();
    for (const auto& [Key, Value] : FValues) Now.setValue(Key, Value);
    Now.sync();
  }

private:
  QString FFile;
  std::vector<std::pair<QString, QVariant>> FValues;
};

// The pointer away from every window: where an earlier test's mouse moves left it, a window shown
// later would take it as the pointer over it (an enter event at that point), and its pointer-driven
// state (the last pointer position of the timeline, hovers) would differ from the test's own moves.
// Only on the offscreen platform, whose pointer is the tests' alone.
class TPointerAwayForEachTest : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return;
    QCursor::setPos(-10000, -10000);
    QCoreApplication::processEvents();
  }
};

// No modifier key and no mouse button held: the application keeps the modifiers and buttons of the
// last input events (a Ctrl click, a press whose release went to no widget), and a later test's
// press or key would be taken as made with them. A release with none, as the user's hand lifting
// the key and the button, clears them.
class TInputReleasedForEachTest : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override {
    const Qt::MouseButtons Held = QGuiApplication::mouseButtons();
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier && Held == Qt::NoButton) return;
    TReceiver Receiver;
    for (const Qt::MouseButton Button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (Held & Button) QTest::mouseRelease(&Receiver, Button, Qt::NoModifier, QPoint(1, 1));
    QTest::keyRelease(&Receiver, Qt::Key_Control, Qt::NoModifier);
  }

private:
  // Takes the releases, so that none is reported as refused.
  class TReceiver : public QWidget {
  protected:
    void mouseReleaseEvent(QMouseEvent* E) override { E->accept(); }
    void keyReleaseEvent(QKeyEvent* E) override { E->accept(); }
  };
};

}  // namespace

void StartTestServices() {
  InitFoundation();
  {
    // The tests' user has seen the first-save note already, so that a save from the menu goes
    // straight on; the note's own tests remove the mark.
    // Likewise the painted first-time hints, which wait for a key or a press: the hint tests remove
    // the marks they need gone.
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    // So are the tool balloons, which close on the next press anywhere: the balloon tests forget the
    // marks and switch their balloon on themselves.
    for (const char* Seen : {"ShowFirstSave", "FormTransitionHintShow", "FormCuttingHintShow", "FormEffectsHintShow",
                             "FormTitlesHintShow", "FormTextTitlesHintShow", "FormHintHistoryShow",
                             "FormHintStretchInFrame", "FormHintVideoLayersShow"})
      Reg.WriteBool(QString::fromLatin1(Seen), true);
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new TSettingsForEachTest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TPointerAwayForEachTest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TInputReleasedForEachTest);
}
void EndTestServices() { FinalizeFoundation(); }
// The program's own application object, so that the main window's filter and exception handler run
// in the tests as in the program.
QApplication* MakeTestApplication(int& argc, char** argv) { return new TApplication(argc, argv); }
