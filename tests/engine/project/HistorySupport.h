// A project on a headless storyboard with a recording host, and the helpers the undo history's
// tests share: clips added as editing commands add them, and the snapshot text of a project with
// the positions of embedded records masked and their bytes replaced by a digest.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QString>
#include <memory>

#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectFolders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerStream.h"
#include "platform/raster/Bitmap32.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

struct THistoryProject {
  explicit THistoryProject(const QString& Name) : Folders(Name), P(&Host) {
    P.StoryBoard = &Board;
    // An empty lane read back from a section has its fades off (the section reader's rule): the
    // lanes start that way, so a restored empty lane equals the one it was taken from.
    Board.LayerMusic().FadersEnabled = false;
    Board.LayerRecords().FadersEnabled = false;
    Photo = Folders.Dir + QStringLiteral("p.png");
    QImage I(16, 12, QImage::Format_RGB32);
    I.fill(qRgb(10, 200, 30));
    EXPECT_TRUE(WriteTestFile(Photo, EncodedPicture(I, "png")));
    Preview.SetSize(8, 6);
    Preview.Clear(0xFF102030u);
  }

  // A photo clip of Duration ms appended as the add command does; its frame index.
  int32_t AddPhoto(int64_t Duration) {
    auto V = std::make_unique<TVideoItemPhoto>();
    V->PhotoFile = Photo;
    V->Duration = Duration;
    return P.AddItem(std::move(V), false, true, -1, true, nullptr);
  }
  // A video clip copied from Probed (made with sound) whose frame carries an envelope; its index.
  int32_t AddVideo(const TVideoItemFile& Probed, int64_t CutEnd) {
    std::unique_ptr<TVideoItem> V = TProjectSplicer::DuplicateItem(Probed);
    static_cast<TVideoItemFile*>(V.get())->CutEnd = CutEnd;
    return P.AddItem(std::move(V), false, true, -1, true, nullptr);
  }
  TVideoItem* Clip(int32_t Index) const { return P.FrameItem(Index); }
  TFrame* Frame(int32_t Index) { return Board.FrameList().GetFrame(Index); }
  // The clip IDs in storyboard order.
  std::vector<int32_t> Ids() {
    std::vector<int32_t> R;
    for (int32_t i = 0; i < Board.FrameList().Count(); ++i) R.push_back(Clip(i) ? Clip(i)->ID() : -100);
    return R;
  }
  // The project's list holds the frames' clips in their order.
  bool ListMirrorsFrames() {
    if (P.Count() != Board.FrameList().Count()) return false;
    for (int32_t i = 0; i < P.Count(); ++i)
      if (P.List[size_t(i)].get() != Frame(i)->DataPointer) return false;
    return true;
  }
  // A whole record of the present state.
  std::unique_ptr<THistorySPRecord> Whole() {
    auto R = std::make_unique<THistorySPRecord>();
    R->FillFromSplicer(&P, &Host);
    return R;
  }

  TProjectFolders Folders;
  TProjectHostRecorder Host;
  TStoryboardModel Board;
  TProjectSplicer P;
  QString Photo;
  TBitmap32 Preview;
};

// The whole-project snapshot of P as text: every element with its text, an embedded record's
// position masked, a stream's bytes given as their digest and an embedded file by its bare name
// (a clip made again unpacks into a work folder of its own).
inline QString HistorySnapshotText(TProjectSplicer& P) {
  QByteArray Bytes;
  SaveSnapshotProject(Bytes, &P);
  TProjectStream PS;
  if (!PS.LoadFromBytes(Bytes)) return QStringLiteral("<no container>");
  QString Out;
  std::function<void(TElementDocXML*, int)> Dump = [&](TElementDocXML* E, int Depth) {
    Out += QString(Depth, QLatin1Char(' ')) + E->Name() + QStringLiteral(" = ") + E->Text() + QLatin1Char('\n');
    for (TElementDocXML* C : E->Elements()) {
      const bool Embedded = C->Elements().size() == 1 && C->Elements()[0]->Name() == QStringLiteral("BeginPos");
      if (!Embedded) {
        Dump(C, Depth + 1);
        continue;
      }
      bool Number = false;
      C->Text().toLongLong(&Number);
      if (!Number) {
        Out += QString(Depth + 1, QLatin1Char(' ')) + C->Name() + QStringLiteral(" = file ") +
               C->Text().section(QLatin1Char('/'), -1) + QLatin1Char('\n');
        continue;
      }
      QBuffer B;
      B.open(QIODevice::ReadWrite);
      PS.ReadStream(E, C->Name(), &B);
      Out += QString(Depth + 1, QLatin1Char(' ')) + C->Name() + QStringLiteral(" = ") + C->Text() + QStringLiteral(" #") +
             QString::fromLatin1(QCryptographicHash::hash(B.data(), QCryptographicHash::Md5).toHex()) + QLatin1Char('\n');
    }
  };
  Dump(PS.GetRoot(), 0);
  return Out;
}
