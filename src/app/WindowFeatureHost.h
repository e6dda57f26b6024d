#pragma once
#include <QPointer>
#include <vector>

#include "features/host/FeatureHost.h"

namespace quorvi {

class Favourites;
class ZapKeys;
class WindowShell;

// The main window as the features see it: its menus take their entries, its
// modes its full screen, and the library's favourites the rows' menu.
class WindowFeatureHost : public FeatureHost {
  public:
    struct Parts {
        QWidget* window = nullptr;
        Dialogs& dialogs;
        Clock& clock;
        Tray* tray = nullptr;
        WindowShell& shell;
        Playback& playback;
    };
    explicit WindowFeatureHost(Parts parts);

    // The rows' menu is the favourites' menu: entries handed over before it
    // exists are placed then.
    void setRowMenu(Favourites& favourites);
    // The player keys take the features' keys: keys handed over before they
    // exist are added then.
    void setPlayerKeys(ZapKeys& keys);

    QWidget* window() const override { return parts_.window; }
    Dialogs& dialogs() const override { return parts_.dialogs; }
    Clock& clock() const override { return parts_.clock; }
    Tray* tray() const override { return parts_.tray; }
    void bringBack() override;
    bool fullScreen() const override;
    void setFullScreen(bool on) override;
    Playback& playback() const override { return parts_.playback; }
    void addMenuEntries(HostMenu menu, const QList<FeatureAction>& entries) override;
    void addRowEntries(RowEntries entries) override;
    void addPlayerKeys(const QList<FeatureKey>& keys) override;

  private:
    Parts parts_;
    Favourites* rowMenu_ = nullptr;
    std::vector<RowEntries> waiting_;
    ZapKeys* playerKeys_ = nullptr;
    QList<FeatureKey> waitingKeys_;
};

}  // namespace quorvi
