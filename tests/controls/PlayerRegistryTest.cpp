#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Registry.h"

namespace quorvi {
namespace {

// The App Paths entry names the controls folder while the player's module is
// in it; taking the file away "uninstalls" the player, putting it back
// installs it again.
TEST(DesktopRegistry, AppPathsFollowTheInstalledP2pModule) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("controls"));
    ASSERT_TRUE(QDir().mkpath(folder));
    DesktopRegistry registry(folder);
    const QString key = kP2pPlayerPathValue;
    EXPECT_EQ(key, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                  "Paths\\QvodPlayer.exe\\Path"));

    EXPECT_EQ(registry.readText(key), QString());
    EXPECT_FALSE(QFile::exists(p2pPlayerFile(registry)));

    const QString module = folder + QStringLiteral("/") + kP2pPlayerFileName;
    QFile f(module);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(registry.readText(key), folder);
    EXPECT_EQ(p2pPlayerFile(registry), module);
    EXPECT_TRUE(QFile::exists(p2pPlayerFile(registry)));

    EXPECT_EQ(registry.readText(key.toLower()), folder);  // keys ignore case
    EXPECT_EQ(registry.readText(QStringLiteral("SOFTWARE\\Other\\Path")), QString());

    ASSERT_TRUE(QFile::remove(module));
    EXPECT_EQ(registry.readText(key), QString());
}

}  // namespace
}  // namespace quorvi
