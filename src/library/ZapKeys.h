#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace quorvi {

// What the player keys do; a key whose action is not given does nothing.
struct ZapActions {
    std::function<void(int step)> step;       // Up -1, Down +1: the neighbouring programme
    std::function<void()> back;               // Backspace: the programme played before
    std::function<void(int row)> playRow;     // digits: that row (0-based) of the list playing
    std::function<void()> playPause;          // Space
    std::function<void(bool on)> fullScreen;  // Enter on, Esc off
    std::function<void()> mute;               // M
    std::function<void(int delta)> volume;    // +5 / -5
    std::function<void(int seconds)> seek;    // Left -10 / Right +10
    std::function<void()> fromStart;          // Home
};

// The keyboard of a player window. The keys act when the window itself, or
// one of its player units (the video area, the control strip's background),
// has the focus, and always in full screen; lists, sliders, buttons and
// text boxes keep their own keys. Digits typed one after another make a row
// number, played after a pause of 1.5 s.
class ZapKeys : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDigitPauseMs = 1500;
    static constexpr int kVolumeStep = 5;
    static constexpr int kSeekStepSeconds = 10;

    ZapKeys(QWidget* window, QList<QWidget*> playerUnits, std::function<bool()> fullScreen,
            ZapActions actions, QObject* parent = nullptr);
    ~ZapKeys() override;

    // The designed keys as the "快捷键" entry lists them.
    static QString keyList();
    // A further key (no modifiers) that acts under the same rule as the
    // player keys; `text` says what it does. A player key's own key is not
    // taken over.
    void addKey(int key, const QString& text, std::function<void()> run);
    // keyList() with the further keys' lines.
    QString shownKeyList() const;

    // The pause after the digits (its handler is `digitsDue`).
    QTimer& digitTimer() { return digitTimer_; }
    void digitsDue();
    QString digits() const { return digits_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool playerHasFocus() const;
    bool handle(int key, Qt::KeyboardModifiers modifiers);

    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> playerUnits_;
    std::function<bool()> fullScreen_;
    ZapActions actions_;
    struct ExtraKey {
        int key;
        QString text;
        std::function<void()> run;
    };
    QList<ExtraKey> extras_;
    QTimer digitTimer_;
    QString digits_;
};

}  // namespace quorvi
