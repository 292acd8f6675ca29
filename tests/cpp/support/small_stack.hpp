// Runs a piece of test code on a thread whose stack is only `stack_bytes` big, so that code
// which must not recurse with its input shows it: a deep recursion crashes the test program.
//
//   bool parsed = false;
//   ASSERT_TRUE(run_on_small_stack(1 << 20, [&] { parsed = parse_sql(text).has_value(); }));
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace vesk::test_support {

// True when the thread ran `job` to its end; false when it could not be started.
inline bool run_on_small_stack(std::size_t stack_bytes, const std::function<void()>& job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            (*static_cast<const std::function<void()>*>(argument))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&job));
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace vesk::test_support
