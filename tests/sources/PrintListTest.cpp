// `quorvi --print-list`: a channel list as the program reads it, as JSON.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "sources/M3uParser.h"
#include "sources/PlaylistJson.h"
#include "support/BuildPaths.h"

namespace quorvi {
namespace {

// One list reaching every JSON field: a guide, a #PLAYLIST title, and a separator line that must
// become neither group nor channel. It also has extras, #EXTHTTP origin and cookie, and a suffix
// whose "UA%2F1" decodes to "UA/1" while X-Token goes to headers.
const QByteArray kList =
    "#EXTM3U url-tvg=\"http://g/e.xml\"\n#PLAYLIST:家里的\n=====新闻=====\n"
    "#EXTINF:-1 tvg-id=\"n.cn\" tvg-name=\"N\" tvg-logo=\"n.png\" tvg-chno=\"7\" "
    "catchup=\"append\" catchup-days=\"3\" catchup-source=\"?u={utc}\" "
    "group-title=\"新闻\",新闻台\n"
    "#EXTHTTP:{\"origin\":\"http://o\",\"cookie\":\"k=v\"}\n"
    "http://h/n.ts|User-Agent=UA%2F1&Referer=http://r/&X-Token=t\n";

// The expected object lists all nineteen channel keys, with unset extras as "", and QJsonObject
// equality fails on any key missing or added. "problem" is absent for a good list.
TEST(PrintList, JsonOfAListAndOfARefusedOne) {
    const QJsonObject json =
        playlistJson(parseM3u(kList, QUrl(QStringLiteral("http://h/list.m3u"))));
    EXPECT_EQ(json.value("title").toString(), "家里的");
    EXPECT_EQ(json.value("groups").toArray(), QJsonArray{"新闻"});
    EXPECT_EQ(json.value("guides").toArray(), QJsonArray{"http://g/e.xml"});
    EXPECT_FALSE(json.contains("problem"));
    const QJsonArray channels = json.value("channels").toArray();
    ASSERT_EQ(channels.size(), 1);
    const QJsonObject expected{
        {"name", "新闻台"},
        {"link", "http://h/n.ts"},
        {"group", "新闻"},
        {"tvgId", "n.cn"},
        {"tvgName", "N"},
        {"tvgLogo", "n.png"},
        {"chno", "7"},
        {"referrer", "http://r/"},
        {"userAgent", "UA/1"},
        {"origin", "http://o"},
        {"cookie", "k=v"},
        {"headers", QJsonArray{"X-Token: t"}},
        {"tvgShift", ""},
        {"catchup", "append"},
        {"catchupType", ""},
        {"catchupDays", "3"},
        {"catchupSource", "?u={utc}"},
        {"timeshift", ""},
        {"tvgRec", ""},
    };
    EXPECT_EQ(channels[0].toObject(), expected);

    // The parse gets an empty QUrl. The second argument is the problem text the JSON carries, and
    // it is that text, not the parser's own refusal, that is checked.
    const QJsonObject refused = playlistJson(parseM3u("<html></html>", {}), "无法打开频道列表文件");
    EXPECT_EQ(refused.value("problem").toString(), "无法打开频道列表文件");
    EXPECT_TRUE(refused.value("channels").toArray().isEmpty());
}

// The program itself: one JSON object on standard output, no window, and
// an exit status that says whether the list was read.
TEST(PrintList, TheProgramPrintsAListWithoutAWindow) {
    // Runs the built binary on a written list and on a missing file. offscreen lets it start
    // without a display, and the 60000 ms wait bounds a child that hangs. Exit code 0 means the
    // list was read and 1 means the file could not be opened; stdout must parse as JSON in both
    // cases. The file name is non-ASCII, so the argument must reach the file intact.
    QTemporaryDir dir;
    QFile list(dir.filePath("频道.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(kList);
    list.close();
    const struct {
        QString argument;
        int exitCode;
        int channels;
        const char* problem;
    } cases[] = {
        {list.fileName(), 0, 1, ""},
        {dir.filePath("missing.m3u"), 1, 0, "无法打开频道列表文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(test::binDir() + QStringLiteral("/quorvi"),
                      {QStringLiteral("--print-list"), c.argument});
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << program.readAllStandardError().toStdString();
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(program.readAllStandardOutput(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(json.object().value("channels").toArray().size(), c.channels);
        EXPECT_EQ(json.object().value("problem").toString(), QString::fromUtf8(c.problem));
    }
}

}  // namespace
}  // namespace quorvi
