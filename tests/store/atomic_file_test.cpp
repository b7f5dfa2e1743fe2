// Atomic whole-file writes: new content all or nothing, old content safe on any failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"

namespace {
namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("trailmoor-atomic-" + std::string(info->name()) + "-" +
                                        std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AtomicFileTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::vector<std::string> FilesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 8));
    return v;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesReplaceTheWholeFileAndLeaveNoTemporaries) {
  const fs::path target = dir_ / "slot1.sav";
  unsigned seed = 0;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3 << 20}, std::size_t{7}}) {
    SCOPED_TRACE(size);
    const auto bytes = Pattern(size, ++seed);
    std::string error;
    ASSERT_TRUE(eng::WriteFileAtomic(target, bytes, &error)) << error;
    EXPECT_TRUE(error.empty());
    const auto back = eng::ReadFileBytes(target, &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, bytes);
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"slot1.sav"});
  }
}

TEST_F(AtomicFileTest, ReplacingKeepsTheOldFilesPermissions) {
  const fs::path target = dir_ / "private.sav";
  ASSERT_TRUE(eng::WriteFileAtomic(target, Pattern(10, 1)));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(eng::WriteFileAtomic(target, Pattern(20, 2)));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileIntactAndExplainsWhy) {
  struct Case {
    const char* name;
    fs::path target;
    std::function<void()> prepare;
    std::function<void()> cleanup;
    const char* reason;  // strerror text expected in the message
    bool oldFileExists;
  };
  struct rlimit savedLimit {};
  void (*savedHandler)(int) = nullptr;
  const auto oldBytes = Pattern(1000, 9);
  const fs::path save = dir_ / "save.dat";
  const Case cases[] = {
      {"a folder in the way", dir_ / "busy",
       [&] {
         fs::create_directories(dir_ / "busy");
         std::ofstream(dir_ / "busy" / "keep") << "kept";
       },
       [] {}, "Is a directory", false},
      {"missing folder", dir_ / "nope" / "save.dat", [] {}, [] {}, "No such file or directory", false},
      {"disk full midway", save,
       [&] {
         // The file size limit stops the write partway through, like a full disk.
         ASSERT_TRUE(eng::WriteFileAtomic(save, oldBytes));
         savedHandler = ::signal(SIGXFSZ, SIG_IGN);
         ::getrlimit(RLIMIT_FSIZE, &savedLimit);
         struct rlimit tight = savedLimit;
         tight.rlim_cur = 64 * 1024;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &savedLimit);
         ::signal(SIGXFSZ, savedHandler);
       },
       "File too large", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const auto prepared = FilesIn(dir_);
    eng::LogCapture logs;
    std::string error;
    const bool ok = eng::WriteFileAtomic(c.target, Pattern(1 << 20, 3), &error);
    c.cleanup();

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.target.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(logs.contains(eng::LogLevel::Error, error));
    EXPECT_EQ(FilesIn(dir_), prepared);  // no temporary left behind
    if (c.oldFileExists) {
      EXPECT_EQ(eng::ReadFileBytes(c.target), oldBytes);
    }
  }
  std::ifstream kept(dir_ / "busy" / "keep");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST_F(AtomicFileTest, ReadFailuresExplainWhy) {
  const std::pair<fs::path, const char*> cases[] = {
      {dir_ / "absent.sav", "No such file or directory"},
      {dir_, "folder"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path.string());
    eng::LogCapture logs;
    std::string error;
    EXPECT_FALSE(eng::ReadFileBytes(path, &error).has_value());
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_EQ(logs.errorLines().size(), 1u);
  }
}

}  // namespace
