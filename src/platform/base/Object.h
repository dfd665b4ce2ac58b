// TObject: the root of the classes that pass themselves as the Sender of an event: model objects,
// players and widgets (beside their Qt base) alike. A handler tells senders apart by comparing the
// pointer, by ClassName() ("TFFPlayer") or by a dynamic_cast.
#pragma once

#include <QString>
#include <functional>

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  virtual QString ClassName() const { return QStringLiteral("TObject"); }
};

// The plain event: only its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;
