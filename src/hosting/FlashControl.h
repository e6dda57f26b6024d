#pragma once
#include <QString>
#include <QWidget>
#include <memory>

#include "controls/Dispatch.h"
#include "hosting/HostedControl.h"

namespace quorvi {

class ComponentRegistry;

// The Shockwave Flash control (CLSID {D27CDB6E-AE6D-11cf-96B8-444553540000})
// hosted in a plain child window, with one typed operation per member of the
// control, each driving the member by name. Without a control (not created,
// not installed, or released) every put and call does nothing and every read
// gives 0, false or empty text.
//
// Integer results are truncated toward zero and keep their low 32 bits;
// double results are returned unchanged.
class FlashControl {
  public:
    explicit FlashControl(std::shared_ptr<const ComponentRegistry> registry = nullptr);
    ~FlashControl();
    FlashControl(const FlashControl&) = delete;
    FlashControl& operator=(const FlashControl&) = delete;

    // Creates the host as a child of `parent` (stored) at the given client
    // geometry; true when the control was obtained. The geometry is not
    // recorded (see GetLeft).
    bool Create(QWidget* parent, int left, int top, int width, int height);
    // The same under the stored parent; false, creating nothing, without one.
    bool Create(int left, int top, int width, int height);
    // Left and top omitted: 0.
    bool Create(QWidget* parent, int width, int height) {
        return Create(parent, 0, 0, width, height);
    }
    bool Create(int width, int height) { return Create(0, 0, width, height); }
    QWidget* GetParentWindow() const;
    // Moves the host and records the geometry; 0, 0, 0, 0 parks the control.
    void Move(int left, int top, int width, int height);
    // Left and top omitted: 0.
    void Move(int width, int height) { Move(0, 0, width, height); }
    // The geometry of the last Move (all 0 before the first).
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Gives the movie variable `name` the value `value`: the control's
    // `setVariable` member called with the name first and the value second.
    void SetVariable(const QString& name, const QString& value);
    // The control's declaration has two more operations here that nothing
    // calls; they are left out. One read `setVariable` as a text property
    // with one argument, which a control whose `setVariable` is a two-text
    // write can only answer with empty text; the other handed a second
    // automation object with this one to the platform, which has no
    // counterpart in the by-name interface.
    // A further reference to the control object, for members not covered here.
    DispatchPtr GetControlObject() const;
    // Drops the control object; every accessor then acts on an empty object,
    // while Move still moves the host.
    void ReleaseControl();

    // The host window (null before Create); the control fills it.
    QWidget* GetHostWindow() const;
    // The control's own window inside the host (null without a control); its
    // signals are the control's events.
    QWidget* GetControlWindow() const;

    // Accessors, in the control's member order.
    int ReadyState() const;
    int TotalFrames() const;
    bool Playing() const;
    void Playing(bool value);
    int Quality() const;
    void Quality(int value);
    int ScaleMode() const;
    void ScaleMode(int value);
    int AlignMode() const;
    void AlignMode(int value);
    int BackgroundColor() const;
    void BackgroundColor(int value);
    bool Loop() const;
    void Loop(bool value);
    QString Movie() const;
    void Movie(const QString& value);
    int FrameNum() const;
    void FrameNum(int value);
    int CurrentFrame() const;
    bool IsPlaying() const;
    int PercentLoaded() const;
    bool FrameLoaded(int frameNumber) const;
    int FlashVersion() const;
    QString WMode() const;
    void WMode(const QString& value);
    QString SAlign() const;
    void SAlign(const QString& value);
    bool Menu() const;
    void Menu(bool value);
    QString Base() const;
    void Base(const QString& value);
    QString Scale() const;
    void Scale(const QString& value);
    bool DeviceFont() const;
    void DeviceFont(bool value);
    bool EmbedMovie() const;
    void EmbedMovie(bool value);
    QString BGColor() const;
    void BGColor(const QString& value);
    QString Quality2() const;
    void Quality2(const QString& value);
    int TCurrentFrame(const QString& target) const;
    QString TCurrentLabel(const QString& target) const;
    QString GetVariable(const QString& name) const;
    QString TGetProperty(const QString& target, int property) const;
    double TGetPropertyNum(const QString& target, int property) const;
    double TGetPropertyAsNumber(const QString& target, int property) const;
    QString SWRemote() const;
    void SWRemote(const QString& value);
    QString FlashVars() const;
    void FlashVars(const QString& value);
    QString AllowScriptAccess() const;
    void AllowScriptAccess(const QString& value);
    QString MovieData() const;
    void MovieData(const QString& value);
    int InlineData() const;
    void InlineData(int value);
    bool SeamlessTabbing() const;
    void SeamlessTabbing(bool value);
    bool Profile() const;
    void Profile(bool value);
    QString ProfileAddress() const;
    void ProfileAddress(const QString& value);
    int ProfilePort() const;
    void ProfilePort(int value);
    // Sends an external-call request (XML) to the movie; the XML reply.
    QString CallFunction(const QString& request) const;
    QString AllowNetworking() const;
    void AllowNetworking(const QString& value);
    QString AllowFullScreen() const;
    void AllowFullScreen(const QString& value);

  private:
    QVariant get(const char* member) const;
    void put(const char* member, const QVariant& value);
    QVariant call(const char* member, const QVariantList& args = {}) const;

    HostedControl host_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace quorvi
