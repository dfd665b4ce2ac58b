// TObject: the root of the classes that pass themselves as the Sender of an event. A handler tells
// senders apart by ClassName() ("TFFPlayer") or by a dynamic_cast.
#pragma once

#include <QString>

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  virtual QString ClassName() const { return QStringLiteral("TObject"); }
};
