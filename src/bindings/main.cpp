// The module initialiser of `vantorel._vesk_native`: the method table in the order the functions
// are offered, the module definition, and the registration of the functions and `API_VERSION`.
// Importing the module does nothing else: no file is read and no engine state is built.
#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#include <Python.h>

#include "bindings/_helpers/functions.hpp"

namespace vesk::bindings {

namespace {

// Each documentation text is only the text signature ("name(params)\n--\n\n"), so the host shows
// the signature and no docstring. Every function takes its arguments by position or keyword,
// through the fast calling convention.
template <PyObject* (*Function)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept>
constexpr PyMethodDef host_function(const char* name, const char* signature) {
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Function)),
            METH_FASTCALL | METH_KEYWORDS, signature};
}

// A function without parameters; the host refuses any argument with a TypeError.
template <PyObject* (*Function)(PyObject*, PyObject*) noexcept>
constexpr PyMethodDef host_function_without_arguments(const char* name, const char* signature) {
    return {name, Function, METH_NOARGS, signature};
}

PyMethodDef method_table[] = {
    host_function<_helpers::evaluate_json>("evaluate_json", "evaluate_json(request_json)\n--\n\n"),
    host_function<_helpers::load_config_json>("load_config_json",
                                              "load_config_json(project_dir)\n--\n\n"),
    host_function_without_arguments<_helpers::catalogue_json>("catalogue_json",
                                                              "catalogue_json()\n--\n\n"),
    host_function<_helpers::selected_codes_json>("selected_codes_json",
                                                 "selected_codes_json(request_json)\n--\n\n"),
    host_function<_helpers::render_owned_skill>(
        "render_owned_skill", "render_owned_skill(content, input_fingerprint)\n--\n\n"),
    host_function<_helpers::skill_freshness>("skill_freshness",
                                             "skill_freshness(content, input_fingerprint)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

constexpr long api_version = 1;

// Adds the functions in offer order, then `API_VERSION`; the first failure stops it with the
// host's error set.
int register_functions(PyObject* module) {
    if (PyModule_AddFunctions(module, method_table) < 0) {
        return -1;
    }
    return PyModule_AddIntConstant(module, "API_VERSION", api_version);
}

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "_vesk_native",
    "",       // an empty documentation text, not an absent one
    0,        // no per-module state
    nullptr,  // functions are added by register_functions
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace vesk::bindings

PyMODINIT_FUNC PyInit__vesk_native() {
    using vesk::bindings::_helpers::OwnedRef;
    OwnedRef module(PyModule_Create(&vesk::bindings::module_definition));
    if (!module) {
        return nullptr;
    }
    if (vesk::bindings::register_functions(module.get()) < 0) {
        return nullptr;
    }
    return module.release();
}
