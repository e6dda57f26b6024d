#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "controls/mpv/PlayerChoices.h"
#include "features/host/FeatureHost.h"
#include "library/ViewerStore.h"

class QLineEdit;

namespace quorvi {

class EngineChoices;

// What the viewer sets on the programme that plays in the video area, from
// the video area's menu: "音轨" and "字幕" (the stream's tracks, "关闭",
// "加载字幕…"), "音量均衡" and "画面比例"; A and S go to the next sound and
// subtitle track. The sound's and subtitles' language and the picture's
// shape are kept per channel and chosen again when the channel plays next
// time; loudness is one switch for every programme. Each choice takes effect
// in the medium that plays, without loading it again.
class ViewerFeatures : public QObject {
    Q_OBJECT
  public:
    // The loudness switch in the store.
    static inline const QString kLoudnessFlag = QStringLiteral("loudness");

    // `statusLabel` shows what a key chose; `storePath` empty: the user's
    // viewer.db.
    ViewerFeatures(FeatureHost& host, QLineEdit* statusLabel, const QString& storePath = {},
                   QObject* parent = nullptr);
    ~ViewerFeatures() override;

    // How a programme is known in the store: a channel of a list by the list
    // and its name, any other programme by its section and link, a local
    // file by its path (section -1).
    static QString channelKey(int section, const QString& name, const QString& link,
                              const QString& channelList);
    // A track as the menus name it: its title and language, or its number.
    static QString trackText(const MediaTrack& track);

    ViewerStore& store() { return *store_; }
    // The key of what plays now; empty before anything played.
    QString playingKey() const { return key_; }
    ChannelChoice playingChoice() const { return choice_; }

    // The tracks of `kind` of the medium in the video area.
    std::vector<MediaTrack> tracks(MediaTrack::Kind kind) const;
    // The viewer's choice of a track (0: subtitles off): played now and kept
    // for the channel.
    void chooseTrack(MediaTrack::Kind kind, int id);
    // A and S: the next track of the kind (subtitles: off after the last).
    void cycle(MediaTrack::Kind kind);
    // "加载字幕…": a subtitle file chosen in the file dialog plays with the medium.
    void loadSubtitles();

    bool loudness() const { return loudness_; }
    void setLoudness(bool on);
    PictureShape shape() const { return choice_.shape; }
    void setShape(PictureShape shape);

    // The entries of the submenus as the menu shows them.
    QList<FeatureAction> audioEntries();
    QList<FeatureAction> subtitleEntries();
    QList<FeatureAction> shapeEntries();

  signals:
    // The channel's kept languages were chosen in a medium that started
    // (or it had none to choose).
    void choicesApplied();

  private slots:
    void onTracksChanged();

  private:
    void started(const QString& key);
    EngineChoices playing() const;
    void applyToEngine();
    void keep();
    void say(const QString& text);

    FeatureHost& host_;
    QPointer<QLineEdit> status_;
    std::unique_ptr<ViewerStore> store_;
    bool loudness_ = false;
    QString key_;
    ChannelChoice choice_;
    // The kept languages are still to be chosen in the medium that starts;
    // the engine's list must first be seen empty (the medium before it gone).
    bool pending_ = false;
    bool seenEmpty_ = false;
    QPointer<QObject> surface_;
};

}  // namespace quorvi
