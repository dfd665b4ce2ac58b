#include "platform/media/AudioDeviceWatch.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>

#include "platform/base/LogSink.h"
#include "platform/base/TsanAnnotations.h"

// The loop's lock and its wait live inside the sound server's client library, which the thread
// sanitizer does not see into: what the loop's thread and ours write of the state under that lock is
// handed over by marks on the state (see TsanAnnotations.h); everything below is done under the lock.
struct TAudioDeviceWatch::TState {
  IAudioDeviceClient* Client = nullptr;
  pa_threaded_mainloop* Loop = nullptr;
  pa_context* Context = nullptr;
  // The connection's time limit; set and read under the loop's lock.
  pa_time_event* Timeout = nullptr;
  bool TimedOut = false;
  // Calls reach the client only while this is set (cleared when the server goes away or the watch
  // ends); written under the loop's lock, read by the constructor's thread without it.
  std::atomic<bool> Running{false};
  // The default output last reported by the server; the first answer only sets it.
  bool HaveDefault = false;
  QString DefaultSink;

  // The loop's thread holds the lock while it runs a callback.
  struct TInCallback {
    explicit TInCallback(const TState* S) : State(S) { TsanAcquire(State); }
    ~TInCallback() { TsanRelease(State); }
    const TState* State;
  };

  void Lock() {
    pa_threaded_mainloop_lock(Loop);
    TsanAcquire(this);
  }
  void Unlock() {
    TsanRelease(this);
    pa_threaded_mainloop_unlock(Loop);
  }
  void Wait() {
    TsanRelease(this);
    pa_threaded_mainloop_wait(Loop);
    TsanAcquire(this);
  }

  static void StateChanged(pa_context* Context, void* User) {
    auto* S = static_cast<TState*>(User);
    TInCallback In(S);
    const pa_context_state_t State = pa_context_get_state(Context);
    if (State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State)) pa_threaded_mainloop_signal(S->Loop, 0);
    // A server that goes away ends the watch: no further calls.
    if (!PA_CONTEXT_IS_GOOD(State)) S->Running = false;
  }

  static void TimedOutEvent(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* User) {
    auto* S = static_cast<TState*>(User);
    TInCallback In(S);
    S->TimedOut = true;
    pa_threaded_mainloop_signal(S->Loop, 0);
  }

  static void ServerInfo(pa_context*, const pa_server_info* Info, void* User) {
    auto* S = static_cast<TState*>(User);
    TInCallback In(S);
    if (!Info || !S->Running) return;
    const QString Name = QString::fromUtf8(Info->default_sink_name ? Info->default_sink_name : "");
    if (!S->HaveDefault) {
      S->HaveDefault = true;
      S->DefaultSink = Name;
      return;
    }
    if (Name == S->DefaultSink) return;
    S->DefaultSink = Name;
    S->Client->OnDefaultDeviceChanged(0, 0, Name);
  }

  static void Event(pa_context* Context, pa_subscription_event_type_t Type, uint32_t Index, void* User) {
    auto* S = static_cast<TState*>(User);
    TInCallback In(S);
    if (!S->Running) return;
    const uint32_t Facility = Type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const uint32_t Kind = Type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const QString Id = QString::number(Index);
    if (Facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      // The default output is one of the server's settings: ask for them and compare.
      if (pa_operation* Op = pa_context_get_server_info(Context, ServerInfo, S)) pa_operation_unref(Op);
    } else if (Facility == PA_SUBSCRIPTION_EVENT_SINK) {
      if (Kind == PA_SUBSCRIPTION_EVENT_NEW)
        S->Client->OnDeviceAdded(Id);
      else if (Kind == PA_SUBSCRIPTION_EVENT_REMOVE)
        S->Client->OnDeviceRemoved(Id);
      else
        S->Client->OnPropertyValueChanged(Id, QString());
    }
  }
};

TAudioDeviceWatch::TAudioDeviceWatch(IAudioDeviceClient* Client, int32_t ConnectTimeoutMs)
    : F(std::make_unique<TState>()) {
  F->Client = Client;
  if (!Client) return;
  F->Loop = pa_threaded_mainloop_new();
  if (F->Loop) F->Context = pa_context_new(pa_threaded_mainloop_get_api(F->Loop), "TessaroMEDIA");
  bool Ready = false;
  if (F->Context && pa_threaded_mainloop_start(F->Loop) >= 0) {
    F->Lock();
    pa_context_set_state_callback(F->Context, TState::StateChanged, F.get());
    if (pa_context_connect(F->Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      F->Timeout = pa_context_rttime_new(F->Context, pa_rtclock_now() + pa_usec_t(std::max(ConnectTimeoutMs, 0)) * 1000,
                                         TState::TimedOutEvent, F.get());
      pa_context_state_t State = pa_context_get_state(F->Context);
      while (State != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(State) && !F->TimedOut) {
        F->Wait();
        State = pa_context_get_state(F->Context);
      }
      if (F->Timeout) pa_threaded_mainloop_get_api(F->Loop)->time_free(F->Timeout);
      F->Timeout = nullptr;
      Ready = State == PA_CONTEXT_READY;
    }
    if (Ready) {
      F->Running = true;
      pa_context_set_subscribe_callback(F->Context, TState::Event, F.get());
      if (pa_operation* Op = pa_context_subscribe(
              F->Context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
        pa_operation_unref(Op);
      if (pa_operation* Op = pa_context_get_server_info(F->Context, TState::ServerInfo, F.get())) pa_operation_unref(Op);
    } else {
      pa_context_set_state_callback(F->Context, nullptr, nullptr);
      pa_context_disconnect(F->Context);
    }
    F->Unlock();
  }
  if (Ready) return;
  // Nothing to follow: everything made so far goes again.
  if (F->Loop) pa_threaded_mainloop_stop(F->Loop);
  if (F->Context) pa_context_unref(F->Context);
  if (F->Loop) pa_threaded_mainloop_free(F->Loop);
  F->Context = nullptr;
  F->Loop = nullptr;
  PlatformLogW(QStringLiteral("TAudioDeviceWatch: no sound server, the output devices are not followed"));
}

TAudioDeviceWatch::~TAudioDeviceWatch() {
  if (!F->Loop) return;
  F->Lock();
  F->Running = false;
  pa_context_set_subscribe_callback(F->Context, nullptr, nullptr);
  pa_context_set_state_callback(F->Context, nullptr, nullptr);
  pa_context_disconnect(F->Context);
  pa_context_unref(F->Context);
  F->Context = nullptr;
  F->Unlock();
  pa_threaded_mainloop_stop(F->Loop);
  pa_threaded_mainloop_free(F->Loop);
}

bool TAudioDeviceWatch::Running() const { return F->Running; }
