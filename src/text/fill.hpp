// Message templates: each "{}" in the pattern takes the next argument, in order.
//
//   fill("could not write vesk cache: {}", detail)
//   fill("invalid length {}, expected {}", position, "struct Fault with 6 elements")
//
// Arguments are texts (anything convertible to std::string_view) or integers. A "{}" without an
// argument is left as it is; arguments without a "{}" are ignored. No other braces are special.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vesk::text {

namespace _helpers {

template <typename T>
concept FillInteger =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> &&
    !std::same_as<std::remove_cv_t<T>, char> && !std::same_as<std::remove_cv_t<T>, char8_t> &&
    !std::same_as<std::remove_cv_t<T>, char16_t> && !std::same_as<std::remove_cv_t<T>, char32_t> &&
    !std::same_as<std::remove_cv_t<T>, wchar_t>;

template <typename T>
concept FillText = std::convertible_to<const T&, std::string_view>;

// One argument as text. An integer is written into the argument itself, so an argument is never
// copied or moved (its view may point into its own digits).
class FillArgument {
  public:
    explicit FillArgument(std::string_view text) : text_(text) {}

    template <FillInteger T>
    explicit FillArgument(T value) {
        const auto result = std::to_chars(digits_.data(), digits_.data() + digits_.size(), value);
        text_ =
            std::string_view(digits_.data(), static_cast<std::size_t>(result.ptr - digits_.data()));
    }

    FillArgument(const FillArgument&) = delete;
    FillArgument& operator=(const FillArgument&) = delete;

    [[nodiscard]] std::string_view text() const { return text_; }

  private:
    // Room for the decimal form of any 64-bit integer, sign included.
    std::array<char, 24> digits_{};
    std::string_view text_;
};

template <typename T>
auto argument_source(const T& value) {
    if constexpr (FillText<T>) {
        return std::string_view(value);
    } else {
        return value;
    }
}

std::string fill_arguments(std::string_view pattern, std::span<const FillArgument> arguments);

}  // namespace _helpers

// A function object rather than a function template: with a std::string argument, argument-
// dependent lookup would otherwise prefer std::fill at unqualified call sites.
struct Fill {
    template <typename... Args>
    [[nodiscard]] std::string operator()(std::string_view pattern, const Args&... args) const {
        static_assert(((_helpers::FillText<Args> || _helpers::FillInteger<Args>)&&...),
                      "fill takes texts and integers");
        if constexpr (sizeof...(Args) == 0) {
            return _helpers::fill_arguments(pattern, {});
        } else {
            const _helpers::FillArgument arguments[] = {
                _helpers::FillArgument(_helpers::argument_source(args))...};
            return _helpers::fill_arguments(pattern, arguments);
        }
    }
};

inline constexpr Fill fill{};

}  // namespace vesk::text
