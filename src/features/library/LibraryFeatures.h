#pragma once
#include <QObject>
#include <array>
#include <memory>

#include "features/library/LibraryUnits.h"
#include "library/LibraryRows.h"
#include "library/LibraryStore.h"

class QWidget;

namespace quorvi {

class Catalogue;
class Dialogs;
class Favourites;
class FeatureHost;
class Playback;
class PlayerWindow;
class ResumePoints;
class StripNotice;
class ZapKeys;

// The user's library in the main window: the ★ rows of the category
// lists, favourites (row menu, Ctrl+D, M3U export and import), the history
// of each section, films continuing where they were left, and the player
// keys with their "快捷键" entry in the context menu.
class LibraryFeatures : public QObject {
    Q_OBJECT
  public:
    // `libraryPath`: the library's file (empty: the user's data folder).
    LibraryFeatures(FeatureHost& host, const LibraryUnits& units, Catalogue& catalogue,
                    const QString& libraryPath = {}, QObject* parent = nullptr);
    ~LibraryFeatures() override;

    // Start-up: tells the user when the library's file had to be set aside.
    void startUp();
    // The keys that apply in the video-site viewer's player window.
    void attachPlayerWindow(PlayerWindow* window);

    LibraryStore& store() { return *store_; }
    Favourites& favourites() { return *favourites_; }
    ResumePoints& resume() { return *resume_; }
    ZapKeys& keys() { return *keys_; }
    StripNotice& notice() { return *notice_; }
    // The "快捷键" entry of the context menu.
    void showKeys();
    // Ctrl+D: the programme playing in or out of the favourites.
    void toggleFavouritePlaying();

  private:
    struct Playing {
        int section = -1;
        QString name;
        QString link;
        int row = -1;
        QVariantMap loadOptions;
        QString channelList;
    };
    bool fillFromLibrary(int section, LibraryRow row);
    void played(int section, const QString& name, const QString& link, int row,
                const QVariantMap& loadOptions, const QString& channelList);
    void playRow(int section, int row);
    void step(int delta);
    void back();
    void playPause();
    void mute();
    void changeVolume(int delta);
    void seek(int seconds);

    FeatureHost& host_;
    LibraryUnits ui_;
    Dialogs& dialogs_;
    Catalogue& catalogue_;
    Playback& playback_;
    std::unique_ptr<LibraryStore> store_;
    StripNotice* notice_;
    std::array<LibraryRows*, 3> rows_{};
    Favourites* favourites_;
    ResumePoints* resume_;
    ZapKeys* keys_;
    // What each section's programme list shows from the library, if anything.
    std::array<LibraryRow, 3> showing_{LibraryRow::None, LibraryRow::None, LibraryRow::None};
    Playing playing_;
    Playing before_;
    bool muted_ = false;
};

}  // namespace quorvi
