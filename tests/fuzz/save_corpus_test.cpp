// Replays the save fuzzer's seed corpus through the same checks the fuzzer runs (fuzz/SaveFuzz.h),
// so every build tests the loader on small valid saves, damaged and foreign files and odd JSON,
// and on every input the fuzzer once found harmful. A seed's name says what must become of it
// (tests/fuzz/make_seeds.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SaveFuzz.h"
#include "platform/log/Log.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(SaveFuzzCorpus, EverySeedPassesTheFuzzersChecksAndEndsAsItsNameSays) {
  eng::log::SetEchoToStderr(false);
  std::vector<std::string> violations;
  savefuzz::SetViolationHandler([&](const std::string& what) { violations.push_back(what); });

  const fs::path corpus = fs::path(TRAILMOOR_SOURCE_DIR) / "tests" / "fuzz" / "save_corpus";
  std::vector<fs::path> seeds;
  for (const auto& e : fs::directory_iterator(corpus)) seeds.push_back(e.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << corpus;

  for (const fs::path& seed : seeds) {
    const std::string name = seed.filename().string();
    SCOPED_TRACE(name);
    violations.clear();
    const savefuzz::Outcome o = savefuzz::RunOne(ReadBytes(seed));
    for (const std::string& v : violations) ADD_FAILURE() << v;
    if (StartsWith(name, "load-")) {
      EXPECT_TRUE(o.fileLoads);
    }
    if (StartsWith(name, "refuse-")) {
      EXPECT_FALSE(o.fileLoads);
    }
    if (StartsWith(name, "json-ok-")) {
      EXPECT_TRUE(o.textParses);
      EXPECT_TRUE(o.sealedLoads) << "a text the reader takes loads once sealed";
    }
    if (StartsWith(name, "json-bad-")) {
      EXPECT_FALSE(o.textParses);
      EXPECT_FALSE(o.sealedLoads);
    }
  }
  savefuzz::SetViolationHandler([](const std::string&) { std::abort(); });
  eng::log::SetEchoToStderr(true);
}

}  // namespace
