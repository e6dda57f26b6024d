#pragma once
#include <QString>
#include <QWidget>
#include <memory>

#include "controls/Dispatch.h"
#include "hosting/HostedControl.h"

namespace quorvi {

class ComponentRegistry;

// The P2P player control (CLSID {F3D0D36F-23F8-4682-A195-74C92B03D4AF}), a
// separately installed component, hosted in a plain child window. Each
// accessor drives the control member of the same name exactly as written
// (lower-case `play`; `put_…` and `get_…` are property names of their own).
// Without the control every put and call does nothing and every read gives
// 0 or empty text. Integer results are truncated toward zero, low 32 bits.
class QvodControl {
  public:
    explicit QvodControl(std::shared_ptr<const ComponentRegistry> registry = nullptr);
    ~QvodControl();
    QvodControl(const QvodControl&) = delete;
    QvodControl& operator=(const QvodControl&) = delete;

    // Stores the parent for a later Create without one.
    void SetParentWindow(QWidget* parent);
    QWidget* GetParentWindow() const;
    // Creates the host as a child of `parent` (stored); true when the control
    // was obtained.
    bool Create(QWidget* parent, int left, int top, int width, int height);
    // The same under the stored parent; false, creating nothing, without one.
    bool Create(int left, int top, int width, int height);
    // Left and top omitted: 0.
    bool Create(QWidget* parent, int width, int height) {
        return Create(parent, 0, 0, width, height);
    }
    bool Create(int width, int height) { return Create(0, 0, width, height); }

    void play();
    void Pause();
    void Stop();
    int PlayState() const;
    void Showcontrol(int value);
    int Showcontrol() const;
    void URL(const QString& value);
    QString URL() const;
    // A local file for the player (read back through URL()): the only way
    // a local path is played; one put into URL() is not.
    void LocalFile(const QString& path);
    int Currentpos() const;
    void Currentpos(int value);
    int Duration() const;
    void Volume(int value);
    int Volume() const;
    void put_AdjustVideo(int value);
    void put_ViewFrame(int value);
    // Read of `get_MainInfo`; the declaration's second, identical reader of
    // the same member is this one too.
    QString get_MainInfo() const;
    int get_Rate() const;
    // Moves the host (the geometry is not recorded); 0, 0, 0, 0 parks the
    // player while its download and playback go on.
    void Move(int left, int top, int width, int height);
    // Left and top omitted: 0.
    void Move(int width, int height) { Move(0, 0, width, height); }
    int get_DownPercent() const;
    int get_BufferPercent() const;
    void StartNextDown(const QString& value);
    void Full(int value);
    // The file-name part of `path`: what follows its last "/" (a trailing
    // "/" belongs to the name, as a folder's name); a bare name unchanged,
    // empty text for an empty path. The control is not involved.
    static QString FileNameOfPath(const QString& path);

    // The host window (null before Create) and the control object, for the
    // owners of the video area.
    QWidget* GetHostWindow() const;
    DispatchPtr GetControlObject() const;

  private:
    QVariant get(const char* member) const;
    void put(const char* member, const QVariant& value);
    void call(const char* member);

    HostedControl host_;
};

}  // namespace quorvi
