/*
 * Tests FlashControl, which creates the "flash" recording component through a shared
 * ComponentRegistry, hosts it in a ControlHost child of a parent window, and sends each accessor
 * to the control's dispatch object as a get, put or call by member name. The recording component
 * logs every invocation as text and returns answers set through "__answers", so the tests can
 * check each exact invocation and how each result is converted to its accessor's type. Other tests
 * run the wrapper without a control: before Create, after ReleaseControl, with no module or no
 * registry. There every accessor answers 0, false or empty, and Move records its geometry and
 * parks a host at zero size instead of hiding it.
 */
#include <gtest/gtest.h>

#include "HostingFixture.h"
#include "controls/Clsid.h"
#include "hosting/ControlHost.h"
#include "hosting/FlashControl.h"

namespace quorvi {
namespace {

using test::answer;
using test::clearRecord;
using test::HostingTest;
using test::recorded;

class FlashControlTest : public HostingTest {
  protected:
    // Each test gets a fresh folder holding only the "flash" module, loaded into the fixture's
    // registry.
    void SetUp() override { installAndLoad({"flash"}); }
};

using MemberCase = test::MemberCase<FlashControl>;

// Every accessor with the invocation the control must see: member name exactly
// as the control publishes it, access kind, argument order and value types.
const std::vector<MemberCase>& memberTable() {
    // t is static so the lambdas, which capture nothing, can still use it.
    static const QString t = QStringLiteral("t");
    // Built once and shared by every test. Arguments are recorded as type:value joined by commas,
    // so BackgroundColor(-1) must show as "put BackgroundColor int:-1". A call with no arguments
    // is recorded as its name, a space and nothing after it.
    static const std::vector<MemberCase> table = {
        {"get ReadyState", [](FlashControl& f) { f.ReadyState(); }},
        {"get TotalFrames", [](FlashControl& f) { f.TotalFrames(); }},
        {"get Playing", [](FlashControl& f) { f.Playing(); }},
        {"put Playing bool:true", [](FlashControl& f) { f.Playing(true); }},
        {"get Quality", [](FlashControl& f) { f.Quality(); }},
        {"put Quality int:1", [](FlashControl& f) { f.Quality(1); }},
        {"get ScaleMode", [](FlashControl& f) { f.ScaleMode(); }},
        {"put ScaleMode int:2", [](FlashControl& f) { f.ScaleMode(2); }},
        {"get AlignMode", [](FlashControl& f) { f.AlignMode(); }},
        {"put AlignMode int:3", [](FlashControl& f) { f.AlignMode(3); }},
        {"get BackgroundColor", [](FlashControl& f) { f.BackgroundColor(); }},
        {"put BackgroundColor int:-1", [](FlashControl& f) { f.BackgroundColor(-1); }},
        {"get Loop", [](FlashControl& f) { f.Loop(); }},
        {"put Loop bool:false", [](FlashControl& f) { f.Loop(false); }},
        {"get Movie", [](FlashControl& f) { f.Movie(); }},
        {"put Movie QString:/tmp/RUvuPlay.Swf",
         [](FlashControl& f) { f.Movie(QStringLiteral("/tmp/RUvuPlay.Swf")); }},
        {"get FrameNum", [](FlashControl& f) { f.FrameNum(); }},
        {"put FrameNum int:4", [](FlashControl& f) { f.FrameNum(4); }},
        {"call CurrentFrame ", [](FlashControl& f) { f.CurrentFrame(); }},
        {"call IsPlaying ", [](FlashControl& f) { f.IsPlaying(); }},
        {"call PercentLoaded ", [](FlashControl& f) { f.PercentLoaded(); }},
        {"call FrameLoaded int:9", [](FlashControl& f) { f.FrameLoaded(9); }},
        {"call FlashVersion ", [](FlashControl& f) { f.FlashVersion(); }},
        {"get WMode", [](FlashControl& f) { f.WMode(); }},
        {"put WMode QString:opaque", [](FlashControl& f) { f.WMode(QStringLiteral("opaque")); }},
        {"get SAlign", [](FlashControl& f) { f.SAlign(); }},
        {"put SAlign QString:LT", [](FlashControl& f) { f.SAlign(QStringLiteral("LT")); }},
        {"get Menu", [](FlashControl& f) { f.Menu(); }},
        {"put Menu bool:false", [](FlashControl& f) { f.Menu(false); }},
        {"get Base", [](FlashControl& f) { f.Base(); }},
        {"put Base QString:.", [](FlashControl& f) { f.Base(QStringLiteral(".")); }},
        {"get Scale", [](FlashControl& f) { f.Scale(); }},
        {"put Scale QString:ShowAll", [](FlashControl& f) { f.Scale(QStringLiteral("ShowAll")); }},
        {"get DeviceFont", [](FlashControl& f) { f.DeviceFont(); }},
        {"put DeviceFont bool:true", [](FlashControl& f) { f.DeviceFont(true); }},
        {"get EmbedMovie", [](FlashControl& f) { f.EmbedMovie(); }},
        {"put EmbedMovie bool:true", [](FlashControl& f) { f.EmbedMovie(true); }},
        {"get BGColor", [](FlashControl& f) { f.BGColor(); }},
        {"put BGColor QString:000000",
         [](FlashControl& f) { f.BGColor(QStringLiteral("000000")); }},
        {"get Quality2", [](FlashControl& f) { f.Quality2(); }},
        {"put Quality2 QString:High", [](FlashControl& f) { f.Quality2(QStringLiteral("High")); }},
        {"call TCurrentFrame QString:t", [](FlashControl& f) { f.TCurrentFrame(t); }},
        {"call TCurrentLabel QString:t", [](FlashControl& f) { f.TCurrentLabel(t); }},
        {"call GetVariable QString:zt",
         [](FlashControl& f) { f.GetVariable(QStringLiteral("zt")); }},
        {"call TGetProperty QString:t,int:5", [](FlashControl& f) { f.TGetProperty(t, 5); }},
        {"call TGetPropertyNum QString:t,int:6", [](FlashControl& f) { f.TGetPropertyNum(t, 6); }},
        {"call TGetPropertyAsNumber QString:t,int:7",
         [](FlashControl& f) { f.TGetPropertyAsNumber(t, 7); }},
        {"get SWRemote", [](FlashControl& f) { f.SWRemote(); }},
        {"put SWRemote QString:r", [](FlashControl& f) { f.SWRemote(QStringLiteral("r")); }},
        {"get FlashVars", [](FlashControl& f) { f.FlashVars(); }},
        {"put FlashVars QString:a=1&b=2",
         [](FlashControl& f) { f.FlashVars(QStringLiteral("a=1&b=2")); }},
        {"get AllowScriptAccess", [](FlashControl& f) { f.AllowScriptAccess(); }},
        {"put AllowScriptAccess QString:always",
         [](FlashControl& f) { f.AllowScriptAccess(QStringLiteral("always")); }},
        {"get MovieData", [](FlashControl& f) { f.MovieData(); }},
        {"put MovieData QString:m", [](FlashControl& f) { f.MovieData(QStringLiteral("m")); }},
        {"get InlineData", [](FlashControl& f) { f.InlineData(); }},
        {"put InlineData int:8", [](FlashControl& f) { f.InlineData(8); }},
        {"get SeamlessTabbing", [](FlashControl& f) { f.SeamlessTabbing(); }},
        {"put SeamlessTabbing bool:true", [](FlashControl& f) { f.SeamlessTabbing(true); }},
        {"get Profile", [](FlashControl& f) { f.Profile(); }},
        {"put Profile bool:false", [](FlashControl& f) { f.Profile(false); }},
        {"get ProfileAddress", [](FlashControl& f) { f.ProfileAddress(); }},
        {"put ProfileAddress QString:127.0.0.1",
         [](FlashControl& f) { f.ProfileAddress(QStringLiteral("127.0.0.1")); }},
        {"get ProfilePort", [](FlashControl& f) { f.ProfilePort(); }},
        {"put ProfilePort int:1935", [](FlashControl& f) { f.ProfilePort(1935); }},
        {"call CallFunction QString:<invoke name='zt' returntype='xml'></invoke>",
         [](FlashControl& f) {
             // The whole XML request goes to the control as one QString argument.
             f.CallFunction(QStringLiteral("<invoke name='zt' returntype='xml'></invoke>"));
         }},
        {"get AllowNetworking", [](FlashControl& f) { f.AllowNetworking(); }},
        {"put AllowNetworking QString:all",
         [](FlashControl& f) { f.AllowNetworking(QStringLiteral("all")); }},
        {"get AllowFullScreen", [](FlashControl& f) { f.AllowFullScreen(); }},
        {"put AllowFullScreen QString:true",
         [](FlashControl& f) { f.AllowFullScreen(QStringLiteral("true")); }},
    };
    return table;
}

TEST_F(FlashControlTest, EveryAccessorDrivesItsMemberByNameWithItsValueTypes) {
    // The count catches an entry added to or dropped from the table without the count being
    // changed.
    ASSERT_EQ(memberTable().size(), 70u);
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    // Runs after Create, so every accessor reaches the created control and each must leave exactly
    // one log entry.
    test::expectEachInvocation(flash, flash.GetControlObject(), memberTable());
}

TEST_F(FlashControlTest, SetVariableCallsSetVariableWithNameThenValue) {
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    // This member is recorded as "setVariable", with a lower-case first letter, unlike the other
    // members, and takes the name before the value.
    flash.SetVariable(QStringLiteral("flvurl"), QStringLiteral("http://127.0.0.1/a.flv"));
    EXPECT_EQ(recorded(flash.GetControlObject()),
              QStringList{QStringLiteral(
                  "call setVariable QString:flvurl,QString:http://127.0.0.1/a.flv")});
}

TEST_F(FlashControlTest, ResultsTakeTheAccessorsValueTypes) {
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    DispatchPtr control = flash.GetControlObject();

    // Answers are keyed by member name, and several are doubles, to test how each accessor
    // converts the value to its own return type.
    answer(control, {{"Quality", 2.9},
                     {"CurrentFrame", -2.9},
                     {"PercentLoaded", 100.0},
                     {"TCurrentFrame", 4294967295.0},
                     {"TGetPropertyNum", 0.5},
                     {"TGetPropertyAsNumber", -0.25},
                     {"IsPlaying", true},
                     {"GetVariable", QStringLiteral("4")},
                     {"CallFunction", QStringLiteral("<string>1</string>")}});
    // Integer results drop the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(flash.Quality(), 2);
    EXPECT_EQ(flash.CurrentFrame(), -2);
    EXPECT_EQ(flash.PercentLoaded(), 100);
    // 4294967295.0 is 2^32 - 1, which reads as -1 in a 32-bit signed int.
    EXPECT_EQ(flash.TCurrentFrame(QStringLiteral("/")), -1);
    // Accessors that return double keep the fraction: 0.5 and -0.25 pass unchanged.
    EXPECT_DOUBLE_EQ(flash.TGetPropertyNum(QStringLiteral("/"), 0), 0.5);
    EXPECT_DOUBLE_EQ(flash.TGetPropertyAsNumber(QStringLiteral("/"), 0), -0.25);
    EXPECT_TRUE(flash.IsPlaying());
    EXPECT_EQ(flash.GetVariable(QStringLiteral("zt")), QStringLiteral("4"));
    EXPECT_EQ(flash.CallFunction(QStringLiteral("<invoke/>")),
              QStringLiteral("<string>1</string>"));

    // What a put wrote, a get reads back through the control.
    flash.Movie(QStringLiteral("/opt/quorvi/RUvuPlay.Swf"));
    EXPECT_EQ(flash.Movie(), QStringLiteral("/opt/quorvi/RUvuPlay.Swf"));
}

// Calls every accessor on a wrapper whose control object is empty: none may
// fail, and every read is 0, false or empty text.
void expectEmptyAnswers(FlashControl& f) {
    // Running every accessor first checks that none fails without a control; the reads below then
    // check their empty values, and SetVariable, which is not in the table, goes last.
    for (const MemberCase& c : memberTable()) c.use(f);
    const QString t = QStringLiteral("t");
    EXPECT_EQ(f.ReadyState(), 0);
    EXPECT_EQ(f.TotalFrames(), 0);
    EXPECT_FALSE(f.Playing());
    EXPECT_EQ(f.Quality(), 0);
    EXPECT_FALSE(f.Loop());
    EXPECT_TRUE(f.Movie().isEmpty());
    EXPECT_EQ(f.CurrentFrame(), 0);
    EXPECT_FALSE(f.IsPlaying());
    EXPECT_EQ(f.PercentLoaded(), 0);
    EXPECT_FALSE(f.FrameLoaded(1));
    EXPECT_EQ(f.FlashVersion(), 0);
    EXPECT_TRUE(f.GetVariable(t).isEmpty());
    EXPECT_TRUE(f.TGetProperty(t, 1).isEmpty());
    EXPECT_EQ(f.TGetPropertyNum(t, 1), 0.0);
    EXPECT_TRUE(f.CallFunction(t).isEmpty());
    EXPECT_TRUE(f.AllowFullScreen().isEmpty());
    f.SetVariable(QStringLiteral("flvurl"), t);
}

TEST_F(FlashControlTest, BeforeCreateEveryAccessorAnswersEmpty) {
    FlashControl flash(registry);
    // Before Create there is neither a control object nor a host window.
    EXPECT_EQ(flash.GetControlObject(), nullptr);
    EXPECT_EQ(flash.GetHostWindow(), nullptr);
    expectEmptyAnswers(flash);
    flash.Move(5, 0, 400, 300);  // no host yet: nothing to move, nothing fails
    // Move records its values even though no host exists to move.
    EXPECT_EQ(flash.GetLeft(), 5);
    EXPECT_EQ(flash.GetHostWindow(), nullptr);
}

TEST_F(FlashControlTest, AfterReleaseControlAccessorsAnswerEmptyButMoveStillMoves) {
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    // kept holds its own reference to the control, so its log can still be read after the wrapper
    // lets go of it.
    DispatchPtr kept = flash.GetControlObject();
    answer(kept, {{"PercentLoaded", 50}, {"Movie", QStringLiteral("m.swf")}});
    // Clearing after the answers are set leaves the log empty, so any entry after release must
    // come from the wrapper.
    clearRecord(kept);

    // ReleaseControl drops the control but keeps the host, which the Move below still places.
    flash.ReleaseControl();
    EXPECT_EQ(flash.GetControlObject(), nullptr);
    expectEmptyAnswers(flash);
    EXPECT_TRUE(recorded(kept).isEmpty()) << "nothing reaches the released control";

    flash.Move(5, 0, 400, 300);
    EXPECT_EQ(flash.GetHostWindow()->geometry(), QRect(5, 0, 400, 300));
}

TEST_F(FlashControlTest, CreateWithoutParentAndNoneStoredCreatesNothing) {
    FlashControl flash(registry);
    // The overload without a parent falls back to a stored parent, and none is stored yet.
    EXPECT_FALSE(flash.Create(0, 0, 400, 300));
    EXPECT_EQ(flash.GetHostWindow(), nullptr);
    EXPECT_EQ(flash.GetParentWindow(), nullptr);
    EXPECT_FALSE(flash.Create(nullptr, 0, 0, 400, 300));
    EXPECT_EQ(flash.GetHostWindow(), nullptr);
}

TEST_F(FlashControlTest, CreateHostsTheControlInAChildOfTheParent) {
    FlashControl flash(registry);
    // Create places the host at the given rectangle, and the control widget fills it from (0, 0).
    ASSERT_TRUE(flash.Create(&parent, 10, 20, 300, 200));
    EXPECT_EQ(flash.GetParentWindow(), &parent);

    auto* host = qobject_cast<ControlHost*>(flash.GetHostWindow());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->parentWidget(), &parent);
    EXPECT_EQ(host->clsid(), kShockwaveFlashClsid);
    EXPECT_EQ(host->geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(host->isHidden());
    ASSERT_NE(host->controlWidget(), nullptr);
    EXPECT_EQ(host->controlWidget()->parentWidget(), host);
    EXPECT_EQ(host->controlWidget()->geometry(), QRect(0, 0, 300, 200));
    // The host and the wrapper hold the same dispatch object.
    EXPECT_EQ(host->control(), flash.GetControlObject());

    // A later Create without a parent uses the stored one.
    ASSERT_TRUE(flash.Create(0, 0, 50, 50));
    ASSERT_NE(flash.GetHostWindow(), nullptr);
    EXPECT_EQ(flash.GetHostWindow()->parentWidget(), &parent);
    EXPECT_EQ(flash.GetHostWindow()->geometry(), QRect(0, 0, 50, 50));
}

TEST_F(FlashControlTest, GeometryIsRecordedByMoveOnlyAndTheControlFollowsTheHost) {
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 10, 20, 300, 200));
    // Create's rectangle is not recorded: the getters stay 0 until the first Move.
    EXPECT_EQ(flash.GetLeft(), 0);
    EXPECT_EQ(flash.GetTop(), 0);
    EXPECT_EQ(flash.GetWidth(), 0);
    EXPECT_EQ(flash.GetHeight(), 0);

    flash.Move(5, 0, 400, 300);
    EXPECT_EQ(flash.GetLeft(), 5);
    EXPECT_EQ(flash.GetTop(), 0);
    EXPECT_EQ(flash.GetWidth(), 400);
    EXPECT_EQ(flash.GetHeight(), 300);
    auto* host = qobject_cast<ControlHost*>(flash.GetHostWindow());
    EXPECT_EQ(host->geometry(), QRect(5, 0, 400, 300));
    EXPECT_EQ(host->controlWidget()->geometry(), QRect(0, 0, 400, 300));

    // A negative size (a window narrower than its panel) shows as 0 but is recorded as given.
    flash.Move(207, 0, -20, 390);
    // The getters return what Move was given while the host shows a width of 0, so they do not
    // read back from the host.
    EXPECT_EQ(flash.GetWidth(), -20);
    EXPECT_EQ(host->geometry(), QRect(207, 0, 0, 390));
}

TEST_F(FlashControlTest, ParkingKeepsTheSameControlAlive) {
    FlashControl flash(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    flash.Movie(QStringLiteral("loaded.swf"));
    auto* host = qobject_cast<ControlHost*>(flash.GetHostWindow());
    QWidget* shown = host->controlWidget();
    // The instance number identifies the component object, to show below that parking and
    // returning do not create a new one.
    const int instance = test::instanceOf(flash.GetControlObject());

    flash.Move(207, 0, 709, 390);
    // Moving to zero size parks the host; it stays shown, so the next Move brings back the same
    // host, widget, instance and loaded movie.
    flash.Move(0, 0, 0, 0);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 0, 0));
    EXPECT_FALSE(host->isHidden()) << "parked, not hidden";
    flash.Move(207, 0, 709, 390);
    EXPECT_EQ(flash.GetHostWindow(), host);
    EXPECT_EQ(host->controlWidget(), shown);
    EXPECT_EQ(host->controlWidget()->size(), QSize(709, 390));
    EXPECT_EQ(test::instanceOf(flash.GetControlObject()), instance);
    EXPECT_EQ(flash.Movie(), QStringLiteral("loaded.swf"));
}

TEST_F(FlashControlTest, HostOutlivedByTheWrapperIsHarmless) {
    FlashControl flash(registry);
    {
        QWidget window;
        // Leaving this block destroys window and with it its child host; the wrapper then answers
        // null for both windows.
        ASSERT_TRUE(flash.Create(&window, 0, 0, 10, 10));
    }
    // The parent (and with it the host) is gone; the wrapper still answers.
    EXPECT_EQ(flash.GetHostWindow(), nullptr);
    EXPECT_EQ(flash.GetParentWindow(), nullptr);
    flash.Move(1, 2, 3, 4);
    // The put and get still reach the control, so the control object outlives the destroyed host.
    flash.Movie(QStringLiteral("x"));
    EXPECT_EQ(flash.Movie(), QStringLiteral("x"));
}

TEST(FlashControlNotInstalled, CreateFailsAndEverythingStaysQuiet) {
    test::ControlsFolder folder;  // the Flash module's file is absent
    ASSERT_TRUE(folder.install(QStringLiteral("qvod")));
    auto registry = std::make_shared<ComponentRegistry>();
    // Only the "qvod" module is loaded, so the registry has no factory for the "flash" CLSID.
    registry->loadModules(folder.path());
    QWidget parent;
    FlashControl flash(registry);
    EXPECT_FALSE(flash.Create(&parent, 0, 0, 0, 0));
    // The parent is stored even though Create failed.
    EXPECT_EQ(flash.GetParentWindow(), &parent);
    expectEmptyAnswers(flash);
    // With a parent stored, Move makes a host at the given rectangle, but it holds no control
    // widget.
    flash.Move(207, 0, 709, 390);
    ASSERT_NE(flash.GetHostWindow(), nullptr);
    EXPECT_EQ(flash.GetHostWindow()->geometry(), QRect(207, 0, 709, 390));
    EXPECT_TRUE(flash.GetHostWindow()->findChildren<QWidget*>().isEmpty());

    // A wrapper built without a registry cannot create anything, even with a parent.
    FlashControl noRegistry;
    EXPECT_FALSE(noRegistry.Create(&parent, 0, 0, 0, 0));
}

}  // namespace
}  // namespace quorvi
