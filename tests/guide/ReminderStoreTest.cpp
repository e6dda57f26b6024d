// The reminders' file: a current file is opened without a write (so a
// second start of the program, or a writer holding its lock, never stops
// it), and a file the program cannot use is left as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "guide/ReminderStore.h"

namespace quorvi::test {
namespace {

const Reminder kNews{QStringLiteral("id:news.demo"),
                     1'800'000'000,
                     QStringLiteral("晚间新闻"),
                     QStringLiteral("新闻台"),
                     QStringLiteral("http://127.0.0.1:1/news.m3u8"),
                     QVariantMap{{QStringLiteral("referrer"), QStringLiteral("http://x/")}}};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct timespec modifiedAt(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// A second connection to the file, as another start of the program.
class OtherConnection {
  public:
    explicit OtherConnection(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~OtherConnection() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool exec(const QString& sql) { return QSqlQuery(QSqlDatabase::database(kName)).exec(sql); }

  private:
    static inline const QString kName = QStringLiteral("other-start");
};

class ReminderStoreTest : public ::testing::Test {
  protected:
    QString file() const { return dir.filePath(QStringLiteral("quorvi/reminders.db")); }
    QTemporaryDir dir;
};

TEST_F(ReminderStoreTest, ACurrentFileIsOpenedWithoutAWrite) {
    {
        ReminderStore store(file());
        ASSERT_TRUE(store.isOpen());
        ASSERT_TRUE(store.add(kNews));
    }
    const QByteArray before = bytesOf(file());
    const struct timespec modified = modifiedAt(file());
    {
        ReminderStore store(file());
        ASSERT_TRUE(store.isOpen());
        EXPECT_EQ(store.all(), std::vector<Reminder>{kNews});
    }
    EXPECT_TRUE(bytesOf(file()) == before);
    const struct timespec after = modifiedAt(file());
    EXPECT_TRUE(after.tv_sec == modified.tv_sec && after.tv_nsec == modified.tv_nsec);

    // Another start of the program in the middle of a write.
    OtherConnection other(file());
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    ReminderStore store(file());
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.contains(kNews.channel, kNews.start));
    other.exec(QStringLiteral("ROLLBACK"));
}

// Reminders are the user's own: a file that is no database, or one of a
// newer version of the program, is not opened and not touched.
TEST_F(ReminderStoreTest, AnUnusableFileIsLeftAsItWas) {
    const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
        {"no database",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         }},
        {"newer version",
         [](const QString& path) {
             {
                 ReminderStore store(path);
                 ASSERT_TRUE(store.add(kNews));
             }
             OtherConnection other(path);
             ASSERT_TRUE(other.exec(
                 QStringLiteral("PRAGMA user_version=%1").arg(ReminderStore::kSchemaVersion + 1)));
         }},
    };
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        QFile::remove(file());
        {
            ReminderStore made(file());  // makes the folder
        }
        QFile::remove(file());
        spoil(file());
        const QByteArray spoilt = bytesOf(file());
        ReminderStore store(file());
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.add(kNews));
        EXPECT_TRUE(bytesOf(file()) == spoilt);
    }
}

}  // namespace
}  // namespace quorvi::test
