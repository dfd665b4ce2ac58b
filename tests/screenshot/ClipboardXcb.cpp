// The timeline's clipboard between two processes on a real X server (CTest runs it under
// xvfb-run): one editor copies clips of a demo project, a second editor started as a process of its
// own pastes them into its empty project, while the first keeps answering the server's requests for
// the clipboard's data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <string>

#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/app/Startup.h"
#include "support/ProjectGenerator.h"
#include "XcbSupport.h"

namespace {

std::string gRoot;
const char* const kPasteArgument = "--paste";

// One line per clip of the window's storyboard: its kind and its length.
QString ClipLines(TMainForm& W) {
  QString Lines;
  for (int32_t i = 0; i < W.TimeLineEx->FrameList().Count(); ++i) {
    const TVideoItem* Clip = W.TimeLineEx->FrameList().GetFrame(i)->DataPointer;
    Lines += QStringLiteral("%1 %2\n").arg(int(Clip->TypeItem)).arg(Clip->CutDuration());
  }
  return Lines;
}

// The second process: an empty project, the clip paste, its clips printed.
int PasteInASecondProcess() {
  auto W = std::make_unique<TMainForm>();
  W->show();
  W->SetAutosaveEnabled(false);
  W->PopupMenuTimeLinePasteClick(nullptr);
  std::printf("%s", qPrintable(ClipLines(*W)));
  W.reset();
  return 0;
}

TEST(ClipboardXcb, ASecondProcessPastesWhatTheFirstCopied) {
  const QString Project =
      GenerateDemoProjectFile(QString::fromStdString(gRoot) + QStringLiteral("/home/Demo/"), QStringLiteral("Demo.prjsp"));
  ASSERT_FALSE(Project.isEmpty());
  auto W = std::make_unique<TMainForm>();
  W->show();
  W->ProjectOpen(Project);
  W->SetAutosaveEnabled(false);
  ASSERT_EQ(W->Editor->Count(), 3);
  TTimeLineEx& TL = *W->TimeLineEx;
  // The photo and the second video, in storyboard order.
  TL.DeselectAll(-1);
  TL.SetFrameIndex(1);
  TL.FrameList().GetFrame(1)->SetSelect(true);
  TL.FrameList().GetFrame(2)->SetSelect(true);
  ASSERT_TRUE(W->PopupMenuTimeLineCopyClpbrdClick());
  const QStringList Lines = ClipLines(*W).split(u'\n', Qt::SkipEmptyParts);

  QProcess Child;
  Child.setProcessChannelMode(QProcess::SeparateChannels);
  Child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPasteArgument)});
  // The event loop runs while the other process asks for the data.
  ASSERT_TRUE(WaitUntil([&] { return Child.state() == QProcess::NotRunning; }, 240));
  const QString Err = QString::fromLocal8Bit(Child.readAllStandardError());
  ASSERT_EQ(Child.exitStatus(), QProcess::NormalExit) << Err.toStdString();
  ASSERT_EQ(Child.exitCode(), 0) << Err.toStdString();
  EXPECT_EQ(QString::fromLocal8Bit(Child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), Lines.mid(1, 2));
  W.reset();
}

}  // namespace

// The support library's media fixtures live in the process's private tree.
QString TestRootDir() { return QString::fromStdString(gRoot) + QStringLiteral("/fixtures/"); }

int main(int argc, char** argv) {
  const bool Paste = argc > 1 && std::string(argv[1]) == kPasteArgument;
  // The second process keeps the first one's private tree: the pasted clips' media lie there.
  const std::string root = Paste ? std::string() : PrepareXcbProcess("tessaromedia-clipboard");
  if (!Paste && root.empty()) return 2;
  gRoot = root;
  int result;
  {
    QApplication app(argc, argv);
    InitXcbProgram(app);
    if (Paste) {
      result = PasteInASecondProcess();
    } else {
      ::testing::InitGoogleTest(&argc, argv);
      result = RUN_ALL_TESTS();
    }
    FinalizeFoundation();
  }
  if (!Paste) QDir(QString::fromStdString(root)).removeRecursively();
  return result;
}
