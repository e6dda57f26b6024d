// The feedback form of the real MainWindow against mail servers that refuse,
// go away mid-conversation or never answer: the window keeps answering, the
// failure is told through the dialogs service, and the typed message stays.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "FaultSupport.h"
#include "services/ReportWindow.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// A loopback SMTP peer that misbehaves in one way.
class BadMailServer : public QObject {
  public:
    // Refusing answers each connection with a 554 and nothing more; ClosingAfterGreeting greets
    // with 220 and then aborts the socket as soon as the client sends anything; Silent accepts and
    // never writes, so only the client's own timeouts can end that exchange.
    enum Kind { Refusing, ClosingAfterGreeting, Silent };
    explicit BadMailServer(Kind kind) : kind_(kind) {
        // Port 0 lets the system pick a free loopback port, which port() reports; if listening
        // fails it reports 0, and the test's ASSERT_GT stops there.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // The loop drains every queued connection, because several can be waiting by the time
            // the slot runs.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // Parenting each socket to this object means the sockets are deleted along with
                // the server at the end of each case.
                s->setParent(this);
                // The count lets the test check that the client really reached this peer, not that
                // it failed before connecting.
                ++connections;
                if (kind_ == Refusing) {
                    s->write("554 5.3.2 No service here\r\n");
                } else if (kind_ == ClosingAfterGreeting) {
                    s->write("220 quorvi.example ESMTP\r\n");
                    // Using s as the context drops the connection together with the socket;
                    // abort() resets without flushing, so the client sees the peer vanish
                    // mid-conversation.
                    connect(s, &QTcpSocket::readyRead, s, [s] { s->abort(); });
                }
                // Silent: accepted, never a word.
            }
        });
    }
    int port() const { return server_.serverPort(); }
    int connections = 0;

  private:
    Kind kind_;
    QTcpServer server_;
};

// Each case builds fresh services and a fresh window, so a message box raised in one case cannot
// be counted in the next.
TEST(MailFaults, FailedSendingIsToldAndTheTypedMessageStays) {
    const struct {
        const char* what;
        BadMailServer::Kind kind;
    } cases[] = {
        {"server refusing", BadMailServer::Refusing},
        {"server gone after its greeting", BadMailServer::ClosingAfterGreeting},
        {"server never answering", BadMailServer::Silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BadMailServer server(c.kind);
        ASSERT_GT(server.port(), 0);
        TestServices ts;
        ts.services.settings.siteBase = stoppedServer();
        ts.services.settings.mailServer = QStringLiteral("127.0.0.1");
        ts.services.settings.mailPort = server.port();
        // These short limits bound the Silent case: the client gives up within 2.5 s in total,
        // well inside the 15 s wait below.
        ts.services.settings.mailConnectTimeoutMs = 1500;
        ts.services.settings.mailTotalTimeoutMs = 2500;
        // The mail service is built after the settings above are filled in, so mailAccountFrom
        // reads the loopback server, the port and the timeouts.
        ts.services.mail = std::make_shared<CurlMail>(mailAccountFrom(ts.services.settings));
        GlobalState state;
        MainWindow w(ts.services, state);
        w.show();
        w.siteServices().openReport();
        ReportWindow* form = w.siteServices().reportWindow();
        ASSERT_NE(form, nullptr);
        int finished = 0;
        // sent starts true, so a report that never arrives also fails the EXPECT_FALSE below.
        bool sent = true;
        QObject::connect(form, &ReportWindow::sendFinished, [&](bool ok) {
            ++finished;
            sent = ok;
        });
        form->组合框1->setCurrentIndex(4);
        const QString typed = QStringLiteral("第五频道没有声音。\n请尽快修复！");
        form->编辑框2->setPlainText(typed);

        StallMeter meter;
        QTest::mouseClick(form->按钮1, Qt::LeftButton);
        // Waiting for exactly one sendFinished also catches a second report of the same send.
        ASSERT_TRUE(waitUntil([&] { return finished == 1; }, 15000));
        EXPECT_LT(meter.report(QStringLiteral("mail, ") + QString::fromLatin1(c.what)),
                  kStallBoundMs);
        EXPECT_GE(server.connections, 1);
        EXPECT_FALSE(sent);
        ASSERT_EQ(ts.dialogs->messages().size(), 1);
        EXPECT_EQ(ts.dialogs->messages()[0].title, QStringLiteral("提示："));
        EXPECT_EQ(ts.dialogs->messages()[0].text,
                  QStringLiteral("留言没有成功！抱歉。可直接加QQ联系!"));
        // Nothing lost: the form is still open with what was typed and chosen.
        ASSERT_EQ(w.siteServices().reportWindow(), form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->编辑框2->toPlainText(), typed);
        EXPECT_EQ(form->组合框1->currentText(), QStringLiteral("流媒体电视报错"));
        // isSending() being false means the form is ready for another try.
        EXPECT_FALSE(form->isSending());
    }
}

}  // namespace
