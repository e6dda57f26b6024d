#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "controls/Component.h"

class QLibrary;

namespace quorvi {

// Which component answers which CLSID. Built-in components are registered by
// code; separately installable ones are shared libraries in a `controls`
// folder, each naming the CLSID it answers. A CLSID that nothing registered
// creates no control, exactly like a control that is not installed.
//
// CLSID texts are compared case-insensitively, braces included.
class ComponentRegistry {
  public:
    ComponentRegistry();
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Registers a built-in component. Returns false (and keeps the earlier
    // one) when the CLSID is already registered or the factory is empty.
    bool registerComponent(const QString& clsid, ComponentFactory factory);

    // Loads every installable module in `folder` (not its sub-folders), in
    // file-name order. A file that is not a loadable library, lacks the
    // entry point, has another interface version or names no CLSID is
    // skipped; so is a module whose CLSID is already registered. Nothing is
    // loaded from a folder that does not belong to root or this user or that
    // group or others may write to; symbolic links and files of other owners
    // (or writable by group or others) are skipped with a warning. Returns
    // the number of modules that registered a component.
    int loadModules(const QString& folder);

    bool isRegistered(const QString& clsid) const;
    // Creates the component inside `host`; an empty instance when the CLSID
    // is not registered or the factory yields nothing.
    ComponentInstance create(const QString& clsid, QWidget* host) const;
    // Full path of the module file that answers `clsid`; empty for a
    // built-in component or one that is not registered.
    QString moduleFile(const QString& clsid) const;
    // Registered CLSIDs as they were given, in registration order.
    QStringList clsids() const;

    // The installed modules' folder: `controls` beside the executable.
    static QString installedModulesFolder();

  private:
    struct Entry {
        QString clsid;
        ComponentFactory factory;
        QString moduleFile;
    };
    static QString key(const QString& clsid);
    bool add(const QString& clsid, ComponentFactory factory, const QString& moduleFile);

    std::vector<Entry> entries_;
    QHash<QString, std::size_t> index_;
    // Loaded modules stay loaded for the whole run: their controls and
    // interfaces may live as long as the program does.
    std::vector<std::unique_ptr<QLibrary>> libraries_;
};

// The registry of an installed program: the built-in components plus the
// modules found in installedModulesFolder() at start.
std::shared_ptr<ComponentRegistry> makeInstalledComponents();

// Registers the components built into the program (the media player, the
// web browser). Each engine adds its own registration here.
void registerBuiltinComponents(ComponentRegistry& registry);

}  // namespace quorvi
