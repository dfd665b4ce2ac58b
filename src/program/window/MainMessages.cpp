// The messages the main window handles besides its controls' events: dropped files, requests of a
// second program instance (a per-user local socket), the project chosen in the recent-projects
// popup, the overlay refresh and the change of the default audio device.
//
// Requests: another instance of the same user connects to the socket and writes one text, UTF-16
// ended by a zero character ("e" + the absolute path of a project); the window queues it, answers
// one byte and signals the event, on which the event-wait thread posts WM_USER + 1.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QStandardPaths>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include "Main.h"
#include "engine/audio/BassPlayer.h"
#include "engine/media/DVDRipping.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "engine/render/RenderModes.h"
#include "foundation/Consts.h"
#include "platform/base/Messages.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The largest request: 32 KiB of UTF-16.
constexpr qint64 MaxRequestBytes = 32 * 1024;

bool IsProjectFileName(const QString& FileName) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  return Ext == QLatin1String("PRJSP") || Ext == QLatin1String("PRJNSP");
}

QByteArray RequestBytes(const QString& Text) {
  QByteArray B(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  B.append('\0').append('\0');
  return B;
}

}  // namespace

// ---- The request channel ----

QString TMainForm::RequestSocketName() {
  QString Dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (Dir.isEmpty()) Dir = QDir::tempPath();
  return Dir + QStringLiteral("/TessaroMEDIA-%1.requests").arg(getuid());
}

bool TMainForm::OfferProjectToRunningInstance(const QString& FileName, int TimeoutMs) {
  QLocalSocket Socket;
  Socket.connectToServer(RequestSocketName());
  if (!Socket.waitForConnected(TimeoutMs)) return false;
  Socket.write(RequestBytes(QStringLiteral("e") + QFileInfo(FileName).absoluteFilePath()));
  if (!Socket.waitForBytesWritten(TimeoutMs)) return false;
  // Taken once the running editor has queued it and answered.
  if (!Socket.waitForReadyRead(TimeoutMs)) return false;
  const bool Taken = Socket.read(1) == "1";
  Socket.disconnectFromServer();
  return Taken;
}

void TMainForm::StartRequestListener() {
  if (FRequestServer) return;
  FRequestEvent = std::make_unique<TEvent>(false, false);
  WaitEventHandle = FRequestEvent.get();
  EventWaitThread = std::make_unique<TEventWaitThread>();
  EventWaitThread->start();
  FRequestServer = new QLocalServer(this);
  FRequestServer->setSocketOptions(QLocalServer::UserAccessOption);
  const QString Name = RequestSocketName();
  if (!FRequestServer->listen(Name)) {
    // A socket left by an editor that ended without removing it is replaced; a live one is kept.
    QLocalSocket Probe;
    Probe.connectToServer(Name);
    const bool Live = Probe.waitForConnected(500);
    Probe.abort();
    if (!Live) {
      QLocalServer::removeServer(Name);
      FRequestServer->listen(Name);
    }
  }
  if (!FRequestServer->isListening()) AppLog->LogE(QStringLiteral("Request listener: ") + FRequestServer->errorString());
  connect(FRequestServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* S = FRequestServer->nextPendingConnection()) {
      connect(S, &QLocalSocket::disconnected, S, &QObject::deleteLater);
      connect(S, &QLocalSocket::readyRead, this, [this, S] {
        QByteArray Data = S->property("Request").toByteArray() + S->readAll();
        if (Data.size() > MaxRequestBytes) {
          S->abort();
          return;
        }
        for (qsizetype i = 0; i + 1 < Data.size(); i += 2)
          if (Data[i] == '\0' && Data[i + 1] == '\0') {
            FRequests << QString::fromUtf16(reinterpret_cast<const char16_t*>(Data.constData()), i / 2);
            S->write("1");
            S->flush();
            if (FRequestEvent) FRequestEvent->SetEvent();
            S->setProperty("Request", QByteArray());
            return;
          }
        S->setProperty("Request", Data);
      });
    }
  });
}

void TMainForm::StopRequestListener() {
  if (FRequestServer) {
    FRequestServer->close();
    delete FRequestServer;
    FRequestServer = nullptr;
  }
  if (FRequestEvent) FRequestEvent->Abandon();
  EventWaitThread.reset();
  if (WaitEventHandle.load() == FRequestEvent.get()) WaitEventHandle = nullptr;
  FRequestEvent.reset();
}

QString TMainForm::ReadMailslotMessage() { return FRequests.isEmpty() ? QString() : FRequests.takeFirst(); }

void TMainForm::BringApplicationToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

// ---- Messages ----

bool TMainForm::event(QEvent* event) {
  const QEvent::Type T = event->type();
  if (T == QEvent::WindowActivate) FormActivate();
  try {
    if (T == UserMessageEventType(WM_USER + 1)) {
      WMRequests();
      return true;
    }
    if (T == UserMessageEventType(WM_USER + 10)) {
      int64_t Prev = FPlxPrevTime, Next = FPlxNextTime;
      PlxUpdateVisibleLayer(FPlxUpdateVisibleLayerTime, Prev, Next, true);
      FPlxPrevTime = Prev;
      FPlxNextTime = Next;
      FPlxUpdateVisibleLayerTimeOld = FPlxUpdateVisibleLayerTime.load();
      return true;
    }
    if (T == UserMessageEventType(WM_USER + 11)) {
      WMRecentProject();
      return true;
    }
    if (T == UserMessageEventType(WM_USER + 1003)) {
      WMAudioDeviceChanged();
      return true;
    }
  } catch (const std::exception& E) {
    AppLog->LogE(QStringLiteral("Message %1 Except: %2").arg(int(T)).arg(QString::fromUtf8(E.what())));
    return true;
  }
  return QMainWindow::event(event);
}

void TMainForm::PostHorizMenuEntry(int32_t Index) {
  QMetaObject::invokeMethod(this, [this, Index] { WMHorizMenuEntry(Index); }, Qt::QueuedConnection);
}

void TMainForm::WMHorizMenuEntry(int32_t Index) {
  try {
    if (Index < 0 || size_t(Index) >= HorizMenuItems.size() || !MainMenu) return;
    if (QAction* Label = HorizMenuItems[size_t(Index)].mLabel) MainMenu->setActiveAction(Label);
  } catch (...) {
    AppLog->LogE(QStringLiteral("WMHorizMenuEntry Except"));
  }
}

void TMainForm::WMRequests() {
  if (FProjectBusy) {
    // The requests wait in their queue until the running command has finished.
    QTimer::singleShot(50, this, [] { PostMainWindowMessage(WM_USER + 1); });
    return;
  }
  BringApplicationToFront();
  for (QString Text = ReadMailslotMessage(); !Text.isEmpty(); Text = ReadMailslotMessage()) {
    if (!Text.startsWith(QLatin1Char('e'))) continue;
    const QString FileName = Text.mid(1);
    // Only an existing project file is opened.
    if (IsProjectFileName(FileName) && QFileInfo(FileName).isFile()) OpenProjectFile(FileName);
  }
  // A stand-alone tool that is open stays in front of the window.
  if (IsCuttingVideoOpen() && FormCuttingVideo) {
    setEnabled(false);
    FormCuttingVideo->raise();
    FormCuttingVideo->activateWindow();
  }
}

void TMainForm::WMRecentProject() {
  if (FProjectBusy) {
    QTimer::singleShot(50, this, [] { PostMainWindowMessage(WM_USER + 11); });
    return;
  }
  // Guarded: a changed project is never dropped unasked.
  if (!RecentProjectFileName.isEmpty()) OpenProjectFile(RecentProjectFileName);
}

void TMainForm::WMAudioDeviceChanged() {
  TimerBassPlayerReinit->SetEnabled(false);
  TimerBassPlayerReinit->SetEnabled(true);
  if (FormTextToSpeech) FormTextToSpeech->AudioDeviceChanged();
}

bool TMainForm::TimeLineAbilityDragDropToTrackVideoLayers() {
  if (!TimeLine) return false;
  TFrameList& Frames = TimeLine->FrameList();
  bool Ability = Frames.Count() >= 2;
  if (!Ability) return false;
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    if (!F || !F->FSelect) continue;
    Ability = F->DataPointer && F->DataPointer->TypeItem == tiVideo;
    if (!Ability) break;
  }
  return Ability;
}

// ---- Dropped files ----

void TMainForm::DropFiles(const QStringList& Names) {
  if (FProjectBusy) {
    QTimer::singleShot(50, this, [this, Names] { DropFiles(Names); });
    return;
  }
  QStringList List;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    QStringList Dvd;
    for (const QString& Name : Names) {
      const QFileInfo I(Name);
      if (!DVDFolderOfPath(Name).isEmpty()) {
        Dvd << Name;
        continue;
      }
      if (I.isFile() && IsProjectFileName(Name)) {
        List.clear();
        // Nothing of this drop reaches the queue: the next add must not insert at its marker.
        IsDragPhotosOrVideos = false;
        IsDragOnlyAudio = false;
        QApplication::restoreOverrideCursor();
        OpenProjectFile(I.absoluteFilePath());
        return;
      }
      if (I.isFile()) {
        if (FileExtInList(Name, VideoExts) || FileExtInList(Name, PictureExts) || FileExtInList(Name, AudioExts))
          List << I.absoluteFilePath();
        else
          LastRejectedDropName = I.fileName();
      } else if (I.isDir() && !I.isSymLink()) {
        FindFilesByExt(I.absoluteFilePath(), List, VideoExts, true);
        FindFilesByExt(I.absoluteFilePath(), List, PictureExts, true);
      }
    }
    // A DVD's clips join the dropped files as title names (the Files page lists files only).
    const QStringList Titles = ExpandDVDChoices(Dvd);
    if (List.isEmpty() && Titles.isEmpty()) {
      IsDragPhotosOrVideos = false;
      IsDragOnlyAudio = false;
    } else {
      setEnabled(false);
      try {
        // The Files page lists what was dropped, as it lists what the add command chose.
        for (const QString& Name : List) AddMediaFile(Name);
        AddFiles(List + Titles);
      } catch (...) {
        setEnabled(true);
        throw;
      }
      setEnabled(true);
    }
  } catch (const std::exception& E) {
    AppLog->LogE(QStringLiteral("DropFiles Except: ") + QString::fromUtf8(E.what()));
  }
  QApplication::restoreOverrideCursor();
}
