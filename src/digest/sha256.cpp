#include "digest/sha256.hpp"

#include <openssl/evp.h>

#include <new>
#include <utility>

namespace vesk::digest {

namespace {

// OpenSSL reports failure of these calls only when it cannot allocate.
void check(int status) {
    if (status != 1) {
        throw std::bad_alloc();
    }
}

EVP_MD_CTX* new_context() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        throw std::bad_alloc();
    }
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        throw std::bad_alloc();
    }
    return context;
}

}  // namespace

Sha256::Sha256() : context_(new_context()) {}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    if (this != &other) {
        EVP_MD_CTX_free(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

void Sha256::update(std::string_view bytes) {
    if (context_ == nullptr) {
        context_ = new_context();
    }
    if (!bytes.empty()) {
        check(EVP_DigestUpdate(context_, bytes.data(), bytes.size()));
    }
}

Sha256Digest Sha256::finish() {
    if (context_ == nullptr) {
        context_ = new_context();
    }
    Sha256Digest digest{};
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(context_, digest.data(), &length));
    check(EVP_DigestInit_ex(context_, EVP_sha256(), nullptr));
    return digest;
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return to_hex(hash.finish());
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace vesk::digest
