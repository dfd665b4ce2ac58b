// Writes a project of two short video clips with sound (made by the ffmpeg tool) into a folder, with
// the project's own writer, for the check of an installed editor's export:
//   tm_make_two_clip_project <folder>
// Prints the project file's path. Each clip lasts 2 s at 320 x 180 and 25 frames/s, the first with a
// 440 Hz tone, the second with 660 Hz; the first fades into the second as a new clip does.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>
#include <memory>

#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "program/app/Startup.h"

namespace {

bool MakeTwoClipProjectClip(const QString& File, int Tone) {
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc2=s=320x180:r=25:d=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("sine=f=%1:d=2:sample_rate=44100").arg(Tone),
              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
              QStringLiteral("-shortest"), File});
  return Tool.waitForFinished(-1) && Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication App(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_two_clip_project <folder>\n");
    return 2;
  }
  const QString Folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  if (!QDir().mkpath(Folder)) return 1;
  const QStringList Clips{Folder + QStringLiteral("clip1.mp4"), Folder + QStringLiteral("clip2.mp4")};
  if (!MakeTwoClipProjectClip(Clips[0], 440) || !MakeTwoClipProjectClip(Clips[1], 660)) {
    std::fprintf(stderr, "tm_make_two_clip_project: the ffmpeg tool could not make the clips\n");
    return 1;
  }
  InitFoundation();
  const QString Project = Folder + QStringLiteral("two clips.prjnsp");
  bool Ok = true;
  {
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    for (const QString& Clip : Clips) {
      auto Item = std::make_unique<TVideoItemFile>();
      Ok = Ok && Item->LoadFromFileVideo(Clip) && P.AddItem(std::move(Item), false, true, -1, true, nullptr) >= 0;
    }
    P.SetRatio(16, 9);
    if (Ok) P.SaveProject(Project, false, true);
  }
  FinalizeFoundation();
  if (!Ok || !QFileInfo::exists(Project)) {
    std::fprintf(stderr, "tm_make_two_clip_project: the project could not be written\n");
    return 1;
  }
  std::printf("%s\n", Project.toLocal8Bit().constData());
  return 0;
}
