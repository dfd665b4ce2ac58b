// A project host that records every call the project makes, for the project model's tests.
#pragma once

#include <QString>
#include <QStringList>

#include "Units/project/ProjectHost.h"

class TProjectHostRecorder : public IProjectHost {
public:
  double GetAspect() override {
    Calls << QStringLiteral("GetAspect");
    return Aspect;
  }
  void PlayerVideoLayersSetLevelCount(int32_t Value) override {
    Calls << QStringLiteral("PlayerVideoLayersSetLevelCount %1").arg(Value);
  }
  void SetCaption(const QString& Caption) override { Calls << QStringLiteral("SetCaption ") + Caption; }

  // What GetAspect answers.
  double Aspect = 16.0 / 9.0;
  // One line per call, in order: the member's name and its arguments.
  QStringList Calls;
};
