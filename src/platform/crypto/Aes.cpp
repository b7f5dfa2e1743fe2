/*
 * Wraps OpenSSL for random bytes and AES-128 in CBC mode. Encrypt and Decrypt each run a fresh
 * context through init, update and final, then trim the output to the bytes written. Failures come
 * back as values, not exceptions: an empty vector from RandomBytes and Encrypt, nullopt from
 * Decrypt. Key and IV lengths are fixed at 16 by the span types, so they need no check at run
 * time.
 */
#include "platform/crypto/Aes.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/log/Log.h"

namespace eng::crypto {

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The most recent OpenSSL error as text, clearing its queue so errors do not pile up.
std::string OpenSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

}  // namespace

// Filled in chunks because RAND_bytes takes an int length. A failure part way discards everything,
// so a caller never gets a partly random buffer; for n above 0, an empty result means failure.
std::vector<std::uint8_t> RandomBytes(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t done = 0; done < n;) {
    const int chunk = static_cast<int>(std::min<std::size_t>(n - done, INT_MAX));
    if (RAND_bytes(out.data() + done, chunk) != 1) {
      log::Error("crypto: the secure random generator failed: " + OpenSslReason());
      return {};
    }
    done += static_cast<std::size_t>(chunk);
  }
  return out;
}

std::vector<std::uint8_t> Aes128Cbc::Encrypt(std::span<const std::uint8_t, 16> key,
                                             std::span<const std::uint8_t, 16> iv,
                                             std::span<const std::uint8_t> plain) {
  const auto fail = [](const char* step) {
    log::Error(std::string("crypto: AES encryption failed (") + step + "): " + OpenSslReason());
    return std::vector<std::uint8_t>{};
  };
  // Leaves room for one block of padding, so that both the input length and len + tail fit in an
  // int.
  if (plain.size() > static_cast<std::size_t>(INT_MAX) - kBlockSize) {
    log::Error("crypto: AES encryption failed: input of " + std::to_string(plain.size()) + " bytes is too large");
    return {};
  }
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return fail("context");
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) return fail("init");
  // Padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. Empty input therefore yields
  // one full block, and an empty result can only mean failure.
  std::vector<std::uint8_t> out(plain.size() + kBlockSize);
  int len = 0;
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1) {
    return fail("update");
  }
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) return fail("final");
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

std::optional<std::vector<std::uint8_t>> Aes128Cbc::Decrypt(std::span<const std::uint8_t, 16> key,
                                                            std::span<const std::uint8_t, 16> iv,
                                                            std::span<const std::uint8_t> cipher, std::string* error) {
  // A caller that takes the reason reports it in its own words; otherwise the failure is logged here.
  const auto fail = [error](std::string reason) -> std::optional<std::vector<std::uint8_t>> {
    if (error != nullptr) {
      *error = std::move(reason);
    } else {
      log::Error("crypto: cannot decrypt: " + reason);
    }
    return std::nullopt;
  };
  if (cipher.empty()) return fail("ciphertext is empty");
  // Padded CBC output is always whole blocks, so any other length means cut or damaged data.
  if (cipher.size() % kBlockSize != 0) {
    return fail("ciphertext is not a whole number of blocks (" + std::to_string(cipher.size()) + " bytes)");
  }
  if (cipher.size() > static_cast<std::size_t>(INT_MAX)) {
    return fail("ciphertext of " + std::to_string(cipher.size()) + " bytes is too large");
  }
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return fail("OpenSSL setup failed: " + OpenSslReason());
  }
  // The spare block is the room OpenSSL asks for in a padded decrypt. Update holds back the last
  // block until Final has checked and removed its padding.
  std::vector<std::uint8_t> out(cipher.size() + kBlockSize);
  int len = 0;
  if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, cipher.data(), static_cast<int>(cipher.size())) != 1) {
    return fail("OpenSSL failed: " + OpenSslReason());
  }
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
    // Empties the error queue, since this path does not go through OpenSslReason and a later
    // failure would otherwise report this one's error.
    ERR_clear_error();
    return fail("bad padding (wrong key or damaged data)");
  }
  // For 20 bytes of plaintext in 32 of ciphertext, update writes 16 and final 4, so the result
  // shrinks from 48 to 20.
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

}  // namespace eng::crypto
