#pragma once
#include <QString>
#include <functional>

#include "controls/Dispatch.h"

class QWidget;

namespace quorvi {

// A control created inside a host widget: the widget that shows it (a child
// of the host that fills it, or null for a control without a picture) and
// its by-name interface. The host owns the widget; the interface may outlive
// it (the program releases its wrappers after the main window is gone), so a
// component's interface must cope with its widget being destroyed first.
struct ComponentInstance {
    QWidget* widget = nullptr;
    DispatchPtr dispatch;
};

// Creates a component inside `host`; an empty instance when it cannot.
using ComponentFactory = std::function<ComponentInstance(QWidget* host)>;

// Entry point of a separately installable component module (a shared
// library in the program's `controls` folder): the library exports
//   extern "C" const QuorviComponentModule* quorvi_component_module();
struct QuorviComponentModule {
    int abiVersion;     // kQuorviComponentAbi
    const char* clsid;  // "{...}", compared case-insensitively
    ComponentInstance (*create)(QWidget* host);
};
inline constexpr int kQuorviComponentAbi = 1;

}  // namespace quorvi
