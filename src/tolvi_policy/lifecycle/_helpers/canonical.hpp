// The one JSON form the library writes for another party or hashes for an identity: compact,
// with every object's keys in ascending byte order, so equal values always give equal bytes
// whatever order their keys were built in. A fingerprint is the lower-case hexadecimal SHA-256
// of that form, streamed into the hash as it is written: no JSON value and no copy of the text.
//
//   std::string text = canonical_json(envelope);        // any record with a JSON writer
//   std::string id = fingerprint(batch);                // the same bytes, hashed
//   std::string id = fingerprint_bytes(rendered_text);  // SHA-256 of "[104,105,...]"
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "digest/sha256.hpp"
#include "json/main.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// The same value with the keys of every object, at every depth, in ascending byte order. Depth
// follows the value, which the JSON reader never builds deeper than its nesting limit.
[[nodiscard]] vesk::json::Value sorted_value(vesk::json::Value value);

// The canonical text of a JSON value or of any record, enumeration or container that the JSON
// layer can write. The JSON layer's writers cannot fail, so neither can this.
template <class T>
[[nodiscard]] std::string canonical_json(const T& value) {
    return vesk::json::write_canonical(value);
}

// A byte sink for the canonical writer that feeds a SHA-256 hash: small pieces are gathered in
// a buffer, long ones (the SQL of a model) go to the hash as they are.
class DigestOutput {
  public:
    explicit DigestOutput(vesk::digest::Sha256& hash) : hash_(hash) {}
    DigestOutput(const DigestOutput&) = delete;
    DigestOutput& operator=(const DigestOutput&) = delete;

    void push_back(char c) {
        if (used_ == buffer_.size()) {
            flush();
        }
        buffer_[used_++] = c;
    }

    void append(std::string_view bytes) {
        if (bytes.size() <= buffer_.size() - used_) {
            bytes.copy(buffer_.data() + used_, bytes.size());
            used_ += bytes.size();
            return;
        }
        append_long(bytes);
    }

    // The lower-case hexadecimal digest of everything written; the hash starts afresh.
    [[nodiscard]] std::string finish_hex();

  private:
    void flush();
    void append_long(std::string_view bytes);

    vesk::digest::Sha256& hash_;
    std::array<char, 4096> buffer_;
    std::size_t used_ = 0;
};

template <class T>
[[nodiscard]] std::string fingerprint(const T& value) {
    vesk::digest::Sha256 hash;
    DigestOutput out(hash);
    vesk::json::append_canonical(out, value);
    return out.finish_hex();
}

// The fingerprint of a byte list: the SHA-256 of its canonical form, a JSON array of the bytes
// as decimal numbers ("ab" hashes the seven bytes [97,98]). The array is streamed into the hash
// rather than built as a value, so a large text costs no more than a few kilobytes.
[[nodiscard]] std::string fingerprint_bytes(std::string_view bytes);

// `SerializationFailed` carrying a writer's or decoder's message.
[[nodiscard]] LifecycleError serialization_error(std::string message);

}  // namespace tolvi_policy::lifecycle::_helpers
