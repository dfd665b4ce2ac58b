// The application object of the program: a QApplication whose every dispatch on the user-interface
// thread is guarded, and which hands each input event to the main window's message filter on its
// delivery to the widget it is for.
//
// An exception that leaves a dispatch (a timer slot, a paint, a queued call, an input handler) is
// caught here: EAbort silently, anything else handed to OnException with the exception (ours, any
// std::exception, or an "unknown" one for anything else), and the dispatch answers false. The
// program goes on.
//
// It also holds the wheel rule of every window (WheelFocus.h): a number or list box that has not the
// focus leaves the wheel to the page around it.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* Receiver, QEvent* Event) override;

  // The message filter: called for key presses (and the shortcut check that comes before a press is
  // matched against the shortcuts), pointer moves, presses and releases and wheel turns,
  // once per event, on its delivery to a widget (never on the copies Qt hands on to its parents, nor
  // on its delivery to the window system's window); True consumes the event.
  std::function<bool(QObject* Receiver, QEvent* Event)> MessageFilter;
  // Called on the user-interface thread with the exception a dispatch let out.
  std::function<void(const std::exception& E)> OnException;

  // The running application object when it is a TApplication; null otherwise.
  static TApplication* Instance();
  // Whether Type is one of the input events the message filter sees.
  static bool FilteredEventType(int Type);

private:
  void Report(const std::exception& E);
};
