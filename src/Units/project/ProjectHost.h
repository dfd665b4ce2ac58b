// What the project asks of the main window. The main window implements it; working projects and
// tests run without one (the project then skips the calls, and GetAspect answers 16:9).
#pragma once

#include <QString>
#include <cstdint>

class IProjectHost {
public:
  virtual ~IProjectHost() = default;
  // The project's aspect ratio X / Y; 16:9 when a term of the ratio is 0.
  virtual double GetAspect() = 0;
  // Grows or shrinks the overlay-video players' levels (0 frees them all).
  virtual void PlayerVideoLayersSetLevelCount(int32_t Value) = 0;
  // The window caption and the application title.
  virtual void SetCaption(const QString& Caption) = 0;
};

// The aspect a project without a host uses.
inline constexpr double DefaultProjectAspect = 16.0 / 9.0;
inline double HostAspect(IProjectHost* Host) { return Host ? Host->GetAspect() : DefaultProjectAspect; }
