// The drawing thread's hand-overs: where the context is current, in which order jobs run, and what
// happens when the context cannot be moved. The context here is a stand-in that records the thread
// it is current on; the game's window tests run the real one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/desktop/GlThread.h"

namespace {

using eng::GlThread;

// A context that can be current on one thread at a time, as an OpenGL context can.
struct FakeContext {
  std::atomic<std::thread::id> current{std::this_thread::get_id()};
  bool failBindElsewhere = false;
  std::atomic<int> binds{0}, releases{0};
  bool Bind() {
    if (failBindElsewhere && std::this_thread::get_id() != owner) return false;
    if (current.load() != std::thread::id{}) return false;  // still current somewhere
    current = std::this_thread::get_id();
    ++binds;
    return true;
  }
  bool Release() {
    if (current.load() != std::this_thread::get_id()) return false;
    current = std::thread::id{};
    ++releases;
    return true;
  }
  bool CurrentHere() const { return current.load() == std::this_thread::get_id(); }
  const std::thread::id owner = std::this_thread::get_id();
};

std::unique_ptr<GlThread> Make(FakeContext& c, bool threaded) {
  return std::make_unique<GlThread>([&c] { return c.Bind(); }, [&c] { return c.Release(); }, threaded);
}

TEST(GlThreadTest, JobsRunInOrderOnTheThreadThatHasTheContext) {
  FakeContext ctx;
  std::vector<int> order;
  {
    auto gl = Make(ctx, true);
    ASSERT_TRUE(gl->threaded());
    EXPECT_FALSE(ctx.CurrentHere()) << "the context stayed with the caller";
    bool onThread = false;
    gl->Run([&] {
      onThread = ctx.CurrentHere() && std::this_thread::get_id() != ctx.owner;
      order.push_back(1);
    });
    EXPECT_TRUE(onThread);
    // A slow posted job is finished before the next job starts and before Wait() returns.
    gl->Post([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      order.push_back(2);
    });
    gl->Post([&] { order.push_back(3); });
    gl->Run([&] { order.push_back(4); });
    gl->Post([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      order.push_back(5);
    });
    gl->Wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    gl->Post([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      order.push_back(6);
    });
  }
  // Going away finishes the posted job and gives the context back.
  EXPECT_EQ(order.back(), 6);
  EXPECT_TRUE(ctx.CurrentHere());
  EXPECT_EQ(ctx.binds, 2);
  EXPECT_EQ(ctx.releases, 2);
}

TEST(GlThreadTest, WithoutAThreadOrAContextThereJobsRunOnTheCaller) {
  for (const bool failBind : {false, true}) {
    SCOPED_TRACE(failBind ? "the context cannot be made current on the thread" : "asked to run without a thread");
    FakeContext ctx;
    ctx.failBindElsewhere = failBind;
    auto gl = Make(ctx, failBind);
    EXPECT_FALSE(gl->threaded());
    EXPECT_TRUE(ctx.CurrentHere()) << "the caller was left without the context";
    bool here = false;
    gl->Post([&] { here = std::this_thread::get_id() == ctx.owner && ctx.CurrentHere(); });
    EXPECT_TRUE(here) << "a posted job did not run at once on the caller";
    gl.reset();
    EXPECT_TRUE(ctx.CurrentHere());
  }
}

TEST(GlThreadTest, AJobsExceptionReachesTheCallerAndTheThreadGoesOn) {
  FakeContext ctx;
  auto gl = Make(ctx, true);
  EXPECT_THROW(gl->Run([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
  gl->Post([] { throw std::runtime_error("while showing the frame"); });
  EXPECT_THROW(gl->Wait(), std::runtime_error);
  bool ran = false;
  gl->Run([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
