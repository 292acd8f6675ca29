// SHA-256 digests, streamed or in one step, and lower-case hexadecimal.
//
//   Sha256 hash; hash.update(seed); hash.update(json); std::string hex = to_hex(hash.finish());
//   std::string fingerprint = sha256_hex(canonical_text);
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace vesk::digest {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A streaming SHA-256 hash. finish() returns the digest of everything given since construction
// (or since the previous finish()) and starts a new, empty stream.
//
// Setting up the crypto library's hash context costs more than hashing a model's worth of text,
// so a hash takes its context from those that earlier hashes on the same thread gave back when
// they ended, and gives its own back in turn.
//
// The hash cannot fail on valid input; the only failure the crypto library can report is a
// lack of memory, which is thrown as std::bad_alloc like any other allocation failure.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    [[nodiscard]] Sha256Digest finish();

  private:
    void start();

    // The crypto library's hash context (EVP_MD_CTX); null only after a move.
    evp_md_ctx_st* context_;
    // Whether the context holds a stream already begun; a finished one begins anew when used.
    bool started_ = false;
};

// Lower-case hexadecimal digest of `bytes` (64 characters).
[[nodiscard]] std::string sha256_hex(std::string_view bytes);

// Two lower-case hexadecimal digits per byte.
[[nodiscard]] std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace vesk::digest
