/*
 * Keeps a table that maps CLSID texts to factories. Built-in code fills it first, then shared
 * libraries from a folder whose ownership and permission bits pass the stat checks. Every
 * registration goes through add, which normalises the CLSID into a key, records its position in
 * entries_ under that key in index_, and refuses a key it already has, so the first registration
 * wins. makeInstalledComponents registers the built-ins before loading modules, and create,
 * isRegistered and moduleFile all look up through the same key.
 */
#include "controls/ComponentRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "platform/ProgramFolders.h"

namespace quorvi {

namespace {

using ModuleEntryPoint = const QuorviComponentModule* (*)();

// The module's description when `library` is a valid component module.
const QuorviComponentModule* describe(QLibrary& library) {
    // A library that does not export the entry point resolves to null and is refused here; the
    // caller then unloads it.
    auto entry = reinterpret_cast<ModuleEntryPoint>(library.resolve("quorvi_component_module"));
    if (!entry) return nullptr;
    const QuorviComponentModule* module = entry();
    // The pointers are checked before clsid is read, so a module with a null CLSID is never read
    // through; a different ABI version is refused outright.
    if (!module || module->abiVersion != kQuorviComponentAbi || !module->create || !module->clsid)
        return nullptr;
    // A CLSID of only white space would give an empty key, so it is refused together with the
    // other malformed descriptions.
    if (QString::fromUtf8(module->clsid).trimmed().isEmpty()) return nullptr;
    return module;
}

// Code is loaded only from places nobody but root and the user can change:
// owned by one of them and not writable by group or others.
bool ownedSafely(const struct stat& st) {
    // Example: a module owned by this user with mode 0755 passes, while mode 0775 fails on the
    // group write bit, whoever the owner is.
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

bool isSafeModuleFolder(const QString& folder) {
    struct stat st {};
    // stat follows links, so a folder reached through a symbolic link is judged by its target; a
    // path that is missing or is not a directory is refused without a warning.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (ownedSafely(st)) return true;
    qWarning(
        "controls: %s is not loaded from: it must belong to root or this user and not be "
        "writable by group or others",
        qUtf8Printable(folder));
    return false;
}

// The file itself, not a link to one, and safely owned.
bool isSafeModuleFile(const QString& path) {
    struct stat st {};
    // lstat examines the link itself rather than its target; that is what lets the symbolic-link
    // test below see it.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        qWarning("controls: %s skipped: a symbolic link", qUtf8Printable(path));
        return false;
    }
    // Sockets, devices and pipes are skipped without a warning.
    if (!S_ISREG(st.st_mode)) return false;
    if (ownedSafely(st)) return true;
    qWarning(
        "controls: %s skipped: it must belong to root or this user and not be writable by "
        "group or others",
        qUtf8Printable(path));
    return false;
}

}  // namespace

ComponentRegistry::ComponentRegistry() = default;

// Modules are deliberately not unloaded (QLibrary's destructor leaves them
// mapped): interfaces they created may be released after the registry.
ComponentRegistry::~ComponentRegistry() = default;

QString ComponentRegistry::key(const QString& clsid) {
    // Example: " {ab-c} " becomes "{AB-C}". The braces stay, so "{X}" and "X" are different keys.
    return clsid.trimmed().toUpper();
}

bool ComponentRegistry::add(const QString& clsid, ComponentFactory factory,
                            const QString& moduleFile) {
    const QString k = key(clsid);
    // The earlier entry is kept, and the caller learns of the refusal only through the false
    // result.
    if (k.isEmpty() || !factory || index_.contains(k)) return false;
    // The index is the position the entry is about to take. Entries are never removed, so every
    // stored position stays valid.
    index_.insert(k, entries_.size());
    // The trimmed text keeps its original case for clsids(); only the key is upper-cased.
    entries_.push_back({clsid.trimmed(), std::move(factory), moduleFile});
    return true;
}

bool ComponentRegistry::registerComponent(const QString& clsid, ComponentFactory factory) {
    return add(clsid, std::move(factory), {});
}

int ComponentRegistry::loadModules(const QString& folder) {
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    // Nothing is loaded, and 0 is returned, unless the folder both exists and passes the ownership
    // check.
    if (!dir.exists() || !isSafeModuleFolder(folder)) return 0;
    int loaded = 0;
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!QLibrary::isLibrary(file.fileName())) continue;
        if (!isSafeModuleFile(file.absoluteFilePath())) continue;
        auto library = std::make_unique<QLibrary>(file.absoluteFilePath());
        if (!library->load()) continue;
        const QuorviComponentModule* module = describe(*library);
        if (!module) {
            library->unload();
            continue;
        }
        // Only the function pointer is captured, not the module's description, so the factory
        // stays valid as long as the library stays loaded.
        const auto create = module->create;
        if (!add(
                QString::fromUtf8(module->clsid), [create](QWidget* host) { return create(host); },
                file.absoluteFilePath())) {
            library->unload();
            continue;
        }
        // Only libraries that registered a component are kept, and keeping them here holds them
        // loaded while their factories are reachable.
        libraries_.push_back(std::move(library));
        ++loaded;
    }
    return loaded;
}

bool ComponentRegistry::isRegistered(const QString& clsid) const {
    return index_.contains(key(clsid));
}

ComponentInstance ComponentRegistry::create(const QString& clsid, QWidget* host) const {
    const auto it = index_.constFind(key(clsid));
    // A CLSID nobody registered yields an empty instance, the same as a factory that creates
    // nothing.
    if (it == index_.constEnd()) return {};
    return entries_[*it].factory(host);
}

QString ComponentRegistry::moduleFile(const QString& clsid) const {
    const auto it = index_.constFind(key(clsid));
    // Built-ins were added with an empty module file by registerComponent, so they answer an empty
    // text here too.
    return it == index_.constEnd() ? QString() : entries_[*it].moduleFile;
}

QStringList ComponentRegistry::clsids() const {
    QStringList out;
    // entries_ is in registration order: built-ins first, then modules by file name.
    for (const Entry& e : entries_) out << e.clsid;
    return out;
}

QString ComponentRegistry::installedModulesFolder() {
    return programControlsFolder();
}

std::shared_ptr<ComponentRegistry> makeInstalledComponents() {
    auto registry = std::make_shared<ComponentRegistry>();
    // Built-ins go first, so a module naming a built-in's CLSID is refused by add.
    registerBuiltinComponents(*registry);
    registry->loadModules(ComponentRegistry::installedModulesFolder());
    return registry;
}

}  // namespace quorvi
