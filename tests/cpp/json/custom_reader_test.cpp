// Hand-written readers composed with the framework: a field with its own codec, and a reader that
// drives json::Reader directly.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"

namespace json = vesk::json;

namespace {

struct Pair {
    std::string left;
    std::string right;
};

// Reads ["a","b"] only; the example at the top of reader.hpp.
json::Status read_pair(json::Reader& r, Pair& out) {
    // The "expected a sequence" wording in the reader's type error comes from the expected value
    // passed here.
    if (auto s = r.begin_array(json::expected::sequence); !s) {
        return s;
    }
    // The body runs in a lambda so that every exit, failing or not, reaches end_array with its
    // status.
    json::Status body = [&]() -> json::Status {
        for (std::string* part : {&out.left, &out.right}) {
            // An error means the text is broken, and false means the array closed before both
            // strings were read.
            auto more = r.next_element();
            if (!more) {
                return std::unexpected(more.error());
            }
            if (!*more) {
                // The test shows that this fault is placed at the closing bracket, column 13 in
                // its case.
                return std::unexpected(r.fail(json::invalid_length(0, "a pair")));
            }
            if (auto s = r.read_string(*part); !s) {
                return s;
            }
        }
        return {};
    }();
    // end_array receives the body's status. A third element surfaces from here as "trailing
    // characters", as the surplus case shows.
    return r.end_array(body);
}

// field<PairCodec> uses these three hooks for reading, compact writing and building a Value. Both
// outputs must agree, as the test's two writes show.
struct PairCodec {
    static json::Status read(json::Reader& r, Pair& out) { return read_pair(r, out); }
    static void write(std::string& out, const Pair& p) {
        out += '[';
        json::append_string(out, p.left);
        out += ',';
        json::append_string(out, p.right);
        out += ']';
    }
    static json::Value to_value(const Pair& p) { return json::Array{p.left, p.right}; }
};

struct Edge {
    Pair ends;
    std::uint32_t weight = 0;
};

}  // namespace

// Output follows the order of this tuple, not the input: "weight" read first still comes out after
// "ends".
template <>
struct vesk::json::Record<Edge> {
    static constexpr std::string_view name = "Edge";
    static constexpr auto fields = std::tuple{
        json::field<PairCodec>("ends", &Edge::ends, json::required),
        json::field("weight", &Edge::weight, json::defaulted),
    };
};

namespace {

TEST(CustomReader, FieldWithItsOwnCodec) {
    auto edge = json::read<Edge>(R"({"weight":3,"ends":["a","b"]})");
    ASSERT_TRUE(edge) << edge.error();
    EXPECT_EQ(edge->ends.right, "b");
    EXPECT_EQ(json::write_compact(*edge), R"({"ends":["a","b"],"weight":3})");
    EXPECT_EQ(json::write_compact(json::to_value(*edge)), R"({"ends":["a","b"],"weight":3})");

    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        {"own fault placed at the closing bracket", R"({"ends":["a"] ,"weight":1})",
         "invalid length 0, expected a pair at line 1 column 13"},
        {"reader faults as usual", R"({"ends":"ab"})",
         "invalid type: string \"ab\", expected a sequence at line 1 column 12"},
        {"surplus element", R"({"ends":["a","b","c"]})", "trailing characters at line 1 column 18"},
    };
    for (const Case& c : cases) {
        auto failed = json::read<Edge>(c.input);
        ASSERT_FALSE(failed) << c.name;
        EXPECT_EQ(failed.error(), c.expected) << c.name;
    }
}

}  // namespace
