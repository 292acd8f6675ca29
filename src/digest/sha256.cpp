#include "digest/sha256.hpp"

#include <openssl/evp.h>

#include <new>
#include <utility>
#include <vector>

namespace vesk::digest {

namespace {

// OpenSSL reports failure of these calls only when it cannot allocate.
void check(int status) {
    if (status != 1) {
        throw std::bad_alloc();
    }
}

// Looked up once: handing EVP_sha256() to every start makes the library look the algorithm up
// again each time, which costs more than hashing a few hundred bytes.
const EVP_MD* sha256_algorithm() {
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (fetched != nullptr) {
        return fetched;
    }
#endif
    return EVP_sha256();
}

// The contexts that ended hashes of this thread gave back, freed when the thread ends.
class SpareContexts {
  public:
    static constexpr std::size_t kept = 4;

    SpareContexts() { contexts_.reserve(kept); }
    ~SpareContexts() {
        for (EVP_MD_CTX* context : contexts_) {
            EVP_MD_CTX_free(context);
        }
    }
    SpareContexts(const SpareContexts&) = delete;
    SpareContexts& operator=(const SpareContexts&) = delete;

    EVP_MD_CTX* take() {
        if (contexts_.empty()) {
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            if (context == nullptr) {
                throw std::bad_alloc();
            }
            return context;
        }
        EVP_MD_CTX* context = contexts_.back();
        contexts_.pop_back();
        return context;
    }

    // Never allocates: the room for `kept` contexts was reserved up front.
    void give_back(EVP_MD_CTX* context) noexcept {
        if (contexts_.size() < kept) {
            contexts_.push_back(context);
        } else {
            EVP_MD_CTX_free(context);
        }
    }

  private:
    std::vector<EVP_MD_CTX*> contexts_;
};

SpareContexts& spare_contexts() {
    thread_local SpareContexts spare;
    return spare;
}

}  // namespace

Sha256::Sha256() : context_(spare_contexts().take()) {}

Sha256::~Sha256() {
    if (context_ != nullptr) {
        spare_contexts().give_back(context_);
    }
}

Sha256::Sha256(Sha256&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      started_(std::exchange(other.started_, false)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    if (this != &other) {
        if (context_ != nullptr) {
            spare_contexts().give_back(context_);
        }
        context_ = std::exchange(other.context_, nullptr);
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

void Sha256::start() {
    if (context_ == nullptr) {
        context_ = spare_contexts().take();
    }
    if (!started_) {
        check(EVP_DigestInit_ex(context_, sha256_algorithm(), nullptr));
        started_ = true;
    }
}

void Sha256::update(std::string_view bytes) {
    start();
    if (!bytes.empty()) {
        check(EVP_DigestUpdate(context_, bytes.data(), bytes.size()));
    }
}

Sha256Digest Sha256::finish() {
    start();
    Sha256Digest digest{};
    unsigned int length = 0;
    started_ = false;
    check(EVP_DigestFinal_ex(context_, digest.data(), &length));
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
