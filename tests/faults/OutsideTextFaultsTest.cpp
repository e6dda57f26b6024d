// Texts that come from the publisher's site shown as written: markup in them
// is never taken as rich text (a picture "loaded" from /dev/zero froze the
// window for good), and each is bounded in size before it is decoded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include "FaultSupport.h"
#include "features/channels/ChannelListRows.h"
#include "features/channels/GuideSettingDialog.h"
#include "features/guide/Reminders.h"
#include "features/guide/ScheduleWindow.h"
#include "guide/GuideImport.h"
#include "guide/GuideStore.h"
#include "library/StripNotice.h"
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

// Whether a tooltip shows `text` as written: Qt takes it as rich text when it
// looks like markup, and then it must be `text` escaped.
bool tipShowsAsWritten(const QString& tip, const QString& text) {
    if (!Qt::mightBeRichText(tip)) return tip == text;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText() == text;
}

// Every tooltip of every widget and item holding `marker`, unless it shows as written.
QStringList tipsTakingMarkup(const QString& marker, const QString& asWritten) {
    QStringList out;
    const auto check = [&](const QString& where, const QString& tip) {
        if (tip.contains(marker) && !tipShowsAsWritten(tip, asWritten)) out << where + ": " + tip;
    };
    for (QWidget* w : QApplication::allWidgets()) {
        check(w->objectName(), w->toolTip());
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                check(list->objectName() + "/" + list->item(i)->text(), list->item(i)->toolTip());
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int c = 0; c < tree->columnCount(); ++c)
                    check(tree->objectName() + "/" + tree->topLevelItem(i)->text(c),
                          tree->topLevelItem(i)->toolTip(c));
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

// Lists and guides are outside text too: a list's title, a guide's
// programme names and descriptions, a list's guide addresses and the channel
// names, wherever they are shown.
// The window keeps answering while `window` is shown and painted with its
// outside texts.
void expectAnswersWhileShown(QWidget& window, const char* what) {
    StallMeter meter;
    window.show();
    window.grab();
    QCoreApplication::processEvents();
    EXPECT_LT(meter.report(QString::fromUtf8(what)), kStallBoundMs);
}

TEST(OutsideTextFaults, ListAndGuideTextsWithMarkupAreShownAsWritten) {
    const QString bold = QStringLiteral("<b>午间新闻</b>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServices ts;
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    const qint64 noon = ts.clock->time.toSecsSinceEpoch();
    Channel channel;
    channel.name = QStringLiteral("<i>演示台</i>");
    channel.tvgId = QStringLiteral("news.demo");
    {
        GuideStore store(dir.filePath("guide.db"));
        ASSERT_TRUE(store.isOpen());
        ASSERT_GT(store.beginImport("test"), 0);
        ASSERT_EQ(store.add({guideKey(channel), noon - 600, noon + 600, bold, kFreezingPicture}),
                  GuideStore::Added::Stored);
        ASSERT_TRUE(store.finishImport(true));
    }

    // The schedule window: the notice, the chosen programme's description
    // and the rows' tooltips.
    Reminders reminders({nullptr, *ts.clock, *ts.dialogs, nullptr, {}},
                        dir.filePath("reminders.db"));
    ScheduleWindow schedule(*ts.clock, reminders, dir.filePath("guide.db"));
    int loaded = 0;
    QObject::connect(&schedule, &ScheduleWindow::loaded, [&loaded] { ++loaded; });
    schedule.showChannel(channel);
    ASSERT_TRUE(waitUntil([&] { return loaded > 0; }, 10000));
    ASSERT_EQ(schedule.rows()->topLevelItemCount(), 1);
    schedule.rows()->setCurrentItem(schedule.rows()->topLevelItem(0));
    ASSERT_EQ(schedule.description()->text(), kFreezingPicture);
    EXPECT_EQ(schedule.description()->textFormat(), Qt::PlainText);
    EXPECT_EQ(schedule.notice()->text(), channel.name);
    EXPECT_EQ(schedule.notice()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tipsTakingMarkup(QStringLiteral("<b>"), bold), QStringList());
    StallMeter meter;
    schedule.description()->grab();
    QCoreApplication::processEvents();
    EXPECT_LT(meter.report(QStringLiteral("a description of /dev/zero")), kStallBoundMs);
    expectAnswersWhileShown(schedule, "the schedule window");

    // The strip's notice of programme names.
    QWidget strip;
    StripNotice notice(&strip);
    notice.show(bold);
    EXPECT_EQ(notice.label()->textFormat(), Qt::PlainText);
    expectAnswersWhileShown(strip, "the strip's notice");

    // The guide setting of a list names the list's own guide addresses.
    GuideSettingDialog setting(channel.name, {kFreezingPicture}, {}, *ts.dialogs);
    EXPECT_EQ(labelsTakingMarkup(QStringLiteral("<img")), QStringList());
    expectAnswersWhileShown(setting, "the guide setting");

    // A list's title is its rows' tooltip.
    const QString title = QStringLiteral("<u>我的列表</u>");
    QFile list(dir.filePath("list.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#EXTM3U\n#PLAYLIST:" + title + "\n#EXTINF:-1," + channel.name +
                "\nhttp://127.0.0.1:9/a.ts\n")
                   .toUtf8());
    list.close();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.channelListRows().addAndShow(QUrl::fromLocalFile(list.fileName()));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* rows = qobject_cast<QListWidget*>(widget))
                    for (int i = 0; i < rows->count(); ++i)
                        if (rows->item(i)->toolTip().contains(QStringLiteral("我的列表")))
                            return true;
            return false;
        },
        10000));
    EXPECT_EQ(tipsTakingMarkup(QStringLiteral("<u>"), title), QStringList());
    expectAnswersWhileShown(w, "the main window with the list");
    for (const char* marker : {"<b>", "<i>", "<u>", "<img"})
        EXPECT_EQ(labelsTakingMarkup(QString::fromLatin1(marker)), QStringList()) << marker;
}

}  // namespace
