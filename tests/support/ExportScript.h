// Saving a video as a user does, for the tests and the benchmarks: a timer answers the windows an
// export opens (the export dialog's pages, the file dialog, the message boxes) and records what they
// showed.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"

// What the run's windows are answered with, and what they showed.
struct TExportScript {
  QString Target;                                      // the file the file dialog returns
  std::function<void(TFormCreateVideo*)> Kind;         // on the output-kinds page: presses a kind's button
  std::function<void(TFormCreateVideo*)> Choose;       // picks the entry and quality on the dialog's pages
  std::function<bool(TFormCreateVideo*)> CancelWhen;   // during the run: True presses Cancel
  int32_t Answer = IDYES;                              // the answer to a question
  std::function<bool()> AnswerStopWhen;               // the stop question stays open until it holds
  QStringList Messages;                                // every message box's text
  bool Cancelled = false;
  int32_t EndPage = -1;                                // the dialog's page when it closed
  bool SawRun = false;                                 // the progress page showed
  std::vector<int32_t> Gauges;                         // video gauge values seen, in order
  std::function<void(TFormCreateVideo*)> OnRun;        // called at every look at the progress page
  std::array<int32_t, 3> Stages{};                     // the stage pictures last seen
  QString Elapsed;                                     // the elapsed-time label last seen
  QString EndFile;                                     // the file the run wrote to
  int64_t FileChosen = 0;                              // when the file dialog was answered (steady clock, ns)

  // Runs Open (which shows the export dialog modally) while a timer answers the windows.
  void Run(const std::function<void()>& Open) {
    bool Driven = false;
    QTimer Poll;
    Poll.setInterval(10);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
      QWidget* W = QApplication::activeModalWidget();
      if (auto* Box = qobject_cast<TMessageForm*>(W)) {
        if (Box->property("answered").toBool()) return;
        const QString Text = Box->findChild<QLabel*>(QStringLiteral("Message"))->text();
        const bool Question = Text == TxtConvertConfirmStopConversion;
        if (Question && AnswerStopWhen && !AnswerStopWhen()) return;
        Box->setProperty("answered", true);
        Messages << Text;
        const int32_t A = Question ? Answer : IDOK;
        QTimer::singleShot(0, Box, [Box, A] { Box->done(A); });
      } else if (auto* Missing = qobject_cast<QMessageBox*>(W)) {
        // The missing files' message: recorded and closed without a search.
        if (Missing->property("answered").toBool()) return;
        Missing->setProperty("answered", true);
        Messages << Missing->text();
        QTimer::singleShot(0, Missing, [Missing] { Missing->reject(); });
      } else if (auto* Files = qobject_cast<QFileDialog*>(W)) {
        if (Files->property("answered").toBool()) return;
        Files->setProperty("answered", true);
        Files->selectFile(Target);
        FileChosen = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
        // Typed into the name field right before the answer, as a user types it: selectFile leaves the
        // field alone while it has the focus, and the dialog shows its own proposal there.
        QTimer::singleShot(0, Files, [Files, Chosen = Target] {
          Files->setDirectory(QFileInfo(Chosen).path());
          if (auto* Name = Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            Name->setText(QFileInfo(Chosen).fileName());
          else
            Files->selectFile(Chosen);
          static_cast<QDialog*>(Files)->done(QDialog::Accepted);
        });
      } else if (auto* D = qobject_cast<TFormCreateVideo*>(W)) {
        if (Kind && !D->property("kindPressed").toBool() && D->ActivePage() == TFormCreateVideo::pageVideoButtons) {
          D->setProperty("kindPressed", true);
          Kind(D);
          return;
        }
        if (!Driven && (D->ActivePage() == TFormCreateVideo::pageQuality ||
                        D->ActivePage() == TFormCreateVideo::pagePresets)) {
          Driven = true;
          if (Choose) Choose(D);
          QTimer::singleShot(0, D, [D] { D->SpeedButtonNextClick(); });
          return;
        }
        if (D->ActivePage() == TFormCreateVideo::pageProgress) {
          SawRun = true;
          EndFile = D->EndFileName;
          if (Gauges.empty() || Gauges.back() != D->GaugeVideo()) Gauges.push_back(D->GaugeVideo());
          if (OnRun) OnRun(D);
          if (CancelWhen && !Cancelled && CancelWhen(D)) {
            Cancelled = true;
            QTimer::singleShot(0, D, [D] { D->SpeedButtonExitClick(); });
          }
        }
        if (D->ActivePage() == TFormCreateVideo::pageEndConvert && !D->property("closing").toBool()) {
          D->setProperty("closing", true);
          QTimer::singleShot(0, D, [D] { D->CloseWithoutQuery(); });
        }
        EndPage = D->ActivePage();
        Stages = D->StageStates;
        Elapsed = D->LabelTotalTime->text();
      }
    });
    Poll.start();
    Open();
    Poll.stop();
  }
};
