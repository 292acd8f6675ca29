#include "bindings/_helpers/functions.hpp"

#include <cstddef>

#include "configuration/main.hpp"
#include "engine/main.hpp"
#include "rules/main.hpp"
#include "text/fill.hpp"
#include "tolvi_policy/lifecycle/main/render_owned_skill.hpp"
#include "tolvi_policy/lifecycle/main/skill_freshness.hpp"

namespace vesk::bindings::_helpers {

namespace {

using text::fill;

// Who owns the skill texts this module stamps, and which generator stamped them.
constexpr std::string_view skill_owner = "vantorel";
constexpr std::string_view skill_identity = "vantorel-vesk";

HostErrorSet type_error(std::string_view message) noexcept {
    OwnedRef text(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) {
        PyErr_SetObject(PyExc_TypeError, text.get());
    }
    return {};
}

// The UTF-8 form of a str, or nothing with the host's error set.
std::optional<std::string_view> utf8_of(PyObject* text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) {
        return std::nullopt;
    }
    return std::string_view(data, static_cast<std::size_t>(size));
}

std::string type_name_of(PyObject* value) {
    OwnedRef name(PyType_GetName(Py_TYPE(value)));
    if (name) {
        if (const auto text = utf8_of(name.get())) {
            return std::string(*text);
        }
    }
    PyErr_Clear();
    return "object";
}

}  // namespace

std::expected<TextArguments, HostErrorSet> bind_text_arguments(
    std::string_view function, std::span<const Parameter> parameters, PyObject* const* args,
    Py_ssize_t nargs, PyObject* kwnames) {
    const auto positional = static_cast<std::size_t>(nargs);
    const std::size_t keywords =
        kwnames == nullptr ? 0 : static_cast<std::size_t>(PyTuple_Size(kwnames));
    const std::size_t given = positional + keywords;
    if (given > parameters.size()) {
        if (parameters.empty()) {
            return std::unexpected(
                type_error(fill("{}() takes no arguments ({} given)", function, given)));
        }
        return std::unexpected(
            type_error(fill("{}() takes at most {} argument{} ({} given)", function,
                            parameters.size(), parameters.size() == 1 ? "" : "s", given)));
    }

    // Borrowed references: the host holds the arguments and the keyword names for the call;
    // keyword values follow the positional ones in `args`.
    std::vector<PyObject*> bound(parameters.size(), nullptr);
    for (std::size_t i = 0; i < positional; ++i) {
        bound[i] = args[i];
    }
    for (std::size_t k = 0; k < keywords; ++k) {
        PyObject* key = PyTuple_GetItem(kwnames, static_cast<Py_ssize_t>(k));
        if (key == nullptr) {
            return std::unexpected(HostErrorSet{});
        }
        const auto name = utf8_of(key);
        if (!name) {
            return std::unexpected(HostErrorSet{});
        }
        std::size_t index = 0;
        while (index < parameters.size() && parameters[index].name != *name) {
            ++index;
        }
        if (index == parameters.size()) {
            return std::unexpected(
                type_error(fill("{}() got an unexpected keyword argument '{}'", function, *name)));
        }
        if (bound[index] != nullptr) {
            return std::unexpected(
                type_error(fill("{}() got multiple values for argument '{}'", function, *name)));
        }
        bound[index] = args[positional + k];
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (bound[i] == nullptr) {
            return std::unexpected(type_error(fill("{}() missing required argument '{}' (pos {})",
                                                   function, parameters[i].name, i + 1)));
        }
    }

    TextArguments texts;
    texts.reserve(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        PyObject* value = bound[i];
        if (value == Py_None && parameters[i].accepts_none) {
            texts.emplace_back(std::nullopt);
            continue;
        }
        if (!PyUnicode_Check(value)) {
            return std::unexpected(type_error(
                fill("{}() argument '{}' must be {}, not {}", function, parameters[i].name,
                     parameters[i].accepts_none ? "str or None" : "str", type_name_of(value))));
        }
        const auto text = utf8_of(value);
        if (!text) {
            return std::unexpected(HostErrorSet{});
        }
        texts.emplace_back(*text);
    }
    return texts;
}

PyObject* value_error(std::string_view message) noexcept {
    // Messages are UTF-8 by construction; "replace" keeps a stray byte from turning the
    // operation's failure into a different exception.
    OwnedRef text(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) {
        PyErr_SetObject(PyExc_ValueError, text.get());
    }
    return nullptr;
}

PyObject* host_text(std::string_view text) noexcept {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
}

PyObject* host_result(const std::expected<std::string, std::string>& result) noexcept {
    if (!result) {
        return value_error(result.error());
    }
    return host_text(*result);
}

PyObject* evaluate_json(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) noexcept {
    static constexpr Parameter parameters[] = {{"request_json"}};
    return guarded([&]() -> PyObject* {
        auto texts = bind_text_arguments("evaluate_json", parameters, args, nargs, kwnames);
        if (!texts) {
            return nullptr;
        }
        // The interpreter lock stays held for the whole evaluation, custom host included.
        return host_result(engine::evaluate_json(*(*texts)[0]));
    });
}

PyObject* load_config_json(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) noexcept {
    static constexpr Parameter parameters[] = {{"project_dir"}};
    return guarded([&]() -> PyObject* {
        auto texts = bind_text_arguments("load_config_json", parameters, args, nargs, kwnames);
        if (!texts) {
            return nullptr;
        }
        return host_result(configuration::load_config_json(*(*texts)[0]));
    });
}

PyObject* catalogue_json(PyObject* /*module*/, PyObject* /*unused*/) noexcept {
    return guarded([] { return host_result(rules::catalogue_json()); });
}

PyObject* selected_codes_json(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) noexcept {
    static constexpr Parameter parameters[] = {{"request_json"}};
    return guarded([&]() -> PyObject* {
        auto texts = bind_text_arguments("selected_codes_json", parameters, args, nargs, kwnames);
        if (!texts) {
            return nullptr;
        }
        return host_result(rules::selected_codes_json(*(*texts)[0]));
    });
}

PyObject* render_owned_skill(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) noexcept {
    static constexpr Parameter parameters[] = {{"content"}, {"input_fingerprint"}};
    return guarded([&]() -> PyObject* {
        auto texts = bind_text_arguments("render_owned_skill", parameters, args, nargs, kwnames);
        if (!texts) {
            return nullptr;
        }
        const auto stamped = tolvi_policy::lifecycle::render_owned_skill(
            skill_owner, skill_identity, *(*texts)[1], *(*texts)[0]);
        if (!stamped) {
            // The library's own text, without a prefix of ours.
            return value_error(stamped.error().display());
        }
        return host_text(*stamped);
    });
}

PyObject* skill_freshness(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) noexcept {
    static constexpr Parameter parameters[] = {{"content", true}, {"input_fingerprint"}};
    return guarded([&]() -> PyObject* {
        auto texts = bind_text_arguments("skill_freshness", parameters, args, nargs, kwnames);
        if (!texts) {
            return nullptr;
        }
        const auto freshness = tolvi_policy::lifecycle::skill_freshness(
            (*texts)[0], skill_owner, skill_identity, *(*texts)[1]);
        return host_text(tolvi_policy::lifecycle::to_text(freshness));
    });
}

}  // namespace vesk::bindings::_helpers
