// The custom-host request/response protocol against real host scripts.
#include "tolvi_policy/lifecycle/main/run_custom_host.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "support/host_process_fixture.hpp"

// The typed payload these tests read back: a small record of their own.
struct Note {
    std::string code;
    std::uint64_t line = 0;
    // Defaulted equality lets EXPECT_EQ compare whole decoded payload vectors.
    bool operator==(const Note&) const = default;
};

// Registers Note with the json library so run_custom_host can decode the payload into
// std::vector<Note>. Both fields are required, so an element without `line` is rejected, as a
// strict-reading case below shows.
template <>
struct vesk::json::Record<Note> {
    static constexpr std::string_view name = "Note";
    static constexpr auto fields = std::tuple{
        json::field("code", &Note::code, json::required),
        json::field("line", &Note::line, json::required),
    };
};

namespace tolvi_policy::lifecycle {
namespace {

using testing::HostProcessTest;
using testing::text_of;
using vesk::json::Object;
using vesk::json::Value;

// The runtime version each request carries unless a test passes another; hosts must echo it back.
constexpr std::string_view version = "1.4.2";

class RunCustomHostTest : public HostProcessTest {
  protected:
    // Runs `program` with a request for `runtime_version`, reading the payload as notes.
    std::expected<CustomHostResponse<std::vector<Note>>, LifecycleError> run(
        const std::string& program, std::string_view runtime_version = version,
        Value payload = Value(Object{}), std::uint32_t protocol = custom_host_protocol,
        std::uint64_t stdout_limit = custom_host_stdout_limit,
        std::uint64_t stderr_limit = custom_host_stderr_limit) {
        // The protocol defaults to custom_host_protocol, which the error texts below show to be 1.
        const CustomHostRequest<Value> request{protocol, std::string(runtime_version),
                                               std::move(payload)};
        // The capture limits are passed through as given, so a test can set either to zero and
        // reach the request checks.
        return run_custom_host<std::vector<Note>>(CustomHostInvocation<Value>{
            stdout_limit, stderr_limit, program, {}, request, HostDuration{5, 0}});
    }

    // A host that takes its request line, then answers `response` on standard output.
    std::string answering(const std::string& response, const std::string& more = "") {
        // Each single quote becomes '\'' so it survives inside the single-quoted printf argument.
        // The sequence closes the quoted string, adds an escaped quote and reopens the string.
        std::string quoted;
        for (char c : response) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        // The host consumes the request line before answering, and printf '%s' writes the response
        // with no trailing line feed. `more` adds further script lines after that.
        return script("answer.sh", "IFS= read -r line\nprintf '%s' '" + quoted + "'\n" + more);
    }
};

TEST_F(RunCustomHostTest, WellBehavedHostGetsTheCanonicalRequestAndAnswers) {
    // The host itself checks that it received exactly one canonical line.
    const std::string expected_request =
        R"({"payload":{"alpha":{"a":null,"b":true},"text":"é\t","zeta":1},)"
        R"("protocol":1,"runtime_version":"1.4.2"})";
    // The expected line has keys sorted at every level: payload, protocol, runtime_version; alpha,
    // text, zeta; a, b. In it é stays raw UTF-8 while the tab is escaped. The host exits 7 on any
    // other line and 8 if anything follows the first one.
    const std::string host = script("host.sh", R"(IFS= read -r line
expected=')" + expected_request + R"('
if [ "$line" != "$expected" ]; then echo "unexpected request: $line" >&2; exit 7; fi
if IFS= read -r extra || [ -n "$extra" ]; then echo "more than one line" >&2; exit 8; fi
printf '%s' '{"protocol":1,"runtime_version":"1.4.2","payload":[{"code":"XVTRVA001","line":3}],"messages":["one"]}'
printf '  note \n' >&2)");
    // The insertion order here differs from the sorted order expected above, so the test passing
    // shows that the request is canonicalised rather than written in insertion order.
    Object alpha;
    alpha.push_back("b", Value(true));
    alpha.push_back("a", Value());
    Object payload;
    payload.push_back("zeta", Value(1));
    payload.push_back("alpha", Value(std::move(alpha)));
    payload.push_back("text", Value("é\t"));

    auto response = run(host, version, Value(std::move(payload)));

    ASSERT_TRUE(response) << text_of(response.error());
    // The host wrote its response keys in a different order from the request, so the reader
    // accepts any key order.
    EXPECT_EQ(response->protocol, 1U);
    EXPECT_EQ(response->runtime_version, "1.4.2");
    EXPECT_FALSE(response->error);
    EXPECT_EQ(response->payload, (std::vector<Note>{{"XVTRVA001", 3}}));
    // Stderr "  note \n" is trimmed to "note" and appended after the response's own messages.
    EXPECT_EQ(response->messages, (std::vector<std::string>{"one", "note"}));
}

TEST_F(RunCustomHostTest, ResponsesAreReadStrictly) {
    struct Case {
        const char* name;
        std::string stdout;
        std::string expected_error;  // empty: success with an empty payload
    };
    // Errors in the envelope carry a line and column from the JSON reader; payload errors do not.
    // A null error or payload counts as absent for the one-of check, yet a repeated key is still a
    // duplicate. The array form gives protocol, runtime_version, error, payload and messages by
    // position.
    const Case cases[] = {
        {"empty payload and messages",
         R"({"protocol":1,"runtime_version":"1.4.2","payload":[],"messages":[]})", ""},
        {"array form", R"([1,"1.4.2",null,[],[]])", ""},
        {"null error and no payload",
         R"({"protocol":1,"runtime_version":"1.4.2","error":null,"messages":[]})",
         "invalid custom-host response: response must contain exactly one non-empty error or "
         "payload"},
        {"both error and payload",
         R"({"protocol":1,"runtime_version":"1.4.2","error":"boom","payload":[],"messages":[]})",
         "invalid custom-host response: response must contain exactly one non-empty error or "
         "payload"},
        {"blank error", R"({"protocol":1,"runtime_version":"1.4.2","error":"  ","messages":[]})",
         "invalid custom-host response: response must contain exactly one non-empty error or "
         "payload"},
        {"host error kept untrimmed",
         R"({"protocol":1,"runtime_version":"1.4.2","error":"  boom  ","payload":null,"messages":[]})",
         "custom host failed:   boom  "},
        {"empty output", "",
         "invalid custom-host response: EOF while parsing a value at line 1 column 0"},
        {"unknown key", R"({"protocol":1,"extra":0})",
         "invalid custom-host response: unknown field `extra`, expected one of `protocol`, "
         "`runtime_version`, `error`, `payload`, `messages` at line 1 column 21"},
        {"not an object", "5",
         "invalid custom-host response: invalid type: integer `5`, expected struct "
         "RawCustomHostResponse at line 1 column 1"},
        {"null payload still counts as given",
         R"({"protocol":1,"runtime_version":"1.4.2","payload":null,"payload":[],"messages":[]})",
         "invalid custom-host response: duplicate field `payload` at line 1 column 64"},
        {"missing messages", R"({"protocol":1,"runtime_version":"1.4.2","payload":[]})",
         "invalid custom-host response: missing field `messages` at line 1 column 53"},
        {"second document",
         R"({"protocol":1,"runtime_version":"1.4.2","payload":[],"messages":[]} {})",
         "invalid custom-host response: trailing characters at line 1 column 69"},
        {"protocol before version",
         R"({"protocol":2,"runtime_version":"other","payload":[],"messages":[]})",
         "incompatible custom-host protocol 2; expected 1"},
        {"blank version", R"({"protocol":1,"runtime_version":" ","payload":[],"messages":[]})",
         "invalid custom-host response: runtime_version must be non-empty"},
        {"other version", R"({"protocol":1,"runtime_version":"1.4.3","payload":[],"messages":[]})",
         "custom-host runtime version 1.4.3 does not match 1.4.2"},
        {"payload of the wrong shape",
         R"({"protocol":1,"runtime_version":"1.4.2","payload":{},"messages":[]})",
         "invalid custom-host response: invalid type: map, expected a sequence"},
        {"bad payload element",
         R"({"protocol":1,"runtime_version":"1.4.2","payload":[{"code":"X"}],"messages":[]})",
         "invalid custom-host response: missing field `line`"},
    };
    // Checks run protocol, then runtime version, then payload, so protocol 2 is reported even
    // beside a wrong version. A blank error is rejected, but a non-blank one is passed on
    // untrimmed: "  boom  " gives "custom host failed:   boom  ".
    for (const Case& c : cases) {
        auto response = run(answering(c.stdout));
        // The success cases write no messages and nothing on stderr, so payload and messages must
        // both come back empty.
        if (c.expected_error.empty()) {
            ASSERT_TRUE(response) << c.name << ": " << text_of(response.error());
            EXPECT_EQ(response->payload, std::vector<Note>{}) << c.name;
            EXPECT_TRUE(response->messages.empty()) << c.name;
        } else {
            // Calling error() on a successful std::expected is undefined, so this assert guards
            // the next line.
            ASSERT_FALSE(response) << c.name;
            EXPECT_EQ(text_of(response.error()), c.expected_error) << c.name;
        }
    }
}

TEST_F(RunCustomHostTest, FailedExitsReportStandardErrorOrTheStatus) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // After a non-zero exit or a signal, stdout is not parsed at all. Trimmed stderr becomes the
    // message, and only blank stderr lets the exit status or signal show instead. " \t word\n"
    // reduces to "word", and an invalid UTF-8 byte is replaced rather than rejected.
    const Case cases[] = {
        {"exit code without stderr", "exit 3",
         "custom host failed: process exited with exit status: 3"},
        {"exit code with stderr", "printf ' \\t word\\n' >&2; exit 3", "custom host failed: word"},
        {"blank stderr counts as none", "printf ' \\n' >&2; exit 4",
         "custom host failed: process exited with exit status: 4"},
        {"killed", "kill -KILL $$", "custom host failed: process exited with signal: 9 (SIGKILL)"},
        {"invalid UTF-8 on stderr", "printf 'bad \\377 byte' >&2; exit 1",
         "custom host failed: bad \xEF\xBF\xBD byte"},
        {"stdout ignored", "printf 'not json'; exit 2",
         "custom host failed: process exited with exit status: 2"},
    };
    for (const Case& c : cases) {
        auto response = run(script("fail.sh", "IFS= read -r line\n" + c.body));
        ASSERT_FALSE(response) << c.name;
        EXPECT_EQ(text_of(response.error()), c.expected) << c.name;
    }
}

// The request version is not trimmed. " 1.4.2 " passes the non-empty check because it holds
// non-blank text, and the echo must match it byte for byte.
TEST_F(RunCustomHostTest, RuntimeVersionIsEchoedByteForByte) {
    const std::string padded = " 1.4.2 ";
    auto response =
        run(answering(R"({"protocol":1,"runtime_version":" 1.4.2 ","payload":[],"messages":[]})"),
            padded);
    ASSERT_TRUE(response) << text_of(response.error());
    EXPECT_EQ(response->runtime_version, padded);

    // An unpadded echo of the padded version fails, and the message shows both versions as they
    // stand.
    response =
        run(answering(R"({"protocol":1,"runtime_version":"1.4.2","payload":[],"messages":[]})"),
            padded);
    ASSERT_FALSE(response);
    EXPECT_EQ(text_of(response.error()),
              "custom-host runtime version 1.4.2 does not match  1.4.2 ");
}

TEST_F(RunCustomHostTest, RequestIsCheckedBeforeAnythingStarts) {
    // The program does not exist: reaching the spawn would fail differently.
    const std::string missing = path("no-such-host");
    struct Case {
        const char* name;
        std::uint32_t protocol;
        std::string runtime_version;
        std::uint64_t stdout_limit;
        std::uint64_t stderr_limit;
        std::string expected;
    };
    const Case cases[] = {
        {"protocol", 2, "", 0, 0, "incompatible custom-host protocol 2; expected 1"},
        {"empty version", 1, "", 1, 1, "custom host runtime version must be non-empty"},
        {"Unicode white space version", 1, " \u3000\n", 1, 1,
         "custom host runtime version must be non-empty"},
        {"stdout limit", 1, "1", 0, 1, "custom host output limits must be greater than zero"},
        {"stderr limit", 1, "1", 1, 0, "custom host output limits must be greater than zero"},
        {"then the spawn", 1, "1", 1, 1,
         "could not launch custom host: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        auto response = run(missing, c.runtime_version, Value(Object{}), c.protocol, c.stdout_limit,
                            c.stderr_limit);
        ASSERT_FALSE(response) << c.name;
        EXPECT_EQ(text_of(response.error()), c.expected) << c.name;
    }
}

TEST_F(RunCustomHostTest, EngineCaptureLimits) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // The error messages show default limits of 16777216 bytes for stdout and 1048576 for stderr.
    // One byte over either limit fails the run. Exactly 16777216 zero bytes on stdout is still
    // captured whole and handed to the JSON reader, which rejects it at column 1.
    const Case cases[] = {
        {"stdout", "head -c 16777217 /dev/zero",
         "custom host stdout exceeded its 16777216-byte capture limit"},
        {"stderr", "head -c 1048577 /dev/zero >&2",
         "custom host stderr exceeded its 1048576-byte capture limit"},
        {"stdout at the limit is read as the response", "head -c 16777216 /dev/zero",
         "invalid custom-host response: expected value at line 1 column 1"},
    };
    // Each host reads its request first, then floods one stream.
    for (const Case& c : cases) {
        auto response = run(script("flood.sh", "IFS= read -r line\n" + c.body));
        ASSERT_FALSE(response) << c.name;
        EXPECT_EQ(text_of(response.error()), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tolvi_policy::lifecycle
