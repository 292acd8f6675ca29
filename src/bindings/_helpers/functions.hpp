// The host side of the module's functions: binding host arguments to texts, turning results and
// messages into host objects, and keeping every C++ exception inside the module.
//
// Adding a host function takes one wrapper here and one row in the method table of main.cpp:
//
//   PyObject* render_owned_skill(PyObject*, PyObject* const* args, Py_ssize_t nargs,
//                                PyObject* kwnames) noexcept {
//       static constexpr Parameter parameters[] = {{"content"}, {"input_fingerprint"}};
//       return guarded([&]() -> PyObject* {
//           auto texts = bind_text_arguments("render_owned_skill", parameters, args, nargs,
//                                            kwnames);
//           if (!texts) {
//               return nullptr;  // the host's TypeError (or UnicodeEncodeError) is set
//           }
//           return host_result(operation(*(*texts)[0], *(*texts)[1]));
//       });
//   }
//
// A parameter that takes None is declared {"content", true}; its text is then std::nullopt.
#pragma once

#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#include <Python.h>

#include <exception>
#include <expected>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::bindings::_helpers {

// One owned reference to a host object, released on scope exit so that every early return is
// leak-free.
class OwnedRef {
  public:
    OwnedRef() = default;
    explicit OwnedRef(PyObject* owned) : object_(owned) {}
    ~OwnedRef() { Py_XDECREF(object_); }
    OwnedRef(OwnedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    OwnedRef& operator=(OwnedRef&& other) noexcept {
        if (this != &other) {
            Py_XDECREF(object_);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    OwnedRef(const OwnedRef&) = delete;
    OwnedRef& operator=(const OwnedRef&) = delete;

    [[nodiscard]] PyObject* get() const { return object_; }
    // Hands the reference to the caller, for returning it to the host.
    [[nodiscard]] PyObject* release() { return std::exchange(object_, nullptr); }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    PyObject* object_ = nullptr;
};

// A host exception has been set; the host function must return nullptr.
struct HostErrorSet {};

struct Parameter {
    std::string_view name;
    bool accepts_none = false;
};

// One text per declared parameter, in parameter order; std::nullopt stands for None. The views
// point into the argument objects, which the host keeps alive for the whole call.
using TextArguments = std::vector<std::optional<std::string_view>>;

// Binds the positional and keyword arguments of a fast call to the declared parameters (all
// required) and converts each to UTF-8 text in parameter order. Every failure sets the host's
// TypeError with a message naming the function and, where there is one, the parameter; a str
// holding a lone surrogate fails with the host's own UnicodeEncodeError.
[[nodiscard]] std::expected<TextArguments, HostErrorSet> bind_text_arguments(
    std::string_view function, std::span<const Parameter> parameters, PyObject* const* args,
    Py_ssize_t nargs, PyObject* kwnames);

// Sets a host ValueError whose single argument is a str holding exactly `message`, and returns
// nullptr for the host function to hand back.
PyObject* value_error(std::string_view message) noexcept;

// A new host str from UTF-8 text (NUL bytes included); nullptr with the host's error set when
// the text is not UTF-8 or memory runs out.
PyObject* host_text(std::string_view text) noexcept;

// The operation's text as a str, or its message as a ValueError.
PyObject* host_result(const std::expected<std::string, std::string>& result) noexcept;

// The host functions, in the order the module offers them. Each binds its text arguments, calls
// one operation and hands back its text or its message as a ValueError.

// evaluate_json(request_json): the evaluation response of one request, as JSON text.
PyObject* evaluate_json(PyObject* module, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) noexcept;

// load_config_json(project_dir): the project's configuration as compact JSON.
PyObject* load_config_json(PyObject* module, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) noexcept;

// catalogue_json(): the built-in rule catalogue as JSON text.
PyObject* catalogue_json(PyObject* module, PyObject* unused) noexcept;

// selected_codes_json(request_json): the rule codes a rule-selection request selects.
PyObject* selected_codes_json(PyObject* module, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) noexcept;

// render_owned_skill(content, input_fingerprint) and skill_freshness(content, input_fingerprint):
// the library's skill functions for the fixed owner and identity.
PyObject* render_owned_skill(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) noexcept;
PyObject* skill_freshness(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) noexcept;

// Runs a host function's body so that no C++ exception reaches the host: running out of memory
// becomes MemoryError and any other exception a ValueError with its text.
template <typename Body>
PyObject* guarded(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& error) {
        return value_error(error.what());
    } catch (...) {
        return value_error("unexpected failure inside the vesk native core");
    }
}

}  // namespace vesk::bindings::_helpers
