/*
 * Connects to the PulseAudio server on a threaded main loop and turns its asynchronous requests
 * into blocking calls that get or set the default source's mute and volume. A caller takes the
 * loop's lock, starts an operation and sleeps in Finish until a callback on the loop's thread
 * signals it. Change and loss notices take the other direction: callbacks hand them to Post, which
 * runs the owner's handlers later through the main-thread queue. The state is shared with those
 * queued calls by weak pointer, so one that arrives after destruction does nothing.
 */
#include "platform/media/MicMixer.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <QPointer>
#include <algorithm>
#include <atomic>

#include "platform/base/MainThread.h"
#include "platform/base/LogSink.h"

namespace {

const char* const DefaultSource = "@DEFAULT_SOURCE@";

// The product is taken in 64 bits because a 32-bit volume times 65535 would overflow.
// PA_VOLUME_NORM is 65536, so 65536 gives 65535, 32768 gives 32767 (rounded down), and amplified
// volumes stop at 65535.
uint16_t ToMixerVolume(pa_volume_t V) {
  return static_cast<uint16_t>(std::min<uint64_t>(65535, uint64_t(V) * 65535 / PA_VOLUME_NORM));
}

// 65535 gives exactly the normal volume, so this direction never amplifies.
pa_volume_t ToServerVolume(uint16_t V) { return static_cast<pa_volume_t>(uint64_t(V) * PA_VOLUME_NORM / 65535); }

}  // namespace

// Everything below runs under the loop's lock, or on the loop's thread (which holds it).
struct TMicMixer::TState {
  QPointer<QObject> Context;
  TMicMixer* Owner = nullptr;
  pa_threaded_mainloop* Loop = nullptr;
  pa_context* Context_ = nullptr;
  bool TimedOut = false;
  // True from a successful connection until the loss of the server or the destructor; atomic
  // because Available reads it without the lock.
  std::atomic<bool> Running{false};
  // The answer of the last source query.
  bool Have = false;
  bool Mute = false;
  // Kept per channel as the server sent it; SetMicVolume needs its channel count.
  pa_cvolume Volume{};

  void Post(std::function<void(TMicMixer&)> Call) {
    // The owner is reached only while it lives: the destructor clears Owner under the lock.
    PostToMainThread(Context.data(), [Weak = std::weak_ptr<TState>(Self), Call = std::move(Call)] {
      if (auto S = Weak.lock())
        if (S->Owner) Call(*S->Owner);
    });
  }
  // Weak, since a shared pointer to itself would keep the state alive forever.
  std::weak_ptr<TState> Self;

  static void StateChanged(pa_context* C, void* User) {
    auto* S = static_cast<TState*>(User);
    const pa_context_state_t State = pa_context_get_state(C);
    // The steps between connecting and ready wake nobody; only an outcome ends a wait.
    if (State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State)) pa_threaded_mainloop_signal(S->Loop, 0);
    // The exchange lets OnLost be posted at most once, and only for a connection that had become
    // ready. A failed first attempt is reported by the constructor alone.
    if (!PA_CONTEXT_IS_GOOD(State) && S->Running.exchange(false))
      S->Post([](TMicMixer& M) {
        if (M.OnLost) M.OnLost();
      });
  }
  // Waiting on the loop has no time limit of its own, so this timer sets a flag and wakes the
  // constructor to look at it.
  static void TimedOutEvent(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* User) {
    auto* S = static_cast<TState*>(User);
    S->TimedOut = true;
    pa_threaded_mainloop_signal(S->Loop, 0);
  }
  // Runs once for the source with Eol 0, then once more with a nonzero Eol for the end of the list
  // or an error. On an error Have stays false, which is how Query tells a missing source from an
  // answer.
  static void SourceInfo(pa_context*, const pa_source_info* Info, int Eol, void* User) {
    auto* S = static_cast<TState*>(User);
    if (Eol == 0 && Info) {
      S->Have = true;
      S->Mute = Info->mute != 0;
      S->Volume = Info->volume;
    }
    pa_threaded_mainloop_signal(S->Loop, 0);
  }
  // Kept apart from SourceInfo so that a notification can't overwrite the answer a waiting Query
  // is about to read. The values are copied out because Info is valid only during the callback.
  static void ChangedInfo(pa_context*, const pa_source_info* Info, int Eol, void* User) {
    auto* S = static_cast<TState*>(User);
    if (Eol != 0 || !Info || !S->Running) return;
    const bool Mute = Info->mute != 0;
    const uint16_t Volume = ToMixerVolume(pa_cvolume_avg(&Info->volume));
    S->Post([Mute, Volume](TMicMixer& M) {
      if (M.OnChange) M.OnChange(Mute, Volume);
    });
  }
  static void Event(pa_context* C, pa_subscription_event_type_t Type, uint32_t, void* User) {
    auto* S = static_cast<TState*>(User);
    if (!S->Running) return;
    const uint32_t Facility = Type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // Server events matter too: choosing another default source changes the server's information,
    // not necessarily any source.
    if (Facility != PA_SUBSCRIPTION_EVENT_SOURCE && Facility != PA_SUBSCRIPTION_EVENT_SERVER) return;
    // The event carries no mute or volume, so the default source is asked again. An event about
    // another source leads here as well, so OnChange can repeat unchanged values. Dropping the
    // reference doesn't cancel the request.
    if (pa_operation* Op = pa_context_get_source_info_by_name(C, DefaultSource, ChangedInfo, S)) pa_operation_unref(Op);
  }
  static void Done(pa_context*, int, void* User) { pa_threaded_mainloop_signal(static_cast<TState*>(User)->Loop, 0); }

  // Waits for Op under the lock; false when the server went away meanwhile.
  bool Finish(pa_operation* Op) {
    if (!Op) return false;
    // The wait releases the lock while it sleeps, which lets the callbacks run. One signal serves
    // every kind of wake-up, so both conditions are tested again each time. It must not be called
    // on the loop's own thread, which would then wait for itself.
    while (pa_operation_get_state(Op) == PA_OPERATION_RUNNING && PA_CONTEXT_IS_GOOD(pa_context_get_state(Context_)))
      pa_threaded_mainloop_wait(Loop);
    const bool Ok = pa_operation_get_state(Op) == PA_OPERATION_DONE;
    pa_operation_unref(Op);
    return Ok;
  }
  bool Query() {
    // Cleared first so that an earlier answer can't pass for this one.
    Have = false;
    return Finish(pa_context_get_source_info_by_name(Context_, DefaultSource, SourceInfo, this)) && Have;
  }
};

TMicMixer::TMicMixer(QObject* Context, int32_t ConnectTimeoutMs) : F(std::make_shared<TState>()) {
  F->Context = Context;
  F->Owner = this;
  F->Self = F;
  F->Loop = pa_threaded_mainloop_new();
  if (F->Loop) F->Context_ = pa_context_new(pa_threaded_mainloop_get_api(F->Loop), "TessaroMEDIA microphone");
  bool Ready = false;
  if (F->Context_ && pa_threaded_mainloop_start(F->Loop) >= 0) {
    pa_threaded_mainloop_lock(F->Loop);
    // Set before connecting, with the lock held, so no state change is missed.
    pa_context_set_state_callback(F->Context_, TState::StateChanged, F.get());
    // NOAUTOSPAWN keeps the connection attempt from starting a sound server where none runs.
    if (pa_context_connect(F->Context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      pa_time_event* Timeout =
          pa_context_rttime_new(F->Context_, pa_rtclock_now() + pa_usec_t(std::max(ConnectTimeoutMs, 0)) * 1000,
                                TState::TimedOutEvent, F.get());
      pa_context_state_t State = pa_context_get_state(F->Context_);
      // Ends on ready, on failure or on the timeout. With the default of 1000 ms the timer is set
      // 1000000 microseconds ahead; a negative limit counts as 0.
      while (State != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(State) && !F->TimedOut) {
        pa_threaded_mainloop_wait(F->Loop);
        State = pa_context_get_state(F->Context_);
      }
      if (Timeout) pa_threaded_mainloop_get_api(F->Loop)->time_free(Timeout);
      Ready = State == PA_CONTEXT_READY;
    }
    if (Ready) {
      // The lock is still held, so the loop's thread can't report a loss between the ready state
      // and this line.
      F->Running = true;
      pa_context_set_subscribe_callback(F->Context_, TState::Event, F.get());
      if (pa_operation* Op = pa_context_subscribe(
              F->Context_, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
              nullptr))
        pa_operation_unref(Op);
    } else {
      // Removed before disconnecting, which itself changes the state and would call back.
      pa_context_set_state_callback(F->Context_, nullptr, nullptr);
      pa_context_disconnect(F->Context_);
    }
    pa_threaded_mainloop_unlock(F->Loop);
  }
  if (Ready) return;
  // Stopping joins the loop's thread, so the lock must be released by now. The context goes before
  // the loop whose API it uses.
  if (F->Loop) pa_threaded_mainloop_stop(F->Loop);
  if (F->Context_) pa_context_unref(F->Context_);
  if (F->Loop) pa_threaded_mainloop_free(F->Loop);
  F->Context_ = nullptr;
  // A null Loop is the mark of a mixer without a server: Available answers false and the
  // destructor has nothing left to release.
  F->Loop = nullptr;
  PlatformLogW(QStringLiteral("TMicMixer: no sound server, the microphone's mute and volume are not available"));
}

TMicMixer::~TMicMixer() {
  if (!F->Loop) {
    F->Owner = nullptr;
    return;
  }
  pa_threaded_mainloop_lock(F->Loop);
  F->Running = false;
  // Calls already queued for the main thread find no owner from here on and drop out.
  F->Owner = nullptr;
  pa_context_set_subscribe_callback(F->Context_, nullptr, nullptr);
  pa_context_set_state_callback(F->Context_, nullptr, nullptr);
  pa_context_disconnect(F->Context_);
  pa_threaded_mainloop_unlock(F->Loop);
  // Must come after the unlock: the thread may need the lock to finish, and stopping waits for it.
  pa_threaded_mainloop_stop(F->Loop);
  pa_context_unref(F->Context_);
  pa_threaded_mainloop_free(F->Loop);
}

// Only a first check, as the server can go away right after it. The calls still end then, because
// Finish also watches the context's state.
bool TMicMixer::Available() const { return F->Loop && F->Running; }

bool TMicMixer::GetMicMute(bool& Mute) {
  if (!Available()) return false;
  pa_threaded_mainloop_lock(F->Loop);
  const bool Ok = F->Query();
  // Mute is left as the caller had it when the query fails.
  if (Ok) Mute = F->Mute;
  pa_threaded_mainloop_unlock(F->Loop);
  return Ok;
}

bool TMicMixer::SetMicMute(bool Mute) {
  if (!Available()) return false;
  pa_threaded_mainloop_lock(F->Loop);
  const bool Ok = F->Finish(pa_context_set_source_mute_by_name(F->Context_, DefaultSource, Mute ? 1 : 0, TState::Done, F.get()));
  pa_threaded_mainloop_unlock(F->Loop);
  return Ok;
}

bool TMicMixer::GetMicVolume(uint16_t& Volume) {
  if (!Available()) return false;
  pa_threaded_mainloop_lock(F->Loop);
  const bool Ok = F->Query();
  // The channels are averaged: 65536 and 0 give 32768, answered as 32767.
  if (Ok) Volume = ToMixerVolume(pa_cvolume_avg(&F->Volume));
  pa_threaded_mainloop_unlock(F->Loop);
  return Ok;
}

bool TMicMixer::SetMicVolume(uint16_t Volume) {
  if (!Available()) return false;
  pa_threaded_mainloop_lock(F->Loop);
  // Asked first because the volume sent must have a channel count, and the source may have changed
  // since the last query.
  bool Ok = F->Query();
  if (Ok) {
    pa_cvolume V = F->Volume;
    // Sets all channels to one level, so a difference between left and right is lost. The count is
    // held to at least 1, since PulseAudio rejects a volume with no channels.
    pa_cvolume_set(&V, std::max<uint8_t>(1, F->Volume.channels), ToServerVolume(Volume));
    Ok = F->Finish(pa_context_set_source_volume_by_name(F->Context_, DefaultSource, &V, TState::Done, F.get()));
  }
  pa_threaded_mainloop_unlock(F->Loop);
  return Ok;
}
