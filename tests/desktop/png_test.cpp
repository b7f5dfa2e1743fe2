// Screenshots: what the PNG writer makes reads back the same, and damage is noticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/Png.h"
#include "platform/log/Log.h"

namespace {

// Encodes small generated images to PNG bytes or to a file, decodes them again and compares sizes
// and pixels. Pattern gives each channel its own formula, so a swapped channel or row shows up in
// the comparison; red wraps past 255, as 37 * 7 = 259 is stored as 3.
eng::RgbaImage Pattern(int w, int h) {
  eng::RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 13);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 5);
      p[3] = static_cast<std::uint8_t>(255 - x);
    }
  }
  return img;
}

TEST(DesktopPng, RoundTripKeepsEveryPixel) {
  // The 256-pixel width takes alpha from 255 down to 0, so colour under full transparency has to
  // survive too.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 19}, std::pair{256, 3}}) {
    const eng::RgbaImage img = Pattern(w, h);
    const auto bytes = eng::EncodePng(img);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const auto back = eng::DecodePng(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, w);
    EXPECT_EQ(back->height, h);
    EXPECT_EQ(back->pixels, img.pixels) << w << "x" << h;
  }
}

TEST(DesktopPng, DamagedFilesAreRejected) {
  const auto good = eng::EncodePng(Pattern(8, 8));
  struct Case {
    const char* what;
    std::size_t at;
  };
  // A PNG has 8 signature bytes, then 4 of length and 4 of chunk type, so 16 + 2 hits the third
  // byte of the header's width.
  const Case cases[] = {{"signature", 1}, {"header field", 16 + 2}, {"image data", good.size() - 20}};
  for (const Case& c : cases) {
    auto bad = good;
    bad[c.at] ^= 0x5a;
    std::string error;
    EXPECT_FALSE(eng::DecodePng(bad, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  auto cut = good;
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(eng::DecodePng(cut));
}

TEST(DesktopPng, WritesAtomicallyAndReportsFailure) {
  // The process id keeps runs at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("png-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto path = dir / "nested" / "shot.png";
  ASSERT_TRUE(eng::WritePng(path, Pattern(5, 4)));
  auto back = eng::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, Pattern(5, 4).pixels);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

  // Capture starts after the good write, so the two error lines expected below come from the two
  // failing writes.
  eng::LogCapture logs;
  EXPECT_FALSE(eng::WritePng(path, eng::RgbaImage{4, 4, {}}));  // pixels missing
  // A folder where the file should go: the write fails and says so, the folder is untouched.
  std::filesystem::create_directories(dir / "taken.png");
  EXPECT_FALSE(eng::WritePng(dir / "taken.png", Pattern(2, 2)));
  EXPECT_GE(logs.errorLines().size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
