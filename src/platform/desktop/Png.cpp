/*
 * Turns RGBA pictures into PNG files and back, with zlib doing the compression and the checksums.
 * Writing checks the picture, encodes it in memory and puts the bytes in a temporary file that is
 * then renamed. Reading collects the chunks first, inflates them in one go and undoes the row
 * filters from top to bottom, since a row may depend on the one above it.
 */
#include "platform/desktop/Png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"

namespace eng {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Big-endian, as PNG stores its integers: 0x01020304 goes out as 01 02 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Writes length, type, data and checksum. The length counts the data alone while the checksum
// covers type and data, so an empty chunk takes 12 bytes.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left, above and above-left lies closest to a + b - c. Ties go to a, then b,
// an order the format fixes. With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8,
// 2 and 6, and b wins.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

// `img.pixels` must hold width * height * 4 bytes, which WritePng() checks first. An empty result
// means that compression failed, since a finished file has at least its signature.
std::vector<std::uint8_t> EncodePng(const RgbaImage& img) {
  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(img.width));
  Put32(ihdr, static_cast<std::uint32_t>(img.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit, RGBA, deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", ihdr);

  // Each row with the "up" filter: screenshots of flat UI and sky compress far better than raw.
  const std::size_t stride = static_cast<std::size_t>(img.width) * 4;
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    const std::uint8_t* row = img.pixels.data() + static_cast<std::size_t>(y) * stride;
    // Filter 0 stores the first row as it is, having no row above; filter 2 stores differences
    // modulo 256. A 3 under a 250 is written as 9, and the reader's 250 + 9 wraps back to 3.
    raw.push_back(y == 0 ? 0 : 2);
    for (std::size_t x = 0; x < stride; ++x) {
      raw.push_back(y == 0 ? row[x] : static_cast<std::uint8_t>(row[x] - row[x - stride]));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  z.resize(size);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::filesystem::path& path, const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    log::Error("PNG: the image to write to '" + path.string() + "' is empty or the wrong size");
    return false;
  }
  const std::vector<std::uint8_t> bytes = EncodePng(image);
  if (bytes.empty()) {
    log::Error("PNG: compressing '" + path.string() + "' failed");
    return false;
  }
  std::error_code ec;
  // The error is not looked at here: without the directory, opening the file below fails and is
  // logged.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    // The block closes the stream, and so flushes it, before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f.good()) {
      log::Error("PNG: cannot write '" + tmp.string() + "'");
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    log::Error("PNG: cannot put the screenshot at '" + path.string() + "': " + ec.message());
    // Reuses `ec`, so the message has to be logged first.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& b, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<RgbaImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return fail("not a PNG file");
  std::size_t pos = 8;
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> z;
  bool sawHeader = false, sawEnd = false;
  // 12 bytes is the smallest chunk: length, type and checksum without data. The test also keeps
  // the subtraction in the length check from wrapping below zero.
  while (pos + 12 <= b.size()) {
    const std::uint32_t len = Get32(&b[pos]);
    if (len > b.size() - pos - 12) return fail("chunk runs past the end of the file");
    const std::uint8_t* type = &b[pos + 4];
    const std::uint8_t* data = &b[pos + 8];
    const uLong crc = crc32(0L, type, len + 4);
    if (Get32(data + len) != static_cast<std::uint32_t>(crc)) return fail("chunk checksum does not match");
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len != 13) return fail("bad header");
      // A size of 2^31 or more turns negative here and is refused after the loop with the other
      // bad sizes.
      width = static_cast<int>(Get32(data));
      height = static_cast<int>(Get32(data + 4));
      if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[12] != 0) {
        return fail("only 8-bit RGB or RGBA without interlacing is read");
      }
      channels = data[9] == 6 ? 4 : 3;
      sawHeader = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The compressed stream may be split between IDAT chunks at any byte, so it is joined before
      // inflating.
      z.insert(z.end(), data, data + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
      break;
    }
    pos += 12 + len;
  }
  if (!sawHeader || !sawEnd) return fail("header or end chunk missing");
  // Bounds the memory taken on the header's word: 16384 by 16384 RGBA inflates to about 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return fail("unreasonable image size");
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // Too much data makes uncompress() fail; too little leaves rawSize short.
  if (uncompress(raw.data(), &rawSize, z.data(), static_cast<uLong>(z.size())) != Z_OK || rawSize != raw.size()) {
    return fail("image data does not inflate to the image size");
  }
  RgbaImage img{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  // `prev` starts as zeros because the filters take the row above the first as zero. `cur` may
  // hold an older row, but each byte is written before a later one reads it as its left neighbour.
  std::vector<std::uint8_t> prev(stride, 0), cur(stride);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    const std::uint8_t filter = line[0];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= static_cast<std::size_t>(channels) ? cur[x - channels] : 0;
      const int up = prev[x];
      const int c = x >= static_cast<std::size_t>(channels) ? prev[x - channels] : 0;
      int v = line[1 + x];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += up; break;
        case 3: v += (a + up) / 2; break;
        case 4: v += Paeth(a, up, c); break;
        default: return fail("unknown row filter");
      }
      cur[x] = static_cast<std::uint8_t>(v);
    }
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &img.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int k = 0; k < 3; ++k) px[k] = cur[static_cast<std::size_t>(x) * channels + k];
      px[3] = channels == 4 ? cur[static_cast<std::size_t>(x) * 4 + 3] : 255;
    }
    std::swap(prev, cur);
  }
  return img;
}

std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path.string();
    return std::nullopt;
  }
  // Reads raw bytes without skipping whitespace; an empty file is then refused by DecodePng() for
  // its missing signature.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return DecodePng(bytes, error);
}

}  // namespace eng
