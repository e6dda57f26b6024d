// Texts that come from the publisher's site shown as written: markup in them
// is never taken as rich text (a picture "loaded" from /dev/zero froze the
// window for good), and each is bounded in size before it is decoded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "FaultSupport.h"
#include "platform/Charset.h"
#include "platform/Dialogs.h"
#include "platform/ui/PartsStatusBar.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

const QString kFreezingPicture = QStringLiteral("<img src=\"/dev/zero\">");

// A folder of the publisher's start-up files, each as given.
struct StartupFiles {
    void write(const QString& name, const QByteArray& body) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QTemporaryDir dir;
};

// Every label of every window that shows `marker` shows it as plain text.
QStringList labelsTakingMarkup(const QString& marker) {
    QStringList out;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->text().contains(marker) && label->textFormat() != Qt::PlainText)
            out << label->objectName();
    }
    return out;
}

TEST(OutsideTextFaults, StartupTextsWithMarkupAreShownAsWritten) {
    StartupFiles files;
    files.write(QStringLiteral("最新.txt"), gbkFromText(QStringLiteral("<b>9.9</b>")));
    files.write(QStringLiteral("17版本.txt"), gbkFromText(QStringLiteral("<i>1.7</i>")));
    files.write(QStringLiteral("公告.txt"),
                gbkFromText(QStringLiteral("<a href=\"file:///etc/passwd\">公告</a>")));
    files.write(QStringLiteral("更新日志.txt"), gbkFromText(kFreezingPicture));
    DemoSite site(files.dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();

    TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow w(ts.services, state);
    // Not shown yet: painting the label as rich text would never end.
    w.startUp();
    VersionCheck* check = w.siteServices().versionCheck();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(waitUntil([&] { return check->isFinished(); }, 30000));
    ASSERT_EQ(w.ui().日志标签->text(), kFreezingPicture);
    ASSERT_EQ(w.ui().日志标签->textFormat(), Qt::PlainText);
    for (const char* marker : {"<b>", "<i>", "<a href", "<img"})
        ASSERT_EQ(labelsTakingMarkup(QString::fromLatin1(marker)), QStringList()) << marker;
    EXPECT_EQ(w.ui().最新版本标签->text(), QStringLiteral("<b>9.9</b>"));
    EXPECT_EQ(w.ui().状态条1->partText(3),
              QStringLiteral("<a href=\"file:///etc/passwd\">公告</a>"));

    StallMeter meter;
    w.show();
    w.ui().日志标签->grab();
    QCoreApplication::processEvents();
    EXPECT_LT(meter.report(QStringLiteral("changelog with a picture of /dev/zero")), kStallBoundMs);
}

// The production message box quotes what it is given (a server's answer, a
// page's words) as plain text.
TEST(OutsideTextFaults, MessageBoxesShowMarkupAsWritten) {
    QtDialogs dialogs;
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        format = label->textFormat();
        shown = label->text();
        box->done(0);
    });
    dialogs.message(nullptr,
                    {QStringLiteral("提示："), QStringLiteral("<b>服务器</b>说：<i>不</i>")});
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>服务器</b>说：<i>不</i>"));
}

}  // namespace
