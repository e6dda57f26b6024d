/*
 * Checks how ComponentRegistry maps CLSID text to factories: components registered in code,
 * modules that loadModules finds in a folder, and create, which builds an instance under a host
 * widget. Lookups ignore letter case but not braces. The first registration of a CLSID is kept,
 * whether it came from code or from a module, and files that are not loadable modules are skipped
 * while the load goes on. The modules are real shared libraries that ControlsFolder copies into a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include "HostingFixture.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "module/RecordingComponent.h"

namespace quorvi {
namespace {

using test::ControlsFolder;

// Hands the recording component to registerComponent as a factory taking the host widget.
ComponentInstance makeRecording(QWidget* host) {
    return test::createRecordingComponent(host);
}

TEST(ComponentRegistry, BuiltInComponentsAnswerTheirClsidInAnyCase) {
    ComponentRegistry registry;
    // Registered in upper case here and looked up in lower case on the next line.
    EXPECT_TRUE(registry.registerComponent(QStringLiteral("{ABCDEF01-0000-1111-2222-333344445555}"),
                                           makeRecording));
    EXPECT_TRUE(registry.isRegistered(QStringLiteral("{abcdef01-0000-1111-2222-333344445555}")));
    EXPECT_FALSE(registry.isRegistered(QStringLiteral("ABCDEF01-0000-1111-2222-333344445555")))
        << "braces are part of the CLSID text";
    // A second registration of the same CLSID keeps the first.
    EXPECT_FALSE(
        registry.registerComponent(QStringLiteral("{ABCDEF01-0000-1111-2222-333344445555}"),
                                   [](QWidget*) { return ComponentInstance{}; }));
    // A null factory is refused even for a CLSID not yet taken.
    EXPECT_FALSE(registry.registerComponent(QStringLiteral("{X}"), nullptr));
    // A component registered in code comes from no library, so it has no module file.
    EXPECT_TRUE(
        registry.moduleFile(QStringLiteral("{ABCDEF01-0000-1111-2222-333344445555}")).isEmpty());

    QWidget host;
    ComponentInstance made =
        registry.create(QStringLiteral("{ABCDEF01-0000-1111-2222-333344445555}"), &host);
    ASSERT_TRUE(made.dispatch);
    // The factory gets the host, and the widget it makes is a child of that host.
    EXPECT_EQ(made.widget->parentWidget(), &host);

    // An unregistered CLSID gives an empty instance, with no dispatch object and no widget, rather
    // than an error.
    ComponentInstance none = registry.create(kQvodPlayerClsid, &host);
    EXPECT_FALSE(none.dispatch);
    EXPECT_EQ(none.widget, nullptr);
}

TEST(ComponentRegistry, LoadsModulesFromTheControlsFolderForReal) {
    ControlsFolder folder;
    ASSERT_TRUE(folder.install(QStringLiteral("flash")));
    ComponentRegistry registry;
    // Only the "flash" module is installed, so loadModules counts 1.
    EXPECT_EQ(registry.loadModules(folder.path()), 1);

    // The module names its CLSID in lower case; the program asks in its own spelling.
    EXPECT_TRUE(registry.isRegistered(kShockwaveFlashClsid));
    // moduleFile gives the absolute path of the library that provided the CLSID.
    EXPECT_EQ(
        registry.moduleFile(kShockwaveFlashClsid),
        QFileInfo(folder.path() + QStringLiteral("/librecording_flash.so")).absoluteFilePath());
    // The P2P module's file is absent: its CLSID is not registered.
    EXPECT_FALSE(registry.isRegistered(kQvodPlayerClsid));

    QWidget host;
    ComponentInstance made = registry.create(kShockwaveFlashClsid, &host);
    ASSERT_TRUE(made.dispatch);
    made.dispatch->put(QStringLiteral("Movie"), QStringLiteral("a.swf"));
    EXPECT_EQ(made.dispatch->get(QStringLiteral("Movie")).toString(), QStringLiteral("a.swf"));
    EXPECT_TRUE(registry.create(kQvodPlayerClsid, &host).dispatch == nullptr);
}

TEST(ComponentRegistry, SkipsFilesThatAreNotValidModules) {
    ControlsFolder folder;
    ASSERT_TRUE(folder.writeFile(QStringLiteral("libgarbage.so"), QByteArray(4096, '\x7f')));
    ASSERT_TRUE(folder.writeFile(QStringLiteral("libempty.so"), {}));
    ASSERT_TRUE(folder.writeFile(QStringLiteral("readme.txt"), "not a library"));
    ASSERT_TRUE(folder.install(QStringLiteral("noentry")));  // a library without the entry point
    ASSERT_TRUE(folder.install(QStringLiteral("badabi")));   // another interface version
    ASSERT_TRUE(folder.install(QStringLiteral("qvod")));

    ComponentRegistry registry;
    // Of six files, only the "qvod" module loads; the other five are passed over and not counted.
    EXPECT_EQ(registry.loadModules(folder.path()), 1);
    EXPECT_EQ(registry.clsids(),
              QStringList{QStringLiteral("{F3D0D36F-23F8-4682-A195-74C92B03D4AF}")});
    EXPECT_TRUE(
        registry.moduleFile(kQvodPlayerClsid).endsWith(QStringLiteral("/librecording_qvod.so")));
}

TEST(ComponentRegistry, MissingOrEmptyFolderRegistersNothing) {
    ComponentRegistry registry;
    // A path that does not exist and an empty path each give 0.
    EXPECT_EQ(registry.loadModules(QStringLiteral("/nonexistent/quorvi/controls")), 0);
    EXPECT_EQ(registry.loadModules(QString()), 0);
    ControlsFolder folder;
    // The same registry takes several loads; an empty folder still adds nothing.
    EXPECT_EQ(registry.loadModules(folder.path()), 0);
    EXPECT_TRUE(registry.clsids().isEmpty());
}

TEST(ComponentRegistry, AModuleDoesNotReplaceABuiltInComponent) {
    ControlsFolder folder;
    ASSERT_TRUE(folder.install(QStringLiteral("qvod")));
    ComponentRegistry registry;
    int builtInMade = 0;
    // The factory counts its calls, so the test can tell whether create used it or the module's
    // factory.
    registry.registerComponent(kQvodPlayerClsid, [&builtInMade](QWidget*) {
        ++builtInMade;
        return ComponentInstance{};
    });
    // The module's only CLSID is already taken, so the load registers nothing and returns 0.
    EXPECT_EQ(registry.loadModules(folder.path()), 0);
    QWidget host;
    registry.create(kQvodPlayerClsid, &host);
    EXPECT_EQ(builtInMade, 1);
    EXPECT_TRUE(registry.moduleFile(kQvodPlayerClsid).isEmpty());
}

TEST(ComponentRegistry, InstalledModulesLiveBesideTheProgram) {
    // installedModulesFolder is the "controls" folder next to the executable.
    EXPECT_EQ(ComponentRegistry::installedModulesFolder(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/controls"));
}

}  // namespace
}  // namespace quorvi
