#pragma once
#include <memory>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Hotkeys.h"
#include "platform/Http.h"
#include "platform/Mail.h"
#include "platform/Power.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Tray.h"

namespace quorvi {

class ComponentRegistry;  // controls/ComponentRegistry.h

// Every outside effect of the program goes through one of these, handed to
// the windows at construction. Production wires the real ones
// (makeDesktopServices); tests wire local peers or small doubles.
struct Services {
    Settings settings;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Http> http;
    std::shared_ptr<Mail> mail;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Registry> registry;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<Tray> tray;
    std::shared_ptr<Power> power;
    std::shared_ptr<Clock> clock;
    // Components by CLSID (built-in and installed modules), for every host of
    // a control. Filled by the program entry (makeInstalledComponents) since
    // the registry lives one layer above this one; may be empty: then no
    // control can be created, as when none is installed.
    std::shared_ptr<ComponentRegistry> components;
    std::shared_ptr<Hotkeys> hotkeys;
};

Services makeDesktopServices(const Settings& settings);
// The mail account that the settings describe.
MailAccount mailAccountFrom(const Settings& settings);

}  // namespace quorvi
