// The custom-rule run against small shell hosts: what is sent, what comes back, and every way
// the run fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/_helpers/evaluation.hpp"
#include "json/main.hpp"
#include "support/host_process_fixture.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

models::RuleMetadata rule(std::string code, bool custom) {
    models::RuleMetadata r;
    r.code = std::move(code);
    r.custom = custom;
    return r;
}

class CustomRules : public tolvi_policy::lifecycle::testing::HostProcessTest {
  protected:
    // Two custom rules and two built-in ones; the custom flag decides which codes go to the host.
    models::RuleMetadata xa1 = rule("XVTRVA001", true);
    models::RuleMetadata xa2 = rule("XVTRVA002", true);
    models::RuleMetadata s001 = rule("VTRVS001", false);
    models::RuleMetadata x201 = rule("VTRVX201", false);

    // A request whose custom host runs program with the given timeout and runtime version rv1,
    // carrying payload for the host.
    models::EvaluateRequest request_with(const std::string& program, json::Value payload,
                                         std::uint64_t timeout_millis = 10'000) {
        models::EvaluateRequest request;
        request.custom_host =
            models::CustomHostSpec{program, {}, timeout_millis, "rv1", std::move(payload)};
        return request;
    }

    // A host that saves its standard input and answers with `faults` (a JSON array text).
    std::string answering(const std::string& faults, const std::string& name = "host.sh") {
        // The reply wraps the faults text with protocol 1 and runtime version rv1, and has an
        // empty messages list.
        return script(name, "cat > " + path("stdin") +
                                "\nprintf '{\"protocol\":1,\"runtime_version\":\"rv1\","
                                "\"payload\":" +
                                faults + ",\"messages\":[]}'");
    }
};

TEST_F(CustomRules, SendsThePayloadWithTheSelectedCustomCodes) {
    const auto host = answering("[]");
    // The payload's own selected_codes is overwritten, while its other keys pass through
    // unchanged.
    json::Object payload{{"extra", json::Value(1)}, {"selected_codes", json::Value("old")}};
    // Only the custom XVTRVA001 is sent to the host; the built-in VTRVS001 in the same map is left
    // out.
    auto faults =
        evaluate_custom_rules(request_with(host, payload),
                              rules::SelectedRuleMap{{"VTRVS001", &s001}, {"XVTRVA001", &xa1}});
    ASSERT_TRUE(faults) << faults.error();
    EXPECT_TRUE(faults->empty());
    // The host receives one JSON line with sorted keys, ending in a newline.
    EXPECT_EQ(read("stdin"),
              "{\"payload\":{\"extra\":1,\"selected_codes\":[\"XVTRVA001\"]},\"protocol\":1,"
              "\"runtime_version\":\"rv1\"}\n");

    // The codes arrive sorted, XVTRVA001 before XVTRVA002, although they are listed the other way
    // here.
    ASSERT_TRUE(evaluate_custom_rules(request_with(host, json::Object{}),
                                      {{"XVTRVA002", &xa2}, {"XVTRVA001", &xa1}}));
    EXPECT_EQ(read("stdin"),
              "{\"payload\":{\"selected_codes\":[\"XVTRVA001\",\"XVTRVA002\"]},\"protocol\":1,"
              "\"runtime_version\":\"rv1\"}\n");
}

TEST_F(CustomRules, WithoutSelectedCustomRulesNoHostIsStarted) {
    models::EvaluateRequest request;  // no custom host at all
    // Only a built-in rule is selected, so the missing host is not an error and the result is
    // empty.
    auto faults = evaluate_custom_rules(request, {{"VTRVS001", &s001}});
    ASSERT_TRUE(faults);
    EXPECT_TRUE(faults->empty());
}

TEST_F(CustomRules, ReturnsTheHostsFaultsInItsOrder) {
    const std::string fault_b =
        R"({"code":"XVTRVA001","path":"b.sql","line":2,"column":3,"message":"m","remediation":"r"})";
    const std::string fault_a =
        R"({"code":"XVTRVA001","path":"a.sql","line":1,"column":1,"message":"m","remediation":""})";
    // The host answers b.sql before a.sql, and the result keeps that order rather than sorting by
    // path.
    auto faults = evaluate_custom_rules(
        request_with(answering("[" + fault_b + "," + fault_a + "]"), json::Object{}),
        {{"XVTRVA001", &xa1}});
    ASSERT_TRUE(faults) << faults.error();
    ASSERT_EQ(faults->size(), 2u);
    EXPECT_EQ((*faults)[0].path, "b.sql");
    EXPECT_EQ((*faults)[1].path, "a.sql");
}

TEST_F(CustomRules, Failures) {
    // Built-in codes are in the map too, yet a host fault naming one of them is refused, as the
    // cases below expect.
    const rules::SelectedRuleMap selected{
        {"VTRVS001", &s001}, {"VTRVX201", &x201}, {"XVTRVA001", &xa1}};
    const auto fault_of = [](const std::string& code) {
        return "[{\"code\":\"" + code +
               "\",\"path\":\"a.sql\",\"line\":1,\"column\":1,\"message\":\"m\","
               "\"remediation\":\"r\"}]";
    };
    struct Case {
        const char* name;
        models::EvaluateRequest request;
        std::string message;
    };
    // Each case fails with one exact text: a missing host, a non-object payload, a non-zero exit
    // (stderr text, when present, takes the place of the exit status), a fault for a code the host
    // was not sent, a 300 ms timeout against a five-second sleep, or a program that cannot be
    // launched.
    const std::vector<Case> cases{
        {"no host", models::EvaluateRequest{}, "selected custom vesk rules require a custom host"},
        {"array payload", request_with(answering("[]"), json::Array{}),
         "custom vesk host payload must be an object"},
        {"null payload", request_with(answering("[]"), json::Value()),
         "custom vesk host payload must be an object"},
        {"text payload", request_with(answering("[]"), json::Value("x")),
         "custom vesk host payload must be an object"},
        {"exit 3", request_with(script("exit3.sh", "cat >/dev/null; exit 3"), json::Object{}),
         "invalid vesk lifecycle: custom host failed: process exited with exit status: 3"},
        {"stderr",
         request_with(script("boom.sh", "cat >/dev/null; echo boom >&2; exit 1"), json::Object{}),
         "invalid vesk lifecycle: custom host failed: boom"},
        {"built-in fault",
         request_with(answering(fault_of("VTRVS001"), "builtin.sh"), json::Object{}),
         "custom vesk host returned a fault for unselected rule VTRVS001"},
        {"coverage fault",
         request_with(answering(fault_of("VTRVX201"), "coverage.sh"), json::Object{}),
         "custom vesk host returned a fault for unselected rule VTRVX201"},
        {"sleeper",
         request_with(script("sleep.sh", "cat >/dev/null; sleep 5"), json::Object{}, 300),
         "invalid vesk lifecycle: custom host exceeded its 300ms execution timeout"},
        {"missing program", request_with("/nonexistent/host", json::Object{}),
         "invalid vesk lifecycle: could not launch custom host: No such file or directory (os "
         "error 2)"},
    };
    for (const Case& c : cases) {
        auto faults = evaluate_custom_rules(c.request, selected);
        ASSERT_FALSE(faults) << c.name;
        EXPECT_EQ(faults.error(), c.message) << c.name;
    }
}

TEST(HostTimeLimit, SplitsMillisecondsIntoSecondsAndNanoseconds) {
    // 2500 ms splits into 2 whole seconds, and the remaining 500 ms becomes 500,000,000 ns.
    const auto limit = host_time_limit(2500);
    EXPECT_EQ(limit.seconds, 2u);
    EXPECT_EQ(limit.nanoseconds, 500'000'000u);
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
