// A shared library opened at run time with dlopen, and its functions looked up by name: for the
// libraries only some uses need (libmpv, the MIDI synthesizer), so that a start without them
// neither loads nor maps them. The handle is never closed: the functions stay valid for the
// program's life.
#pragma once

#include <QString>

#include <initializer_list>

class SharedLibrary {
public:
    // Opens the first of `names` that loads (bound at once, its symbols kept to itself). False
    // when none does, with the loader's reason in Error().
    bool Open(std::initializer_list<const char*> names);

    // Sets `function` to the library's function `name`. False when there is none, with the
    // function's name in Error().
    template <typename Function> bool Resolve(const char* name, Function& function) {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

    const QString& Error() const { return error_; }

private:
    void* Symbol(const char* name);

    void* handle_ = nullptr;
    const char* file_ = nullptr;
    QString error_;
};
