/*
 * Checks the SHA-256 hasher against fixed hex digests. It also checks that splitting the input
 * across update calls gives the same digest as the one-shot sha256_hex. finish and a move both
 * leave a hasher usable for a new stream. to_hex is checked on its own for case, padding and empty
 * input.
 */
#include "digest/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace vesk::digest {
namespace {

using namespace std::string_view_literals;

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    // The NUL case uses the sv suffix so its input is one byte long; a plain literal would stop at
    // the NUL and hash nothing.
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"nul byte", "\0"sv, "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sha256_hex(c.input), c.expected) << c.name;
    }
}

TEST(Sha256, StreamingMatchesOneShot) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>(i * 7);
    }
    // The text is 1000 bytes, and the splits fall on both sides of the 64-byte block edge; 0 and
    // 999 give an empty first piece and a one-byte last piece.
    for (std::size_t split : {0u, 1u, 63u, 64u, 65u, 999u}) {
        Sha256 hash;
        hash.update(std::string_view(text).substr(0, split));
        hash.update(std::string_view(text).substr(split));
        EXPECT_EQ(to_hex(hash.finish()), sha256_hex(text)) << "split at " << split;
    }
}

TEST(Sha256, FinishStartsAnEmptyStreamAndMovedFromStillWorks) {
    Sha256 hash;
    hash.update("abc");
    (void)hash.finish();
    // After a finish the hasher holds an empty stream, so a second finish yields the empty input's
    // digest.
    EXPECT_EQ(to_hex(hash.finish()), sha256_hex(""));

    Sha256 moved = std::move(hash);
    moved.update("abc");
    hash.update("abc");  // NOLINT(bugprone-use-after-move): a moved-from hash starts afresh
    EXPECT_EQ(moved.finish(), hash.finish());
}

TEST(Sha256, HexIsLowerCaseTwoDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(to_hex(bytes), "000fa0ff");
    EXPECT_EQ(to_hex({}), "");
}

}  // namespace
}  // namespace vesk::digest
