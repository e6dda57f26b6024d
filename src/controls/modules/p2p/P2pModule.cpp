// Entry point of the P2P player module and its by-name interface.

#include <QPointer>

#include "controls/Component.h"
#include "controls/modules/p2p/P2pPlayer.h"
#include "controls/modules/p2p/P2pSettings.h"

namespace quorvi {

namespace {

// The P2P player's flat by-name interface: names match exactly and case-sensitively, and there are
// no sub-objects.
class P2pDispatch : public Dispatch {
  public:
    explicit P2pDispatch(P2pPlayer* player) : player_(player) {}

    // Several names read the player's public fields directly and give back what was last put
    // there. Unknown names, and any name after the player is destroyed, give an empty QVariant.
    QVariant get(const QString& m) override {
        P2pPlayer* p = player_;
        if (!p) return {};
        if (m == QLatin1String("PlayState")) return p->playState();
        if (m == QLatin1String("Showcontrol")) return p->showControl;
        if (m == QLatin1String("URL")) return p->url();
        if (m == QLatin1String("Currentpos")) return p->currentPos();
        if (m == QLatin1String("Duration")) return p->duration();
        if (m == QLatin1String("Volume")) return p->volume();
        if (m == QLatin1String("get_MainInfo")) return p->mainInfo();
        if (m == QLatin1String("get_Rate")) return p->rate();
        if (m == QLatin1String("get_DownPercent")) return p->downPercent();
        if (m == QLatin1String("get_BufferPercent")) return p->bufferPercent();
        if (m == QLatin1String("put_AdjustVideo")) return p->adjustVideo;
        if (m == QLatin1String("put_ViewFrame")) return p->viewFrame;
        if (m == QLatin1String("Full")) return p->full;
        if (m == QLatin1String("StartNextDown")) return p->nextDown;
        return {};
    }

    // Integer members go through toInt, so an unconvertible value becomes 0. LocalFile can be put
    // but has no get.
    void put(const QString& m, const QVariant& v) override {
        P2pPlayer* p = player_;
        if (!p) return;
        if (m == QLatin1String("Showcontrol"))
            p->showControl = v.toInt();
        else if (m == QLatin1String("URL"))
            p->setUrl(v.toString());
        else if (m == QLatin1String("LocalFile"))
            p->setLocalFile(v.toString());
        else if (m == QLatin1String("Currentpos"))
            p->setCurrentPos(v.toInt());
        else if (m == QLatin1String("Volume"))
            p->setVolume(v.toInt());
        else if (m == QLatin1String("put_AdjustVideo"))
            p->adjustVideo = v.toInt();
        else if (m == QLatin1String("put_ViewFrame"))
            p->viewFrame = v.toInt();
        else if (m == QLatin1String("StartNextDown"))
            p->nextDown = v.toString();
        else if (m == QLatin1String("Full"))
            p->full = v.toInt();
    }

    // Only play, Pause and Stop are recognised, with exactly that casing; arguments are ignored
    // and the result is always empty.
    QVariant call(const QString& m, const QVariantList&) override {
        P2pPlayer* p = player_;
        if (!p) return {};
        if (m == QLatin1String("play"))
            p->play();
        else if (m == QLatin1String("Pause"))
            p->pauseFilm();
        else if (m == QLatin1String("Stop"))
            p->stopFilm();
        return {};
    }

  private:
    // Becomes null once the player widget is destroyed, and every member then does nothing.
    QPointer<P2pPlayer> player_;
};

ComponentInstance createP2pPlayer(QWidget* host) {
    // Settings are read anew for each player that is created.
    auto* player = new P2pPlayer(host, MpvOptions::forThisProcess(), P2pSettings::load());
    player->show();
    return {player, std::make_shared<P2pDispatch>(player)};
}

// ABI version, class identifier and factory, which the loader reaches through the exported
// function below.
const QuorviComponentModule kModule = {
    kQuorviComponentAbi,
    "{F3D0D36F-23F8-4682-A195-74C92B03D4AF}",
    &createP2pPlayer,
};

}  // namespace

}  // namespace quorvi

// Exported unmangled with default visibility for lookup by name; it points to a static object that
// outlives every call.
extern "C" __attribute__((visibility("default"))) const quorvi::QuorviComponentModule*
quorvi_component_module() {
    return &quorvi::kModule;
}
