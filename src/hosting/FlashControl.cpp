/*
 * Exposes the Shockwave Flash control's properties and methods as typed C++ accessors over a host
 * keyed to kShockwaveFlashClsid. Creating, placing and releasing are passed on to host_. Every
 * property getter reads by name through dispatchGet, every setter writes through dispatchPut, and
 * every method goes through dispatchCall, all against host_.control(). Results are converted to
 * int, bool, double or text by the resultTo helpers.
 */
#include "hosting/FlashControl.h"

#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "hosting/ResultConversion.h"

namespace quorvi {

FlashControl::FlashControl(std::shared_ptr<const ComponentRegistry> registry)
    : host_(kShockwaveFlashClsid, std::move(registry)) {}

// Releases the control object; the host window goes with its parent.
FlashControl::~FlashControl() = default;

bool FlashControl::Create(QWidget* parent, int left, int top, int width, int height) {
    return host_.create(parent, left, top, width, height);
}

// No parent window is given here; the host receives std::nullopt.
bool FlashControl::Create(int left, int top, int width, int height) {
    return host_.create(std::nullopt, left, top, width, height);
}

QWidget* FlashControl::GetParentWindow() const {
    return host_.parentWindow();
}

void FlashControl::Move(int left, int top, int width, int height) {
    // The fields keep the rectangle exactly as passed, while host_.move places the window.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    host_.move(left, top, width, height);
}

void FlashControl::SetVariable(const QString& name, const QString& value) {
    // This is a method call with two string arguments, and its result is discarded.
    dispatchCall(host_.control(), QStringLiteral("setVariable"), {name, value});
}

DispatchPtr FlashControl::GetControlObject() const {
    return host_.control();
}

void FlashControl::ReleaseControl() {
    host_.releaseControl();
}

QWidget* FlashControl::GetHostWindow() const {
    return host_.hostWindow();
}

QWidget* FlashControl::GetControlWindow() const {
    // Null when the host window does not exist or holds no control widget.
    const ControlHost* host = host_.hostWindow();
    return host ? host->controlWidget() : nullptr;
}

QVariant FlashControl::get(const char* member) const {
    // Member names are ASCII literals, converted from Latin-1 into the name used for the lookup.
    return dispatchGet(host_.control(), QString::fromLatin1(member));
}

void FlashControl::put(const char* member, const QVariant& value) {
    dispatchPut(host_.control(), QString::fromLatin1(member), value);
}

QVariant FlashControl::call(const char* member, const QVariantList& args) const {
    return dispatchCall(host_.control(), QString::fromLatin1(member), args);
}

int FlashControl::ReadyState() const {
    // ReadyState is read as a property and converted to a 32-bit int.
    return resultToInt32(get("ReadyState"));
}
int FlashControl::TotalFrames() const {
    return resultToInt32(get("TotalFrames"));
}
bool FlashControl::Playing() const {
    return resultToBool(get("Playing"));
}
void FlashControl::Playing(bool value) {
    // This writes the Playing property. IsPlaying, below, asks the same question through a method
    // call instead.
    put("Playing", value);
}
int FlashControl::Quality() const {
    return resultToInt32(get("Quality"));
}
void FlashControl::Quality(int value) {
    put("Quality", value);
}
int FlashControl::ScaleMode() const {
    return resultToInt32(get("ScaleMode"));
}
void FlashControl::ScaleMode(int value) {
    put("ScaleMode", value);
}
int FlashControl::AlignMode() const {
    return resultToInt32(get("AlignMode"));
}
void FlashControl::AlignMode(int value) {
    put("AlignMode", value);
}
int FlashControl::BackgroundColor() const {
    // BackgroundColor is an int property; BGColor, further down, is a separate text property.
    return resultToInt32(get("BackgroundColor"));
}
void FlashControl::BackgroundColor(int value) {
    put("BackgroundColor", value);
}
bool FlashControl::Loop() const {
    return resultToBool(get("Loop"));
}
void FlashControl::Loop(bool value) {
    put("Loop", value);
}
QString FlashControl::Movie() const {
    return resultToText(get("Movie"));
}
void FlashControl::Movie(const QString& value) {
    put("Movie", value);
}
int FlashControl::FrameNum() const {
    return resultToInt32(get("FrameNum"));
}
void FlashControl::FrameNum(int value) {
    put("FrameNum", value);
}
int FlashControl::CurrentFrame() const {
    // CurrentFrame, IsPlaying, PercentLoaded, FrameLoaded and FlashVersion go through call, not
    // get, because they are methods on the control.
    return resultToInt32(call("CurrentFrame"));
}
bool FlashControl::IsPlaying() const {
    return resultToBool(call("IsPlaying"));
}
int FlashControl::PercentLoaded() const {
    return resultToInt32(call("PercentLoaded"));
}
bool FlashControl::FrameLoaded(int frameNumber) const {
    // The frame number is passed as the single argument, and the answer is converted to bool.
    return resultToBool(call("FrameLoaded", {frameNumber}));
}
int FlashControl::FlashVersion() const {
    return resultToInt32(call("FlashVersion"));
}
QString FlashControl::WMode() const {
    return resultToText(get("WMode"));
}
void FlashControl::WMode(const QString& value) {
    put("WMode", value);
}
QString FlashControl::SAlign() const {
    return resultToText(get("SAlign"));
}
void FlashControl::SAlign(const QString& value) {
    put("SAlign", value);
}
bool FlashControl::Menu() const {
    return resultToBool(get("Menu"));
}
void FlashControl::Menu(bool value) {
    put("Menu", value);
}
QString FlashControl::Base() const {
    return resultToText(get("Base"));
}
void FlashControl::Base(const QString& value) {
    put("Base", value);
}
QString FlashControl::Scale() const {
    return resultToText(get("Scale"));
}
void FlashControl::Scale(const QString& value) {
    put("Scale", value);
}
bool FlashControl::DeviceFont() const {
    return resultToBool(get("DeviceFont"));
}
void FlashControl::DeviceFont(bool value) {
    put("DeviceFont", value);
}
bool FlashControl::EmbedMovie() const {
    return resultToBool(get("EmbedMovie"));
}
void FlashControl::EmbedMovie(bool value) {
    put("EmbedMovie", value);
}
QString FlashControl::BGColor() const {
    return resultToText(get("BGColor"));
}
void FlashControl::BGColor(const QString& value) {
    put("BGColor", value);
}
QString FlashControl::Quality2() const {
    // Quality2 is the text form, while Quality above is read and written as an int.
    return resultToText(get("Quality2"));
}
void FlashControl::Quality2(const QString& value) {
    put("Quality2", value);
}
int FlashControl::TCurrentFrame(const QString& target) const {
    // The methods beginning with T take a target string first, naming what inside the movie they
    // ask about.
    return resultToInt32(call("TCurrentFrame", {target}));
}
QString FlashControl::TCurrentLabel(const QString& target) const {
    return resultToText(call("TCurrentLabel", {target}));
}
QString FlashControl::GetVariable(const QString& name) const {
    // GetVariable is a method taking the variable's name; SetVariable, above, is its counterpart.
    return resultToText(call("GetVariable", {name}));
}
QString FlashControl::TGetProperty(const QString& target, int property) const {
    return resultToText(call("TGetProperty", {target, property}));
}
double FlashControl::TGetPropertyNum(const QString& target, int property) const {
    // TGetPropertyNum and TGetPropertyAsNumber take the same arguments as TGetProperty but convert
    // the reply to double.
    return resultToDouble(call("TGetPropertyNum", {target, property}));
}
double FlashControl::TGetPropertyAsNumber(const QString& target, int property) const {
    return resultToDouble(call("TGetPropertyAsNumber", {target, property}));
}
QString FlashControl::SWRemote() const {
    return resultToText(get("SWRemote"));
}
void FlashControl::SWRemote(const QString& value) {
    put("SWRemote", value);
}
QString FlashControl::FlashVars() const {
    return resultToText(get("FlashVars"));
}
void FlashControl::FlashVars(const QString& value) {
    put("FlashVars", value);
}
QString FlashControl::AllowScriptAccess() const {
    return resultToText(get("AllowScriptAccess"));
}
void FlashControl::AllowScriptAccess(const QString& value) {
    put("AllowScriptAccess", value);
}
QString FlashControl::MovieData() const {
    return resultToText(get("MovieData"));
}
void FlashControl::MovieData(const QString& value) {
    put("MovieData", value);
}
int FlashControl::InlineData() const {
    // InlineData is an int property, while MovieData is text.
    return resultToInt32(get("InlineData"));
}
void FlashControl::InlineData(int value) {
    put("InlineData", value);
}
bool FlashControl::SeamlessTabbing() const {
    return resultToBool(get("SeamlessTabbing"));
}
void FlashControl::SeamlessTabbing(bool value) {
    put("SeamlessTabbing", value);
}
bool FlashControl::Profile() const {
    return resultToBool(get("Profile"));
}
void FlashControl::Profile(bool value) {
    put("Profile", value);
}
QString FlashControl::ProfileAddress() const {
    return resultToText(get("ProfileAddress"));
}
void FlashControl::ProfileAddress(const QString& value) {
    put("ProfileAddress", value);
}
int FlashControl::ProfilePort() const {
    // ProfilePort is converted as an int, while ProfileAddress is text.
    return resultToInt32(get("ProfilePort"));
}
void FlashControl::ProfilePort(int value) {
    put("ProfilePort", value);
}
QString FlashControl::CallFunction(const QString& request) const {
    // The request string is the only argument, and the reply comes back as text.
    return resultToText(call("CallFunction", {request}));
}
QString FlashControl::AllowNetworking() const {
    return resultToText(get("AllowNetworking"));
}
void FlashControl::AllowNetworking(const QString& value) {
    put("AllowNetworking", value);
}
QString FlashControl::AllowFullScreen() const {
    // AllowFullScreen is a text property, read and written like AllowNetworking.
    return resultToText(get("AllowFullScreen"));
}
void FlashControl::AllowFullScreen(const QString& value) {
    put("AllowFullScreen", value);
}

}  // namespace quorvi
