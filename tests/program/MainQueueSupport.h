// Working off the main window's add-media queue in a test, as the window's timer would.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <functional>

#include "program/window/Main.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/ModalSupport.h"

// Runs events until Done holds (the watchdog ends a test that waits for ever).
inline void RunAddMediaEventsUntil(const std::function<bool()>& Done) {
  while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Works the queue off, answering each message box with OK; the boxes' texts. A modal window of
// another kind fails the test.
inline QStringList RunAddMediaQueue(TMainForm& W) {
  QStringList Texts;
  int Others = 0;
  AnswerModalsDuring<TMessageForm>(
      [&] {
        RunAddMediaEventsUntil([&] {
          return NewFilesQueue.empty() && W.TimerAddNewFiles && W.TimerAddNewFiles->Tag == 0 &&
                 !W.TimerAddNewFiles->Enabled();
        });
      },
      [&](TMessageForm* F) {
        if (auto* L = F->findChild<QLabel*>(QStringLiteral("Message"))) Texts << L->text();
        F->done(IDOK);
      },
      &Others);
  EXPECT_EQ(Others, 0);
  return Texts;
}
