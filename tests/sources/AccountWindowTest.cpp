// Provider accounts in the real MainWindow against the demo site's panel:
// added by the dialog (测试 shows the state) and by a get.php address,
// their live categories as rows, a channel played from the panel's /live/
// path, kept across a restart, an expired account that says so, removal
// after a question; the password in no log line, title or status text.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "features/accounts/AccountFeatures.h"
#include "features/accounts/AccountRows.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "sources/ChannelLists.h"
#include "sources/ProviderAccounts.h"
#include "support/MainWindowSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// Drives the real MainWindow from MainWindowSuite against the demo site's provider panel. Accounts
// are added through the account dialog or by passing a get.php address as an argument. The tests
// then check the rows, the programme lists, the status text, the playback requests seen in the
// site's access log, and the accounts that remain after close and open. SetUp installs a message
// handler that records every Qt log message, TearDown fails if any of them holds kPassword, and
// expectNoPasswordShown checks the visible texts the same way. Most steps are asynchronous, so
// each one waits through waitUntil or shownAfter, and answers for ts.dialogs are queued before the
// call that opens the dialog.
const QString kPassword = QStringLiteral("demo-Pw7x");

// The list is a function-local static because the handler is a plain function pointer and cannot
// reach the test object.
QStringList& messages() {
    static QStringList all;
    return all;
}
QtMessageHandler previousHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    messages() << text;
    // Passing every message on to the previous handler keeps the normal output unchanged.
    if (previousHandler) previousHandler(type, context, text);
}

class AccountWindowTest : public MainWindowSuite {
  protected:
    void SetUp() override {
        MainWindowSuite::SetUp();
        if (HasFatalFailure()) return;
        messages().clear();
        // The previous handler is saved so keepMessage can chain to it and TearDown can put it
        // back.
        previousHandler = qInstallMessageHandler(keepMessage);
        open();
    }
    void TearDown() override {
        // The base tear-down runs while keepMessage is still installed, so anything logged while
        // the window closes is checked for the password too.
        MainWindowSuite::TearDown();
        qInstallMessageHandler(previousHandler);
        for (const QString& m : messages()) EXPECT_FALSE(m.contains(kPassword)) << m.toStdString();
    }

    QListWidget* categories() const { return window->ui().流媒体地区列表框; }
    ProgrammeList& programmes() { return window->catalogue().programmeList(Section::StreamTv); }
    // Account rows share the stream-TV category list with other rows; AccountRows::owns picks out
    // the account ones.
    QStringList accountRows() const {
        QStringList out;
        for (int i = 0; i < categories()->count(); ++i)
            if (AccountRows::owns(categories()->item(i))) out << categories()->item(i)->text();
        return out;
    }
    QStringList programmeNames() {
        QStringList out;
        // Column 1 holds the programme name.
        for (int i = 0; i < programmes().rowCount(); ++i) out << programmes().text(i, 1);
        return out;
    }
    QString status() const { return window->ui().状态标签->text(); }
    // Runs `action` and waits until the programme list has been filled from
    // an account (which may happen within the action).
    bool shownAfter(const std::function<void()>& action) {
        // The connection lives only around action and the wait, so signals from earlier steps are
        // not counted. Counting also catches a signal emitted inside action, before the wait
        // starts.
        int shown = 0;
        const auto c = QObject::connect(&window->accounts().rows(), &AccountRows::channelsShown,
                                        window.get(), [&shown] { ++shown; });
        action();
        const bool ok = waitUntil([&] { return shown > 0; }, 15000);
        QObject::disconnect(c);
        return ok;
    }
    // A get.php address with the shared password, the form takeArguments receives.
    QString getPhp(const QString& user) const {
        return site_->url(QStringLiteral("/get.php?username=%1&password=%2&type=m3u_plus&output=ts")
                              .arg(user, kPassword));
    }
    // What a person sees of the window: its title, the status text, the
    // address box, the rows and the programme lists' links.
    void expectNoPasswordShown() {
        EXPECT_FALSE(window->windowTitle().contains(kPassword));
        EXPECT_FALSE(status().contains(kPassword));
        EXPECT_FALSE(window->ui().地址编辑框->text().contains(kPassword))
            << window->ui().地址编辑框->text().toStdString();
        for (Section s : {Section::StreamTv, Section::Films}) {
            // Column 2 of each programme list holds the link, which must not show the password.
            const QAbstractItemModel* model = window->catalogue().programmeList(s).view()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                EXPECT_FALSE(model->index(row, 2).data().toString().contains(kPassword));
        }
        for (int i = 0; i < categories()->count(); ++i) {
            EXPECT_FALSE(categories()->item(i)->text().contains(kPassword));
            EXPECT_FALSE(categories()->item(i)->toolTip().contains(kPassword));
        }
    }
};

TEST_F(AccountWindowTest, AddedByTheDialogItsCategoriesBecomeRowsAndAChannelPlays) {
    QString tested;
    // Queued before addFromUser opens the dialog: it fills the fields by object name, presses
    // test, waits for the state label, then accepts.
    ts.dialogs->answerWindow([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("server"))->setText(site_->baseUrl());
        d.findChild<QLineEdit*>(QStringLiteral("user"))->setText(QStringLiteral("demo"));
        auto* password = d.findChild<QLineEdit*>(QStringLiteral("password"));
        password->setText(kPassword);
        // The password box hides what is typed.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        d.findChild<QPushButton*>(QStringLiteral("test"))->click();
        auto* state = d.findChild<QLabel*>(QStringLiteral("state"));
        EXPECT_TRUE(waitUntil([&] { return state->text().startsWith("账号有效"); }, 15000))
            << state->text().toStdString();
        tested = state->text();
        d.accept();
    });
    ASSERT_TRUE(shownAfter([&] { window->accounts().addFromUser(); })) << status().toStdString();
    EXPECT_EQ(ts.dialogs->windowsRun(), QStringList{"AccountDialog"});
    // The dialog's state line is the status text that follows, plus the category and channel
    // counts.
    EXPECT_EQ(tested, "账号有效，到期 2027-03-01，连接 1/2；5 个频道分类，5 个频道");

    // Account rows carry ★ before the category name, in the panel's order.
    EXPECT_EQ(accountRows(), (QStringList{"★新闻", "★综合", "★体育", "★广播", "★少儿"}));
    EXPECT_EQ(status(), "账号有效，到期 2027-03-01，连接 1/2");
    EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));

    // Another category by a double-click; an empty one lists nothing.
    const int first = categories()->currentRow();
    ASSERT_TRUE(
        shownAfter([&] { emit categories()->itemDoubleClicked(categories()->item(first + 2)); }));
    EXPECT_EQ(programmeNames(), QStringList{"体育频道"});

    programmes().setCurrentRow(0);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：体育频道");
    // Playback is confirmed on the site's side: its access log records the full panel path for
    // stream 103.
    EXPECT_TRUE(waitUntil(
        [&] { return site_->accessLog().contains("GET /live/demo/" + kPassword + "/103.ts 200"); },
        15000))
        << site_->accessLog().join('\n').toStdString();
    // The address box shows the same path with the password replaced by ***.
    EXPECT_EQ(window->ui().地址编辑框->text(), site_->url("/live/demo/***/103.ts"));
    expectNoPasswordShown();

    // Removed after a question: its rows go.
    categories()->setCurrentRow(first);
    // The Yes answer is queued before removeCurrent asks. The question names the account as
    // user@host:port, using the site's real port.
    ts.dialogs->answerMessage(MsgResult::Yes);
    window->accounts().removeCurrent();
    ASSERT_FALSE(ts.dialogs->messages().isEmpty());
    EXPECT_EQ(ts.dialogs->messages().last().text,
              "确定删除服务商账号“demo@127.0.0.1:" +
                  QString::number(QUrl(site_->baseUrl()).port()) + "”吗？");
    EXPECT_TRUE(accountRows().isEmpty());
    // Removal drops the stored account as well as its rows.
    EXPECT_TRUE(window->providerAccounts().accounts().isEmpty());
}

TEST_F(AccountWindowTest, AGetPhpAddressBecomesAnAccountKeptAcrossARestart) {
    // takeArguments treats a get.php address that carries a user and password as an account, and
    // fills the lists without any dialog.
    ASSERT_TRUE(shownAfter([&] { window->takeArguments({getPhp(QStringLiteral("demo"))}); }))
        << status().toStdString();
    EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));
    EXPECT_EQ(accountRows().size(), 5);
    // An account, not a channel list.
    EXPECT_TRUE(window->channelLists().lists().isEmpty());

    // Its film categories in the film section; a film plays in the film player.
    QListWidget* filmRows = window->ui().电影节目列表框;
    QStringList films;
    int firstFilmRow = -1;
    // The film section's list mixes account rows with others; the first account row found is the
    // one opened.
    for (int i = 0; i < filmRows->count(); ++i)
        if (AccountRows::owns(filmRows->item(i))) {
            if (firstFilmRow < 0) firstFilmRow = i;
            films << filmRows->item(i)->text();
        }
    EXPECT_EQ(films, (QStringList{"★剧情", "★科幻"}));
    ASSERT_GE(firstFilmRow, 0);
    int filmsShown = 0;
    QObject::connect(&window->accounts().rows(), &AccountRows::filmsShown, window.get(),
                     [&] { ++filmsShown; });
    window->sections().press(Section::Films);
    emit filmRows->itemDoubleClicked(filmRows->item(firstFilmRow));
    ASSERT_TRUE(waitUntil([&] { return filmsShown > 0; }, 15000));
    ProgrammeList& filmList = window->catalogue().programmeList(Section::Films);
    ASSERT_EQ(filmList.rowCount(), 3);
    EXPECT_EQ(filmList.text(0, 1), "风暴");
    filmList.setCurrentRow(0);
    // Without the registered film player component the test stops here with a hint, instead of
    // failing later at playback.
    ASSERT_TRUE(ts.services.components->isRegistered(kQvodPlayerClsid))
        << "the film player's module is not built (quorvi_p2p)";
    window->playback().activation().activate(ProgrammeActivation::Films);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：风暴");
    // Either 200 or 206 counts, because the player may ask for a byte range.
    EXPECT_TRUE(waitUntil(
        [&] {
            return site_->accessLog().contains("GET /movie/demo/" + kPassword + "/201.mp4 200") ||
                   site_->accessLog().contains("GET /movie/demo/" + kPassword + "/201.mp4 206");
        },
        15000))
        << site_->accessLog().join('\n').toStdString();
    expectNoPasswordShown();

    // close and open rebuild the window, so the five rows must come back from what was kept, and
    // they may arrive late.
    close();
    open();
    ASSERT_TRUE(waitUntil([&] { return accountRows().size() == 5; }, 15000))
        << accountRows().join(',').toStdString();
    ASSERT_TRUE(shownAfter([&] {
        // Opens the first account row found, so nothing is assumed about the row order after the
        // restart.
        for (int i = 0; i < categories()->count(); ++i)
            if (AccountRows::owns(categories()->item(i))) {
                emit categories()->itemDoubleClicked(categories()->item(i));
                return;
            }
    }));
    EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));
}

TEST_F(AccountWindowTest, AnExpiredAccountSaysSo) {
    // An expired account is still added, as one row starting ★expired@, and the status shows its
    // expiry date.
    window->takeArguments({getPhp(QStringLiteral("expired"))});
    ASSERT_TRUE(waitUntil([&] { return status().startsWith("账号已到期"); }, 15000))
        << status().toStdString();
    EXPECT_EQ(status(), "账号已到期（2025-06-01）");
    EXPECT_EQ(accountRows().size(), 1);
    EXPECT_TRUE(accountRows().value(0).startsWith("★expired@"));

    // A wrong password adds nothing.
    window->takeArguments({site_->url("/get.php?username=demo&password=wrong")});
    ASSERT_TRUE(waitUntil([&] { return status() == "账号无效：用户名或密码错误"; }, 15000))
        << status().toStdString();
    EXPECT_EQ(window->providerAccounts().accounts().size(), 1);
    expectNoPasswordShown();
}

}  // namespace
}  // namespace quorvi::test
