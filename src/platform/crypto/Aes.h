#pragma once
// AES-128-CBC with PKCS#7 padding and a secure random source, on OpenSSL.
// CBC gives secrecy, not integrity: a wrong key or damaged data is usually caught by the padding
// check, but not always, so anything that must not be tampered with needs its own checksum.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng::crypto {

// n bytes from the system's secure random generator; empty (logged) if it fails, so a caller
// never mistakes a short or zeroed buffer for a key.
std::vector<std::uint8_t> RandomBytes(std::size_t n);

class Aes128Cbc {
 public:
  static constexpr std::size_t kKeySize = 16;
  static constexpr std::size_t kBlockSize = 16;

  // The ciphertext is always 1 to 16 bytes longer than plain (a whole number of blocks).
  // Empty (logged) only if OpenSSL itself fails.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t, 16> key, std::span<const std::uint8_t, 16> iv,
                                           std::span<const std::uint8_t> plain);
  // The plaintext, or nullopt with the reason in *error: empty input, not a whole number of blocks,
  // or bad padding (wrong key or damaged data). Logged here only when `error` is null.
  static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t, 16> key,
                                                          std::span<const std::uint8_t, 16> iv,
                                                          std::span<const std::uint8_t> cipher,
                                                          std::string* error = nullptr);
};

}  // namespace eng::crypto
