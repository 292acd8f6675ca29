/*
 * Supports canonical fingerprints. sorted_value orders object keys recursively so that equal data
 * serializes one way. DigestOutput buffers written bytes in front of a SHA-256 hash.
 * fingerprint_bytes hashes a byte string as the compact JSON array of its byte values without
 * building that text.
 */
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tolvi_policy::lifecycle::_helpers {

namespace json = vesk::json;

// Children are moved through the recursion; arrays keep their element order, and only object
// members are reordered.
json::Value sorted_value(json::Value value) {
    if (json::Array* array = value.as_array()) {
        for (json::Value& element : *array) {
            element = sorted_value(std::move(element));
        }
        return value;
    }
    json::Object* object = value.as_object();
    if (object == nullptr) {
        return value;
    }
    std::vector<json::Member>& members = object->members();
    // Keys compare by bytes; std::sort is not stable, so members with equal keys keep no defined
    // relative order.
    std::sort(members.begin(), members.end(),
              [](const json::Member& a, const json::Member& b) { return a.key < b.key; });
    json::Object sorted;
    sorted.reserve(members.size());
    for (json::Member& member : members) {
        sorted.push_back(std::move(member.key), sorted_value(std::move(member.value)));
    }
    return json::Value(std::move(sorted));
}

// Hands the buffered bytes to the hash and empties the buffer; finish_hex calls it first so no
// buffered byte is left out of the digest.
void DigestOutput::flush() {
    hash_.update(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

// Flushes first so bytes reach the hash in write order. A piece at least as large as the buffer
// goes straight to the hash; a smaller one starts the emptied buffer.
void DigestOutput::append_long(std::string_view bytes) {
    flush();
    if (bytes.size() >= buffer_.size()) {
        hash_.update(bytes);
        return;
    }
    bytes.copy(buffer_.data(), bytes.size());
    used_ = bytes.size();
}

std::string DigestOutput::finish_hex() {
    flush();
    return vesk::digest::to_hex(hash_.finish());
}

// Gives the same digest as hashing the JSON text of the bytes as an array, so "AB" hashes
// "[65,66]" and an empty input hashes "[]".
std::string fingerprint_bytes(std::string_view bytes) {
    // The JSON text of every byte value followed by a comma, written once: skill texts run to
    // megabytes, and writing each byte's number afresh would cost more than hashing it.
    struct ByteText {
        std::array<char, 4> text{};
        std::size_t size = 0;
    };
    // Built once, on first use; each entry is two to four bytes, for example "7," or "255,".
    static const std::array<ByteText, 256> byte_texts = [] {
        std::array<ByteText, 256> texts;
        for (std::size_t value = 0; value < texts.size(); ++value) {
            std::string text;
            json::append_u64(text, value);
            text += ',';
            std::copy(text.begin(), text.end(), texts[value].text.begin());
            texts[value].size = text.size();
        }
        return texts;
    }();

    vesk::digest::Sha256 hash;
    std::array<char, 64 * 1024> chunk;
    std::size_t used = 0;
    chunk[used++] = '[';
    for (const char byte : bytes) {
        // Flushes while fewer than four free bytes remain, so the next four-byte copy always fits.
        if (used > chunk.size() - 4) {
            hash.update(std::string_view(chunk.data(), used));
            used = 0;
        }
        const ByteText& text = byte_texts[static_cast<unsigned char>(byte)];
        // All four slots are copied, unused ones included, but used advances only by the entry's
        // size, so the extra bytes are overwritten next.
        std::copy(text.text.begin(), text.text.end(),
                  chunk.begin() + static_cast<std::ptrdiff_t>(used));
        used += text.size;
    }
    // The last byte's comma becomes the closing bracket.
    if (!bytes.empty()) {
        // For "AB" the chunk ends "66," here, and dropping that comma before the bracket gives
        // "[65,66]".
        --used;
    }
    chunk[used++] = ']';
    hash.update(std::string_view(chunk.data(), used));
    return vesk::digest::to_hex(hash.finish());
}

LifecycleError serialization_error(std::string message) {
    return LifecycleError::SerializationFailed{std::move(message)};
}

}  // namespace tolvi_policy::lifecycle::_helpers
