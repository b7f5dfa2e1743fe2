// AES-128-CBC throughput for save-file sized buffers, and key/IV generation.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/crypto/Aes.h"

namespace {
using eng::crypto::Aes128Cbc;

// Sixteen bytes each, the AES-128 key and block size; fixed, so every run does the same work.
const std::array<std::uint8_t, 16> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::array<std::uint8_t, 16> kIv = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

void BM_AesEncrypt(benchmark::State& state) {
  const std::vector<std::uint8_t> plain(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) benchmark::DoNotOptimize(Aes128Cbc::Encrypt(kKey, kIv, plain));
  // Plaintext bytes over all iterations, from which the library reports bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// 64 << 10 is 65536 bytes; at 256 bytes any fixed cost per call weighs far more.
BENCHMARK(BM_AesEncrypt)->Arg(256)->Arg(64 << 10);

void BM_AesDecrypt(benchmark::State& state) {
  // Encrypted once before the loop, with the key and IV used below, so only decryption is timed.
  const auto cipher =
      Aes128Cbc::Encrypt(kKey, kIv, std::vector<std::uint8_t>(static_cast<std::size_t>(state.range(0)), 0x5a));
  for (auto _ : state) benchmark::DoNotOptimize(Aes128Cbc::Decrypt(kKey, kIv, cipher));
  // Counts plaintext size, not cipher.size(), to compare directly with BM_AesEncrypt.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AesDecrypt)->Arg(256)->Arg(64 << 10);

void BM_RandomBytes16(benchmark::State& state) {
  // Sixteen bytes make one key or one IV.
  for (auto _ : state) benchmark::DoNotOptimize(eng::crypto::RandomBytes(16));
}
BENCHMARK(BM_RandomBytes16);

}  // namespace
