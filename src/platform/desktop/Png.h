#pragma once
// PNG files for screenshots: 8-bit RGBA, written with zlib. The reader takes back what the writer
// makes (and any 8-bit RGB/RGBA non-interlaced PNG), for tests and tools.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
// False (and logged) when the file cannot be written; the old file stays until the new one is whole.
bool WritePng(const std::filesystem::path& path, const RgbaImage& image);
std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace eng
