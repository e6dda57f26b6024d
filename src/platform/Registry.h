#pragma once
#include <QString>

namespace quorvi {

// Text values looked up by "KEY\PATH\ValueName", as the Windows registry
// would answer them. Unknown values are empty text.
class Registry {
  public:
    virtual ~Registry() = default;
    virtual QString readText(const QString& keyAndValue) const = 0;
};

class EmptyRegistry : public Registry {
  public:
    QString readText(const QString&) const override { return {}; }
};

// Where the P2P player is installed: the App Paths value names the folder
// that holds the player's module.
inline const QString kP2pPlayerPathValue =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QvodPlayer.exe\\Path");
// The player's file in that folder: the install check tests folder + "/" + this.
inline const QString kP2pPlayerFileName = QStringLiteral("QvodPlayer.so");

// The file the install check tests for: the registered folder followed by the
// player's file name (a missing value gives just "/" + the name).
QString p2pPlayerFile(const Registry& registry);

// The registry of this desktop: it answers the App Paths entry of the P2P
// player with `controlsFolder` (the program's `controls` folder) while the
// player's module is there, as an installer's entry would; everything else
// is empty.
class DesktopRegistry : public Registry {
  public:
    explicit DesktopRegistry(QString controlsFolder) : controlsFolder_(std::move(controlsFolder)) {}
    QString readText(const QString& keyAndValue) const override;

  private:
    QString controlsFolder_;
};

}  // namespace quorvi
