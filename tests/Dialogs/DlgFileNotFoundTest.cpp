#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "support/TestSupport.h"

namespace {

// Runs Act on the first modal window of class T that appears (checked every 5 ms, 12000 times: a
// guard against a hang of a minute at least).
template <class T>
void OnModal(std::function<void(T*)> Act) {
  auto* Timer = new QTimer;
  Timer->setInterval(5);
  auto Tries = std::make_shared<int>(0);
  QObject::connect(Timer, &QTimer::timeout, [Timer, Act, Tries] {
    if (++*Tries > 12000) {
      Timer->deleteLater();
      return;
    }
    T* W = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!W || !W->isVisible()) return;
    Timer->stop();
    Timer->deleteLater();
    Act(W);
  });
  Timer->start();
}

}  // namespace

TEST(FileNotFound, AnswersTheButtonsAndTheClose) {
  struct Row {
    const char* Button;
    TModalResult Result;
  };
  for (const Row R : {Row{"ButtonIgnore", mrIgnore}, Row{"ButtonCancel", mrAbort}, Row{"", mrCancel}}) {
    QString Name = QStringLiteral("/nowhere/a b[1].mp4");
    QString Shown, Caption;
    OnModal<TFormFileNotFound>([&](TFormFileNotFound* F) {
      Shown = F->LabelInfo->text();
      Caption = F->windowTitle();
      if (*R.Button)
        F->findChild<QPushButton*>(QString::fromLatin1(R.Button))->click();
      else
        F->close();
    });
    // The folders looked in: the file's own, then the project's (each once).
    EXPECT_EQ(ShowFileNotFound(Name, {QStringLiteral("/proj/"), QStringLiteral("/nowhere/"), QStringLiteral("/proj/media/")}),
              R.Result)
        << R.Button;
    EXPECT_EQ(Name, QStringLiteral("/nowhere/a b[1].mp4"));
    EXPECT_EQ(Caption, QStringLiteral("Не найден медиафайл проекта"));
    EXPECT_EQ(Shown, QStringLiteral("Не найден файл «a b[1].mp4».\nОн искался в папках:\n/nowhere\n/proj\n/proj/media"));
  }
}

TEST(FileNotFound, CancelledSearchStaysOpenAndAChosenFileAnswersOk) {
  const QString Dir = MakeTestDir(QStringLiteral("found"));
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("a b[1].mp4"), "x"));
  QString Name = QStringLiteral("/gone/a b[1].mp4");
  int Searches = 0;
  bool StillOpen = false;
  OnModal<TFormFileNotFound>([&](TFormFileNotFound* F) {
    // First search: cancelled.
    OnModal<QFileDialog>([&, F](QFileDialog* D) {
      ++Searches;
      D->reject();
      QTimer::singleShot(20, F, [&, F] {
        StillOpen = F->isVisible();
        // Second search: a file is chosen.
        OnModal<QFileDialog>([&, Dir](QFileDialog* D2) {
          ++Searches;
          D2->setDirectory(Dir);
          D2->selectFile(Dir + QStringLiteral("a b[1].mp4"));
          static_cast<QDialog*>(D2)->accept();
        });
        F->ButtonFind->click();
      });
    });
    F->ButtonFind->click();
  });
  EXPECT_EQ(ShowFileNotFound(Name), mrOk);
  EXPECT_EQ(Searches, 2);
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(QFileInfo(Name).canonicalFilePath(), QFileInfo(Dir + QStringLiteral("a b[1].mp4")).canonicalFilePath());
}

TEST(FileNotFound, SearchOffersOnlyTheExactName) {
  const QString Dir = MakeTestDir(QStringLiteral("exact"));
  for (const char* N : {"a b[1].mp4", "a b1.mp4", "A B[1].mp4", "a b[1].mp4.bak", "other.mp4"})
    ASSERT_TRUE(WriteTestFile(Dir + QString::fromUtf8(N), "x"));
  ASSERT_TRUE(QDir().mkpath(Dir + QStringLiteral("sub")));
  QFileSystemModel Model;
  QSignalSpy Loaded(&Model, &QFileSystemModel::directoryLoaded);
  const QModelIndex Root = Model.setRootPath(Dir);
  ASSERT_TRUE(Loaded.wait(60000));
  TExactNameProxy Proxy(QStringLiteral("a b[1].mp4"));
  Proxy.setSourceModel(&Model);
  const QModelIndex ProxyRoot = Proxy.mapFromSource(Root);
  QStringList Shown;
  for (int i = 0; i < Proxy.rowCount(ProxyRoot); ++i) Shown << Proxy.index(i, 0, ProxyRoot).data().toString();
  Shown.sort();
  EXPECT_EQ(Shown, (QStringList{QStringLiteral("a b[1].mp4"), QStringLiteral("sub")}));
}

TEST(FileNotFound, TheHookAnswersInsteadOfTheWindow) {
  ShowFileNotFoundHook = [](QString& F) {
    F = QStringLiteral("/new/") + F.section(QLatin1Char('/'), -1);
    return mrOk;
  };
  QString Name = QStringLiteral("/old/x.jpg");
  EXPECT_EQ(ShowFileNotFound(Name), mrOk);
  EXPECT_EQ(Name, QStringLiteral("/new/x.jpg"));
  ShowFileNotFoundHook = nullptr;
}
