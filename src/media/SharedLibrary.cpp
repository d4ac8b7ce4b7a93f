/*
 * Opens the first library name that loads and looks up its functions, keeping the reason for each
 * failure as text for Error().
 */
#include "media/SharedLibrary.h"

#include <dlfcn.h>

bool SharedLibrary::Open(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) {
            file_ = name;
            return true;
        }
    error_ = QString::fromLocal8Bit(dlerror());
    return false;
}

void* SharedLibrary::Symbol(const char* name) {
    // With no open handle every lookup fails, and Error() then names the function.
    void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
    if (!symbol)
        error_ = QStringLiteral("%1 lacks the function %2")
                     .arg(QLatin1String(file_ ? file_ : "the library"), QLatin1String(name));
    return symbol;
}
