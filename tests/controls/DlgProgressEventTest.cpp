#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>
#include <thread>

#include "controls/ControlTestSupport.h"
#include "controls/DlgProgressEvent.h"

TEST(FormProgressEvent, HasItsLayout) {
  THostWindow host(800, 600);
  TFormProgressEvent form(host());
  EXPECT_EQ(form.size(), QSize(400, 118));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Загрузка..."));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.ButtonCancel->text(), QStringLiteral("Отмена"));
  EXPECT_EQ(form.DataInt, -1);
  EXPECT_EQ(form.Data, nullptr);
}

TEST(FormProgressEvent, RunsTheRoutineOnceAndReturnsItsResult) {
  THostWindow host;
  TFormProgressEvent form(host());
  int runs = 0;
  form.OnProgressEvent = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &form);
    ++runs;
    for (int i = 1; i <= 10; ++i) {
      form.ProgressBar->setValue(i * 10);
      form.ProcessMessages();
    }
    form.SetModalResult(mrOk);
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form.ProgressBar->value(), 100);
  // A second showing starts it again, once.
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(runs, 2);
}

TEST(FormProgressEvent, CancelDuringTheRoutineWaitsForItsReturn) {
  THostWindow host;
  TFormProgressEvent form(host());
  bool returned = false;
  bool sawStop = false;
  form.OnProgressEvent = [&](TObject*) {
    // Pressed from the routine's own message loop.
    QTimer::singleShot(0, form.ButtonCancel, [&] { form.ButtonCancel->click(); });
    QElapsedTimer clock;
    clock.start();
    while (!form.Stop.load() && clock.elapsed() < 60000) form.ProcessMessages();
    sawStop = form.Stop.load();
    // Still open while the routine runs.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.ButtonCancel->isEnabled());
    returned = true;
  };
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(returned);

  // A routine that sets mrOk on its way out replaces the cancel.
  form.OnProgressEvent = [&](TObject*) {
    form.ButtonCancel->click();
    form.SetModalResult(mrOk);
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST(FormProgressEvent, WithoutRoutineStaysOpenUntilCancel) {
  THostWindow host;
  TFormProgressEvent form(host());
  // Open once its loop runs; closed by nothing but the button.
  QTimer::singleShot(0, &form, [&] {
    EXPECT_TRUE(form.isVisible());
    form.ButtonCancel->click();
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_TRUE(form.Stop.load());
}

TEST(FormProgressEvent, WorkerRunsUntilCancelWhileTheWindowAnswers) {
  THostWindow host;
  TFormProgressEvent form(host());
  std::atomic<int> posted{0};
  form.OnProgressWork = [&](TProgressWork& Work) {
    int64_t i = 0;
    while (!Work.Stopped()) {
      Work.SetProgress(++i % 100, 100);
      if (i % 1000 == 0) Work.Post([&] { ++posted; });
      std::this_thread::yield();
    }
  };
  int maxBar = 0;
  // Cancel once the bar has moved (or after a generous limit, on a very slow machine), so the window
  // is seen answering however long the worker takes to start.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    maxBar = std::max(maxBar, form.ProgressBar->value());
    if (maxBar > 0 && form.ButtonCancel->isEnabled()) form.ButtonCancel->click();
  });
  watch.start(5);
  QTimer::singleShot(60000, form.ButtonCancel, [&] { form.ButtonCancel->click(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_GT(maxBar, 0);
}

TEST(FormProgressEvent, WorkerEndsWithOkOrRaisesItsError) {
  THostWindow host;
  TFormProgressEvent form(host());
  std::atomic<bool> ran{false};
  form.OnProgressWork = [&](TProgressWork& Work) {
    Work.SetProgress(1, 1);
    ran = true;
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(form.ProgressBar->value(), 100);

  form.OnProgressWork = [](TProgressWork&) { throw std::runtime_error("broken"); };
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
  EXPECT_EQ(form.ModalResult(), mrAbort);
}

TEST(FormProgressEvent, DestructionStopsAndJoinsTheWorker) {
  THostWindow host;
  std::atomic<bool> stopped{false};
  {
    auto* form = new TFormProgressEvent(host());
    form->OnProgressWork = [&, form](TProgressWork& Work) {
      // Running: the window is closed under it, and the worker waits for its stop.
      Work.Post([form] { form->done(mrNone); });
      while (!Work.Stopped()) std::this_thread::yield();
      stopped = true;
    };
    form->ShowModal();
    delete form;
  }
  // Joined by the destruction: the worker has ended by then.
  EXPECT_TRUE(stopped.load());
}
