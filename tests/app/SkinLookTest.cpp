#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include "app/MainWindow.h"
#include "controls/skin/SkinEngine.h"
#include "support/BuildPaths.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Every shipped skin changes the window's look while the covers over the
// video area and the status texts stay see-through.
TEST(SkinLookTest, SkinsRestyleTheWindowAndKeepTheCoversTransparent) {
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
    const MainUi& ui = w.ui();
    ASSERT_EQ(ui.遮掩标签->geometry(), ui.画板2->geometry());

    SkinEngine engine;  // the application's style sheet
    const QDir skins(test::sourceDir() + QStringLiteral("/resources/skins"));
    QStringList paths;
    for (const QString& f : skins.entryList({"*.she"}, QDir::Files)) paths << skins.filePath(f);
    ASSERT_EQ(paths.size(), 3);

    engine.SkinH_Attach();
    const QImage plain = w.grab().toImage();
    const QImage backdrop = ui.画板2->grab().toImage();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(engine.SkinH_Attach_Ex(path, QString()), 1);
        const QImage look = w.grab().toImage();
        EXPECT_NE(look, plain);
        // The picture under the cover is the backdrop's own.
        const QPoint centre = ui.画板2->geometry().center();
        EXPECT_EQ(look.pixel(centre), backdrop.pixel(centre - ui.画板2->pos()));
        if (qEnvironmentVariableIsSet("QUORVI_SKIN_SHOTS"))
            look.save(QDir::temp().filePath(QFileInfo(path).baseName() + ".png"));
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
