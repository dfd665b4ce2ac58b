// The default microphone's mute switch and input volume, through the sound server: the default
// source's mute and its volume (0 .. 65535 for 0 .. the server's normal volume; louder is answered as
// 65535). Changes made elsewhere (the desktop's own mixer) are posted to the owner's thread.
//
// Without a sound server every call answers False at once; a server that goes away later disables
// the mixer (OnLost, posted) and never makes a call hang.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class TMicMixer {
public:
  // Context: the object on whose thread OnChange and OnLost run (they stop with it).
  explicit TMicMixer(QObject* Context, int32_t ConnectTimeoutMs = 1000);
  ~TMicMixer();
  TMicMixer(const TMicMixer&) = delete;
  TMicMixer& operator=(const TMicMixer&) = delete;

  bool Available() const;
  bool GetMicMute(bool& Mute);
  bool SetMicMute(bool Mute);
  bool GetMicVolume(uint16_t& Volume);
  bool SetMicVolume(uint16_t Volume);

  // The source's state changed (by us or by anyone else).
  std::function<void(bool Mute, uint16_t Volume)> OnChange;
  // The server went away: the controls are gone.
  std::function<void()> OnLost;

  struct TState;

private:
  std::shared_ptr<TState> F;
};
