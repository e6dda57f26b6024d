/*
 * Implements FeatureHost over the window shell: full-screen and bring-back calls go to
 * shell.modes(), and menu entries go into the shell's context or tray menu. Row entries and player
 * keys go to the Favourites and ZapKeys given later. Until setRowMenu or setPlayerKeys is called,
 * whatever arrives is queued, then handed over in arrival order.
 */
#include "app/WindowFeatureHost.h"

#include <QMenu>

#include "app/MainMenus.h"
#include "app/WindowModes.h"
#include "app/WindowShell.h"
#include "library/Favourites.h"
#include "library/ZapKeys.h"

namespace quorvi {

namespace {

// An entry with empty text becomes a separator, and one with an entries function becomes a
// submenu. Any other becomes an action, enabled only when it has run and checkable when it has
// checked.
void addEntries(QMenu* menu, const QList<FeatureAction>& entries) {
    for (const FeatureAction& entry : entries) {
        if (entry.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        if (entry.entries) {
            // Filled anew each time it opens: what it lists may have changed.
            QMenu* sub = menu->addMenu(entry.text);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, entries = entry.entries] {
                sub->clear();
                addEntries(sub, entries());
            });
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(bool(entry.run));
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(entry.checked());
            // The tick is read again each time the menu opens, so it follows state that changed
            // since it was added.
            QObject::connect(menu, &QMenu::aboutToShow, action,
                             [action, checked = entry.checked] { action->setChecked(checked()); });
        }
        // The lambda checks run, so an action without one does nothing even if triggered.
        QObject::connect(action, &QAction::triggered, action, [run = entry.run] {
            if (run) run();
        });
    }
}

}  // namespace

WindowFeatureHost::WindowFeatureHost(Parts parts) : parts_(std::move(parts)) {}

void WindowFeatureHost::setRowMenu(Favourites& favourites) {
    rowMenu_ = &favourites;
    for (RowEntries& entries : waiting_) addRowEntries(std::move(entries));
    waiting_.clear();
}

void WindowFeatureHost::setPlayerKeys(ZapKeys& keys) {
    playerKeys_ = &keys;
    for (const FeatureKey& key : std::as_const(waitingKeys_))
        keys.addKey(key.key, key.text, key.run);
    waitingKeys_.clear();
}

void WindowFeatureHost::addPlayerKeys(const QList<FeatureKey>& keys) {
    if (!playerKeys_) {
        waitingKeys_ += keys;
        return;
    }
    for (const FeatureKey& key : keys) playerKeys_->addKey(key.key, key.text, key.run);
}

void WindowFeatureHost::bringBack() {
    parts_.shell.modes().bringBack();
}

bool WindowFeatureHost::fullScreen() const {
    return parts_.shell.modes().fullScreen();
}

void WindowFeatureHost::setFullScreen(bool on) {
    WindowModes& modes = parts_.shell.modes();
    // Toggles only when the mode differs, so asking for the current mode changes nothing.
    if (modes.fullScreen() != on) modes.toggleFullScreen();
}

void WindowFeatureHost::addMenuEntries(HostMenu menu, const QList<FeatureAction>& entries) {
    MainMenus& menus = parts_.shell.menus();
    QMenu* target = menu == HostMenu::Context ? menus.contextMenu() : menus.trayMenu();
    // A null menu or an empty list adds nothing, not even the separator.
    if (!target || entries.isEmpty()) return;
    target->addSeparator();
    addEntries(target, entries);
}

void WindowFeatureHost::addRowEntries(RowEntries entries) {
    if (!rowMenu_) {
        waiting_.push_back(std::move(entries));
        return;
    }
    rowMenu_->addMenuEntries([entries = std::move(entries)](QMenu* menu, int section, int row) {
        addEntries(menu, entries(section, row));
    });
}

}  // namespace quorvi
