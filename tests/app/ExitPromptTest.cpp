/*
 * Checks the exit question asked when the main window is closed or the tray menu's 退出 item is
 * chosen: one system-modal yes/no box whose text ends with the site base. Yes ends the current
 * user's processes of one image name, opens the site base through the shell service and records
 * exit code 0. No hides the window to the tray. ProcessEndingShell keeps the desktop shell's real
 * process ending and only records URLs, so the Yes test ends real processes: copies of sleep
 * started under chosen image names. When run as root, a copy started as another user checks that
 * only the current user's processes are ended.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include "ShellFixture.h"
#include "app/ExitPrompt.h"
#include "app/MainMenus.h"

using namespace quorvi;

namespace {

// The real process ending of the desktop, without opening a browser.
class ProcessEndingShell : public DesktopShell {
  public:
    // Records the address instead of opening it, so the test can compare it with the site base.
    void openUrl(const QString& address) override { opened << address; }
    QStringList opened;
};

// A long-running program under a given image name (a copy of sleep).
struct FakeProgram {
    // QTemporaryDir removes the directory and the copied program when the FakeProgram goes out of
    // scope, so each program must be killed or finished before then.
    QTemporaryDir dir;
    QString path;
    explicit FakeProgram(const QString& imageName) {
        // The directory gets group and other read and execute bits so that a copy started as
        // another user can reach the program inside it.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther |
                                              QFile::ReadOther | QFile::ExeGroup |
                                              QFile::ReadGroup);
        path = dir.path() + "/" + imageName;
        // The copy behaves as sleep, so started with "60" it runs for a minute unless ended; only
        // its file name carries the image name.
        QFile::copy("/bin/sleep", path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOther | QFile::ExeGroup |
                                        QFile::ExeOwner | QFile::ReadOther);
    }
};

// The image name from the process's own command line (any user).
QString processImageNameOf(qint64 pid) {
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes and can be read for processes
    // of other users too.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // An empty name while the process is gone or unreadable keeps the caller's waitUntil polling.
    if (!cmdline.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = cmdline.readAll();
    // Keeps only the first argument: "dir/Name.exe\060\0" gives "dir/Name.exe". With no NUL,
    // indexOf gives -1 and left(-1) keeps the whole text.
    const QString first = QString::fromLocal8Bit(all.left(all.indexOf('\0')));
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole name; otherwise the part
    // after the last slash is kept.
    return first.mid(first.lastIndexOf('/') + 1);
}

void startAndWait(QProcess& p, const QString& program, const QStringList& args) {
    p.start(program, args);
    // A failed ASSERT here returns only from this helper, not from the calling test, which goes on
    // with a process that never started.
    ASSERT_TRUE(p.waitForStarted(5000)) << program.toStdString();
}

void expectTheExitBox(const test::DialogsDouble& dialogs, const QString& siteBase) {
    // Exactly one box must have been requested: asking twice fails here.
    ASSERT_EQ(dialogs.messages().size(), 1);
    const MessageBoxRequest box = dialogs.messages().first();
    EXPECT_EQ(box.title, QStringLiteral("QUORVI提醒："));
    EXPECT_EQ(box.text,
              QStringLiteral("你要确退出吗？\r\n选择‘是’退出程序\r\n选择‘否’托盘程序\r\n官网：") +
                  siteBase);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    // The box must be system-modal as well as carrying the Yes/No buttons and the question icon.
    EXPECT_TRUE(box.systemModal);
}

TEST(ExitPromptTest, YesEndsTheUsersP2pPlayersOpensTheSiteAndExitsWithZero) {
    test::ShellFixture f;
    auto shell = std::make_shared<ProcessEndingShell>();
    // The shell service is replaced before showAt, so the window's exit path uses the
    // process-ending shell.
    f.ts.services.shell = shell;
    f.showAt(928, 510);

    FakeProgram qvod("QvodPlayer.exe");
    FakeProgram other("OtherPlayer.exe");
    QProcess mine, unrelated, foreign;
    startAndWait(mine, qvod.path, {"60"});
    startAndWait(unrelated, other.path, {"60"});
    // Only root can start a process as another user; otherwise the foreign process is never
    // started and every check on it is skipped.
    const bool root = ::getuid() == 0;
    if (root)
        startAndWait(foreign, "/usr/bin/setpriv",
                     {"--reuid=nobody", "--regid=nogroup", "--clear-groups", qvod.path, "60"});
    // The other user's process runs under the same image name.
    if (root) {
        // Until setpriv has executed the copy, the process's first argument is setpriv's own path,
        // so the wait holds off until the image name matches.
        ASSERT_TRUE(test::waitUntil([&] {
            return processImageNameOf(foreign.processId()) == QStringLiteral("QvodPlayer.exe");
        }));
    }

    // The dialog double returns this queued answer to the next message box.
    f.ts.dialogs->answerMessage(MsgResult::Yes);
    // close() reports false because the window refuses the close; leaving goes through the
    // recorded exit code, not through closing.
    EXPECT_FALSE(f.window->close());  // the close query answers "may not close"

    expectTheExitBox(*f.ts.dialogs, f.ts.services.settings.siteBase);
    // The player started by this user must end within 5 seconds because the shell ended it.
    EXPECT_TRUE(mine.waitForFinished(5000));
    EXPECT_EQ(shell->opened, QStringList{f.ts.services.settings.siteBase});
    EXPECT_EQ(f.exitCodes, QList<int>{0});
    // Other programs and other users' players are left alone.
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    if (root) {
        EXPECT_EQ(foreign.state(), QProcess::Running);
    }

    // The test started these processes, so it kills and reaps them; otherwise they would run for
    // the full 60 seconds.
    unrelated.kill();
    unrelated.waitForFinished(5000);
    if (root) {
        foreign.kill();
        foreign.waitForFinished(5000);
    }
}

TEST(ExitPromptTest, NoHidesToTheTrayAndTheTrayBringsItBack) {
    test::ShellFixture f;
    f.showAt(928, 510);
    f.ts.dialogs->answerMessage(MsgResult::No);
    EXPECT_FALSE(f.window->close());
    expectTheExitBox(*f.ts.dialogs, f.ts.services.settings.siteBase);
    // The window is hidden, not closed: nothing ended, nothing opened and no exit code recorded.
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_TRUE(f.exitCodes.isEmpty());
    EXPECT_TRUE(f.ts.shell->ended.isEmpty());
    EXPECT_TRUE(f.ts.shell->opened.isEmpty());

    // ShowMain brings the window back at the client size 918×470, which is the 928×510 outer size
    // less 10×40.
    f.shell->commands().run(MenuCommand::ShowMain);
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.window->size(), QSize(918, 470));
}

TEST(ExitPromptTest, TrayExitAsksTheSameQuestion) {
    // A fresh fixture for each answer keeps the dialog double's list at the one box that
    // expectTheExitBox requires.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        test::ShellFixture f;
        f.showAt(928, 510);
        f.ts.dialogs->answerMessage(answer);
        // The exit item is found by its text, so renaming it would leave nothing triggered and the
        // box check would fail.
        for (QAction* a : f.shell->menus().trayMenu()->actions())
            if (a->text() == QStringLiteral("退出")) a->trigger();
        expectTheExitBox(*f.ts.dialogs, f.ts.services.settings.siteBase);
        if (answer == MsgResult::Yes) {
            // The default recording shell lists the ended image name instead of ending processes.
            EXPECT_EQ(f.ts.shell->ended, QStringList{"QvodPlayer.exe"});
            EXPECT_EQ(f.ts.shell->opened, QStringList{f.ts.services.settings.siteBase});
            EXPECT_EQ(f.exitCodes, QList<int>{0});
        } else {
            EXPECT_FALSE(f.window->isVisible());
            EXPECT_TRUE(f.ts.shell->ended.isEmpty());
            EXPECT_TRUE(f.exitCodes.isEmpty());
        }
    }
}

}  // namespace
