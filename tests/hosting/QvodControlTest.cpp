/*
 * Tests QvodControl, a wrapper that hosts a component by CLSID through a ComponentRegistry and
 * drives its members by name. The fixture loads the "qvod" module before each test. Each test
 * creates the wrapper under a parent widget, then checks one of four things: the component's
 * invocation log, the converted results, the host widget's parent and geometry, or quiet behaviour
 * when the module is missing. One member table serves both the invocation test and the
 * not-installed test.
 */
#include <gtest/gtest.h>

#include "HostingFixture.h"
#include "controls/Clsid.h"
#include "hosting/ControlHost.h"
#include "hosting/QvodControl.h"

namespace quorvi {
namespace {

using test::answer;
using test::HostingTest;

class QvodControlTest : public HostingTest {
  protected:
    // Runs before every TEST_F, so the registry knows the Qvod CLSID; without it Create fails as
    // in the not-installed test below.
    void SetUp() override { installAndLoad({"qvod"}); }
};

using MemberCase = test::MemberCase<QvodControl>;

// The control members in the wrapper's order, exactly as the control names them.
const std::vector<MemberCase>& memberTable() {
    // Each label is the exact log line the recording component writes: "get M", "put M
    // type:value", or "call M " plus the joined arguments. A call without arguments therefore ends
    // in a space, as in "call play ", and a put of 0 logs as "int:0".
    static const std::vector<MemberCase> table = {
        {"call play ", [](QvodControl& q) { q.play(); }},
        {"call Pause ", [](QvodControl& q) { q.Pause(); }},
        {"call Stop ", [](QvodControl& q) { q.Stop(); }},
        {"get PlayState", [](QvodControl& q) { q.PlayState(); }},
        {"put Showcontrol int:0", [](QvodControl& q) { q.Showcontrol(0); }},
        {"get Showcontrol", [](QvodControl& q) { q.Showcontrol(); }},
        {"put URL QString:http://127.0.0.1/f.mp4",
         [](QvodControl& q) { q.URL(QStringLiteral("http://127.0.0.1/f.mp4")); }},
        {"get URL", [](QvodControl& q) { q.URL(); }},
        {"get Currentpos", [](QvodControl& q) { q.Currentpos(); }},
        {"put Currentpos int:65", [](QvodControl& q) { q.Currentpos(65); }},
        {"get Duration", [](QvodControl& q) { q.Duration(); }},
        {"put Volume int:100", [](QvodControl& q) { q.Volume(100); }},
        {"get Volume", [](QvodControl& q) { q.Volume(); }},
        {"put put_AdjustVideo int:1", [](QvodControl& q) { q.put_AdjustVideo(1); }},
        {"put put_ViewFrame int:0", [](QvodControl& q) { q.put_ViewFrame(0); }},
        {"get get_MainInfo", [](QvodControl& q) { q.get_MainInfo(); }},
        {"get get_Rate", [](QvodControl& q) { q.get_Rate(); }},
        {"get get_DownPercent", [](QvodControl& q) { q.get_DownPercent(); }},
        {"get get_BufferPercent", [](QvodControl& q) { q.get_BufferPercent(); }},
        {"put StartNextDown QString:next",
         [](QvodControl& q) { q.StartNextDown(QStringLiteral("next")); }},
        {"put Full int:1", [](QvodControl& q) { q.Full(1); }},
    };
    return table;
}

TEST_F(QvodControlTest, EveryAccessorDrivesItsMemberByItsExactName) {
    QvodControl qvod(registry);
    // Create must succeed first, or GetControlObject has no component to hand to the invocation
    // check.
    ASSERT_TRUE(qvod.Create(&parent, 0, 0, 0, 0));
    test::expectEachInvocation(qvod, qvod.GetControlObject(), memberTable());
}

TEST_F(QvodControlTest, IntegerResultsAreTruncatedTextsComeAsTheyAre) {
    QvodControl qvod(registry);
    ASSERT_TRUE(qvod.Create(&parent, 0, 0, 0, 0));
    answer(qvod.GetControlObject(), {{"PlayState", 3.0},
                                     {"Duration", 5400.9},
                                     {"Currentpos", -2.9},
                                     {"get_DownPercent", 99.99},
                                     {"get_Rate", QVariant::fromValue(qlonglong(0x100000064LL))},
                                     {"get_MainInfo", QStringLiteral("主信息")},
                                     {"URL", QStringLiteral("qvod://片.rmvb")}});
    // Integer reads truncate toward zero: 5400.9 gives 5400, -2.9 gives -2 (not -3) and 99.99
    // gives 99.
    EXPECT_EQ(qvod.PlayState(), 3);
    EXPECT_EQ(qvod.Duration(), 5400);
    EXPECT_EQ(qvod.Currentpos(), -2);
    EXPECT_EQ(qvod.get_DownPercent(), 99);
    // 0x100000064 is 2^32 + 100; only the low 32 bits are kept, giving 100.
    EXPECT_EQ(qvod.get_Rate(), 100);
    EXPECT_EQ(qvod.get_MainInfo(), QStringLiteral("主信息"));
    EXPECT_EQ(qvod.URL(), QStringLiteral("qvod://片.rmvb"));
}

TEST_F(QvodControlTest, SetParentWindowThenCreateWithoutParentHostsUnderIt) {
    QvodControl qvod(registry);
    // The overload without a parent fails when SetParentWindow has not been called, and no host
    // window is made.
    EXPECT_FALSE(qvod.Create(0, 0, 0, 0)) << "no parent given and none stored";
    EXPECT_EQ(qvod.GetHostWindow(), nullptr);

    qvod.SetParentWindow(&parent);
    EXPECT_EQ(qvod.GetParentWindow(), &parent);
    // The same overload now hosts under the stored parent, in a ControlHost that carries the Qvod
    // CLSID.
    ASSERT_TRUE(qvod.Create(0, 0, 0, 0));
    auto* host = qobject_cast<ControlHost*>(qvod.GetHostWindow());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->parentWidget(), &parent);
    EXPECT_EQ(host->clsid(), kQvodPlayerClsid);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 0, 0));
}

TEST_F(QvodControlTest, CreateWithParentStoresIt) {
    QWidget other;
    QvodControl qvod(registry);
    qvod.SetParentWindow(&other);
    // An explicit parent replaces the one stored earlier, so `other` is no longer used.
    ASSERT_TRUE(qvod.Create(&parent, 1, 2, 30, 40));
    EXPECT_EQ(qvod.GetParentWindow(), &parent);
    EXPECT_EQ(qvod.GetHostWindow()->parentWidget(), &parent);
    EXPECT_EQ(qvod.GetHostWindow()->geometry(), QRect(1, 2, 30, 40));
}

TEST_F(QvodControlTest, OmittedLeftAndTopAreZero) {
    QvodControl qvod(registry);
    qvod.SetParentWindow(&parent);
    // With two numbers Create takes them as width and height and places the host at 0,0.
    ASSERT_TRUE(qvod.Create(30, 40));
    EXPECT_EQ(qvod.GetHostWindow()->geometry(), QRect(0, 0, 30, 40));
    qvod.Move(5, 7, 50, 60);
    // The two-number Move also resets the position to 0,0 instead of keeping 5,7.
    qvod.Move(70, 80);
    EXPECT_EQ(qvod.GetHostWindow()->geometry(), QRect(0, 0, 70, 80));
    // Create may run again on the same wrapper; the two numbers are again size only.
    ASSERT_TRUE(qvod.Create(&parent, 11, 12));
    EXPECT_EQ(qvod.GetHostWindow()->geometry(), QRect(0, 0, 11, 12));
}

// Move resizes the host, and the hosted widget fills it from 0,0. A zero size does not hide the
// host, and a later Move keeps the same widget and its URL, so the player is never re-created.
TEST_F(QvodControlTest, MoveParksAndShowsTheSamePlayer) {
    QvodControl qvod(registry);
    ASSERT_TRUE(qvod.Create(&parent, 0, 0, 0, 0));
    qvod.URL(QStringLiteral("http://127.0.0.1/film.mp4"));
    qvod.play();
    auto* host = qobject_cast<ControlHost*>(qvod.GetHostWindow());
    QWidget* shown = host->controlWidget();

    qvod.Move(207, 0, 709, 390);
    EXPECT_EQ(host->geometry(), QRect(207, 0, 709, 390));
    EXPECT_EQ(shown->geometry(), QRect(0, 0, 709, 390));
    qvod.Move(0, 0, 0, 0);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 0, 0));
    EXPECT_FALSE(host->isHidden());
    qvod.Move(5, 0, 913, 390);
    EXPECT_EQ(host->controlWidget(), shown);
    EXPECT_EQ(shown->size(), QSize(913, 390));
    EXPECT_EQ(qvod.URL(), QStringLiteral("http://127.0.0.1/film.mp4"));
}

// Without the module Create fails and the control object stays null. Every member in the table can
// still be called, and reads give 0 or empty text. Move still makes an empty host window with the
// requested geometry.
TEST(QvodControlNotInstalled, EveryOperationIsQuiet) {
    test::ControlsFolder folder;  // only the Flash module installed
    ASSERT_TRUE(folder.install(QStringLiteral("flash")));
    auto registry = std::make_shared<ComponentRegistry>();
    registry->loadModules(folder.path());
    QWidget parent;

    QvodControl qvod(registry);
    EXPECT_FALSE(qvod.Create(&parent, 0, 0, 0, 0));
    EXPECT_EQ(qvod.GetControlObject(), nullptr);
    for (const MemberCase& c : memberTable()) c.use(qvod);
    EXPECT_EQ(qvod.PlayState(), 0);
    EXPECT_TRUE(qvod.URL().isEmpty());
    EXPECT_EQ(qvod.Duration(), 0);
    EXPECT_EQ(qvod.Currentpos(), 0);
    EXPECT_EQ(qvod.get_DownPercent(), 0);
    EXPECT_TRUE(qvod.get_MainInfo().isEmpty());
    qvod.Move(207, 0, 709, 390);
    ASSERT_NE(qvod.GetHostWindow(), nullptr);
    EXPECT_EQ(qvod.GetHostWindow()->geometry(), QRect(207, 0, 709, 390));
    EXPECT_TRUE(qvod.GetHostWindow()->findChildren<QWidget*>().isEmpty());
}

// Returns the text after the last '/'. A path ending in '/' keeps its last segment with the slash
// ("folder/"), "/" alone stays "/", and a backslash is not a separator.
TEST(QvodControlFileNameOfPath, TakesWhatFollowsTheLastSeparator) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/user/影片/电影.rmvb", "电影.rmvb"},
        {"电影.rmvb", "电影.rmvb"},
        {"", ""},
        {"/film.mp4", "film.mp4"},
        {"a//b.avi", "b.avi"},
        {"/home/user/folder/", "folder/"},
        {"/", "/"},
        {"http://127.0.0.1:8066/dy/film.mp4", "film.mp4"},
        {"C:\\films\\a.rmvb", "C:\\films\\a.rmvb"},  // backslash is a name character here
    };
    for (const auto& c : cases)
        EXPECT_EQ(QvodControl::FileNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name))
            << c.path;
}

}  // namespace
}  // namespace quorvi
