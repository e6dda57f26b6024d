/*
 * Tests SkinChooser::changeSkin. It first attaches the skin folder, then asks the shared
 * CommonDialog for a file with the "*.she|*.*" filter, and then attaches whatever file name the
 * dialog last held, with an empty password. RecordingSkinEngine logs each attach call before
 * passing it on to the real engine, so the tests can compare the call order and the resulting
 * current skin. The last test goes through the shell's context menu to check that the chosen
 * skin's style sheet reaches the applySkin hook.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

#include "ShellFixture.h"
#include "app/MainMenus.h"
#include "app/SkinChooser.h"
#include "support/BuildPaths.h"

using namespace quorvi;

namespace {

class RecordingSkinEngine : public SkinEngine {
  public:
    // The callback handed to SkinEngine ignores its string, so attaching here does not restyle the
    // test program.
    RecordingSkinEngine() : SkinEngine([](const QString&) {}) {}
    int SkinH_Attach_Ex(const QString& path, const QString& password) override {
        calls << QStringList{path, password};
        return SkinEngine::SkinH_Attach_Ex(path, password);
    }
    QList<QStringList> calls;
};

struct ChooserFixture {
    test::TestServices ts;
    CommonDialog dialog{*ts.services.dialogs};
    RecordingSkinEngine engine;
    SkinChooser chooser{nullptr, dialog, engine};
};

TEST(SkinChooserTest, ChosenFileFollowsTheSkinFolderAndTheFilterStays) {
    ChooserFixture f;
    EXPECT_EQ(SkinChooser::skinFolder(), QDir::currentPath() + QStringLiteral("/皮肤"));
    const QString skin = test::sourceDir() + QStringLiteral("/resources/skins/夜色黑.she");
    f.ts.dialogs->answerFile(skin);
    f.chooser.changeSkin();
    ASSERT_EQ(f.ts.dialogs->asked().size(), 1);
    EXPECT_EQ(f.ts.dialogs->asked()[0].kind, test::DialogsDouble::Asked::OpenFile);
    EXPECT_EQ(f.ts.dialogs->asked()[0].file.filter, QStringLiteral("*.she|*.*"));
    EXPECT_TRUE(f.ts.dialogs->asked()[0].file.title.isEmpty());
    EXPECT_TRUE(f.ts.dialogs->asked()[0].file.initialFolder.isEmpty());
    // Two attach calls are made, in order: the skin folder first, then the chosen file, both with
    // an empty password.
    EXPECT_EQ(f.engine.calls, (QList<QStringList>{{SkinChooser::skinFolder(), ""}, {skin, ""}}));
    EXPECT_EQ(f.engine.current().name, QStringLiteral("夜色黑"));
    // One entry, "*.she", that lists every file.
    EXPECT_EQ(qtFileFilters(f.dialog.filter()), QStringList{"*.she (*.*)"});

    // The local-file player opens the same dialog later without setting a filter.
    f.ts.dialogs->answerFile(QStringLiteral("/tmp/film.mkv"));
    f.dialog.openFile(nullptr);
    // The filter is state of the shared dialog, so it is still set for a later caller that never
    // sets one.
    EXPECT_EQ(f.ts.dialogs->asked().last().file.filter, QStringLiteral("*.she|*.*"));
}

TEST(SkinChooserTest, CancelStillMakesBothCallsWithTheLastFileName) {
    ChooserFixture f;
    f.ts.dialogs->answerFile(std::nullopt);
    f.chooser.changeSkin();
    // On cancel the second call still happens, with the dialog's last file name, which is empty at
    // first.
    EXPECT_EQ(f.engine.calls, (QList<QStringList>{{SkinChooser::skinFolder(), ""}, {"", ""}}));
    EXPECT_TRUE(f.engine.current().name.isEmpty());

    // A media file chosen earlier through the shared dialog is no skin: nothing changes.
    f.ts.dialogs->answerFile(test::sourceDir() + QStringLiteral("/resources/pictures/play.png"));
    f.dialog.openFile(nullptr);
    f.engine.calls.clear();
    f.ts.dialogs->answerFile(std::nullopt);
    // This cancel reuses the png path that the earlier openFile left in the dialog; the engine
    // rejects that file and the current skin stays empty.
    f.chooser.changeSkin();
    EXPECT_EQ(
        f.engine.calls.last(),
        (QStringList{test::sourceDir() + QStringLiteral("/resources/pictures/play.png"), ""}));
    EXPECT_TRUE(f.engine.current().name.isEmpty());
    EXPECT_TRUE(f.ts.dialogs->messages().isEmpty());  // nothing is reported
}

TEST(SkinChooserTest, MenuItemAppliesTheChosenSkinToTheApplication) {
    test::ShellFixture f;
    // attachSkin applies the default skin once, so the skin chosen from the menu becomes the
    // second style sheet recorded.
    f.shell->attachSkin();
    ASSERT_EQ(f.styleSheets.size(), 1);
    EXPECT_EQ(f.styleSheets.last(), SkinEngine::defaultSkin().styleSheet);
    const QString path = test::sourceDir() + QStringLiteral("/resources/skins/青竹绿.she");
    f.ts.dialogs->answerFile(path);
    // The menu item is found by its text and triggered like a user click.
    for (QAction* a : f.shell->menus().contextMenu()->actions())
        if (a->text() == QStringLiteral("更换皮肤")) a->trigger();
    ASSERT_EQ(f.styleSheets.size(), 2);
    EXPECT_EQ(f.styleSheets.last(), SkinFile::load(path)->styleSheet);
}

}  // namespace
