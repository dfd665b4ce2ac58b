#include "program/app/Application.h"

#include <QEvent>

#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/base/TsanAnnotations.h"
#include "platform/widgets/WheelFocus.h"

namespace {

// What reaches the handler for a thrown value that is no exception class of ours or the library's.
class TUnknownException : public Exception {
public:
  TUnknownException() : Exception(QStringLiteral("unknown")) {}
  QString ClassName() const override { return QStringLiteral("unknown"); }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallWheelFocusRule(this); }

TApplication::~TApplication() = default;

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

bool TApplication::FilteredEventType(int Type) {
  switch (Type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  // Qt also sends events on other threads (a thread change to an object a worker moves): those go
  // straight on, and neither the filter nor the handler, which belong to this thread, is touched.
  if (!IsMainThread()) return QApplication::notify(Receiver, Event);
  // A posted event may come from another thread: what it carries was written there.
  TsanAcquire(Event);
  try {
    // QApplication hands a declined input event on to the receiver's parents inside this call, not
    // through notify again: the filter sees each event once, at the widget it is for.
    if (MessageFilter && FilteredEventType(Event->type()) && Receiver->isWidgetType() && MessageFilter(Receiver, Event))
      return true;
    return QApplication::notify(Receiver, Event);
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& E) {
    Report(E);
    return false;
  } catch (...) {
    Report(TUnknownException());
    return false;
  }
}

void TApplication::Report(const std::exception& E) {
  // The handler's own failure ends here too.
  try {
    if (OnException) OnException(E);
  } catch (...) {
  }
}
