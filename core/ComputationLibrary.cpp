#include "core/ComputationLibrary.h"

#include "core/ArgText.h"
#include "platform/ProgramFolder.h"

#include <QLibrary>
#include <memory>

namespace complib {
namespace {

constexpr char kLibraryFileName[] = "libvltdlx32.so";

struct Binding {
    QString path;                      // empty: the program folder's library
    std::unique_ptr<QLibrary> library;
    QString loadError;
};

Binding& binding() {
    static Binding b;
    return b;
}

QString missingFunctionText(const char* name) {
    return QStringLiteral("it has no function \"%1\", so it is not the computation library of interface "
                          "version %2 that this program needs")
        .arg(QLatin1String(name), QString::number(kRequiredInterfaceVersion));
}

} // namespace

QString LibraryPath() {
    const Binding& b = binding();
    return b.path.isEmpty() ? platform::ProgramFile(QLatin1String(kLibraryFileName)) : b.path;
}

void SetLibraryPath(const QString& path) {
    Binding& b = binding();
    if (b.library) b.library->unload();
    b.library.reset();
    b.loadError.clear();
    b.path = path;
}

bool Load(QString* error) {
    Binding& b = binding();
    if (b.library && b.library->isLoaded()) return true;
    if (!b.loadError.isEmpty()) {   // tried already: report the same failure
        if (error) *error = b.loadError;
        return false;
    }
    auto library = std::make_unique<QLibrary>(LibraryPath());
    // Resolve everything at load: a missing symbol shows here, not mid-task.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        b.loadError = library->errorString();
        if (error) *error = b.loadError;
        return false;
    }
    b.library = std::move(library);
    return true;
}

void* Resolve(const char* name, QString* error) {
    if (!Load(error)) return nullptr;
    QFunctionPointer f = binding().library->resolve(name);
    // The loader gives no reason for a missing symbol ("Unknown error"):
    // what the library lacks is said here, which tells a foreign library
    // (another .so under this name) from a damaged install.
    if (!f && error) *error = missingFunctionText(name);
    return reinterpret_cast<void*>(f);
}

std::optional<std::int32_t> Callback(std::intptr_t x) {
    auto* f = Function<std::int32_t(std::intptr_t)>("callback");
    if (!f) return std::nullopt;
    return f(x);
}

std::int32_t InterfaceVersion() { return Callback(0).value_or(0); }

QString CheckInterfaceVersion() {
    QString error;
    auto* f = Function<std::int32_t(std::intptr_t)>("callback", &error);
    const std::int32_t answer = f ? f(0) : 0;
    if (answer == kRequiredInterfaceVersion) return QString();
    const QString trailer =
        QStringLiteral("\r\nv%1 <> v%2").arg(ArgText(answer), ArgText(kRequiredInterfaceVersion));
    if (!f && !(binding().library && binding().library->isLoaded())) {
        return QStringLiteral("The computation library %1 is missing or cannot be loaded: %2")
                   .arg(LibraryPath(), error) + trailer;
    }
    if (!f)
        return QStringLiteral("The computation library %1 was loaded but cannot be used: %2.").arg(LibraryPath(), error) +
               trailer;
    return QStringLiteral("The computation library %1 answers interface version %2; "
                          "this program needs version %3.")
               .arg(LibraryPath(), QString::number(answer), QString::number(kRequiredInterfaceVersion)) + trailer;
}

std::optional<std::int32_t> ProgressLoop(std::int32_t count) {
    auto* f = Function<std::int32_t(std::int32_t)>("progressloop");
    if (!f) return std::nullopt;
    return f(count);
}

} // namespace complib
