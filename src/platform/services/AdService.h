#pragma once
// The advertising service: a local provider with the interface of a phone's advert client.
//
// Loads answer after a settable number of real seconds with an advert handle, an error, or (as some
// clients do) neither. A shown advert covers the screen: the provider holds the engine's frame (the
// scene is suspended, only the real clock runs) and drives a presenter, the game's own full-screen
// panel, through a countdown and then a close button. Its events reach the advert's listeners on
// separate frames: opened (with the impression and paid events), then earned (a rewarded video whose
// countdown ran out, when earning is on), then closed once the player closes it. A show set to fail
// answers failed-to-show on the next frame and holds nothing.
//
// Every callback runs on the main thread, inside a frame, from the provider's frame work.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Engine.h"

namespace eng {

enum class AdKind : std::uint8_t { Interstitial = 0, Rewarded = 1 };

// A loaded advert; 0 is none. Released handles are forgotten by the provider.
struct AdHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const AdHandle&) const = default;
};

struct AdError {
  std::string message;
};

// Per-advert events, set by the owner of the handle.
struct AdListener {
  std::function<void()> opened, closed, impression, clicked;
  std::function<void(const AdError&)> failedToShow;
  std::function<void(std::string_view currency, double value)> paid;
};

// What the full-screen panel shows.
struct AdScreen {
  bool visible = false;
  AdKind kind = AdKind::Interstitial;
  int secondsLeft = 0;  // of the countdown; the close button shows at 0
  bool canClose = false;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void Present(const AdScreen& screen) = 0;
};

// How the provider answers, per kind (settable for tests and scenarios).
struct AdBehaviour {
  enum class Load : std::uint8_t { Ok, Error, Nothing };
  double loadSeconds = 1.0;
  Load load = Load::Ok;
  bool showOk = true;
  bool earn = true;        // rewarded: the reward is earned when the countdown ends
  // Countdown before the close button. Headless runs default to none: opened, earned and closed
  // then take three frames; the window shows a real countdown.
  double showSeconds = 0;
  // Headless runs have nobody to tap the close button: the advert then closes itself this many real
  // seconds after the button shows. Negative: it waits for the player (the window).
  double closeAfter = 0;
};

class AdService : public EngineSystem, public FrameHold {
 public:
  explicit AdService(Engine& engine);
  ~AdService() override;

  // The provider of this engine, created on first use.
  static AdService& Of(Engine& engine) { return engine.system<AdService>(); }

  void SetBehaviour(AdKind kind, const AdBehaviour& b) { behaviour_[Index(kind)] = b; }
  const AdBehaviour& behaviour(AdKind kind) const { return behaviour_[Index(kind)]; }

  // Completes after one frame.
  void Initialize(std::function<void()> done);
  // Exactly one of the callback's arguments is set, or neither (Load::Nothing).
  using LoadDone = std::function<void(AdHandle, const AdError*)>;
  void Load(AdKind kind, std::string_view unitId, LoadDone done);
  // Events of a loaded advert; replaces earlier ones.
  void SetListener(AdHandle h, AdListener listener);
  // False (and nothing happens) for a handle that is not loaded, or while another advert is up.
  bool Show(AdHandle h, std::function<void()> earned = nullptr);
  // Releases a handle; unknown or released handles are ignored.
  void Destroy(AdHandle h);
  bool IsLoaded(AdHandle h) const;
  // A loaded advert at once, as if a load had just answered (tests that start from a loaded advert).
  AdHandle Preload(AdKind kind);

  // The panel's close button; ignored until the countdown has run out.
  void CloseShown();
  // The player taps the advert itself.
  void ClickShown();
  bool showing() const { return step_ != Step::None; }
  const AdScreen& screen() const { return screen_; }
  void SetPresenter(AdPresenter* p);
  void RemovePresenter(AdPresenter* p);

  std::uint64_t loadsStarted() const { return loadsStarted_; }

  bool Holding() const override { return held_; }
  void Frame() override;

 private:
  static std::size_t Index(AdKind k) { return static_cast<std::size_t>(k); }
  struct Pending {
    AdKind kind;
    double due;
    LoadDone done;
  };
  struct Loaded {
    AdHandle handle;
    AdKind kind;
    AdListener listener;
  };
  enum class Step : std::uint8_t { None, Failing, Opening, Counting, Waiting };
  Loaded* Find(AdHandle h);
  const Loaded* Find(AdHandle h) const;
  void Present();

  Engine& engine_;
  AdBehaviour behaviour_[2];
  std::vector<Pending> pending_;
  std::vector<Loaded> loaded_;
  std::vector<std::function<void()>> initDone_;
  std::uint64_t nextId_ = 1;
  std::uint64_t loadsStarted_ = 0;
  // The advert on screen (or failing to show) and where it is.
  AdHandle shown_;
  AdKind shownKind_ = AdKind::Interstitial;
  AdListener shownListener_;
  std::function<void()> earned_;
  Step step_ = Step::None;
  double countdownEnd_ = 0.0;
  double closableSince_ = 0.0;
  bool closeRequested_ = false;
  bool held_ = false;
  std::uint64_t initFrame_ = 0;
  AdScreen screen_;
  AdPresenter* presenter_ = nullptr;
};

}  // namespace eng
