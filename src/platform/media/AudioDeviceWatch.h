// Following the sound server's output devices: a new default output, outputs that come and go,
// and changes of an output's settings, each handed to a client as the five notifications of a
// device listener. The watch runs the sound server's client loop on a thread of its own (no server
// is started for it, and it waits 1 s at most for the connection); the client's calls come on that
// thread and should only post their work elsewhere.
//
// Without a sound server the watch starts nothing: it logs one line and stays idle. A server that
// goes away later ends the watch quietly; no call reaches the client after that.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The notifications of an output-device listener; each answers 0 (done).
class IAudioDeviceClient {
public:
  virtual ~IAudioDeviceClient() = default;
  virtual int32_t OnDeviceStateChanged(const QString& DeviceId, uint32_t NewState) = 0;
  virtual int32_t OnDeviceAdded(const QString& DeviceId) = 0;
  virtual int32_t OnDeviceRemoved(const QString& DeviceId) = 0;
  // Flow 0 output, Role 0 the console role (the only ones the watch reports).
  virtual int32_t OnDefaultDeviceChanged(int32_t Flow, int32_t Role, const QString& DefaultDeviceId) = 0;
  virtual int32_t OnPropertyValueChanged(const QString& DeviceId, const QString& Key) = 0;
};

class TAudioDeviceWatch {
public:
  // Client: not owned; it must outlive the watch (the destructor stops the thread before it ends).
  explicit TAudioDeviceWatch(IAudioDeviceClient* Client, int32_t ConnectTimeoutMs = 1000);
  ~TAudioDeviceWatch();
  TAudioDeviceWatch(const TAudioDeviceWatch&) = delete;
  TAudioDeviceWatch& operator=(const TAudioDeviceWatch&) = delete;

  // Connected to a sound server and following it.
  bool Running() const;

  struct TState;

private:
  std::unique_ptr<TState> F;
};
