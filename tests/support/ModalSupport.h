// Driving modal windows from a test: a timer looks for the modal window the code under test opens
// and acts on it inside its event loop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <vector>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "support/Watchdog.h"
#include <functional>

#include "foundation/MessageDialog.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QLineEdit>

// Types Paths, files of one folder that the dialog's filter shows, into its name box as a user
// does. The dialog takes typed names from its list of the folder, and only those it has listed so
// far: on a busy machine the names are typed again until the dialog offers every one of them.
inline bool TypeFileNames(QFileDialog* D, const QStringList& Paths) {
  auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!Edit || Paths.isEmpty()) return false;
  D->setDirectory(QFileInfo(Paths.first()).absolutePath());
  QStringList Names;
  for (const QString& P : Paths)
    Names << (Paths.size() > 1 ? QLatin1Char('"') + QFileInfo(P).fileName() + QLatin1Char('"') : QFileInfo(P).fileName());
  const QString Typed = Names.join(QLatin1Char(' '));
  QStringList Wanted;
  for (const QString& P : Paths) Wanted << QFileInfo(P).absoluteFilePath();
  const auto ClearSelection = [D] {
    for (QAbstractItemView* View : D->findChildren<QAbstractItemView*>())
      if (View->selectionModel()) View->clearSelection();
  };
  const auto Answers = [&] {
    QStringList Chosen;
    for (const QString& F : D->selectedFiles()) Chosen << QFileInfo(F).absoluteFilePath();
    return Chosen == Wanted;
  };
  // Typing selects the rows of the typed names the dialog's model has found so far, and which of
  // them stay selected depends on what was selected before and on where the focus is (a dialog used
  // a second time, with the focus in its name field, can leave a typed name out). With no row
  // selected the dialog answers the typed names, in their order: each try clears the selection that
  // typing made.
  if (!WaitFor([&] {
        ClearSelection();
        Edit->clear();
        Edit->setText(Typed);
        ClearSelection();
        return Answers();
      }))
    return false;
  // The model may still add rows and select them (a file written just before) until the answer: with
  // no row selected the dialog answers the typed names, in their order. The caller accepts before any
  // event runs.
  ClearSelection();
  return Answers();
}

// Runs Show (which opens a modal window of class T and returns when it closes) while a timer waits
// for that window and calls Act once with it. A guard against a hang: a modal window still open ten
// seconds after Act has answered it, or another modal window that stays open as long, is closed with
// the result -99, so a test that fails to close it fails instead of hanging. The window of T is never
// closed before Act has had it, however long it takes to appear, nor while Act runs.
template <class T, class R>
R WithModal(const std::function<R()>& Show, const std::function<void(T*)>& Act) {
  bool acted = false, acting = false;
  QTimer finder;
  QTimer watchdog;
  finder.setInterval(5);
  QObject::connect(&finder, &QTimer::timeout, [&] {
    T* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || acted) return;
    acted = true;
    finder.stop();
    acting = true;
    Act(window);
    acting = false;
    watchdog.start();  // the count begins with the answer
  });
  watchdog.setSingleShot(true);
  watchdog.setInterval(10000 * SlowBuildFactor());
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (acting || (!acted && qobject_cast<T*>(modal))) return watchdog.start();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(-99);
  });
  finder.start();
  watchdog.start();
  const R result = Show();
  EXPECT_TRUE(acted) << "no modal window appeared";
  return result;
}

// Runs Open, which shows a modal window of class T, and lets Act work that window once it shows
// (Act answers every window it opens, this one included); false when no such window showed. Unlike
// WithModal no guard closes a window later on, so that a long run the window starts (a progress
// window of many steps) is never cut short.
template <class T>
bool ActInModal(const std::function<void()>& Open, const std::function<void(T*)>& Act) {
  QTimer finder;
  finder.setInterval(10);
  bool shown = false;
  QObject::connect(&finder, &QTimer::timeout, [&] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || shown || !window->isVisible()) return;
    shown = true;
    finder.stop();
    Act(window);
  });
  finder.start();
  Open();
  return shown;
}

// Closes a modal window as no user answer would: a dialog with the result -99, another window shut.
inline void CloseModalWindow(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window))
    dialog->done(-99);
  else
    window->close();
}

// Runs Body and counts the modal windows that opened meanwhile; each is closed at once (a dialog
// with the result -99), so code that should open none fails its test instead of waiting for a user.
inline int ModalWindowsDuring(const std::function<void()>& Body) {
  int opened = 0;
  QTimer finder;
  finder.setInterval(5);
  QObject::connect(&finder, &QTimer::timeout, [&] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) return;
    ++opened;
    CloseModalWindow(window);
  });
  finder.start();
  Body();
  return opened;
}

// Runs Body; every modal window of class T that opens meanwhile is handed once to Answer, which
// answers it as a user would (it must close it), and counted. A modal window of another class is
// closed (a dialog with the result -99) and counted apart in Others when given. The modal window
// Body runs in (active before it starts) is none of these, also when it is active again for a
// moment while a box of Body's opens or closes.
template <class T>
int AnswerModalsDuring(const std::function<void()>& Body, const std::function<void(T*)>& Answer,
                       int* Others = nullptr) {
  int answered = 0;
  QPointer<QWidget> last;  // null once that window is gone (a new one may take its address)
  const QPointer<QWidget> outer = QApplication::activeModalWidget();
  QTimer finder;
  finder.setInterval(5);
  QObject::connect(&finder, &QTimer::timeout, [&] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || window == last || window == outer) return;
    last = window;
    if (T* typed = qobject_cast<T*>(window)) {
      ++answered;
      QTimer::singleShot(0, typed, [Answer, typed] { Answer(typed); });
      return;
    }
    if (Others) ++*Others;
    CloseModalWindow(window);
  });
  finder.start();
  Body();
  return answered;
}

// Answers the message boxes and file dialogs the code under test opens, one action per window in
// order. A box's text is recorded; a window beyond the script is closed (a box by its Esc button).
class TModalScript {
public:
  using TAction = std::function<void(QWidget*)>;
  explicit TModalScript(std::vector<TAction> Actions) : FActions(std::move(Actions)) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }
  QStringList Texts;  // the message boxes' texts, "<file dialog>" for a file dialog
  // Object names of other windows the script answers too (recorded as "<name>").
  QStringList Windows;
  int Seen() const { return FSeen; }

  // Button answers for message boxes.
  static TAction Press(const QString& Caption) {
    return [Caption](QWidget* W) {
      for (QPushButton* B : W->findChildren<QPushButton*>())
        if (B->text() == Caption) {
          B->click();
          return;
        }
      W->close();
    };
  }
  static TAction Yes() { return Press(QStringLiteral("Да")); }
  static TAction No() { return Press(QStringLiteral("Нет")); }
  static TAction Cancel() { return Press(QStringLiteral("Отмена")); }
  static TAction Ok() { return Press(QStringLiteral("OK")); }
  // The box's title-bar close.
  static TAction CloseBox() {
    return [](QWidget* W) { W->close(); };
  }
  // A file dialog accepted with Path, or cancelled with an empty one.
  static TAction File(const QString& Path) {
    return [Path](QWidget* W) {
      auto* D = qobject_cast<QFileDialog*>(W);
      if (!D) return W->close(), void();
      if (Path.isEmpty()) return D->reject();
      D->selectFile(Path);
      static_cast<QDialog*>(D)->done(QDialog::Accepted);
    };
  }

private:
  void Poll() {
    QWidget* W = QApplication::activeModalWidget();
    // Progress windows of a load are modal too: they are left alone.
    if (!W || W == FLast) return;
    const bool Other = Windows.contains(W->objectName());
    if (!Other && !(qobject_cast<TMessageForm*>(W) || qobject_cast<QFileDialog*>(W))) return;
    FLast = W;
    ++FSeen;
    if (Other)
      Texts << QLatin1Char('<') + W->objectName() + QLatin1Char('>');
    else if (auto* L = W->findChild<QLabel*>(QStringLiteral("Message")))
      Texts << L->text();
    else
      Texts << QStringLiteral("<file dialog>");
    const size_t I = size_t(FSeen - 1);
    TAction A = I < FActions.size() ? FActions[I] : CloseBox();
    QTimer::singleShot(0, W, [A, W] { A(W); });
  }
  std::vector<TAction> FActions;
  QTimer FTimer;
  QPointer<QWidget> FLast;  // cleared when that window is gone (a new one may reuse its address)
  int FSeen = 0;
};
