/*
 * Wraps the P2P player control hosted through a HostedControl member. Each accessor hands its
 * member name, as Latin-1 text, to dispatchGet, dispatchPut or dispatchCall on the control object
 * that the host holds at that moment. Integer reads pass through resultToInt32 and text reads
 * through resultToText. A parent comes either from SetParentWindow before a parentless Create, or
 * from a Create that takes one and stores it.
 */
#include "hosting/QvodControl.h"

#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "hosting/ResultConversion.h"

namespace quorvi {

// The host is bound to kQvodPlayerClsid here; nothing is created until Create runs.
QvodControl::QvodControl(std::shared_ptr<const ComponentRegistry> registry)
    : host_(kQvodPlayerClsid, std::move(registry)) {}

// Releases the control object; the host window goes with its parent.
QvodControl::~QvodControl() = default;

void QvodControl::SetParentWindow(QWidget* parent) {
    host_.setParentWindow(parent);
}

QWidget* QvodControl::GetParentWindow() const {
    return host_.parentWindow();
}

// A null `parent` still arrives as an engaged optional, so it replaces the stored parent with null
// and the result is false.
bool QvodControl::Create(QWidget* parent, int left, int top, int width, int height) {
    return host_.create(parent, left, top, width, height);
}

// std::nullopt leaves the stored parent in place, so this succeeds only after SetParentWindow or
// an earlier Create with a parent.
bool QvodControl::Create(int left, int top, int width, int height) {
    return host_.create(std::nullopt, left, top, width, height);
}

void QvodControl::play() {
    call("play");
}
void QvodControl::Pause() {
    call("Pause");
}
void QvodControl::Stop() {
    call("Stop");
}
int QvodControl::PlayState() const {
    return resultToInt32(get("PlayState"));
}
void QvodControl::Showcontrol(int value) {
    put("Showcontrol", value);
}
int QvodControl::Showcontrol() const {
    return resultToInt32(get("Showcontrol"));
}
void QvodControl::URL(const QString& value) {
    put("URL", value);
}
void QvodControl::LocalFile(const QString& path) {
    put("LocalFile", path);
}
QString QvodControl::URL() const {
    return resultToText(get("URL"));
}
int QvodControl::Currentpos() const {
    return resultToInt32(get("Currentpos"));
}
void QvodControl::Currentpos(int value) {
    put("Currentpos", value);
}
int QvodControl::Duration() const {
    return resultToInt32(get("Duration"));
}
void QvodControl::Volume(int value) {
    put("Volume", value);
}
int QvodControl::Volume() const {
    return resultToInt32(get("Volume"));
}
void QvodControl::put_AdjustVideo(int value) {
    put("put_AdjustVideo", value);
}
void QvodControl::put_ViewFrame(int value) {
    put("put_ViewFrame", value);
}
QString QvodControl::get_MainInfo() const {
    return resultToText(get("get_MainInfo"));
}
int QvodControl::get_Rate() const {
    return resultToInt32(get("get_Rate"));
}

// Delegates to the host, which does nothing before Create.
void QvodControl::Move(int left, int top, int width, int height) {
    host_.move(left, top, width, height);
}

int QvodControl::get_DownPercent() const {
    return resultToInt32(get("get_DownPercent"));
}
int QvodControl::get_BufferPercent() const {
    return resultToInt32(get("get_BufferPercent"));
}
void QvodControl::StartNextDown(const QString& value) {
    put("StartNextDown", value);
}
void QvodControl::Full(int value) {
    put("Full", value);
}

QString QvodControl::FileNameOfPath(const QString& path) {
    // The name starts after the last separator that something follows.
    qsizetype start = 0;
    // Stopping one short of the end means a final "/" is never checked, so "a/b/" gives "b/". For
    // "a//b", the first "/" is followed by another and is skipped, and start becomes 3, giving
    // "b". An empty path skips the loop and gives empty text.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (path[i] == u'/' && path[i + 1] != u'/') start = i + 1;
    }
    return path.mid(start);
}

QWidget* QvodControl::GetHostWindow() const {
    return host_.hostWindow();
}

DispatchPtr QvodControl::GetControlObject() const {
    return host_.control();
}

// The control is fetched on every access, so after a repeated Create or a ReleaseControl the
// accessors reach the current object.
QVariant QvodControl::get(const char* member) const {
    return dispatchGet(host_.control(), QString::fromLatin1(member));
}

void QvodControl::put(const char* member, const QVariant& value) {
    dispatchPut(host_.control(), QString::fromLatin1(member), value);
}

void QvodControl::call(const char* member) {
    dispatchCall(host_.control(), QString::fromLatin1(member));
}

}  // namespace quorvi
