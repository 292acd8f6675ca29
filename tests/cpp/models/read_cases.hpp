// The case tables of the record readers' tests: a text, and the message reading it must give,
// "<read>" standing for a text that reads.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>

#include "json/main.hpp"

namespace vesk::models {

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

// "<read>" for a read that succeeded, otherwise its message.
template <class V>
std::string message_of(const std::expected<V, std::string>& read) {
    return read ? std::string("<read>") : read.error();
}

// What reading the text as a T gives, a message with its position.
template <class T>
std::string message_of(std::string_view text) {
    return message_of(json::read<T>(text));
}

// The message without the " at line {} column {}" that ends a message read from text.
inline std::string without_position(std::string message) {
    const auto at = message.rfind(" at line ");
    return at == std::string::npos ? message : message.substr(0, at);
}

template <class T>
std::string message_without_position(std::string_view text) {
    return without_position(message_of<T>(text));
}

// Every case (anything with a name, an input and an expected message) fails to read as a T with
// exactly its message.
template <class T, class Cases>
void expect_errors(const Cases& cases) {
    for (const auto& c : cases) {
        const auto read = json::read<T>(c.input);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error(), c.expected) << c.name;
    }
}

}  // namespace vesk::models
