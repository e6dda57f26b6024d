// What the user sees of a hosted control: the parent window rendered with its
// hosts, parked and placed.

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include "HostingFixture.h"
#include "hosting/ControlHost.h"
#include "hosting/FlashControl.h"
#include "hosting/QvodControl.h"

namespace quorvi {
namespace {

class ControlHostPictureTest : public test::HostingTest {
  protected:
    void SetUp() override {
        installAndLoad({"flash", "qvod"});
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        parent.resize(918, 470);
        parent.show();
    }
    QColor pixel(int x, int y) { return parent.grab().toImage().pixelColor(x, y); }
};

TEST_F(ControlHostPictureTest, OnlyThePlacedControlIsDrawnInTheVideoArea) {
    FlashControl flash(registry);
    QvodControl qvod(registry);
    ASSERT_TRUE(flash.Create(&parent, 0, 0, 0, 0));
    ASSERT_TRUE(qvod.Create(&parent, 0, 0, 0, 0));
    flash.GetControlObject()->put(QStringLiteral("__color"), QStringLiteral("#ff0000"));
    qvod.GetControlObject()->put(QStringLiteral("__color"), QStringLiteral("#0000ff"));

    // Both parked: nothing of either is drawn.
    EXPECT_EQ(pixel(300, 200), QColor(Qt::white));
    EXPECT_EQ(pixel(0, 0), QColor(Qt::white));

    // The FLV engine takes the video area.
    flash.Move(207, 0, 709, 390);
    EXPECT_EQ(pixel(300, 200), QColor(Qt::red));
    EXPECT_EQ(pixel(915, 389), QColor(Qt::red));
    EXPECT_EQ(pixel(100, 200), QColor(Qt::white));

    // The P2P engine takes it over; the FLV player is parked, not hidden.
    flash.Move(0, 0, 0, 0);
    qvod.Move(207, 0, 709, 390);
    EXPECT_EQ(pixel(300, 200), QColor(Qt::blue));
    EXPECT_FALSE(flash.GetHostWindow()->isHidden());

    // Resizing the shown host keeps the control filling it.
    qvod.GetHostWindow()->resize(800, 450);
    EXPECT_EQ(pixel(900, 440), QColor(Qt::blue));
    auto* host = qobject_cast<ControlHost*>(qvod.GetHostWindow());
    EXPECT_EQ(host->controlWidget()->size(), QSize(800, 450));
}

TEST_F(ControlHostPictureTest, AHostWithoutControlShowsTheParentThrough) {
    auto empty = std::make_shared<ComponentRegistry>();
    QvodControl qvod(empty);
    EXPECT_FALSE(qvod.Create(&parent, 0, 0, 0, 0));
    qvod.Move(207, 0, 709, 390);
    EXPECT_EQ(pixel(300, 200), QColor(Qt::white));
}

}  // namespace
}  // namespace quorvi
