// The JSON layer's entry points: strict reading of a whole document into a typed value (records,
// enumerations, containers, scalars) or into a generic json::Value, reading from an in-memory
// value, and the compact and canonical writers.
//
//   auto faults = json::read<std::vector<Fault>>(text);   // std::expected<..., std::string>
//   if (!faults) return std::unexpected(fill("could not read vesk cache: {}", faults.error()));
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json/canonical.hpp"
#include "json/codec.hpp"
#include "json/enum.hpp"
#include "json/errors.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace vesk::json {

namespace _helpers {

// Reads T and then the end of the document, so nothing but whitespace may follow it.
template <class T>
[[nodiscard]] std::expected<T, std::string> read_whole(Reader& reader) {
    T out{};
    Status status = Codec<T>::read(reader, out);
    if (status) {
        status = reader.finish();
    }
    if (!status) {
        return std::unexpected(reader.message());
    }
    return out;
}

}  // namespace _helpers

// Reads one whole document (whitespace around it allowed) into T; the message of a fault ends
// with " at line {} column {}".
template <class T>
[[nodiscard]] std::expected<T, std::string> read(std::string_view text) {
    Reader reader(text);
    return _helpers::read_whole<T>(reader);
}

// Reads one whole document into a generic value, with the same limits.
[[nodiscard]] std::expected<Value, std::string> read_value(std::string_view text);

// Reads T from a value already in memory: the same messages, without positions; an array longer
// than a record fails with "invalid length {n}, expected fewer elements in array".
template <class T>
[[nodiscard]] std::expected<T, std::string> from_value(const Value& value) {
    const std::string text = write_compact(value);
    Reader reader(text, ReaderMode::value);
    return _helpers::read_whole<T>(reader);
}

template <class T>
void append_compact(std::string& out, const T& value) {
    Codec<T>::write(out, value);
}

template <class T>
[[nodiscard]] std::string write_compact(const T& value) {
    std::string out;
    Codec<T>::write(out, value);
    return out;
}

template <class T>
[[nodiscard]] Value to_value(const T& value) {
    return Codec<T>::to_value(value);
}

}  // namespace vesk::json
