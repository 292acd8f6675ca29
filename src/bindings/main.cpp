// The module initialiser of `vantorel._vesk_native`.
#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#include <Python.h>

namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_vesk_native", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__vesk_native() {
    PyObject* module = PyModule_Create(&module_definition);
    if (module == nullptr) {
        return nullptr;
    }
    if (PyModule_AddIntConstant(module, "API_VERSION", 1) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
