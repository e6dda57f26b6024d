#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "LocalSite.h"
#include "SmtpSink.h"
#include "services/ReportWindow.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// expectBox compares a recorded box exactly with these titles and texts, and requires an Ok-only
// button set.
const QString kSuccessTitle = QStringLiteral("留言成功：");
const QString kSuccessText = QStringLiteral("QUORVI工作人员谢谢您的留言，我们将尽快查收");
const QString kFailureTitle = QStringLiteral("提示：");
const QString kFailureText = QStringLiteral("留言没有成功！抱歉。可直接加QQ联系!");

// A ReportWindow whose mail goes to a loopback SMTP server.
struct Form {
    test::TestServices ts;
    std::unique_ptr<ReportWindow> w;
    // This counts every sendFinished, whatever the outcome. press compares it with its value
    // before the click, so each press waits for its own outcome.
    int finished = 0;

    explicit Form(int port, const QString& password = {}, const QString& caFile = {}) {
        ts.services.settings.mailServer = QStringLiteral("127.0.0.1");
        ts.services.settings.mailPort = port;
        ts.services.settings.mailPassword = password;
        ts.services.settings.mailCaFile = caFile;
        // A 3 s connect limit and a 10 s total limit keep failing sends well inside press's 20 s
        // wait.
        ts.services.settings.mailConnectTimeoutMs = 3000;
        ts.services.settings.mailTotalTimeoutMs = 10000;
        ts.services.mail = std::make_shared<CurlMail>(mailAccountFrom(ts.services.settings));
        w = std::make_unique<ReportWindow>(ts.services);
        // With delete-on-close off, the unique_ptr stays the window's only owner. One test turns
        // the attribute back on and releases the pointer.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(w.get(), &ReportWindow::sendFinished, [this](bool) { ++finished; });
        w->show();
    }
    void write(int kind, const QString& text) {
        w->组合框1->setCurrentIndex(kind);
        w->编辑框2->setPlainText(text);
    }
    // Presses "发送" and waits for the outcome's box.
    bool press() {
        const int before = finished;
        QTest::mouseClick(w->按钮1, Qt::LeftButton);
        // Returns false if no outcome arrives within 20 s.
        return test::waitUntil([&] { return finished > before; }, 20000);
    }
    QList<MessageBoxRequest> boxes() const { return ts.dialogs->messages(); }
};

// These are the login options for sinks that require authentication. The matching password is
// given to Form separately, so a Form can also be built with none or a wrong one.
test::SmtpSink::Options withLogin() {
    test::SmtpSink::Options o;
    o.user = QStringLiteral("report@quorvi.example");
    o.password = QStringLiteral("k20261212");
    return o;
}

void expectBox(const MessageBoxRequest& box, const QString& title, const QString& text) {
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
}

TEST(ReportWindowTest, DesignAndGrowingOnceAKindIsChosen) {
    test::TestServices ts;
    ReportWindow w(ts.services);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QUORVI网络电影电视-报错窗口"));
    // Before a kind is chosen the window is 62 high. The frame adds 10 to the width and 40 to the
    // height.
    EXPECT_EQ(w.size(), QSize(309, 62));  // 319 × 102 with the frame
    EXPECT_EQ(w.分组框1->title(), QStringLiteral(" 节目报错留言"));
    EXPECT_EQ(w.分组框1->geometry(), QRect(8, 8, 304, 58));
    EXPECT_EQ(w.编辑框1->text(), QStringLiteral("请选择项目："));
    EXPECT_EQ(w.编辑框1->geometry(), QRect(8, 24, 80, 24));
    EXPECT_EQ(w.组合框1->geometry(), QRect(96, 27, 200, 20));
    QStringList items;
    for (int i = 0; i < w.组合框1->count(); ++i) items << w.组合框1->itemText(i);
    EXPECT_EQ(items, (QStringList{"留言求资源", "意见建议留言", "在线电影报错", "高清电视报错",
                                  "流媒体电视报错"}));
    // No kind is chosen at first, which is why 编辑框2 stays hidden below.
    EXPECT_EQ(w.组合框1->currentIndex(), -1);
    EXPECT_EQ(w.编辑框2->geometry(), QRect(8, 64, 288, 248));
    EXPECT_EQ(w.编辑框2->toPlainText(), QStringLiteral("请输入信息："));
    EXPECT_FALSE(w.编辑框2->isVisible());
    EXPECT_EQ(w.按钮1->text(), QStringLiteral("发送"));
    EXPECT_EQ(w.按钮1->geometry(), QRect(192, 318, 104, 30));
    EXPECT_EQ(w.编辑框3->geometry(), QRect(106, 8, 64, 24));
    EXPECT_EQ(w.编辑框4->geometry(), QRect(8, 8, 72, 24));
    EXPECT_FALSE(w.编辑框3->isVisible());
    EXPECT_FALSE(w.编辑框4->isVisible());
    EXPECT_EQ(w.编辑框3->text(), ts.services.settings.mailRecipient);
    EXPECT_EQ(w.编辑框4->text(), ts.services.settings.mailUser);

    // The first choice grows the window from 62 to 356 high (+294) and the group box from 58 to
    // 354. Choosing again, here index 4, keeps those sizes.
    for (int kind : {2, 4}) {  // choosing again changes nothing further
        w.组合框1->setCurrentIndex(kind);
        EXPECT_EQ(w.size(), QSize(309, 356));  // 396 high with the frame
        EXPECT_EQ(w.分组框1->geometry(), QRect(8, 8, 304, 354));
        EXPECT_TRUE(w.编辑框2->isVisible());
        EXPECT_TRUE(w.按钮1->isVisible());
    }
}

TEST(ReportWindowTest, MailArrivesWithDecodedSubjectBodySenderAndRecipient) {
    test::SmtpSink sink({});
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    Form form(sink.port());
    const QString typed = QStringLiteral("CCTV-1 高清 无法播放\n第二行：请尽快修复。");
    // Index 3 picks the fourth item, and that item's text becomes the subject.
    form.write(3, typed);
    ASSERT_TRUE(form.press());
    const QList<QJsonObject> mails = sink.received(1);
    ASSERT_EQ(mails.size(), 1) << sink.log().toStdString();
    const QJsonObject& m = mails[0];
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("高清电视报错"));
    // The subject is sent as a UTF-8 base64 encoded-word, and the sink decodes it back into
    // "subject".
    EXPECT_TRUE(m["raw_subject"].toString().startsWith("=?UTF-8?B?"));
    // The "\n" typed in the editor reaches the mail as "\r\n".
    EXPECT_EQ(m["body"].toString(), QStringLiteral("CCTV-1 高清 无法播放\r\n第二行：请尽快修复。"));
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("report@quorvi.example"));
    EXPECT_EQ(m["rcpt_tos"].toArray(), QJsonArray{"feedback@quorvi.example"});
    EXPECT_EQ(m["from"].toString(), QStringLiteral("report@quorvi.example"));
    EXPECT_EQ(m["to"].toString(), QStringLiteral("feedback@quorvi.example"));
    EXPECT_FALSE(m["date"].toString().isEmpty());
    EXPECT_TRUE(m["message_id"].toString().endsWith("@quorvi.example>"));
    // No line of the raw message may be longer than 78 characters.
    EXPECT_LE(m["longest_line"].toInt(), 78);
    // No password is set, so the sink records the mail without a login.
    EXPECT_FALSE(m["authenticated"].toBool());
    ASSERT_EQ(form.boxes().size(), 1);
    expectBox(form.boxes()[0], kSuccessTitle, kSuccessText);
    // The window stays open with its texts.
    EXPECT_TRUE(form.w->isVisible());
    EXPECT_EQ(form.w->编辑框2->toPlainText(), typed);
}

TEST(ReportWindowTest, TwoPressesSendTwoMailsAndAPressWhileSendingIsIgnored) {
    test::SmtpSink sink({});
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    Form form(sink.port());
    form.write(0, QStringLiteral("请增加纪录片频道"));  // the kind's text is the subject
    ASSERT_TRUE(form.press());
    form.w->组合框1->setCurrentIndex(1);
    // The first direct send starts a mail. The second comes while that mail is still going, so
    // finished reaches only 2: one from the earlier press and one from this send.
    form.w->send();
    form.w->send();  // still under way: ignored
    ASSERT_TRUE(test::waitUntil([&] { return form.finished == 2; }, 20000));
    const QList<QJsonObject> mails = sink.received(2);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("留言求资源"));
    EXPECT_EQ(mails[1]["subject"].toString(), QStringLiteral("意见建议留言"));
    EXPECT_EQ(form.boxes().size(), 2);
    EXPECT_FALSE(form.w->isSending());
}

TEST(ReportWindowTest, ClosedWhileSendingTheOutcomeIsStillTold) {
    test::SmtpSink sink({});
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    Form form(sink.port());
    form.w->setAttribute(Qt::WA_DeleteOnClose, true);
    // Ownership passes to the window itself, which deletes itself once closed. The QPointer
    // becomes null when that happens.
    QPointer<ReportWindow> alive(form.w.release());
    alive->组合框1->setCurrentIndex(2);
    alive->send();
    // Closing hides the window, but it is destroyed only after the outcome arrives.
    alive->close();  // kept, hidden, until the outcome is in
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(alive->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return alive.isNull(); }, 20000));
    // The mail is still delivered and the success box still shown after the window has been
    // destroyed.
    EXPECT_EQ(sink.received(1).size(), 1);
    ASSERT_EQ(form.boxes().size(), 1);
    expectBox(form.boxes()[0], kSuccessTitle, kSuccessText);
}

TEST(ReportWindowTest, UnchangedOrEmptyMessagesAreSentAsTheyStand) {
    test::SmtpSink sink({});
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    Form form(sink.port());
    // Only a kind is chosen, so the body is the editor's initial placeholder text.
    form.w->组合框1->setCurrentIndex(2);
    ASSERT_TRUE(form.press());
    form.w->编辑框2->clear();
    ASSERT_TRUE(form.press());
    const QList<QJsonObject> mails = sink.received(2);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0]["body"].toString(), QStringLiteral("请输入信息："));
    EXPECT_EQ(mails[1]["body"].toString(), QString());
}

TEST(ReportWindowTest, LoginWithThePasswordFromTheSettingsFile) {
    // A password goes only over TLS: the server's certificate comes from a
    // throwaway authority named in the settings.
    QTemporaryDir dir;
    // makeThrowawayCa writes a CA and a server certificate signed by it. The sink serves the
    // server certificate, and Form is given the CA file to trust.
    test::ThrowawayCa ca;
    ASSERT_TRUE(test::makeThrowawayCa(dir.path(), &ca)) << ca.error.toStdString();
    test::SmtpSink::Options options = withLogin();
    options.certFile = ca.certFile;
    options.keyFile = ca.keyFile;
    test::SmtpSink sink(options);
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    Form form(sink.port(), QStringLiteral("k20261212"), ca.caFile);
    form.write(4, QStringLiteral("流媒体卡顿"));
    ASSERT_TRUE(form.press());
    const QList<QJsonObject> mails = sink.received(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0]["authenticated"].toBool());
    expectBox(form.boxes().value(0), kSuccessTitle, kSuccessText);
}

TEST(ReportWindowTest, StartTlsIsUsedWheneverOfferedAndTheCertificateIsChecked) {
    QTemporaryDir dir;
    QString cert, key;
    ASSERT_TRUE(test::makeSelfSignedCertificate(dir.path(), &cert, &key));
    test::SmtpSink::Options options = withLogin();
    options.certFile = cert;
    options.keyFile = key;
    test::SmtpSink sink(options);
    ASSERT_TRUE(sink.started()) << sink.log().toStdString();
    {
        // The self-signed certificate serves as its own CA file, so this form trusts the sink.
        Form trusted(sink.port(), QStringLiteral("k20261212"), cert);
        trusted.write(2, QStringLiteral("加密发送"));
        ASSERT_TRUE(trusted.press());
        const QList<QJsonObject> mails = sink.received(1);
        ASSERT_EQ(mails.size(), 1) << sink.log().toStdString();
        EXPECT_TRUE(mails[0]["tls"].toBool());
        EXPECT_TRUE(mails[0]["authenticated"].toBool());
        EXPECT_EQ(mails[0]["body"].toString(), QStringLiteral("加密发送"));
        expectBox(trusted.boxes().value(0), kSuccessTitle, kSuccessText);
    }
    {
        // A certificate nobody vouches for: the password is not sent, nor the mail.
        Form untrusted(sink.port(), QStringLiteral("k20261212"));
        untrusted.write(2, QStringLiteral("不应送达"));
        ASSERT_TRUE(untrusted.press());
        expectBox(untrusted.boxes().value(0), kFailureTitle, kFailureText);
        // received(0) returns the mails so far. The count stays at 1, from the trusted form, so
        // the untrusted form delivered nothing.
        EXPECT_EQ(sink.received(0).size(), 1);
    }
}

TEST(ReportWindowTest, FailuresShowTheFailureBoxAndKeepTheText) {
    // There are three sinks. The first asks for a login without TLS, the second asks for a login
    // over TLS with the throwaway CA, and the third refuses at DATA.
    test::SmtpSink needsLogin(withLogin());
    QTemporaryDir dir;
    test::ThrowawayCa ca;
    ASSERT_TRUE(test::makeThrowawayCa(dir.path(), &ca)) << ca.error.toStdString();
    test::SmtpSink::Options tlsOptions = withLogin();
    tlsOptions.certFile = ca.certFile;
    tlsOptions.keyFile = ca.keyFile;
    test::SmtpSink needsLoginOverTls(tlsOptions);
    test::SmtpSink::Options failing;
    failing.failData = true;
    test::SmtpSink refusesData(failing);
    ASSERT_TRUE(needsLogin.started() && needsLoginOverTls.started() && refusesData.started());
    const QString closedBase = test::LocalSite::unreachableBase();
    const int closedPort = closedBase.mid(closedBase.lastIndexOf(':') + 1).toInt();
    const struct {
        const char* what;
        int port;
        QString password;
        QString caFile;
        test::SmtpSink* sink;
        // This is the stage that a direct deliver call with the same settings must report.
        MailOutcome::Stage stage;
    } cases[] = {
        {"server down", closedPort, {}, {}, nullptr, MailOutcome::NotConnected},
        {"login asked, no password set",
         needsLogin.port(),
         {},
         {},
         &needsLogin,
         MailOutcome::LoginRefused},
        {"wrong password", needsLoginOverTls.port(), QStringLiteral("x99999999"), ca.caFile,
         &needsLoginOverTls, MailOutcome::LoginRefused},
        // A password is never sent without TLS.
        {"password set, server without TLS",
         needsLogin.port(),
         QStringLiteral("k20261212"),
         {},
         &needsLogin,
         MailOutcome::NotConnected},
        // Sending fails after a good connection: told as a failure, never as success.
        {"refused at DATA", refusesData.port(), {}, {}, &refusesData, MailOutcome::SendFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.port, c.password, c.caFile);
        const QString typed = QStringLiteral("这段留言必须留在窗口里");
        form.write(1, typed);
        ASSERT_TRUE(form.press());
        ASSERT_EQ(form.boxes().size(), 1);
        expectBox(form.boxes()[0], kFailureTitle, kFailureText);
        EXPECT_EQ(form.w->编辑框2->toPlainText(), typed);
        // A failure keeps both the chosen kind and the typed text.
        EXPECT_EQ(form.w->组合框1->currentIndex(), 1);
        if (c.sink) {
            // received(0, 0) returns without waiting, so an empty list means the sink recorded no
            // mail.
            EXPECT_TRUE(c.sink->received(0, 0).isEmpty());
        }
        // The window shows only a generic failure box, so the failing stage is checked by calling
        // deliver directly with an account built from the same settings.
        const MailOutcome outcome = CurlMail::deliver(
            mailAccountFrom(form.ts.services.settings),
            {"report@quorvi.example", "feedback@quorvi.example", "subject", "body"});
        EXPECT_EQ(outcome.stage, c.stage) << outcome.error.toStdString();
        // The error text must never contain the wrong password that was tried.
        EXPECT_FALSE(outcome.error.contains(QStringLiteral("x99999999")));
    }
}

}  // namespace
